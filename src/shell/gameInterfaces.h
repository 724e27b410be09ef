// What the shell knows of a game package: the frame that makes boards, the board as the
// screens read it, and the game event dispatcher. The package implements these; the shell
// reaches them only through the resolver ("gameMain", "gameEvent").
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/displayObject.h"
#include "shell/gameIncludeManager.h"

namespace shell {

// What the flying game reports at the end of a game (the game-over screen and the main menu show
// it) and receives back, marked isRestart, for a continued game.
struct ScoreObject {
  double score = 0;
  int level = 0;              // blocks reached
  std::string levelFile;      // the newest block's level file
  double playTime = 0;        // ms since the start while the game runs, else 0
  std::optional<double> finalPlaytime;  // play time measured at death
  bool isRestart = false;
};

// Board options and screen parameters: one optional record handed to a screen when it is made
// and passed on unchanged by the game screen to the game frame.
struct ScreenParams {
  std::optional<bool> isTutorial;
  std::optional<bool> isDailyPuzzle;
  std::optional<int> levelId;
  std::optional<double> startScore;
  std::optional<bool> isRestart;
  std::optional<double> score;
  std::optional<ScoreObject> scoreObject;  // the flying game's score object
};

// A board as the shell's screens see it.
class BoardView {
 public:
  virtual ~BoardView() = default;
  // The board's display group (the screen inserts it into its own group).
  virtual engine::DisplayObjectPtr group() const = 0;
  virtual bool isDailyPuzzle() const = 0;
  virtual int levelId() const = 0;
};
using BoardPtr = std::shared_ptr<BoardView>;

// The game frame `gameMain`.
class GameFrame : public GameModule {
 public:
  // A new, started board; it becomes the current board.
  virtual BoardPtr newBoard(const ScreenParams& options) = 0;
  // Starts the current board again.
  virtual void start() = 0;
  // The board made by the last newBoard, or null before the first.
  virtual BoardPtr getCurrentBoard() = 0;
};

// The game event dispatcher `gameEvent`. The board is null for events sent by menus; `extra`
// is an optional record handed on to the game-over screen.
class GameEventDispatcher : public GameModule {
 public:
  virtual void dispatch(const std::string& name, const BoardPtr& board = nullptr,
                        const ScreenParams* extra = nullptr) = 0;
};

}  // namespace shell
