// The sound and vibration switches, their persistence, and sound playing with and without delay.
#include <gtest/gtest.h>

#include "servicesHarness.h"
#include "shell/soundManager.h"
#include "shell/vibrationManager.h"

using namespace services_test;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::TestAppOptions;

namespace {

const std::string kPath = "game_quorrel/sound/09menuclick04.mp3";

TEST(Sound, SwitchesStartOnAndTheSoundChoicePersists) {
  TempDir docs;
  TestAppOptions o;
  o.documentsDir = docs.path();
  {
    TestApp app(o);
    app.start();
    auto& data = *app.shell().data;
    EXPECT_EQ(data.get("settings_sound", "active"), std::optional<nlohmann::json>(true));
    EXPECT_EQ(data.get("settings_vibration", "active"), std::optional<nlohmann::json>(true));
    EXPECT_TRUE(app.shell().soundManager->isSoundActive());
    EXPECT_EQ(app.shell().soundManager->masterVolume(), 1);
    app.shell().soundManager->toggleSound(false);  // the pause menu's toggle
    EXPECT_EQ(app.shell().soundManager->masterVolume(), 0);
  }
  TestApp app(o);
  app.start();
  auto& sound = *app.shell().soundManager;
  EXPECT_FALSE(sound.isSoundActive());
  EXPECT_FALSE(sound.getDatabaseState());
  EXPECT_EQ(sound.masterVolume(), 0);
  EXPECT_TRUE(app.shell().vibrationManager->isVibrationActive());
}

engine::DisplayObjectPtr findNamed(const engine::DisplayObjectPtr& root, const std::string& name) {
  if (root->name == name || root->id == name) return root;
  for (const auto& c : root->children()) {
    if (auto found = findNamed(c, name)) return found;
  }
  return nullptr;
}

TEST(Sound, TheMenuToggleStartsInTheStoredStateAndStoresItsChoice) {
  TempDir docs;
  TestAppOptions o;
  o.documentsDir = docs.path();
  {
    TestApp first(o);  // the tutorial start
    first.start();
    first.shell().soundManager->toggleSound(false);
  }
  TestApp app(o);  // the main menu
  app.start();
  app.wait(1500);
  auto toggle = findNamed(app.runtime().stage(), "toggleSound");
  ASSERT_NE(toggle, nullptr);
  ASSERT_EQ(toggle->numChildren(), 2u);
  auto on = toggle->children()[0], off = toggle->children()[1];  // the on and off graphics
  EXPECT_EQ(on->alpha, 0);
  EXPECT_EQ(off->alpha, 1);
  engine::Bounds b = toggle->contentBounds();
  app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  app.wait(100);
  EXPECT_TRUE(app.shell().soundManager->isSoundActive());
  EXPECT_TRUE(app.shell().soundManager->getDatabaseState());
  EXPECT_EQ(on->alpha, 1);
}

TEST(Sound, ToggleWithoutStoringLeavesTheSetting) {
  TestApp app;
  app.start();
  auto& sound = *app.shell().soundManager;
  sound.toggleSound(false, true);
  EXPECT_FALSE(sound.isSoundActive());
  EXPECT_TRUE(sound.getDatabaseState());
  EXPECT_TRUE(contains(app.logText(), "sound\ttoggle!\tfalse\nsound\tdisabled sound!\n"));
}

TEST(Sound, ADelayedSoundIsDroppedByAScreenChange) {
  TestApp app;
  app.start();
  auto& sound = *app.shell().soundManager;
  sound.playSound(kPath, 300);
  app.wait(200);
  EXPECT_EQ(sound.playStepsRun(), 0);
  app.shell().screenManager->show("mainMenu", "onTest");  // a screen change
  app.wait(400);
  EXPECT_EQ(sound.playStepsRun(), 0);

  sound.playSound(kPath, 300);
  app.wait(400);
  EXPECT_EQ(sound.playStepsRun(), 1);
  EXPECT_EQ(sound.lastPlayedPath(), kPath);
  sound.playSound(kPath);  // no delay: at once
  EXPECT_EQ(sound.playStepsRun(), 2);
}

TEST(Sound, PlayingWithSoundOffStartsNothing) {
  TestApp app;
  app.start();
  auto& sound = *app.shell().soundManager;
  sound.toggleSound(false);
  size_t timers = app.shell().tntManager->timers().size();
  size_t running = app.runtime().scheduler().runningTimers();
  sound.playSound(kPath, 300);
  sound.playSound(kPath);
  EXPECT_EQ(app.shell().tntManager->timers().size(), timers);
  EXPECT_EQ(app.runtime().scheduler().runningTimers(), running);
  app.wait(400);
  EXPECT_EQ(sound.playStepsRun(), 0);
}

TEST(Sound, PlaysThroughTheMixerWhenThereIsOne) {
  TestAppOptions o;
  o.runtime.withAudio = true;
  TestApp app(o);
  app.start();
  ASSERT_NE(app.runtime().audio(), nullptr);
  bool done = false;
  app.shell().soundManager->playSound(kPath, std::nullopt, 0, [&done] { done = true; });
  EXPECT_EQ(app.shell().soundManager->playStepsRun(), 1);
  app.shell().soundManager->toggleSound(false);
  EXPECT_EQ(app.runtime().audio()->volume(0), 0);
  app.shell().soundManager->toggleSound(true);
  EXPECT_EQ(app.runtime().audio()->volume(0), 1);
}

TEST(Vibration, LogsOneLineOnlyWhenOn) {
  TestApp app;
  app.start();
  auto& vib = *app.shell().vibrationManager;
  app.clearLog();
  vib.vibrate("dieAnimation");
  EXPECT_EQ(app.logText(), "vibration\tVibrating!!!!\tdieAnimation\n");
  vib.toggleVibration(false);
  app.clearLog();
  vib.vibrate("dieAnimation");
  EXPECT_FALSE(contains(app.logText(), "Vibrating"));
  EXPECT_FALSE(app.shell().settingsManager->isEnabled("vibration", "active"));
}

}  // namespace

namespace {

// An audio system without a device, as the engine makes one when none can be opened.
class NoDevice final : public engine::Audio {
 public:
  int loadSound(const std::string&) override { return 0; }
  int play(int, int, int, std::function<void()>) override { return 0; }
  void stop(int) override {}
  void setVolume(double, int) override {}
  double volume(int) const override { return 1; }
  void poll() override {}
  bool isPlaying(int) const override { return false; }
  bool hasDevice() const override { return false; }
};

TEST(Sound, AMissingDeviceIsLoggedOnceAndNotForEverySound) {
  TestApp app;
  app.start();
  NoDevice silent;
  shell::SoundManager sound(*app.shell().utils, &silent, *app.shell().settingsManager, *app.shell().tntManager);
  sound.init();
  app.clearLog();
  for (int i = 0; i < 20; ++i) sound.playSound(i % 2 ? kPath : "game_quorrel/sound/missing.mp3");
  EXPECT_EQ(sound.playStepsRun(), 20) << "the play step still runs (tools count it)";
  const std::string log = app.logText();
  size_t lines = 0;
  for (size_t at = log.find("sound\t"); at != std::string::npos; at = log.find("sound\t", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_NE(log.find("sound\tno audio device: sounds are silent\n"), std::string::npos) << log;
}

}  // namespace
