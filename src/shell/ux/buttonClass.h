// Buttons: an id (label "buttontext_<id>", icon "icons/icon_<id>", action), a type (size, shape,
// where label and icon go) and a few options. A press sinks the button by 2 units and runs its
// action when the touch ends over it; a once-only button then swallows every later touch.
// Toggle buttons hold an on/off state, show one of two graphics and call a toggle function.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/displayObject.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/lang.h"
#include "shell/utils.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class ButtonFunctions;

// The extra options of a button: a badge number, face and highlight colours, and for some
// buttons the screen parameters handed on to the screen it opens (shared, not copied).
struct ButtonExtraOptions {
  std::optional<double> badge;
  std::optional<std::string> customColor;
  std::optional<std::string> customHighlightColor;
  std::shared_ptr<ScreenParams> params;
};
using ButtonExtraOptionsPtr = std::shared_ptr<ButtonExtraOptions>;

struct ButtonOptions {
  double width = 50, height = 50;
  bool hasText = true;
  std::optional<double> customTextSize, customTextOffset, customIconOffset, customIconSize;
};

// One row of a screen's button list.
struct ButtonDescriptor {
  std::string id;
  std::string type;
  double x = 0, y = 0;
  bool canPressManyTimes = false;
  bool isToggle = false;
  std::function<void(bool on)> toggleFunc;
  bool toggleStartState = false;
  ButtonExtraOptionsPtr extraOptions;
  bool noGraphic = false;
  std::optional<std::string> customFont;  // a font role
};

class ButtonClass {
 public:
  // `functions` runs the pressed button's action; `game` is the shell's slot of the game frame,
  // loaded at the end of start-up, whose needs choose the look of the buttons.
  ButtonClass(Utils& utils, UxUtils& uxUtils, const VisualUtils& visualUtils, Language& lang,
              ButtonFunctions& functions, const std::shared_ptr<GameFrame>& game)
      : utils_(utils), uxUtils_(uxUtils), visualUtils_(visualUtils), lang_(lang), functions_(functions), game_(game) {}

  engine::DisplayObjectPtr newButton(const engine::DisplayObjectPtr& parent, const std::string& id,
                                     const std::string& type, bool canPressManyTimes = false,
                                     std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt,
                                     bool noGraphic = false, const std::optional<std::string>& font = std::nullopt,
                                     const ButtonExtraOptionsPtr& extraOptions = nullptr);
  engine::DisplayObjectPtr newToggleButton(const engine::DisplayObjectPtr& parent, const std::string& id,
                                           const std::string& type, std::optional<double> x, std::optional<double> y,
                                           std::function<void(bool on)> toggleFunc, bool startState,
                                           bool noGraphic = false,
                                           const std::optional<std::string>& font = std::nullopt);
  // Builds whichever kind the descriptor asks for.
  engine::DisplayObjectPtr fromDescriptor(const engine::DisplayObjectPtr& parent, const ButtonDescriptor& d);

  engine::DisplayObjectPtr newButtonGraphic(const engine::DisplayObjectPtr& parent, const std::string& id,
                                            const std::string& type, bool noGraphic,
                                            const std::optional<std::string>& font,
                                            const ButtonExtraOptionsPtr& extraOptions);
  static ButtonOptions getButtonOptions(const std::string& type);
  // The shadow, highlight and face layers of the button shape.
  engine::DisplayObjectPtr createButtonRect(const engine::DisplayObjectPtr& parent, const std::string& type,
                                            double width, double height, bool noGraphic, const std::string& id,
                                            const ButtonExtraOptionsPtr& extraOptions);
  // The square icon picture, side = height, in content units.
  engine::DisplayObjectPtr createButtonIcon(const engine::DisplayObjectPtr& parent, const std::string& type,
                                            const std::string& id, double width, double height, double x);
  engine::DisplayObjectPtr createButtonText(const engine::DisplayObjectPtr& parent, const std::string& type,
                                            const std::string& id, double size, double y,
                                            const std::optional<std::string>& font);
  // Reports the press, then runs the action of the id (or logs that there is none).
  void callButtonFunction(const engine::DisplayObjectPtr& button, const engine::DisplayObjectPtr& parent,
                          const std::string& id, const ButtonExtraOptionsPtr& extraOptions);

  // The face colour of every button but the orange ones: the game settings' empty score-bar
  // colour. The game package may replace it when it loads.
  std::string defaultFaceColor = "#4a4336";

 private:
  Utils& utils_;
  UxUtils& uxUtils_;
  const VisualUtils& visualUtils_;
  Language& lang_;
  ButtonFunctions& functions_;
  const std::shared_ptr<GameFrame>& game_;
};

}  // namespace shell
