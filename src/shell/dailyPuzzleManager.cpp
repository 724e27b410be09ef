#include "shell/dailyPuzzleManager.h"

#include <cmath>

#include "engine/platform/calendar.h"

namespace shell {

void DailyPuzzleManager::init() {
  scores_ = data_.getJson(kCategory, kField);
  if (!scores_.is_object()) scores_ = nlohmann::json::object();
  sessions_.addResumeFunction("updateDailyPuzzleStatus", [this] { updateDailyPuzzleStatus(); });
}

int64_t DailyPuzzleManager::installMoment() {
  int64_t now = clock_.wallSecondsWhole();
  if (!data_.hasValue(UserInfo::kCategory, "installedTime")) return now;
  std::optional<double> installed = userInfo_.getNumber("installedTime");
  if (!installed || !std::isfinite(*installed) || *installed < 10000) return now;
  return static_cast<int64_t>(std::floor(Data::clampNumber(*installed, 0, Data::kMaxStoredTime)));
}

int64_t DailyPuzzleManager::getCurrentDailyPuzzleId() {
  const int64_t days = userInfo_.getDaysSinceInstall();
  if (days < 0) {
    // A clock set before the install day: there is no puzzle before day 1, so today is day 1.
    utils_.log("dailyPuzzle", "clock before install day, days since install", days, "playing id", 1);
    return 1;
  }
  return days + 1;
}

std::string DailyPuzzleManager::todayKey() {
  const int64_t now = clock_.wallSecondsWhole();
  // Before the install day today counts as the install day, as it does for today's id.
  if (engine::calendar::calendarDaysBetween(installMoment(), now) < 0) return dayKeyForId(1);
  return dayKeyForMoment(now);
}

std::string DailyPuzzleManager::dayKeyForMoment(int64_t epochSeconds) {
  return std::to_string(engine::calendar::localNoonOf(epochSeconds));
}

std::string DailyPuzzleManager::dayKeyForId(int64_t id) {
  // Counting calendar dates (not 86,400-second steps) keeps the key at noon across daylight
  // saving changes; mktime carries a day past the month's end into the next month.
  engine::calendar::LocalDateTime d = engine::calendar::localDateTime(installMoment());
  int64_t offset = id - 1;
  return std::to_string(engine::calendar::localEpoch(d.year, d.month, d.day + static_cast<int>(offset), 12, 0, 0));
}

bool DailyPuzzleManager::solvedForKey(const std::string& key) const {
  auto it = scores_.find(key);
  if (it == scores_.end() || !it->is_number()) return false;
  return it->get<double>() > 0;
}

void DailyPuzzleManager::onCompleteDailyPuzzle(int64_t id) {
  std::string key = dayKeyForId(id);
  scores_[key] = 1;
  data_.setJson(kCategory, kField, scores_);
}

bool DailyPuzzleManager::isDailyPuzzleAvailable() { return !solvedForKey(todayKey()); }

bool DailyPuzzleManager::isDailyPuzzleCompletedForId(int64_t id) { return solvedForKey(dayKeyForId(id)); }

void DailyPuzzleManager::addDailyUpdateToggleButton(const std::string& screen, const engine::DisplayObjectPtr& active,
                                                    const engine::DisplayObjectPtr& notActive) {
  TogglePair& pair = toggles_[screen];
  pair.active = active;
  pair.notActive = notActive;
  refresh(pair);
}

void DailyPuzzleManager::refresh(const TogglePair& pair) {
  auto active = pair.active.lock();
  auto notActive = pair.notActive.lock();
  if (!active || !notActive) return;
  bool available = isDailyPuzzleAvailable();
  active->alpha = available ? 1 : 0;
  notActive->alpha = available ? 0 : 1;
}

void DailyPuzzleManager::updateDailyPuzzleStatus() {
  for (const auto& [screen, pair] : toggles_) refresh(pair);
}

}  // namespace shell
