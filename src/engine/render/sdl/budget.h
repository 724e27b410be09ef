// The renderer's one memory budget. Each owner (a context's textures, the picture store's decoded
// pixels, the captures, the shape meshes) lists what it holds; past the budget, what was used
// longest ago is let go first, whoever owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine::render::sdl {

// One entry under the budget: its size, the frame that last used it, and how it is let go (none:
// it stays, counted).
struct Held {
  uint64_t bytes = 0;
  uint64_t lastUsed = 0;
  std::function<void()> release;
};

// What an owner holds, in its own order.
struct HeldList {
  std::vector<Held> entries;
  void add(uint64_t bytes, uint64_t lastUsed, std::function<void()> release) {
    if (bytes == 0) return;
    entries.push_back({bytes, lastUsed, std::move(release)});
  }
  void append(HeldList&& other) {
    for (Held& e : other.entries) entries.push_back(std::move(e));
  }
};

struct BudgetFigures {
  uint64_t heldBytes = 0;    // what is held once the budget is kept
  uint64_t budgetBytes = 0;  // what may be held
};

// The one rule for everything held: what frame `frame` used, plus `spareBytes`. Past that, the
// entries used longest ago are let go, after `beforeRelease` runs once (nothing queued may point
// at a texture let go).
BudgetFigures keepToBudget(HeldList held, uint64_t frame, uint64_t spareBytes,
                           const std::function<void()>& beforeRelease);

}  // namespace engine::render::sdl
