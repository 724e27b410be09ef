// The per-frame cleaner: obstacles, blocks and bullets that have left the screen, and bullets
// above the screen that pass through everything until they fall back into view.
#include "games/skarrow/objectCleaner.h"
#include "games/skarrow/shooterObject.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

TEST(ObjectCleaner, ScreenEdges) {
  SkarrowApp app;
  auto& cleaner = app.module<skarrow::ObjectCleaner>();
  struct Case {
    double x, y;
    bool onScreen, onTop;
  } cases[] = {{160, 300, true, false},  {160, -100, true, true},  {160, 578, false, false},
               {160, 572, true, false},  {160, 573, false, false}, {-11, 300, false, false},
               {331, 300, false, false}, {-9, 300, true, false},   {160, -4, true, false}};
  for (const auto& c : cases) {
    auto rect = engine::newRect(app.runtime().stage(), c.x, c.y, 10, 10);
    EXPECT_EQ(cleaner.checkIfIsOnScreen(*rect), c.onScreen) << c.x << "," << c.y;
    EXPECT_EQ(cleaner.checkIfIsOnTopOfScreen(*rect), c.onTop) << c.x << "," << c.y;
    rect->removeSelf();
  }
}

TEST(ObjectCleaner, ObstaclesLeavingTogetherAllGoAndTheBlockGoesLast) {
  // Three obstacles side by side leave in the same frame; a slower fourth stays on; the block
  // stays until its marker has finished and the fourth has gone too.
  const std::string level = levelXml(R"(
    <object x="0" y="600" width="20" height="20"/>
    <object x="40" y="600" width="20" height="20"/>
    <object x="270" y="600" width="20" height="20"/>
    <object x="290" y="100" width="20" height="20">
      <properties><property name="customSpeedFactor" value="1.5"/></properties>
    </object>)");
  LevelTree tree({{"index.txt", R"({"a": true, "b": true})"}, {"a.txt", level}, {"b.txt", level}});
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  auto block = board->blocks.at(0);
  ASSERT_EQ(block->objects.size(), 4u);
  auto slow = block->objects[3];
  size_t before = 4;
  int frames = 0;
  while (block->objects.size() == 4 && frames++ < 60 * 30) app.wait(1000.0 / 60);
  before = block->objects.size();
  EXPECT_EQ(before, 1u) << "all three in one frame";
  EXPECT_EQ(block->objects[0], slow);
  EXPECT_FALSE(findNamed(board->physicsGroup, "levelObject") == nullptr);

  // The marker finishes first, but the block waits for its last obstacle.
  while (!block->canRemove && frames++ < 60 * 60) app.wait(1000.0 / 60);
  ASSERT_TRUE(block->canRemove);
  ASSERT_EQ(block->objects.size(), 1u);
  app.wait(100);
  EXPECT_NE(std::find(board->blocks.begin(), board->blocks.end(), block), board->blocks.end());
  while (!block->objects.empty() && frames++ < 60 * 60) app.wait(1000.0 / 60);
  app.wait(20);
  EXPECT_EQ(std::find(board->blocks.begin(), board->blocks.end(), block), board->blocks.end());
  EXPECT_FALSE(block->group->parent());
  EXPECT_FALSE(block->backGroundGroup->parent());
}

TEST(ObjectCleaner, BulletsAboveTheScreenAreSensorsUntilTheyFallBack) {
  SkarrowApp app;
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(1500);
  board->shooter->shoot({160, 100});
  auto bullet = board->bullets.back();
  EXPECT_FALSE(bullet->body->isSensor());
  int frames = 0;
  while (!bullet->body->isOnTopOfScreen && frames++ < 120) app.wait(1000.0 / 60);
  ASSERT_TRUE(bullet->body->isOnTopOfScreen);
  EXPECT_TRUE(bullet->body->isSensor());
  EXPECT_FALSE(bullet->removed) << "above the screen still counts as on screen";
  // Falling back into view makes it solid again.
  bullet->body->setLinearVelocity(0, 600);
  while (bullet->body->isOnTopOfScreen && frames++ < 240) app.wait(1000.0 / 60);
  EXPECT_FALSE(bullet->body->isOnTopOfScreen);
  EXPECT_FALSE(bullet->body->isSensor());
  // And once below the screen it is removed.
  while (!bullet->removed && frames++ < 600) app.wait(1000.0 / 60);
  EXPECT_TRUE(bullet->removed);
  EXPECT_TRUE(board->bullets.empty());
}

}  // namespace
}  // namespace skarrow_test
