// The splash picture is drawn at the screen's full height and 0.75 times that wide, so a screen
// narrower than 3:4 shows only its middle: a 9:19.5 phone about 61 % of it. What every product's
// picture shows there must be whole: everything but the background lies clear of the screen's
// sides, and the wordmark is there in full.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support/pixels.h"
#include "support/testApp.h"

namespace {

using testing_support::Pixel;

struct Product {
  const char* gameId;
  const char* mode;
  std::function<bool(Pixel)> background;
};

TEST(Splash, TallAndWideScreensShowTheWholeWordmarkAndArtwork) {
  // The puzzle products' dark backdrop with its faint pattern; the flying game's sky and its
  // faint speed lines.
  auto dark = [](Pixel p) { return std::max({p.r, p.g, p.b}) <= 0x30; };
  auto sky = [](Pixel p) { return p.r <= 0xb0 && p.b - p.r >= 0x40; };
  const Product products[] = {{"quorrel", "pies", dark}, {"quorrel", "dotGrid", dark}, {"skarrow", "regular", sky}};
  for (const Product& product : products) {
    for (auto [w, h] : {std::pair{1080, 2340}, std::pair{1080, 1920}, std::pair{1536, 2048}}) {
      SCOPED_TRACE(std::string(product.mode) + " at " + std::to_string(w) + "x" + std::to_string(h));
      testing_support::TestAppOptions o;
      o.flags = {true, product.gameId, product.mode, false};  // a release build: no debug bar over it
      o.runtime.device = true;                                // the splash fades out instead of going at once
      o.runtime.withRenderer = true;
      o.runtime.pixelWidth = w, o.runtime.pixelHeight = h;
      testing_support::TestApp app(o);
      app.start();  // no frame has run: the splash still covers the screen at full opacity
      ASSERT_TRUE(app.shell().splashScreenManager->group());
      const std::string path = app.documentsDir() + "/splash.png";
      ASSERT_TRUE(app.runtime().screenshot(path));
      SDL_Surface* shot = IMG_Load(path.c_str());
      ASSERT_TRUE(shot);
      SDL_LockSurface(shot);

      // A band of 5 % of the width on either side holds background only.
      const int band = w / 20;
      int strays = 0, firstStrayX = -1;
      for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; ++x) {
          if (x == band) x = w - band;
          if (!product.background(testing_support::pixelAt(shot, x, y))) {
            if (!strays++) firstStrayX = x;
          }
        }
      EXPECT_EQ(strays, 0) << "artwork cut at the screen's side, first at x " << firstStrayX;

      // The white wordmark is whole and wide: its ends lie clear of the band.
      int left = w, right = -1;
      for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; ++x) {
          const Pixel p = testing_support::pixelAt(shot, x, y);
          if (p.r >= 0xf4 && p.g >= 0xf4 && p.b >= 0xf4) left = std::min(left, x), right = std::max(right, x);
        }
      EXPECT_GT(left, band);
      EXPECT_LT(right, w - band);
      EXPECT_GT(right - left, 0.4 * 0.75 * h)
          << "no wordmark: the picture is 0.75 h wide, the wordmark near half of it";
      SDL_UnlockSurface(shot);
      SDL_FreeSurface(shot);
    }
  }
}

}  // namespace
