// The back key (Escape on the desktop) and a change of the screen's shape (a resized window, a
// full-screen switch), in process on the virtual clock.
#include <gtest/gtest.h>

#include "support/findObject.h"
#include "support/testApp.h"

namespace {

using engine::DisplayObjectPtr;

using testing_support::findId;
using testing_support::findNamed;

// Holds one freshly started app per test, since gtest builds a new fixture for each, so the event
// counts one test reads are not raised by another. Tests drive the app through the helpers and
// then let virtual time pass with wait() before they look at the result.
class DesktopKeys : public ::testing::Test {
 protected:
  DesktopKeys() : app_(options()) {
    app_.start();
    app_.wait(1000);
  }
  // Static because the constructor calls it to build app_, before that member exists. The size is
  // exactly twice the 320 by 568 canvas that visible() measures from.
  static testing_support::TestAppOptions options() {
    testing_support::TestAppOptions o;
    o.runtime.pixelWidth = 640;
    o.runtime.pixelHeight = 1136;
    return o;
  }
  shell::Shell& shell() { return app_.shell(); }
  shell::ScreenManager& screens() { return *app_.shell().screenManager; }
  // Passes on whether the press was taken: the tests expect false where nothing may close or
  // pause.
  bool back() { return app_.runtime().systemEvents().back(); }
  // An event that has no number stored reads as 0, so a test can compare with 0 without checking
  // first.
  double count(const std::string& gameEvent) { return shell().data->getNumber("gameEvent", gameEvent).value_or(0); }
  void showMenu() {
    screens().show("mainMenu", "test");
    app_.wait(500);
  }
  // A numbered level in play, past its start-up.
  void playLevel() {
    screens().show("gameScreen", "test");
    app_.wait(1500);
  }
  // Taps the middle of the object's bounds, then waits for whatever the tap opens. The object must
  // not be null.
  void tapCentreOf(const DisplayObjectPtr& object) {
    engine::Bounds b = object->contentBounds();
    app_.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    app_.wait(500);
  }

  testing_support::TestApp app_;
};

TEST_F(DesktopKeys, BackPausesALevelAndResumesItFromThePauseMenu) {
  playLevel();
  // The pointer is kept, not just the name, so that a rebuilt board would fail the comparison
  // after the pause.
  DisplayObjectPtr board = findNamed(screens().getCurrentScreen(), "board");
  ASSERT_TRUE(board);

  EXPECT_TRUE(back());
  app_.wait(300);
  EXPECT_EQ(screens().getCurrentOverlayName(), "pauseMenu");
  EXPECT_EQ(count("pause"), 1);

  EXPECT_TRUE(back());
  app_.wait(300);
  EXPECT_FALSE(screens().getCurrentOverlay());
  EXPECT_EQ(count("unpause"), 1);
  // The same level goes on.
  EXPECT_EQ(findNamed(screens().getCurrentScreen(), "board"), board);
  EXPECT_TRUE(board->isOnStage());
}

TEST_F(DesktopKeys, BackLeavesTheArchiveAndDoesNothingOnTheMenu) {
  showMenu();
  DisplayObjectPtr menu = screens().getCurrentScreen();
  EXPECT_FALSE(back()) << "the main menu has no back action";
  EXPECT_EQ(screens().getCurrentScreen(), menu);
  EXPECT_FALSE(screens().getCurrentOverlay());

  // The archive opens as an overlay, so the menu stays the current screen beneath it and must be
  // the same object once the archive closes.
  tapCentreOf(findId(menu, "dailyArchive"));
  ASSERT_EQ(screens().getCurrentOverlayName(), "dailyArchive");
  EXPECT_TRUE(back());
  app_.wait(300);
  EXPECT_FALSE(screens().getCurrentOverlay());
  EXPECT_EQ(screens().getCurrentScreen(), menu);
  EXPECT_TRUE(menu->isOnStage());
}

TEST_F(DesktopKeys, BackClosesTheNewestPopupFirst) {
  playLevel();
  ASSERT_TRUE(back());
  app_.wait(300);
  ASSERT_EQ(screens().getCurrentOverlayName(), "pauseMenu");
  // Two things can now close, the pause menu and this picture over it; one press may take only the
  // upper one, so no unpause is counted yet.
  DisplayObjectPtr picture = shell().popupManager->showImagePopup(nullptr, "tutorial", 1031.4, 964.8);
  app_.wait(300);
  ASSERT_TRUE(picture->isOnStage());

  EXPECT_TRUE(back());
  app_.wait(300);
  EXPECT_FALSE(picture->isOnStage());
  EXPECT_EQ(screens().getCurrentOverlayName(), "pauseMenu") << "only the popup closed";
  EXPECT_EQ(count("unpause"), 0);

  // A popup without a close of its own stays; the overlay beneath closes instead.
  shell::PopupOptions fixed;
  fixed.hasCloseButton = false;
  shell::PopupPtr popup = shell().popupManager->showPopup("fixed", fixed);
  // The press still counts as taken, because the pause menu closes even though the popup stays.
  EXPECT_TRUE(back());
  app_.wait(300);
  EXPECT_TRUE(popup->root->isOnStage());
  EXPECT_FALSE(screens().getCurrentOverlay());
}

TEST_F(DesktopKeys, BackDoesNothingWhileAScreenChangeBlocksTouch) {
  showMenu();
  screens().transition("gameScreen", "test");
  // Short enough to land inside the transition, which is still blocking touch.
  app_.wait(50);
  EXPECT_FALSE(back());
  app_.wait(1500);
  EXPECT_EQ(screens().getCurrentScreenName(), "gameScreen");
  EXPECT_FALSE(screens().getCurrentOverlay());
  // Checked after the transition has ended, so a press kept back and applied late would show up
  // here as a pause.
  EXPECT_EQ(count("pause"), 0);
}

// A new screen shape: the corner buttons keep their 20 units from the new visible corners, the
// backdrops cover the new visible screen, and what the screen shows stays as it was.
struct Shape {
  int pixelWidth, pixelHeight;
};

// Runs each test once per Shape. The screens are built at the fixture's starting size and only
// then resized, so what is tested is the change of layout and not a first layout.
class Relayout : public DesktopKeys, public ::testing::WithParamInterface<Shape> {
 protected:
  void resize() {
    app_.runtime().setScreenSize(GetParam().pixelWidth, GetParam().pixelHeight);
    app_.wait(100);
  }
  // The visible screen in canvas coordinates.
  engine::Bounds visible() {
    const auto& s = app_.runtime().screen();
    // The gutters are what shows beyond the canvas, equal on opposite sides: a left gutter of 10
    // gives x from -10 to 330.
    return {-s.gutterLeft(), -s.gutterTop(), 320 + s.gutterLeft(), 568 + s.gutterTop()};
  }
  // The object may reach past the screen but may fall short by no more than half a unit. A null
  // object ends this helper only, and the calling test goes on.
  void expectCovers(const DisplayObjectPtr& object) {
    ASSERT_TRUE(object);
    const engine::Bounds b = object->contentBounds(), v = visible();
    EXPECT_LE(b.xMin, v.xMin + 0.5) << object->name;
    EXPECT_GE(b.xMax, v.xMax - 0.5) << object->name;
    EXPECT_LE(b.yMin, v.yMin + 0.5) << object->name;
    EXPECT_GE(b.yMax, v.yMax - 0.5) << object->name;
  }
};

TEST_P(Relayout, TheMenuFollowsTheNewShape) {
  showMenu();
  DisplayObjectPtr menu = screens().getCurrentScreen();
  DisplayObjectPtr play = findId(menu, "play");
  DisplayObjectPtr archive = findId(menu, "dailyArchive");
  ASSERT_TRUE(play && archive);
  resize();

  EXPECT_EQ(screens().getCurrentScreen(), menu);
  EXPECT_EQ(findId(menu, "play"), play);
  const engine::Bounds b = archive->contentBounds(), v = visible();
  // The right edge is measured from the visible edge, not the canvas: with a gutter of 10 it
  // belongs at 330 - 20 = 310.
  EXPECT_NEAR(b.xMax, v.xMax - 20, 1.0);
  EXPECT_NEAR(b.yMin, v.yMin + 20, 1.0);
  expectCovers(findNamed(menu, "menuBackground"));
  expectCovers(findNamed(menu, "dotPattern"));
  // Still beneath the buttons.
  EXPECT_EQ(menu->children()[0]->name, "menuBackground");
  EXPECT_EQ(menu->children()[1]->name, "dotPattern");
}

TEST_P(Relayout, ALevelKeepsItsStateAndItsPauseButtonInTheCorner) {
  playLevel();
  DisplayObjectPtr screen = screens().getCurrentScreen();
  DisplayObjectPtr board = findNamed(screen, "board");
  ASSERT_TRUE(board);
  // Compared after the resize, so a backdrop added again without removing the old one would be
  // noticed.
  const size_t parts = board->numChildren();
  resize();

  EXPECT_EQ(findNamed(screens().getCurrentScreen(), "board"), board);
  EXPECT_EQ(board->numChildren(), parts);
  // Looked up after the resize, so unlike the board the button may be a new object; only its place
  // counts.
  DisplayObjectPtr pause = findId(screen, "pause");
  ASSERT_TRUE(pause);
  const engine::Bounds b = pause->contentBounds(), v = visible();
  EXPECT_NEAR(b.xMin, v.xMin + 20, 1.0);
  EXPECT_NEAR(b.yMin, v.yMin + 20, 1.0);
  expectCovers(board->children()[0]);

  // The pause menu's backdrop, made on the new shape, and kept on it by a second change.
  ASSERT_TRUE(back());
  app_.wait(300);
  // Back to the starting size, which differs from every Shape in the list, so this is always a
  // real change. expectCovers then measures against the restored size.
  app_.runtime().setScreenSize(640, 1136);
  app_.wait(100);
  expectCovers(findNamed(screens().getCurrentOverlay(), "overlayBackdrop"));
}

TEST_P(Relayout, TheGameOverScreenKeepsItsHeadlineAndShade) {
  screens().show("gameOver", "test");
  app_.wait(600);
  DisplayObjectPtr screen = screens().getCurrentScreen();
  resize();
  const engine::Bounds headline = findNamed(screen, "headline")->contentBounds();
  EXPECT_NEAR(headline.yMin, visible().yMin + 40, 1.0);
  expectCovers(findNamed(screen, "gameOverDark"));
  expectCovers(findNamed(screen, "gameOverBackground"));
}

TEST_P(Relayout, TheFlyingGamesScoresStayInTheTopCorners) {
  testing_support::TestAppOptions o = options();
  o.flags = {false, "skarrow", "regular", false};
  testing_support::TestApp flying(o);
  flying.start();
  flying.wait(500);
  flying.runtime().setScreenSize(GetParam().pixelWidth, GetParam().pixelHeight);
  flying.wait(100);
  // The corners are worked out from this second app's own screen, as visible() reads that of app_.
  const auto& s = flying.runtime().screen();
  DisplayObjectPtr menu = flying.shell().screenManager->getCurrentScreen();
  const engine::Bounds score = findNamed(menu, "hudScore")->contentBounds();
  const engine::Bounds level = findNamed(menu, "hudLevel")->contentBounds();
  EXPECT_NEAR(score.xMin, -s.gutterLeft() + 20, 1.0);
  EXPECT_NEAR(level.xMax, 320 + s.gutterLeft() - 20, 1.0);
  EXPECT_NEAR(level.yMin, -s.gutterTop() + 20, 1.0);
  expectCovers(findNamed(menu, "firstBackground"));
}

// One shape is narrower for its height than the starting size and two are wider, one of them
// landscape, so gutters are tried in both directions.
INSTANTIATE_TEST_SUITE_P(Screens, Relayout, ::testing::Values(Shape{1136, 640}, Shape{1080, 2400}, Shape{1536, 2048}),
                         [](const auto& info) {
                           // Gives names such as 1136x640. They must be unique and hold only
                           // letters, digits and underscores, so two equal shapes would clash.
                           return std::to_string(info.param.pixelWidth) + "x" + std::to_string(info.param.pixelHeight);
                         });

}  // namespace
