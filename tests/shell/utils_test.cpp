/*
 * Checks the log and its filter, lowercasing, deep copies and dumps of tables, and the seeded
 * shuffle. The log tests and the shuffle use the utils of a running TestApp, whose log text is
 * compared whole. Lowercasing, copying and dumping are static and need no app.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "support/testApp.h"

using shell::Table;
using shell::Utils;
using shell::Value;
using testing_support::TestApp;

TEST(Log, LineFormAndFilterAccumulation) {
  TestApp app;
  auto& utils = *app.shell().utils;
  std::vector<std::vector<std::string>> overlay;
  // The hook receives the parts of a line before they are joined, and runs even for lines that the
  // filter hides.
  utils.addDebugLine = [&](const std::vector<std::string>& parts) { overlay.push_back(parts); };

  utils.log("game", "points", 3);
  utils.log("game", 0.5, true, nullptr);
  // Parts are joined by tabs, and a null pointer is written as nil.
  EXPECT_EQ(app.logText(), "game\tpoints\t3\ngame\t0.5\ttrue\tnil\n");

  app.clearLog();
  utils.setLogFilter({"game"});
  utils.log("screens", "hidden");
  EXPECT_EQ(app.logText(), "");
  EXPECT_EQ(overlay.back(), (std::vector<std::string>{"screens", "hidden"})) << "the overlay hears every line";
  // A second call adds to the filter instead of replacing it, so game lines still pass below.
  utils.setLogFilter({"touch"});
  utils.log("touch", "a");
  utils.log("game", "b");
  utils.log("screens", "c");
  EXPECT_EQ(app.logText(), "touch\ta\ngame\tb\n");
  app.clearLog();
  // Called without names it drops the filter, and screens lines show again.
  utils.setLogFilter();
  utils.log("screens", "again");
  EXPECT_EQ(app.logText(), "screens\tagain\n");
}

TEST(Log, ReleaseBuildFormsNothing) {
  testing_support::TestAppOptions o;
  // The flags go in through the options because the app is built from them.
  o.flags.releaseBuild = true;
  o.flags.trailerMode = true;
  TestApp app(o);
  app.start();
  app.shell().utils->log("game", "points", 3);
  app.shell().utils->print_r(Value(5));
  app.shell().utils->print("direct print\n");
  EXPECT_EQ(app.logText(), "") << "a release build prints nothing, even direct prints";
  // Trailer mode was asked for above, but a release build reports it as off.
  EXPECT_FALSE(app.shell().utils->isTrailerMode());
}

TEST(Utils, MakeLowercase) {
  // A missing string becomes one space, not an empty string.
  EXPECT_EQ(Utils::makeLowercase(std::nullopt), " ");
  EXPECT_EQ(Utils::makeLowercase(std::string("game_") + "pauseRestart"), "game_pauserestart");
  // Letters are mapped one by one: the last sigma becomes the plain σ, not the word-final ς.
  EXPECT_EQ(Utils::makeLowercase("ÄÖÜ ÉÈ ΣΑΣ ДОМ"), "äöü éè σασ дом");
  // The literal is split because a hex escape takes in all hex digits that follow, and C is one.
  EXPECT_EQ(Utils::makeLowercase("AB\xff"
                                 "C"),
            "ab\xff"
            "c")
      << "invalid bytes survive";
}

TEST(Utils, TableCopyKeepsSharingAndSelfReference) {
  auto shared = Table::make();
  (*shared)["n"] = 1;
  auto root = Table::make();
  (*root)["a"] = shared;
  (*root)["b"] = shared;
  (*root)["self"] = root;
  root->behaviour = Table::make();

  // The copy has to remember the tables it has met: that keeps a and b one table and stops the
  // self reference from recursing without end.
  Value copy = Utils::tableCopy(Value(root));
  ASSERT_TRUE(copy.isTable());
  auto& c = *copy.table();
  ASSERT_TRUE(c["a"].isTable());
  EXPECT_NE(c["a"].table(), shared) << "sub-tables are new";
  EXPECT_EQ(c["a"].table(), c["b"].table()) << "shared stays shared";
  EXPECT_EQ(c["self"].table(), copy.table()) << "a table that holds itself";
  EXPECT_EQ(c.behaviour, root->behaviour) << "behaviour is shared, not copied";
  (*c["a"].table())["n"] = 2;
  // Writing 2 through the copy leaves the original at 1.
  EXPECT_EQ((*shared)["n"], Value(1));
  EXPECT_EQ(Utils::tableCopy(Value("text")), Value("text"));
  // Break both cycles so the test does not leak.
  (*root)["self"] = Value();
  c["self"] = Value();
}

TEST(Utils, DumpMarksMetTables) {
  auto inner = Table::make();
  auto root = Table::make();
  (*root)["x"] = inner;
  (*root)["y"] = inner;
  std::string text = Utils::dumpText(Value(root));
  EXPECT_NE(text.find(" = {\n"), std::string::npos);
  EXPECT_NE(text.find("\t[x] => "), std::string::npos);
  // The table is reached through both x and y, and the second meeting is marked instead of being
  // written out again.
  EXPECT_NE(text.find(" -- table\n"), std::string::npos) << text;
  // No addresses: a log with a dump in it reads the same in every run.
  EXPECT_EQ(text.find("0x"), std::string::npos) << text;
  // A value that is no table is written as its type and its quoted text.
  EXPECT_EQ(Utils::dumpText(Value(5)), "number \"5\"\n");
}

TEST(Utils, ShuffleIsRepeatableForASeedAndReseedsFromTheClock) {
  TestApp app;
  auto& utils = *app.shell().utils;
  std::vector<int> a(20), b(20);
  std::iota(a.begin(), a.end(), 1);
  std::iota(b.begin(), b.end(), 1);
  utils.tableShuffle(a, 42);
  utils.tableShuffle(b, 42);
  EXPECT_EQ(a, b);
  std::vector<int> sorted(20);
  std::iota(sorted.begin(), sorted.end(), 1);
  // Two untouched lists would be equal as well, so this shows that the shuffle moved something.
  EXPECT_NE(a, sorted);
  std::vector<int> one{7};
  utils.tableShuffle(one, 3);
  EXPECT_EQ(one, std::vector<int>{7});

  // After a shuffle the shared generator continues from the clock's seconds.
  int64_t afterShuffle = app.runtime().random().range(1, 1000000);
  // Seeding by hand with the same seconds must give the same first draw as the one taken after the
  // shuffle.
  app.runtime().random().reseed(static_cast<uint64_t>(app.runtime().clock().wallSecondsWhole()));
  EXPECT_EQ(afterShuffle, app.runtime().random().range(1, 1000000));

  // Without a seed the running seed is used and advanced.
  int64_t seed = utils.runningSeed();
  std::vector<int> c(20), d(20);
  std::iota(c.begin(), c.end(), 1);
  std::iota(d.begin(), d.end(), 1);
  utils.tableShuffle(c);
  EXPECT_NE(utils.runningSeed(), seed);
  // Passing the old seed by hand repeats the order of c, which shows that c was shuffled with the
  // seed as it stood before it advanced.
  utils.tableShuffle(d, seed);
  EXPECT_EQ(c, d);
}
