// GameAnalytics: levels as "levelcomplete", events under "category:name:value" ids.
#include "engine/platform/outbox.h"
#include "shell/analytics/tracker.h"
#include "shell/productConfig.h"
#include "shell/utils.h"

namespace shell {

namespace {

class GameAnalyticsTracker final : public Tracker {
 public:
  using Tracker::Tracker;

  void init() override {
    const ProjectInfo& p = ctx_.product.projectInfo;
    // Builds that are not release builds report under the build name "test", which keeps their
    // figures apart from those of a real version.
    std::string build = ctx_.utils.isRelaseBuild() ? p.buildVersion : "test";
    // The keys are handed over but never written out in the clear.
    if (onAndroid()) {
      bridge("GameAnalyticsFuncs", {"init", build, engine::Outbox::redact(p.gameAnalyticsIdAndroid),
                                    engine::Outbox::redact(p.gameAnalyticsSecretKeyAndroid)});
    } else {
      // The plug-in takes the same three arguments in the same order as the bridge, but with the
      // iOS pair of keys.
      plugin(
          kPlugin, "init",
          {build, engine::Outbox::redact(p.gameAnalyticsIdiOS), engine::Outbox::redact(p.gameAnalyticsSecretKeyiOS)});
    }
  }

  void trackLevel(double level) override {
    // The level travels as text here, not as a JSON number, because it fills the last place after
    // the two "general" parts.
    std::string text = numberText(level);
    if (onAndroid()) {
      bridge("GameAnalyticsFuncs", {"levelcomplete", "general", "general", text});
    } else {
      plugin(kPlugin, "levelcomplete", {"general", "general", text});
    }
  }

  void trackError(const std::string& text) override {
    if (onAndroid()) {
      bridge("GameAnalyticsFuncs", {"error", text});
    } else {
      plugin(kPlugin, "error", {text});
    }
  }

  void trackEvent(const EventRecord& r) override {
    // A missing part becomes "General", so the id keeps its three places: no category, name "win"
    // and value "3" give "General:win:3". For the name, which is not optional, emptiness plays the
    // part of absence.
    std::string id = r.category.value_or("General") + ":" + (r.name.empty() ? "General" : r.name) + ":" +
                     r.value.value_or("General");
    // Without an amount the event is sent with 0.
    nlohmann::json amount = jsonNumber(r.amount.value_or(0));
    if (onAndroid()) {
      bridge("GameAnalyticsFuncs", {"event", id, amount});
    } else {
      plugin(kPlugin, "event", {id, amount});
    }
  }

 private:
  static constexpr const char* kPlugin = "plugin.gameanalytics";
};

}  // namespace

std::unique_ptr<Tracker> makeGameAnalyticsTracker(TrackerContext ctx) {
  return std::make_unique<GameAnalyticsTracker>(ctx);
}

}  // namespace shell
