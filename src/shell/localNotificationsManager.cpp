#include "shell/localNotificationsManager.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "shell/shell.h"

namespace shell {

LocalNotificationsManager::LocalNotificationsManager(Shell& shell,
                                                     std::unique_ptr<engine::NotificationFacility> facility)
    : shell_(shell), facility_(std::move(facility)) {
  if (!facility_) {
    if (shell_.utils->isSimulator()) {
      facility_ = std::make_unique<engine::NoNotifications>();
    } else {
      facility_ = std::make_unique<engine::NotificationStore>(shell_.runtime.documents(), shell_.runtime.clock());
    }
  }
}

void LocalNotificationsManager::init() {
  scheduleDailyReminders();
  if (shell_.sessionManager) {
    shell_.sessionManager->addResumeFunction("scheduleDailyReminders", [this] { scheduleDailyReminders(); });
  }
}

void LocalNotificationsManager::scheduleDailyReminders() {
  int n = shell_.product.cfg.localNotificationsToSchedule.value_or(kTexts);
  shell_.log("notifications", "scheduleDailyReminders", n);
  facility_->cancelAll();
  std::vector<int> order(kTexts);
  std::iota(order.begin(), order.end(), 1);
  shell_.utils->tableShuffle(order);
  // A run has one reminder per text at most; a negative count schedules none.
  n = std::clamp(n, 0, kTexts);
  for (int i = 1; i <= n; ++i) {
    std::string text = shell_.lang->get("dailynotification_" + std::to_string(order[i - 1]));
    nlohmann::json record = {{"alert", text}, {"badge", 1}, {"sound", "sound.mp3"}};
    facility_->schedule(i * kDaySeconds, record);
  }
}

}  // namespace shell
