// The home screen: a faint twinkling dot pattern over the transition colour, the play button,
// the daily puzzle pair (one of the two is shown), the sound switch, the archive button in the
// top-right corner, and the score group with the logo and the player's current level.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/random.h"
#include "shell/dailyPuzzleManager.h"
#include "shell/data.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/ratePopupManager.h"
#include "shell/screens/screenKit.h"
#include "shell/screens/screenManager.h"
#include "shell/screens/screenOps.h"
#include "shell/soundManager.h"

namespace shell {

class MainMenu : public ScreenModule {
 public:
  // Dot pattern: one dot per cell of 62 units with a gap of 2.
  static constexpr double kCellSize = 62;
  static constexpr double kCellGap = 2;

  // What the product makes of the menu.
  struct Look {
    bool squareDots = false;    // the dot pattern's dots are rounded squares, else discs
    std::string logo;           // the logo's picture
    std::string backdropColor;  // the backdrop's colour (hex)
  };
  struct Collaborators {
    // The kit's registry runs the dots' twinkle and the fly-off (both exempt from a screen
    // change's clean-up) and holds the dots still under an overlay.
    ScreenKit kit;
    Look look;
    engine::Random& random;     // the dots' twinkle and the fly-off's spin
    ScreenOpsTable& screenOps;  // keeps the menu's operations
    const Data& data;           // the best score or the level reached
    SoundManager& sound;
    DailyPuzzleManager& dailyPuzzles;
    RatePopupManager& ratePopup;
    const std::shared_ptr<GameFrame>& game;  // the shell's slot of the game frame, whose needs shape the menu
  };
  explicit MainMenu(Collaborators with) : with_(with) {}

  // Clears `isRestart` of the parameters; their `score`, if any, replaces the logo.
  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;
  // The logo (or the score) over the line "current level: N", in a group of 154 × 105 units.
  engine::DisplayObjectPtr createScoreGroup(const engine::DisplayObjectPtr& parent, std::optional<double> score);
  // Sends the menu's buttons and score group flying off the bottom of the screen; the buttons
  // let touches through from now on.
  void hideButtons(const engine::DisplayObjectPtr& menu);

 private:
  // What the fly-off animates: the buttons in creation order and the score group.
  struct Parts;
  // The game's board behind a menu that shows one, else the dot pattern kept over the screen.
  void addBackdrop(const engine::DisplayObjectPtr& menu, bool backdropBoard);
  void addButtons(const engine::DisplayObjectPtr& menu, const ScreenParamsPtr& params, const ScreenNeeds& needs,
                  Parts& parts);
  void flyOff(const Parts& parts);
  void createBackground(const engine::DisplayObjectPtr& menu);
  void twinkle(const std::weak_ptr<engine::DisplayObject>& dot, const std::weak_ptr<engine::DisplayObject>& menu,
               double target, bool first);
  double drawDotAlpha();

  Collaborators with_;
};

}  // namespace shell
