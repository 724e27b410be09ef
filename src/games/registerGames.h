// The game packages linked into this program (the test and benchmark programs link both; each
// product's executable adds only its own package).
#pragma once

#include "shell/gameApi/gameModule.h"

#if defined(ZV_HAS_GAME_quorrel)
#include "games/quorrel/package.h"
#endif
#if defined(ZV_HAS_GAME_skarrow)
#include "games/skarrow/package.h"
#endif

namespace games {

inline shell::GamePackages linkedGamePackages() {
  shell::GamePackages packages;
#if defined(ZV_HAS_GAME_quorrel)
  quorrel::registerPackage(packages);
#endif
#if defined(ZV_HAS_GAME_skarrow)
  skarrow::registerPackage(packages);
#endif
  return packages;
}

}  // namespace games
