// What the renderer holds over the shipped game's own screens, headless: game-over after
// game-over (each one a screen capture and the countdown's moving mask), and a level's board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameMain.h"
#include "shell/screens/screenManager.h"
#include "support/testApp.h"

namespace {

using testing_support::gameModule;
using testing_support::TestApp;
using testing_support::TestAppOptions;

TestAppOptions drawn() {
  TestAppOptions o;
  o.runtime.withRenderer = true;
  o.runtime.pixelWidth = 540, o.runtime.pixelHeight = 960;
  return o;
}

struct Game {
  TestApp app{drawn()};
  Game() {
    app.start();
    app.wait(500);
    app.shell().screenManager->show("gameScreen", "test", shell::makeScreenParams({.levelId = 4}));
    app.wait(1000);
  }
  quorrel::BoardPtr board() { return gameModule<quorrel::GameMain>(app.shell()).currentBoard(); }
  engine::render::Renderer& renderer() { return *app.runtime().renderer(); }
  std::string screenName() { return app.shell().screenManager->getCurrentScreenName(); }
  // A loss the way the game meets one: the screen captured, the game-over screen over it.
  void lose() {
    auto lost = board();
    ASSERT_TRUE(lost);
    gameModule<quorrel::GameEvent>(app.shell()).dispatch("die", lost);
    app.wait(3000);  // the countdown runs
    ASSERT_EQ(screenName(), "gameOver");
  }
  void draw(const std::string& name) {
    const std::string dir = std::string(ZV_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(app.runtime().screenshot(dir + "/renderMemory_" + name + ".png"));
  }
};

// Ten game-over screens in a row leave the renderer holding what the first one left it with (the
// boards differ a little: their pieces are dealt anew): each capture is let go with its screen,
// the countdown's moving mask makes nothing that stays, and what older screens left goes under
// the budget. The budget is what the frame draws and what may not be let go (captures, mask
// luminances), plus a fixed spare that the cache may fill: a leak raises it, a cache filling up
// does not.
TEST(RendererMemory, TenGameOversHoldWhatOneHeld) {
  Game game;
  std::vector<uint64_t> budget;
  for (int visit = 0; visit < 10; ++visit) {
    game.lose();
    game.draw("gameOver");
    game.app.wait(500);
    game.draw("gameOver_later");  // the countdown's mask has moved
    const auto stats = game.renderer().stats();
    EXPECT_LE(stats.heldBytes, stats.budgetBytes) << "visit " << visit + 1;
    budget.push_back(stats.budgetBytes);
    game.app.wait(9000);  // time up: the same level again
    ASSERT_EQ(game.screenName(), "gameScreen") << visit;
    game.app.wait(1000);
  }
  ASSERT_GT(budget.front(), 0u);
  const uint64_t screen = 540 * 960 * 4;  // a capture holds twice that: its pixels and its texture
  for (size_t i = 1; i < budget.size(); ++i) EXPECT_LE(budget[i], budget.front() + screen) << "visit " << i + 1;
}

// A level's slices share their composites: the whole board makes a handful, and drawing it
// again unchanged makes none.
TEST(RendererMemory, ABoardsSlicesShareAHandfulOfComposites) {
  Game game;
  game.draw("board");
  const uint64_t composed = game.renderer().stats().maskCompositions;
  EXPECT_GT(composed, 0u);
  EXPECT_LE(composed, 16u);
  game.draw("board_again");
  EXPECT_EQ(game.renderer().stats().maskCompositions, composed);
}

}  // namespace
