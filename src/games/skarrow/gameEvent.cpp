/*
 * Turns named game events into sounds, vibration, stored counters, analytics and the screen that
 * follows a death. ownEffects first settles which score record applies, then branches on the event
 * name; "die" continues in the method of that name. The board may be null when its game was
 * removed early, so values are taken from the score record in that case.
 */
#include "games/skarrow/gameEvent.h"

#include <array>
#include <cmath>
#include <string_view>

#include "games/skarrow/gameUtils.h"
#include "games/skarrow/scoreManager.h"

namespace skarrow {

namespace {

// "d_015_easyone.txt" becomes "d_015_easyone", and an empty name becomes "general". A name that is
// just ".txt" is kept, since cutting it would leave nothing.
std::string withoutTxt(const std::string& file) {
  if (file.empty()) return "general";
  if (file.size() > 4 && file.ends_with(".txt")) return file.substr(0, file.size() - 4);
  return file;
}

}  // namespace

bool GameEvent::isTracked(const std::string& name) {
  static constexpr std::array<std::string_view, 5> kTracked = {"start", "restart", "backToMainmenu", "die", "newLevel"};
  for (auto tracked : kTracked)
    if (tracked == name) return true;
  return false;
}

void GameEvent::ownEffects(const std::string& name, Board* board, const shell::ScoreObject* score) {
  auto& utils = *gameUtils_;
  // Declared out here because so may refer to it for the rest of the method. A score passed in
  // wins over a fresh reading, which keeps the values die settled; with neither score nor board,
  // the defaults are used.
  shell::ScoreObject current;
  if (!score && board) current = scoreManager_->getScoreObject(*board);
  const shell::ScoreObject& so = score ? *score : current;
  const bool restart = board ? board->isRestart : so.isRestart;

  if (name == "dieAnimation") {
    // The video is requested while the death animation runs, to have time to load. The condition
    // must match the one in die that opens "gameOver".
    if (so.level > 1 && !restart) host_.preloadRewardedVideo("gameOver");
    utils.playSound("WB_SwitchLevels");
    host_.vibrate("dieAnimation");
  } else if (name == "die") {
    die(board, so);
  } else if (name == "newLevel") {
    const int level = board ? board->totalBlocks : so.level;
    host_.analytics().trackLevel(level);
    const std::string file = board ? board->currentLevelFile.value_or("") : so.levelFile;
    host_.analytics().trackEvent(
        {.category = "levelLoaded", .name = "levelName", .value = shell::Value(withoutTxt(file))});
  } else if (name == "start") {
    // This counter decides in BoardManager::tutorialDue whether the tutorial is shown. Continued
    // games raise it too.
    host_.userInfo().increment("gameStarts");
    utils.playSound("x_swooosh");
  } else if (name == "bulletHit") {
    utils.playSound("16_swish_transition_subtle");
  } else if (name == "shoot") {
    utils.playSound("shoot");
  }
}

void GameEvent::die(Board* board, const shell::ScoreObject& so) {
  host_.display().disableTouch("dieEvent");
  // Taken before anything changes on screen; BoardManager removes the board right after this
  // event.
  engine::DisplayObjectPtr capture = host_.captureScreen();
  if (capture) capture->name = "deathCapture";
  // Uses the time fixed at death when there is one, in whole units: 42.9 counts as 42.
  const double playTime = std::floor(so.finalPlaytime.value_or(so.playTime));
  auto& data = host_.data();
  // Bests change only when beaten, while totals always add up: a score of 30 against a best of 50
  // leaves the best and adds 30 to the total. The data store and the user info each keep their own
  // copy.
  data.setIfHigher("score", "score", so.score);
  data.setIfHigher("score", "level", so.level);
  data.increment("gameEvent", "totalScore", so.score);
  data.increment("gameEvent", "totalLevel", so.level);
  data.increment("gameEvent", "totalPlayTime", playTime);
  auto& info = host_.userInfo();
  info.increment("gameDeaths");
  info.setIfHigher("scoreBest", so.score);
  info.setIfHigher("scoreLevel", so.level);
  info.increment("totalScore", so.score);
  info.increment("totalLevel", so.level);
  info.increment("totalPlayTime", playTime);
  const bool restart = board ? board->isRestart : so.isRestart;
  auto& a = host_.analytics();
  a.trackEvent(
      {.category = "died", .name = "didRestart", .value = shell::Value(std::string(restart ? "true" : "false"))});
  a.trackEvent({.category = "died", .name = "score", .value = shell::Value(so.score)});
  a.trackEvent({.category = "died",
                .name = "scoreAmount",
                .value = shell::Value(std::string("total")),
                .amount = std::floor(so.score)});
  a.trackEvent({.category = "died", .name = "level", .value = shell::Value(so.level)});
  a.trackEvent({.category = "died",
                .name = "levelAmount",
                .value = shell::Value(std::string("total")),
                .amount = static_cast<double>(so.level)});
  a.trackEvent({.category = "died", .name = "levelName", .value = shell::Value(withoutTxt(so.levelFile))});
  a.trackEvent(
      {.category = "died", .name = "playTime", .value = shell::Value(std::string("total")), .amount = playTime});
  shell::ScreenParams params;
  params.score = so.score;
  params.scoreObject = so;
  // A first game that got past level 1 goes to "gameOver". A death on level 1, or in a game that
  // was already continued, leads to the main menu.
  if (so.level > 1 && !restart) {
    host_.show("gameOver", "onDeath", params, capture);
  } else {
    // transition takes no capture, so the picture is put into the current screen by hand and stays
    // visible when the board is removed.
    if (capture) {
      if (auto screen = host_.currentScreen()) screen->insert(capture);
    }
    host_.transition("mainMenu", "onDeath", params);
  }
  // The screen change now holds its own block; this one goes as the show's does, 20 ms on.
  host_.display().enableTouch("dieEvent", 20);
}

void GameEvent::link() {
  gameUtils_.bind(host_);
  scoreManager_.bind(host_);
}

}  // namespace skarrow
