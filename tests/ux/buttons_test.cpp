#include <gtest/gtest.h>

#include "shell/ux/buttonClass.h"
#include "shell/ux/buttonFunctions.h"
#include "uxTestSupport.h"

using Phase = engine::TouchEvent::Phase;
using shell::ButtonClass;
using shell::ButtonExtraOptions;
using ux_test::contains;

namespace {

engine::Color rgb(double r, double g, double b, double a = 1) {
  return {static_cast<float>(r / 255), static_cast<float>(g / 255), static_cast<float>(b / 255), static_cast<float>(a)};
}

class ButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ux_test::startSettled(app);
    screen = engine::newGroup(app.shell().layers.mg);
    auto& h = functions().hooks;
    h.trackEvent = [this](const shell::AnalyticsEvent& e) {
      events.push_back(e.category.value_or("") + "/" + e.name.value_or("") + (e.isDetailed ? "/detailed" : ""));
    };
    // Record what the actions ask of the screens and the game.
    h.dispatchGameEvent = [this](const std::string& n) { calls.push_back("dispatch " + n); };
    h.transition = [this](const std::string& s, const std::string& e, std::shared_ptr<shell::ScreenParams> p) {
      lastParams = p;
      calls.push_back("transition " + s + " " + e + (p ? " params" : ""));
    };
    h.showAsOverlay = [this](const std::string& s, const std::string& e, auto p, bool noTap, double a) {
      calls.push_back("overlay " + s + " " + e + (p ? " params" : "") + (noTap ? " noTap " : " tap ") +
                      std::to_string(a).substr(0, 3));
    };
    h.hideCurrentOverlay = [this](const std::string& e) { calls.push_back("hideOverlay " + e); };
    h.hideButtons = [this](const engine::DisplayObjectPtr& p) { calls.push_back(p == screen ? "hideButtons" : "?"); };
    h.stopTimer = [this](const engine::DisplayObjectPtr& p) { calls.push_back(p == screen ? "stopTimer" : "?"); };
    h.getCurrentDailyPuzzleId = [] { return int64_t{7}; };
    h.showRewardedWithLoader = [this](const std::string& placement, auto onComplete, auto onFailed, auto onSkipped,
                                      bool preload) {
      calls.push_back("rewarded " + placement + (preload ? " preload" : ""));
      rewarded = {onComplete, onFailed, onSkipped};
    };
  }
  ButtonClass& buttons() { return *app.shell().buttonClass; }
  shell::ButtonFunctions& functions() { return *app.shell().buttonFunctions; }
  void press(const engine::DisplayObjectPtr& button) {
    auto b = button->contentBounds();
    app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  testing_support::TestApp app;
  engine::DisplayObjectPtr screen;
  std::vector<std::string> events, calls;
  std::shared_ptr<shell::ScreenParams> lastParams;
  std::vector<shell::ButtonFunctions::RewardedCallback> rewarded;
};

TEST(ButtonOptions, Types) {
  struct Case {
    const char* type;
    double w, h;
    bool text;
  };
  for (const Case& c : {Case{"play", 132, 132, true}, Case{"text", 220, 50, true}, Case{"pause", 28, 28, false},
                        Case{"small", 50, 50, true}, Case{"whatever", 50, 50, true}}) {
    auto o = ButtonClass::getButtonOptions(c.type);
    EXPECT_EQ(o.width, c.w) << c.type;
    EXPECT_EQ(o.height, c.h) << c.type;
    EXPECT_EQ(o.hasText, c.text) << c.type;
  }
}

TEST_F(ButtonsTest, LayersOfEachType) {
  struct Case {
    const char* id;
    const char* type;
    bool pill;
    double size;  // circle radius or pill height
    double shadowY, highlightY;
    engine::Color highlight, face;
    double iconSide, iconX;
    double labelSize, labelY;  // labelSize 0: no label
  };
  const engine::Color white25{1, 1, 1, 1}, darkFace = rgb(0x4a, 0x43, 0x36);
  const Case cases[] = {
      {"play", "play", false, 66, 8, -4, rgb(0xff, 0xd6, 0xc0), rgb(0xff, 0x8f, 0x51), 79.2, 0, 14, 40},
      {"keepPlaying", "text", true, 50, 8, -4, rgb(0xff, 0xd6, 0xc0), rgb(0xff, 0x8f, 0x51), 24, -80, 20, 0},
      {"home", "text", true, 50, 6, -2, white25, darkFace, 24, -80, 20, 0},
      {"pause", "pause", false, 14, 6, -2, white25, darkFace, 16.8, 0, 0, 0},
      {"dailyArchive", "small", false, 25, 6, -2, white25, darkFace, 30, 0, 12.5, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto button = buttons().newButton(screen, c.id, c.type, false, 100, 200);
    EXPECT_EQ(button->id, c.id);
    EXPECT_EQ(button->parent(), screen.get());
    EXPECT_EQ(button->x, 100);
    EXPECT_EQ(button->y, 200);
    auto graphic = button->children().at(0);
    auto layers = graphic->children().at(0);
    ASSERT_EQ(layers->numChildren(), 3u);
    auto shadow = layers->children()[0], highlight = layers->children()[1], face = layers->children()[2];
    for (const auto& l : {shadow, highlight, face}) {
      if (c.pill) {
        EXPECT_EQ(l->kind, engine::DisplayObject::Kind::RoundedRect);
        EXPECT_EQ(l->height, c.size);
        EXPECT_EQ(l->cornerRadius, c.size / 2);
      } else {
        EXPECT_EQ(l->kind, engine::DisplayObject::Kind::Circle);
        EXPECT_EQ(l->radius, c.size);
      }
    }
    EXPECT_EQ(shadow->y, c.shadowY);
    EXPECT_EQ(shadow->fill, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(shadow->alpha, 0.2);
    EXPECT_EQ(highlight->y, c.highlightY);
    EXPECT_EQ(highlight->fill, c.highlight);
    EXPECT_EQ(highlight->alpha, c.highlight == white25 ? 0.25 : 1);
    EXPECT_EQ(face->fill, c.face);
    auto icon = graphic->children().at(1);
    EXPECT_EQ(icon->image, std::string("images/large/icons/icon_") + c.id + ".png");
    EXPECT_DOUBLE_EQ(icon->width, c.iconSide);  // content units, not scaled
    EXPECT_DOUBLE_EQ(icon->height, c.iconSide);
    EXPECT_EQ(icon->x, c.iconX);
    if (c.labelSize > 0) {
      ASSERT_EQ(graphic->numChildren(), 3u);
      auto label = graphic->children()[2];
      EXPECT_EQ(label->text, app.shell().lang->get(std::string("buttontext_") + c.id));
      EXPECT_EQ(label->fontSize, c.labelSize);
      EXPECT_EQ(label->y, c.labelY);
      EXPECT_EQ(label->font, "SourceSansPro-Bold");
      EXPECT_EQ(label->fill, (engine::Color{1, 1, 1, 1}));
    } else {
      EXPECT_EQ(graphic->numChildren(), 2u);
    }
  }
}

TEST_F(ButtonsTest, CustomColoursNoGraphicAndBadge) {
  auto extra = std::make_shared<ButtonExtraOptions>();
  extra->customColor = "#102030";
  extra->customHighlightColor = "#405060";
  extra->badge = 1;
  auto button = buttons().newButton(screen, "dailyPuzzle", "text", false, 160, 300, false, "black", extra);
  auto graphic = button->children()[0];
  auto layers = graphic->children()[0];
  EXPECT_EQ(layers->children()[2]->fill, rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(layers->children()[1]->fill, rgb(0x40, 0x50, 0x60));
  EXPECT_EQ(layers->children()[1]->alpha, 1);
  EXPECT_EQ(graphic->children()[2]->font, "SourceSansPro-Black");
  auto badge = button->children().at(1);
  ASSERT_EQ(badge->name, "badge");
  auto disc = badge->children()[0];
  EXPECT_EQ(disc->radius, 12);
  EXPECT_EQ(disc->strokeWidth, 2);
  EXPECT_EQ(disc->fill, rgb(240, 100, 110));
  EXPECT_DOUBLE_EQ(disc->x, 0.475 * graphic->localWidth());
  EXPECT_DOUBLE_EQ(disc->y, -0.3 * graphic->localHeight());
  EXPECT_GT(disc->x, 100);  // the top-right area of the pill
  EXPECT_LT(disc->y, -10);
  auto value = badge->children()[1];
  EXPECT_EQ(value->text, "1");
  EXPECT_EQ(value->fontSize, 12);
  EXPECT_EQ(value->font, "SourceSansPro-Black");

  // No graphic: highlight and an invisible face that still takes the press; no shadow, no icon.
  int presses = 0;
  functions().actions["ghost"] = [&presses](auto&, auto&, auto&) { ++presses; };
  auto ghost = buttons().newButton(screen, "ghost", "text", true, 160, 100, true);
  auto ghostGraphic = ghost->children()[0];
  ASSERT_EQ(ghostGraphic->children()[0]->numChildren(), 2u);
  EXPECT_EQ(ghostGraphic->children()[0]->children()[1]->alpha, 0);
  EXPECT_EQ(ghostGraphic->numChildren(), 2u);  // shape layers and label
  app.tap(100, 100);                           // on the face, away from the label
  EXPECT_EQ(presses, 1);
}

TEST_F(ButtonsTest, PressReportsThenRunsTheActionOnce) {
  int runs = 0;
  engine::DisplayObjectPtr seenButton, seenParent;
  auto extra = std::make_shared<ButtonExtraOptions>();
  shell::ButtonExtraOptionsPtr seenExtra;
  functions().actions["probe"] = [&](const auto& b, const auto& p, const auto& e) {
    ++runs, seenButton = b, seenParent = p, seenExtra = e;
  };
  auto once = buttons().newButton(screen, "probe", "text", false, 160, 300, false, std::nullopt, extra);
  press(once);
  press(once);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seenButton, once);
  EXPECT_EQ(seenParent, screen);
  EXPECT_EQ(seenExtra, extra);
  EXPECT_EQ(events, std::vector<std::string>{"buttonPress/probe/detailed"});
  EXPECT_TRUE(app.shell().uxUtils->pressState(once)->disabled);

  auto many = buttons().newButton(screen, "probe", "pause", true, 250, 420);
  press(many);
  press(many);
  EXPECT_EQ(runs, 3);

  // No action: still reported, then only logged.
  events.clear();
  auto none = buttons().newButton(screen, "nothingHere", "small", true, 90, 480);
  press(none);
  EXPECT_EQ(events, std::vector<std::string>{"buttonPress/nothingHere/detailed"});
  EXPECT_TRUE(contains(app.logText(), "button\tNo function active!\tnothingHere\n"));

  // disabledToFalse: the touch reaches what lies beneath.
  int beneath = 0;
  auto under = engine::newRect(screen, 90, 480, 60, 60);
  screen->insert(0, under);
  app.shell().uxUtils->touchPop(under, [&beneath] { ++beneath; });
  app.shell().uxUtils->pressState(none)->disabledToFalse = true;
  events.clear();
  press(none);
  EXPECT_EQ(beneath, 1);
  EXPECT_TRUE(events.empty());

  // A button that is not on the display is not inserted anywhere.
  auto offStage = engine::newGroup();
  auto stray = buttons().newButton(offStage, "probe", "small");
  EXPECT_FALSE(stray->parent());
}

TEST_F(ButtonsTest, ToggleShowsItsStateAndCallsTheToggleFunction) {
  std::vector<bool> states;
  auto toggle = buttons().newToggleButton(
      screen, "toggleSound", "small", 200, 400, [&states](bool on) { states.push_back(on); }, false);
  ASSERT_EQ(toggle->numChildren(), 2u);
  auto on = toggle->children()[0], off = toggle->children()[1];
  EXPECT_EQ(on->children()[1]->image, "images/large/icons/icon_toggleSound_on.png");
  EXPECT_EQ(off->children()[2]->text, "sound off");
  EXPECT_EQ(on->alpha, 0);
  EXPECT_EQ(off->alpha, 1);
  EXPECT_TRUE(toggle->id.empty());
  press(toggle);
  EXPECT_EQ(on->alpha, 1);
  EXPECT_EQ(off->alpha, 0);
  press(toggle);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_TRUE(events.empty());  // no analytics, no action
}

TEST_F(ButtonsTest, ActionsAskTheScreensAndTheGame) {
  auto params = std::make_shared<shell::ScreenParams>();
  params->isDailyPuzzle = false;
  params->levelId = 4;
  auto extra = std::make_shared<ButtonExtraOptions>();
  extra->params = params;
  struct Case {
    const char* id;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"play", {"dispatch playFromMainMenu", "hideButtons", "transition gameScreen playFromMainMenu"}},
      {"dailyPuzzle",
       {"dispatch playDailyPuzzleFromMainMenu", "hideButtons",
        "transition gameScreen playDailyPuzzleFromMainMenu params"}},
      {"dailyArchive", {"overlay dailyArchive mainMenu noTap 0.8"}},
      {"closeDailyArchive", {"hideOverlay dailyArchive"}},
      {"pause", {"dispatch pause", "overlay pauseMenu gameScreen tap 0.5"}},
      {"unPause", {"dispatch unpause", "hideOverlay pauseMenu"}},
      {"restartGame",
       {"dispatch pauseRestart", "hideOverlay pauseMenu", "transition gameScreen pauseMenuRestart params"}},
      {"home", {"dispatch goHome", "hideOverlay pauseMenu", "transition mainMenu pauseMenu"}},
      {"backToMainMenu", {"transition gameScreen backToMainForced_nil"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    calls.clear();
    lastParams.reset();
    const auto* action = functions().find(c.id);
    ASSERT_TRUE(action);
    (*action)(nullptr, screen, extra);
    EXPECT_EQ(calls, c.calls);
    if (std::string(c.id) == "dailyPuzzle") {
      EXPECT_EQ(lastParams->isDailyPuzzle, true);
      EXPECT_EQ(lastParams->levelId, 7);
    }
    if (std::string(c.id) == "restartGame") {
      EXPECT_EQ(lastParams, params);
    }
  }

  // A lost daily puzzle leads back to the main menu.
  params->isDailyPuzzle = true;
  calls.clear();
  events.clear();
  functions().backToMainMenu(screen, extra, true);
  EXPECT_EQ(calls, std::vector<std::string>{"transition mainMenu backToMainForced_true"});
  EXPECT_EQ(events, std::vector<std::string>{"gameOver/backToMain"});

  functions().find("dailyPuzzleNotAvailable")->operator()(nullptr, screen, nullptr);
  ASSERT_TRUE(app.shell().uxUtils->statusMessage());
  EXPECT_EQ(app.shell().uxUtils->statusMessage()->children().back()->text,
            "Today's puzzle has already been completed! Come back tomorrow!");
}

TEST_F(ButtonsTest, KeepPlayingAfterAVideo) {
  auto& ux = *app.shell().uxUtils;
  auto params = std::make_shared<shell::ScreenParams>();
  params->levelId = 5;
  params->startScore = 30;
  auto extra = std::make_shared<ButtonExtraOptions>();
  extra->params = params;

  functions().keepPlaying(screen, extra);
  EXPECT_TRUE(ux.isTouchBlocked());
  EXPECT_EQ(events, std::vector<std::string>{"gameOver/keepPlaying"});
  EXPECT_EQ(calls, (std::vector<std::string>{"stopTimer", "rewarded gameOver preload"}));  // desktop simulator
  ASSERT_EQ(rewarded.size(), 3u);
  calls.clear();
  rewarded[0]("gameOver", "watched");
  EXPECT_EQ(calls, std::vector<std::string>{"transition gameScreen keepPlaying_watched params"});
  EXPECT_EQ(lastParams, params);  // the same record, now marked a restart
  EXPECT_EQ(params->isRestart, true);
  EXPECT_FALSE(ux.isTouchBlocked());
  EXPECT_TRUE(contains(app.logText(), "screens\tonComplete rewarded\tgameOver\twatched\n"));

  // Without screen parameters a new record holds only the restart mark.
  functions().keepPlaying(screen, nullptr);
  calls.clear();
  rewarded[0]("gameOver", "watched");
  ASSERT_TRUE(lastParams);
  EXPECT_EQ(lastParams->isRestart, true);
  EXPECT_FALSE(lastParams->levelId);

  // Failed and skipped send the player on as the give-up button would, forced.
  for (int outcome : {1, 2}) {
    params->isDailyPuzzle = outcome == 2;
    functions().keepPlaying(screen, extra);
    calls.clear();
    rewarded[outcome]("gameOver", "failed");
    EXPECT_EQ(calls, std::vector<std::string>{outcome == 2 ? "transition mainMenu backToMainForced_true"
                                                           : "transition gameScreen backToMainForced_true"});
    EXPECT_FALSE(ux.isTouchBlocked());
  }
}

}  // namespace
