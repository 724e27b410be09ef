// The five screens of the game, registered with the screen manager under their names.
#pragma once

#include "shell/screens/screenManager.h"

namespace shell {

class Shell;

// Part of the shell's own wiring: each screen is made, when it is first shown, with the managers
// it uses, all of which exist by then.
void registerShellScreens(ScreenManager& screens, Shell& shell);

}  // namespace shell
