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

// What the command line asks for.
struct Options {
  std::string game = "both", resources = ZV_RESOURCE_DIR;
  int seeds = 0, strongSeeds = -1, firstSeed = 1, w = 320, h = 568, firstLevel = 1, lastLevel = 40;
  double cap = 90, floor = 0.05;
  bool daily = true, quiet = false;
  std::vector<std::string> only, players, products;
  std::string pictures, charts, csv, json, targetsFile, against, againstTargets, compareA, compareB;
  std::optional<double> giveUp;
  std::optional<std::pair<double, double>> suggest;
  std::string suggestOut;
  std::vector<balance::Flyer> flyers;  // the named players
};

// Reads one option at argv[i] (and its values, moving i past them); false on a bad one.
bool readOption(int argc, char** argv, int& i, Options& o) {
  const std::string a = argv[i];
  const bool more = i + 1 < argc;
  if (a == "--game" && more) o.game = argv[++i];
  else if (a == "--seeds" && more) o.seeds = std::atoi(argv[++i]);
  else if (a == "--strong-seeds" && more) o.strongSeeds = std::atoi(argv[++i]);
  else if (a == "--first-seed" && more) o.firstSeed = std::atoi(argv[++i]);
  else if (a == "--cap" && more) o.cap = std::atof(argv[++i]);
  else if (a == "--resources" && more) o.resources = argv[++i];
  else if (a == "--level" && more) o.only.push_back(argv[++i]);
  else if (a == "--players" && more) o.players = split(argv[++i]);
  else if (a == "--products" && more) o.products = split(argv[++i]);
  else if (a == "--levels" && more) return std::sscanf(argv[++i], "%d-%d", &o.firstLevel, &o.lastLevel) == 2;
  else if (a == "--no-daily") o.daily = false;
  else if (a == "--floor" && more) o.floor = std::atof(argv[++i]);
  else if (a == "--targets" && more) o.targetsFile = argv[++i];
  else if (a == "--pictures" && more) o.pictures = argv[++i];
  else if (a == "--give-up" && more) o.giveUp = std::atof(argv[++i]);
  else if (a == "--charts" && more) o.charts = argv[++i];
  else if (a == "--csv" && more) o.csv = argv[++i];
  else if (a == "--json" && more) o.json = argv[++i];
  else if (a == "--quiet") o.quiet = true;
  else if (a == "--suggest" && more) {
    double from = 0, to = 0;
    if (std::sscanf(argv[++i], "%lf,%lf", &from, &to) != 2) return false;
    o.suggest = {from, to};
  } else if (a == "--suggest-out" && more) o.suggestOut = argv[++i];
  else if (a == "--against" && more) o.against = argv[++i];
  else if (a == "--against-targets" && more) o.againstTargets = argv[++i];
  else if (a == "--compare" && i + 2 < argc) o.compareA = argv[++i], o.compareB = argv[++i];
  else if (a == "--window" && more) return std::sscanf(argv[++i], "%dx%d", &o.w, &o.h) == 2;
  else return false;
  return true;
}

// The whole command line; nothing on a bad or unknown option, a value out of range or an unknown
// player.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i)
    if (!readOption(argc, argv, i, o)) return std::nullopt;
  if ((o.game != "flying" && o.game != "puzzle" && o.game != "both") || o.seeds < 0 || o.cap <= 0 || o.w <= 0 ||
      o.h <= 0 || o.firstSeed < 1 || o.firstLevel < 1 || o.lastLevel < o.firstLevel - 1 || o.floor < 0 || o.floor > 1) {
    return std::nullopt;
  }
  return o;
}

// The players named with --players; false for a name that is none.
bool readPlayers(Options& o) {
  for (const auto& name : o.players) {
    std::optional<balance::Flyer> flyer = balance::flyerNamed(name);
    if (!flyer) return false;
    o.flyers.push_back(*flyer);
  }
  return true;
}

// --compare: two saved runs in one table.
int compareSavedRuns(const Options& o) {
  nlohmann::json a, b;
  if (!readJson(o.compareA, a) || !readJson(o.compareB, b)) {
    std::cerr << "balance: cannot read " << o.compareA << " or " << o.compareB << "\n";
    return 2;
  }
  Tables ta, tb;
  balance::fromJson(a, ta.flying, ta.puzzle);
  balance::fromJson(b, tb.flying, tb.puzzle);
  balance::printComparison(std::cout, ta.flying, ta.puzzle, tb.flying, tb.puzzle);
  return 0;
}

// Plays the games the options name on one resource tree with the tried targets.
Tables playTables(const Options& o, const balance::Progress& progress, const std::string& tree,
                  const balance::TargetOverrides& tried, const std::string& pictureDir) {
  Tables t;
  if (o.game != "puzzle") {
    balance::FlyingRun r;
    r.resourceDir = tree;
    if (o.seeds) r.seeds = o.seeds;
    r.capSeconds = o.cap;
    r.pixelWidth = o.w;
    r.pixelHeight = o.h;
    r.only = o.only;
    if (!o.flyers.empty()) r.flyers = o.flyers;
    r.pictureFolder = pictureDir;
    r.giveUpSeconds = o.giveUp;
    r.progress = progress;
    t.flying = balance::flyingTable(r);
  }
  if (o.game != "flying") {
    balance::PuzzleRun r;
    r.resourceDir = tree;
    if (o.seeds) r.seeds = o.seeds;
    if (o.strongSeeds >= 0) r.strongSeeds = o.strongSeeds;
    r.firstSeed = o.firstSeed;
    if (o.strongSeeds == 0) std::erase(r.solvers, balance::Solver::TwoPly);
    if (!o.products.empty()) r.products = o.products;
    r.firstLevel = o.firstLevel;
    r.lastLevel = o.lastLevel;
    if (!o.daily) r.lastDay = 0;
    r.targets = tried;
    r.progress = progress;
    t.puzzle = balance::puzzleTable(r);
  }
  return t;
}

// The tables and the targets their rows miss; true when one is missed.
bool printTables(const Options& o, const Tables& t) {
  bool missed = false;
  auto report = [&](const std::vector<std::string>& problems) {
    for (const auto& p : problems) std::cout << "MISSED: " << p << "\n";
    missed = missed || !problems.empty();
    std::cout << std::endl;
  };
  if (o.game != "puzzle") {
    balance::printFlying(std::cout, t.flying);
    std::cout << "\n";
    balance::printDeaths(std::cout, t.flying);
    report(balance::flyingProblems(t.flying));
  }
  if (o.game != "flying") {
    balance::printPuzzle(std::cout, t.puzzle, o.floor);
    report(balance::puzzleProblems(t.puzzle, 12, o.floor));
  }
  return missed;
}

// --suggest: targets from the 2-ply player's scores, so that from level 12 on the win rate falls
// evenly; written to --suggest-out when given. False when that file cannot be written.
bool printSuggestedTargets(const Options& o, const Tables& t) {
  if (!o.suggest || t.puzzle.empty()) return true;
  nlohmann::json out;
  std::cout << "Suggested targets: 2-ply win rate from " << 100 * o.suggest->first << "% at level 12 to "
            << 100 * o.suggest->second << "% at level " << o.lastLevel << "\n";
  for (const auto& r : t.puzzle) {
    if (r.daily || r.id < 12 || r.twoPlyScores.empty()) continue;
    const double share = o.lastLevel > 12 ? static_cast<double>(r.id - 12) / (o.lastLevel - 12) : 0;
    const double rate = o.suggest->first + (o.suggest->second - o.suggest->first) * share;
    const double target = balance::targetForWinRate(r.twoPlyScores, rate);
    out[r.product][std::to_string(r.id)] = target;
    std::printf("%-8s %3d  target %4.0f -> %4.0f  2-ply win rate %4.1f%% -> %4.1f%% (aimed at %4.1f%%)\n",
                r.product.c_str(), r.id, r.target, target, 100 * balance::winRateAt(r.twoPlyScores, r.target),
                100 * balance::winRateAt(r.twoPlyScores, target), 100 * rate);
  }
  std::fflush(stdout);
  return o.suggestOut.empty() || writeText(o.suggestOut, out.dump(1) + "\n");
}

// The charts of --charts: deaths per block and where they happened, the puzzle's win rates per
// product. False when one cannot be written.
bool drawCharts(const Options& o, const Tables& t) {
  bool failedWrite = false;
  std::error_code ec;
  std::filesystem::create_directories(o.charts, ec);
  if (!t.flying.empty()) {
    failedWrite |= !balance::flyingChart(o.charts + "/flying-deaths.png", t.flying);
    for (const auto& row : t.flying) {
      if (row.deaths.empty()) continue;
      std::string name = row.file == "(game)" ? "game" : row.file;
      if (name.ends_with(".txt")) name.resize(name.size() - 4);
      failedWrite |= !balance::deathHeatMap(o.charts + "/heat-" + name + ".png", row.deaths, o.w, o.h);
    }
  }
  for (const auto& product : {"pies", "dotGrid"}) {
    bool any = false;
    for (const auto& r : t.puzzle) any = any || (r.product == product && !r.daily);
    if (any) failedWrite |= !balance::puzzleChart(o.charts + "/puzzle-" + product + ".png", t.puzzle, product, o.floor);
  }
  return !failedWrite;
}

// The CSV, JSON and chart files the options ask for; false when one cannot be written.
bool writeOutputs(const Options& o, const Tables& t) {
  bool failedWrite = false;
  if (!o.csv.empty()) {
    failedWrite |= !t.flying.empty() && !writeText(o.csv + "-flying.csv", balance::flyingCsv(t.flying));
    failedWrite |= !t.flying.empty() && !writeText(o.csv + "-deaths.csv", balance::deathsCsv(t.flying));
    failedWrite |= !t.puzzle.empty() && !writeText(o.csv + "-puzzle.csv", balance::puzzleCsv(t.puzzle));
  }
  if (!o.json.empty()) failedWrite |= !writeText(o.json, balance::toJson(t.flying, t.puzzle).dump(1) + "\n");
  if (!o.charts.empty()) failedWrite |= !drawCharts(o, t);
  return !failedWrite;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> parsed = parseOptions(argc, argv);
  if (!parsed) {
    usage();
    return 2;
  }
  if (!parsed->compareA.empty()) return compareSavedRuns(*parsed);
  if (!readPlayers(*parsed)) {
    usage();
    return 2;
  }
  const Options& o = *parsed;

  balance::TargetOverrides targets, otherTargets;
  std::string error;
  if ((!o.targetsFile.empty() && !balance::readTargetOverrides(o.targetsFile, targets, error)) ||
      (!o.againstTargets.empty() && !balance::readTargetOverrides(o.againstTargets, otherTargets, error))) {
    std::cerr << "balance: " << error << "\n";
    return 2;
  }
  const balance::Progress progress = o.quiet ? balance::Progress() : balance::consoleProgress();

  const Tables main = playTables(o, progress, o.resources, targets, o.pictures);
  const bool missed = printTables(o, main);
  if (!printSuggestedTargets(o, main)) return 2;
  const bool failedWrite = !writeOutputs(o, main);
  if (failedWrite) std::cerr << "balance: some output could not be written\n";

  if (!o.against.empty() || !o.againstTargets.empty()) {
    const std::string& other = o.against.empty() ? o.resources : o.against;
    const Tables against = playTables(o, progress, other, otherTargets, "");
    std::cout << "Comparison: a = " << o.resources << (o.targetsFile.empty() ? "" : " with " + o.targetsFile)
              << ", b = " << other << (o.againstTargets.empty() ? "" : " with " + o.againstTargets) << "\n";
    balance::printComparison(std::cout, main.flying, main.puzzle, against.flying, against.puzzle);
  }
  if (failedWrite) return 2;
  return missed ? 1 : 0;
}
