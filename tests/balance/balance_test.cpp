// A short run of the balance tool over the shipped level files and tables: few seeds, the
// targets the full run is held to.
#include <gtest/gtest.h>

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
  run.flyers = {balance::Flyer::Idle, balance::Flyer::Skilled};
  run.withWholeGame = false;
  auto rows = balance::flyingTable(run);
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(joined(balance::flyingProblems(rows)), "");
}

TEST(Balance, PuzzleLevelsGetHarderSmoothlyAndEveryDayCanBeWon) {
  // The levels we author (from 12, against the level before) and every daily day of both products.
  balance::PuzzleRun levels;
  levels.resourceDir = testing_support::resourceDir();
  levels.seeds = 6;
  levels.solvers = {balance::Solver::Greedy};
  levels.products = {"pies"};
  levels.firstLevel = 11;
  levels.lastDay = 0;
  auto rows = balance::puzzleTable(levels);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(joined(balance::puzzleProblems(rows)), "");

  balance::PuzzleRun days = levels;
  days.seeds = 10;
  days.products = {"pies", "dotGrid"};
  days.lastLevel = 0;
  days.lastDay = 31;
  days.dailyUntilWon = true;
  rows = balance::puzzleTable(days);
  ASSERT_EQ(rows.size(), 62u);
  EXPECT_EQ(joined(balance::puzzleProblems(rows)), "");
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
            "pies level 13: a wall, the greedy win rate falls from 90% to 40%\n"
            "pies level 14: a dip, the greedy win rate rises from 40% to 90%\n"
            "pies day 1: the greedy player never wins\n");

  auto flights = [](std::vector<double> seconds, std::vector<int> blocks) {
    std::vector<balance::FlightResult> r;
    for (size_t i = 0; i < seconds.size(); ++i) r.push_back({seconds[i], blocks[i], seconds[i] * 10, false});
    return balance::summarize(r);
  };
  std::vector<balance::FlyingRow> flying = {
      {"easy.txt", true, flights({80}, {6}), {}, flights({30, 70}, {1, 5})},
      {"hard.txt", false, flights({50}, {4}), {}, flights({61, 20}, {5, 2})},
      {"(game)", false, flights({80}, {6}), {}, flights({5}, {1})},
  };
  EXPECT_EQ(joined(balance::flyingProblems(flying)),
            "easy.txt: the skilled player died in the first block of a tutorial level\n"
            "hard.txt: the idle player reached block 4\n");
}

}  // namespace
