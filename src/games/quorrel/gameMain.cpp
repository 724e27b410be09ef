#include "games/quorrel/gameMain.h"

#include <cmath>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/gameModeManager.h"

namespace quorrel {

void GameMain::load() {
  include({"gameEvent", "gameSettings", "gameModes", "gameUtils", "gameModeManager"});
  packageModule<GameModeManager>(host_).set(host_.gameMode());
  // Modules the package does not have (yet) are skipped by the resolver.
  include({"classes.colorThemeManager", "classes.levelInfo", "classes.dailyPuzzleLevelInfo",
           "classes.levelScoreManager", "classes.gridPieceTypes", "classes.gridPieceObject", "classes.sideGridObject",
           "classes.middleGridObject", "classes.gridInputManager", "classes.gridTouchManager",
           "classes.gameOverlayEffects", "classes.tutorialManager", "classes.boardManager"});
}

shell::BoardPtr GameMain::newBoard(const shell::ScreenParams& options) {
  int level;
  if (options.levelId) {
    level = *options.levelId;
    host_.log("game", "new game!", "level to force", level);
  } else {
    // An edited file may hold any number; far past any real play, yet far from overflowing the
    // level arithmetic (target escalation).
    double stored =
        shell::GameStore::clampNumber(std::floor(host_.data().getNumber("score", "level").value_or(0)), 0, kMaxLevel);
    level = static_cast<int>(stored) + 1;
    host_.log("game", "new game!", "currentLevel", stored, "level to start", level);
  }
  auto& boards = *boardManager_;
  BoardPtr board = boards.createBoard(level, options);
  current_ = board;
  boards.start(*board);
  return board;
}

void GameMain::start() {
  if (current_) boardManager_->start(*current_);
}

std::optional<std::string> GameMain::dailyPuzzleIcon(int dayId) const {
  return dailyPuzzleLevelInfo_->dailyPuzzleLevelIcon(dayId);
}

void GameMain::link() {
  boardManager_.bind(host_);
  dailyPuzzleLevelInfo_.bind(host_);
}

}  // namespace quorrel
