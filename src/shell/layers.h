// The display layers every screen is drawn into, bottom to top.
#pragma once

#include "engine/display/displayObject.h"

namespace shell {

struct Layers {
  engine::DisplayObjectPtr cacheGroup;  // empty
  engine::DisplayObjectPtr stagebg;     // empty
  engine::DisplayObjectPtr sg;          // the stage group: mg, then top
  engine::DisplayObjectPtr mg;          // screens and overlay screens
  engine::DisplayObjectPtr top;         // the screen-change flash
};

}  // namespace shell
