// The life of a board: building it for a level, starting it, its rounds and their scoring, and
// its end in a win or a loss.
#pragma once

#include <vector>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class GameEvent;
class LevelScoreManager;
class SideGridObjectManager;
class MiddleGridObjectManager;
class GameOverlayEffects;
class TutorialManager;

class BoardManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.boardManager";
  using PackageModule::PackageModule;

  // A new board for the level (the options' levelId wins, then the given id, then 1); not started.
  BoardPtr createBoard(std::optional<int> levelId, const shell::ScreenParams& options = {});
  void start(Board& board);
  void newRound(Board& board, bool firstRound);
  // The end of a round: the placed points, plus the slot's and its neighbours' slices when the
  // slot became full ("regular"), or 1 for a full slot ("collectBlockBreaks").
  void endRound(Board& board, const MiddleGridObjectPtr& piece, const SideGridObjectPtr& slot,
                std::optional<double> placedPoints);
  void win(Board& board);
  void die(Board& board);
  void insertObject(Board& board, const DisplayObjectPtr& object);

 private:
  void link() override;
  games::ModuleRef<GameEvent> gameEvent_;
  games::ModuleRef<LevelScoreManager> levelScoreManager_;
  games::ModuleRef<SideGridObjectManager> sideGridObjectManager_;
  games::ModuleRef<MiddleGridObjectManager> middleGridObjectManager_;
  games::ModuleRef<GameOverlayEffects> gameOverlayEffects_;
  games::ModuleRef<TutorialManager> tutorialManager_;
};

}  // namespace quorrel
