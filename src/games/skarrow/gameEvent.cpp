#include "games/skarrow/gameEvent.h"

#include <array>
#include <cmath>
#include <string_view>

#include "games/skarrow/gameUtils.h"
#include "games/skarrow/scoreManager.h"

namespace skarrow {

namespace {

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

void GameEvent::dispatch(const std::string& name, const shell::BoardPtr& board, const shell::ScreenParams* extra) {
  const shell::ScoreObject* score = extra && extra->scoreObject ? &*extra->scoreObject : nullptr;
  dispatchGame(name, dynamic_cast<Board*>(board.get()), score);
}

void GameEvent::dispatchGame(const std::string& name, Board* board, const shell::ScoreObject* score) {
  shell_.log("gameEvent", name);
  if (shell_.data) {
    if (name == "shoot") {
      // Shots come many a second: the counter changes without a write of the data file.
      const bool autoSave = shell_.data->isAutoSaveOn();
      shell_.data->setAutoSave(false);
      shell_.data->increment("gameEvent", name);
      shell_.data->setAutoSave(autoSave);
    } else {
      shell_.data->increment("gameEvent", name);
    }
  }
  if (shell_.sessionManager) shell_.sessionManager->incrementSessionData(shell::DataKey("gameEvent"), shell::DataKey(name));
  ownEffects(name, board, score);
  if (isTracked(name) && shell_.analyticsManager)
    shell_.analyticsManager->trackEvent(
        {.category = "gameEvent", .name = name, .token = shell::Utils::makeLowercase("game_" + name)});
  // A lost game is a checkpoint of the data file.
  if (name == "die" && shell_.data) shell_.data->checkpoint();
}

void GameEvent::ownEffects(const std::string& name, Board* board, const shell::ScoreObject* score) {
  auto& utils = packageModule<GameUtils>(shell_);
  shell::ScoreObject current;
  if (!score && board) current = packageModule<ScoreManager>(shell_).getScoreObject(*board);
  const shell::ScoreObject& so = score ? *score : current;
  const bool restart = board ? board->isRestart : so.isRestart;

  if (name == "dieAnimation") {
    if (so.level > 1 && !restart && shell_.rewardedVideoManager) shell_.rewardedVideoManager->preload("gameOver");
    utils.playSound("WB_SwitchLevels");
    if (shell_.vibrationManager) shell_.vibrationManager->vibrate("dieAnimation");
  } else if (name == "die") {
    die(board, so);
  } else if (name == "newLevel") {
    if (shell_.analyticsManager) {
      const int level = board ? board->totalBlocks : so.level;
      shell_.analyticsManager->trackLevel(level);
      const std::string file = board ? board->currentLevelFile.value_or("") : so.levelFile;
      shell_.analyticsManager->trackEvent(
          {.category = "levelLoaded", .name = "levelName", .value = shell::Value(withoutTxt(file))});
    }
  } else if (name == "start") {
    if (shell_.userInfo) shell_.userInfo->increment("gameStarts");
    utils.playSound("x_swooosh");
  } else if (name == "bulletHit") {
    utils.playSound("16_swish_transition_subtle");
  } else if (name == "shoot") {
    utils.playSound("shoot");
  }
}

void GameEvent::die(Board* board, const shell::ScoreObject& so) {
  if (shell_.uxUtils) shell_.uxUtils->disableTouch("dieEvent");
  engine::DisplayObjectPtr capture;
  const std::string picture = shell_.runtime.captureScreen();
  if (!picture.empty()) {
    const auto& screen = shell_.runtime.screen();
    capture = engine::newImageRect(nullptr, picture, screen.actualContentWidth(), screen.actualContentHeight());
    capture->x = engine::ScreenMetrics::kContentWidth / 2;
    capture->y = engine::ScreenMetrics::kContentHeight / 2;
    capture->name = "deathCapture";
  }
  const double playTime = std::floor(so.finalPlaytime.value_or(so.playTime));
  if (shell_.data) {
    shell_.data->setIfHigher("score", "score", so.score);
    shell_.data->setIfHigher("score", "level", so.level);
    shell_.data->increment("gameEvent", "totalScore", so.score);
    shell_.data->increment("gameEvent", "totalLevel", so.level);
    shell_.data->increment("gameEvent", "totalPlayTime", playTime);
  }
  if (shell_.userInfo) {
    auto& info = *shell_.userInfo;
    info.increment("gameDeaths");
    info.setIfHigher("scoreBest", so.score);
    info.setIfHigher("scoreLevel", so.level);
    info.increment("totalScore", so.score);
    info.increment("totalLevel", so.level);
    info.increment("totalPlayTime", playTime);
  }
  const bool restart = board ? board->isRestart : so.isRestart;
  if (shell_.analyticsManager) {
    auto& a = *shell_.analyticsManager;
    a.trackEvent({.category = "died", .name = "didRestart", .value = shell::Value(std::string(restart ? "true" : "false"))});
    a.trackEvent({.category = "died", .name = "score", .value = shell::Value(so.score)});
    a.trackEvent({.category = "died", .name = "scoreAmount", .value = shell::Value(std::string("total")), .amount = std::floor(so.score)});
    a.trackEvent({.category = "died", .name = "level", .value = shell::Value(so.level)});
    a.trackEvent({.category = "died", .name = "levelAmount", .value = shell::Value(std::string("total")),
                  .amount = static_cast<double>(so.level)});
    a.trackEvent({.category = "died", .name = "levelName", .value = shell::Value(withoutTxt(so.levelFile))});
    a.trackEvent({.category = "died", .name = "playTime", .value = shell::Value(std::string("total")), .amount = playTime});
  }
  if (!shell_.screenManager) {
    if (shell_.uxUtils) shell_.uxUtils->enableTouch("dieEvent");
    return;
  }
  shell::ScreenParams params;
  params.score = so.score;
  params.scoreObject = so;
  if (so.level > 1 && !restart) {
    shell_.screenManager->show("gameOver", "onDeath", shell::makeScreenParams(params), capture);
  } else {
    if (capture) {
      if (auto screen = shell_.screenManager->getCurrentScreen()) screen->insert(capture);
    }
    shell_.screenManager->transition("mainMenu", "onDeath", shell::makeScreenParams(params));
  }
  // The screen change now holds its own block; this one goes as the show's does, 20 ms on.
  if (shell_.uxUtils) shell_.uxUtils->enableTouch("dieEvent", 20);
}

}  // namespace skarrow
