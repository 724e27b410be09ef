// The balance tool: plays levels of both games headless through the games' own code, with
// scripted players, and sums up how they fared. Every game gets a fresh, seeded run of its own,
// so a table is the same for the same seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace balance {

// ---- The flying game ----

enum class Flyer { Idle, Random, Skilled };
const char* flyerName(Flyer flyer);

struct FlightResult {
  double seconds = 0;  // time alive
  int blocks = 0;      // blocks reached (the game's level)
  double score = 0;
  bool capped = false;  // still alive when the run was stopped
};

struct FlightOptions {
  std::string resourceDir;
  // Every block from this level file; absent: the game as a new player meets it (tutorial first,
  // then files drawn from the index).
  std::optional<std::string> levelFile;
  Flyer flyer = Flyer::Idle;
  uint64_t seed = 1;
  double capSeconds = 90;
  int pixelWidth = 320, pixelHeight = 568;
  // The player stops shooting after this many seconds.
  std::optional<double> giveUpSeconds;
  // Pictures of the run: "<prefix>-<seconds>s.png" every so many seconds of play, and
  // "<prefix>-end.png" of the screen the game shows 1.5 s after the plane died.
  std::string picturePrefix;
  double pictureEverySeconds = 4;
};

FlightResult fly(const FlightOptions& options);

// The level files in play and the tutorial's files, as the game reads them.
struct FlyingLevels {
  std::vector<std::string> files;
  std::vector<std::string> tutorial;
};
FlyingLevels flyingLevels(const std::string& resourceDir);

// ---- The puzzle game ----

enum class Solver { Greedy, Random };
const char* solverName(Solver solver);

struct PuzzleResult {
  bool won = false;
  int rounds = 0;
  double score = 0;
  double target = 0;
};

// One started product ("pies" or "dotGrid") on which levels are played one after another; each
// game is seeded on its own, so the order of games does not matter.
class PuzzleTable {
 public:
  PuzzleTable(const std::string& mode, const std::string& resourceDir);
  ~PuzzleTable();
  PuzzleTable(const PuzzleTable&) = delete;
  PuzzleTable& operator=(const PuzzleTable&) = delete;

  PuzzleResult play(int levelOrDay, bool daily, Solver solver, uint64_t seed);

 private:
  struct Impl;
  Impl* impl_;
};

// ---- Tables and targets ----

struct Summary {
  int runs = 0;
  double minSeconds = 0, medianSeconds = 0, maxSeconds = 0;
  int minBlocks = 0, medianBlocks = 0, maxBlocks = 0;
  double medianScore = 0;
  int runsPast60 = 0;
};
Summary summarize(const std::vector<FlightResult>& results);

struct PuzzleSummary {
  int runs = 0, wins = 0;
  double medianRounds = 0, medianScore = 0;
  double winRate() const { return runs ? static_cast<double>(wins) / runs : 0; }
};
PuzzleSummary summarize(const std::vector<PuzzleResult>& results);

}  // namespace balance
