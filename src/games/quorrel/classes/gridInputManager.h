// Placement of the middle piece into a side slot. The fit test lives here; placing, the flight
// of the piece and the refusal animation belong to this module too.
#pragma once

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class GridInputManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gridInputManager";
  using PackageModule::PackageModule;

  // True when every position of the piece's pattern is available in the slot. Positions are
  // compared by number: the piece is never turned or shifted.
  bool canPlaceGridObject(const Board& board, const MiddleGridObject& piece, const SideGridObject& slot) const;
};

}  // namespace quorrel
