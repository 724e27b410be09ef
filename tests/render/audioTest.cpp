// Sound channels on SDL_mixer (the dummy audio driver in tests): loading, channels, completion
// callbacks on poll, volumes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/audio/audio.h"
#include "render/renderSupport.h"

using namespace engine;

namespace {

// Runs every test against an Audio of its own with one sound already loaded, so handles, channel
// volumes and pending completions start afresh.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio = createAudio(rendertest::fixtures());
    beep = audio->loadSound("sounds/beep.mp3");
    // Handle 0 means the load failed; the fatal assertion here keeps the test body from running
    // without a sound.
    ASSERT_GT(beep, 0) << "the mixer did not open or cannot read MP3";
  }
  void TearDown() override { audio.reset(); }
  std::unique_ptr<Audio> audio;
  int beep = 0;
};

TEST_F(AudioTest, LoadsOncePerPathAndReportsMissingFiles) {
  EXPECT_EQ(audio->loadSound("sounds/beep.mp3"), beep);
  EXPECT_EQ(audio->loadSound("sounds/absent.mp3"), 0);
  // A failed load's 0 can be passed straight on: play answers with channel 0, while real channels
  // start at 1.
  EXPECT_EQ(audio->play(0), 0);
  EXPECT_EQ(audio->play(beep + 5), 0);
}

TEST_F(AudioTest, CompletionRunsOnPollOnceAfterTheSoundEnds) {
  int done = 0;
  // Channel 0 lets the mixer pick one, and -1 repeats the sound, so it cannot end by itself before
  // the stop below.
  int channel = audio->play(beep, 0, -1, [&] { ++done; });  // loops until stopped
  ASSERT_GE(channel, 1);
  EXPECT_TRUE(audio->isPlaying(channel));
  audio->poll();
  EXPECT_EQ(done, 0);
  audio->stop(channel);
  EXPECT_EQ(done, 0);  // never on the audio thread or inside stop
  audio->poll();
  EXPECT_EQ(done, 1);
  audio->poll();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(audio->isPlaying(channel));
}

TEST_F(AudioTest, ReplayingAChannelEndsTheOldSoundOnly) {
  int first = 0, second = 0;
  EXPECT_EQ(audio->play(beep, 3, -1, [&] { ++first; }), 3);
  // Both sounds share channel 3, so a completion must belong to its sound and not to the channel
  // number: the poll gives first = 1, second = 0.
  EXPECT_EQ(audio->play(beep, 3, -1, [&] { ++second; }), 3);
  audio->poll();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(audio->isPlaying(3));
  audio->stop();  // every channel
  audio->poll();
  EXPECT_EQ(second, 1);
}

TEST_F(AudioTest, ErrorsInCompletionsGoToTheHandler) {
  std::string seen;
  audio->onError = [&](const std::string& what) { seen = what; };
  int after = 0;
  // The exception must not cost the other channel its completion in the same poll.
  audio->play(beep, 1, -1, [] { throw std::runtime_error("boom"); });
  audio->play(beep, 2, -1, [&] { ++after; });
  audio->stop();
  audio->poll();
  EXPECT_EQ(seen, "boom");
  EXPECT_EQ(after, 1);
}

TEST_F(AudioTest, MasterAndChannelVolumes) {
  EXPECT_DOUBLE_EQ(audio->volume(), 1.0);
  audio->setVolume(0.25);
  audio->setVolume(0.5, 2);
  // Out of range: 7 is held at 1.0.
  audio->setVolume(7, 3);
  EXPECT_DOUBLE_EQ(audio->volume(), 0.25);
  EXPECT_DOUBLE_EQ(audio->volume(2), 0.5);
  EXPECT_DOUBLE_EQ(audio->volume(3), 1.0);
  // Never set, so still full: the master's 0.25 is not multiplied into what a channel reports.
  EXPECT_DOUBLE_EQ(audio->volume(1), 1.0);
}

}  // namespace
