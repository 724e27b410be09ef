#include <gtest/gtest.h>

#include "shell/application.h"

using shell::parseCommandLine;

TEST(CommandLine, OptionsOverrideTheProductFlags) {
  std::string error;
  shell::BuildFlags product{true, "quorrel", "pies", false};
  auto cl = parseCommandLine({"--test-build", "--trailer", "--headless", "--script", "-", "--window", "852x1136",
                              "--now", "1767268800", "--seed", "7", "--documents", "/tmp/d", "--device"},
                             product, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_FALSE(cl->flags.releaseBuild);
  EXPECT_TRUE(cl->flags.trailerMode);
  EXPECT_EQ(cl->flags.gameMode, "pies");
  EXPECT_EQ(cl->windowWidth, 852);
  EXPECT_EQ(cl->windowHeight, 1136);
  EXPECT_EQ(cl->scriptPath, "-");
  EXPECT_EQ(*cl->seed, 7u);
  EXPECT_DOUBLE_EQ(*cl->now, 1767268800);
  EXPECT_TRUE(cl->device);
}

TEST(CommandLine, AValueMayFollowAnEqualsSign) {
  std::string error;
  shell::BuildFlags product{true, "quorrel", "pies", false};
  auto cl =
      parseCommandLine({"--window=750x1334", "--seed=9", "--documents=/tmp/a=b", "--resources", "/r"}, product, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->windowWidth, 750);
  EXPECT_EQ(cl->windowHeight, 1334);
  EXPECT_EQ(*cl->seed, 9u);
  EXPECT_EQ(cl->documentsDir, "/tmp/a=b") << "only the first equals sign splits";
  EXPECT_EQ(cl->resourcesDir, "/r");
  auto empty = parseCommandLine({"--documents="}, product, error);
  ASSERT_TRUE(empty) << error;
  EXPECT_EQ(empty->documentsDir, "");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--fullscreen=yes"}, {"--help=1"}, {"--window=big"}, {"--seed="}, {"--bogus=1"}}) {
    EXPECT_FALSE(parseCommandLine(args, product, error)) << args[0];
    EXPECT_NE(error.find(args[0].substr(0, args[0].find('='))), std::string::npos) << error;
  }
}

TEST(CommandLine, BadOptionsAreRefused) {
  shell::BuildFlags product;
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--bogus"},
           {"--window", "big"},
           {"--window"},
           {"--seed", "-1"},
           {"--now", "x"},
           {"--script", "a"},
           // Numbers that are not finite, negative or beyond what the clock and the renderer take.
           {"--now", "inf"},
           {"--now", "nan"},
           {"--now", "-1"},
           {"--now", "1e300"},
           {"--now", "32503680001"},
           {"--window", "8193x100"},
           {"--window", "100x16384"},
           {"--window", "0x10"},
           {"--seed", "1e3"},
           {"--seed", "99999999999999999999"}}) {
    std::string error;
    EXPECT_FALSE(parseCommandLine(args, product, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_FALSE(error.empty());
    // The message names the option.
    if (args[0] != "--bogus" && args.size() > 1) {
      EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
  }
  std::string error;
  auto largest = parseCommandLine({"--window", "8192x8192", "--now", "32503680000"}, product, error);
  ASSERT_TRUE(largest) << error;
  EXPECT_EQ(largest->windowWidth, 8192);
}
