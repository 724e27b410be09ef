// The shell's screens with the flying game: the game is played behind the main menu, the play
// button starts it, and a death leads to the game-over screen or back to a menu with the score.
#include "games/skarrow/boardManager.h"
#include "games/skarrow/scoreManager.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

// Searches depth first, testing an object before its children and taking children in order, so
// with a repeated id the first one met wins. A null root gives null, which lets callers pass on a
// screen without checking it.
engine::DisplayObjectPtr buttonWithId(const engine::DisplayObjectPtr& root, const std::string& id) {
  if (!root) return nullptr;
  if (root->id == id) return root;
  for (const auto& child : root->children())
    if (auto found = buttonWithId(child, id)) return found;
  return nullptr;
}

// Taps the middle of the object's bounds, so the tap follows the button if the layout moves. The
// object must not be null, as it is dereferenced unchecked.
void tapObject(SkarrowApp& app, const engine::DisplayObjectPtr& o) {
  auto b = o->contentBounds();
  app.app->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

TEST(SkarrowScreens, TheMenuBuildsABoardBehindItsButtonsAndPlayStartsIt) {
  SkarrowApp app;
  auto menu = app.shell().screenManager->getCurrentScreen();
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "mainMenu");
  auto board = app.frame().currentBoard();
  ASSERT_TRUE(board);
  EXPECT_EQ(menu->children().front(), board->groupObject) << "the board is at the back of the menu";
  EXPECT_FALSE(board->isActive);
  // These parts must be missing from this game's menu, so the next three lookups have to come back
  // null.
  EXPECT_FALSE(findNamed(menu, "dotPattern"));
  EXPECT_FALSE(buttonWithId(menu, "dailyPuzzle"));
  EXPECT_FALSE(buttonWithId(menu, "dailyArchive"));
  auto play = buttonWithId(menu, "play");
  auto tutorial = buttonWithId(menu, "showTutorial");
  ASSERT_TRUE(play);
  ASSERT_TRUE(tutorial);
  // Positions are offsets from the point 160, 284: play sits 30 above it, at y 254, and the two
  // small buttons lie 90 below it, 32 to either side.
  EXPECT_EQ(play->x, 160);
  EXPECT_EQ(play->y, 284 - 30);
  EXPECT_EQ(tutorial->x, 160 - 32);
  EXPECT_EQ(tutorial->y, 284 + 90);
  auto sound = findNamed(menu, "toggleSound");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->x, 160 + 32);
  EXPECT_EQ(sound->y, 284 + 90);
  EXPECT_TRUE(findNamed(menu, "logo"));
  auto best = findNamed(menu, "bestScore");
  ASSERT_TRUE(best);
  // Nothing has been played in this app yet, so the best score starts from zero.
  EXPECT_EQ(best->text, "best: 0");

  tapObject(app, play);
  app.wait(100);
  EXPECT_TRUE(board->isActive);
  EXPECT_EQ(app.shell().screenManager->getCurrentScreenName(), "mainMenu") << "the screen does not change";
  app.wait(1500);
  EXPECT_LT(play->alpha, 0.1) << "the buttons fly away";
  // The score grows by about ten a second, so some 1.6 seconds after the tap it is around 16.
  // Checking for more than 10 leaves room for a late start.
  EXPECT_GT(app.module<skarrow::ScoreManager>().getCurrentScore(*board), 10);
}

TEST(SkarrowScreens, ADeathInTheFirstBlockShowsANewMenuWithTheScore) {
  SkarrowApp app;
  auto board = app.frame().currentBoard();
  tapObject(app, buttonWithId(app.shell().screenManager->getCurrentScreen(), "play"));
  // The extra 10 ms put the death just past the third second, so the score is exactly 30 below.
  app.wait(3010);
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  app.wait(1500);
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "mainMenu");
  auto menu = app.shell().screenManager->getCurrentScreen();
  auto value = findNamed(menu, "scoreValue");
  ASSERT_TRUE(value);
  // The menu is read 1.5 seconds after the death and still shows 30, so the score must stop
  // counting when the plane dies.
  EXPECT_EQ(value->text, "30");
  EXPECT_EQ(findNamed(menu, "bestScore")->text, "best: 30");
  auto next = app.frame().currentBoard();
  EXPECT_NE(next, board) << "a fresh board waits behind the new menu";
  EXPECT_FALSE(next->isActive);
}

TEST(SkarrowScreens, GameOverContinuesWithTheScoreOrGoesBackToTheMenu) {
  SkarrowApp app;
  auto board = app.frame().currentBoard();
  tapObject(app, buttonWithId(app.shell().screenManager->getCurrentScreen(), "play"));
  app.wait(2000);
  // Spawning a second block by hand takes the game past its first one. A death then leads to the
  // game-over screen, not straight to the menu as in the test above.
  board->boardLevelManager->spawnLevel();
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  app.wait(1100);
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "gameOver");
  auto screen = app.shell().screenManager->getCurrentScreen();
  // "continue!": after the video a continued game at the same level, counting on.
  tapObject(app, buttonWithId(screen, "keepPlaying"));
  // Waits frame by frame, up to 600 times 17 ms or about 10 seconds, and stops once the game
  // screen is up. The assertion after it tells a real change from a timeout.
  for (int i = 0; i < 600 && app.shell().screenManager->getCurrentScreenName() != "gameScreen"; ++i) app.wait(17);
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "gameScreen");
  app.wait(200);
  auto continued = app.frame().currentBoard();
  ASSERT_NE(continued, board);
  EXPECT_TRUE(continued->isActive);
  EXPECT_TRUE(continued->isRestart);
  EXPECT_EQ(continued->totalBlocks, 2);
  EXPECT_FALSE(buttonWithId(app.shell().screenManager->getCurrentScreen(), "pause"));
  // The first game ran for two seconds, worth 20 points, and the continued one adds to that, so 20
  // is a lower bound.
  EXPECT_GE(app.module<skarrow::ScoreManager>().getCurrentScore(*continued), 20);

  // Its death goes back to the menu with the score.
  app.module<skarrow::BoardManager>().die(*continued, *continued->plane);
  // A continued game gets no second offer: its death skips the game-over screen even though it is
  // past the first block.
  app.wait(1500);
  EXPECT_EQ(app.shell().screenManager->getCurrentScreenName(), "mainMenu");
}

TEST(SkarrowScreens, GivingUpGoesToTheMenuWithTheScore) {
  SkarrowApp app;
  auto board = app.frame().currentBoard();
  tapObject(app, buttonWithId(app.shell().screenManager->getCurrentScreen(), "play"));
  app.wait(2010);
  board->boardLevelManager->spawnLevel();
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  app.wait(1100);
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "gameOver");
  // Running out of time.
  app.wait(12000);
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "mainMenu");
  auto value = findNamed(app.shell().screenManager->getCurrentScreen(), "scoreValue");
  ASSERT_TRUE(value);
  // The score of the two seconds played has to outlast the whole stay on the game-over screen.
  EXPECT_EQ(value->text, "20");
}

TEST(SkarrowScreens, ButtonsAreWhiteGlassWithoutARim) {
  SkarrowApp app;
  auto play = buttonWithId(app.shell().screenManager->getCurrentScreen(), "play");
  ASSERT_TRUE(play);
  // The shape layers: shadow, face (no highlight rim in between).
  auto rect = play->children().front()->children().front();
  // This assertion guards the two index reads below; the exact count after them is what shows that
  // no rim layer was added.
  ASSERT_GE(rect->numChildren(), 2u);
  auto shadow = rect->children()[0];
  auto face = rect->children()[1];
  EXPECT_EQ(rect->numChildren(), 2u);
  EXPECT_NEAR(shadow->alpha, 0.05, 1e-9);
  EXPECT_EQ(shadow->fill, (engine::Color{0, 0, 0, 1}));
  EXPECT_NEAR(face->alpha, 0.5, 1e-9);
  EXPECT_EQ(face->fill, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(face->strokeWidth, 2);
}

}  // namespace
}  // namespace skarrow_test
