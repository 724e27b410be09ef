// Small building blocks every screen and the game share: pictures and texts in the game's
// conventions, the 2-unit press feedback, the single touch blocker, the close button and fade
// plate, the loader with its three pulsing dots, the status message, and the pop-in effect.
// At most one touch blocker, one loader and one status message exist at a time.
//
// An object made without a parent goes on top of the whole display (above the screen layers
// and the screen-change cover).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/frameServices.h"
#include "engine/display/displayObject.h"
#include "engine/platform/browserStorage.h"
#include "shell/tntManager.h"
#include "shell/utils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

// The fields a pressable object carries: the press function (replaceable), `disabled` (touches
// are swallowed and ignored), `disabledToFalse` (touches pass through), the rest position `xx`,
// `yy` (y is taken at the first touch unless the object was made with one).
struct PressState {
  std::function<void()> func;
  bool once = false;
  bool disabled = false;
  bool disabledToFalse = false;
  std::optional<double> xx, yy;
  bool listening = false;
};
using PressStatePtr = std::shared_ptr<PressState>;

struct TextOptions {
  std::string text;
  double x = 0, y = 0;
  double width = 0;  // wrap width; 0 = one line
  std::string font;  // font name; empty = the platform's default
  double fontSize = 14;
  engine::TextAlign align = engine::TextAlign::Center;
  engine::DisplayObjectPtr parent;
};

// A text over its own black shadow, 3 units lower; setText changes both.
struct ShadowText {
  engine::DisplayObjectPtr group, shadow, face;
  void setText(const std::string& text) const;
};

class UxUtils {
 public:
  // Objects made without a parent go on `stage`; `frames` decodes mask pictures ahead of need;
  // texts are measured with `visualUtils`' measurer.
  UxUtils(Utils& utils, const engine::DisplayObjectPtr& stage, engine::FrameServices& frames, VisualUtils& visualUtils,
          TntManager& tnt)
      : resourcesComplete(engine::browser::resourcesComplete),
        utils_(utils),
        stage_(stage),
        frames_(frames),
        visualUtils_(visualUtils),
        tnt_(tnt) {}
  ~UxUtils();
  UxUtils(const UxUtils&) = delete;
  UxUtils& operator=(const UxUtils&) = delete;

  // Press feedback: sinks 2 units while pressed, rises when the touch ends, is cancelled or
  // moves more than 3 units from its start; runs the press function when the touch ends over
  // the object; with `once`, every later touch is swallowed.
  void touchPop(const engine::DisplayObjectPtr& object, std::function<void()> func, bool once = false);
  // The press fields of an object, made on first use; null for no object.
  PressStatePtr pressState(const engine::DisplayObjectPtr& object);
  PressStatePtr findPressState(const engine::DisplayObject* object) const;

  // The picture "images/large/<name>.png"; the size is in source pixels unless `unscaled`.
  engine::DisplayObjectPtr newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name, double width,
                                        double height, double x = 0, double y = 0, double alpha = 1,
                                        double rotation = 0, bool unscaled = false);
  engine::DisplayObjectPtr newText(const TextOptions& options);
  // A text in the "light" font unless told otherwise, filled with the colour list if given.
  engine::DisplayObjectPtr quickText(const std::optional<std::string>& text = std::nullopt, double size = 18,
                                     const engine::DisplayObjectPtr& parent = nullptr, double x = 0, double y = 0,
                                     const std::optional<ColorList>& color = std::nullopt,
                                     const std::optional<std::string>& font = std::nullopt);
  ShadowText newShadowText(const TextOptions& options);
  // Sets the mask picture on the object at a quarter of its size.
  engine::Mask newMask(const engine::DisplayObjectPtr& object, const std::string& file = "images/large/misc/mask.png");
  // The mask picture of newMask decoded ahead of need (in a window; headless nothing).
  void preloadMask(const std::string& file = "images/large/misc/mask.png") { frames_.preloadPicture(file, true); }

  // The touch blocker. A block is taken for a reason, its label, and lifted only by an unblock
  // of the same label: blocks are counted per label, and the blocker stays while any block
  // holds, so a screen change, an overlay and a piece in flight never lift each other's block.
  // An unblock of a label that holds no block only logs; a delayed unblock runs on an exempt
  // timer.
  void disableTouch(const std::string& label);
  void enableTouch(const std::string& label, double delayMs = 0);
  bool isTouchBlocked() const { return blocker_ != nullptr; }
  // The labels holding blocks now, with their counts.
  const std::map<std::string, int>& touchBlocks() const { return touchBlocks_; }

  engine::DisplayObjectPtr createCloseButton(const engine::DisplayObjectPtr& parent, std::function<void()> func,
                                             double x = 0, double y = 0, double size = 32);
  engine::DisplayObjectPtr createFadePlate(const engine::DisplayObjectPtr& parent, std::function<void()> tapAction,
                                           bool fadeIn = false);

  void showLoader(const std::string& label);
  void hideLoader(const std::string& label);
  const engine::DisplayObjectPtr& loader() const { return loader_; }

  // Runs `then` once every resource file is in place (at once where they always are): in a
  // browser some arrive after the start, and what shows them waits behind the loader.
  void whenResourcesComplete(std::function<void()> then);
  // Whether they are (engine::browser::resourcesComplete; a test may replace it).
  std::function<bool()> resourcesComplete;

  // A strip of text that slides down from the visible top edge for 2.5 s; a new one replaces
  // the current one at once.
  void showStatus(const std::optional<std::string>& text = std::nullopt);
  const engine::DisplayObjectPtr& statusMessage() const { return status_; }

  // Springy pop-in from `startScale`; with a delay, after a (non-exempt) registry timer.
  void popEffect(const engine::DisplayObjectPtr& object, double delayMs = 0, double durationMs = 800,
                 double startScale = 0.2);

  // Puts an object made by these helpers where it belongs: into its parent, or on top of the
  // whole display without one.
  void place(const engine::DisplayObjectPtr& object, const engine::DisplayObjectPtr& parent) const;

 private:
  void loaderCycle();

  Utils& utils_;
  const engine::DisplayObjectPtr& stage_;
  engine::FrameServices& frames_;
  VisualUtils& visualUtils_;
  TntManager& tnt_;
  // Press fields by object; an entry whose object has gone is dropped on the next lookup or sweep.
  struct PressEntry {
    std::weak_ptr<engine::DisplayObject> object;
    PressStatePtr state;
  };
  mutable std::map<const engine::DisplayObject*, PressEntry> press_;
  size_t pressSweepAt_ = 64;

  engine::DisplayObjectPtr blocker_;
  std::map<std::string, int> touchBlocks_;
  engine::DisplayObjectPtr loader_;
  std::vector<engine::DisplayObjectPtr> loaderDots_;
  TimerRecordPtr loaderTimer_;
  engine::DisplayObjectPtr status_;
  TransitionRecordPtr statusIn_, statusOut_;
};

}  // namespace shell
