// Game packages as the shell sees them: the resolver makes modules only from the packages its own
// shell was given, and the screens follow what the game's frame says it needs, whatever its id.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "games/common/packageKit.h"
#include "shell/gameApi/gameInterfaces.h"
#include "support/testApp.h"

namespace {

using testing_support::TestApp;
using testing_support::TestAppOptions;

class FakeBoard : public shell::BoardView {
 public:
  engine::DisplayObjectPtr group() const override { return group_; }
  bool isDailyPuzzle() const override { return false; }
  int levelId() const override { return 1; }
  engine::DisplayObjectPtr group_ = engine::newGroup();
};

class FakeFrame : public shell::GameFrame {
 public:
  explicit FakeFrame(shell::ScreenNeeds needs) : needs_(needs) {}
  shell::ScreenNeeds screenNeeds() const override { return needs_; }
  shell::BoardPtr newBoard(const shell::ScreenParams&) override {
    current_ = std::make_shared<FakeBoard>();
    return current_;
  }
  void start() override { ++starts; }
  shell::BoardPtr getCurrentBoard() override { return current_; }
  int starts = 0;

 private:
  shell::ScreenNeeds needs_;
  shell::BoardPtr current_;
};

struct PlainModule : shell::GameModule {};

// One package under `folder` with a frame stating `needs` and one further module ("extra");
// `made` counts the calls of its factory by module name.
shell::GamePackages fakePackage(const std::string& folder, shell::ScreenNeeds needs,
                                std::shared_ptr<std::map<std::string, int>> made) {
  shell::GamePackages packages;
  packages.add(folder, [needs, made](const std::string& name, shell::GameHost&) -> std::shared_ptr<shell::GameModule> {
    ++(*made)[name];
    if (name == "gameMain") return std::make_shared<FakeFrame>(needs);
    if (name == "extra") return std::make_shared<PlainModule>();
    return nullptr;
  });
  return packages;
}

using MadeCounts = std::map<std::string, int>;

TestAppOptions withPackage(const std::string& gameId, shell::ScreenNeeds needs,
                           std::shared_ptr<MadeCounts> made = std::make_shared<MadeCounts>()) {
  TestAppOptions o;
  o.flags.gameId = gameId;
  o.packages = fakePackage("game_" + gameId, needs, std::move(made));
  return o;
}

engine::DisplayObjectPtr withId(const engine::DisplayObjectPtr& root, const std::string& id) {
  if (!root) return nullptr;
  if (root->id == id || root->name == id) return root;
  for (const auto& child : root->children())
    if (auto found = withId(child, id)) return found;
  return nullptr;
}

// The shape layers of a button with a graphic: shadow, lit rim, face; glass has no rim.
size_t buttonLayers(const engine::DisplayObjectPtr& button) {
  return button->children().front()->children().front()->numChildren();
}

TEST(GamePackages, EachShellResolvesOnlyFromItsOwnPackagesAndMakesAModuleOnce) {
  auto made = std::make_shared<std::map<std::string, int>>();
  TestApp fake(withPackage("fake", {}, made));
  fake.start();
  auto& resolver = *fake.shell().gameIncludeManager;
  ASSERT_TRUE(std::dynamic_pointer_cast<FakeFrame>(fake.shell().game));
  EXPECT_EQ(resolver.includeGameFile("gameMain"), fake.shell().game);
  auto extra = resolver.includeGameFile("extra");
  ASSERT_TRUE(extra);
  EXPECT_EQ(resolver.includeGameFile("extra"), extra);
  EXPECT_EQ((*made)["gameMain"], 1);
  EXPECT_EQ((*made)["extra"], 1);
  // A module the package does not have is asked for again each time, never remembered.
  EXPECT_FALSE(resolver.includeGameFile("missing"));
  EXPECT_FALSE(resolver.includeGameFile("missing"));
  EXPECT_EQ((*made)["missing"], 2);
  EXPECT_FALSE(fake.shell().packages.has("game_quorrel"));

  // Another shell of the same process given no packages has no game, although other tests'
  // shells (and the one above) were given theirs.
  TestAppOptions bare;
  bare.packages = shell::GamePackages{};
  TestApp none(bare);
  none.start();
  EXPECT_FALSE(none.shell().game);
  EXPECT_FALSE(none.shell().gameIncludeManager->includeGameFile("gameMain"));
  EXPECT_EQ(none.shell().screenManager->getCurrentScreenName(), "gameScreen") << "the shell's own first start";

  TestApp linked;  // every package the program links
  linked.start();
  EXPECT_TRUE(linked.shell().packages.has("game_quorrel"));
  EXPECT_TRUE(linked.shell().packages.has("game_skarrow"));
  EXPECT_TRUE(linked.shell().game);
}

TEST(GamePackages, AGameWithThePuzzlesNeedsGetsThePuzzlesScreensWhateverItsId) {
  TestApp app(withPackage("skarrow", shell::ScreenNeeds{}));
  app.start();
  auto& screens = *app.shell().screenManager;
  auto& frame = dynamic_cast<FakeFrame&>(*app.shell().game);
  EXPECT_EQ(screens.getCurrentScreenName(), "gameScreen") << "a first start opens the tutorial board";
  auto pause = withId(frame.getCurrentBoard()->group(), "pause");
  EXPECT_TRUE(pause);

  app.shell().main();
  app.wait(1000);
  auto menu = screens.getCurrentScreen();
  ASSERT_EQ(screens.getCurrentScreenName(), "mainMenu");
  EXPECT_TRUE(withId(menu, "dotPattern"));
  EXPECT_TRUE(withId(menu, "dailyPuzzle"));
  EXPECT_TRUE(withId(menu, "dailyArchive"));
  EXPECT_FALSE(withId(menu, "showTutorial"));
  EXPECT_TRUE(withId(menu, "currentLevel"));
  EXPECT_FALSE(withId(menu, "bestScore"));
  auto play = withId(menu, "play");
  ASSERT_TRUE(play);
  EXPECT_EQ(buttonLayers(play), 3u) << "lit rim";
  auto b = play->contentBounds();
  app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  app.wait(1000);
  EXPECT_EQ(screens.getCurrentScreenName(), "gameScreen") << "play goes to the game screen";
  EXPECT_EQ(frame.starts, 0);
}

TEST(GamePackages, AGamePlayedBehindTheMenuGetsTheFlyingGamesScreensWhateverItsId) {
  const shell::ScreenNeeds behindTheMenu{.menuBackdropBoard = true,
                                         .dailyPuzzles = false,
                                         .scoreObject = true,
                                         .pauseButton = false,
                                         .buttonLook = shell::ButtonLook::Glass,
                                         .tutorialOnFirstStart = false,
                                         .numberedLevels = false};
  TestApp app(withPackage("quorrel", behindTheMenu));
  app.start();
  app.wait(1000);
  auto& screens = *app.shell().screenManager;
  auto& frame = dynamic_cast<FakeFrame&>(*app.shell().game);
  ASSERT_EQ(screens.getCurrentScreenName(), "mainMenu") << "no tutorial board on a first start";
  auto menu = screens.getCurrentScreen();
  ASSERT_TRUE(frame.getCurrentBoard());
  EXPECT_EQ(menu->children().front(), frame.getCurrentBoard()->group()) << "the board at the menu's back";
  EXPECT_FALSE(withId(menu, "dotPattern"));
  EXPECT_FALSE(withId(menu, "dailyPuzzle"));
  EXPECT_FALSE(withId(menu, "dailyArchive"));
  EXPECT_TRUE(withId(menu, "showTutorial"));
  EXPECT_TRUE(withId(menu, "bestScore"));
  EXPECT_FALSE(withId(menu, "currentLevel"));
  auto play = withId(menu, "play");
  ASSERT_TRUE(play);
  EXPECT_EQ(buttonLayers(play), 2u) << "glass";
  auto b = play->contentBounds();
  app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  app.wait(1000);
  EXPECT_EQ(frame.starts, 1) << "play starts the board behind the menu";
  EXPECT_EQ(screens.getCurrentScreenName(), "mainMenu");

  screens.show("gameScreen", "test", nullptr);
  app.wait(1000);
  EXPECT_FALSE(withId(screens.getCurrentScreen(), "pause")) << "no pause button";
}

}  // namespace

namespace {

// A package built from the shared package glue alone: a frame that loads its event dispatcher,
// and a dispatcher that reports and checkpoints "win" only.
class KitFrame : public games::Frame<FakeBoard> {
 public:
  using Frame::Frame;
  void load() override { include({"gameEvent"}); }
  shell::ScreenNeeds screenNeeds() const override { return {}; }
  shell::BoardPtr newBoard(const shell::ScreenParams&) override {
    current_ = std::make_shared<FakeBoard>();
    return current_;
  }
  void start() override {}
};

class KitEvents : public games::EventDispatcher<FakeBoard> {
 public:
  using EventDispatcher::EventDispatcher;
  // Each effect with the event's count as the effect saw it.
  std::vector<std::string> effects;

 protected:
  const shell::ScreenParams* extraOf(const shell::ScreenParams* params) const override { return params; }
  void ownEffects(const std::string& name, FakeBoard*, const shell::ScreenParams* extra) override {
    const double count = host_.data().getNumber("gameEvent", name).value_or(0);
    effects.push_back(name + " " + std::to_string(static_cast<int>(count)) + (extra ? " with record" : ""));
  }
  bool isReported(const std::string& name) const override { return name == "win"; }
  bool isCheckpoint(const std::string& name) const override { return name == "win"; }
};

nlohmann::json dataFileOnDisk(const std::string& documents) {
  std::ifstream in(documents + "/cache");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, false);
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The dispatcher every package shares: an event is counted before the package's effects run,
// only the package's reported events reach analytics, and its checkpoint events are on the disk
// at the end of the frame after theirs (theirs ends without a write), while the others wait for
// the end of the frame.
TEST(GamePackages, TheSharedDispatcherCountsThenActsThenReportsAndCheckpoints) {
  TestAppOptions o;
  o.flags.gameId = "kit";
  o.packages = shell::GamePackages{};
  games::addPackage<KitFrame>(*o.packages, "game_kit", {games::entry<KitFrame>(), games::entry<KitEvents>()});
  TestApp app(o);
  app.start();
  app.wait(1000);
  auto& events = testing_support::gameModule<KitEvents>(app.shell());
  ASSERT_TRUE(std::dynamic_pointer_cast<KitFrame>(app.shell().game));
  app.clearLog();

  events.dispatch("tap");
  events.dispatch("tap");
  EXPECT_FALSE(dataFileOnDisk(app.documentsDir()).contains("gameEvent_tap")) << "written at the frame's end";
  const shell::ScreenParams record;
  events.dispatch("win", nullptr, &record);
  EXPECT_TRUE(app.shell().data->hasCheckpointDue());
  app.runtime().stepFrame();
  EXPECT_FALSE(dataFileOnDisk(app.documentsDir()).contains("gameEvent_win")) << "the frame of the win";
  app.runtime().stepFrame();
  const auto onDisk = dataFileOnDisk(app.documentsDir());
  EXPECT_EQ(onDisk.value("gameEvent_win", 0), 1) << "a checkpoint";
  EXPECT_EQ(onDisk.value("gameEvent_tap", 0), 2);
  EXPECT_FALSE(app.shell().data->hasCheckpointDue());
  EXPECT_FALSE(app.shell().data->hasUnsyncedWrite()) << "synced";
  EXPECT_EQ(events.effects, (std::vector<std::string>{"tap 1", "tap 2", "win 1 with record"}));
  EXPECT_EQ(occurrences(app.logText(), "[category] => string \"gameEvent\""), 1u) << app.logText();
  EXPECT_EQ(occurrences(app.logText(), "gameEvent\ttap"), 2u) << "every event is logged";
}
