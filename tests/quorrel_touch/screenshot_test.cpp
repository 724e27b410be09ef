// Headless pictures of the touch and tutorial states (written to the build folder for a look by
// eye), with pixel checks of what a player must see: the tutorial hand and its piece on both
// boards, a piece in mid-flight, and a dragged piece's target cells lit.
#include <filesystem>
#include <set>

#include "support/pixels.h"
#include "touchFixture.h"

namespace quorrel_touch {
namespace {

using testing_support::Pixel;
using testing_support::Shot;

std::string shotPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ZV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / ("quorrel_touch_" + name + ".png")).string();
}

engine::DisplayObjectPtr named(const engine::DisplayObjectPtr& root, const std::string& name) {
  if (root->name == name) return root;
  for (const auto& child : root->children())
    if (auto found = named(child, name)) return found;
  return nullptr;
}

engine::Point centreOf(const engine::DisplayObject& o) {
  const auto b = o.contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// The hand is a white glove with a dark outline in a box of its own: about an eighth of the box
// is white, where the board beneath has no white at all.
void expectHandDrawn(const Shot& shot, const engine::DisplayObject& hand) {
  EXPECT_GT(shot.shareOver(hand, testing_support::isBright), 0.08) << "the tutorial hand";
}

TEST(TouchScreenshots, TutorialHandOnThePieBoard) {
  TouchApp q("pies", true);
  auto board = q.newBoard({.isTutorial = true, .levelId = 1});
  q.wait(1400);
  const std::string path = shotPath("tutorial_pies");
  ASSERT_TRUE(q.app.runtime().screenshot(path));
  Shot shot(path, q.app.runtime().screen());
  ASSERT_TRUE(shot.loaded());
  auto hand = named(board->view, "tutorialHand");
  ASSERT_TRUE(hand);
  expectHandDrawn(shot, *hand);
  // The hand points at the slot the piece belongs in, not at the piece.
  const auto& target = *board->sideGridObjects[2]->view;
  EXPECT_TRUE(target.contentBounds().contains(centreOf(*hand).x, centreOf(*hand).y));
  // One slice of six in the piece's box.
  EXPECT_GT(shot.shareOver(*board->currentMiddleGridObject->view, testing_support::isWarm), 0.04)
      << "the piece to place shows its picture";
}

TEST(TouchScreenshots, TutorialHandDraggingOnTheDotGrid) {
  TouchApp q("dotGrid", true);
  auto board = q.newBoard({.isTutorial = true, .levelId = 1});
  q.wait(900);
  const std::string startPath = shotPath("tutorial_dotgrid_start");
  ASSERT_TRUE(q.app.runtime().screenshot(startPath));
  auto hand = named(board->view, "tutorialHand");
  ASSERT_TRUE(hand);
  const engine::Point handAtStart = centreOf(*hand);
  {
    Shot shot(startPath, q.app.runtime().screen());
    ASSERT_TRUE(shot.loaded());
    expectHandDrawn(shot, *hand);
  }
  q.wait(675);
  const std::string path = shotPath("tutorial_dotgrid");
  ASSERT_TRUE(q.app.runtime().screenshot(path));
  Shot shot(path, q.app.runtime().screen());
  ASSERT_TRUE(shot.loaded());
  expectHandDrawn(shot, *hand);
  EXPECT_GT(centreOf(*hand).x, handAtStart.x + 20) << "the hand drags towards the slot on the right";
  // The piece's faint copy travels with the hand, its cells tinted in the piece's colour (the
  // board's empty cells are grey).
  auto copy = named(board->view, "tutorialPiece");
  ASSERT_TRUE(copy);
  auto cell = named(copy, "gridPiece_1");
  ASSERT_TRUE(cell);
  const auto c = centreOf(*cell);
  EXPECT_GT(c.x, 175) << "off the middle disc";
  EXPECT_GT(shot.shareAround(c.x, c.y, 3, [](Pixel p) { return !testing_support::isGrey(p); }), 0.8) << "a tinted cell";
}

TEST(TouchScreenshots, PieceInMidFlight) {
  TouchApp q("pies", true);
  auto board = q.newBoard({.levelId = 3});
  q.fill(*board, 3, {4, 5});
  auto piece = q.deal(*board, {1, 2, 3}, "triple");
  const auto& slot = board->sideGridObjects[2];
  q.tap(slot->startX, slot->startY);
  q.wait(33);
  const std::string path = shotPath("flight");
  ASSERT_TRUE(q.app.runtime().screenshot(path));
  Shot shot(path, q.app.runtime().screen());
  ASSERT_TRUE(shot.loaded());
  // The piece (the right half of a pie) has left the middle disc and is on its way to the slot.
  auto flying = named(board->view, "flyingGridPieces");
  ASSERT_TRUE(flying);
  const double inner = 0.3 * flying->contentBounds().width();  // the middle of the right half
  const auto now = centreOf(*flying);
  EXPECT_GT(now.x, piece->startX + 20);
  EXPECT_GT(shot.shareAround(now.x + inner, now.y, 3, testing_support::isWarm), 0.6) << "the piece in flight";
  EXPECT_LT(shot.shareAround(piece->startX + inner, piece->startY, 3, testing_support::isWarm), 0.05)
      << "the middle disc it left";
}

TEST(TouchScreenshots, DraggedPieceOverLitCells) {
  TouchApp q("dotGrid", true);
  auto board = q.newBoard({.levelId = 3});
  auto piece = q.deal(*board, {1, 2, 4}, "smallcorner");
  dragOnto(q, *board, *piece, 2, 4, false);
  const std::string path = shotPath("drag");
  ASSERT_TRUE(q.app.runtime().screenshot(path));
  Shot shot(path, q.app.runtime().screen());
  ASSERT_TRUE(shot.loaded());
  // Anchored on cell 4, the corner covers cells 4, 5 and 7: those light up, the rest stay grey.
  const std::set<int> lit = {4, 5, 7};
  for (int position = 1; position <= 9; ++position) {
    const auto c = centreOf(*board->sideGridObjects[1]->pieceAt(position)->view);
    const double green = shot.shareAround(c.x, c.y, 4, [](Pixel p) { return p.g - p.b > 40; });
    if (lit.count(position)) EXPECT_GT(green, 0.9) << "cell " << position << " is lit";
    else EXPECT_LT(green, 0.05) << "cell " << position << " is not";
  }
}

}  // namespace
}  // namespace quorrel_touch
