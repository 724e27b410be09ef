// A new screen behind the transition cover is revealed only once the renderer says a frame would
// show it whole (its pictures decoded and uploaded, its masks composed), and at the latest a
// second past the cover's own time, so that a slow device never hangs on it. Meanwhile touch
// stays blocked. Without a renderer (headless) the cover keeps its timeline to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/gameMain.h"
#include "shell/screens/screenManager.h"
#include "support/findObject.h"
#include "support/testApp.h"

namespace {

using engine::DisplayObject;

// A window's renderer as the screens meet it: `prepare` answers false a given number of times
// (never true when negative), and remembers what the subtree it was asked about held.
struct ReadyingRenderer : engine::render::Renderer {
  // A text as a renderer rasterises it.
  static std::string textKey(const DisplayObject& o) {
    return o.text + "|" + o.font + "|" + std::to_string(o.fontSize) + "|" + std::to_string(o.wrapWidth);
  }
  std::vector<std::set<std::string>> textsAsked;  // the texts under each subtree asked about
  // The asks below count only subtrees on the stage.
  int falseAnswers = 0;
  int asked = 0;
  bool answeredReady = false;
  std::set<std::string> namesWhenAsked;
  const DisplayObject* root = nullptr;
  std::vector<std::string> missing;

  bool prepare(const DisplayObject& r) override {
    std::set<std::string> texts;
    std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
      if (!o.name.empty()) namesWhenAsked.insert(o.name);
      if (o.kind == DisplayObject::Kind::Text) texts.insert(textKey(o));
      for (const auto& c : o.children()) walk(*c);
    };
    std::set<std::string> names;
    std::swap(names, namesWhenAsked);
    walk(r);
    textsAsked.push_back(texts);
    // Parts built apart from the stage (readied ahead of a screen): always ready, and not counted
    // among the asks about the screens shown.
    if (!r.isOnStage()) {
      std::swap(names, namesWhenAsked);
      return true;
    }
    ++asked;
    root = &r;
    if (falseAnswers < 0) return false;
    if (falseAnswers > 0) {
      --falseAnswers;
      return false;
    }
    answeredReady = true;
    return true;
  }
  void preload(const std::string& name, bool asMask) override { preloaded.push_back({name, asMask}); }
  std::vector<std::pair<std::string, bool>> preloaded;
  void drawFrame(const DisplayObject&, const engine::ScreenMetrics&) override {}
  void present() override {}
  bool savePng(const std::string&) override { return false; }
  std::string captureScreen(const DisplayObject&, const engine::ScreenMetrics&) override { return {}; }
  int pixelWidth() const override { return 375; }
  int pixelHeight() const override { return 667; }
  void resize(int, int) override {}
  const std::vector<std::string>& missingFiles() const override { return missing; }
  Stats stats() const override { return {}; }
};

// One frame of a transition as the player sees it.
struct Seen {
  double cover;  // the cover's opacity; -1 once it is gone
  bool touchBlocked;
  bool ready;  // the renderer had said the new screen is ready
};

struct Watched {
  std::vector<Seen> frames;
  int asked = 0;                        // prepare calls
  bool askedAboutTheNewScreen = false;  // the last one was about the screen shown at the end
  std::set<std::string> namesWhenAsked;
};

// From the menu, a transition to a level's board, watched frame by frame for 1.6 s.
// `falseAnswers` unset: no renderer at all.
Watched transitionToABoard(std::optional<int> falseAnswers) {
  testing_support::TestAppOptions o;
  o.flags.releaseBuild = true;  // no debug overlay: nothing but the screens changes the tree
  testing_support::TestApp app(o);
  Watched run;
  ReadyingRenderer* renderer = nullptr;
  if (falseAnswers) {
    auto r = std::make_unique<ReadyingRenderer>();
    renderer = r.get();
    app.runtime().setRenderer(std::move(r));
  }
  app.start();
  auto& screens = *app.shell().screenManager;
  screens.show("mainMenu", "test");
  app.wait(500);
  auto params = shell::makeScreenParams();
  params->levelId = 4;
  if (renderer) {
    renderer->falseAnswers = *falseAnswers;
    renderer->asked = 0;
    renderer->answeredReady = false;
  }
  screens.transition("gameScreen", "test", params);
  const auto& top = app.shell().layers.top;
  for (int i = 0; i < 96; ++i) {
    app.wait(engine::Runtime::kFrameMs);
    auto cover = testing_support::findNamed(top, "screenTransitionCover");
    run.frames.push_back(
        {cover ? cover->alpha : -1, app.shell().uxUtils->isTouchBlocked(), renderer && renderer->answeredReady});
  }
  if (renderer) {
    run.asked = renderer->asked;
    run.askedAboutTheNewScreen = renderer->root == screens.getCurrentScreen().get();
    run.namesWhenAsked = renderer->namesWhenAsked;
  }
  return run;
}

// The first frame at which the cover is below full opacity after having been full.
int firstLifting(const Watched& run) {
  bool wasFull = false;
  for (size_t i = 0; i < run.frames.size(); ++i) {
    if (run.frames[i].cover == 1) wasFull = true;
    if (wasFull && run.frames[i].cover < 1) return static_cast<int>(i);
  }
  return -1;
}

TEST(Reveal, ARendererReadyAtOnceKeepsTheCoversOwnTimeline) {
  Watched plain = transitionToABoard(std::nullopt);
  Watched ready = transitionToABoard(0);
  ASSERT_EQ(plain.frames.size(), ready.frames.size());
  for (size_t i = 0; i < plain.frames.size(); ++i) {
    EXPECT_EQ(plain.frames[i].cover, ready.frames[i].cover) << "frame " << i;
    EXPECT_EQ(plain.frames[i].touchBlocked, ready.frames[i].touchBlocked) << "frame " << i;
  }
  // 180 ms: the cover begins to lift; 330 ms: it is gone.
  EXPECT_EQ(firstLifting(plain), 10);
  EXPECT_EQ(plain.frames[20].cover, -1);
  EXPECT_EQ(ready.asked, 1) << "asked once, at the swap";
}

TEST(Reveal, TheCoverStaysUpUntilTheNewBoardIsReadyOrTheCapIsReached) {
  struct Case {
    int falseAnswers;
    bool byCap;
  };
  for (const Case c : {Case{20, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.falseAnswers);
    Watched run = transitionToABoard(c.falseAnswers);
    const int lift = firstLifting(run);
    ASSERT_GT(lift, 0) << "the cover lifts in the end";
    // Until then the cover is whole from its fade-in on, and nothing can be touched.
    for (int i = 9; i < lift; ++i) {
      EXPECT_EQ(run.frames[i].cover, 1) << "frame " << i;
      EXPECT_TRUE(run.frames[i].touchBlocked) << "frame " << i;
    }
    if (c.byCap) {
      EXPECT_FALSE(run.frames[lift].ready);
      // The cover would have begun to lift at 180 ms; the cap holds it a second longer.
      const double liftMs = (lift + 1) * engine::Runtime::kFrameMs;
      EXPECT_NEAR(liftMs, 180 + shell::ScreenManager::kRevealCapMs, 2 * engine::Runtime::kFrameMs);
    } else {
      // Asked at the swap (frame 9) and from then on once a frame: ready at the 21st answer.
      EXPECT_FALSE(run.frames[lift - 2].ready);
      EXPECT_TRUE(run.frames[lift - 1].ready);
      EXPECT_EQ(run.asked, 21);
    }
    // It fades out over its usual 150 ms, and touch comes back.
    EXPECT_EQ(run.frames[lift + 10].cover, -1);
    EXPECT_FALSE(run.frames[lift + 10].touchBlocked);
    // What was readied is the new screen with the whole board in it: its centre piece, its
    // preview, its slots and their empty-slice marks.
    EXPECT_TRUE(run.askedAboutTheNewScreen);
    for (const char* name : {"board", "middleGridObject", "nextMiddleGridObject", "sideGridObject_1",
                             "sideGridObject_6", "indicatorPiece_1", "indicatorPiece_6"}) {
      EXPECT_TRUE(run.namesWhenAsked.count(name)) << name;
    }
  }
}

// Starts `app` with a ReadyingRenderer and shows level 2's board (a restart of it when
// `restart`), without waiting for it; returns the renderer.
ReadyingRenderer* showLevelTwo(testing_support::TestApp& app, bool restart = false) {
  auto r = std::make_unique<ReadyingRenderer>();
  ReadyingRenderer* renderer = r.get();
  app.runtime().setRenderer(std::move(r));
  app.start();
  auto params = shell::makeScreenParams();
  params->levelId = 2;
  if (restart) params->isRestart = true;
  app.shell().screenManager->show("gameScreen", "test", params);
  return renderer;
}

// The game-over screen's countdown mask is asked for while the loss overlay plays, so that it is
// decoded before the game-over screen's first frame; a continued attempt, which has no game-over
// screen, asks for nothing.
TEST(Reveal, TheGameOverMaskIsReadiedWhileTheLossOverlayPlays) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart);
    testing_support::TestApp app;
    ReadyingRenderer* renderer = showLevelTwo(app, restart);
    app.wait(500);
    auto board = testing_support::gameModule<quorrel::GameMain>(app.shell()).currentBoard();
    ASSERT_TRUE(board);
    renderer->preloaded.clear();
    testing_support::gameModule<quorrel::BoardManager>(app.shell()).die(*board);
    const std::pair<std::string, bool> mask{"images/large/misc/mask.png", true};
    const bool asked =
        std::find(renderer->preloaded.begin(), renderer->preloaded.end(), mask) != renderer->preloaded.end();
    EXPECT_EQ(asked, !restart);
    EXPECT_NE(app.shell().screenManager->getCurrentScreenName(), "gameOver") << "asked before the screen exists";
  }
}

// While the loss overlay plays, the game-over screen's opening texts (its headline, the
// countdown's first number, "continue!") are readied one a frame, once the overlay's own first
// frames are past, each as the screen then shows
// it (same text, font and size), and nothing more is asked once the screen is there.
TEST(Reveal, TheGameOverTextsAreReadiedOneAFrameBeforeTheScreen) {
  testing_support::TestApp app;
  ReadyingRenderer* renderer = showLevelTwo(app);
  auto& screens = *app.shell().screenManager;
  app.wait(500);
  auto board = testing_support::gameModule<quorrel::GameMain>(app.shell()).currentBoard();
  ASSERT_TRUE(board);
  renderer->textsAsked.clear();
  const int onStageAsks = renderer->asked;
  testing_support::gameModule<quorrel::BoardManager>(app.shell()).die(*board);
  std::vector<size_t> askedByFrame;
  for (int i = 0; i < 4 + shell::ScreenManager::kAheadDelayFrames; ++i) {
    app.wait(engine::Runtime::kFrameMs);
    askedByFrame.push_back(renderer->textsAsked.size());
  }
  std::vector<size_t> expected(shell::ScreenManager::kAheadDelayFrames, 0);
  expected.insert(expected.end(), {1, 2, 3, 3});
  EXPECT_EQ(askedByFrame, expected) << "from a few frames on, one part a frame, three parts";
  EXPECT_EQ(renderer->asked, onStageAsks) << "the parts are made off the display";
  std::set<std::string> ahead;
  for (const auto& texts : renderer->textsAsked) ahead.insert(texts.begin(), texts.end());
  for (int i = 0; i < 600 && screens.getCurrentScreenName() != "gameOver"; ++i) app.wait(engine::Runtime::kFrameMs);
  ASSERT_EQ(screens.getCurrentScreenName(), "gameOver");
  // What the screen's first frame shows of texts: those not hidden or transparent.
  std::set<std::string> shown;
  std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
    if (!o.isVisible || !(o.alpha > 0)) return;
    if (o.kind == DisplayObject::Kind::Text) shown.insert(ReadyingRenderer::textKey(o));
    for (const auto& c : o.children()) walk(*c);
  };
  walk(*screens.getCurrentScreen());
  EXPECT_EQ(ahead, shown);
  EXPECT_EQ(ahead.size(), 3u);
  const size_t asked = renderer->textsAsked.size();
  app.wait(500);
  EXPECT_EQ(renderer->textsAsked.size(), asked) << "nothing is readied ahead once the screen is there";
}

// From a board's start on, the pause menu's headline and plain buttons are readied at their size
// at rest (the menu grows them into it), each as the menu shows it.
TEST(Reveal, ThePauseMenuTextsAreReadiedWhileABoardIsPlayed) {
  testing_support::TestApp app;
  ReadyingRenderer* renderer = showLevelTwo(app);
  auto& screens = *app.shell().screenManager;
  const int onStageAsks = renderer->asked;
  app.wait(500);
  std::set<std::string> ahead;
  for (const auto& texts : renderer->textsAsked) ahead.insert(texts.begin(), texts.end());
  EXPECT_EQ(renderer->asked, onStageAsks) << "the parts are made off the display";
  screens.showAsOverlay("pauseMenu", "test");
  std::set<std::string> shown;
  std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& o) {
    if (o.kind == DisplayObject::Kind::Text) shown.insert(ReadyingRenderer::textKey(o));
    if (o.name == "toggleSound") return;  // its text follows the setting
    for (const auto& c : o.children()) walk(*c);
  };
  walk(*screens.getCurrentOverlay());
  EXPECT_EQ(shown.size(), 4u);
  for (const auto& text : shown) EXPECT_TRUE(ahead.count(text)) << text;
}

}  // namespace
