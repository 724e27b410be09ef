// The middle piece (the piece to place this round) and its half-size preview (the next piece),
// and the fit test that loses the level when the round's piece fits in no side slot.
#pragma once

#include <optional>
#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/classes/gridPieceTypes.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class GridPieceObject;
class BoardManager;
class GridPieceTypes;
class ColorThemeManager;
class GridTouchManager;
class GridInputManager;

class MiddleGridObjectManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.middleGridObject";
  explicit MiddleGridObjectManager(shell::GameHost& host);

  // The round's piece: the stored next piece, or a newly dealt one. When it fits in no side
  // slot the level is lost at once and the stored next piece is cleared.
  void getNewMiddleGridObject(Board& board);
  // Deals and stores the next piece and shows it as the dimmed half-size preview.
  void getNewMiddleGridNextPieceObject(Board& board);
  MiddleGridObjectPtr getCurrentMiddleGridObject(const Board& board) const { return board.currentMiddleGridObject; }

  // A middle piece of the given pattern and type (both given), or of a newly dealt piece. The
  // centre defaults to (160, gameBoardCenterY); `bare` leaves out the disc and the label.
  MiddleGridObjectPtr createNewMiddleGridObject(Board& board, const std::optional<PiecePattern>& pattern,
                                                const std::optional<std::string>& type, bool isPreview,
                                                std::optional<double> x = std::nullopt,
                                                std::optional<double> y = std::nullopt, bool bare = false);

  // Every slice a round's piece may hold, as the piece would show it, foreseen by the board's
  // content (not drawn): a window readies their pictures behind the screen change's cover, so
  // that no round's piece, preview or flight composes one in play. Slices only ("pies").
  void foreseePieces(Board& board);

  // The fit test of the round's piece against every side slot, in id order.
  bool fitsAnywhere(Board& board, const MiddleGridObject& piece);

  // The stored next piece: outlives won levels, cleared by a lost one.
  const std::optional<DealtPiece>& storedNextPiece() const { return next_; }
  void clearStoredNextPiece() { next_.reset(); }

 private:
  double discRadius() const;
  // The given pattern and type, or a newly dealt piece; its colour from the board's theme.
  void takeOrDealShape(Board& board, MiddleGridObject& piece, const std::optional<PiecePattern>& pattern,
                       const std::optional<std::string>& type);
  void addDisc(const Board& board, MiddleGridObject& piece, double cx, double cy);
  // The pattern's cells, growing in.
  void addGridPieces(const Board& board, MiddleGridObject& piece, double cx, double cy);
  // An invisible rectangle over the whole screen that takes the drag.
  void addTouchPlate(MiddleGridObject& piece);
  void centreInItsBox(MiddleGridObject& piece);
  void addPreviewLabel(MiddleGridObject& piece, double cx, double cy);

  std::optional<DealtPiece> next_;
  int amount_;  // P

 private:
  void link() override;
  games::ModuleRef<GridPieceObject> gridPieceObject_;
  games::ModuleRef<BoardManager> boardManager_;
  games::ModuleRef<GridPieceTypes> gridPieceTypes_;
  games::ModuleRef<ColorThemeManager> colorThemeManager_;
  games::ModuleRef<GridTouchManager> gridTouchManager_;
  games::ModuleRef<GridInputManager> gridInputManager_;
};

}  // namespace quorrel
