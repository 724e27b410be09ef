// Touch dispatch: a touch goes to every object under it, topmost first, until a listener
// consumes it by returning true. Groups hear touches on their children after the children.
// Invisible objects (alpha 0 or isVisible false, their subtrees too) are skipped unless they
// are hit-testable. There is no touch focus: every phase is dispatched where it happens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"

namespace engine {

// Objects under the content point, topmost first.
std::vector<DisplayObjectPtr> hitTest(const DisplayObjectPtr& root, double x, double y);

// Returns true when a listener consumed the touch. An exception escaping a listener is handed
// to `onError` (when set) and dispatch stops there.
bool dispatchTouch(const DisplayObjectPtr& root, TouchEvent event,
                   const std::function<void(const std::string&)>& onError = {});

}  // namespace engine
