#include "engine/render/sdl/budget.h"

#include <algorithm>

namespace engine::render::sdl {

BudgetFigures keepToBudget(HeldList held, uint64_t frame, uint64_t spareBytes,
                           const std::function<void()>& beforeRelease) {
  std::vector<Held>& all = held.entries;
  uint64_t total = 0, usedNow = 0;
  for (const Held& e : all) {
    total += e.bytes;
    if (!e.release || e.lastUsed >= frame) usedNow += e.bytes;
  }
  BudgetFigures out;
  out.budgetBytes = usedNow + spareBytes;
  if (total > out.budgetBytes) {
    std::sort(all.begin(), all.end(), [](const Held& a, const Held& b) { return a.lastUsed < b.lastUsed; });
    beforeRelease();
    for (Held& e : all) {
      if (total <= out.budgetBytes) break;
      if (!e.release || e.lastUsed >= frame) continue;
      e.release();
      total -= e.bytes;
    }
  }
  out.heldBytes = total;
  return out;
}

}  // namespace engine::render::sdl
