// The balance tool: plays levels of both games headless through the games' own code, with
// scripted players, and sums up how they fared. Every game gets a fresh, seeded run of its own,
// so a table is the same for the same seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace balance {

// ---- The flying game ----

// Idle never shoots; Random taps anywhere about twice a second; Skilled reads the game's own
// state (turn timers, still marks) and aims well; Perceiving sees only what is drawn, reacts
// with a human delay and aims with an error.
enum class Flyer { Idle, Random, Skilled, Perceiving };
// Every player, in the tables' order.
inline constexpr Flyer kFlyers[] = {Flyer::Idle, Flyer::Random, Flyer::Skilled, Flyer::Perceiving};
const char* flyerName(Flyer flyer);
// The player of a name, or nothing for a name that is none.
std::optional<Flyer> flyerNamed(const std::string& name);

// What killed the plane, at the moment it did.
struct Death {
  std::string flyer;
  uint64_t seed = 0;
  std::string file;       // the level file of the obstacle's block
  int block = 0;          // that block's number
  std::string obstacle;   // its shape, size and behaviours
  double x = 0, y = 0;    // its place on the screen
  double vx = 0, vy = 0;  // its speed as drawn, points per second
  double planeX = 0, planeY = 0;
  double seconds = 0;   // into the game
  std::string picture;  // the screen in the frame of the death, when pictures are taken
};

struct FlightResult {
  double seconds = 0;  // time alive
  int blocks = 0;      // blocks reached (the game's level)
  double score = 0;
  bool capped = false;             // still alive when the run was stopped
  std::vector<std::string> files;  // the level file of every block, in spawn order
  std::optional<Death> death;
};

// The virtual wall clock's start for a seed: the game's shuffles reseed from it.
double clockStartFor(uint64_t seed);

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
  // Pictures of the run: "<prefix>-<seconds>s.png" every so many seconds of play.
  std::string picturePrefix;
  double pictureEverySeconds = 4;
  // A picture of the frame in which the plane died, in this folder.
  std::string deathPictureFolder;
};

FlightResult fly(const FlightOptions& options);

// The level files in play and the tutorial's files, as the game reads them.
struct FlyingLevels {
  std::vector<std::string> files;
  std::vector<std::string> tutorial;
};
FlyingLevels flyingLevels(const std::string& resourceDir);

// ---- The puzzle game ----

// Greedy looks one piece ahead (the preview only fits or not); TwoPly plays the piece in play and
// the preview together and weighs what is left by the chance that a third piece fits.
enum class Solver { Greedy, Random, TwoPly };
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

  // With `untilLost` the target is ignored and the game goes on until it is lost or the score
  // reaches `scoreCap` (without one: four times the target, at least 400): the score it reaches
  // tells the win rate at any target below the cap.
  PuzzleResult play(int levelOrDay, bool daily, Solver solver, uint64_t seed, bool untilLost = false,
                    double scoreCap = 0);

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
  // Deaths per block reached, with its 95 % Wilson interval.
  int deaths = 0, blocks = 0;
  double deathRate = 0, deathLow = 0, deathHigh = 0;
};
Summary summarize(const std::vector<FlightResult>& results);

struct PuzzleSummary {
  int runs = 0, wins = 0;
  double medianRounds = 0, medianScore = 0;
  double winRate() const { return runs ? static_cast<double>(wins) / runs : 0; }
  // 95 % Wilson interval of the win rate.
  double winLow = 0, winHigh = 0;
  // Mean final score and its 95 % interval (of games played to the target).
  double meanScore = 0, scoreLow = 0, scoreHigh = 0;
};

// The 95 % Wilson score interval of k successes in n trials.
std::pair<double, double> wilson(int k, int n);
PuzzleSummary summarize(const std::vector<PuzzleResult>& results);

}  // namespace balance
