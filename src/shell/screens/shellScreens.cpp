#include "shell/screens/shellScreens.h"

#include "shell/screens/dailyArchive.h"
#include "shell/screens/gameOver.h"
#include "shell/screens/gameScreen.h"
#include "shell/screens/mainMenu.h"
#include "shell/screens/pauseMenu.h"
#include "shell/shell.h"

namespace shell {

void registerShellScreens(ScreenManager& screens, Shell& shell) {
  Shell* s = &shell;
  screens.registerScreen("mainMenu", [s] {
    return std::make_shared<MainMenu>(MainMenu::Collaborators{
        .runtime = s->runtime,
        .flags = s->flags,
        .visualCfg = s->product.visualCfg,
        .layers = s->layers,
        .screens = *s->screenManager,
        .buttons = *s->buttonClass,
        .uxUtils = *s->uxUtils,
        .visualUtils = *s->visualUtils,
        .lang = *s->lang,
        .tnt = *s->tntManager,
        .data = *s->data,
        .sound = *s->soundManager,
        .dailyPuzzles = *s->dailyPuzzleManager,
        .ratePopup = *s->ratePopupManager,
        .game = s->game,
    });
  });
  screens.registerScreen("gameScreen", [s] {
    return std::make_shared<GameScreen>(*s->utils, s->layers, *s->buttonClass, *s->visualUtils, s->game);
  });
  screens.registerScreen("pauseMenu", [s] {
    return std::make_shared<PauseMenu>(s->layers, *s->buttonClass, *s->uxUtils, *s->visualUtils, *s->lang,
                                       *s->tntManager, *s->soundManager, s->game);
  });
  screens.registerScreen("gameOver", [s] {
    return std::make_shared<GameOver>(s->layers, s->product.visualCfg, *s->screenManager, *s->buttonClass,
                                      *s->buttonFunctions, *s->uxUtils, *s->visualUtils, *s->lang, *s->tntManager,
                                      *s->analyticsManager, s->game);
  });
  screens.registerScreen("dailyArchive", [s] {
    return std::make_shared<DailyArchive>(*s->utils, s->flags, s->layers, *s->screenManager, *s->dailyPuzzleManager,
                                          *s->rewardedVideoManager, *s->gameIncludeManager, *s->buttonClass,
                                          *s->uxUtils, *s->visualUtils, *s->lang, *s->tntManager);
  });
}

}  // namespace shell
