// A short run of the balance tool over the shipped level files and tables: few seeds, the
// targets the full run is held to.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "report.h"
#include "support/testApp.h"

namespace {

std::string joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const auto& p : problems) text += p + "\n";
  return text;
}

TEST(Balance, FlyingLevelsNeedShotsAndRewardGoodOnes) {
  balance::FlyingRun run;
  run.resourceDir = testing_support::resourceDir();
  run.seeds = 2;
  run.capSeconds = 61;
  run.flyers = {balance::Flyer::Idle, balance::Flyer::Skilled, balance::Flyer::Perceiving};
  run.withWholeGame = false;
  auto rows = balance::flyingTable(run);
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(joined(balance::flyingProblems(rows)), "");
}

TEST(Balance, PuzzleLevelsGetHarderSmoothlyAndEveryDayCanBeWon) {
  // The levels we author (from 12, against their neighbours) for the strong player, and every
  // daily day of both products for the greedy one.
  balance::PuzzleRun levels;
  levels.resourceDir = testing_support::resourceDir();
  levels.strongSeeds = 40;
  levels.solvers = {balance::Solver::TwoPly};
  levels.products = {"pies"};
  levels.firstLevel = 11;
  levels.lastDay = 0;
  auto rows = balance::puzzleTable(levels);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(joined(balance::puzzleProblems(rows)), "");
  // Over all of them together the strong player wins above the floor, beyond the noise.
  int wins = 0, games = 0;
  for (const auto& r : rows)
    if (r.id >= 12) wins += r.twoPly.wins, games += r.twoPly.runs;
  EXPECT_GT(balance::wilson(wins, games).first, 0.05) << wins << " of " << games;

  balance::PuzzleRun days = levels;
  days.seeds = 10;
  days.solvers = {balance::Solver::Greedy};
  days.products = {"pies", "dotGrid"};
  days.lastLevel = 0;
  days.lastDay = 31;
  days.dailyUntilWon = true;
  rows = balance::puzzleTable(days);
  ASSERT_EQ(rows.size(), 62u);
  EXPECT_EQ(joined(balance::puzzleProblems(rows)), "");
}

TEST(Balance, SeedsGiveTheFlyingGameDifferentLevelOrders) {
  std::set<std::vector<std::string>> orders;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    balance::FlightOptions o;
    o.resourceDir = testing_support::resourceDir();
    o.flyer = balance::Flyer::Skilled;
    o.seed = seed;
    o.capSeconds = 50;
    auto r = balance::fly(o);
    ASSERT_GE(r.files.size(), 3u) << "seed " << seed;
    // After the tutorial's first block.
    orders.insert(std::vector<std::string>(r.files.begin() + 1, r.files.begin() + 3));
  }
  EXPECT_GE(orders.size(), 3u);
}

TEST(Balance, AComparisonOfTwoRunsShowsAChangedTargetAndItsEffect) {
  balance::PuzzleRun run;
  run.resourceDir = testing_support::resourceDir();
  run.strongSeeds = 30;
  run.solvers = {balance::Solver::TwoPly};
  run.products = {"pies"};
  run.firstLevel = 12;
  run.lastLevel = 13;
  run.lastDay = 0;
  const auto before = balance::puzzleTable(run);
  ASSERT_EQ(before.size(), 2u);
  const double target = before[1].target;
  run.targets[{"pies", 13}] = target + 100;
  const auto after = balance::puzzleTable(run);
  EXPECT_EQ(after[1].target, target + 100);
  EXPECT_LE(after[1].twoPly.wins, before[1].twoPly.wins);
  EXPECT_EQ(after[1].twoPly.wins, std::count_if(before[1].twoPlyScores.begin(), before[1].twoPlyScores.end(),
                                                [&](double s) { return s >= target + 100; }))
      << "the same games, held to the new target";

  // The same comparison from the runs' JSON, as two revisions' saved runs are compared.
  std::vector<balance::FlyingRow> fa, fb;
  std::vector<balance::PuzzleRow> pa, pb;
  balance::fromJson(nlohmann::json::parse(balance::toJson({}, before).dump()), fa, pa);
  balance::fromJson(nlohmann::json::parse(balance::toJson({}, after).dump()), fb, pb);
  std::ostringstream out;
  balance::printComparison(out, fa, pa, fb, pb);
  const std::string table = out.str();
  const auto line = [&](int id) {
    std::istringstream in(table);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("pies", 0) == 0 && std::stoi(l.substr(16, 6)) == id) return l;
    return std::string();
  };
  const std::string changed =
      "*" + std::to_string(static_cast<int>(target)) + " -> " + std::to_string(static_cast<int>(target + 100));
  EXPECT_NE(line(13).find(changed), std::string::npos) << table;
  EXPECT_EQ(line(12).find("*"), std::string::npos) << table;
}

// The tool's own sums, on results made up for the purpose.
TEST(Balance, TargetsCatchWallsDipsAndIdleSurvivors) {
  auto rate = [](int wins, int runs) {
    balance::PuzzleSummary s;
    s.runs = runs;
    s.wins = wins;
    return s;
  };
  std::vector<balance::PuzzleRow> rows = {
      {"pies", false, 11, 0, rate(10, 10), {}}, {"pies", false, 12, 0, rate(9, 10), {}},
      {"pies", false, 13, 0, rate(4, 10), {}},  {"pies", false, 14, 0, rate(9, 10), {}},
      {"pies", true, 1, 0, rate(0, 10), {}},    {"pies", true, 2, 0, rate(1, 10), {}},
  };
  EXPECT_EQ(joined(balance::puzzleProblems(rows)),
            "pies day 1: the greedy player never wins\n"
            "pies level 13: a wall, the greedy win rate falls from 90% to 40%\n"
            "pies level 14: a dip, the greedy win rate rises from 40% to 90%\n");

  auto flights = [](std::vector<double> seconds, std::vector<int> blocks, std::vector<bool> died) {
    std::vector<balance::FlightResult> r;
    for (size_t i = 0; i < seconds.size(); ++i) r.push_back({seconds[i], blocks[i], seconds[i] * 10, !died[i]});
    return balance::summarize(r);
  };
  const auto none = balance::Summary{};
  std::vector<balance::FlyingRow> flying = {
      // A tutorial whose skilled player died in block 1, and which the perceiving player finds
      // harder (8 deaths in 10 blocks) than the easiest other level (0 in 60).
      {"easy.txt", true, flights({80}, {6}, {true}), none, flights({30, 70}, {1, 5}, {true, false}),
       flights({10, 10}, {5, 5}, {true, true})},
      {"hard.txt", false, flights({50}, {4}, {true}), none, flights({61, 20}, {5, 2}, {false, true}),
       flights({60, 60}, {30, 30}, {false, false})},
      {"(game)", false, flights({80}, {6}, {true}), none, flights({5}, {1}, {true}), none},
  };
  flying[0].perceiving.deaths = 8;
  flying[0].perceiving.blocks = 10;
  std::tie(flying[0].perceiving.deathLow, flying[0].perceiving.deathHigh) = balance::wilson(8, 10);
  flying[0].perceiving.deathRate = 0.8;
  EXPECT_EQ(joined(balance::flyingProblems(flying)),
            "easy.txt: the skilled player died in the first block of a tutorial level\n"
            "easy.txt: the skilled player dies in 17% of its blocks\n"
            "easy.txt: a tutorial level harder than hard.txt for the perceiving player (80.0% of blocks against "
            "0.0%)\n"
            "hard.txt: the idle player reached block 4\n"
            "hard.txt: the skilled player dies in 14% of its blocks\n");
  // Wilson's interval: 0 of 10 still leaves room, 10 of 10 is not certain either.
  EXPECT_NEAR(balance::wilson(0, 10).second, 0.278, 0.001);
  EXPECT_NEAR(balance::wilson(10, 10).first, 0.722, 0.001);
  EXPECT_NEAR(balance::wilson(20, 100).first, 0.133, 0.001);
  EXPECT_NEAR(balance::wilson(20, 100).second, 0.289, 0.001);
}

}  // namespace
