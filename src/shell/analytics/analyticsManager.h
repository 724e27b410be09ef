// The one entry point for analytics reports: fans each report out to the active trackers.
// Reports made in the first 100 ms after init are dropped ("Could not track"); reports that must
// survive start-up or a screen change use trackEventWithDelay (200 ms later, exempt from bulk
// cancelling). Detailed reports reach only the detail trackers. Fire-and-forget: nothing comes back.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/platform/outbox.h"
#include "shell/analytics/errorTrackingManager.h"
#include "shell/analytics/tracker.h"
#include "shell/gameApi/analyticsEvent.h"
#include "shell/productConfig.h"
#include "shell/tntManager.h"
#include "shell/utils.h"
#include "shell/value.h"

namespace shell {

enum class TrackerOp { Init, TrackLevel, TrackEvent, TrackError };
const char* trackerOpName(TrackerOp op);

class AnalyticsManager {
 public:
  // `clock` and `scheduler` run the readiness timer, which must stay outside the registry.
  AnalyticsManager(Utils& utils, const ProductConfig& product, engine::Clock& clock, engine::Scheduler& scheduler,
                   TntManager& tnt, engine::Outbox& outbox, ErrorTrackingManager& errorTracking);
  ~AnalyticsManager();

  // Loads the active trackers, starts the readiness timer, runs every tracker's init, then
  // initialises the error tracking manager.
  void init();

  bool canTrack(TrackerOp op, const std::optional<std::string>& recordName);
  Tracker* getTracker(const std::string& name) const;

  void trackLevel(std::optional<double> level);
  void trackEvent(const AnalyticsEvent& record);
  void trackEventWithDelay(AnalyticsEvent record);
  void trackError(const std::optional<std::string>& text);

  bool isReady() const { return *ready_; }
  const std::vector<std::string>& activeTrackers() const { return active_; }
  const std::vector<std::string>& detailTrackers() const { return detail_; }

  static constexpr double kReadyAfterMs = 100;
  static constexpr double kDelayMs = 200;

 private:
  // The fan-out. `call` runs one tracker's operation.
  void runTrackerFunction(TrackerOp op, const std::optional<std::string>& category,
                          const std::optional<std::string>& name, bool detailed,
                          const std::function<void(Tracker&)>& call);
  bool isDetailTracker(const std::string& name) const;

  Utils& utils_;
  const ProductConfig& product_;
  engine::Clock& clock_;
  engine::Scheduler& scheduler_;
  TntManager& tnt_;
  ErrorTrackingManager& errorTracking_;
  std::unique_ptr<engine::AnalyticsBridge> bridge_;
  std::vector<std::string> active_;
  std::vector<std::string> detail_;
  std::map<std::string, std::unique_ptr<Tracker>> trackers_;
  std::shared_ptr<bool> ready_ = std::make_shared<bool>(false);
};

}  // namespace shell
