// Touches on the board: the tap listener of the side slots, the drag listener of a dot-grid
// middle piece, and the shape test that finds the cells a dragged piece would cover.
#pragma once

#include <vector>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

struct ShapeMatch {
  bool success = false;
  std::vector<GridPiecePtr> pieces;  // the covered side grid pieces, in the piece's order
};

class GridTouchManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gridTouchManager";
  using PackageModule::PackageModule;

  // The one place where a side slot (tap mechanic) or the middle piece (drag mechanic) gets its
  // touch listener.
  void addSideGridObjectTouchListener(Board& board, const SideGridObjectPtr& slot);
  void addSideGridObjectTouchListener(Board& board, const MiddleGridObjectPtr& piece);

  // Anchors the piece's first grid piece on `anchor` of `slot`: every grid piece of the piece
  // must land on an available cell of the same relative column and row (no wrapping into the
  // next row). Unless noHighlight, the matched cells show their highlight at alpha 0.5.
  ShapeMatch highlightPiecesFromFoundPiece(const Board& board, const MiddleGridObject& piece,
                                           const GridPiecePtr& anchor, const SideGridObject& slot,
                                           bool noHighlight = false) const;
};

}  // namespace quorrel
