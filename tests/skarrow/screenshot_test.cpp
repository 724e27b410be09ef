// Headless pictures of a game in play (written to the build folder for a look by eye), with
// pixel checks of what must be there: the block colour behind, the obstacles, the plane and
// the HUD.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "games/skarrow/boardManager.h"
#include "games/skarrow/shooterObject.h"
#include "skarrowFixture.h"
#include "support/pixels.h"

namespace skarrow_test {
namespace {

using testing_support::Pixel;
using testing_support::pixelAt;

bool near(Pixel p, Pixel q, int tolerance) {
  return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
}

Pixel toPixel(const engine::Color& c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}

TEST(SkarrowScreenshot, GameInPlay) {
  const std::string level = levelXml(R"(
    <object x="20" y="700" width="60" height="60" shape="3"/>
    <object x="240" y="700" width="60" height="40"/>
    <object x="120" y="300" width="80" height="30" rotation="20"/>)");
  LevelTree tree({{"index.txt", R"({"a": true, "b": true})"}, {"a.txt", level}, {"b.txt", level}});
  SkarrowApp app({.withRenderer = true, .resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(10500);
  for (int i = 0; i < 3; ++i) {
    app.app->tap(160, 150);
    app.wait(120);
  }
  ASSERT_TRUE(board->isActive);
  const std::string path = std::string(ZV_BINARY_DIR) + "/skarrow_in_play.png";
  ASSERT_TRUE(app.runtime().screenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  ASSERT_EQ(shot->w, 320);
  SDL_LockSurface(shot);

  auto block = board->blocks.at(0);
  const Pixel blockColour = toPixel(findNamed(block->backGroundGroup, "blockBackground")->fill);
  EXPECT_TRUE(near(pixelAt(shot, 260, 480), blockColour, 20)) << "the block's colour behind the plane";
  // The two side obstacles, white, where the physics put them.
  for (size_t i = 0; i < 2; ++i) {
    auto& o = *block->objects.at(i)->group;
    ASSERT_GT(o.y, 20);
    ASSERT_LT(o.y, 540);
    EXPECT_TRUE(near(pixelAt(shot, static_cast<int>(o.x), static_cast<int>(o.y)), {255, 255, 255}, 16)) << i;
  }
  // The plane's body near the bottom is not the block colour.
  EXPECT_FALSE(near(pixelAt(shot, 160, 440), blockColour, 30));
  // The HUD's score digits at the top left are white on the colour.
  bool white = false;
  for (int x = 15; x < 60 && !white; ++x)
    for (int y = 25; y < 45 && !white; ++y) white = near(pixelAt(shot, x, y), {255, 255, 255}, 40);
  EXPECT_TRUE(white) << "score digits";
  SDL_UnlockSurface(shot);
  SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace skarrow_test

namespace skarrow_test {
namespace {

TEST(SkarrowScreenshot, GameOverOverTheCapturedGame) {
  SkarrowApp app({.withRenderer = true});
  auto board = app.frame().currentBoard();
  auto play = findNamed(app.shell().screenManager->getCurrentScreen(), "mainMenu");
  ASSERT_TRUE(play);
  app.app->tap(160, 254);  // the play button
  ASSERT_TRUE(board->isActive);
  app.wait(4000);
  board->boardLevelManager->spawnLevel();
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  app.wait(1600);
  ASSERT_EQ(app.shell().screenManager->getCurrentScreenName(), "gameOver");
  const std::string path = std::string(ZV_BINARY_DIR) + "/skarrow_game_over.png";
  ASSERT_TRUE(app.runtime().screenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_TRUE(shot);
  SDL_LockSurface(shot);
  // The captured game lies dimmed behind: darker than the bright block colours.
  const Pixel corner = pixelAt(shot, 10, 300);
  EXPECT_LT(corner.r + corner.g + corner.b, 3 * 140);
  // The "continue!" button's white glass face is lighter than the dimmed backdrop.
  const Pixel face = pixelAt(shot, 160 - 80, 284 + 120);
  EXPECT_GT(face.r + face.g + face.b, corner.r + corner.g + corner.b + 60);
  SDL_UnlockSurface(shot);
  SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace skarrow_test
