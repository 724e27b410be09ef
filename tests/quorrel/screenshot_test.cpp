// Headless pictures of a board in each product (written to the build folder for a look by eye),
// with pixel checks of what a player must see: filled positions in the piece's picture or
// colour, empty ones in the slot's grey.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "quorrelFixture.h"
#include "support/pixels.h"

namespace quorrel_test {
namespace {

using testing_support::Shot;

std::string shotPath(const std::string& name) {
  std::filesystem::create_directories(std::string(ZV_BINARY_DIR) + "/screenshots");
  return std::string(ZV_BINARY_DIR) + "/screenshots/" + name;
}

// The middle of a pie slice: position 1 spans the first 60 degrees clockwise from the top.
engine::Point sliceCentre(const SideGridObject& slot, int position) {
  const engine::Bounds b = slot.view->contentBounds();
  const double angle = (position - 0.5) * M_PI / 3, r = b.width() * 0.3;
  return {(b.xMin + b.xMax) / 2 + r * std::sin(angle), (b.yMin + b.yMax) / 2 - r * std::cos(angle)};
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
  const std::string path = shotPath("quorrel_pies_midlevel.png");
  ASSERT_TRUE(q.app.runtime().screenshot(path));
  Shot shot(path, q.app.runtime().screen());
  ASSERT_TRUE(shot.loaded());

  const std::map<int, std::set<int>> filled = {{1, {1, 2, 3}},    {2, {6}}, {3, {3, 4}},
                                               {4, {2, 3, 4, 5}}, {5, {}},  {6, {1, 5}}};
  for (const auto& [slotId, positions] : filled) {
    for (int position = 1; position <= 6; ++position) {
      const auto p = sliceCentre(*board->sideGridObjects[slotId - 1], position);
      const double warm = shot.shareAround(p.x, p.y, 3, testing_support::isWarm);
      if (positions.count(position))
        EXPECT_GT(warm, 0.6) << "slot " << slotId << " position " << position << " shows the picture";
      else EXPECT_LT(warm, 0.05) << "slot " << slotId << " position " << position << " stays grey";
    }
  }
}

TEST(Screenshots, DotGridBoard) {
  QuorrelApp q("dotGrid", true);
  ASSERT_TRUE(q.app.runtime().renderer());
  auto board = q.newBoard({.levelId = 2});
  q.fill(*board, 1, {1, 2, 4});
  q.fill(*board, 3, {5, 6, 8, 9});
  q.app.wait(800);
  const std::string path = shotPath("quorrel_dotgrid.png");
  ASSERT_TRUE(q.app.runtime().screenshot(path));
  Shot shot(path, q.app.runtime().screen());
  ASSERT_TRUE(shot.loaded());

  const std::map<int, std::set<int>> filled = {{1, {1, 2, 4}}, {2, {}}, {3, {5, 6, 8, 9}}, {4, {}}};
  for (const auto& [slotId, positions] : filled) {
    for (int position = 1; position <= 9; ++position) {
      const auto& cell = *board->sideGridObjects[slotId - 1]->pieceAt(position)->view;
      const auto b = cell.contentBounds();
      const double bright =
          shot.shareAround((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 4, testing_support::isBright);
      if (positions.count(position))
        EXPECT_GT(bright, 0.9) << "slot " << slotId << " cell " << position << " is filled white";
      else EXPECT_LT(bright, 0.05) << "slot " << slotId << " cell " << position << " stays dark";
    }
  }
  // The piece to place, in its own colour, fills the middle disc.
  const auto& piece = *board->currentMiddleGridObject->gridPieces.front()->view;
  const auto b = piece.contentBounds();
  const auto colour = shot.at((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  EXPECT_FALSE(testing_support::isGrey(colour)) << colour.r << "," << colour.g << "," << colour.b;
}

// Late in the win overlay the firework screens are still drawing fireworks: the pixels under
// their particles change when the fireworks are hidden.
TEST(Screenshots, WinOverlayLateStillShowsFireworks) {
  QuorrelApp q("pies", true);
  ASSERT_TRUE(q.app.runtime().renderer());
  auto board = q.newBoard({.levelId = 3});
  q.module<BoardManager>().win(*board);
  q.app.wait(1550);
  const auto& overlay = board->view->children().back();
  std::vector<engine::DisplayObjectPtr> fireworks;
  for (size_t i = 1; i <= 4; ++i)
    for (const auto& f : overlay->children()[i]->children()) fireworks.push_back(f);
  ASSERT_FALSE(fireworks.empty());

  auto shoot = [&](const std::string& name) {
    const std::string path = shotPath(name);
    EXPECT_TRUE(q.app.runtime().screenshot(path));
    return IMG_Load(path.c_str());
  };
  SDL_Surface* with = shoot("quorrel_win_overlay_late.png");
  for (const auto& f : fireworks) f->isVisible = false;
  SDL_Surface* without = shoot("quorrel_win_overlay_late_nofireworks.png");
  ASSERT_TRUE(with && without) << IMG_GetError();
  SDL_LockSurface(with);
  SDL_LockSurface(without);
  const double scale = with->w / 320.0;
  int changed = 0;
  for (const auto& f : fireworks) {
    for (const auto& particle : f->children()) {
      const engine::Bounds b = particle->contentBounds();
      const int x = static_cast<int>((b.xMin + b.xMax) / 2 * scale);
      const int y = static_cast<int>((b.yMin + b.yMax) / 2 * scale);
      if (x < 0 || y < 0 || x >= with->w || y >= with->h) continue;
      const auto p = testing_support::pixelAt(with, x, y), r = testing_support::pixelAt(without, x, y);
      changed += std::abs(p.r - r.r) + std::abs(p.g - r.g) + std::abs(p.b - r.b) > 24;
    }
  }
  EXPECT_GE(changed, 10);
  SDL_UnlockSurface(with);
  SDL_UnlockSurface(without);
  SDL_FreeSurface(with);
  SDL_FreeSurface(without);
  std::filesystem::remove(shotPath("quorrel_win_overlay_late_nofireworks.png"));
}

}  // namespace
}  // namespace quorrel_test
