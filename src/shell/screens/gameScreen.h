// The screen a level or a daily puzzle is played on: the board the game package builds from the
// screen parameters, with the pause button inside it in the top-left corner.
#pragma once

#include "shell/layers.h"
#include "shell/screens/screenManager.h"
#include "shell/utils.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class GameScreen : public ScreenModule {
 public:
  // `game` is the shell's slot of the game frame, which builds the board.
  GameScreen(Utils& utils, const Layers& layers, ButtonClass& buttons, VisualUtils& visualUtils,
             const std::shared_ptr<GameFrame>& game)
      : utils_(utils), layers_(layers), buttons_(buttons), visualUtils_(visualUtils), game_(game) {}
  // The parameters go unchanged to the game frame, which builds and starts the board.
  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;

 private:
  Utils& utils_;
  const Layers& layers_;
  ButtonClass& buttons_;
  VisualUtils& visualUtils_;
  const std::shared_ptr<GameFrame>& game_;
};

}  // namespace shell
