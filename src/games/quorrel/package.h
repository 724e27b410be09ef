// The puzzle game package "game_quorrel": adds its module factory to a program's game packages.
#pragma once

#include "shell/gameApi/gameModule.h"

namespace quorrel {

void registerPackage(shell::GamePackages& packages);

}  // namespace quorrel
