#include "report.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "text.h"

namespace balance {

namespace {

template <typename T>
T median(std::vector<T> v) {
  if (v.empty()) return T{};
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

std::string cell(const Summary& s) {
  if (s.runs == 0) return "-";
  return format("%3d/%-4d %5.1f%% [%4.1f,%5.1f] %5.1fs", s.deaths, s.blocks, 100 * s.deathRate, 100 * s.deathLow,
                100 * s.deathHigh, s.medianSeconds);
}

std::string cell(const PuzzleSummary& s) {
  if (s.runs == 0) return "-";
  return format("%3.0f%% %5.1f %6.0f", 100 * s.winRate(), s.medianRounds, s.medianScore);
}

std::string strongCell(const PuzzleSummary& s) {
  if (s.runs == 0) return "-";
  return format("%3.0f%% [%3.0f,%3.0f] %4d  %6.1f [%5.1f,%6.1f]", 100 * s.winRate(), 100 * s.winLow, 100 * s.winHigh,
                s.runs, s.meanScore, s.scoreLow, s.scoreHigh);
}

void fillPuzzleSummary(PuzzleSummary& s, const std::vector<double>& scores) {
  const auto [lo, hi] = wilson(s.wins, s.runs);
  s.winLow = lo, s.winHigh = hi;
  if (scores.empty()) return;
  double sum = 0, squares = 0;
  for (double v : scores) sum += v, squares += v * v;
  const double n = static_cast<double>(scores.size());
  s.meanScore = sum / n;
  const double var = n > 1 ? std::max(0.0, (squares - sum * sum / n) / (n - 1)) : 0;
  const double half = 1.96 * std::sqrt(var / n);
  s.scoreLow = s.meanScore - half, s.scoreHigh = s.meanScore + half;
}

}  // namespace

std::pair<double, double> wilson(int k, int n) {
  if (n <= 0) return {0, 1};
  const double z = 1.96, p = static_cast<double>(k) / n, nn = n;
  const double centre = (p + z * z / (2 * nn)) / (1 + z * z / nn);
  const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / (1 + z * z / nn);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

const Summary& FlyingRow::of(Flyer flyer) const {
  switch (flyer) {
    case Flyer::Idle: return idle;
    case Flyer::Random: return random;
    case Flyer::Skilled: return skilled;
    case Flyer::Perceiving: return perceiving;
  }
  return idle;
}
Summary& FlyingRow::of(Flyer flyer) { return const_cast<Summary&>(static_cast<const FlyingRow&>(*this).of(flyer)); }

Progress consoleProgress() {
  auto start = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  auto last = std::make_shared<double>(-1);
  const bool terminal = isatty(STDERR_FILENO);
  return [start, last, terminal](const std::string& what, int done, int total) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - *start).count();
    // A line a second on a terminal, one every ten seconds in a log; always the last one.
    if (done < total && elapsed - *last < (terminal ? 1.0 : 10.0)) return;
    *last = elapsed;
    const double left = done > 0 ? elapsed * (total - done) / done : 0;
    std::fprintf(stderr, "%s%s: %d/%d games, %.0f s, about %.0f s left%s", terminal ? "\r" : "", what.c_str(), done,
                 total, elapsed, left, terminal && done < total ? "   " : "\n");
    std::fflush(stderr);
  };
}

Summary summarize(const std::vector<FlightResult>& results) {
  Summary s;
  s.runs = static_cast<int>(results.size());
  if (results.empty()) return s;
  std::vector<double> seconds, scores;
  std::vector<int> blocks;
  for (const auto& r : results) {
    seconds.push_back(r.seconds);
    scores.push_back(r.score);
    blocks.push_back(r.blocks);
    s.runsPast60 += r.seconds >= 60;
    s.deaths += !r.capped;
    s.blocks += r.blocks;
  }
  s.minSeconds = *std::min_element(seconds.begin(), seconds.end());
  s.maxSeconds = *std::max_element(seconds.begin(), seconds.end());
  s.medianSeconds = median(seconds);
  s.minBlocks = *std::min_element(blocks.begin(), blocks.end());
  s.maxBlocks = *std::max_element(blocks.begin(), blocks.end());
  s.medianBlocks = median(blocks);
  s.medianScore = median(scores);
  s.deathRate = s.blocks ? static_cast<double>(s.deaths) / s.blocks : 0;
  std::tie(s.deathLow, s.deathHigh) = wilson(s.deaths, s.blocks);
  return s;
}

PuzzleSummary summarize(const std::vector<PuzzleResult>& results) {
  PuzzleSummary s;
  s.runs = static_cast<int>(results.size());
  std::vector<double> rounds, scores;
  for (const auto& r : results) {
    s.wins += r.won;
    rounds.push_back(r.rounds);
    scores.push_back(r.score);
  }
  s.medianRounds = median(rounds);
  s.medianScore = median(scores);
  fillPuzzleSummary(s, scores);
  return s;
}

double winRateAt(const std::vector<double>& scores, double target) {
  if (scores.empty()) return 0;
  const auto n = std::count_if(scores.begin(), scores.end(), [&](double s) { return s >= target; });
  return static_cast<double>(n) / static_cast<double>(scores.size());
}

double targetForWinRate(const std::vector<double>& scores, double winRate) {
  double best = 5;
  for (double t = 5; t <= 5000; t += 5)
    if (winRateAt(scores, t) >= winRate) best = t;
  return best;
}

std::vector<FlyingRow> flyingTable(const FlyingRun& run) {
  const FlyingLevels levels = flyingLevels(run.resourceDir);
  std::vector<std::optional<std::string>> files;
  for (const auto& f : levels.files) files.push_back(f);
  // Tutorial levels first, then the others, each group in index order.
  std::stable_partition(files.begin(), files.end(), [&](const auto& f) {
    return std::find(levels.tutorial.begin(), levels.tutorial.end(), *f) != levels.tutorial.end();
  });
  if (!run.only.empty())
    std::erase_if(files,
                  [&](const auto& f) { return std::find(run.only.begin(), run.only.end(), *f) == run.only.end(); });
  if (run.withWholeGame && run.only.empty()) files.push_back(std::nullopt);
  const std::string deathFolder = run.pictureFolder.empty() ? "" : run.pictureFolder + "/deaths";
  if (!deathFolder.empty()) std::filesystem::create_directories(deathFolder);
  const int total = static_cast<int>(files.size() * run.flyers.size()) * run.seeds;
  int done = 0;
  std::vector<FlyingRow> rows;
  for (const auto& file : files) {
    FlyingRow row;
    row.file = file.value_or("(game)");
    row.tutorial = file && std::find(levels.tutorial.begin(), levels.tutorial.end(), *file) != levels.tutorial.end();
    for (Flyer flyer : run.flyers) {
      std::vector<FlightResult> results;
      for (int seed = 1; seed <= run.seeds; ++seed) {
        FlightOptions o{run.resourceDir, file,           flyer,          static_cast<uint64_t>(seed),
                        run.capSeconds,  run.pixelWidth, run.pixelHeight};
        o.deathPictureFolder = deathFolder;
        if (!run.pictureFolder.empty() && flyer == Flyer::Skilled && seed == 1) {
          std::string name = file.value_or("game");
          if (name.ends_with(".txt")) name.resize(name.size() - 4);
          o.picturePrefix = run.pictureFolder + "/" + name + "-" + std::to_string(run.pixelWidth) + "x" +
                            std::to_string(run.pixelHeight);
          o.giveUpSeconds = run.giveUpSeconds;
        }
        results.push_back(fly(o));
        if (results.back().death) row.deaths.push_back(*results.back().death);
        if (run.progress) run.progress("flying", ++done, total);
      }
      row.of(flyer) = summarize(results);
    }
    rows.push_back(row);
  }
  return rows;
}

bool readTargetOverrides(const std::string& path, TargetOverrides& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  try {
    const auto doc = nlohmann::json::parse(in);
    for (const auto& [product, levels] : doc.items())
      for (const auto& [level, target] : levels.items()) out[{product, std::stoi(level)}] = target.get<double>();
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

std::vector<PuzzleRow> puzzleTable(const PuzzleRun& run) {
  auto uses = [&](Solver s) { return std::find(run.solvers.begin(), run.solvers.end(), s) != run.solvers.end(); };
  int total = 0, done = 0;
  for (size_t p = 0; p < run.products.size(); ++p) {
    const int levels = std::max(0, run.lastLevel - run.firstLevel + 1);
    const int weak = uses(Solver::Greedy) + uses(Solver::Random);
    total +=
        levels * (weak * run.seeds + (uses(Solver::TwoPly) ? run.strongSeeds : 0)) + run.lastDay * weak * run.seeds;
  }
  std::vector<PuzzleRow> rows;
  for (const auto& product : run.products) {
    PuzzleTable table(product, run.resourceDir);
    for (int daily = 0; daily <= 1; ++daily) {
      const int last = daily ? run.lastDay : run.lastLevel;
      for (int id = daily ? 1 : run.firstLevel; id <= last; ++id) {
        PuzzleRow row;
        row.product = product;
        row.daily = daily == 1;
        row.id = id;
        auto override = run.targets.find({product, id});
        const std::optional<double> target =
            daily || override == run.targets.end() ? std::nullopt : std::optional<double>(override->second);
        for (Solver solver : run.solvers) {
          // The strong player plays numbered levels only, each game on until it is lost.
          if (solver == Solver::TwoPly && daily) continue;
          const bool strong = solver == Solver::TwoPly;
          std::vector<PuzzleResult> results;
          const int seeds = strong ? run.strongSeeds : run.seeds;
          for (int seed = run.firstSeed; seed < run.firstSeed + seeds; ++seed) {
            // The strong player's games go on past the target; another target is tried by playing
            // on to it.
            const uint64_t s = static_cast<uint64_t>(seed);
            PuzzleResult r = strong   ? table.play(id, daily == 1, solver, s, true)
                             : target ? table.play(id, daily == 1, solver, s, true, *target)
                                      : table.play(id, daily == 1, solver, s);
            if (target) r.target = *target;
            r.won = r.score >= r.target;
            results.push_back(r);
            if (run.progress) run.progress("puzzle", ++done, total);
            if (daily && run.dailyUntilWon && results.back().won) break;
          }
          if (results.empty()) continue;
          row.target = results.front().target;
          if (solver == Solver::Greedy) row.greedy = summarize(results);
          else if (solver == Solver::Random) row.random = summarize(results);
          else {
            row.twoPly = summarize(results);
            for (const auto& r : results) row.twoPlyScores.push_back(r.score);
          }
        }
        rows.push_back(row);
      }
    }
  }
  return rows;
}

void printFlying(std::ostream& out, const std::vector<FlyingRow>& rows) {
  out << "Flying game: per player, deaths/blocks reached, deaths per block [95% interval], median seconds "
         "alive\n";
  out << format("%-24s", "level");
  for (Flyer f : kFlyers) out << format(" %-38s", flyerName(f));
  out << "\n";
  for (const auto& r : rows) {
    out << format("%-24s", (r.file + (r.tutorial ? " (t)" : "")).c_str());
    for (Flyer f : kFlyers) out << format(" %-38s", cell(r.of(f)).c_str());
    out << "\n";
  }
}

void printDeaths(std::ostream& out, const std::vector<FlyingRow>& rows) {
  out << "Deaths: row, player, seed, block, file, obstacle, its place and speed (points, points per second), "
         "seconds\n";
  for (const auto& r : rows)
    for (const auto& d : r.deaths)
      out << format("%-22s %-10s %3d %3d %-22s %-30s (%5.0f,%5.0f) v(%6.0f,%6.0f) %6.1fs %s\n", r.file.c_str(),
                    d.flyer.c_str(), static_cast<int>(d.seed), d.block, d.file.c_str(), d.obstacle.c_str(), d.x, d.y,
                    d.vx, d.vy, d.seconds, d.picture.c_str());
}

void printPuzzle(std::ostream& out, const std::vector<PuzzleRow>& rows, double floor) {
  out << "Puzzle game: greedy and random: win rate, median rounds, median final score; 2-ply (every game played "
         "on until lost): win rate at the target [95% interval], games, expected score [95% interval], and the "
         "target at which it would win "
      << format("%.0f%%", 100 * floor) << " of its games\n";
  std::string last;
  for (const auto& r : rows) {
    const std::string group = r.product + (r.daily ? " daily" : " levels");
    if (group != last) {
      out << format("%-16s %5s %6s  %-20s %-20s %-40s %s\n", group.c_str(), "id", "target", "greedy", "random", "2-ply",
                    "floor target");
      last = group;
    }
    std::string floorTarget = r.twoPlyScores.empty() ? "-" : format("%.0f", targetForWinRate(r.twoPlyScores, floor));
    out << format("%-16s %5d %6.0f  %-20s %-20s %-40s %s\n", "", r.id, r.target, cell(r.greedy).c_str(),
                  cell(r.random).c_str(), strongCell(r.twoPly).c_str(), floorTarget.c_str());
  }
}

std::vector<std::string> flyingProblems(const std::vector<FlyingRow>& rows) {
  std::vector<std::string> problems;
  // The easiest level that is not a tutorial level, for the perceiving player.
  const FlyingRow* easiest = nullptr;
  for (const auto& r : rows)
    if (!r.tutorial && r.file != "(game)" && r.perceiving.runs &&
        (!easiest || r.perceiving.deathRate < easiest->perceiving.deathRate))
      easiest = &r;
  for (const auto& r : rows) {
    if (r.file == "(game)") continue;
    if (!r.tutorial && r.idle.runs && r.idle.maxBlocks > 3)
      problems.push_back(r.file + ": the idle player reached block " + std::to_string(r.idle.maxBlocks));
    if (r.skilled.runs) {
      if (r.tutorial && r.skilled.minBlocks < 2)
        problems.push_back(r.file + ": the skilled player died in the first block of a tutorial level");
      if (r.skilled.deathRate > 0.1)
        problems.push_back(r.file +
                           format(": the skilled player dies in %.0f%% of its blocks", 100 * r.skilled.deathRate));
    }
    if (r.tutorial && easiest && r.perceiving.runs && r.perceiving.deathLow > easiest->perceiving.deathHigh)
      problems.push_back(r.file + format(": a tutorial level harder than %s for the perceiving player (%.1f%% of "
                                         "blocks against %.1f%%)",
                                         easiest->file.c_str(), 100 * r.perceiving.deathRate,
                                         100 * easiest->perceiving.deathRate));
  }
  return problems;
}

std::vector<std::string> puzzleProblems(const std::vector<PuzzleRow>& rows, int firstAuthoredLevel, double floor) {
  std::vector<std::string> problems;
  std::map<std::string, std::vector<const PuzzleRow*>> levels;
  for (const auto& r : rows) {
    const std::string name = r.product + (r.daily ? " day " : " level ") + std::to_string(r.id);
    if (r.daily) {
      if (r.greedy.runs && r.greedy.wins == 0) problems.push_back(name + ": the greedy player never wins");
      continue;
    }
    levels[r.product].push_back(&r);
  }
  for (const auto& [product, list] : levels) {
    for (size_t i = 0; i < list.size(); ++i) {
      const PuzzleRow& r = *list[i];
      if (r.id < firstAuthoredLevel) continue;
      const std::string name = product + " level " + std::to_string(r.id);
      if (r.twoPly.runs) {
        const double q = r.twoPly.winRate();
        // Under the floor beyond the noise of its games: the whole interval lies below it.
        if (r.twoPly.winHigh < floor)
          problems.push_back(name + format(": the 2-ply win rate %.0f%% [%.0f%%, %.0f%%] is under the floor of %.0f%%",
                                           100 * q, 100 * r.twoPly.winLow, 100 * r.twoPly.winHigh, 100 * floor));
        // Against the mean of its neighbours, beyond the noise of both.
        std::vector<const PuzzleRow*> near;
        if (i > 0 && list[i - 1]->twoPly.runs) near.push_back(list[i - 1]);
        if (i + 1 < list.size() && list[i + 1]->twoPly.runs) near.push_back(list[i + 1]);
        if (near.empty()) continue;
        double m = 0, n = 0;
        for (const auto* o : near) m += o->twoPly.winRate(), n += o->twoPly.runs;
        m /= static_cast<double>(near.size());
        const double noise = 2 * std::sqrt(m * (1 - m) / n + q * (1 - q) / r.twoPly.runs) + 0.03;
        if (std::abs(q - m) > noise)
          problems.push_back(name + format(": the 2-ply win rate %.0f%% is out of line with its neighbours' %.0f%%",
                                           100 * q, 100 * m));
        continue;
      }
      if (i == 0 || r.greedy.runs == 0) continue;
      const PuzzleRow& previous = *list[i - 1];
      const double p = previous.greedy.winRate(), q = r.greedy.winRate();
      // Two standard errors of the difference of two rates, at least one game's worth.
      const double noise = std::max(1.0 / r.greedy.runs,
                                    2 * std::sqrt(p * (1 - p) / previous.greedy.runs + q * (1 - q) / r.greedy.runs));
      if (q < p / 2 && p - q > noise)
        problems.push_back(name +
                           format(": a wall, the greedy win rate falls from %.0f%% to %.0f%%", 100 * p, 100 * q));
      if (q > p + noise)
        problems.push_back(name + format(": a dip, the greedy win rate rises from %.0f%% to %.0f%%", 100 * p, 100 * q));
    }
  }
  return problems;
}

// ---- Comparison ----

void printComparison(std::ostream& out, const std::vector<FlyingRow>& flyingA, const std::vector<PuzzleRow>& puzzleA,
                     const std::vector<FlyingRow>& flyingB, const std::vector<PuzzleRow>& puzzleB) {
  if (!puzzleA.empty() || !puzzleB.empty()) {
    out << "Puzzle game, a -> b: target (* changed), 2-ply win rate, greedy win rate, 2-ply expected score\n";
    out << format("%-16s %5s  %-16s %-18s %-18s %s\n", "", "id", "target", "2-ply", "greedy", "expected score");
    std::map<std::tuple<std::string, bool, int>, std::pair<const PuzzleRow*, const PuzzleRow*>> both;
    for (const auto& r : puzzleA) both[{r.product, r.daily, r.id}].first = &r;
    for (const auto& r : puzzleB) both[{r.product, r.daily, r.id}].second = &r;
    auto rate = [](const PuzzleRow* r, const PuzzleSummary PuzzleRow::*s) {
      return r && (r->*s).runs ? format("%3.0f%%", 100 * (r->*s).winRate()) : std::string("   -");
    };
    for (const auto& [key, pair] : both) {
      const auto& [product, daily, id] = key;
      const PuzzleRow *a = pair.first, *b = pair.second;
      const bool changed = a && b && a->target != b->target;
      const std::string target = format("%s%s -> %s", changed ? "*" : " ", a ? format("%.0f", a->target).c_str() : "-",
                                        b ? format("%.0f", b->target).c_str() : "-");
      auto score = [](const PuzzleRow* r) {
        return r && r->twoPly.runs ? format("%.1f", r->twoPly.meanScore) : std::string("-");
      };
      out << format(
          "%-16s %5d  %-16s %s -> %s      %s -> %s      %s -> %s\n", (product + (daily ? " daily" : "")).c_str(), id,
          target.c_str(), rate(a, &PuzzleRow::twoPly).c_str(), rate(b, &PuzzleRow::twoPly).c_str(),
          rate(a, &PuzzleRow::greedy).c_str(), rate(b, &PuzzleRow::greedy).c_str(), score(a).c_str(), score(b).c_str());
    }
  }
  if (!flyingA.empty() || !flyingB.empty()) {
    out << "Flying game, a -> b: deaths per block by player\n";
    out << format("%-24s", "level");
    for (Flyer f : kFlyers) out << format(" %-22s", flyerName(f));
    out << "\n";
    std::map<std::string, std::pair<const FlyingRow*, const FlyingRow*>> both;
    std::vector<std::string> order;
    for (const auto& r : flyingA) {
      if (!both.count(r.file)) order.push_back(r.file);
      both[r.file].first = &r;
    }
    for (const auto& r : flyingB) {
      if (!both.count(r.file)) order.push_back(r.file);
      both[r.file].second = &r;
    }
    for (const auto& file : order) {
      const auto [a, b] = both[file];
      out << format("%-24s", file.c_str());
      for (Flyer f : kFlyers) {
        auto rate = [&](const FlyingRow* r) {
          return r && r->of(f).runs ? format("%5.1f%%", 100 * r->of(f).deathRate) : std::string("    -");
        };
        out << format(" %s -> %s        ", rate(a).c_str(), rate(b).c_str());
      }
      out << "\n";
    }
  }
}

}  // namespace balance
