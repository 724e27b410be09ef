#include "shell/ux/buttonFunctions.h"

#include "shell/shell.h"

namespace shell {

namespace {

AnalyticsEvent event(const std::string& category, const std::string& name) {
  AnalyticsEvent e;
  e.category = category;
  e.name = name;
  return e;
}

}  // namespace

ButtonFunctions::ButtonFunctions(Shell& shell) : shell_(shell) {
  wireShell();

  auto& h = hooks;
  actions["play"] = [this, &h](auto&, const engine::DisplayObjectPtr& parent, auto&) {
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("playFromMainMenu");
    if (screenNeedsOf(shell_.game).menuBackdropBoard) {
      // The game waits behind the menu: play starts it and the menu's buttons fly away.
      if (auto frame = std::dynamic_pointer_cast<GameFrame>(shell_.game)) frame->start();
      if (wired(bool(h.hideButtons), "hideButtons")) h.hideButtons(parent);
      return;
    }
    if (wired(bool(h.hideButtons), "hideButtons")) h.hideButtons(parent);
    if (wired(bool(h.transition), "transition")) h.transition("gameScreen", "playFromMainMenu", nullptr);
  };
  actions["dailyPuzzle"] = [this, &h](auto&, const engine::DisplayObjectPtr& parent, auto&) {
    if (!wired(bool(h.getCurrentDailyPuzzleId), "getCurrentDailyPuzzleId")) return;
    const int64_t dayId = h.getCurrentDailyPuzzleId();
    if (wired(bool(h.dispatchGameEvent), "dispatchGameEvent")) h.dispatchGameEvent("playDailyPuzzleFromMainMenu");
    if (wired(bool(h.hideButtons), "hideButtons")) h.hideButtons(parent);
    auto params = std::make_shared<ScreenParams>();
    params->isDailyPuzzle = true;
    params->levelId = static_cast<int>(dayId);
    if (wired(bool(h.transition), "transition")) h.transition("gameScreen", "playDailyPuzzleFromMainMenu", params);
  };
  actions["dailyPuzzleNotAvailable"] = [this](auto&, auto&, auto&) {
    shell_.uxUtils->showStatus(shell_.lang->get("dailypuzzle_alreadycompleted"));
  };
  actions["dailyArchive"] = [this, &h](auto&, auto&, auto&) {
    if (wired(bool(h.showAsOverlay), "showAsOverlay")) h.showAsOverlay("dailyArchive", "mainMenu", nullptr, true, 0.8);
  };
  actions["closeDailyArchive"] = [this, &h](auto&, auto&, auto&) {
    if (wired(bool(h.hideCurrentOverlay), "hideCurrentOverlay")) h.hideCurrentOverlay("dailyArchive");
  };
  actions["showTutorial"] = [this](auto&, const engine::DisplayObjectPtr& parent, auto&) {
    shell_.popupManager->showImagePopup(parent, "tutorial", 1031.4, 964.8);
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

void ButtonFunctions::wireShell() {
  // Everything here is looked up when the action runs: the managers after this one in the
  // start-up order (screens, the game package) exist by the time a button can be pressed.
  hooks.trackEvent = [this](const AnalyticsEvent& e) {
    if (shell_.analyticsManager) shell_.analyticsManager->trackEvent(e);
  };
  hooks.dispatchGameEvent = [this](const std::string& name) {
    if (!shell_.gameIncludeManager) return;
    if (auto dispatcher = shell_.gameIncludeManager->include<GameEventDispatcher>("gameEvent")) {
      dispatcher->dispatch(name);
    } else {
      shell_.log("button", "no game event dispatcher for", name);
    }
  };
  hooks.transition = [this](const std::string& screen, const std::string& ev, std::shared_ptr<ScreenParams> params) {
    if (shell_.screenManager) shell_.screenManager->transition(screen, ev, std::move(params));
  };
  hooks.showAsOverlay = [this](const std::string& screen, const std::string& ev, std::shared_ptr<ScreenParams> params,
                               bool noTapToClose, double alpha) {
    if (shell_.screenManager) shell_.screenManager->showAsOverlay(screen, ev, std::move(params), noTapToClose, alpha);
  };
  hooks.hideCurrentOverlay = [this](const std::string& ev) {
    if (shell_.screenManager) shell_.screenManager->hideCurrentOverlay(ev);
  };
  hooks.hideButtons = [this](const engine::DisplayObjectPtr& parent) {
    const ScreenOps* ops = shell_.screenManager ? shell_.screenManager->screenOps(parent.get()) : nullptr;
    if (ops && ops->hideButtons) ops->hideButtons();
  };
  hooks.stopTimer = [this](const engine::DisplayObjectPtr& parent) {
    const ScreenOps* ops = shell_.screenManager ? shell_.screenManager->screenOps(parent.get()) : nullptr;
    if (ops && ops->stopTimer) ops->stopTimer();
  };
  hooks.getCurrentDailyPuzzleId = [this]() -> int64_t {
    return shell_.dailyPuzzleManager ? shell_.dailyPuzzleManager->getCurrentDailyPuzzleId() : 1;
  };
  hooks.showRewardedWithLoader = [this](const std::string& placement, RewardedCallback onComplete,
                                        RewardedCallback onFailed, RewardedCallback onSkipped, bool preloadFirst) {
    auto adapt = [](RewardedCallback cb) {
      return [cb = std::move(cb)](const std::string& p, const std::string& status, const nlohmann::json&) {
        if (cb) cb(p, status);
      };
    };
    if (!shell_.rewardedVideoManager) {
      if (onFailed) onFailed(placement, "noRewardedVideoManager");
      return;
    }
    shell_.rewardedVideoManager->showRewardedWithLoader(placement, adapt(std::move(onComplete)),
                                                        adapt(std::move(onFailed)), adapt(std::move(onSkipped)),
                                                        preloadFirst);
  };
}

bool ButtonFunctions::wired(bool present, const char* what) const {
  if (!present) shell_.log("button", "not wired:", what);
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
  if (screenNeedsOf(shell_.game).scoreObject) {
    hooks.transition("mainMenu", showEvent, extra ? extra->params : nullptr);
    return;
  }
  // A lost level starts over from scratch: the next unwon level is the one just lost.
  hooks.transition(daily ? "mainMenu" : "gameScreen", showEvent, nullptr);
}

void ButtonFunctions::keepPlaying(const engine::DisplayObjectPtr& parent, const ButtonExtraOptionsPtr& extra) {
  auto& ux = *shell_.uxUtils;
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
    shell_.log("screens", "onComplete rewarded", placement, status);
    std::shared_ptr<ScreenParams> params = extra ? extra->params : nullptr;
    if (!params) params = std::make_shared<ScreenParams>();
    params->isRestart = true;
    if (params->scoreObject) params->scoreObject->isRestart = true;
    if (extra) extra->params = params;
    if (wired(bool(hooks.transition), "transition")) hooks.transition("gameScreen", "keepPlaying_" + status, params);
    shell_.uxUtils->enableTouch("keepPlaying");
  };
  auto onFailed = [this, weakParent, extra](const std::string&, const std::string&) {
    backToMainMenu(weakParent.lock(), extra, true);
    shell_.uxUtils->enableTouch("keepPlaying");
  };
  hooks.showRewardedWithLoader("gameOver", onComplete, onFailed, onFailed, shell_.utils->isSimulator());
}

}  // namespace shell
