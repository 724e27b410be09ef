#include "shell/screens/pauseMenu.h"

#include "shell/shell.h"
#include "shell/ux/buttonClass.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

// The game settings' shadow colour, 15 % black.
const ColorList kShadowColor = {0, 0, 0, 0.15};

engine::TweenParams growTo1(double time, Easing easing) {
  engine::TweenParams p;
  p.time = time;
  p.easing = easing;
  p.to = {{Prop::XScale, 1}, {Prop::YScale, 1}};
  return p;
}

}  // namespace

void createOverlayHeadline(Shell& shell, const engine::DisplayObjectPtr& parent, const std::string& text,
                           double size, double faceY) {
  auto& vu = *shell.visualUtils;
  TextOptions o;
  o.parent = parent;
  o.text = text;
  o.font = vu.getFont("black");
  o.fontSize = size;
  o.x = vu.centerX();
  o.y = faceY - 4;
  auto shadow = shell.uxUtils->newText(o);
  shadow->name = "headlineShadow";
  VisualUtils::setColor(shadow, kShadowColor);
  o.y = faceY;
  auto face = shell.uxUtils->newText(o);
  face->name = "headline";
  VisualUtils::setColor(face, {255, 255, 255});
  for (const auto& t : {shadow, face}) t->xScale = t->yScale = 0.2;
  shell.tntManager->newTransition("headlineTextTransIn", face, growTo1(900, Easing::OutElastic), true);
  shell.tntManager->newTransition("headlineShadowTransIn", shadow, growTo1(900, Easing::OutElastic), true);
}

engine::DisplayObjectPtr PauseMenu::create(const ScreenParamsPtr&, const engine::DisplayObjectPtr&) {
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto menu = engine::newGroup(shell_.layers.mg);
  menu->name = "pauseMenu";
  auto& vu = *shell_.visualUtils;
  createOverlayHeadline(shell_, menu, shell_.lang->get("headline_paused"), 24, 128);

  // The restart button starts the board in play again: its daily flag and level id only.
  auto restartOptions = std::make_shared<ButtonExtraOptions>();
  auto frame = std::dynamic_pointer_cast<GameFrame>(shell_.game);
  if (BoardPtr board = frame ? frame->getCurrentBoard() : nullptr) {
    restartOptions->params = makeScreenParams();
    restartOptions->params->isDailyPuzzle = board->isDailyPuzzle();
    restartOptions->params->levelId = board->levelId();
  }

  const double cx = vu.centerX(), cy = vu.centerY() - 28, d = kGridOffset;
  auto& buttons = *shell_.buttonClass;
  auto* sound = shell_.soundManager.get();
  engine::DisplayObjectPtr made[4] = {
      buttons.newButton(menu, "restartGame", "small", false, cx - d, cy - d, false, std::nullopt, restartOptions),
      buttons.newButton(menu, "unPause", "small", false, cx + d, cy - d),
      buttons.newButton(menu, "home", "small", false, cx - d, cy + d),
      buttons.newToggleButton(
          menu, "toggleSound", "small", cx + d, cy + d,
          [sound](bool on) {
            if (sound) sound->toggleSound(on);
          },
          sound ? sound->isSoundActive() : true),
  };
  made[3]->name = "toggleSound";  // toggles carry no id
  for (int order = 1; order <= 4; ++order) {
    const auto& b = made[order - 1];
    b->xScale = b->yScale = 0.2;
    shell_.tntManager->newTransition("buttonTransIn", b, growTo1(200 + 50 * order, Easing::OutBack), true);
  }
  return menu;
}

}  // namespace shell
