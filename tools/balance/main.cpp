// balance: prints the balance tables of the flying game and of the puzzle game and the targets a
// row misses; writes them as CSV and JSON and draws their charts; compares two runs in one table.
// Exit code 1 when a target is missed, 2 on a bad option or a file it cannot read or write.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "report.h"

namespace {

void usage() {
  std::cerr << "usage: balance [--game flying|puzzle|both] [--seeds N] [--strong-seeds N] [--first-seed N]\n"
               "               [--cap SECONDS]\n"
               "               [--window WxH] [--resources DIR] [--level FILE]... [--players idle,random,...]\n"
               "               [--levels FIRST-LAST] [--products pies,dotGrid] [--no-daily] [--floor RATE]\n"
               "               [--targets FILE] [--pictures DIR [--give-up SECONDS]] [--charts DIR]\n"
               "               [--csv PREFIX] [--json FILE] [--quiet]\n"
               "               [--suggest FROM,TO [--suggest-out FILE]]  targets for a 2-ply win rate falling\n"
               "                                         from FROM at level 12 to TO at the last level\n"
               "               [--against DIR] [--against-targets FILE]   run a second tree and compare\n"
               "       balance --compare A.json B.json                       compare two saved runs\n";
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

bool readJson(const std::string& path, nlohmann::json& doc) {
  std::ifstream in(path);
  if (!in) return false;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

struct Tables {
  std::vector<balance::FlyingRow> flying;
  std::vector<balance::PuzzleRow> puzzle;
};

}  // namespace

int main(int argc, char** argv) {
  std::string game = "both", resources = ZV_RESOURCE_DIR;
  int seeds = 0, strongSeeds = -1, firstSeed = 1, w = 320, h = 568, firstLevel = 1, lastLevel = 40;
  double cap = 90, floor = 0.05;
  bool daily = true, quiet = false;
  std::vector<std::string> only, players, products;
  std::string pictures, charts, csv, json, targetsFile, against, againstTargets, compareA, compareB;
  std::optional<double> giveUp;
  std::optional<std::pair<double, double>> suggest;
  std::string suggestOut;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--game" && more) game = argv[++i];
    else if (a == "--seeds" && more) seeds = std::atoi(argv[++i]);
    else if (a == "--strong-seeds" && more) strongSeeds = std::atoi(argv[++i]);
    else if (a == "--first-seed" && more) firstSeed = std::atoi(argv[++i]);
    else if (a == "--cap" && more) cap = std::atof(argv[++i]);
    else if (a == "--resources" && more) resources = argv[++i];
    else if (a == "--level" && more) only.push_back(argv[++i]);
    else if (a == "--players" && more) players = split(argv[++i]);
    else if (a == "--products" && more) products = split(argv[++i]);
    else if (a == "--levels" && more && std::sscanf(argv[++i], "%d-%d", &firstLevel, &lastLevel) == 2) continue;
    else if (a == "--no-daily") daily = false;
    else if (a == "--floor" && more) floor = std::atof(argv[++i]);
    else if (a == "--targets" && more) targetsFile = argv[++i];
    else if (a == "--pictures" && more) pictures = argv[++i];
    else if (a == "--give-up" && more) giveUp = std::atof(argv[++i]);
    else if (a == "--charts" && more) charts = argv[++i];
    else if (a == "--csv" && more) csv = argv[++i];
    else if (a == "--json" && more) json = argv[++i];
    else if (a == "--quiet") quiet = true;
    else if (a == "--suggest" && more) {
      double from = 0, to = 0;
      if (std::sscanf(argv[++i], "%lf,%lf", &from, &to) != 2) {
        usage();
        return 2;
      }
      suggest = {from, to};
    } else if (a == "--suggest-out" && more) suggestOut = argv[++i];
    else if (a == "--against" && more) against = argv[++i];
    else if (a == "--against-targets" && more) againstTargets = argv[++i];
    else if (a == "--compare" && i + 2 < argc) compareA = argv[++i], compareB = argv[++i];
    else if (a == "--window" && more && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) continue;
    else {
      usage();
      return 2;
    }
  }
  if ((game != "flying" && game != "puzzle" && game != "both") || seeds < 0 || cap <= 0 || w <= 0 || h <= 0 ||
      firstSeed < 1 || firstLevel < 1 || lastLevel < firstLevel - 1 || floor < 0 || floor > 1) {
    usage();
    return 2;
  }

  if (!compareA.empty()) {
    nlohmann::json a, b;
    if (!readJson(compareA, a) || !readJson(compareB, b)) {
      std::cerr << "balance: cannot read " << compareA << " or " << compareB << "\n";
      return 2;
    }
    Tables ta, tb;
    balance::fromJson(a, ta.flying, ta.puzzle);
    balance::fromJson(b, tb.flying, tb.puzzle);
    balance::printComparison(std::cout, ta.flying, ta.puzzle, tb.flying, tb.puzzle);
    return 0;
  }

  std::vector<balance::Flyer> flyers;
  for (const auto& name : players) {
    bool known = false;
    for (auto f : {balance::Flyer::Idle, balance::Flyer::Random, balance::Flyer::Skilled, balance::Flyer::Perceiving})
      if (name == balance::flyerName(f)) flyers.push_back(f), known = true;
    if (!known) {
      usage();
      return 2;
    }
  }
  balance::TargetOverrides targets, otherTargets;
  std::string error;
  if ((!targetsFile.empty() && !balance::readTargetOverrides(targetsFile, targets, error)) ||
      (!againstTargets.empty() && !balance::readTargetOverrides(againstTargets, otherTargets, error))) {
    std::cerr << "balance: " << error << "\n";
    return 2;
  }
  const balance::Progress progress = quiet ? balance::Progress() : balance::consoleProgress();

  auto run = [&](const std::string& tree, const balance::TargetOverrides& tried, const std::string& pictureDir) {
    Tables t;
    if (game != "puzzle") {
      balance::FlyingRun r;
      r.resourceDir = tree;
      if (seeds) r.seeds = seeds;
      r.capSeconds = cap;
      r.pixelWidth = w;
      r.pixelHeight = h;
      r.only = only;
      if (!flyers.empty()) r.flyers = flyers;
      r.pictureFolder = pictureDir;
      r.giveUpSeconds = giveUp;
      r.progress = progress;
      t.flying = balance::flyingTable(r);
    }
    if (game != "flying") {
      balance::PuzzleRun r;
      r.resourceDir = tree;
      if (seeds) r.seeds = seeds;
      if (strongSeeds >= 0) r.strongSeeds = strongSeeds;
      r.firstSeed = firstSeed;
      if (strongSeeds == 0) std::erase(r.solvers, balance::Solver::TwoPly);
      if (!products.empty()) r.products = products;
      r.firstLevel = firstLevel;
      r.lastLevel = lastLevel;
      if (!daily) r.lastDay = 0;
      r.targets = tried;
      r.progress = progress;
      t.puzzle = balance::puzzleTable(r);
    }
    return t;
  };

  Tables main = run(resources, targets, pictures);
  bool missed = false;
  auto report = [&](const std::vector<std::string>& problems) {
    for (const auto& p : problems) std::cout << "MISSED: " << p << "\n";
    missed = missed || !problems.empty();
    std::cout << std::endl;
  };
  if (game != "puzzle") {
    balance::printFlying(std::cout, main.flying);
    std::cout << "\n";
    balance::printDeaths(std::cout, main.flying);
    report(balance::flyingProblems(main.flying));
  }
  if (game != "flying") {
    balance::printPuzzle(std::cout, main.puzzle, floor);
    report(balance::puzzleProblems(main.puzzle, 12, floor));
  }

  if (suggest && !main.puzzle.empty()) {
    // Targets from the 2-ply player's scores: level 12 on, the win rate falls evenly.
    nlohmann::json out;
    std::cout << "Suggested targets: 2-ply win rate from " << 100 * suggest->first << "% at level 12 to "
              << 100 * suggest->second << "% at level " << lastLevel << "\n";
    for (const auto& r : main.puzzle) {
      if (r.daily || r.id < 12 || r.twoPlyScores.empty()) continue;
      const double share = lastLevel > 12 ? static_cast<double>(r.id - 12) / (lastLevel - 12) : 0;
      const double rate = suggest->first + (suggest->second - suggest->first) * share;
      const double t = balance::targetForWinRate(r.twoPlyScores, rate);
      out[r.product][std::to_string(r.id)] = t;
      std::printf("%-8s %3d  target %4.0f -> %4.0f  2-ply win rate %4.1f%% -> %4.1f%% (aimed at %4.1f%%)\n",
                  r.product.c_str(), r.id, r.target, t, 100 * balance::winRateAt(r.twoPlyScores, r.target),
                  100 * balance::winRateAt(r.twoPlyScores, t), 100 * rate);
    }
    std::fflush(stdout);
    if (!suggestOut.empty() && !writeText(suggestOut, out.dump(1) + "\n")) return 2;
  }

  bool failedWrite = false;
  if (!csv.empty()) {
    failedWrite |= !main.flying.empty() && !writeText(csv + "-flying.csv", balance::flyingCsv(main.flying));
    failedWrite |= !main.flying.empty() && !writeText(csv + "-deaths.csv", balance::deathsCsv(main.flying));
    failedWrite |= !main.puzzle.empty() && !writeText(csv + "-puzzle.csv", balance::puzzleCsv(main.puzzle));
  }
  if (!json.empty()) failedWrite |= !writeText(json, balance::toJson(main.flying, main.puzzle).dump(1) + "\n");
  if (!charts.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(charts, ec);
    if (!main.flying.empty()) {
      failedWrite |= !balance::flyingChart(charts + "/flying-deaths.png", main.flying);
      for (const auto& row : main.flying) {
        if (row.deaths.empty()) continue;
        std::string name = row.file == "(game)" ? "game" : row.file;
        if (name.ends_with(".txt")) name.resize(name.size() - 4);
        failedWrite |= !balance::deathHeatMap(charts + "/heat-" + name + ".png", row.deaths, w, h);
      }
    }
    for (const auto& product : {"pies", "dotGrid"}) {
      bool any = false;
      for (const auto& r : main.puzzle) any = any || (r.product == product && !r.daily);
      if (any)
        failedWrite |= !balance::puzzleChart(charts + "/puzzle-" + product + ".png", main.puzzle, product, floor);
    }
  }
  if (failedWrite) std::cerr << "balance: some output could not be written\n";

  if (!against.empty() || !againstTargets.empty()) {
    Tables other = run(against.empty() ? resources : against, otherTargets, "");
    std::cout << "Comparison: a = " << resources << (targetsFile.empty() ? "" : " with " + targetsFile)
              << ", b = " << (against.empty() ? resources : against)
              << (againstTargets.empty() ? "" : " with " + againstTargets) << "\n";
    balance::printComparison(std::cout, main.flying, main.puzzle, other.flying, other.puzzle);
  }
  if (failedWrite) return 2;
  return missed ? 1 : 0;
}
