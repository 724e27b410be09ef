// Where the side slots sit, who their neighbours are, and how a fresh board looks in each mode.
#include "quorrelFixture.h"

namespace quorrel_test {
namespace {

// Builds a fresh board in the pies and dotGrid modes and compares its slots, pieces, middle piece
// and preview with fixed numbers. Each test starts its own application and board, so nothing
// carries over between them, and none steps a frame or sends a touch after the board is made. Slot
// and piece ids count from 1 while the vectors holding them count from 0, which is why indices
// shift by one throughout.
struct SlotCase {
  const char* mode;
  std::vector<std::pair<double, double>> centres;
};

class SlotCentres : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotCentres, SlotsSitOnTheirRingInIdOrder) {
  QuorrelApp q(GetParam().mode);
  auto board = q.newBoard({.levelId = 1});
  const auto& expected = GetParam().centres;
  // Stops the test on a size mismatch, because the loop indexes the board's slots by the expected
  // count.
  ASSERT_EQ(board->sideGridObjects.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& slot = board->sideGridObjects[i];
    EXPECT_EQ(slot->id, static_cast<int>(i + 1));
    // The comparison is exact, so the centres must come out as these whole numbers; a layout
    // change that leaves a fraction fails here.
    EXPECT_EQ(slot->startX, expected[i].first) << "slot " << i + 1;
    EXPECT_EQ(slot->startY, expected[i].second) << "slot " << i + 1;
    EXPECT_EQ(slot->view->name, "sideGridObject_" + std::to_string(i + 1));
  }
}

// The mode string becomes the suffix of the test's name, so it may hold only characters that
// GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(
    BothProducts, SlotCentres,
    ::testing::Values(SlotCase{"pies", {{107, 166}, {212, 166}, {265, 258}, {212, 349}, {107, 349}, {54, 257}}},
                      SlotCase{"dotGrid", {{160, 153}, {264, 258}, {159, 362}, {55, 257}}}),
    [](const auto& info) { return std::string(info.param.mode); });

TEST(SideSlots, NeighboursWrapAroundTheRing) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  // Takes a slot id, not an index. Neighbours are held as weak pointers, so the board has to stay
  // alive while they are locked.
  auto ids = [&](int slot) {
    std::vector<int> out;
    for (const auto& n : board->sideGridObjects[slot - 1]->neighbors) out.push_back(n.lock()->id);
    return out;
  };
  // The order counts: the previous slot comes first, then the next. Slot 1 therefore wraps back to
  // 6, and slot 6 wraps forward to 1.
  EXPECT_EQ(ids(1), (std::vector<int>{6, 2}));
  EXPECT_EQ(ids(3), (std::vector<int>{2, 4}));
  EXPECT_EQ(ids(6), (std::vector<int>{5, 1}));
}

TEST(SideSlots, PieSlotHoldsSixInvisibleSlicesOfTheLevelPictureAndSixMarks) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  const auto& slot = board->sideGridObjects[0];
  ASSERT_EQ(slot->gridPieces.size(), 6u);
  for (int p = 1; p <= 6; ++p) {
    const auto& piece = slot->pieceAt(p);
    EXPECT_EQ(piece->view->name, "gridPiece_" + std::to_string(p));
    EXPECT_EQ(piece->view->alpha, 0);
    EXPECT_EQ(piece->view->extra["filled"], false);
    EXPECT_TRUE(piece->isAvailable.value());
    const auto& picture = piece->view->children().front();
    EXPECT_EQ(picture->image, "game_quorrel/images/dailypuzzles/1f609.png");
    ASSERT_TRUE(picture->mask);
    EXPECT_EQ(picture->mask->image, "game_quorrel/images/pieceMask.png");
    // One mask image serves all six slices and only its turn differs: slice 1 is at 60 degrees,
    // slice 3 at 180 and slice 6 at 360, a full turn.
    EXPECT_DOUBLE_EQ(picture->mask->rotation, 60.0 * p);
    EXPECT_DOUBLE_EQ(picture->mask->xScale, 0.1);
  }
  int marks = 0;
  // Marks are picked out by name prefix, since the slot's view may hold other children; rfind with
  // position 0 matches only at the start of the name.
  for (const auto& child : slot->view->children())
    if (child->name.rfind("indicatorPiece_", 0) == 0) {
      ++marks;
      EXPECT_DOUBLE_EQ(child->alpha, 0.1);
      EXPECT_EQ(child->children().front()->mask->image, "game_quorrel/images/pieceMaskIndicator.png");
    }
  EXPECT_EQ(marks, 6);
}

TEST(SideSlots, DailyPieSliceIsThePictureOnAWhiteDisc) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.isDailyPuzzle = true, .levelId = 2});
  const auto& picture = board->sideGridObjects[0]->pieceAt(1)->view->children().front();
  // Must hold before the second child is read below.
  ASSERT_EQ(picture->kind, engine::DisplayObject::Kind::Group);
  EXPECT_EQ(picture->children().at(1)->image, "game_quorrel/images/dailypuzzlesPies/1f1fa-1f1f2.png");
}

TEST(SideSlots, DotGridCellsFormAThreeByThreeGrid) {
  QuorrelApp q("dotGrid");
  auto board = q.newBoard({.levelId = 1});
  const auto& slot = board->sideGridObjects[0];  // centre (160, 153), cells of 28
  ASSERT_EQ(slot->gridPieces.size(), 9u);
  // Cells are numbered row by row around the slot's centre: cell 1 is one cell left and up (160 -
  // 28 = 132, 153 - 28 = 125), cell 5 is the centre, and cell 9 is one cell down (153 + 28 = 181).
  EXPECT_DOUBLE_EQ(slot->pieceAt(1)->startX, 132);
  EXPECT_DOUBLE_EQ(slot->pieceAt(1)->startY, 125);
  EXPECT_DOUBLE_EQ(slot->pieceAt(5)->startX, 160);
  EXPECT_DOUBLE_EQ(slot->pieceAt(9)->startY, 181);
  // Columns and rows count from 1, so cell 6 ends the second row.
  EXPECT_EQ(slot->pieceAt(6)->colPos, 3);
  EXPECT_EQ(slot->pieceAt(6)->rowPos, 2);
  EXPECT_EQ(slot->pieceAt(1)->view->alpha, 1);  // the grid is shown
}

TEST(MiddlePiece, PreviewIsHalfSizeBelowTheBoardAndVeiledInPies) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  auto preview = board->currentNextMiddleGridObject;
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->view->name, "nextMiddleGridObject");
  EXPECT_DOUBLE_EQ(preview->view->xScale, 0.5);
  EXPECT_DOUBLE_EQ(preview->view->x, 160);
  EXPECT_DOUBLE_EQ(preview->view->y, 460);
  ASSERT_TRUE(preview->cover);
  EXPECT_DOUBLE_EQ(preview->cover->alpha, 0.6);
  EXPECT_DOUBLE_EQ(preview->cover->x, 160);
  EXPECT_DOUBLE_EQ(preview->cover->y, 240);
  auto current = board->currentMiddleGridObject;
  EXPECT_EQ(current->view->name, "middleGridObject");
  // In pies the shape's numbers are used unchanged as the slot positions to fill, with one grid
  // piece for each.
  EXPECT_EQ(current->filledGridPositions, current->currentObjectShape);
  EXPECT_EQ(current->gridPieces.size(), current->currentObjectShape.size());
}

TEST(MiddlePiece, DotGridPieceIsCentredInItsBox) {
  QuorrelApp q("dotGrid");
  auto board = q.newBoard({.levelId = 1});
  auto& middle = q.module<MiddleGridObjectManager>();
  // A single cell (column 1, row 1) moves one cell right and one down: onto the centre.
  auto single = middle.createNewMiddleGridObject(*board, PiecePattern{1}, std::string("single"), false);
  EXPECT_DOUBLE_EQ(single->gridPieces[0]->startX, 160);
  EXPECT_DOUBLE_EQ(single->gridPieces[0]->startY, 258);
  // A horizontal pair moves half a cell right and a cell down.
  auto pair = middle.createNewMiddleGridObject(*board, PiecePattern{1, 2}, std::string("double"), false);
  // Unshifted, cells 1 and 2 would sit at x 132 and 160; half a cell (14) more gives 146 and 174,
  // evenly spaced about 160.
  EXPECT_DOUBLE_EQ(pair->gridPieces[0]->startX, 146);
  EXPECT_DOUBLE_EQ(pair->gridPieces[1]->startX, 174);
  EXPECT_DOUBLE_EQ(pair->gridPieces[1]->startY, 258);
  ASSERT_TRUE(pair->touchPlate);
  EXPECT_TRUE(pair->touchPlate->isHitTestable);
  EXPECT_GT(pair->view->numChildren(), 0u);
  // Here the preview is dimmed through its view's own alpha, whereas in pies a separate cover
  // veils it.
  EXPECT_DOUBLE_EQ(board->currentNextMiddleGridObject->view->alpha, 0.3);
}

}  // namespace
}  // namespace quorrel_test
