// Blocks: the speed rules, where a block's pieces start and end, when the next block spawns and
// the colour turns, and which level files the blocks use.
#include <cmath>
#include <set>

#include "games/skarrow/backgroundManager.h"
#include "games/skarrow/levelBlock.h"
#include "games/skarrow/levelManager.h"
#include "games/skarrow/speedManager.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

// A harmless level: one small obstacle at the left edge, away from the plane's column.
std::string sideLevel() { return levelXml(R"(<object x="0" y="500" width="20" height="20"/>)"); }

// Builds the files of a level folder: an index listing the names and one harmless level for each.
// For a and b the index reads {"a": true, "b": true}. The index text is longer than its opening
// brace once a name is in it, and that decides whether a comma is needed.
std::map<std::string, std::string> levels(std::initializer_list<std::string> names) {
  std::map<std::string, std::string> files;
  std::string index = "{";
  for (const auto& name : names) {
    index += (index.size() > 1 ? ", \"" : "\"") + name + "\": true";
    files[name + ".txt"] = sideLevel();
  }
  files["index.txt"] = index + "}";
  return files;
}

TEST(Speed, BaseTimeAndScaledTimes) {
  SkarrowApp app;
  auto& speed = app.module<skarrow::SpeedManager>();
  EXPECT_EQ(speed.getBaseTransitionSpeed(), 19000);
  EXPECT_EQ(speed.getTransitionSpeed(), 19000);
  EXPECT_EQ(speed.getGravity(), 3);
  EXPECT_EQ(speed.getBulletSpeed(), 1250);
  app.settings().speedFactor = 1.5;
  // Times are divided by the speed factor and given as whole milliseconds: 1000 / 1.5 is 666.67
  // and becomes 667.
  EXPECT_EQ(speed.getTransitionSpeed(1000), 667);
  EXPECT_EQ(speed.getTransitionSpeed(), std::ceil(19000 / 1.5));
  EXPECT_EQ(speed.getPhysicsEffectSpeed(), 2);
  // Gravity grows with the factor instead: 3 * 1.5 is 4.5 and becomes 5.
  EXPECT_EQ(speed.getGravity(), 5);
}

TEST(Blocks, PiecesStartAboveTheScreenAndEndBelowIt) {
  LevelTree tree(levels({"a", "b"}));
  SkarrowApp app({.resourceDir = tree.path()});
  // Turns the tutorial off, so that the blocks come from the level tree made above and not from
  // the tutorial's levels.
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  // One frame, so that the first block is in place before it is measured.
  app.wait(17);
  ASSERT_EQ(board->blocks.size(), 1u);
  auto block = board->blocks[0];
  auto background = findNamed(block->backGroundGroup, "blockBackground");
  ASSERT_TRUE(background);
  EXPECT_EQ(background->extra.value("startY", 0.0), -852);
  // A piece is placed by its centre. One 1704 high starts at -852, with its lower edge on the top
  // of the screen, and ends at 568 + 852 = 1420, with its upper edge on the bottom.
  auto [start, finish] =
      app.module<skarrow::BackgroundManager>().getStartAndFinishY(*engine::newRect(nullptr, 0, 0, 10, 1704));
  EXPECT_EQ(start, -852);
  EXPECT_EQ(finish, 1420);
  // With its centre at 852 the block's upper edge is at 0, so a new block whose centre starts at
  // -852 joins it without a gap.
  EXPECT_EQ(app.module<skarrow::LevelManager>().spawnThreshold(*block), 852);
  auto number = findNamed(block->backGroundGroup, "levelNumber");
  ASSERT_TRUE(number);
  EXPECT_EQ(number->text, "1");
  // The obstacle: its centre half its size right of and below the file's corner, one block
  // height higher.
  ASSERT_EQ(block->objects.size(), 1u);
  EXPECT_EQ(block->objects[0]->xx, 10);
  EXPECT_EQ(block->objects[0]->travelStartY, 500 - 1704 + 10);
  // 568 + 1704 = 2272 is also the way from -852 to 1420, so obstacle and background cover the same
  // distance and can stay together.
  EXPECT_EQ(block->objects[0]->travelDistance, 568 + 1704);
}

TEST(Blocks, NextBlockAfterOneBlockHeightAndTheColourHalfWay) {
  LevelTree tree(levels({"a", "b"}));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  auto first = board->blocks.at(0);
  auto& bg = app.module<skarrow::BackgroundManager>();
  const auto blockColour = bg.getCurrentBackgroundColor();
  const auto startColour = board->firstBackground->fill;
  // Lies below any real position, so the check after the loop fails to mean anything only if the
  // loop never ran, and the block count would show that.
  double lastY = -1e9;
  bool colourTurned = false;
  // Stops after 20 seconds of frames at the latest. The block needs about 14.3 seconds: 1704 of
  // 2272 points at 19000 ms for the whole way.
  for (int frame = 0; frame < 20 * 60 && board->blocks.size() == 1; ++frame) {
    // Taken before the frame runs, so after the loop it holds the last position at which there was
    // still one block.
    lastY = std::floor(first->positionListener->y);
    if (!colourTurned && !(board->firstBackground->fill == startColour)) {
      colourTurned = true;
      EXPECT_GE(lastY, 426);
      // 426 is half of 852. A frame moves the block about 2 points (2272 / 19000 * 16.7), so a
      // margin of 3 allows one frame of delay.
      EXPECT_LT(lastY, 426 + 3);
      EXPECT_FLOAT_EQ(board->firstBackground->fill.r, static_cast<float>(blockColour[0]));
    }
    app.wait(1000.0 / 60);
  }
  EXPECT_TRUE(colourTurned);
  ASSERT_EQ(board->blocks.size(), 2u);
  // The position after the spawning frame has reached the threshold while lastY had not, which
  // pins the spawn to the exact frame.
  EXPECT_GE(std::floor(first->positionListener->y), 852);
  EXPECT_LT(lastY, 852) << "not a frame too late";
  EXPECT_EQ(board->totalBlocks, 2);
  EXPECT_EQ(board->blocks[1]->id, 2);
  EXPECT_TRUE(first->triggeredNextBlock);
}

// Returns the level files of the first n blocks in the order they came. The board must be started,
// since its first block is taken as it is and the other n - 1 are spawned by hand, without waiting
// for the scroll. A block without a file is listed as "none".
std::vector<std::string> filesOfBlocks(SkarrowApp& app, skarrow::Board& board, int n) {
  std::vector<std::string> files;
  for (int i = 0; i < n; ++i) {
    if (i > 0) board.boardLevelManager->spawnLevel();
    files.push_back(board.blocks.back()->levelFile.value_or("none"));
  }
  (void)app;
  return files;
}

TEST(Blocks, ThreeLevelsComeOncePerPassAndNeverTwiceInARow) {
  LevelTree tree(levels({"a", "b", "c"}));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  auto files = filesOfBlocks(app, *board, 30);
  // The first three are compared as a set because their order is random; each file must be there
  // once.
  EXPECT_EQ(std::set<std::string>(files.begin(), files.begin() + 3),
            (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
  // Covers the borders between passes too, where the last file of one pass could meet the first of
  // the next.
  for (size_t i = 1; i < files.size(); ++i) EXPECT_NE(files[i], files[i - 1]) << "block " << i + 1;
  EXPECT_EQ(board->totalBlocks, 30);
  EXPECT_EQ(board->currentLevelFile, files.back());
}

TEST(Blocks, ForcedFirstFileEvenIfItRepeatsThePreviousGame) {
  LevelTree tree(levels({"a", "b", "c"}));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto first = app.startedBoard();
  const std::string last = *first->currentLevelFile;
  // The earlier game must not play on beside the one made below.
  first->isActive = false;
  shell::ScreenParams params;
  params.isRestart = true;
  // The score object carries the game over: its level sets the block count to 4, and its file is
  // used first even though it was the last one played.
  params.scoreObject = shell::ScoreObject{.score = 50, .level = 4, .levelFile = last};
  // The board is not started by hand here, because the restart flag does that.
  auto board = app.newBoard(params);
  ASSERT_TRUE(board->isActive) << "a continued game starts at once";
  ASSERT_EQ(board->blocks.size(), 1u);
  EXPECT_EQ(board->blocks[0]->levelFile, last);
  EXPECT_EQ(board->totalBlocks, 4);
  EXPECT_NE(app.log().find("gameEvent\trestart"), std::string::npos);
}

TEST(Blocks, OneLevelRepeatsAndNoLevelsGiveEmptyBlocks) {
  {
    LevelTree tree(levels({"only"}));
    SkarrowApp app({.resourceDir = tree.path()});
    app.settings().timesToShowTutorial = 0;
    auto board = app.startedBoard();
    // With one file there is nothing to alternate with, so it may follow itself.
    for (const auto& file : filesOfBlocks(app, *board, 4)) EXPECT_EQ(file, "only.txt");
  }
  LevelTree tree(std::map<std::string, std::string>{{"index.txt", "{}"}});
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  filesOfBlocks(app, *board, 3);
  EXPECT_EQ(board->totalBlocks, 3);
  for (const auto& block : board->blocks) {
    // Without any level a block still comes with its background and number, just without file and
    // obstacles.
    EXPECT_FALSE(block->levelFile);
    EXPECT_TRUE(block->objects.empty());
    EXPECT_TRUE(findNamed(block->backGroundGroup, "levelNumber"));
  }
}

// The slips of a careless level author, each of which once ended the game in the physics
// engine's assertions: the bad objects are skipped with a line naming the file and the object,
// the good one in the same file comes down, and the game goes on block after block.
TEST(Blocks, BadObjectsAreSkippedAndTheGameGoesOn) {
  // The first five objects are bad in turn by position, width, rotation, polygon corners on one
  // line, and several values at once. The sixth is sound and must survive. The numbers in the log
  // count objects from 1 in this order.
  const std::string hostile = levelXml(R"(
    <object id="7" x="1e308" y="0" width="10" height="10"/>
    <object x="0" y="0" width="1e308" height="10"/>
    <object x="0" y="0" width="10" height="10" rotation="1e308"/>
    <object name="slip" x="0" y="0" shape="1"><polygon points="0,0 10,10 20,20"/></object>
    <object x="-1e308" y="1e308" width="1e308" height="1e308" rotation="-1e308" shape="3"/>
    <object x="100" y="200" width="40" height="40"/>)");
  LevelTree tree({{"index.txt", R"({"hostile": true, "plain": true})"},
                  {"hostile.txt", hostile},
                  {"plain.txt", levelXml(R"(<object x="100" y="100" width="30" height="30"/>)")}});
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  // Together with the first block that makes four from a pool of two files, so the hostile one has
  // its turn.
  for (int i = 0; i < 3; ++i) board->boardLevelManager->spawnLevel();
  // Lets the physics run for a while with whatever was loaded.
  app.wait(3000);
  EXPECT_TRUE(board->isActive);
  EXPECT_EQ(board->totalBlocks, 4);
  for (const auto& block : board->blocks)
    if (block->levelFile == "hostile.txt") {
      EXPECT_EQ(block->objects.size(), 1u);
    }
  const std::string& log = app.log();
  // The line names the object by its number and its id; object 4 has no id and is named by its
  // name attribute.
  EXPECT_NE(log.find("Level object skipped:\thostile.txt\tobject 1 (id 7): x 1e+308 outside"), std::string::npos)
      << log;
  EXPECT_NE(log.find("hostile.txt\tobject 4 (name slip): polygon corners on one line"), std::string::npos);
  EXPECT_NE(log.find("hostile.txt\tobject 5"), std::string::npos);
  EXPECT_EQ(log.find("hostile.txt\tobject 6"), std::string::npos) << "the good object is kept";
}

TEST(Blocks, LevelFilesThatAllFailStillSpawn) {
  // The index names two files that are not in the folder, so each load fails, and the blocks must
  // be counted on all the same.
  LevelTree tree(std::map<std::string, std::string>{{"index.txt", R"({"gone1": true, "gone2": true})"}});
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  filesOfBlocks(app, *board, 3);
  EXPECT_EQ(board->totalBlocks, 3);
  EXPECT_NE(app.log().find("File error: "), std::string::npos);
}

TEST(Obstacles, AWaitingLurchIsTintedAndShakesBeforeItMovesAndAKnockDropsIt) {
  const std::string lurch = R"(
    <properties>
      <property name="isApplyForce" value="true"/>
      <property name="applyForceX" value="480"/>
      <property name="triggerDelay" value="0.5"/>
    </properties>)";
  // Two equal obstacles at the left and right edges, so one can be knocked while the other serves
  // as the undisturbed case. Both level files hold the same text, so it does not matter which is
  // drawn first.
  const std::string level =
      levelXml(R"(<object x="0" y="900" width="40" height="40">)" + lurch +
               R"(</object><object x="260" y="900" width="40" height="40">)" + lurch + "</object>");
  LevelTree tree({{"index.txt", R"({"a": true, "b": true})"}, {"a.txt", level}, {"b.txt", level}});
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  // A touch of an obstacle must not end the game during the long waits.
  board->plane->invincible = true;
  auto lurcher = board->blocks.at(0)->objects.at(0);
  auto knocked = board->blocks.at(0)->objects.at(1);
  auto fill = [](const skarrow::LevelObjectPtr& o) { return o->inner->children().at(0)->fill; };
  EXPECT_EQ(fill(lurcher), skarrow::LevelBlock::kLurchTellColor) << "tinted from the start of its wait";

  // Knocked loose by something that is not a still body (a loose obstacle): the lurch is dropped.
  ASSERT_TRUE(waitFor(app, 20000, [&] { return knocked->group->y > 100; }));
  skarrow::PhysicsBody loose;
  loose.isDangerous = true;
  loose.type = "obstacle";
  // The collision handler is called directly, so the test needs no real crash between bodies.
  knocked->body->onCollision(loose, {});
  // The check that waits for the trigger height is gone, so nothing can start the lurch later.
  EXPECT_FALSE(knocked->triggerChecker);
  EXPECT_EQ(fill(knocked), (engine::Color{1, 1, 1, 1}));

  // The lurcher shakes in the last moments before its trigger, then lurches and looks plain again.
  bool shook = false;
  // The condition is evaluated again and again while time runs, so it also notes whether a shake
  // was seen and checks that there is no sideways speed before the trigger height.
  ASSERT_TRUE(waitFor(app, 20000, [&] {
    shook = shook || lurcher->inner->x != 0;
    EXPECT_LT(std::abs(lurcher->body->linearVelocity().x), 1) << "not before the tell";
    return lurcher->group->y / 568 >= 0.5;
  }));
  EXPECT_TRUE(shook);
  // A few frames for the trigger check to notice the height and for the push to show as speed.
  app.wait(3 * 1000.0 / 60);
  EXPECT_TRUE(lurcher->isTriggered);
  EXPECT_GT(lurcher->body->linearVelocity().x, 10);
  EXPECT_EQ(fill(lurcher), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(lurcher->inner->x, 0);
  // The knocked one went past its trigger height without lurching.
  EXPECT_FALSE(knocked->isTriggered);
  EXPECT_LT(std::abs(knocked->body->linearVelocity().x), 1);
}

}  // namespace
}  // namespace skarrow_test

namespace skarrow_test {
namespace {

TEST(Blocks, SpeedCheckReportsOneContentHeight) {
  SkarrowApp app;
  app.settings().debugMode = true;
  app.settings().speedCheckMode = true;
  app.startedBoard();
  // Longer than the 4750 ms that the measured stretch takes.
  app.wait(5000);
  // 568 of 2272 points over 19000 ms.
  const auto at = app.log().find("game\tSpeed check!\t");
  ASSERT_NE(at, std::string::npos);
  const double ms = std::stod(app.log().substr(at + std::string("game\tSpeed check!\t").size()));
  // 568 / 2272 is a quarter of the way, and a quarter of 19000 ms is 4750. The tolerance covers a
  // frame of about 17 ms.
  EXPECT_NEAR(ms, 4750, 20);
}

}  // namespace
}  // namespace skarrow_test

namespace skarrow_test {
namespace {

TEST(Obstacles, DelayedPulseStartsAtItsShareOfTheScreenAndBackAndForthTurnsRound) {
  const std::string level = levelXml(R"(
    <object x="0" y="900" width="40" height="40">
      <properties>
        <property name="isScalePulse" value="true"/>
        <property name="scalePulseFactor" value="1.5"/>
        <property name="scalePulseTime" value="600"/>
        <property name="triggerDelay" value="0.5"/>
      </properties>
    </object>
    <object x="260" y="950" width="40" height="20">
      <properties>
        <property name="isBackAndForth" value="true"/>
        <property name="backAndForthForce" value="60"/>
        <property name="backAndForthTime" value="1000"/>
      </properties>
    </object>)");
  LevelTree tree({{"index.txt", R"({"a": true, "b": true})"}, {"a.txt", level}, {"b.txt", level}});
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  auto pulse = board->blocks.at(0)->objects.at(0);
  auto sideways = board->blocks.at(0)->objects.at(1);
  EXPECT_TRUE(sideways->isTriggered) << "no delay: at once";
  EXPECT_NEAR(sideways->body->linearVelocity().x, 60, 0.01);
  // One full swing of 1000 ms and two frames more, so the direction has changed once.
  app.wait(1000 + 34);
  EXPECT_NEAR(sideways->body->linearVelocity().x, -60, 0.01) << "turned round";

  int frames = 0;
  // The trigger height is half the screen, 284 points. The frame limit of 30 seconds keeps a stuck
  // obstacle from hanging the test.
  while (pulse->group->y / 568 < 0.5 && frames++ < 60 * 30) {
    EXPECT_FALSE(pulse->isTriggered);
    EXPECT_EQ(pulse->group->xScale, 1);
    app.wait(1000.0 / 60);
  }
  // The loop ends as soon as the height is reached, and the trigger check needs a frame to act on
  // it.
  app.wait(2 * 1000.0 / 60);
  EXPECT_TRUE(pulse->isTriggered);
  EXPECT_FALSE(pulse->triggerChecker);
  app.wait(300);
  // After 300 ms of a 600 ms pulse the growth towards 1.5 is well under way, so 1.05 leaves a wide
  // margin.
  EXPECT_GT(pulse->group->xScale, 1.05);
}

}  // namespace
}  // namespace skarrow_test

namespace skarrow_test {
namespace {

TEST(Blocks, ColourBandGoesFromTheOldColourToTheNewInTwentySteps) {
  SkarrowApp app;
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  auto band = findNamed(board->blocks.at(0)->backGroundGroup, "blockTransition");
  ASSERT_TRUE(band);
  // One piece at the back and 20 layers over it, which is why the loop below starts at child 1.
  ASSERT_EQ(band->numChildren(), 21u);
  const double padding = 568, step = padding / 20;
  for (int k = 1; k <= 20; ++k) {
    // The middle of step k in the band's own coordinates (step 1 at the bottom).
    const double y = padding / 2 - step * (k - 0.5);
    double oldWeight = 1;
    for (size_t c = 1; c < band->numChildren(); ++c) {
      const auto& r = *band->children()[c];
      // Each see-through layer over this point lets 1 - alpha of what lies behind it show, so the
      // shares multiply: two layers of 0.5 would leave 0.25.
      if (y >= r.y - r.height / 2 && y <= r.y + r.height / 2) oldWeight *= 1 - r.fill.a;
    }
    // The new colour must grow evenly by a twentieth per step, from 0.05 at the bottom to 1 at the
    // top.
    EXPECT_NEAR(1 - oldWeight, k / 20.0, 1e-6) << "step " << k;
  }
}

}  // namespace
}  // namespace skarrow_test
