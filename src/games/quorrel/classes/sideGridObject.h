// The side slots around the centre: where they sit, how they are drawn, which positions are
// free, and emptying a full slot together with its two neighbours.
#pragma once

#include <vector>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class GridPieceObject;
class GridTouchManager;
class BoardManager;
class GameEvent;
class LevelScoreManager;

class SideGridObjectManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.sideGridObject";
  explicit SideGridObjectManager(shell::GameHost& host);

  // Slots 1..n, each with its neighbours set once all are made.
  std::vector<SideGridObjectPtr> createAllSideGridObjects(Board& board);
  SideGridObjectPtr createSideGridObject(Board& board, int id);
  // The centre of slot `id` (1..n).
  engine::Point slotCentre(int id) const;

  std::vector<SideGridObjectPtr> getNeighborsOfGridObject(const Board& board, const SideGridObject& slot,
                                                          const std::vector<SideGridObjectPtr>& all) const;
  // For each grid position 1..P (index 0 = position 1): whether it is available.
  std::vector<bool> getFreePositionsInSideGridObject(const Board& board, const SideGridObject& slot) const;
  bool isGridSideObjectFull(const Board& board, const SideGridObject& slot) const;
  // Empties every grid piece of the slot and credits them to it; returns the count.
  int emptySideGridObject(Board& board, const SideGridObjectPtr& slot);
  // Empties the filled grid pieces of both neighbours, crediting each its own count; returns
  // the total. Does not cascade further.
  int clearNeighbors(Board& board, const SideGridObjectPtr& slot, const std::vector<SideGridObjectPtr>& all);

 private:
  double size_;    // S
  int amount_;     // n
  int pieces_;     // P
  double radius_;  // R

 private:
  void link() override;
  games::ModuleRef<GridPieceObject> gridPieceObject_;
  games::ModuleRef<GridTouchManager> gridTouchManager_;
  games::ModuleRef<BoardManager> boardManager_;
  games::ModuleRef<GameEvent> gameEvent_;
  games::ModuleRef<LevelScoreManager> levelScoreManager_;
};

}  // namespace quorrel
