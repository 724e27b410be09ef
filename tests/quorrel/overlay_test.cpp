// The win overlay's firework screens: one firework after another for as long as the overlay is
// on the display, and none once the screen has left it; the overlay's touch block; and its
// darkening, which follows a new window shape.
#include "quorrelFixture.h"

namespace quorrel_test {
namespace {

// Every firework start leaves one "transOutFirework" record in the registry until it is cleared.
int fireworksStarted(QuorrelApp& q) {
  int n = 0;
  for (const auto& r : q.app.shell().tntManager->transitions()) n += r->id == "transOutFirework";
  return n;
}

// The four firework screens follow the darkening rectangle in the overlay.
std::vector<engine::DisplayObjectPtr> fireworkScreens(const Board& board) {
  const auto& overlay = board.view->children().back();
  EXPECT_EQ(overlay->name, "gameOverlay");
  return {overlay->children().begin() + 1, overlay->children().begin() + 5};
}

TEST(WinOverlay, FireworkScreensKeepFiringUntilTheOverlaysTimeIsUp) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  q.module<BoardManager>().win(*board);
  const auto screens = fireworkScreens(*board);
  EXPECT_EQ(fireworksStarted(q), 4);

  int startedAfterOneSecond = 0;
  for (double t = 0; t < 1740; t += engine::Runtime::kFrameMs) {
    const int before = fireworksStarted(q);
    q.app.runtime().stepFrame();
    if (q.app.runtime().now() > 1000) startedAfterOneSecond += fireworksStarted(q) - before;
  }
  // Durations 800–1000, 500–700, 600–900 and 900–1200 ms give at least 2 + 3 + 2 + 2 fireworks.
  EXPECT_GE(fireworksStarted(q), 9);
  EXPECT_GE(startedAfterOneSecond, 1);
  for (const auto& screen : screens) {
    ASSERT_EQ(screen->numChildren(), 1u);
    const auto& firework = screen->children().front();
    EXPECT_TRUE(firework->isOnStage());
    EXPECT_GT(firework->alpha, 0);
    EXPECT_EQ(firework->numChildren(), 30u);
  }
}

TEST(WinOverlay, AFireworkScreenOffTheDisplayStartsNoFurtherFirework) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  q.module<BoardManager>().win(*board);
  q.app.wait(300);
  board->view->removeSelf();
  const int started = fireworksStarted(q);
  q.app.wait(1400);
  EXPECT_EQ(fireworksStarted(q), started);
  for (const auto& screen : fireworkScreens(*board)) EXPECT_EQ(screen->numChildren(), 0u);
}

TEST(WinOverlay, AScreenChangeDuringTheOverlayCannotLeaveItsTouchBlockHeld) {
  QuorrelApp q("pies");
  q.app.wait(1000);
  auto board = q.newBoard({.levelId = 5});
  const double wins = q.counter("win");
  q.module<BoardManager>().win(*board);
  q.app.wait(300);
  q.app.shell().screenManager->transition("mainMenu", "test");  // cancels the done trigger
  q.app.wait(1300);
  EXPECT_TRUE(q.app.shell().uxUtils->isTouchBlocked()) << "the overlay's time is not over";
  q.app.wait(200);
  EXPECT_FALSE(q.app.shell().uxUtils->isTouchBlocked());
  EXPECT_EQ(q.counter("win"), wins) << "the cancelled trigger sends nothing";
}

TEST(WinOverlay, ItsDarkeningCoversTheScreenAfterANewWindowShape) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 5});
  q.module<BoardManager>().win(*board);
  q.app.wait(300);
  const auto& shade = board->view->children().back()->children().front();
  for (auto [w, h] : {std::pair{1080, 2400}, std::pair{1136, 640}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    q.app.runtime().setScreenSize(w, h);
    q.app.wait(17);
    const auto& s = q.app.runtime().screen();
    const engine::Bounds b = shade->contentBounds();
    EXPECT_LE(b.xMin, -s.gutterLeft() + 0.5);
    EXPECT_GE(b.xMax, 320 + s.gutterLeft() - 0.5);
    EXPECT_LE(b.yMin, -s.gutterTop() + 0.5);
    EXPECT_GE(b.yMax, 568 + s.gutterTop() - 0.5);
  }
}

}  // namespace
}  // namespace quorrel_test
