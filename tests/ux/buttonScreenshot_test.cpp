// Renders one button of every type headless and checks a few pixels of the picture; the PNG is
// left in the build directory (ux_buttons.png) to be looked at.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "shell/ux/buttonClass.h"
#include "support/pixels.h"
#include "uxTestSupport.h"

namespace {

using testing_support::Pixel;
using testing_support::pixelAt;

void expectNear(Pixel p, int r, int g, int b, const char* what) {
  EXPECT_NEAR(p.r, r, 12) << what;
  EXPECT_NEAR(p.g, g, 12) << what;
  EXPECT_NEAR(p.b, b, 12) << what;
}

TEST(ButtonScreenshot, EveryButtonType) {
  testing_support::TestAppOptions options;
  options.runtime.withRenderer = true;
  options.runtime.pixelWidth = 640;  // scale 2
  options.runtime.pixelHeight = 1136;
  testing_support::TestApp app(options);
  ux_test::startSettled(app);
  auto& shell = app.shell();
  ASSERT_TRUE(app.runtime().renderer());

  auto sheet = engine::newGroup(shell.layers.mg);
  auto backdrop = engine::newRect(sheet, 160, 284, 320, 568);
  shell::VisualUtils::setHexColor(backdrop, "#1a1a1a");
  auto& b = *shell.buttonClass;
  b.newButton(sheet, "play", "play", false, 90, 100);
  b.newButton(sheet, "pause", "pause", true, 230, 60);
  b.newButton(sheet, "dailyArchive", "small", false, 250, 150);
  b.newButton(sheet, "home", "text", false, 160, 250);
  auto badge = std::make_shared<shell::ButtonExtraOptions>();
  badge->badge = 1;
  b.newButton(sheet, "dailyPuzzle", "text", false, 160, 330, false, std::nullopt, badge);
  b.newButton(sheet, "keepPlaying", "text", false, 160, 410);
  b.newToggleButton(sheet, "toggleSound", "small", 100, 500, nullptr, true);
  b.newToggleButton(sheet, "toggleSound", "small", 220, 500, nullptr, false);
  app.wait(100);

  const std::string path = std::string(ZV_BINARY_DIR) + "/ux_buttons.png";
  ASSERT_TRUE(app.runtime().screenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_EQ(shot->w, 640);
  EXPECT_EQ(shot->h, 1136);
  SDL_LockSurface(shot);
  // Pixel = 2 × content unit.
  expectNear(pixelAt(shot, 2 * (90 - 55), 2 * 100), 0xff, 0x8f, 0x51, "play face");
  expectNear(pixelAt(shot, 2 * (160 + 100), 2 * 250), 0x4a, 0x43, 0x36, "text face");
  expectNear(pixelAt(shot, 2 * (160 + 100), 2 * 410), 0xff, 0x8f, 0x51, "keepPlaying face");
  expectNear(pixelAt(shot, 2 * 20, 2 * 20), 0x1a, 0x1a, 0x1a, "backdrop");
  // The badge disc in the top-right area of the daily puzzle pill (its text sits in the middle).
  Pixel badgeRim = pixelAt(shot, 2 * (160 + 105 + 8), 2 * (330 - 17));
  EXPECT_GT(badgeRim.r, 200) << "badge";
  SDL_UnlockSurface(shot);
  SDL_FreeSurface(shot);
}

}  // namespace
