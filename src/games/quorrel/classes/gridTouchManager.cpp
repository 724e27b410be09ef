#include "games/quorrel/classes/gridTouchManager.h"

namespace quorrel {

void GridTouchManager::addSideGridObjectTouchListener(Board&, const SideGridObjectPtr&) {
  // The tap listener (fit test, flight, placement, refusal) joins here with the touch handling.
}

void GridTouchManager::addSideGridObjectTouchListener(Board&, const MiddleGridObjectPtr&) {
  // The drag listener joins here with the touch handling.
}

ShapeMatch GridTouchManager::highlightPiecesFromFoundPiece(const Board&, const MiddleGridObject& piece,
                                                           const GridPiecePtr& anchor, const SideGridObject& slot,
                                                           bool noHighlight) const {
  ShapeMatch match;
  if (!anchor || piece.gridPieces.empty()) return match;
  const auto& first = piece.gridPieces.front();
  const int f = first->id, c0 = first->colPos, r0 = first->rowPos;
  const int t = anchor->id, tc = anchor->colPos, tr = anchor->rowPos;
  for (const auto& gp : piece.gridPieces) {
    GridPiecePtr target = slot.pieceAt(t + (gp->id - f));
    if (!target) return {};
    if (target->colPos - tc != gp->colPos - c0 || target->rowPos - tr != gp->rowPos - r0) return {};
    if (!target->isAvailable.value_or(false)) return {};
    match.pieces.push_back(target);
  }
  match.success = true;
  if (!noHighlight)
    for (const auto& target : match.pieces)
      if (target->highlightPiece) target->highlightPiece->alpha = 0.5;
  return match;
}

}  // namespace quorrel
