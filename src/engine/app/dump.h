// The display tree as JSON, one object per display object, for the driver's `dump` command.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/display/displayObject.h"

namespace engine {

nlohmann::json dumpTree(const DisplayObject& root);

}  // namespace engine
