// A new board in a real window, as a player meets it: the shipped game in an SDL window on a
// display (Xvfb with Mesa's GL under ctest's render_game_window_xvfb), the window renderer and the
// window's own frame loop, paced at 60 frames a second of real time (the decoders run on threads
// in real time). Every frame presented while the transition cover lifts off the board, and the
// first one without it, must already hold the board's centre piece, its preview and its
// empty-slice marks: read back before it is presented, it is matched against the same tree
// drawn by the headless renderer (which decodes everything first) with and without each part,
// seen through the cover, from the first frame whose cover lets a part be told from its absence.
// Once the board is still, each of those faint parts must add to the window's frame what it adds
// headless.
// Skips only without a display.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/windowLoop.h"
#include "engine/render/renderer.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/gameMain.h"
#include "shell/screens/screenManager.h"
#include "shell/ux/uxUtils.h"
#include "support/findObject.h"
#include "support/testApp.h"

namespace {

using testing_support::findNamed;

// A frame's pixels as 0xAARRGGBB.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  double channel(int x, int y, int c) const {
    return static_cast<double>((argb[static_cast<size_t>(y) * width + x] >> (16 - 8 * c)) & 0xff);
  }
};

// What the window's renderer drew, read back before it is presented.
Picture readBack(SDL_Renderer* r) {
  Picture p;
  SDL_GetRendererOutputSize(r, &p.width, &p.height);
  p.argb.resize(static_cast<size_t>(p.width) * p.height);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, p.argb.data(), p.width * 4) != 0) p.argb.clear();
  return p;
}

// The stage as the headless renderer draws it: every picture decoded first.
Picture drawnWhole(engine::render::Renderer& r, engine::Runtime& runtime) {
  r.drawFrame(*runtime.stage(), runtime.screen());
  // A name of this process's own: the suite may run in several checkouts at once.
  const std::string path = testing::TempDir() + "windowFirstFrame_whole_" + std::to_string(getpid()) + ".png";
  Picture p;
  if (!r.savePng(path)) return p;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  std::remove(path.c_str());
  if (!s) return p;
  p.width = s->w, p.height = s->h;
  p.argb.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    std::copy(row, row + p.width, p.argb.begin() + static_cast<ptrdiff_t>(y) * p.width);
  }
  SDL_FreeSurface(s);
  return p;
}

void savePicture(const Picture& p, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.argb.data()), p.width, p.height, 32,
                                                      p.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (s) IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

// A presented frame: its pixels and the cover over the board (opacity 0 once it is gone).
struct Presented {
  Picture picture;
  double coverAlpha = 0;
};

// The pixels of a part: where the board drawn whole and drawn without it differ plainly.
std::vector<std::pair<int, int>> partPixels(const Picture& whole, const Picture& without) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < whole.height; ++y) {
    for (int x = 0; x < whole.width; ++x) {
      double most = 0;
      for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(whole.channel(x, y, c) - without.channel(x, y, c)));
      if (most >= 6) out.push_back({x, y});
    }
  }
  return out;
}

// How much of a part a presented frame shows, from its pixels: 1 when they are those of the
// board drawn whole seen through the frame's cover, 0 when they are those of the board drawn
// without it (the least-squares fit between the two). A part drawn a little off, as a piece
// still settling into place, stays near 1; a missing one near 0. Also the part's contrast
// through the cover (the root mean square, 0-255), below which no frame can tell.
struct Presence {
  double shown = 0;
  double contrast = 0;
};
Presence presence(const Presented& seen, const Picture& whole, const Picture& without,
                  const std::vector<std::pair<int, int>>& pixels, const double cover[3]) {
  const double a = seen.coverAlpha;
  double fit = 0, norm = 0;
  for (const auto& [x, y] : pixels) {
    for (int c = 0; c < 3; ++c) {
      const double absent = a * cover[c] + (1 - a) * without.channel(x, y, c);
      const double step = (1 - a) * (whole.channel(x, y, c) - without.channel(x, y, c));
      fit += (seen.picture.channel(x, y, c) - absent) * step;
      norm += step * step;
    }
  }
  if (pixels.empty() || norm == 0) return {};
  return {fit / norm, std::sqrt(norm / (3.0 * static_cast<double>(pixels.size())))};
}

// What the checks look at, by the names of its objects: the slices of the centre piece and of
// the preview (masked pictures), and the empty-slice marks of every slot (masked shapes).
struct Part {
  const char* what;
  const char* within;  // the group they lie in; empty: anywhere on the screen
  const char* prefix;  // the start of their names
};
const Part kParts[] = {
    {"the centre piece", "middleGridObject", "gridPiece_"},
    {"the preview", "nextMiddleGridObject", "gridPiece_"},
    {"the empty-slice marks", "", "indicatorPiece_"},
};

void collect(const engine::DisplayObjectPtr& o, const std::string& prefix, std::vector<engine::DisplayObjectPtr>& out) {
  if (o->name.rfind(prefix, 0) == 0) out.push_back(o);
  for (const auto& c : o->children()) collect(c, prefix, out);
}

class WindowFirstFrame : public testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    testing_support::TestAppOptions o;
    o.flags.releaseBuild = true;  // no debug overlay over the board
    app_ = std::make_unique<testing_support::TestApp>(o);
    loop_ = std::make_unique<engine::WindowLoop>();
    std::string error;
    engine::WindowOptions w;
    w.width = 540, w.height = 960;
    ASSERT_TRUE(loop_->open(app_->runtime(), w, error)) << error;
    for (Uint32 id = 1; id < 256 && !window_; ++id) window_ = SDL_GetWindowFromID(id);
    ASSERT_TRUE(window_ && SDL_GetRenderer(window_));
    headless_ = engine::render::createHeadlessRenderer(
        app_->runtime().screen().pixelWidth, app_->runtime().screen().pixelHeight, app_->runtime().resourceDir());
    ASSERT_TRUE(headless_);
    loop_->onPhase = [this](engine::WindowLoop::Phase phase) {
      if (phase == engine::WindowLoop::Phase::Submitted) submitted();
    };
    app_->start();
    run(1000);
    app_->shell().screenManager->show("mainMenu", "test");
    run(500);
  }

  void TearDown() override {
    if (app_) app_->runtime().setRenderer(nullptr);  // before its window
    loop_.reset();
    headless_.reset();
    app_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }

  // Frames of the window loop for `ms`, each given its own 60th of a second of real time.
  void run(double ms) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    for (double t = 0; t < ms; t += engine::Runtime::kFrameMs) {
      const Uint64 started = SDL_GetPerformanceCounter();
      ASSERT_TRUE(loop_->frame(app_->runtime()));
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - started) * 1000.0 / freq;
      if (spent < engine::Runtime::kFrameMs) SDL_Delay(static_cast<Uint32>(engine::Runtime::kFrameMs - spent));
    }
  }

  // A drawn frame before it is presented: kept from the cover's first lifting on, to the first
  // frame without it.
  void submitted() {
    if (grabbing_) {
      latest_ = readBack(SDL_GetRenderer(window_));
      return;
    }
    if (!watching_ || (!seen_.empty() && seen_.back().coverAlpha == 0)) return;
    auto cover = findNamed(app_->shell().layers.top, "screenTransitionCover");
    const double alpha = cover && cover->isVisible ? cover->alpha : 0;
    if (alpha == 1) coverWasWhole_ = true;
    if (!coverWasWhole_ || alpha == 1) return;
    if (cover) coverColour_ = {cover->fill.r * 255, cover->fill.g * 255, cover->fill.b * 255};
    seen_.push_back({readBack(SDL_GetRenderer(window_)), alpha});
  }

  // The game screen through the transition, and every frame that shows the new board checked
  // against the board drawn whole, and drawn with each part left out.
  void comeIn(const std::string& label, bool restart) {
    SCOPED_TRACE(label);
    seen_.clear();
    coverWasWhole_ = false;
    watching_ = true;
    auto params = shell::makeScreenParams();
    params->levelId = 4;
    params->isRestart = restart;
    const uint64_t composedBefore = app_->runtime().renderer()->stats().maskCompositions;
    app_->shell().screenManager->transition("gameScreen", label, params);
    run(2000);
    watching_ = false;
    ASSERT_EQ(app_->shell().screenManager->getCurrentScreenName(), "gameScreen");
    // The same level again shows what the board before it showed: nothing is composed anew.
    if (restart) {
      EXPECT_EQ(app_->runtime().renderer()->stats().maskCompositions, composedBefore);
    }
    ASSERT_FALSE(seen_.empty()) << "no frame showed the new board";
    ASSERT_EQ(seen_.back().coverAlpha, 0) << "the cover never went";

    // The board is still by now: drawn whole, and without each part.
    auto screen = app_->shell().screenManager->getCurrentScreen();
    engine::Runtime& runtime = app_->runtime();
    const Picture whole = drawnWhole(*headless_, runtime);
    ASSERT_EQ(whole.width, seen_.back().picture.width);
    ASSERT_EQ(whole.height, seen_.back().picture.height);
    const double cover[3] = {coverColour_[0], coverColour_[1], coverColour_[2]};
    for (const Part& part : kParts) {
      SCOPED_TRACE(part.what);
      std::vector<engine::DisplayObjectPtr> objects;
      auto within = *part.within ? findNamed(screen, part.within) : screen;
      ASSERT_TRUE(within);
      collect(within, part.prefix, objects);
      ASSERT_FALSE(objects.empty());
      for (const auto& o : objects) {
        ASSERT_TRUE(o->isVisible);
        o->isVisible = false;
      }
      const Picture without = drawnWhole(*headless_, runtime);
      for (const auto& o : objects) o->isVisible = true;
      // The part shows plainly: the check could tell it missing.
      const std::vector<std::pair<int, int>> pixels = partPixels(whole, without);
      ASSERT_GE(pixels.size(), 200u);
      int checked = 0;
      for (size_t i = 0; i < seen_.size(); ++i) {
        const Presented& f = seen_[i];
        const Presence p = presence(f, whole, without, pixels, cover);
        if (p.contrast < 3) continue;  // the cover still hides it
        ++checked;
        EXPECT_GT(p.shown, 0.4) << "frame " << i << " of the lifting, the cover at opacity " << f.coverAlpha;
      }
      EXPECT_GE(checked, 3);
    }
  }

  std::unique_ptr<testing_support::TestApp> app_;
  std::unique_ptr<engine::WindowLoop> loop_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<engine::render::Renderer> headless_;
  bool watching_ = false, coverWasWhole_ = false;
  bool grabbing_ = false;  // every drawn frame kept in latest_
  Picture latest_;
  std::vector<double> coverColour_ = {0, 0, 0};
  std::vector<Presented> seen_;
};

// A still board drawn by the window's GPU path against the same tree drawn headless, part by
// part: the empty-slice marks (masked shapes in groups at a tenth of full opacity), the preview's
// slices (masked pictures at half size under the veil) and the veil over the preview (a plain
// rectangle in a scaled group). What each part adds to the window's frame (drawn
// with it and without it) must match what it adds headless: as strong (the least-squares fit of
// the one on the other), and neither darker nor lighter on average. The two rasterisers differ
// in ways this allows: the software one truncates every blend where GL rounds (a level, which at
// the marks' contrast of about nine levels is a tenth of it), and it puts an upright quad on
// whole pixels where GL samples pixel centres (an edge up to a pixel aside). With
// ZV_WINDOW_SHOTS set to a folder, the four pictures of each part are saved there.
TEST_F(WindowFirstFrame, AStillBoardDrawsItsPartsAsHeadlessDoes) {
  auto params = shell::makeScreenParams();
  params->levelId = 4;
  app_->shell().screenManager->transition("gameScreen", "still", params);
  grabbing_ = true;  // the latest frame drawn is the one the window shows
  run(2500);
  ASSERT_EQ(app_->shell().screenManager->getCurrentScreenName(), "gameScreen");
  auto screen = app_->shell().screenManager->getCurrentScreen();
  engine::Runtime& runtime = app_->runtime();
  auto windowNow = [this] {
    run(250);
    return latest_;
  };
  auto preview = findNamed(screen, "nextMiddleGridObject");
  ASSERT_TRUE(preview);
  std::vector<engine::DisplayObjectPtr> marks, slices, veil;
  collect(screen, "indicatorPiece_", marks);
  collect(preview, "gridPiece_", slices);
  for (const auto& c : preview->children()) {
    if (c->kind == engine::DisplayObject::Kind::Rect) veil.push_back(c);
  }
  // Each part with what is taken away while it is checked: the veil is seen over the disc and
  // the label, not over the slices.
  struct Checked {
    const char* what;
    std::vector<engine::DisplayObjectPtr>* objects;
    std::vector<engine::DisplayObjectPtr>* away;
  };
  std::vector<engine::DisplayObjectPtr> nothing;
  const Checked parts[] = {{"the empty-slice marks", &marks, &nothing},
                           {"the preview's slices", &slices, &nothing},
                           {"the preview's veil", &veil, &slices}};
  for (const Checked& part : parts) {
    SCOPED_TRACE(part.what);
    ASSERT_FALSE(part.objects->empty());
    for (const auto& o : *part.away) o->isVisible = false;
    const Picture windowWhole = windowNow();
    const Picture whole = drawnWhole(*headless_, runtime);
    for (const auto& o : *part.objects) o->isVisible = false;
    const Picture windowWithout = windowNow();
    const Picture without = drawnWhole(*headless_, runtime);
    for (const auto& o : *part.objects) o->isVisible = true;
    for (const auto& o : *part.away) o->isVisible = true;
    ASSERT_EQ(whole.width, windowWhole.width);
    ASSERT_EQ(whole.height, windowWhole.height);
    ASSERT_EQ(whole.width, windowWithout.width);
    if (const char* dir = std::getenv("ZV_WINDOW_SHOTS")) {
      const std::string n = std::string(dir) + "/" + std::to_string(&part - parts);
      savePicture(windowWhole, n + "_window.png"), savePicture(whole, n + "_headless.png");
      savePicture(windowWithout, n + "_windowWithout.png"), savePicture(without, n + "_headlessWithout.png");
    }
    const std::vector<std::pair<int, int>> pixels = partPixels(whole, without);
    ASSERT_GE(pixels.size(), 200u);
    // What the part adds in each path, fitted one on the other; and how much darker or lighter
    // the window draws it on average (a pixel drawn half a pixel aside is lighter on one side
    // of an edge and darker on the other: the two cancel, a dark fringe does not).
    double fit = 0, norm = 0, lean = 0;
    for (const auto& [x, y] : pixels) {
      for (int c = 0; c < 3; ++c) {
        const double headless = whole.channel(x, y, c) - without.channel(x, y, c);
        const double window = windowWhole.channel(x, y, c) - windowWithout.channel(x, y, c);
        fit += window * headless, norm += headless * headless, lean += window - headless;
      }
    }
    const double contrast = std::sqrt(norm / (3.0 * static_cast<double>(pixels.size())));
    const double shown = norm > 0 ? fit / norm : 0;
    lean /= 3.0 * static_cast<double>(pixels.size());
    std::printf("%s: %zu pixels, contrast %.2f, shown %.3f, lean %.2f\n", part.what, pixels.size(), contrast, shown,
                lean);
    // The two rasterisers round a blend differently by up to a level, and a label may stand a
    // pixel aside.
    EXPECT_NEAR(shown, 1.0, std::max(0.1, 1.5 / contrast));
    EXPECT_LE(std::abs(lean), 1.5);
  }
}

// A level played in the window as soon as each piece is handed out, so that pieces fly while
// they still grow in (past their size at rest): once the cover is gone, no frame of play composes
// a masked picture or switches render targets, whichever slices the pieces, their previews and
// their flights show. Everything was readied behind the cover.
TEST_F(WindowFirstFrame, PlayComposesNothingOnceTheCoverIsGone) {
  auto params = shell::makeScreenParams();
  params->levelId = 4;
  app_->shell().screenManager->transition("gameScreen", "play", params);
  run(2000);
  shell::Shell& shell = app_->shell();
  ASSERT_EQ(shell.screenManager->getCurrentScreenName(), "gameScreen");
  auto& game = *shell.gameIncludeManager->include<quorrel::GameMain>(quorrel::GameMain::kName);
  auto& input = *shell.gameIncludeManager->include<quorrel::GridInputManager>(quorrel::GridInputManager::kName);
  engine::Runtime& runtime = app_->runtime();
  const quorrel::Board* board = game.currentBoard().get();
  ASSERT_TRUE(board && board->isActive);
  auto inPlay = [&] {
    return game.currentBoard().get() == board && board->isActive && !shell.screenManager->getCurrentOverlay() &&
           !findNamed(shell.layers.top, "screenTransitionCover");
  };
  ASSERT_TRUE(inPlay());
  const engine::render::Renderer::Stats before = runtime.renderer()->stats();
  int placed = 0;
  for (int frames = 0; frames < 60 * 30 && placed < 16 && inPlay(); ++frames) {
    const quorrel::MiddleGridObjectPtr piece = board->currentMiddleGridObject;
    if (!piece || shell.uxUtils->isTouchBlocked()) {
      run(engine::Runtime::kFrameMs);
      continue;
    }
    const quorrel::SideGridObject* slot = nullptr;
    for (const auto& s : board->sideGridObjects) {
      if (input.canPlaceGridObject(*board, *piece, *s)) {
        slot = s.get();
        break;
      }
    }
    ASSERT_TRUE(slot);
    const engine::Bounds b = slot->view->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    runtime.touch(engine::TouchEvent::Phase::Began, x, y);
    run(engine::Runtime::kFrameMs);
    runtime.touch(engine::TouchEvent::Phase::Ended, x, y);
    run(engine::Runtime::kFrameMs);
    ++placed;
    // The piece handed out next arrives with the round's end: waited for above.
    while (inPlay() && board->currentMiddleGridObject == piece && frames++ < 60 * 30) run(engine::Runtime::kFrameMs);
  }
  const engine::render::Renderer::Stats after = runtime.renderer()->stats();
  // Enough of a level: every slice position shown by a piece, most of them in flight.
  EXPECT_GE(placed, 8);
  EXPECT_GT(after.frames, before.frames);
  EXPECT_EQ(after.maskCompositions, before.maskCompositions);
  EXPECT_EQ(after.targetSwitches, before.targetSwitches);
}

// From the menu to a level's board, then the same level again (its pictures already decoded).
// The restart composes nothing: every slice its pieces may show was readied behind the first
// board's cover, whichever piece the restart hands out.
TEST_F(WindowFirstFrame, ANewBoardAndItsRestartShowTheirPiecesFromTheFirstVisibleFrame) {
  comeIn("new", false);
  comeIn("restart", true);
}

}  // namespace
