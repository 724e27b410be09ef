#include "shell/screens/screenManager.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/app/heap.h"

namespace shell {

namespace {
const char* kChannel = "screens";
}  // namespace

ScreenManager::ScreenManager(Utils& utils, engine::Clock& clock, engine::Scheduler& scheduler,
                             engine::FrameServices& frames, const Layers& layers, const VisualCfg& visualCfg,
                             TntManager& tnt, VisualUtils& visualUtils, UxUtils& uxUtils, PopupManager& popups,
                             ButtonFunctions& buttonFunctions)
    : utils_(utils),
      clock_(clock),
      scheduler_(scheduler),
      frames_(frames),
      layers_(layers),
      visualCfg_(visualCfg),
      tnt_(tnt),
      visualUtils_(visualUtils),
      uxUtils_(uxUtils),
      popups_(popups),
      buttonFunctions_(buttonFunctions) {}

ScreenManager::~ScreenManager() {
  for (int id : revealListeners_) frames_.removeFrameListener(id);
  if (aheadListener_) frames_.removeFrameListener(aheadListener_);
}

void ScreenManager::registerScreen(const std::string& name, ScreenFactory factory) {
  factories_[name] = std::move(factory);
}

ScreenModulePtr ScreenManager::init(const std::string& name) {
  utils_.log(kChannel, "Init", name);
  return load(name);
}

void ScreenManager::preload(const std::string& name) {
  ScreenModulePtr screen = load(name);
  if (!screen) return;
  screen->preload();
  std::vector<ScreenModule::Part> parts = screen->firstShown();
  if (parts.empty()) return;
  // One part a frame, built and readied in it: each costs a few milliseconds (a large text
  // measured and rasterised), too much for one frame all together. Once the screen is made, what
  // is left is made by its own first frame.
  if (aheadListener_) frames_.removeFrameListener(aheadListener_);
  struct Ahead {
    size_t next = 0;
    int frames = 0;
    engine::DisplayObjectPtr part;  // the one being readied
  };
  auto ahead = std::make_shared<Ahead>();
  aheadListener_ = frames_.addFrameListener([this, name, parts = std::move(parts), ahead](double) {
    const bool going = !active_.count(name) && ++ahead->frames <= kAheadFrames;
    if (going && ahead->frames <= kAheadDelayFrames) return;
    if (going && !ahead->part) ahead->part = parts[ahead->next]();
    if (going && (!ahead->part || frames_.prepare(*ahead->part))) ++ahead->next, ahead->part = nullptr;
    if (going && ahead->next < parts.size()) return;
    frames_.removeFrameListener(aheadListener_);
    aheadListener_ = 0;
  });
}

ScreenModulePtr ScreenManager::load(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  ScreenModulePtr module;
  if (auto f = factories_.find(name); f != factories_.end() && f->second) module = f->second();
  // A name without a module is remembered as such, like a module without a creator.
  loaded_[name] = module;
  return module;
}

ScreenModulePtr ScreenManager::module(const std::string& name) const {
  auto it = loaded_.find(name);
  return it == loaded_.end() ? nullptr : it->second;
}

void ScreenManager::disableTouch(const std::string& label) { uxUtils_.disableTouch("screenChange_" + label); }

void ScreenManager::enableTouch(const std::string& label, double delayMs) {
  uxUtils_.enableTouch("screenChange_" + label, delayMs);
}

void ScreenManager::create(const std::string& name, const ShowEvent& event, const ScreenParamsPtr& params,
                           const engine::DisplayObjectPtr& extra) {
  utils_.log(kChannel, "Creating", name, event);
  if (name == lastCreatedName_) utils_.log(kChannel, "WARNING! Created screen twice", name, event);
  lastCreatedName_ = name;
  ScreenModulePtr screen = init(name);
  if (active_.count(name)) {
    remove(name, event);
    utils_.log(kChannel, "Screen already active, removed it!", name, event);
  }
  if (!screen) {
    utils_.log(kChannel, "Screen does not have a creator!", name, event);
    return;
  }
  engine::DisplayObjectPtr group = screen->create(params, extra);
  if (!group) {
    utils_.log(kChannel, "Screen does not have a creator!", name, event);
    return;
  }
  active_[name] = group;
  layers_.mg->insert(group);
  currentScreen_ = group;
  currentScreenName_ = name;
  utils_.log(kChannel, "Created screen!", name, event);
}

void ScreenManager::remove(const std::string& name, const ShowEvent& event) {
  utils_.log(kChannel, "Removing", name, event);
  auto it = active_.find(name);
  if (it == active_.end()) return;
  engine::DisplayObjectPtr group = it->second;
  if (!group || !group->isOnStage()) {
    // Already gone from the display by other means: nothing to remove, nothing to keep.
    active_.erase(it);
    return;
  }
  group->removeSelf();
  active_.erase(it);
  utils_.log(kChannel, "Removed", name, event);
}

void ScreenManager::removeAllScreens(const ShowEvent& event) {
  utils_.log(kChannel, "remove all screens", event);
  std::vector<std::string> names;
  for (const auto& [name, group] : active_) names.push_back(name);
  for (const auto& name : names) remove(name, event);
}

void ScreenManager::cleanUp(const ShowEvent& event) {
  utils_.log(kChannel, "clean up", event);
  tnt_.clearAllTimersAndTransitions();
  // Memory is reclaimed as the last owners let go: the removed groups die with their records.
  ops_.dropGone();
}

void ScreenManager::show(const std::string& name, const ShowEvent& event, ScreenParamsPtr params,
                         engine::DisplayObjectPtr extra) {
  disableTouch(name);
  removeAllScreens(event);
  cleanUp(event);
  create(name, event, params, extra);
  enableTouch(name);
}

void ScreenManager::transition(const std::string& name, const ShowEvent& event, ScreenParamsPtr params,
                               engine::DisplayObjectPtr extra, std::function<void()> onDone) {
  constexpr double T = kTransitionTime;
  disableTouch(name);

  auto cover = engine::newRect(layers_.top, engine::ScreenMetrics::kContentWidth * 0.5,
                               engine::ScreenMetrics::kContentHeight * 0.5, visualUtils_.screenWidth(),
                               visualUtils_.screenHeight());
  cover->name = "screenTransitionCover";
  visualUtils_.fillScreenKept(cover);
  VisualUtils::setHexColor(cover, visualCfg_.screenTransitionColor);
  cover->alpha = 0;

  // A plain engine timer: the clean-up it runs must not cancel it.
  auto fadeOut = std::make_shared<engine::TweenHandle>();
  scheduler_.startTimer(clock_.ms(), T + (T * 0.2) * 0.1, [this, name, event, params, extra, onDone, fadeOut]() {
    removeAllScreens(event);
    cleanUp(event);
    create(name, event, params, extra);
    revealWhenReady(name, *fadeOut);
    if (onDone) onDone();
  });

  // Both cover tweens are exempt so that the clean-up at the swap does not freeze the cover.
  engine::TweenParams in;
  in.time = T;
  in.easing = engine::Easing::OutQuad;
  in.to = {{engine::Prop::Alpha, 1}};
  tnt_.newTransition("screenChangeFlashIn", cover, std::move(in), true);

  engine::TweenParams out;
  out.time = T;
  out.delay = T + T * 0.2;
  out.easing = engine::Easing::InQuad;
  out.to = {{engine::Prop::Alpha, 0}};
  std::weak_ptr<engine::DisplayObject> weakCover = cover;
  out.onComplete = [weakCover]() {
    if (auto c = weakCover.lock()) c->removeSelf();
    // The screen that was left is gone by now: what it freed goes back to the system rather
    // than staying in the heap's free lists (where it would only be found again in pieces).
    engine::returnFreedMemory();
  };
  *fadeOut = tnt_.newTransition("screenChangeFlashOut", cover, std::move(out), true)->transition;
}

void ScreenManager::revealWhenReady(const std::string& name, const engine::TweenHandle& fadeOut) {
  engine::DisplayObjectPtr screen = currentScreen_;
  // Headless, and in a window whose renderer has all the screen needs, the cover lifts on time.
  if (!fadeOut || !fadeOut->active() || fadeOut->begun || !screen || frames_.prepare(*screen)) {
    enableTouch(name);
    return;
  }
  // Held: the fade-out does not begin until the screen is ready, or the cap is reached.
  const double liftAt = fadeOut->startMs;
  const double capAt = liftAt + kRevealCapMs;
  fadeOut->startMs = std::numeric_limits<double>::max();
  utils_.log(kChannel, "Cover held for the new screen", name);
  auto id = std::make_shared<int>(0);
  std::weak_ptr<engine::DisplayObject> weakScreen = screen;
  std::weak_ptr<engine::TweenState> weakFadeOut = fadeOut;
  // Asked again from the next frame on: the step that made the screen has spent its share.
  const double askedAt = clock_.ms();
  *id = frames_.addFrameListener([this, id, weakScreen, weakFadeOut, liftAt, capAt, name, askedAt](double now) {
    if (now <= askedAt) return;
    auto tween = weakFadeOut.lock();
    auto shown = weakScreen.lock();
    const bool waiting = tween && tween->active() && shown && shown->isOnStage();
    if (waiting && now < capAt && !frames_.prepare(*shown)) return;
    frames_.removeFrameListener(*id);
    revealListeners_.erase(*id);
    if (tween && tween->active()) tween->startMs = std::max(liftAt, now);
    utils_.log(kChannel, "Cover lifted for the new screen", name, now < capAt ? "ready" : "at the cap");
    enableTouch(name);
  });
  revealListeners_.insert(*id);
}

void ScreenManager::showAsOverlay(const std::string& name, const ShowEvent& event, ScreenParamsPtr params,
                                  bool noTapToClose, double backdropAlpha) {
  disableTouch(name);
  utils_.log(kChannel, "Creating overlay", name, event);
  ScreenModulePtr screen = init(name);
  if (!screen) {
    utils_.log(kChannel, "Screen overlay does not have a creator!", name, event);
    enableTouch(name, 0);
    return;
  }

  auto overlay = engine::newGroup(layers_.mg);
  overlay->name = "overlay_" + name;
  auto backdrop =
      engine::newRect(overlay, engine::ScreenMetrics::kContentWidth * 0.5, engine::ScreenMetrics::kContentHeight * 0.5,
                      visualUtils_.screenWidth(), visualUtils_.screenHeight());
  backdrop->name = "overlayBackdrop";
  visualUtils_.fillScreenKept(backdrop);
  backdrop->fill = {0, 0, 0, 1};
  backdrop->alpha = backdropAlpha;
  std::weak_ptr<engine::DisplayObject> weakOverlay = overlay;
  backdrop->addTouchListener([this, noTapToClose, event, weakOverlay](const engine::TouchEvent& touch) {
    // Nothing beneath the backdrop can be touched, in any phase.
    if (touch.phase == engine::TouchEvent::Phase::Ended && !noTapToClose) {
      if (dispatchGameEvent) dispatchGameEvent("unpause");
      hideCurrentOverlay(event);
    }
    return true;
  });

  engine::DisplayObjectPtr content = screen->create(params, nullptr);
  if (content) overlay->insert(content);

  overlay->alpha = 0;
  engine::TweenParams in;
  in.time = kOverlayFadeIn;
  in.easing = engine::Easing::Linear;
  in.to = {{engine::Prop::Alpha, 1}};
  std::weak_ptr<engine::DisplayObject> beneath = currentScreen_;
  in.onComplete = [this, name, weakOverlay, beneath]() {
    enableTouch(name);
    // Still the overlay shown (not one that began to fade out meanwhile): the screen is covered.
    if (auto o = weakOverlay.lock(); o && o == currentOverlay_ && !overlayRemoving_) setCovered(beneath.lock(), true);
  };
  tnt_.newTransition("transInOverlay", overlay, std::move(in), true);

  currentOverlay_ = overlay;
  currentOverlayName_ = name;
  overlayRemoving_ = false;
  utils_.log(kChannel, "Created overlay screen!", name, event);
}

void ScreenManager::hideCurrentOverlay(const ShowEvent& event) {
  utils_.log(kChannel, "Hiding overlay",
             currentOverlay_ ? std::optional<std::string>(currentOverlayName_) : std::nullopt, event);
  setCovered(coveredScreen_.lock(), false);
  if (!currentOverlay_ || !currentOverlay_->isOnStage()) {
    currentOverlay_.reset();
    currentOverlayName_.clear();
    overlayRemoving_ = false;
    return;
  }
  // A fade already under way holds its block until it ends; a second one would never be lifted.
  if (overlayRemoving_) return;
  const std::string name = currentOverlayName_;
  disableTouch(name);
  overlayRemoving_ = true;
  std::weak_ptr<engine::DisplayObject> weakOverlay = currentOverlay_;
  engine::TweenParams out;
  out.time = kOverlayFadeOut;
  out.easing = engine::Easing::Linear;
  out.to = {{engine::Prop::Alpha, 0}};
  out.onComplete = [this, weakOverlay, name]() {
    auto overlay = weakOverlay.lock();
    if (overlay) overlay->removeSelf();
    enableTouch(name);
    // Forget it only if no newer overlay took its place meanwhile.
    if (!overlay || currentOverlay_ == overlay) {
      currentOverlay_.reset();
      currentOverlayName_.clear();
      overlayRemoving_ = false;
    }
  };
  tnt_.newTransition("transOutCurrentOverlay", currentOverlay_, std::move(out), true);
}

namespace {

// The button whose action an overlay's back key runs.
const std::map<std::string, std::string> kOverlayBackButton = {
    {"pauseMenu", "unPause"},
    {"dailyArchive", "closeDailyArchive"},
};

// The topmost shown button of an id in a branch, or null.
engine::DisplayObjectPtr findShownButton(const engine::DisplayObjectPtr& node, const std::string& id) {
  if (!node || !node->isVisible || node->alpha <= 0) return nullptr;
  const auto& children = node->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto found = findShownButton(*it, id)) return found;
  }
  return node->id == id ? node : nullptr;
}

}  // namespace

bool ScreenManager::back() {
  if (uxUtils_.isTouchBlocked()) return false;
  if (popups_.closeTopmost()) return true;
  auto runAction = [this](const std::string& id, const engine::DisplayObjectPtr& button) {
    const ButtonFunctions::Action* action = buttonFunctions_.find(id);
    if (!action) return false;
    utils_.log(kChannel, "back", id);
    (*action)(button, button && button->parent() ? button->parent()->shared_from_this() : nullptr, nullptr);
    return true;
  };
  if (currentOverlay_ && currentOverlay_->isOnStage()) {
    if (overlayRemoving_) return true;  // already closing
    auto it = kOverlayBackButton.find(currentOverlayName_);
    return it != kOverlayBackButton.end() && runAction(it->second, findShownButton(currentOverlay_, it->second));
  }
  if (currentScreen_ && currentScreen_->isOnStage()) {
    if (auto pause = findShownButton(currentScreen_, "pause")) return runAction("pause", pause);
  }
  return false;
}

void ScreenManager::setCovered(const engine::DisplayObjectPtr& screen, bool covered) {
  if (covered) coveredScreen_ = screen;
  else coveredScreen_.reset();
  const ScreenOps* ops = screen ? ops_.find(screen.get()) : nullptr;
  if (ops && ops->covered) ops->covered(covered);
}

}  // namespace shell
