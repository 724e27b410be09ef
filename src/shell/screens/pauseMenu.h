// The overlay the pause button opens over the game screen: the headline "paused!" and four
// circular buttons (restart the level, keep playing, main menu, sound) that pop in one after the
// other. The darkened backdrop belongs to the overlay.
#pragma once

#include "shell/screens/screenManager.h"

namespace shell {

class PauseMenu : public ScreenModule {
 public:
  // Distance of the four buttons from the grid's centre on each axis.
  static constexpr double kGridOffset = 46;

  explicit PauseMenu(Shell& shell) : shell_(shell) {}
  // Reads the board in play (for the restart button) and the sound switch.
  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;

 private:
  Shell& shell_;
};

// The headline of an overlay: a shadow 4 units above the white face, both popping in from a
// fifth of their size in 900 ms.
void createOverlayHeadline(Shell& shell, const engine::DisplayObjectPtr& parent, const std::string& text,
                           double size, double faceY);

}  // namespace shell
