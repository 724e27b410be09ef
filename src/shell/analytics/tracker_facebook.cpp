// Facebook app events: the install report at start, levels by number, events by name only.
#include "shell/analytics/tracker.h"

namespace shell {

namespace {

class FacebookTracker final : public Tracker {
 public:
  using Tracker::Tracker;

  // The install report goes through the social network's own plug-in on both platforms.
  void init() override { plugin("plugin.facebook", "publishInstall", nlohmann::json::array()); }

  void trackLevel(double level) override {
    if (onAndroid()) {
      bridge("FacebookFuncs", {"level", jsonNumber(level)});
    } else {
      plugin(kPlugin, "level", {jsonNumber(level)});
    }
  }

  void trackEvent(const EventRecord& r) override {
    if (onAndroid()) {
      bridge("FacebookFuncs", {"event", r.name});
    } else {
      plugin(kPlugin, "event", {r.name});
    }
  }

 private:
  static constexpr const char* kPlugin = "plugin.facebookAnalytics";
};

}  // namespace

std::unique_ptr<Tracker> makeFacebookTracker(TrackerContext ctx) { return std::make_unique<FacebookTracker>(ctx); }

}  // namespace shell
