#include "shell/screens/shellScreens.h"

#include "shell/screens/dailyArchive.h"
#include "shell/screens/gameOver.h"
#include "shell/screens/gameScreen.h"
#include "shell/screens/mainMenu.h"
#include "shell/screens/pauseMenu.h"

namespace shell {

void registerShellScreens(ScreenManager& screens, Shell& shell) {
  Shell* s = &shell;
  screens.registerScreen("mainMenu", [s] { return std::make_shared<MainMenu>(*s); });
  screens.registerScreen("gameScreen", [s] { return std::make_shared<GameScreen>(*s); });
  screens.registerScreen("pauseMenu", [s] { return std::make_shared<PauseMenu>(*s); });
  screens.registerScreen("gameOver", [s] { return std::make_shared<GameOver>(*s); });
  screens.registerScreen("dailyArchive", [s] { return std::make_shared<DailyArchive>(*s); });
}

}  // namespace shell
