// Headless pictures of the touch and tutorial states, written to the build folder for a look:
// the tutorial hand on both boards, a piece in mid-flight, and a dragged piece over lit cells.
#include <filesystem>

#include "touchFixture.h"

namespace quorrel_touch {
namespace {

std::string shotPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / ("quorrel_touch_" + name + ".png")).string();
}

TEST(TouchScreenshots, TutorialHandOnThePieBoard) {
  TouchApp q("pies", true);
  q.newBoard({.isTutorial = true, .levelId = 1});
  q.wait(1400);
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("tutorial_pies")));
}

TEST(TouchScreenshots, TutorialHandDraggingOnTheDotGrid) {
  TouchApp q("dotGrid", true);
  q.newBoard({.isTutorial = true, .levelId = 1});
  q.wait(900);
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("tutorial_dotgrid_start")));
  q.wait(675);
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("tutorial_dotgrid")));
}

TEST(TouchScreenshots, PieceInMidFlight) {
  TouchApp q("pies", true);
  auto board = q.newBoard({.levelId = 3});
  q.fill(*board, 3, {4, 5});
  q.deal(*board, {1, 2, 3}, "triple");
  const auto& slot = board->sideGridObjects[2];
  q.tap(slot->startX, slot->startY);
  q.wait(33);
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("flight")));
}

TEST(TouchScreenshots, DraggedPieceOverLitCells) {
  TouchApp q("dotGrid", true);
  auto board = q.newBoard({.levelId = 3});
  auto piece = q.deal(*board, {1, 2, 4}, "smallcorner");
  dragOnto(q, *board, *piece, 2, 4, false);
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("drag")));
}

}  // namespace
}  // namespace quorrel_touch
