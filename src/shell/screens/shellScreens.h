// The five screens of the game, registered with the screen manager under their names.
#pragma once

#include "shell/screens/screenManager.h"

namespace shell {

class Shell;

// The screens build from most of the shell's managers, so each is handed the shell.
void registerShellScreens(ScreenManager& screens, Shell& shell);

}  // namespace shell
