// The home screen: a faint twinkling dot pattern over the transition colour, the play button,
// the daily puzzle pair (one of the two is shown), the sound switch, the archive button in the
// top-right corner, and the score group with the logo and the player's current level.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/app/runtime.h"
#include "shell/buildFlags.h"
#include "shell/dailyPuzzleManager.h"
#include "shell/data.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/lang.h"
#include "shell/layers.h"
#include "shell/productConfig.h"
#include "shell/ratePopupManager.h"
#include "shell/screens/screenManager.h"
#include "shell/soundManager.h"
#include "shell/tntManager.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class MainMenu : public ScreenModule {
 public:
  // Dot pattern: one dot per cell of 62 units with a gap of 2.
  static constexpr double kCellSize = 62;
  static constexpr double kCellGap = 2;

  // `runtime` draws the dots' twinkling and flies the buttons away; `screens` keeps the menu's
  // operations; `game` is the shell's slot of the game frame, whose needs shape the menu.
  struct Collaborators {
    engine::Runtime& runtime;
    const BuildFlags& flags;
    const VisualCfg& visualCfg;
    const Layers& layers;
    ScreenManager& screens;
    ButtonClass& buttons;
    UxUtils& uxUtils;
    VisualUtils& visualUtils;
    Language& lang;
    TntManager& tnt;
    Data& data;
    SoundManager& sound;
    DailyPuzzleManager& dailyPuzzles;
    RatePopupManager& ratePopup;
    const std::shared_ptr<GameModule>& game;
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
