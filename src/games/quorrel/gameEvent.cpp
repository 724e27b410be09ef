#include "games/quorrel/gameEvent.h"

#include <array>
#include <string_view>

#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/gameUtils.h"

namespace quorrel {

bool GameEvent::isTracked(const std::string& name) {
  static constexpr std::array<std::string_view, 12> kTracked = {
      "start",   "restart",        "backToMainmenu",   "die",    "completedDailyPuzzle",
      "win",     "clearNeighbors", "playFromMainMenu", "goHome", "pauseRestart",
      "unpause", "pause"};
  for (auto tracked : kTracked)
    if (tracked == name) return true;
  return false;
}

void GameEvent::ownEffects(const std::string& name, Board* board, const shell::ScreenParams* extra) {
  auto& utils = *gameUtils_;
  const bool restart = board && board->isRestart == true;
  const bool daily = board && board->isDailyPuzzle();

  if (name == "start") {
    host_.userInfo().increment("gameStarts");
    host_.tryRatingPopup("gameScreen");
    // The pause menu's texts are made ahead, so that its first frames do not rasterise them.
    host_.preloadScreen("pauseMenu");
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
    if (!restart) {
      host_.preloadRewardedVideo("gameOver");
      // The game-over screen follows the overlay: its countdown's mask decodes meanwhile, and
      // the target of the screen capture it shows is made.
      host_.preloadScreen("gameOver");
      host_.prepareCapture();
    }
    host_.vibrate("dieAnimation");
    utils.playSound("7_wrong_word_3");
  } else if (name == "winAnimation") {
    utils.playSound("3_sec1");
  } else if (name == "die") {
    host_.display().disableTouch("dieEvent");
    host_.userInfo().increment("gameDeaths");
    if (!restart) {
      auto capture = host_.captureScreen();
      shell::ScreenParams record = extra ? *extra : shell::ScreenParams{};
      if (board) {
        record.isDailyPuzzle = board->isDailyPuzzleValue;
        record.levelId = board->levelIdValue;
        record.startScore = levelScoreManager_->getCurrentScore(*board);
      }
      host_.show("gameOver", "onDeath", record, capture);
    } else if (daily) {
      host_.transition("mainMenu", "onDailyDeath", std::nullopt);
    } else {
      host_.transition("gameScreen", "onDeath", std::nullopt);
    }
    // The screen change now holds its own block; this one goes as the show's does, 20 ms on.
    host_.display().enableTouch("dieEvent", 20);
  } else if (name == "win") {
    if (!board) return;
    if (daily) {
      host_.completeDailyPuzzle(board->levelIdValue);
      host_.transition("mainMenu", "onWinDailyPuzzle", std::nullopt);
    } else {
      host_.analytics().trackLevel(board->levelIdValue);
      host_.data().setIfHigher("score", "level", board->levelIdValue);
      host_.transition("gameScreen", "onWin", std::nullopt);
    }
  }
}

void GameEvent::link() {
  gameUtils_.bind(host_);
  levelScoreManager_.bind(host_);
}

}  // namespace quorrel
