// The button actions, by button id. Every action is called with the button, the group the
// button was made in (a screen's group, which may offer screen operations) and the button's
// extra options.
//
// The services an action needs that are made after this manager in the start-up order (the
// screens, the daily calendar, the rewarded videos, the game package) are reached through
// `hooks`, which the shell wires once they all exist; a test may replace any of them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/display/displayObject.h"
#include "shell/analytics/analyticsManager.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/lang.h"
#include "shell/utils.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/uxUtils.h"

namespace shell {

class ButtonFunctions {
 public:
  using Action = std::function<void(const engine::DisplayObjectPtr& button, const engine::DisplayObjectPtr& parent,
                                    const ButtonExtraOptionsPtr& extraOptions)>;
  using RewardedCallback = std::function<void(const std::string& placement, const std::string& status)>;

  struct Hooks {
    std::function<void(const AnalyticsEvent&)> trackEvent;
    // `dispatch` of the game package's event dispatcher, for menu events (no board).
    std::function<void(const std::string& name)> dispatchGameEvent;
    std::function<void(const std::string& screen, const std::string& event, std::shared_ptr<ScreenParams> params)>
        transition;
    std::function<void(const std::string& screen, const std::string& event, std::shared_ptr<ScreenParams> params,
                       bool noTapToClose, double backdropAlpha)>
        showAsOverlay;
    std::function<void(const std::string& event)> hideCurrentOverlay;
    // The operations of the screen whose group made the button.
    std::function<void(const engine::DisplayObjectPtr& parent)> hideButtons;
    std::function<void(const engine::DisplayObjectPtr& parent)> stopTimer;
    std::function<int64_t()> getCurrentDailyPuzzleId;
    std::function<void(const std::string& placement, RewardedCallback onComplete, RewardedCallback onFailed,
                       RewardedCallback onSkipped, bool preloadFirst)>
        showRewardedWithLoader;
    std::function<void(const engine::DisplayObjectPtr& parent, const std::string& name, double width, double height)>
        showImagePopup;
  };

  // `game` is the shell's slot of the game frame, which is loaded at the end of start-up; the
  // actions ask it what the game needs of the screens when they run.
  ButtonFunctions(Utils& utils, UxUtils& uxUtils, Language& lang, const std::shared_ptr<GameFrame>& game);

  // The action of an id, or null.
  const Action* find(const std::string& id) const;

  // Gives up the lost level: the main menu after a daily puzzle, otherwise the next unwon level.
  void backToMainMenu(const engine::DisplayObjectPtr& parent, const ButtonExtraOptionsPtr& extraOptions, bool forced);
  // Continues the lost level after a rewarded video.
  void keepPlaying(const engine::DisplayObjectPtr& parent, const ButtonExtraOptionsPtr& extraOptions);

  Hooks hooks;
  std::map<std::string, Action> actions;

 private:
  // A hook that nobody wired is logged instead of run.
  bool wired(bool present, const char* what) const;

  Utils& utils_;
  UxUtils& uxUtils_;
  Language& lang_;
  const std::shared_ptr<GameFrame>& game_;
};

}  // namespace shell
