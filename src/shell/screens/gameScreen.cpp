#include "shell/screens/gameScreen.h"

namespace shell {

engine::DisplayObjectPtr GameScreen::create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr&) {
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto screen = engine::newGroup(layers_.mg);
  screen->name = "gameScreen";

  BoardPtr board = game_ ? game_->newBoard(params ? *params : ScreenParams{}) : nullptr;
  engine::DisplayObjectPtr boardGroup = board ? board->group() : nullptr;
  if (!boardGroup) {
    utils_.log("screens", "no board from the game package");
    return screen;
  }
  screen->insert(boardGroup);
  // A game without a pause: the screen is the board itself.
  if (!screenNeedsOf(game_).pauseButton) return screen;

  // Inside the board: whatever the board adds to itself later lies above the button.
  auto options = std::make_shared<ButtonExtraOptions>();
  options->params = params;
  auto pause = buttons_.newButton(boardGroup, "pause", "pause", true, 0, 0, false, std::nullopt, options);
  visualUtils_.alignKept(pause, "left", "top");
  pause->alpha = 0.25;
  return screen;
}

}  // namespace shell
