// Headless pictures of a board in each product, for looking at (written to the build folder).
#include <filesystem>

#include "quorrelFixture.h"

namespace quorrel_test {
namespace {

std::string shotPath(const std::string& name) {
  std::filesystem::create_directories(std::string(ZV_BINARY_DIR) + "/screenshots");
  return std::string(ZV_BINARY_DIR) + "/screenshots/" + name;
}

TEST(Screenshots, PiesBoardMidLevel) {
  QuorrelApp q("pies", true);
  ASSERT_TRUE(q.app.runtime().renderer());
  auto board = q.newBoard({.levelId = 3});
  q.fill(*board, 1, {1, 2, 3});
  q.fill(*board, 2, {6});
  q.fill(*board, 4, {2, 3, 4, 5});
  q.fill(*board, 6, {1, 5});
  q.place(*board, board->sideGridObjects[2], {3, 4});
  q.app.wait(400);  // the middle piece has grown in; the floating numbers rise
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("quorrel_pies_midlevel.png")));
}

TEST(Screenshots, DotGridBoard) {
  QuorrelApp q("dotGrid", true);
  ASSERT_TRUE(q.app.runtime().renderer());
  auto board = q.newBoard({.levelId = 2});
  q.fill(*board, 1, {1, 2, 4});
  q.fill(*board, 3, {5, 6, 8, 9});
  q.app.wait(800);
  EXPECT_TRUE(q.app.runtime().screenshot(shotPath("quorrel_dotgrid.png")));
}

}  // namespace
}  // namespace quorrel_test
