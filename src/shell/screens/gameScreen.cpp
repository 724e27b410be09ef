#include "shell/screens/gameScreen.h"

#include "shell/shell.h"
#include "shell/ux/buttonClass.h"

namespace shell {

engine::DisplayObjectPtr GameScreen::create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr&) {
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto screen = engine::newGroup(shell_.layers.mg);
  screen->name = "gameScreen";

  auto frame = std::dynamic_pointer_cast<GameFrame>(shell_.game);
  BoardPtr board = frame ? frame->newBoard(params ? *params : ScreenParams{}) : nullptr;
  engine::DisplayObjectPtr boardGroup = board ? board->group() : nullptr;
  if (!boardGroup) {
    shell_.log("screens", "no board from the game package");
    return screen;
  }
  screen->insert(boardGroup);
  // A game without a pause: the screen is the board itself.
  if (!screenNeedsOf(shell_.game).pauseButton) return screen;

  // Inside the board: whatever the board adds to itself later lies above the button.
  auto options = std::make_shared<ButtonExtraOptions>();
  options->params = params;
  auto pause = shell_.buttonClass->newButton(boardGroup, "pause", "pause", true, 0, 0, false, std::nullopt, options);
  shell_.visualUtils->alignKept(pause, "left", "top");
  pause->alpha = 0.25;
  return screen;
}

}  // namespace shell
