#include "shell/ux/buttonFunctions.h"

namespace shell {

namespace {

AnalyticsEvent event(const std::string& category, const std::string& name) {
  AnalyticsEvent e;
  e.category = category;
  e.name = name;
  return e;
}

}  // namespace

ButtonFunctions::ButtonFunctions(Utils& utils, UxUtils& uxUtils, Language& lang, const std::shared_ptr<GameFrame>& game)
    : utils_(utils), uxUtils_(uxUtils), lang_(lang), game_(game) {
  auto& h = hooks;
  actions["play"] = [this, &h](auto&, const engine::DisplayObjectPtr& parent, auto&) {
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("playFromMainMenu");
    if (screenNeedsOf(game_).menuBackdropBoard) {
      // The game waits behind the menu: play starts it and the menu's buttons fly away.
      if (game_) game_->start();
      if (wired(bool(h.hideButtons), "hideButtons")) h.hideButtons(parent);
      return;
    }
    if (wired(bool(h.hideButtons), "hideButtons")) h.hideButtons(parent);
    if (wired(bool(h.transition), "transition")) h.transition("gameScreen", "playFromMainMenu", nullptr);
  };
  // The daily puzzles' pictures may still be on their way in a browser: these two wait for them.
  actions["dailyPuzzle"] = [this, &h](auto&, const engine::DisplayObjectPtr& parent, auto&) {
    if (!wired(bool(h.getCurrentDailyPuzzleId), "getCurrentDailyPuzzleId")) return;
    uxUtils_.whenResourcesComplete([this, &h, parent] {
      const int64_t dayId = h.getCurrentDailyPuzzleId();
      if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("playDailyPuzzleFromMainMenu");
      if (wired(bool(h.hideButtons), "hideButtons")) h.hideButtons(parent);
      auto params = std::make_shared<ScreenParams>();
      params->isDailyPuzzle = true;
      params->levelId = static_cast<int>(dayId);
      if (wired(bool(h.transition), "transition")) h.transition("gameScreen", "playDailyPuzzleFromMainMenu", params);
    });
  };
  actions["dailyPuzzleNotAvailable"] = [this](auto&, auto&, auto&) {
    uxUtils_.showStatus(lang_.get("dailypuzzle_alreadycompleted"));
  };
  actions["dailyArchive"] = [this, &h](auto&, auto&, auto&) {
    uxUtils_.whenResourcesComplete([this, &h] {
      if (wired(bool(h.showAsOverlay), "showAsOverlay"))
        h.showAsOverlay("dailyArchive", "mainMenu", nullptr, true, 0.8);
    });
  };
  actions["closeDailyArchive"] = [this, &h](auto&, auto&, auto&) {
    if (wired(bool(h.hideCurrentOverlay), "hideCurrentOverlay")) h.hideCurrentOverlay("dailyArchive");
  };
  actions["showTutorial"] = [this, &h](auto&, const engine::DisplayObjectPtr& parent, auto&) {
    if (wired(bool(h.showImagePopup), "showImagePopup")) h.showImagePopup(parent, "tutorial", 1031.4, 964.8);
  };
  actions["pause"] = [this, &h](auto&, auto&, auto&) {
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("pause");
    if (wired(bool(h.showAsOverlay), "showAsOverlay")) h.showAsOverlay("pauseMenu", "gameScreen", nullptr, false, 0.5);
  };
  actions["unPause"] = [this, &h](auto&, auto&, auto&) {
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("unpause");
    if (wired(bool(h.hideCurrentOverlay), "hideCurrentOverlay")) h.hideCurrentOverlay("pauseMenu");
  };
  actions["restartGame"] = [this, &h](auto&, auto&, const ButtonExtraOptionsPtr& extra) {
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("pauseRestart");
    if (wired(bool(h.hideCurrentOverlay), "hideCurrentOverlay")) h.hideCurrentOverlay("pauseMenu");
    if (wired(bool(h.transition), "transition")) {
      h.transition("gameScreen", "pauseMenuRestart", extra ? extra->params : nullptr);
    }
  };
  actions["home"] = [this, &h](auto&, auto&, auto&) {
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("goHome");
    if (wired(bool(h.hideCurrentOverlay), "hideCurrentOverlay")) h.hideCurrentOverlay("pauseMenu");
    if (wired(bool(h.transition), "transition")) h.transition("mainMenu", "pauseMenu", nullptr);
  };
  actions["keepPlaying"] = [this](auto&, const engine::DisplayObjectPtr& parent, const ButtonExtraOptionsPtr& extra) {
    keepPlaying(parent, extra);
  };
  actions["backToMainMenu"] = [this](auto&, const engine::DisplayObjectPtr& parent,
                                     const ButtonExtraOptionsPtr& extra) { backToMainMenu(parent, extra, false); };
}

bool ButtonFunctions::wired(bool present, const char* what) const {
  if (!present) utils_.log("button", "not wired:", what);
  return present;
}

const ButtonFunctions::Action* ButtonFunctions::find(const std::string& id) const {
  auto it = actions.find(id);
  return it == actions.end() || !it->second ? nullptr : &it->second;
}

void ButtonFunctions::backToMainMenu(const engine::DisplayObjectPtr&, const ButtonExtraOptionsPtr& extra, bool forced) {
  if (hooks.trackEvent) hooks.trackEvent(event("gameOver", "backToMain"));
  const std::string showEvent = std::string("backToMainForced_") + (forced ? "true" : "nil");
  const bool daily = extra && extra->params && extra->params->isDailyPuzzle.value_or(false);
  if (!wired(bool(hooks.transition), "transition")) return;
  // A game that ends with a score object gives up to the menu, which shows the game's score.
  if (screenNeedsOf(game_).scoreObject) {
    hooks.transition("mainMenu", showEvent, extra ? extra->params : nullptr);
    return;
  }
  // A lost level starts over from scratch: the next unwon level is the one just lost.
  hooks.transition(daily ? "mainMenu" : "gameScreen", showEvent, nullptr);
}

void ButtonFunctions::keepPlaying(const engine::DisplayObjectPtr& parent, const ButtonExtraOptionsPtr& extra) {
  auto& ux = uxUtils_;
  ux.disableTouch("keepPlaying");
  if (hooks.trackEvent) hooks.trackEvent(event("gameOver", "keepPlaying"));
  if (wired(bool(hooks.stopTimer), "stopTimer")) hooks.stopTimer(parent);
  if (!wired(bool(hooks.showRewardedWithLoader), "showRewardedWithLoader")) {
    // Without rewarded videos the player is sent on as after a failed video, never left blocked.
    backToMainMenu(parent, extra, true);
    ux.enableTouch("keepPlaying");
    return;
  }
  std::weak_ptr<engine::DisplayObject> weakParent = parent;
  auto onComplete = [this, extra](const std::string& placement, const std::string& status) {
    utils_.log("screens", "onComplete rewarded", placement, status);
    std::shared_ptr<ScreenParams> params = extra ? extra->params : nullptr;
    if (!params) params = std::make_shared<ScreenParams>();
    params->isRestart = true;
    if (params->scoreObject) params->scoreObject->isRestart = true;
    if (extra) extra->params = params;
    if (wired(bool(hooks.transition), "transition")) hooks.transition("gameScreen", "keepPlaying_" + status, params);
    uxUtils_.enableTouch("keepPlaying");
  };
  auto onFailed = [this, weakParent, extra](const std::string&, const std::string&) {
    backToMainMenu(weakParent.lock(), extra, true);
    uxUtils_.enableTouch("keepPlaying");
  };
  hooks.showRewardedWithLoader("gameOver", onComplete, onFailed, onFailed, utils_.isSimulator());
}

}  // namespace shell
