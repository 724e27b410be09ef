#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include "engine/app/quitSignals.h"
#include "engine/app/scriptDriver.h"

using namespace engine;

namespace {
struct TempDir {
  std::string path_ = (std::filesystem::temp_directory_path() / ("zv-driver-" + std::to_string(::getpid()))).string();
  TempDir() { std::filesystem::create_directories(path_); }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
};
RuntimeOptions headless() {
  RuntimeOptions o;
  o.seed = 1;
  o.documentsDir = "";
  return o;
}
}  // namespace

TEST(ScriptDriver, RunsCommandsOnTheVirtualClock) {
  TempDir dir;
  RuntimeOptions o = headless();
  o.documentsDir = dir.path();
  Runtime rt(o);
  auto target = newRect(rt.stage(), 100, 100, 50, 50);
  target->name = "target";
  std::vector<std::string> phases;
  target->addTouchListener([&](const TouchEvent& e) {
    phases.push_back(phaseName(e.phase));
    return true;
  });
  int suspends = 0, resumes = 0;
  rt.systemEvents().onSuspend([&] { ++suspends; });
  rt.systemEvents().onResume([&] { ++resumes; });
  double wallBefore = rt.clock().wallSeconds();

  std::string dumpPath = dir.path() + "/tree.json";
  std::istringstream script(
      "# comment\n\nwait 1000\ntap 100 100\ntouch moved 110 110\nsuspend\nclock +300\nresume\n"
      "dump " +
      dumpPath + "\nquit\nwait 5000\n");
  std::ostringstream errors;
  ScriptDriver driver(rt, errors);
  EXPECT_EQ(driver.run(script), 0) << errors.str();
  EXPECT_NEAR(rt.now(), 1000 + 1000.0 / 60, 1e-6) << "60 frames, one for the tap, nothing after quit";
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended", "moved"}));
  EXPECT_EQ(suspends, 1);
  EXPECT_EQ(resumes, 1);
  EXPECT_NEAR(rt.clock().wallSeconds() - wallBefore, 301 + 1.0 / 60, 1e-6);

  std::ifstream in(dumpPath);
  auto tree = nlohmann::json::parse(in);
  EXPECT_EQ(tree["type"], "group");
  const auto& rect = tree["children"][0];
  EXPECT_EQ(rect["name"], "target");
  EXPECT_EQ(rect["bounds"]["xMin"], 75);
  EXPECT_EQ(rect["fill"].size(), 4u);
}

TEST(ScriptDriver, MalformedLineStopsWithCodeTwoNamingTheLine) {
  const char* bad[] = {"wait", "wait soon", "tap 1", "touch sideways 1 2", "clock 5", "jump 1 2", "dump",
                       // Numbers that are not finite, negative or out of range.
                       "wait inf", "wait nan", "wait 1e300", "wait 999999999999", "wait -5", "clock +inf", "clock +nan",
                       "clock +1e300", "tap inf nan", "tap 1e6 2", "touch moved nan inf", "touch began 1 -infinity"};
  for (const char* line : bad) {
    Runtime rt(headless());
    std::istringstream script(std::string("wait 10\n") + line + "\nwait 1000\n");
    std::ostringstream errors;
    ScriptDriver driver(rt, errors);
    EXPECT_EQ(driver.run(script), 2) << line;
    EXPECT_NE(errors.str().find("line 2"), std::string::npos) << errors.str();
    EXPECT_LT(rt.now(), 100) << "nothing after the bad line runs";
  }
}

TEST(ScriptDriver, RefusesScreenshotsLargerThanTheRendererTakes) {
  RuntimeOptions o = headless();
  o.pixelWidth = 8193;
  o.pixelHeight = 100;
  Runtime rt(o);
  std::ostringstream errors;
  ScriptDriver driver(rt, errors);
  std::istringstream script("screenshot never.png\n");
  EXPECT_EQ(driver.run(script), 2);
  EXPECT_NE(errors.str().find("8192"), std::string::npos) << errors.str();
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

TEST(ScriptDriver, QuitSignalEndsTheRunLikeQuit) {
  Runtime rt(headless());
  std::istringstream script("wait 100\nwait 100000\nwait 100\n");
  std::ostringstream errors;
  ScriptDriver driver(rt, errors);
  int frames = 0;
  rt.addFrameListener([&](double) {
    // The signal arrives during the long wait.
    if (++frames == 10) std::raise(SIGTERM);
  });
  installQuitSignalHandlers();
  int code = driver.run(script);
  bool requested = quitRequested();
  clearQuitRequest();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  EXPECT_EQ(code, 0) << errors.str();
  EXPECT_TRUE(requested);
  EXPECT_EQ(frames, 10) << "the wait stops at the frame the signal came in, and no further line runs";
}

TEST(ScriptDriver, PressTapsTheCentreOfTheTopmostShownObjectWithThatIdOrName) {
  Runtime rt(headless());
  std::vector<std::string> taps;
  auto listen = [&](const DisplayObjectPtr& o, const std::string& label) {
    o->addTouchListener([&taps, label](const TouchEvent& e) {
      if (e.phase == TouchEvent::Phase::Ended)
        taps.push_back(label + "@" + std::to_string(int(e.x)) + "," + std::to_string(int(e.y)));
      return true;
    });
  };
  auto below = newRect(rt.stage(), 40, 40, 20, 20);
  below->id = "play";
  listen(below, "below");
  auto group = newGroup(rt.stage());
  group->x = 100;
  auto above = newRect(group, 100, 200, 60, 20);  // content centre (200, 200)
  above->id = "play";
  listen(above, "above");
  auto faded = newRect(rt.stage(), 280, 500, 20, 20);  // on top, but not shown
  faded->id = "play";
  faded->alpha = 0;
  auto hiddenGroup = newGroup(rt.stage());
  hiddenGroup->isVisible = false;
  newRect(hiddenGroup, 10, 10, 10, 10)->id = "play";
  auto named = newRect(rt.stage(), 300, 60, 10, 30);
  named->name = "scoreBar";
  listen(named, "named");
  newRect(hiddenGroup, 10, 10, 10, 10)->name = "onlyHidden";

  std::istringstream script("press play\nwait 100\npress scoreBar\n");
  std::ostringstream errors;
  ScriptDriver driver(rt, errors);
  EXPECT_EQ(driver.run(script), 0) << errors.str();
  EXPECT_EQ(taps, (std::vector<std::string>{"above@200,200", "named@300,60"}));

  for (const char* line : {"press onlyHidden", "press nothing", "press", "press play twice"}) {
    Runtime other(headless());
    newRect(other.stage(), 10, 10, 10, 10)->id = "play";
    std::istringstream bad(std::string("wait 10\n") + line + "\nwait 1000\n");
    std::ostringstream why;
    ScriptDriver failing(other, why);
    EXPECT_EQ(failing.run(bad), 2) << line;
    EXPECT_NE(why.str().find("script line 2"), std::string::npos) << why.str();
    EXPECT_NE(why.str().find(line), std::string::npos) << why.str();
    EXPECT_LT(other.now(), 100) << "nothing after the bad line runs";
  }
}
