#include "games/quorrel/gameMain.h"

#include <cmath>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/gameModeManager.h"
#include "games/quorrel/gameShellHooks.h"
#include "shell/data.h"

namespace quorrel {

void GameMain::load() {
  auto& resolver = *shell_.gameIncludeManager;
  for (const char* name : {"gameShellHooks", "gameEvent", "gameSettings", "gameModes", "gameUtils", "gameModeManager"})
    resolver.includeGameFile(name);
  packageModule<GameModeManager>(shell_).set(shell_.flags.gameMode);
  // Modules the package does not have (yet) are skipped by the resolver.
  for (const char* name :
       {"classes.colorThemeManager", "classes.levelInfo", "classes.dailyPuzzleLevelInfo", "classes.levelScoreManager",
        "classes.gridPieceTypes", "classes.gridPieceObject", "classes.sideGridObject", "classes.middleGridObject",
        "classes.gridInputManager", "classes.gridTouchManager", "classes.gameOverlayEffects",
        "classes.tutorialManager", "classes.boardManager"})
    resolver.includeGameFile(name);
}

shell::BoardPtr GameMain::newBoard(const shell::ScreenParams& options) {
  int level;
  if (options.levelId) {
    level = *options.levelId;
    shell_.log("game", "new game!", "level to force", level);
  } else {
    // An edited file may hold any number; far past any real play, yet far from overflowing the
    // level arithmetic (target escalation).
    double stored = shell::Data::clampNumber(
        std::floor(packageModule<GameShellHooksModule>(shell_).hooks.dataGetNumber("score", "level")), 0, kMaxLevel);
    level = static_cast<int>(stored) + 1;
    shell_.log("game", "new game!", "currentLevel", stored, "level to start", level);
  }
  auto& boards = packageModule<BoardManager>(shell_);
  BoardPtr board = boards.createBoard(level, options);
  current_ = board;
  boards.start(*board);
  return board;
}

void GameMain::start() {
  if (current_) packageModule<BoardManager>(shell_).start(*current_);
}

}  // namespace quorrel
