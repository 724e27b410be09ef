// Headless pictures of a board in each product, for looking at (written to the build folder).
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "quorrelFixture.h"
#include "support/pixels.h"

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
