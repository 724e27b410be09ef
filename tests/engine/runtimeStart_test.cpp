// What making a runtime does and leaves for later: the mixer opens at the first ask, not before.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/runtime.h"

namespace {

TEST(RuntimeAudio, TheMixerOpensAtTheFirstAskNotWithTheRuntime) {
  engine::RuntimeOptions o;
  o.withAudio = true;
  engine::Runtime runtime(o);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  engine::Audio* audio = runtime.audio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(runtime.audio(), audio);
  runtime.stepFrame();  // polled from now on
}

TEST(RuntimeAudio, NoneWithoutAskingForSound) {
  engine::Runtime runtime{engine::RuntimeOptions{}};
  EXPECT_EQ(runtime.audio(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
