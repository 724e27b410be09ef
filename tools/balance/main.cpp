// balance: prints the balance tables of the flying game and of the puzzle game, and the targets a
// row misses. Exit code 1 when a target is missed, 2 on a bad option.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "report.h"

namespace {

void usage() {
  std::cerr << "usage: balance [--game flying|puzzle|both] [--seeds N] [--cap SECONDS] [--window WxH]\n"
               "               [--resources DIR] [--level FILE]... [--pictures DIR [--give-up SECONDS]]\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = "both", resources = ZV_RESOURCE_DIR;
  int seeds = 0, w = 320, h = 568;
  double cap = 90;
  std::vector<std::string> only;
  std::string pictures;
  std::optional<double> giveUp;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--game" && more) game = argv[++i];
    else if (a == "--seeds" && more) seeds = std::atoi(argv[++i]);
    else if (a == "--cap" && more) cap = std::atof(argv[++i]);
    else if (a == "--resources" && more) resources = argv[++i];
    else if (a == "--level" && more) only.push_back(argv[++i]);
    else if (a == "--pictures" && more) pictures = argv[++i];
    else if (a == "--give-up" && more) giveUp = std::atof(argv[++i]);
    else if (a == "--window" && more && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) continue;
    else {
      usage();
      return 2;
    }
  }
  if ((game != "flying" && game != "puzzle" && game != "both") || seeds < 0 || cap <= 0 || w <= 0 || h <= 0) {
    usage();
    return 2;
  }
  bool missed = false;
  auto report = [&](const std::vector<std::string>& problems) {
    for (const auto& p : problems) std::cout << "MISSED: " << p << "\n";
    missed = missed || !problems.empty();
    std::cout << std::endl;
  };
  if (game != "puzzle") {
    balance::FlyingRun run;
    run.resourceDir = resources;
    if (seeds) run.seeds = seeds;
    run.capSeconds = cap;
    run.pixelWidth = w;
    run.pixelHeight = h;
    run.only = only;
    run.pictureFolder = pictures;
    run.giveUpSeconds = giveUp;
    auto rows = balance::flyingTable(run);
    balance::printFlying(std::cout, rows);
    report(balance::flyingProblems(rows));
  }
  if (game != "flying") {
    balance::PuzzleRun run;
    run.resourceDir = resources;
    if (seeds) run.seeds = seeds;
    auto rows = balance::puzzleTable(run);
    balance::printPuzzle(std::cout, rows);
    report(balance::puzzleProblems(rows));
  }
  return missed ? 1 : 0;
}
