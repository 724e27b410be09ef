// How the package's modules reach each other and the shell: through the game host, by the
// dotted name each module class declares as kName. A module is made on its first request and
// shared.
#pragma once

#include "games/common/packageKit.h"

namespace quorrel {

using games::packageModule;
using games::PackageModule;

}  // namespace quorrel
