// AppsFlyer attribution: only listed tokens (or forced reports) are sent; a watched rewarded
// video is followed by "Ad_Watched".
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/platform/outbox.h"
#include "shell/analytics/tracker.h"
#include "shell/productConfig.h"

namespace shell {

namespace {

// The length is part of the type, so a 43rd entry does not compile until the number is raised.
// Lowering the entries without lowering it would leave an empty view at the end, which an empty
// token would match.
constexpr std::array<std::string_view, 42> kTokens = {
    "game_die",
    "game_start",
    "game_restart",
    "game_backtomainmenu",
    "game_completeddailypuzzle",
    "game_win",
    "ad_viewed",
    "rewardedvideo_watched",
    "rewardedvideo_started",
    "tutorial_started",
    "tutorial_finished",
    "tutorial_skipped",
    "rated_app",
    "facebook_friendsinvited",
    "facebook_loggedin",
    "push_opened",
    "updated_app",
    "dailypuzzle_completed",
    "levels_completed",
    "hint_used",
    "tutorial_ended",
    "has_started_level",
    "has_started_dailypuzzle",
    "has_completed_dailypuzzle",
    "has_completed_level",
    "has_started_weeklyword",
    "has_completed_weeklyword",
    "weeklyword_completed",
    "has_completed_weeklychallenge",
    "weeklychallenge_completed",
    "weeklywords_started",
    "has_started_dailyword",
    "has_completed_dailyword",
    "dailyword_completed",
    "has_completed_dailychallenge",
    "dailychallenge_completed",
    "dailywords_started",
    "levels_started",
    "daily_puzzles_started",
    "won_screen_link_pressed",
    "shared_incentivized",
    "shared_general",
};

class AppsflyerTracker final : public Tracker {
 public:
  using Tracker::Tracker;

  void init() override {
    const ProjectInfo& p = ctx_.product.projectInfo;
    if (onAndroid()) bridge("AppsflyerFuncs", {"init", engine::Outbox::redact(p.appsFlyerId), p.pushGoogleProjectNo});
    // iOS: the plug-in is only loaded.
  }

  void trackLevel(double level) override {
    if (onAndroid()) {
      // A whole level goes out as an integer, so 12.0 is sent as 12 while 2.5 stays a real.
      bridge("AppsflyerFuncs", {"tracklevel", jsonNumber(level)});
    } else {
      plugin(kPlugin, "level", {jsonNumber(level)});
    }
  }

  void trackEvent(const EventRecord& r) override {
    // The token alone decides here: the record's name, amount and value are not sent to this
    // service.
    if (!r.token) return;
    // A missing forceReport counts as false, so an unlisted token passes only when the flag is
    // present and true.
    if (!isAppsflyerToken(*r.token) && !r.forceReport.value_or(false)) return;
    send(*r.token);
    // This goes straight to send because "Ad_Watched" is not in kTokens and the filter above would
    // drop it. One watched video therefore makes two calls, the token first.
    if (*r.token == "rewardedvideo_watched") send("Ad_Watched");
  }

 private:
  // On the bridge the token takes the operation's place.
  void send(const std::string& token) {
    // For "game_win" the bridge gets just that text as its operation, while the plug-in gets the
    // function "event" with the token as its argument.
    if (onAndroid()) {
      bridge("AppsflyerFuncs", {token});
    } else {
      plugin(kPlugin, "event", {token});
    }
  }
  static constexpr const char* kPlugin = "plugin.appsflyer";
};

}  // namespace

bool isAppsflyerToken(const std::string& token) {
  // The comparison is on the whole text, so "Game_Win" or "game_win " is not accepted.
  return std::find(kTokens.begin(), kTokens.end(), std::string_view(token)) != kTokens.end();
}

std::unique_ptr<Tracker> makeAppsflyerTracker(TrackerContext ctx) { return std::make_unique<AppsflyerTracker>(ctx); }

}  // namespace shell
