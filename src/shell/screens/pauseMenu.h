// The overlay the pause button opens over the game screen: the headline "paused!" and four
// circular buttons (restart the level, keep playing, main menu, sound) that pop in one after the
// other. The darkened backdrop belongs to the overlay.
#pragma once

#include "shell/lang.h"
#include "shell/layers.h"
#include "shell/screens/screenManager.h"
#include "shell/soundManager.h"
#include "shell/tntManager.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class PauseMenu : public ScreenModule {
 public:
  // Distance of the four buttons from the grid's centre on each axis.
  static constexpr double kGridOffset = 46;

  // `game` is the shell's slot of the game frame, whose board in play the restart button restarts.
  PauseMenu(const Layers& layers, ButtonClass& buttons, UxUtils& uxUtils, const VisualUtils& visualUtils,
            Language& lang, TntManager& tnt, SoundManager& sound, const std::shared_ptr<GameFrame>& game)
      : layers_(layers),
        buttons_(buttons),
        uxUtils_(uxUtils),
        visualUtils_(visualUtils),
        lang_(lang),
        tnt_(tnt),
        sound_(sound),
        game_(game) {}
  // Reads the board in play (for the restart button) and the sound switch.
  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;
  // The headline and the three plain buttons at their size at rest (they grow into it).
  std::vector<Part> firstShown() override;

 private:
  const Layers& layers_;
  ButtonClass& buttons_;
  UxUtils& uxUtils_;
  const VisualUtils& visualUtils_;
  Language& lang_;
  TntManager& tnt_;
  SoundManager& sound_;
  const std::shared_ptr<GameFrame>& game_;
};

// The headline of an overlay: a shadow 4 units above the white face, both popping in from a
// fifth of their size in 900 ms.
void createOverlayHeadline(UxUtils& uxUtils, const VisualUtils& visualUtils, TntManager& tnt,
                           const engine::DisplayObjectPtr& parent, const std::string& text, double size, double faceY);

}  // namespace shell
