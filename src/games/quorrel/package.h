// The puzzle game package "game_quorrel": registers its module factory with the resolver.
#pragma once

namespace quorrel {

void registerPackage();

}  // namespace quorrel
