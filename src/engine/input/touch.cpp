/*
 * Finds the objects under a point and offers them a touch in that order. hitTest collects shared
 * pointers depth first, which keep the objects alive while dispatchTouch runs listeners that may
 * remove them.
 */
#include "engine/input/touch.h"

#include <exception>

namespace engine {

namespace {

bool shown(const DisplayObject& o) { return o.isVisible && o.alpha > 0; }

// Returns true when something in the subtree was hit.
bool collect(const DisplayObjectPtr& obj, double x, double y, std::vector<DisplayObjectPtr>& out) {
  if (!shown(*obj) && !obj->isHitTestable) return false;
  if (obj->kind == DisplayObject::Kind::Group) {
    bool any = false;
    const auto& kids = obj->children();
    // Last child first, as it lies on top. The loop does not stop at a hit, so covered siblings
    // are collected too.
    for (size_t i = kids.size(); i-- > 0;) {
      if (collect(kids[i], x, y, out)) any = true;
    }
    if (any) out.push_back(obj);
    return any;
  }
  if (obj->hitsOwnArea(x, y)) {
    out.push_back(obj);
    return true;
  }
  return false;
}

}  // namespace

std::vector<DisplayObjectPtr> hitTest(const DisplayObjectPtr& root, double x, double y) {
  std::vector<DisplayObjectPtr> out;
  if (root) collect(root, x, y, out);
  return out;
}

bool dispatchTouch(const DisplayObjectPtr& root, TouchEvent event,
                   const std::function<void(const std::string&)>& onError) {
  // The list is fixed before any listener runs: a listener may change the tree.
  for (const auto& obj : hitTest(root, event.x, event.y)) {
    if (!obj->hasTouchListeners()) continue;
    // A copy, because a listener may add or clear listeners on its own object.
    auto listeners = obj->touchListeners();
    event.target = obj.get();
    for (const auto& listener : listeners) {
      try {
        if (listener(event)) return true;
      } catch (const std::exception& e) {
        // Without a handler the exception goes on to the caller.
        if (!onError) throw;
        onError(e.what());
        return true;
      }
    }
  }
  return false;
}

}  // namespace engine
