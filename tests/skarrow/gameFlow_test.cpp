// One game from start to death: the score, the HUD, the events and records of a death, the
// screen that follows, a continued game, and the tutorial of the first games.
#include <cmath>

#include "games/skarrow/boardManager.h"
#include "games/skarrow/hudManager.h"
#include "games/skarrow/listenerManager.h"
#include "games/skarrow/scoreManager.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

// Counts how often part occurs in text. The search goes on one character after each hit, so
// overlapping hits count too: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Both files hold the same small obstacle at the left edge, so the random choice of file does not
// change how a game runs.
std::map<std::string, std::string> sideLevels() {
  const std::string level = levelXml(R"(<object x="0" y="500" width="20" height="20"/>)");
  return {{"index.txt", R"({"a": true, "b": true})"}, {"a.txt", level}, {"b.txt", level}};
}

TEST(GameFlow, TenPointsPerSecondAndTheHud) {
  LevelTree tree(sideLevels());
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  // Made but not started, so that the time before play can be checked.
  auto board = app.newBoard();
  auto& scores = app.module<skarrow::ScoreManager>();
  EXPECT_EQ(scores.getCurrentScore(*board), 0);
  EXPECT_EQ(board->hud->group->alpha, 0);
  app.wait(1000);
  EXPECT_EQ(scores.getCurrentScore(*board), 0) << "no score before play starts";
  app.frame().start();
  EXPECT_EQ(board->hud->group->alpha, 1);
  app.wait(3000);
  // Ten points a second for 3 seconds, with a margin of one point for whole frames.
  EXPECT_NEAR(scores.getCurrentScore(*board), 30, 1);
  const double score = std::stod(board->hud->score.value->text);
  EXPECT_NEAR(score, 30, 1);
  EXPECT_EQ(board->hud->level.value->text, "1");
  EXPECT_EQ(board->hud->score.label->text, "score");
  EXPECT_EQ(board->hud->level.label->text, "level");
  // The HUD sits in the top corners.
  EXPECT_LT(board->hud->score.group->x, 80);
  EXPECT_GT(board->hud->level.group->x, 240);
  EXPECT_LT(board->hud->level.group->y, 60);

  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  // Read right after the death; half a second more of play would add 5 points.
  const double final = scores.getCurrentScore(*board);
  app.wait(500);
  EXPECT_EQ(scores.getCurrentScore(*board), final) << "the score stops at death";
}

TEST(GameFlow, DeathInTheFirstBlockGoesBackToTheMenuWithTheScore) {
  LevelTree tree(sideLevels());
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  // 2.51 seconds at ten points a second give a score of 25, just past the step from 24.
  app.wait(2510);
  auto& listeners = app.module<skarrow::ListenerManager>();
  // The searches below must find lines of this death and not of the game before it.
  app.app->clearLog();
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  EXPECT_FALSE(board->isActive);
  EXPECT_NE(app.log().find("game\tGame over!\ngame\tScore\t25\tLevel\t1\n"), std::string::npos) << app.log();
  EXPECT_NE(app.log().find("gameEvent\tdieAnimation"), std::string::npos);
  EXPECT_EQ(app.log().find("gameEvent\tdie\n"), std::string::npos) << "die comes after the animation";
  // The death animation takes 1000 ms, and the 20 ms on top let the frame that ends it run.
  app.wait(1000 + 20);
  EXPECT_NE(app.log().find("gameEvent\tdie\n"), std::string::npos);
  app.wait(300);
  for (const char* label : {"levelPosition", "cleanBoardOffScreenObjects", "updateHud"})
    EXPECT_GE(count(app.log(), std::string("game\tRemoved listener\t") + label + "\n"), 1u) << label;
  EXPECT_EQ(listeners.listeners().size(), 3u) << "only those of the new menu's board";
  EXPECT_FALSE(board->groupObject->isOnStage()) << "the board is removed";

  auto& data = *app.shell().data;
  // The best score and its level are stored, next to counters that add up over all games.
  EXPECT_EQ(data.getNumber("score", "score"), 25);
  EXPECT_EQ(data.getNumber("score", "level"), 1);
  EXPECT_EQ(data.getNumber("gameEvent", "die"), 1);
  EXPECT_EQ(data.getNumber("gameEvent", "totalScore"), 25);
  // Time moves in whole frames: 2510 ms end within frame 151, which closes at 151 * 16.67 = 2516.7
  // ms.
  EXPECT_NEAR(*data.getNumber("gameEvent", "totalPlayTime"), 2516, 1);
  EXPECT_EQ(app.shell().userInfo->getNumber("gameDeaths"), 1);
  EXPECT_EQ(app.shell().userInfo->getNumber("scoreBest"), 25);
  EXPECT_NE(app.log().find("screens\tCreating\tmainMenu\tonDeath"), std::string::npos) << app.log();
  EXPECT_EQ(app.log().find("gameOver\t"), std::string::npos);

  // A lower score does not replace the best one.
  auto second = app.startedBoard();
  app.wait(1010);
  app.module<skarrow::BoardManager>().die(*second, *second->plane);
  app.wait(1300);
  EXPECT_EQ(data.getNumber("score", "score"), 25);
  // The second game lasted 1010 ms and gave 10 points, so the total is 25 + 10 while the best
  // score stays at 25.
  EXPECT_EQ(data.getNumber("gameEvent", "totalScore"), 35);
}

TEST(GameFlow, DeathLaterOffersTheGameOverScreenAndAContinuedGameCountsOn) {
  LevelTree tree(sideLevels());
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(1000);
  // The second block is spawned by hand, because a death in the first block goes straight to the
  // menu without an offer.
  board->boardLevelManager->spawnLevel();
  ASSERT_EQ(board->totalBlocks, 2);
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  // Waits out the death animation, since the next screen comes after it.
  app.wait(1020);
  EXPECT_NE(app.log().find("rewardedVideo"), std::string::npos);
  EXPECT_EQ(app.shell().screenManager->getCurrentScreenName(), "gameOver");

  // "continue!": a new board at the same level with the same file first, counting on.
  shell::ScreenParams params;
  params.isRestart = true;
  // The score object hands over 10 points, block number 2 and the file to begin with.
  params.scoreObject =
      shell::ScoreObject{.score = 10, .level = 2, .levelFile = *board->currentLevelFile, .isRestart = true};
  auto continued = app.newBoard(params);
  EXPECT_TRUE(continued->isActive);
  EXPECT_EQ(continued->totalBlocks, 2);
  EXPECT_EQ(continued->blocks.at(0)->levelFile, board->currentLevelFile);
  app.wait(2000);
  // The 10 points brought along and 2 seconds at ten points a second.
  EXPECT_NEAR(app.module<skarrow::ScoreManager>().getCurrentScore(*continued), 30, 1);
  app.app->clearLog();
  app.module<skarrow::BoardManager>().die(*continued, *continued->plane);
  app.wait(1300);
  // This game is itself a continued one, so its death leads to the menu although it is past the
  // first block.
  EXPECT_EQ(app.log().find("rewardedVideo\tpreload"), std::string::npos) << "no second offer";
  EXPECT_NE(app.log().find("screens\tCreating\tmainMenu\tonDeath"), std::string::npos);
}

TEST(GameFlow, EventsAreCountedAndTracked) {
  LevelTree tree(sideLevels());
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(100);
  auto& data = *app.shell().data;
  // The menu made a board of its own before this one.
  EXPECT_EQ(data.getNumber("gameEvent", "create"), 2);
  // One new level, for the first block: 100 ms are far too short for a second one to spawn.
  for (const char* name : {"start", "newLevel"}) EXPECT_EQ(data.getNumber("gameEvent", name), 1) << name;
  EXPECT_EQ(app.shell().userInfo->getNumber("gameStarts"), 1);
  EXPECT_NE(app.log().find("gameEvent\tstart"), std::string::npos);
  EXPECT_NE(app.log().find("game_start"), std::string::npos);
  EXPECT_NE(app.log().find("game_newlevel"), std::string::npos);
  EXPECT_NE(app.log().find("levelLoaded"), std::string::npos);
}

TEST(GameFlow, TheFirstSevenGamesShowTheTutorial) {
  // Uses the default resources and settings, since the tutorial levels and the number of tutorial
  // games come from there.
  SkarrowApp app;
  // All eight games run in one app, because the count of games that showed the tutorial must carry
  // over from one to the next.
  for (int game = 1; game <= 8; ++game) {
    auto board = app.startedBoard();
    app.wait(17);
    const auto& tutorialLevels = app.settings().tutorialLevels;
    const std::string first = board->blocks.at(0)->levelFile.value_or("");
    if (game <= 7) {
      EXPECT_TRUE(board->tutorial) << game;
      // The tutorial also decides the level: the first block has to use one of the tutorial files.
      EXPECT_NE(std::find(tutorialLevels.begin(), tutorialLevels.end(), first), tutorialLevels.end()) << game;
    } else {
      EXPECT_FALSE(board->tutorial) << game;
    }
    // Ends the game without a death and clears its board away, so that the next game starts
    // without an older one running beside it.
    board->isActive = false;
    app.module<skarrow::BoardManager>().cleanBoard(*board);
  }
  EXPECT_NE(app.log().find("gameEvent\tshowTutorial"), std::string::npos);
}

}  // namespace
}  // namespace skarrow_test
