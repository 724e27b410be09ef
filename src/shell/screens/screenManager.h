// What fills the screen. Screens are modules addressed by name that build one display group
// each; the manager puts the group into the screen layer, removes the previous screens, cancels
// the registry's timers and tweens they left running, and blocks touch while it does so. A
// change happens at once (show) or behind a cover of solid colour that fades in and out
// (transition). At most one overlay (a screen over the current one on a darkened backdrop) is
// shown at a time.
//
// Every step logs on the channel "screens" with the screen name and the show event, the short
// text that says why a screen is shown. The show event only reaches the log.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/app/frameServices.h"
#include "engine/display/displayObject.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/layers.h"
#include "shell/productConfig.h"
#include "shell/screens/screenOps.h"
#include "shell/tntManager.h"
#include "shell/utils.h"
#include "shell/ux/buttonFunctions.h"
#include "shell/ux/popupManager.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

// Screen parameters are shared, not copied: the game-over screen adds to its own record and
// hands that same record on to the next game screen.
using ScreenParamsPtr = std::shared_ptr<ScreenParams>;
inline ScreenParamsPtr makeScreenParams(ScreenParams params = {}) {
  return std::make_shared<ScreenParams>(std::move(params));
}

// An absent show event is logged as nil.
using ShowEvent = std::optional<std::string>;

// A screen module: `create` builds a new group for the screen. `extra` is the screen capture
// taken when a level was lost (only "gameOver" reads it); overlays get none.
class ScreenModule {
 public:
  virtual ~ScreenModule() = default;
  virtual engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) = 0;
  // The pictures the screen will show, decoded ahead of need (in a window), when it is known to
  // come soon.
  virtual void preload() {}
  // What the screen shows from its first frame that is slow to make (its texts' rasters), as
  // parts built apart from the screen when asked, so that a window can ready them in the frames
  // before the screen comes (see ScreenManager::preload). Empty: nothing.
  using Part = std::function<engine::DisplayObjectPtr()>;
  virtual std::vector<Part> firstShown() { return {}; }
};
using ScreenModulePtr = std::shared_ptr<ScreenModule>;
// Makes a screen module; null means the name has no creator.
using ScreenFactory = std::function<ScreenModulePtr()>;

class ScreenManager {
 public:
  // Base time of a transition: the cover fades in over it and out over it again.
  static constexpr double kTransitionTime = 150;
  // Touch comes back this long after a new screen (or an overlay's fade) is done.
  static constexpr double kTouchEnableDelay = 20;
  static constexpr double kOverlayFadeIn = 50;
  static constexpr double kOverlayFadeOut = 150;
  // A new screen is revealed only once a frame would show it whole: while the renderer still
  // readies its pictures and masks, the cover stays up and touch stays blocked, at most this long
  // past the moment the cover would have begun to lift.
  static constexpr double kRevealCapMs = 1000;
  // A screen's first parts are readied ahead from this many frames after it was announced (the
  // frames that announce it are busy with what announces it, the loss overlay coming in), and
  // given up on after kAheadFrames.
  static constexpr int kAheadDelayFrames = 8;
  static constexpr int kAheadFrames = 180;

  // `scheduler` runs the plain timer of a transition at the time of `clock`; `frames` says when a
  // new screen can be drawn whole; `visualUtils` gives the visible screen's size;
  // `buttonFunctions` the actions the back key runs.
  ScreenManager(Utils& utils, engine::Clock& clock, engine::Scheduler& scheduler, engine::FrameServices& frames,
                const Layers& layers, const VisualCfg& visualCfg, TntManager& tnt, VisualUtils& visualUtils,
                UxUtils& uxUtils, PopupManager& popups, ButtonFunctions& buttonFunctions);
  ~ScreenManager();
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  // Screen modules by name; the shell registers the five screens of the game. Registering a
  // name again replaces its factory (a module already loaded stays loaded).
  void registerScreen(const std::string& name, ScreenFactory factory);

  // Immediate change: block touch, remove all screens, clean up, create, unblock 20 ms later.
  void show(const std::string& name, const ShowEvent& event, ScreenParamsPtr params = nullptr,
            engine::DisplayObjectPtr extra = nullptr);
  // Change behind the cover: 0-150 ms the cover fades in, at 153 ms the old screens go and the
  // new one is built (then `onDone` runs), 180-330 ms the cover fades out and is removed.
  void transition(const std::string& name, const ShowEvent& event, ScreenParamsPtr params = nullptr,
                  engine::DisplayObjectPtr extra = nullptr, std::function<void()> onDone = nullptr);
  // An overlay over the current screen on a black backdrop of the given opacity. The backdrop
  // swallows every touch; a touch ending on it closes the overlay (dispatching "unpause")
  // unless noTapToClose is set.
  void showAsOverlay(const std::string& name, const ShowEvent& event, ScreenParamsPtr params = nullptr,
                     bool noTapToClose = false, double backdropAlpha = 0.5);
  // Fades the current overlay out in 150 ms and removes it.
  void hideCurrentOverlay(const ShowEvent& event);

  // The back key (a phone's back button, Escape on the desktop), where the screen has a back
  // action: closes a popup, else closes the overlay as its own close does (the pause menu
  // resumes, the archive goes back to the menu), else pauses a level in play. Does nothing
  // elsewhere and while a screen change blocks touch. True when it acted.
  bool back();

  engine::DisplayObjectPtr getCurrentScreen() const { return currentScreen_; }
  const std::string& getCurrentScreenName() const { return currentScreenName_; }
  engine::DisplayObjectPtr getCurrentOverlay() const { return currentOverlay_; }
  const std::string& getCurrentOverlayName() const { return currentOverlayName_; }

  void create(const std::string& name, const ShowEvent& event, const ScreenParamsPtr& params = nullptr,
              const engine::DisplayObjectPtr& extra = nullptr);
  void remove(const std::string& name, const ShowEvent& event);
  void removeAllScreens(const ShowEvent& event);
  // Cancels every registered timer and tween (exempt ones are not registered).
  void cleanUp(const ShowEvent& event);
  // Loads the screen module once; null when the name has no creator.
  ScreenModulePtr init(const std::string& name);
  // A screen that is about to be shown readies its pictures (the game-over screen while the loss
  // overlay plays), and what it shows first is readied one part per frame (see
  // ScreenModule::firstShown) until it is all there or the screen is made. Logs nothing.
  void preload(const std::string& name);

  // The touch blocker under the label "screenChange_" + label; enableTouch lifts it 20 ms later.
  void disableTouch(const std::string& label);
  void enableTouch(const std::string& label, double delayMs = kTouchEnableDelay);

  // The active screens by name (normally one).
  const std::map<std::string, engine::DisplayObjectPtr>& activeScreens() const { return active_; }

  // The operations the screens attach to their groups; a clean-up forgets those of groups gone.
  ScreenOpsTable& screenOps() { return ops_; }
  const ScreenOpsTable& screenOps() const { return ops_; }

  // Sends an event to the game package (a tap on an overlay's backdrop resumes the game). The
  // package is loaded after this manager; the shell wires this once it is. Unset, nothing is sent.
  std::function<void(const std::string& name)> dispatchGameEvent;

  // The loaded module of a name, or null; moduleAs loads it first. Only tests reach a screen's
  // own functions so: the button actions go through the screen operations above.
  ScreenModulePtr module(const std::string& name) const;
  template <typename T>
  std::shared_ptr<T> moduleAs(const std::string& name) {
    return std::dynamic_pointer_cast<T>(init(name));
  }

 private:
  ScreenModulePtr load(const std::string& name);
  // Keeps the cover of a transition up until the new screen can be drawn whole (or the cap).
  void revealWhenReady(const std::string& name, const engine::TweenHandle& fadeOut);
  // Tells the screen beneath the overlay that it is covered or uncovered.
  void setCovered(const engine::DisplayObjectPtr& screen, bool covered);

  Utils& utils_;
  engine::Clock& clock_;
  engine::Scheduler& scheduler_;
  engine::FrameServices& frames_;
  const Layers& layers_;
  const VisualCfg& visualCfg_;
  TntManager& tnt_;
  VisualUtils& visualUtils_;
  UxUtils& uxUtils_;
  PopupManager& popups_;
  ButtonFunctions& buttonFunctions_;
  std::map<std::string, ScreenFactory> factories_;
  std::map<std::string, ScreenModulePtr> loaded_;
  std::map<std::string, engine::DisplayObjectPtr> active_;
  engine::DisplayObjectPtr currentScreen_;
  std::string currentScreenName_;
  std::string lastCreatedName_;
  engine::DisplayObjectPtr currentOverlay_;
  std::string currentOverlayName_;
  bool overlayRemoving_ = false;
  std::weak_ptr<engine::DisplayObject> coveredScreen_;  // the screen the overlay told it covers
  std::set<int> revealListeners_;                       // frame listeners of held covers
  int aheadListener_ = 0;                               // the frame listener readying a screen ahead
  ScreenOpsTable ops_;
};

}  // namespace shell
