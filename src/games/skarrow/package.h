// The flying game package "game_skarrow": registers its module factory with the resolver.
#pragma once

namespace skarrow {

void registerPackage();

}  // namespace skarrow
