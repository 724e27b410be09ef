#include <gtest/gtest.h>

#include "shell/lang.h"
#include "uxTestSupport.h"

using ux_test::contains;

namespace {

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { ux_test::startSettled(app); }
  shell::Language& lang() { return *app.shell().lang; }
  testing_support::TestApp app;
};

TEST_F(LanguageTest, TextsByKey) {
  EXPECT_EQ(lang().get("headline_paused"), "paused!");
  EXPECT_EQ(lang().get("dailyPuzzle_archive"), "Daily Puzzles");
  EXPECT_EQ(lang().get("dailypuzzle_alreadycompleted"),
            "Today's puzzle has already been completed! Come back tomorrow!");
  EXPECT_EQ(lang().get("ads_rewardedVideoErrorText"), "No video found! Please try again later...");
  EXPECT_EQ(app.logText(), "");
}

TEST_F(LanguageTest, EllipsisAndRightQuotationMarkAreSingleCharacters) {
  const std::string noThanks = lang().get("buttontext_backToMainMenu");
  EXPECT_EQ(noThanks, "no thanks\xE2\x80\xA6");
  EXPECT_EQ(noThanks.size(), 12u);
  size_t codePoints = 0;
  for (unsigned char c : noThanks) codePoints += (c & 0xC0) != 0x80;
  EXPECT_EQ(codePoints, 10u);
  EXPECT_EQ(lang().get("dailynotification_9"), "It\xE2\x80\x99s time for the Daily Puzzle!");
  EXPECT_EQ(lang().get("dailynotification_18"),
            "\xE2\x80\xA6"
            "3\xE2\x80\xA6"
            "2\xE2\x80\xA6"
            "1\xE2\x80\xA6The Daily Puzzle is HERE!");
  EXPECT_EQ(lang().get("dailynotification_1"), "Hey...the Daily Puzzle is waiting! Go solve it!");  // three full stops
}

TEST_F(LanguageTest, MissingKeysShowThemselvesAndAreLogged) {
  EXPECT_EQ(lang().get("buttontext_nothing"), "buttontext_nothing");
  EXPECT_EQ(app.logText(), "language\tTextkey missing!\tbuttontext_nothing\n");
  EXPECT_EQ(lang().get("headline_Paused"), "headline_Paused");  // lookup is case-sensitive
  app.clearLog();
  EXPECT_EQ(lang().get(std::nullopt), " ");
  EXPECT_EQ(app.logText(), "");
}

TEST_F(LanguageTest, OnlyLoadedLanguagesAreChosen) {
  EXPECT_EQ(lang().getList(), std::vector<std::string>{"en"});
  EXPECT_EQ(lang().language(), "en");
  lang().set("de");
  lang().set(std::nullopt);
  EXPECT_EQ(lang().language(), "en");

  // A product that lists a language without a table still runs in the ones it has.
  shell::Cfg cfg;
  cfg.activeLanguages = std::vector<std::string>{"xx", "en"};
  shell::Language two(cfg, *app.shell().utils);
  EXPECT_EQ(two.defaultLanguage(), "xx");
  two.init();
  EXPECT_EQ(two.language(), "en");
  EXPECT_EQ(two.get("buttontext_play"), "play!");
}

}  // namespace
