// Popups: a white box around a content group supplied by the caller, on a fade plate above
// everything, and an image popup that closes on a tap outside the picture. Both animate in and
// out on exempt tweens, so they outlive screen changes unless given a screen's group.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "shell/tntManager.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

struct PopupOptions {
  std::string popupType = "text";  // only "customGroup" puts content in
  engine::DisplayObjectPtr customGroup;
  std::optional<bool> hasCloseButton;  // absent counts as true
};

// A shown popup: its root group and its close (only the first call does anything).
struct Popup {
  engine::DisplayObjectPtr root;
  engine::DisplayObjectPtr container;
  engine::DisplayObjectPtr content;
  std::function<void()> animateOut;
};
using PopupPtr = std::shared_ptr<Popup>;

class PopupManager {
 public:
  PopupManager(UxUtils& uxUtils, const VisualUtils& visualUtils, TntManager& tnt)
      : uxUtils_(uxUtils), visualUtils_(visualUtils), tnt_(tnt) {}

  PopupPtr showPopup(const std::string& name = "general", const PopupOptions& options = {});
  // Runs the popup's close if it is still on the display.
  void closePopup(const PopupPtr& popup);
  // Width and height in source pixels. Returns the root group.
  engine::DisplayObjectPtr showImagePopup(const engine::DisplayObjectPtr& parent, const std::string& name,
                                          double width = 100, double height = 100);
  // The back key: closes the newest popup still shown that the player can close (one with a
  // close button or a tap-outside close). False when there is none.
  bool closeTopmost();

 private:
  // Remembers a shown popup's close for the back key.
  void rememberClose(const engine::DisplayObjectPtr& root, std::function<void()> close);

  UxUtils& uxUtils_;
  const VisualUtils& visualUtils_;
  TntManager& tnt_;
  struct Closable {
    std::weak_ptr<engine::DisplayObject> root;
    std::function<void()> close;
  };
  std::vector<Closable> closable_;  // oldest first
};

}  // namespace shell
