// Registers every game package linked into this program with the game-package resolver.
#pragma once

#if defined(ZV_HAS_GAME_quorrel)
#include "games/quorrel/package.h"
#endif
#if defined(ZV_HAS_GAME_skarrow)
#include "games/skarrow/package.h"
#endif

namespace games {

inline void registerLinkedGames() {
#if defined(ZV_HAS_GAME_quorrel)
  quorrel::registerPackage();
#endif
#if defined(ZV_HAS_GAME_skarrow)
  skarrow::registerPackage();
#endif
}

}  // namespace games
