// The balance tables of both games, the targets they are held to, their machine-readable forms,
// their charts, and the comparison of two runs in one table.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "balance.h"

namespace balance {

struct FlyingRow {
  std::string file;  // "(game)" for the game as a new player meets it
  bool tutorial = false;
  Summary idle, random, skilled, perceiving;
  std::vector<Death> deaths;  // every death of every player on this row
  const Summary& of(Flyer flyer) const;
  Summary& of(Flyer flyer);
};

struct PuzzleRow {
  std::string product;  // "pies", "dotGrid"
  bool daily = false;
  int id = 0;
  double target = 0;
  PuzzleSummary greedy, random;
  // The strong player's games, each played on until lost: its win rate is that of the target,
  // its expected score how far it gets.
  PuzzleSummary twoPly;
  std::vector<double> twoPlyScores;
};

// Reports how far a long run has got, on one line of the error stream.
using Progress = std::function<void(const std::string& what, int done, int total)>;
Progress consoleProgress();

struct FlyingRun {
  std::string resourceDir;
  int seeds = 8;
  double capSeconds = 90;
  int pixelWidth = 320, pixelHeight = 568;
  std::vector<Flyer> flyers = {Flyer::Idle, Flyer::Random, Flyer::Skilled, Flyer::Perceiving};
  bool withWholeGame = true;
  std::vector<std::string> only;  // these level files alone (none: every file in play)
  // Pictures of each level's first skilled run, "<folder>/<level>-…png" (see FlightOptions), and
  // of every death, "<folder>/deaths/…-death.png".
  std::string pictureFolder;
  std::optional<double> giveUpSeconds;  // of the pictured run
  Progress progress;
};
std::vector<FlyingRow> flyingTable(const FlyingRun& run);

// A target tried in place of a level's own: (product, level) -> target.
using TargetOverrides = std::map<std::pair<std::string, int>, double>;
// Reads {"pies": {"13": 300, ...}, "dotGrid": {...}}; false with a reason on a bad file.
bool readTargetOverrides(const std::string& path, TargetOverrides& out, std::string& error);

struct PuzzleRun {
  std::string resourceDir;
  int seeds = 10;         // games per level of the greedy and random solvers
  int strongSeeds = 100;  // games per numbered level of the 2-ply solver
  int firstSeed = 1;      // seeds run from here
  std::vector<std::string> products = {"pies", "dotGrid"};
  int firstLevel = 1, lastLevel = 40;
  int lastDay = 31;
  bool dailyUntilWon = false;  // a daily day's seeds stop at its first win
  std::vector<Solver> solvers = {Solver::Greedy, Solver::Random, Solver::TwoPly};
  TargetOverrides targets;
  Progress progress;
};
std::vector<PuzzleRow> puzzleTable(const PuzzleRun& run);

// The win rate the strong player would have at a target, and the target at which it wins a
// given share of its games (a multiple of 5).
double winRateAt(const std::vector<double>& scores, double target);
double targetForWinRate(const std::vector<double>& scores, double winRate);

void printFlying(std::ostream& out, const std::vector<FlyingRow>& rows);
void printDeaths(std::ostream& out, const std::vector<FlyingRow>& rows);
void printPuzzle(std::ostream& out, const std::vector<PuzzleRow>& rows, double floor = 0.05);

// Every row that misses a target, in words; empty when all are met.
//  - flying: past the tutorial the idle player dies within the first three blocks; the skilled
//    player passes the first block of every tutorial level and dies in at most one block in ten
//    on every level; for the perceiving player every tutorial level is easier than every other
//    level (a lower death rate per block, beyond the noise of the runs);
//  - puzzle: from the first level we author on (12), the 2-ply win rate of no level is under the
//    floor (its whole 95 % interval below it), nor out of line with its neighbours' by more than
//    the noise of the games (without
//    2-ply games: the greedy rate is under half of the level before's, or above it, by more than
//    the noise); every daily day is won by the greedy player at least once.
std::vector<std::string> flyingProblems(const std::vector<FlyingRow>& rows);
std::vector<std::string> puzzleProblems(const std::vector<PuzzleRow>& rows, int firstAuthoredLevel = 12,
                                        double floor = 0.05);

// Machine-readable forms: one JSON document of both tables (read back by `fromJson`), and CSV
// files of the flying rows, the deaths and the puzzle rows.
nlohmann::json toJson(const std::vector<FlyingRow>& flying, const std::vector<PuzzleRow>& puzzle);
void fromJson(const nlohmann::json& doc, std::vector<FlyingRow>& flying, std::vector<PuzzleRow>& puzzle);
std::string flyingCsv(const std::vector<FlyingRow>& rows);
std::string deathsCsv(const std::vector<FlyingRow>& rows);
std::string puzzleCsv(const std::vector<PuzzleRow>& rows);

// Charts, as PNG files: the puzzle's win rate and expected score per level with their intervals
// (one picture per product), the flying files' deaths per block by player, and a heat map of
// where the plane died on one level file. False when a file cannot be written.
bool puzzleChart(const std::string& path, const std::vector<PuzzleRow>& rows, const std::string& product,
                 double floor = 0.05);
bool flyingChart(const std::string& path, const std::vector<FlyingRow>& rows);
bool deathHeatMap(const std::string& path, const std::vector<Death>& deaths, int width = 320, int height = 568);

// Two runs in one table ("a" before, "b" after): per puzzle level the targets (marked when they
// differ), the 2-ply and greedy win rates and the expected score; per flying file and player the
// death rate per block.
void printComparison(std::ostream& out, const std::vector<FlyingRow>& flyingA, const std::vector<PuzzleRow>& puzzleA,
                     const std::vector<FlyingRow>& flyingB, const std::vector<PuzzleRow>& puzzleB);

}  // namespace balance
