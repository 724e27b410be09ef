// Looking objects up in a display tree by the names the dump shows: the debug name or the
// button id. Depth first, the first match in creation order.
#pragma once

#include <string>

#include "engine/display/displayObject.h"

namespace testing_support {

inline engine::DisplayObjectPtr findNamed(const engine::DisplayObjectPtr& root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name == name) return root;
  for (const auto& c : root->children())
    if (auto f = findNamed(c, name)) return f;
  return nullptr;
}

inline engine::DisplayObjectPtr findId(const engine::DisplayObjectPtr& root, const std::string& id) {
  if (!root) return nullptr;
  if (root->id == id) return root;
  for (const auto& c : root->children())
    if (auto f = findId(c, id)) return f;
  return nullptr;
}

}  // namespace testing_support
