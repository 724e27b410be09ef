// The four build flags each product fixes before anything else runs.
#pragma once

#include <string>

namespace shell {

struct BuildFlags {
  bool releaseBuild = true;        // _RELEASEBUILD
  std::string gameId = "quorrel";  // _CURRENTGAMEID
  std::string gameMode = "pies";   // _CURRENTGAMEMODE
  bool trailerMode = false;        // _TRAILERMODE
};

}  // namespace shell
