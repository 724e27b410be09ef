// How the flying game's modules reach each other and the shell: through the game host, by the
// name each module class declares as kName. A module is made on its first request and shared.
#pragma once

#include "games/common/packageKit.h"

namespace skarrow {

using games::packageModule;
using games::PackageModule;

}  // namespace skarrow
