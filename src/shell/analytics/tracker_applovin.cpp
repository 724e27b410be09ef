// AppLovin event reporting: levels only, as text.
#include "shell/analytics/tracker.h"
#include "shell/utils.h"

namespace shell {

namespace {

class ApplovinTracker final : public Tracker {
 public:
  using Tracker::Tracker;
  // init: nothing on Android; on iOS the plug-in is only loaded.
  void trackLevel(double level) override {
    if (onAndroid()) {
      bridge("ApplovinFuncs", {"level", numberText(level)});
    } else {
      plugin("plugin.applovin", "level", {numberText(level)});
    }
  }
};

}  // namespace

std::unique_ptr<Tracker> makeApplovinTracker(TrackerContext ctx) { return std::make_unique<ApplovinTracker>(ctx); }

}  // namespace shell
