// The window's frame loop draws and presents only when what the screen shows changed (or the
// window asks for it), and tells its sleeping loop when the next frame is due. Runs on SDL's
// dummy video driver with the virtual clock.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/runtime.h"
#include "engine/app/windowLoop.h"

using namespace engine;

namespace {

struct Window : ::testing::Test {
  void SetUp() override {
    RuntimeOptions o;
    o.pixelWidth = 64, o.pixelHeight = 96;
    runtime = std::make_unique<Runtime>(o);
    WindowOptions w;
    w.width = 64, w.height = 96;
    std::string error;
    if (!loop.open(*runtime, w, error)) GTEST_SKIP() << "no window: " << error;
  }
  void TearDown() override {
    runtime.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // Runs frames; returns how many were presented.
  uint64_t frames(int n) {
    uint64_t before = loop.framesPresented();
    for (int i = 0; i < n; ++i) EXPECT_TRUE(loop.frame(*runtime));
    return loop.framesPresented() - before;
  }
  std::unique_ptr<Runtime> runtime;
  WindowLoop loop;
};

TEST_F(Window, StillScreenIsDrawnOnceAndMovingOneEveryFrame) {
  auto rect = newRect(runtime->stage(), 32, 48, 10, 10);
  EXPECT_EQ(frames(10), 1u) << "the first frame, then nothing changed";
  EXPECT_FALSE(runtime->wantsEveryFrame());
  EXPECT_FALSE(runtime->msUntilNextTimer());

  runtime->tween(rect, {.time = 100, .to = {{Prop::X, 40}}});
  EXPECT_TRUE(runtime->wantsEveryFrame());
  EXPECT_EQ(frames(6), 6u) << "every frame of the tween";
  EXPECT_EQ(frames(10), 0u) << "the tween ended";
  EXPECT_FALSE(runtime->wantsEveryFrame());

  struct Change {
    const char* what;
    std::function<void()> apply;
    bool shows;
  };
  auto hidden = newRect(runtime->stage(), 10, 10, 5, 5);
  hidden->isVisible = false;
  frames(1);
  const Change changes[] = {
      {"fill",
       [&] {
         rect->fill = {1, 0, 0, 1};
       },
       true},
      {"opacity", [&] { rect->alpha = 0.5; }, true},
      {"new object", [&] { newCircle(runtime->stage(), 32, 48, 3); }, true},
      {"stacking", [&] { rect->toFront(); }, true},
      {"text", [&] { newText(runtime->textMeasurer(), runtime->stage(), "a", 5, 5, "", 10)->text = "b"; }, true},
      {"mask moved", [&] { rect->mask->x = 2; }, true},
      {"inside a hidden object", [&] { hidden->x = 30; }, false},
      {"name", [&] { rect->name = "renamed"; }, false},
      {"set to the same value", [&] { rect->x = rect->x; }, false},
  };
  // A picture first met is decoded off the frame: the frame is drawn again once it is there.
  rect->mask = Mask{"m.png"};
  EXPECT_EQ(frames(1), 1u);
  runtime->renderer()->waitForPictures();
  EXPECT_EQ(frames(3), 1u) << "drawn again with the decoded picture, then nothing changed";
  for (const Change& c : changes) {
    c.apply();
    EXPECT_EQ(frames(2), c.shows ? 1u : 0u) << c.what;
  }
}

TEST_F(Window, ExposeAndResizeRedrawTheSameScreen) {
  newRect(runtime->stage(), 32, 48, 10, 10);
  frames(3);
  for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    EXPECT_EQ(frames(3), 1u) << int(event);
  }
}

TEST_F(Window, SleepingLoopWakesForTheNextTimer) {
  int fired = 0;
  runtime->timer(250, [&] { ++fired; });
  EXPECT_FALSE(runtime->wantsEveryFrame());
  ASSERT_TRUE(runtime->msUntilNextTimer());
  EXPECT_NEAR(*runtime->msUntilNextTimer(), 250, 1e-9);
  frames(6);
  EXPECT_NEAR(*runtime->msUntilNextTimer(), 250 - 6 * Runtime::kFrameMs, 1e-6);
  frames(10);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(runtime->msUntilNextTimer());
  int listened = 0;
  int id = runtime->addFrameListener([&](double) { ++listened; });
  EXPECT_TRUE(runtime->wantsEveryFrame());
  runtime->removeFrameListener(id);
  runtime->addFrameEndListener([&](double) { ++listened; });
  EXPECT_FALSE(runtime->wantsEveryFrame()) << "frame-end work keeps no loop awake";
  frames(2);
  EXPECT_EQ(listened, 2);
}

// The window is asked for with OpenGL first; a video driver that has none (SDL's dummy driver)
// still gets a window and a renderer.
TEST(WindowOpen, ADriverWithoutOpenGlStillGetsAWindow) {
  const char* driver = SDL_getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs on SDL's dummy video driver";
  {
    WindowLoop loop;  // outlives the runtime, whose renderer draws into its window
    RuntimeOptions o;
    o.pixelWidth = 64, o.pixelHeight = 96;
    Runtime runtime(o);
    WindowOptions w;
    w.width = 64, w.height = 96;
    std::string error;
    EXPECT_TRUE(loop.open(runtime, w, error)) << error;
    EXPECT_NE(runtime.renderer(), nullptr);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// F12 saves the frame in the screenshot folder, each press under a new name.
TEST(WindowScreenshots, F12SavesTheFrameUnderTheNextFreeName) {
  std::string pattern = (std::filesystem::temp_directory_path() / "f12-XXXXXX").string();
  const std::string folder = mkdtemp(pattern.data());
  { std::ofstream(folder + "/zolvane-1.png") << "kept"; }
  RuntimeOptions o;
  o.pixelWidth = 64, o.pixelHeight = 96;
  {
    WindowLoop loop;  // outlives the runtime, whose renderer draws into its window
    Runtime runtime(o);
    WindowOptions w;
    w.width = 64, w.height = 96;
    w.screenshotFolder = folder;
    std::string error;
    if (!loop.open(runtime, w, error)) GTEST_SKIP() << "no window: " << error;
    newRect(runtime.stage(), 32, 48, 10, 10);
    for (int press = 0; press < 2; ++press) {
      SDL_Event ev{};
      ev.type = SDL_KEYDOWN;
      ev.key.keysym.sym = SDLK_F12;
      ASSERT_EQ(SDL_PushEvent(&ev), 1);
      EXPECT_TRUE(loop.frame(runtime));
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  EXPECT_EQ(std::filesystem::file_size(folder + "/zolvane-1.png"), 4u) << "the older picture stays";
  for (const char* name : {"/zolvane-2.png", "/zolvane-3.png"}) {
    std::ifstream png(folder + name, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << name;
  }
  std::filesystem::remove_all(folder);
}

// A window whose renderer cannot be made is not left open, nor is the video it started.
TEST(WindowOpen, AWindowWithoutARendererIsClosedAgain) {
  RuntimeOptions o;
  o.pixelWidth = 64, o.pixelHeight = 96;
  Runtime runtime(o);
  WindowLoop loop;
  WindowOptions w;
  w.width = 64, w.height = 96;
  Uint32 made = 0;
  w.makeRenderer = [&made](SDL_Window* window) {
    made = SDL_GetWindowID(window);
    return std::unique_ptr<render::Renderer>();
  };
  std::string error;
  ASSERT_FALSE(loop.open(runtime, w, error));
  if (made == 0) GTEST_SKIP() << "no window: " << error;
  EXPECT_EQ(error, "no renderer for the window");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video subsystem open() started is quit again";
  EXPECT_EQ(SDL_GetWindowFromID(made), nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace
