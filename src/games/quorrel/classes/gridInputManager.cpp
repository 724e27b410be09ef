#include "games/quorrel/classes/gridInputManager.h"

#include "games/quorrel/classes/sideGridObject.h"

namespace quorrel {

bool GridInputManager::canPlaceGridObject(const Board& board, const MiddleGridObject& piece,
                                          const SideGridObject& slot) const {
  std::vector<bool> free = get<SideGridObjectManager>().getFreePositionsInSideGridObject(board, slot);
  for (int position : piece.filledGridPositions) {
    if (position < 1 || position > static_cast<int>(free.size()) || !free[position - 1]) return false;
  }
  return true;
}

}  // namespace quorrel
