// The flying game package "game_skarrow": adds its module factory to a program's game packages.
#pragma once

#include "shell/gameApi/gameModule.h"

namespace skarrow {

void registerPackage(shell::GamePackages& packages);

}  // namespace skarrow
