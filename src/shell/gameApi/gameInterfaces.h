// What the shell knows of a game package: the frame that makes boards and answers what the
// screens need of the game, the board as the screens read it, and the game event dispatcher.
// The package implements these; the shell resolves the frame ("gameMain") and the dispatcher
// ("gameEvent") once, when it loads the package, and holds them from then on.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/displayObject.h"
#include "shell/gameApi/gameModule.h"

namespace shell {

// What the flying game reports at the end of a game (the game-over screen and the main menu show
// it) and receives back, marked isRestart, for a continued game.
struct ScoreObject {
  double score = 0;
  int level = 0;                        // blocks reached
  std::string levelFile;                // the newest block's level file
  double playTime = 0;                  // ms since the start while the game runs, else 0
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

// How the shell draws the buttons of a game.
enum class ButtonLook {
  LitRim,  // a coloured face over a drop shadow, lit along its top rim
  Glass,   // white glass with a thin rim over a faint shadow
};

// What a game asks of the shell's screens; its frame states it, and the screens follow it.
struct ScreenNeeds {
  // The main menu is drawn over a fresh board of the game, which "play" starts where it stands
  // (no game screen in between); the menu then offers the tutorial beside the sound toggle.
  bool menuBackdropBoard = false;
  // The menu offers the daily puzzle and its archive.
  bool dailyPuzzles = true;
  // The game ends with a score object (ScreenParams::scoreObject): the game-over screen and the
  // way back hand it to the main menu, which may then ask for a rating.
  bool scoreObject = false;
  // The game screen lays a pause button over the board.
  bool pauseButton = true;
  ButtonLook buttonLook = ButtonLook::LitRim;
  // A first start opens the tutorial board instead of the main menu.
  bool tutorialOnFirstStart = true;
  // Progress is the number of the highest level won ("score"/"level"): the menu shows the
  // current level (else the best score), and a trailer recording starts from a low level.
  bool numberedLevels = true;
};

// The game frame `gameMain`.
class GameFrame : public GameModule {
 public:
  // What this game needs of the shell's screens.
  virtual ScreenNeeds screenNeeds() const = 0;
  // A new, started board; it becomes the current board.
  virtual BoardPtr newBoard(const ScreenParams& options) = 0;
  // Starts the current board again.
  virtual void start() = 0;
  // The board made by the last newBoard, or null before the first.
  virtual BoardPtr getCurrentBoard() = 0;
  // The picture name of a day's daily puzzle (the archive shows it for a solved day), or of the
  // default puzzle when the day has none; nothing for a game without daily puzzles.
  virtual std::optional<std::string> dailyPuzzleIcon(int /*dayId*/) const { return std::nullopt; }
};

// The needs of the game whose frame is `game`; the defaults when no package was loaded.
inline ScreenNeeds screenNeedsOf(const std::shared_ptr<GameFrame>& game) {
  return game ? game->screenNeeds() : ScreenNeeds{};
}

// The game event dispatcher `gameEvent`. The board is null for events sent by menus; `extra`
// is an optional record handed on to the game-over screen.
class GameEventDispatcher : public GameModule {
 public:
  virtual void dispatch(const std::string& name, const BoardPtr& board = nullptr,
                        const ScreenParams* extra = nullptr) = 0;
};

}  // namespace shell
