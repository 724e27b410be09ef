/*
 * Turns finger events into moves on the board: a tap on a side slot tries to place the current
 * middle piece there, while a drag carries the middle piece along and drops it on matching cells.
 * Both listeners hand over to a handler that checks the board first and leaves the actual placing
 * to the input manager. A drag repeats the target search on every move and once more on the lift,
 * so the drop uses the final position. What must last between events sits on the piece (drag flag,
 * start positions) and on the cells (cached box, highlight), not in this class.
 */
#include "games/quorrel/classes/gridTouchManager.h"

#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/tutorialManager.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameUtils.h"

namespace quorrel {

namespace {

using Phase = engine::TouchEvent::Phase;

// An object's x and y are relative to its parent, so the parent does the conversion. Without a
// parent they are returned as they are.
engine::Point contentPosition(const engine::DisplayObject& object) {
  if (const engine::DisplayObject* parent = object.parent()) return parent->localToContent(object.x, object.y);
  return {object.x, object.y};
}

}  // namespace

// --- tap ("pies") -------------------------------------------------------------------------------

void GridTouchManager::addSideGridObjectTouchListener(Board& board, const SideGridObjectPtr& slot) {
  if (!slot || !slot->view) return;
  // The listener holds weak pointers because the slot's own view stores it: a strong one would
  // form a cycle and keep the slot alive. Once the board or slot is gone, the touch is passed on
  // unhandled.
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  std::weak_ptr<SideGridObject> weakSlot = slot;
  slot->view->addTouchListener([this, weakBoard, weakSlot](const engine::TouchEvent& event) {
    auto b = weakBoard.lock();
    auto s = weakSlot.lock();
    if (!b || !s) return false;
    return onSlotTouch(*b, s, event);
  });
}

bool GridTouchManager::onSlotTouch(Board& board, const SideGridObjectPtr& slot, const engine::TouchEvent& event) {
  if (!board.isActive) return true;
  // Only the lift of the finger acts, and the touch goes on to what lies beneath.
  if (event.phase != Phase::Ended) return false;
  // A pointer of its own keeps this piece alive and unchanged through the calls below, even if the
  // board's current piece is replaced meanwhile.
  MiddleGridObjectPtr piece = board.currentMiddleGridObject;
  if (!piece) return false;
  auto& input = *gridInputManager_;
  // Tested before anything is placed, since placing may change the very cells the test looks at.
  const bool fits = input.canPlaceGridObject(board, *piece, *slot);
  gameUtils_->playSound("09menuclick04");
  if (fits) {
    if (board.isTutorial == true) tutorialManager_->triggerAnimateOutTutorialSlide(board);
    input.placeGridObject(board, piece, slot);
  } else {
    input.cannotPlaceGridObjectAnimation(board, piece, slot);
  }
  return false;
}

// --- drag ("dotGrid") ---------------------------------------------------------------------------

void GridTouchManager::addMiddlePieceTouchListener(Board& board, const MiddleGridObjectPtr& piece) {
  if (!piece || !piece->view) return;
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  std::weak_ptr<MiddleGridObject> weakPiece = piece;
  piece->view->addTouchListener([this, weakBoard, weakPiece](const engine::TouchEvent& event) {
    auto b = weakBoard.lock();
    auto p = weakPiece.lock();
    if (!b || !p) return false;
    return onPieceTouch(*b, p, event);
  });
}

bool GridTouchManager::onPieceTouch(Board& board, const MiddleGridObjectPtr& piece, const engine::TouchEvent& event) {
  if (!board.isActive) return true;
  auto& events = *gameEvent_;
  // The piece follows the finger's displacement, wherever the touch began.
  const double dx = event.x - event.xStart, dy = event.y - event.yStart;
  // Positions are computed from the stored start plus the whole displacement, not added up event
  // by event. A piece that started at x 100 with the finger 30 to the right stands at 130, however
  // many move events came before.
  auto follow = [&]() {
    for (const auto& gp : piece->gridPieces) {
      gp->view->x = gp->startX + dx;
      gp->view->y = gp->startY + dy;
    }
  };

  // Without touch focus a finger can arrive on the piece mid-gesture (its "began" swallowed by
  // the touch blocker or landing elsewhere); only a drag that began here moves the piece.
  if (event.phase != Phase::Began && !piece->isBeingDragged) return true;
  // The flag drops on the lift before the switch runs, so a second lift without a new "began" is
  // stopped by the check above.
  piece->isBeingDragged = event.phase == Phase::Began || event.phase == Phase::Moved;

  switch (event.phase) {
    case Phase::Began:
      events.dispatch("grabPiece", board.shared_from_this());
      if (piece->touchPlate) piece->touchPlate->isHitTestable = true;
      follow();
      break;
    case Phase::Moved:
      follow();
      highlightDropTarget(board, *piece);
      break;
    case Phase::Ended:
    case Phase::Cancelled: {
      std::optional<DragTarget> target = highlightDropTarget(board, *piece);
      if (target) {
        if (piece->touchPlate) piece->touchPlate->isHitTestable = false;
        if (board.isTutorial == true) tutorialManager_->triggerAnimateOutTutorialSlide(board);
        PiecePattern positions;
        for (const auto& gp : target->pieces) positions.push_back(gp->id);
        gridInputManager_->placeGridObject(board, piece, target->slot, positions);
      } else {
        gridInputManager_->sendPieceHome(board, *piece);
      }
      break;
    }
  }
  return true;
}

// One pass both clears the old highlights and looks for the cell under the anchor, so it must
// visit every cell and cannot stop at the first hit. Should boxes overlap, the last available cell
// wins.
std::optional<DragTarget> GridTouchManager::highlightDropTarget(Board& board, const MiddleGridObject& piece) {
  if (piece.gridPieces.empty()) return std::nullopt;
  // The anchor is the piece's first grid piece (its lowest position).
  const engine::Point centre = contentPosition(*piece.gridPieces.front()->view);

  SideGridObjectPtr candidateSlot;
  GridPiecePtr candidate;
  for (const auto& slot : board.sideGridObjects) {
    for (const auto& gp : slot->gridPieces) {
      if (gp->highlightPiece) gp->highlightPiece->alpha = 0;
      if (!gp->box) {
        // Cached on first use: the cell's position ± half its size at that moment.
        const engine::Point p = contentPosition(*gp->view);
        const engine::Bounds b = gp->view->contentBounds();
        const double hw = b.width() / 2, hh = b.height() / 2;
        gp->box = engine::Bounds{p.x - hw, p.y - hh, p.x + hw, p.y + hh};
      }
      const engine::Bounds& box = *gp->box;
      // The comparisons are strict, so a centre exactly on the edge shared by two cells hits
      // neither.
      const bool inside = centre.x > box.xMin && centre.x < box.xMax && centre.y > box.yMin && centre.y < box.yMax;
      if (inside && gp->isAvailable.value_or(false)) {
        candidateSlot = slot;
        candidate = gp;
      }
    }
  }
  if (!candidate) return std::nullopt;
  ShapeMatch match = highlightPiecesFromFoundPiece(board, piece, candidate, *candidateSlot, false);
  if (!match.success) return std::nullopt;
  return DragTarget{candidateSlot, std::move(match.pieces)};
}

// Positions are shifted by the distance between anchor and first grid piece: ids 1, 2 and 4
// anchored on cell 5 look for 5, 6 and 8. In a grid of three columns numbered row by row, ids 1
// and 2 anchored on 3 would give 3 and 4, but the column offset is then -2 instead of 1 and the
// match fails.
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
    // Returning a fresh result drops the cells collected so far, so a failed match carries no
    // partial list.
    if (!target) return {};
    // Same offset in columns and rows as within the piece: a shape never wraps into the next row.
    if (target->colPos - tc != gp->colPos - c0 || target->rowPos - tr != gp->rowPos - r0) return {};
    if (!target->isAvailable.value_or(false)) return {};
    match.pieces.push_back(target);
  }
  match.success = true;
  // Highlighting waits until every cell has passed, so a shape that does not fit lights up
  // nothing.
  if (!noHighlight)
    for (const auto& target : match.pieces)
      if (target->highlightPiece) target->highlightPiece->alpha = 0.5;
  return match;
}

void GridTouchManager::link() { resolve(gridInputManager_, gameUtils_, tutorialManager_, gameEvent_); }

}  // namespace quorrel
