// Grid pieces: the slices of a pie slot, the rings of a ring slot, the cells of a grid; their
// drawing in every style, filling and emptying.
#pragma once

#include <optional>
#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class ColorThemeManager;
class GameUtils;

class GridPieceObject : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gridPieceObject";
  explicit GridPieceObject(shell::GameHost& host);

  // A grid piece at grid position `position` of the slot centred at (cx, cy), inserted into the
  // parent. Middle pieces (isMiddle) are drawn in their type's colour and have no availability;
  // an indicator is the faint mark of an empty pie slice.
  GridPiecePtr createGridPiece(const Board& board, const std::optional<std::string>& pieceType, bool isMiddle,
                               const DisplayObjectPtr& parent, int position, double cx, double cy, int col, int row,
                               bool indicator = false);
  bool isGridSpotAvailable(const Board& board, const GridPiecePtr& piece) const;
  void fillGridPiece(Board& board, const GridPiecePtr& piece, const Rgb& color);
  // Empties the position with a burst of particles.
  void emptyGridPiece(Board& board, const GridPiecePtr& piece);

  // Picture paths of the pie slices.
  std::string imagePath(const std::string& relative) const;

 private:
  // The drawing of each style into the piece's view, around its origin.
  void drawPieSlice(const Board& board, GridPiece& piece, bool indicator);
  void drawRing(GridPiece& piece);
  void drawCell(const Board& board, GridPiece& piece);

  double size_;  // S
  int amount_;   // P

 private:
  void link() override;
  games::ModuleRef<ColorThemeManager> colorThemeManager_;
  games::ModuleRef<GameUtils> gameUtils_;
};

}  // namespace quorrel
