// Daily reminders: a run of local notifications, one a day for the coming days (20 unless the
// product says otherwise, at most one per text), each with a different text in shuffled order,
// scheduled at start-up and again at every new session after a resume. On a device they go to
// the notification store; in the simulator to a substitute that keeps nothing.
#pragma once

#include <memory>

#include "engine/anim/clock.h"
#include "engine/platform/documents.h"
#include "engine/platform/notificationStore.h"
#include "shell/lang.h"
#include "shell/productConfig.h"
#include "shell/sessionManager.h"
#include "shell/utils.h"

namespace shell {

class LocalNotificationsManager {
 public:
  static constexpr int kTexts = 20;
  static constexpr double kDaySeconds = 86400;

  // Without a facility: the device store (kept in `documents`, dated by `clock`), or the
  // substitute in the simulator.
  LocalNotificationsManager(Utils& utils, const engine::Documents& documents, const engine::Clock& clock,
                            const Cfg& cfg, Language& lang, SessionManager& sessions,
                            std::unique_ptr<engine::NotificationFacility> facility = nullptr);

  // Schedules the run once, then registers the rescheduling with the session manager.
  void init();
  void scheduleDailyReminders();
  // Called at every frame's end: when the wall clock has moved more than a day away from the
  // moment the run was scheduled (a changed date, a machine that slept without suspending the
  // game, or a day of play), the run is scheduled afresh from now.
  void checkClock();

  engine::NotificationFacility& facility() { return *facility_; }

 private:
  Utils& utils_;
  const engine::Clock& clock_;
  const Cfg& cfg_;
  Language& lang_;
  SessionManager& sessions_;
  std::unique_ptr<engine::NotificationFacility> facility_;
  double scheduledAt_ = 0;  // wall seconds of the last scheduling
};

}  // namespace shell
