#include "games/quorrel/gameEvent.h"

#include <array>
#include <string_view>

#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/gameShellHooks.h"
#include "games/quorrel/gameUtils.h"

namespace quorrel {

bool GameEvent::isTracked(const std::string& name) {
  static constexpr std::array<std::string_view, 12> kTracked = {
      "start", "restart", "backToMainmenu", "die",  "completedDailyPuzzle", "win",
      "clearNeighbors", "playFromMainMenu", "goHome", "pauseRestart", "unpause", "pause"};
  for (auto tracked : kTracked)
    if (tracked == name) return true;
  return false;
}

void GameEvent::dispatch(const std::string& name, const shell::BoardPtr& boardView,
                         const shell::ScreenParams* extra) {
  auto& hooks = packageModule<GameShellHooksModule>(shell_).hooks;
  // 1-3: log and count.
  shell_.log("gameEvent", name);
  hooks.dataIncrement("gameEvent", name);
  hooks.incrementSessionData("gameEvent", name);
  // 4: the event's own effects.
  ownEffects(name, dynamic_cast<Board*>(boardView.get()), extra);
  // 5: analytics.
  if (isTracked(name)) hooks.trackEvent("gameEvent", name, shell::Utils::makeLowercase("game_" + name));
  // A level won or lost is a checkpoint of the data file.
  if ((name == "win" || name == "die") && hooks.dataCheckpoint) hooks.dataCheckpoint();
}

void GameEvent::ownEffects(const std::string& name, Board* board, const shell::ScreenParams* extra) {
  auto& hooks = packageModule<GameShellHooksModule>(shell_).hooks;
  auto& utils = packageModule<GameUtils>(shell_);
  const bool restart = board && board->isRestart == true;
  const bool daily = board && board->isDailyPuzzle();

  if (name == "start") {
    hooks.incrementUserInfo("gameStarts");
    hooks.tryRatingPopup("gameScreen");
  } else if (name == "grabPiece" || name == "pause") {
    utils.playSound("tap");
  } else if (name == "releasePiece" || name == "unpause" || name == "goHome") {
    utils.playSound("16_swish_transition_subtle2");
  } else if (name == "placePiece") {
    utils.playSound("5_letter_connect7");
  } else if (name == "clearNeighbors" || name == "pauseRestart" || name == "playFromMainMenu" ||
             name == "playDailyPuzzleFromMainMenu" || name == "playDailyPuzzleArchive") {
    utils.playSound("9_level_complete");
  } else if (name == "dieAnimation") {
    if (!restart) hooks.preloadRewardedVideo("gameOver");
    hooks.vibrate("dieAnimation");
    utils.playSound("7_wrong_word_3");
  } else if (name == "winAnimation") {
    utils.playSound("3_sec1");
  } else if (name == "die") {
    hooks.disableTouch("dieEvent");
    hooks.incrementUserInfo("gameDeaths");
    if (!restart) {
      auto capture = hooks.captureScreen();
      shell::ScreenParams record = extra ? *extra : shell::ScreenParams{};
      if (board) {
        record.isDailyPuzzle = board->isDailyPuzzleValue;
        record.levelId = board->levelIdValue;
        record.startScore = packageModule<LevelScoreManager>(shell_).getCurrentScore(*board);
      }
      hooks.show("gameOver", "onDeath", record, capture);
    } else if (daily) {
      hooks.transition("mainMenu", "onDailyDeath", std::nullopt);
    } else {
      hooks.transition("gameScreen", "onDeath", std::nullopt);
    }
    // The screen change now holds its own block; this one goes as the show's does, 20 ms on.
    hooks.enableTouch("dieEvent", 20);
  } else if (name == "win") {
    if (!board) return;
    if (daily) {
      hooks.onCompleteDailyPuzzle(board->levelIdValue);
      hooks.transition("mainMenu", "onWinDailyPuzzle", std::nullopt);
    } else {
      hooks.trackLevel(board->levelIdValue);
      hooks.dataSetIfHigher("score", "level", board->levelIdValue);
      hooks.transition("gameScreen", "onWin", std::nullopt);
    }
  }
}

}  // namespace quorrel
