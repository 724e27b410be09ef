// What making a runtime does and leaves for later: large blocks are mapped apart from the heap and
// go back to the system when freed, the second one of a size as well as the first (glibc would
// otherwise keep the heap's share of them); the mixer opens at the first ask, not before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/app/heap.h"
#include "engine/app/runtime.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator stands in for glibc's
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(Heap, FreedLargeBlocksGoBackEveryTime) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "not glibc";
#else
  if (kOwnAllocator) GTEST_SKIP() << "the address sanitizer's allocator is in use";
  engine::Runtime runtime{engine::RuntimeOptions{}};  // a runtime sets the heap's rule
  for (size_t size : {engine::kLargeBlockBytes, size_t{8} << 20}) {
    for (int round = 0; round < 3; ++round) {
      const size_t before = mallinfo2().hblkhd;
      void* block = std::malloc(size);
      ASSERT_NE(block, nullptr);
      std::memset(block, 1, size);
      EXPECT_GE(mallinfo2().hblkhd, before + size) << size << " bytes, round " << round;
      std::free(block);
      EXPECT_EQ(mallinfo2().hblkhd, before) << size << " bytes, round " << round;
    }
  }
#endif
}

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
