// The screen a level or a daily puzzle is played on: the board the game package builds from the
// screen parameters, with the pause button inside it in the top-left corner.
#pragma once

#include "shell/screens/screenManager.h"

namespace shell {

class GameScreen : public ScreenModule {
 public:
  explicit GameScreen(Shell& shell) : shell_(shell) {}
  // The parameters go unchanged to the game frame, which builds and starts the board.
  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;

 private:
  Shell& shell_;
};

}  // namespace shell
