// Helpers shared by the layout, display-helper and button tests.
#pragma once

#include <string>

#include "engine/app/runtime.h"
#include "support/testApp.h"

namespace ux_test {

// Runs the registry's timers and tweens forward by exactly `ms` (no frame rounding).
inline void advance(engine::Runtime& rt, double ms) {
  rt.virtualClock()->advance(ms);
  rt.scheduler().step(rt.now());
}

// The first object with this name in the tree, depth first.
inline engine::DisplayObjectPtr findByName(const engine::DisplayObjectPtr& root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name == name) return root;
  for (const auto& c : root->children()) {
    if (auto f = findByName(c, name)) return f;
  }
  return nullptr;
}

// Runs the start-up and lets the first screen settle (its touch block lifted), then forgets
// the start-up's log.
inline void startSettled(testing_support::TestApp& app) {
  app.start();
  app.wait(1000);
  app.clearLog();
}

inline bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

}  // namespace ux_test
