// One adapter per outside analytics service. The manager hands each tracker the event, level and
// error records; a tracker turns them into its service's calls (on Android through the maker's
// bridge "PluginsVemmo", elsewhere through the service's own plug-in) or, for the print tracker,
// into log lines. An operation a tracker does not offer is a no-op.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/outsideServices.h"

namespace shell {

class Utils;
struct ProductConfig;

// The record the trackers receive from trackEvent.
struct EventRecord {
  std::optional<std::string> category;
  std::string name;
  std::optional<double> amount;
  std::optional<std::string> value;
  std::optional<std::string> eventtype;
  std::optional<bool> trackValue;
  std::optional<std::string> token;
  std::optional<bool> forceReport;
};

struct TrackerContext {
  Utils& utils;
  const ProductConfig& product;
  engine::AnalyticsBridge& bridge;
};

class Tracker {
 public:
  explicit Tracker(TrackerContext ctx) : ctx_(ctx) {}
  virtual ~Tracker() = default;
  virtual void init() {}
  virtual void trackLevel(double /*level*/) {}
  virtual void trackEvent(const EventRecord& /*record*/) {}
  virtual void trackError(const std::string& /*text*/) {}

 protected:
  bool onAndroid() const;
  // The Android bridge: function, then the operation text and its arguments.
  void bridge(const std::string& function, nlohmann::json args) {
    ctx_.bridge.call("PluginsVemmo", function, std::move(args));
  }
  // A service's own plug-in.
  void plugin(const std::string& plugin, const std::string& function, nlohmann::json args) {
    ctx_.bridge.call(plugin, function, std::move(args));
  }
  TrackerContext ctx_;
};

// A number as the services receive it: whole numbers as integers.
inline nlohmann::json jsonNumber(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
  return d;
}

// Tracker names: gameanalytics, firebase, applovin, facebook, appsflyer, print. Null for any other.
std::unique_ptr<Tracker> createTracker(const std::string& name, TrackerContext ctx);

std::unique_ptr<Tracker> makeGameAnalyticsTracker(TrackerContext ctx);
std::unique_ptr<Tracker> makeFirebaseTracker(TrackerContext ctx);
std::unique_ptr<Tracker> makeApplovinTracker(TrackerContext ctx);
std::unique_ptr<Tracker> makeFacebookTracker(TrackerContext ctx);
std::unique_ptr<Tracker> makeAppsflyerTracker(TrackerContext ctx);
std::unique_ptr<Tracker> makePrintTracker(TrackerContext ctx);

// Firebase's event name: lower case, every run of white space one "_".
std::string firebaseEventName(const std::string& name);
// The attribution service's accepted tokens (exact, case-sensitive).
bool isAppsflyerToken(const std::string& token);

}  // namespace shell
