#include "shell/userInfo.h"

#include <cmath>

#include "engine/platform/calendar.h"
#include "shell/utils.h"

namespace shell {

UserInfo::UserInfo(Data& data, Utils& utils, engine::Clock& clock, engine::Random& random,
                   const ProjectInfo& projectInfo)
    : data_(data), utils_(utils), clock_(clock), random_(random), internalVersion_(projectInfo.internalVersion) {}

void UserInfo::init() {
  int64_t now = clock_.wallSecondsWhole();
  // Drawn at every start (the shared generator moves on), kept only from the first.
  int64_t seed = random_.range(1, 100000);
  setNumberIfNew("randomSeed", static_cast<double>(seed));
  setNumberIfNew("installedTime", static_cast<double>(now));
  setNumberIfNew("firstVersion", internalVersion_);
  set("lastLaunchVersion", internalVersion_);
  set("lastLaunch", now);
  increment("launches");
}

int64_t UserInfo::getDaysSinceInstall(std::optional<int64_t> first, std::optional<int64_t> second) {
  int64_t now = clock_.wallSecondsWhole();
  int64_t from;
  if (first) {
    from = *first;
  } else {
    std::optional<double> installed =
        data_.hasValue(kCategory, "installedTime") ? getNumber("installedTime") : std::nullopt;
    from = installed ? static_cast<int64_t>(std::floor(Data::clampNumber(*installed, 0, Data::kMaxStoredTime))) : 0;
  }
  if (from < 10000) from = now;  // nothing plausible installed: count from today
  int64_t to = second.value_or(now);
  int64_t days = engine::calendar::calendarDaysBetween(from, to);
  utils_.log("userInfo", "daysSinceInstall", days);
  return days;
}

int64_t UserInfo::getTimeSinceInstall(std::optional<double> moment) const {
  double at = moment.value_or(clock_.wallSeconds());
  std::optional<double> installed =
      data_.hasValue(kCategory, "installedTime") ? getNumber("installedTime") : std::nullopt;
  if (!installed) return 0;
  const double since = at - Data::clampNumber(*installed, 0, Data::kMaxStoredTime);
  return static_cast<int64_t>(std::floor(Data::clampNumber(since, -Data::kMaxStoredTime, Data::kMaxStoredTime)));
}

bool UserInfo::isFirstStart() const {
  return Data::clampNumber(getNumber("launches").value_or(0), 0, Data::kMaxStoredCount) <= 1;
}

}  // namespace shell
