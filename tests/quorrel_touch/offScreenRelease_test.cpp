// Touches that leave the screen, in a level opened the way a player opens it: a mouse let go
// beyond the window's edge (or a pointer captured outside the page) reports a point that is on
// no part of the screen. A drag must still end there: the piece goes home and the next drag
// works; a tap mechanic's slot must not take a touch that was let go off the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/gameMain.h"
#include "support/testApp.h"

namespace quorrel_touch {
namespace {

using namespace quorrel;
using Phase = engine::TouchEvent::Phase;

class Level {
 public:
  Level(const std::string& mode, int width, int height) : app(options(mode, width, height)) {
    app.start();
    app.wait(3000);  // a first start: the tutorial board, settled
    auto params = std::make_shared<shell::ScreenParams>();
    params->levelId = 5;
    app.shell().screenManager->transition("gameScreen", "playFromMainMenu", params);
    app.wait(1500);
  }
  static testing_support::TestAppOptions options(const std::string& mode, int width, int height) {
    testing_support::TestAppOptions o;
    o.flags = shell::BuildFlags{false, "quorrel", mode, false};
    o.runtime.pixelWidth = width;
    o.runtime.pixelHeight = height;
    return o;
  }
  BoardPtr board() { return testing_support::gameModule<GameMain>(app.shell()).currentBoard(); }
  double counter(const std::string& event) { return app.shell().data->getNumber("gameEvent", event).value_or(0); }
  bool blocked() { return app.shell().uxUtils->isTouchBlocked(); }
  bool piecesHome(const MiddleGridObject& piece) {
    for (const auto& gp : piece.gridPieces)
      if (gp->view->x != gp->startX || gp->view->y != gp->startY) return false;
    return true;
  }
  int filledCells(const Board& b) {
    int n = 0;
    for (const auto& slot : b.sideGridObjects)
      for (const auto& gp : slot->gridPieces) n += gp->isAvailable == false;
    return n;
  }

  testing_support::TestApp app;
};

struct Release {
  int width, height;
  double x, y;  // where the finger is let go, in content units
  Phase phase;
};

TEST(OffScreenRelease, ADragLetGoAnywhereOffTheScreenSendsThePieceHome) {
  const std::vector<Release> releases = {
      {720, 1560, 160, 900, Phase::Ended},      // below a tall phone's screen (it ends at 631)
      {720, 1560, 160, -300, Phase::Ended},     // above it
      {720, 1560, -400, 258, Phase::Ended},     // beyond its left edge
      {720, 1560, 900, 600, Phase::Cancelled},  // beyond the bottom right corner, cancelled
      {1536, 2048, 160, 600, Phase::Ended},     // below a tablet's screen (it ends at 568)
      {1536, 2048, -40, 258, Phase::Ended},     // in its side gutter: on the screen
      {1536, 2048, 1e6, -1e6, Phase::Ended},    // far away
  };
  for (const Release& r : releases) {
    SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + ", " +
                 std::to_string(r.y));
    Level q("dotGrid", r.width, r.height);
    BoardPtr board = q.board();
    ASSERT_TRUE(board && board->isActive && !q.blocked());
    MiddleGridObjectPtr piece = board->currentMiddleGridObject;
    const double grabs = q.counter("grabPiece"), releasesBefore = q.counter("releasePiece");

    q.app.runtime().touch(Phase::Began, 160, 258);
    q.app.wait(17);
    q.app.runtime().touch(Phase::Moved, r.x, r.y);
    q.app.wait(17);
    q.app.runtime().touch(r.phase, r.x, r.y);
    EXPECT_EQ(q.counter("grabPiece"), grabs + 1);
    EXPECT_EQ(q.counter("releasePiece"), releasesBefore + 1) << "the drag never ended";
    q.app.wait(300);
    EXPECT_TRUE(q.piecesHome(*piece)) << "the piece was left where the finger went";
    EXPECT_FALSE(q.blocked());
    EXPECT_FALSE(piece->isBeingDragged);
    EXPECT_EQ(q.filledCells(*board), 0);

    // The next drag picks the piece up again.
    q.app.runtime().touch(Phase::Began, 160, 258);
    q.app.runtime().touch(Phase::Moved, 170, 268);
    EXPECT_EQ(q.counter("grabPiece"), grabs + 2);
    EXPECT_EQ(piece->gridPieces.front()->view->x, piece->gridPieces.front()->startX + 10);
    q.app.runtime().touch(Phase::Ended, 170, 268);
  }
}

// A drag still going on when the application leaves the screen (a minimised window, a hidden
// page) never hears its finger lifted: it is cancelled, and the piece is home after the resume.
TEST(OffScreenRelease, ADragCutShortByASuspendSendsThePieceHome) {
  Level q("dotGrid", 720, 1560);
  BoardPtr board = q.board();
  ASSERT_TRUE(board && board->isActive && !q.blocked());
  MiddleGridObjectPtr piece = board->currentMiddleGridObject;
  q.app.runtime().touch(Phase::Began, 160, 258);
  q.app.wait(17);
  q.app.runtime().touch(Phase::Moved, 40, 500);
  q.app.wait(17);
  q.app.runtime().systemEvents().suspend();
  EXPECT_EQ(q.counter("releasePiece"), 1);
  q.app.wait(1000);
  q.app.runtime().systemEvents().resume();
  q.app.wait(300);
  EXPECT_TRUE(q.piecesHome(*piece));
  EXPECT_FALSE(q.blocked());
  EXPECT_EQ(q.filledCells(*board), 0);
}

TEST(OffScreenRelease, ATapLetGoOffTheScreenPlacesNothingAndTheNextTapPlaces) {
  for (auto [w, h] : {std::pair{720, 1560}, std::pair{1536, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Level q("pies", w, h);
    BoardPtr board = q.board();
    ASSERT_TRUE(board && board->isActive && !q.blocked());
    // The slot below the centre, whose bottom lies nearest the screen's lower edge.
    SideGridObjectPtr slot;
    engine::Point at{};
    for (const auto& s : board->sideGridObjects) {
      const engine::Bounds b = s->view->contentBounds();
      if (!slot || b.yMax > at.y) slot = s, at = {(b.xMin + b.xMax) / 2, b.yMax};
    }
    ASSERT_TRUE(slot);
    const engine::Bounds b = slot->view->contentBounds();
    const engine::Point centre{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    const double placed = q.counter("placePiece");

    q.app.runtime().touch(Phase::Began, centre.x, centre.y);
    q.app.wait(17);
    q.app.runtime().touch(Phase::Moved, centre.x, 2000);
    q.app.runtime().touch(Phase::Ended, centre.x, 2000);
    q.app.wait(500);
    EXPECT_EQ(q.counter("placePiece"), placed);
    EXPECT_EQ(q.filledCells(*board), 0);

    q.app.tap(centre.x, centre.y);
    q.app.wait(500);
    EXPECT_EQ(q.counter("placePiece"), placed + 1);
    EXPECT_GT(q.filledCells(*board), 0);
  }
}

}  // namespace
}  // namespace quorrel_touch
