// The balance tables of both games and the targets they are held to.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "balance.h"

namespace balance {

struct FlyingRow {
  std::string file;  // "(game)" for the game as a new player meets it
  bool tutorial = false;
  Summary idle, random, skilled;
};

struct PuzzleRow {
  std::string product;  // "pies", "dotGrid"
  bool daily = false;
  int id = 0;
  double target = 0;
  PuzzleSummary greedy, random;
};

struct FlyingRun {
  std::string resourceDir;
  int seeds = 8;
  double capSeconds = 90;
  int pixelWidth = 320, pixelHeight = 568;
  std::vector<Flyer> flyers = {Flyer::Idle, Flyer::Random, Flyer::Skilled};
  bool withWholeGame = true;
  std::vector<std::string> only;  // these level files alone (none: every file in play)
  // Pictures of each level's first skilled run, "<folder>/<level>-…png" (see FlightOptions).
  std::string pictureFolder;
  std::optional<double> giveUpSeconds;  // of the pictured run
};
std::vector<FlyingRow> flyingTable(const FlyingRun& run);

struct PuzzleRun {
  std::string resourceDir;
  int seeds = 10;
  std::vector<std::string> products = {"pies", "dotGrid"};
  int firstLevel = 1, lastLevel = 40;
  int lastDay = 31;
  bool dailyUntilWon = false;  // a daily day's seeds stop at its first win
  std::vector<Solver> solvers = {Solver::Greedy, Solver::Random};
};
std::vector<PuzzleRow> puzzleTable(const PuzzleRun& run);

void printFlying(std::ostream& out, const std::vector<FlyingRow>& rows);
void printPuzzle(std::ostream& out, const std::vector<PuzzleRow>& rows);

// Every row that misses a target, in words; empty when all are met.
//  - flying: past the tutorial the idle player dies within the first three blocks; the skilled
//    player passes the first block of every tutorial level and lives 60 s in at least half of
//    its runs on every level;
//  - puzzle: from the first level we author on (12), no level's greedy win rate is under half of
//    the level before's, nor above it, by more than the noise of the seeds; every daily day is won
//    by the greedy player at least once.
std::vector<std::string> flyingProblems(const std::vector<FlyingRow>& rows);
std::vector<std::string> puzzleProblems(const std::vector<PuzzleRow>& rows, int firstAuthoredLevel = 12);

}  // namespace balance
