// Touches on the board: the tap listener of the side slots ("pies"), the drag listener of the
// middle piece ("dotGrid") with its target search and highlights, and the shape test that
// finds the cells a piece would cover.
#pragma once

#include <vector>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

struct ShapeMatch {
  bool success = false;
  std::vector<GridPiecePtr> pieces;  // the covered side grid pieces, in the piece's order
};

// Where a dragged piece would go: the slot and the cells it covers.
struct DragTarget {
  SideGridObjectPtr slot;
  std::vector<GridPiecePtr> pieces;
};

class GridInputManager;
class GameUtils;
class TutorialManager;
class GameEvent;

class GridTouchManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gridTouchManager";
  using PackageModule::PackageModule;

  // The one place where a side slot (tap mechanic) or the middle piece (drag mechanic) gets its
  // touch listener. While the board is inactive both swallow every touch and do nothing.
  void addSideGridObjectTouchListener(Board& board, const SideGridObjectPtr& slot);
  void addMiddlePieceTouchListener(Board& board, const MiddleGridObjectPtr& piece);

  // Anchors the piece's first grid piece on `anchor` of `slot`: every grid piece of the piece
  // must land on an available cell of the same relative column and row (no wrapping into the
  // next row). Unless noHighlight, the matched cells show their highlight at alpha 0.5.
  ShapeMatch highlightPiecesFromFoundPiece(const Board& board, const MiddleGridObject& piece,
                                           const GridPiecePtr& anchor, const SideGridObject& slot,
                                           bool noHighlight = false) const;

  // The drop target under the dragged piece's first cell. On the way it hides every highlight,
  // shows the target's, and caches each cell's box on its first visit.
  std::optional<DragTarget> highlightDropTarget(Board& board, const MiddleGridObject& piece);

 private:
  bool onSlotTouch(Board& board, const SideGridObjectPtr& slot, const engine::TouchEvent& event);
  bool onPieceTouch(Board& board, const MiddleGridObjectPtr& piece, const engine::TouchEvent& event);

 private:
  void link() override;
  games::ModuleRef<GridInputManager> gridInputManager_;
  games::ModuleRef<GameUtils> gameUtils_;
  games::ModuleRef<TutorialManager> tutorialManager_;
  games::ModuleRef<GameEvent> gameEvent_;
};

}  // namespace quorrel
