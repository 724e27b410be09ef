// Placement of the middle piece into a side slot: the fit test, the flight of the piece's grid
// pieces into the slot (or towards it and back when it does not fit), filling the slot and
// handing the placed slices to the end of the round.
#pragma once

#include <optional>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class SideGridObjectManager;
class GridPieceObject;
class GameEvent;
class LevelScoreManager;
class BoardManager;

class GridInputManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gridInputManager";
  using PackageModule::PackageModule;

  // Flight times in ms: into the slot, out towards a slot that refuses, and back home
  // (three quarters of the way out, rounded down).
  static constexpr double kPlaceTime = 350;
  static constexpr double kRefuseTime = 250;
  static constexpr double kReturnTime = 187;

  // True when every position of the piece's pattern is available in the slot. Positions are
  // compared by number: the piece is never turned or shifted.
  bool canPlaceGridObject(const Board& board, const MiddleGridObject& piece, const SideGridObject& slot) const;

  static constexpr double kDragBackTime = 200;

  // This module sends "placePiece" and "releasePiece", whichever way the piece is handled.
  // Places the piece into the slot. With `positions` (drag) the slot is filled at once at those
  // positions and "placePiece" follows the round; without (tap) the piece first flies into the
  // slot, and "placePiece" comes before it fills its own pattern. Touches stay blocked until the
  // round has been handed on.
  void placeGridObject(Board& board, const MiddleGridObjectPtr& piece, const SideGridObjectPtr& slot,
                       const std::optional<PiecePattern>& positions = std::nullopt);

  // The piece flies towards the slot and bounces back home; "releasePiece" when it turns back.
  void cannotPlaceGridObjectAnimation(Board& board, const MiddleGridObjectPtr& piece, const SideGridObjectPtr& slot);
  // A dragged piece dropped where it fits no slot: its grid pieces tween back to their homes,
  // touches blocked meanwhile; "releasePiece" at once.
  void sendPieceHome(Board& board, const MiddleGridObject& piece);

 private:
  // Fills the slot, credits and ends the round, unblocks touches.
  void completePlacement(Board& board, const MiddleGridObjectPtr& piece, const SideGridObjectPtr& slot,
                         const PiecePattern& positions);
  // Tweens the piece's grid pieces to the slot's grid pieces of the same positions; a refusal
  // brings them back afterwards. Calls `done` when the outward flight is over.
  void flyGridPieces(Board& board, const MiddleGridObject& piece, const SideGridObject& slot, bool refusal,
                     std::function<void()> done);

 private:
  void link() override;
  games::ModuleRef<SideGridObjectManager> sideGridObjectManager_;
  games::ModuleRef<GridPieceObject> gridPieceObject_;
  games::ModuleRef<GameEvent> gameEvent_;
  games::ModuleRef<LevelScoreManager> levelScoreManager_;
  games::ModuleRef<BoardManager> boardManager_;
};

}  // namespace quorrel
