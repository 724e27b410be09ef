/*
 * Turns each report into a call that runTrackerFunction makes on the active trackers, in the order
 * of their names in active_. init has to come first: it chooses the names, creates the trackers
 * and arms the timer that sets ready_. Until then canTrack refuses everything except the trackers'
 * own init. Reports without a level, name or text end before the fan-out.
 */
#include "shell/analytics/analyticsManager.h"

#include <algorithm>

namespace shell {

const char* trackerOpName(TrackerOp op) {
  switch (op) {
    case TrackerOp::Init: return "init";
    case TrackerOp::TrackLevel: return "trackLevel";
    case TrackerOp::TrackEvent: return "trackEvent";
    case TrackerOp::TrackError: return "trackError";
  }
  // The switch has no default, so a compiler can warn when a new TrackerOp lacks a case. This line
  // serves values outside the enumerators.
  return "?";
}

AnalyticsManager::AnalyticsManager(Utils& utils, const ProductConfig& product, engine::Clock& clock,
                                   engine::Scheduler& scheduler, TntManager& tnt, engine::Outbox& outbox,
                                   ErrorTrackingManager& errorTracking)
    : utils_(utils), product_(product), clock_(clock), scheduler_(scheduler), tnt_(tnt), errorTracking_(errorTracking) {
  bridge_ = std::make_unique<engine::OutboxAnalyticsBridge>(outbox);
}

AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::init() {
  const Cfg& cfg = product_.cfg;
  if (utils_.isSimulator()) {
    active_ = {"print"};
  } else {
    // The fallback applies only when no list is configured. A configured empty list stays empty,
    // and reports then reach no tracker.
    active_ = cfg.activeTrackers.value_or(std::vector<std::string>{"print"});
  }
  detail_ = cfg.detailTrackers.value_or(std::vector<std::string>{"gameanalytics", "firebase", "print"});

  TrackerContext ctx{utils_, product_, *bridge_};
  for (const auto& name : active_) {
    if (trackers_.count(name)) continue;
    auto tracker = createTracker(name, ctx);
    // An unknown name stays in active_, and the fan-out passes over it because getTracker returns
    // null.
    if (!tracker) {
      utils_.log("analytics", "unknown tracker", name);
      continue;
    }
    trackers_[name] = std::move(tracker);
  }

  // A plain engine timer, outside the registry: it must never be cancelled.
  std::weak_ptr<bool> ready = ready_;
  // The callback holds the flag weakly, so it does nothing if it fires after this manager is gone.
  scheduler_.startTimer(clock_.ms(), kReadyAfterMs, [ready] {
    if (auto r = ready.lock()) *r = true;
  });

  // Not marked as detailed, so trackers outside the detail list are initialised too.
  runTrackerFunction(TrackerOp::Init, std::nullopt, std::nullopt, false, [](Tracker& t) { t.init(); });

  errorTracking_.init(*this);
}

bool AnalyticsManager::canTrack(TrackerOp op, const std::optional<std::string>& recordName) {
  if (*ready_) return true;
  utils_.log("analytics", "Could not track", trackerOpName(op), recordName);
  return false;
}

Tracker* AnalyticsManager::getTracker(const std::string& name) const {
  auto it = trackers_.find(name);
  return it == trackers_.end() ? nullptr : it->second.get();
}

bool AnalyticsManager::isDetailTracker(const std::string& name) const {
  return std::find(detail_.begin(), detail_.end(), name) != detail_.end();
}

void AnalyticsManager::runTrackerFunction(TrackerOp op, const std::optional<std::string>& category,
                                          const std::optional<std::string>& name, bool detailed,
                                          const std::function<void(Tracker&)>& call) {
  // Init skips the readiness check because init runs it while ready_ is still false.
  if (op != TrackerOp::Init && !canTrack(op, name)) return;
  for (const auto& trackerName : active_) {
    Tracker* tracker = getTracker(trackerName);
    if (!tracker) continue;
    if (detailed && !isDetailTracker(trackerName)) {
      utils_.log("analytics", "Not tracking, detailed", trackerName, category, name);
      continue;
    }
    call(*tracker);
  }
}

void AnalyticsManager::trackLevel(std::optional<double> level) {
  // Tests for presence, not for value: level 0 is still reported.
  if (!level) return;
  double n = *level;
  runTrackerFunction(TrackerOp::TrackLevel, std::nullopt, std::nullopt, false, [n](Tracker& t) { t.trackLevel(n); });
}

void AnalyticsManager::trackEvent(const AnalyticsEvent& in) {
  if (!in.name) return;
  EventRecord r;
  r.category = in.category;
  r.name = *in.name;
  r.amount = in.amount;
  // A nil value is treated like an absent one; any other value reaches the trackers as text.
  if (in.value && !in.value->isNil()) r.value = in.value->toText();
  r.eventtype = in.type;
  r.trackValue = in.trackValue;
  r.token = in.token;
  r.forceReport = in.forceReport;
  // Capturing the record by reference works because the fan-out finishes before this method
  // returns.
  runTrackerFunction(TrackerOp::TrackEvent, r.category, r.name, in.isDetailed, [&r](Tracker& t) { t.trackEvent(r); });
}

// The record is taken by value and moved into the timer's callback, since the caller's copy may be
// gone when it runs. A report made right after init is sent at about 200 ms, past the 100 ms
// readiness wait.
void AnalyticsManager::trackEventWithDelay(AnalyticsEvent record) {
  tnt_.newTimer(
      "trackEventDelayTimer", kDelayMs, [this, record = std::move(record)] { trackEvent(record); }, 1, true);
}

void AnalyticsManager::trackError(const std::optional<std::string>& text) {
  if (!text) return;
  const std::string& s = *text;
  runTrackerFunction(TrackerOp::TrackError, std::nullopt, std::nullopt, false, [&s](Tracker& t) { t.trackError(s); });
}

}  // namespace shell
