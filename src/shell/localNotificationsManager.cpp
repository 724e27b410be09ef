/*
 * Schedules a run of daily reminders with shuffled texts, one per day ahead. The run is made anew
 * at init, on resume and when checkClock finds the wall clock far from the last scheduling time.
 */
#include "shell/localNotificationsManager.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace shell {

LocalNotificationsManager::LocalNotificationsManager(Utils& utils, const engine::Documents& documents,
                                                     const engine::Clock& clock, const Cfg& cfg, Language& lang,
                                                     SessionManager& sessions,
                                                     std::unique_ptr<engine::NotificationFacility> facility)
    : utils_(utils), clock_(clock), cfg_(cfg), lang_(lang), sessions_(sessions), facility_(std::move(facility)) {
  // A facility handed in wins; the simulator otherwise gets one that stands for no notifications.
  if (!facility_) {
    if (utils_.isSimulator()) {
      facility_ = std::make_unique<engine::NoNotifications>();
    } else {
      facility_ = std::make_unique<engine::NotificationStore>(documents, clock);
    }
  }
}

void LocalNotificationsManager::init() {
  scheduleDailyReminders();
  sessions_.addResumeFunction("scheduleDailyReminders", [this] { scheduleDailyReminders(); });
}

void LocalNotificationsManager::checkClock() {
  double moved = clock_.wallSeconds() - scheduledAt_;
  // A difference of exactly one day either way still leaves the run alone.
  if (moved <= kDaySeconds && moved >= -kDaySeconds) return;
  utils_.log("notifications", "clock moved by", static_cast<int64_t>(moved), "seconds");
  scheduleDailyReminders();
}

void LocalNotificationsManager::scheduleDailyReminders() {
  scheduledAt_ = clock_.wallSeconds();
  int n = cfg_.localNotificationsToSchedule.value_or(kTexts);
  utils_.log("notifications", "scheduleDailyReminders", n);
  // Cancelling first makes a repeated call replace the earlier run instead of adding to it.
  facility_->cancelAll();
  std::vector<int> order(kTexts);
  std::iota(order.begin(), order.end(), 1);
  // The whole list is shuffled before the cut to n, so a short run can draw on all the texts.
  utils_.tableShuffle(order);
  // A run has one reminder per text at most; a negative count schedules none.
  n = std::clamp(n, 0, kTexts);
  for (int i = 1; i <= n; ++i) {
    // With n = 2 and an order starting 2, 1, dailynotification_2 comes after one day and
    // dailynotification_1 after two. The text is fixed now, in the current language.
    std::string text = lang_.get("dailynotification_" + std::to_string(order[i - 1]));
    nlohmann::json record = {{"alert", text}, {"badge", 1}, {"sound", "sound.mp3"}};
    facility_->schedule(i * kDaySeconds, record);
  }
}

}  // namespace shell
