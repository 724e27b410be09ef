#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace balance {

namespace {

template <typename T>
T median(std::vector<T> v) {
  if (v.empty()) return T{};
  std::sort(v.begin(), v.end());
  return v[(v.size() - 1) / 2];
}

std::string format(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

std::string cell(const Summary& s) {
  if (s.runs == 0) return "-";
  return format("%5.1f %5.1f %5.1f | %d/%d/%d | %5.0f | %d/%d", s.minSeconds, s.medianSeconds, s.maxSeconds,
                s.minBlocks, s.medianBlocks, s.maxBlocks, s.medianScore, s.runsPast60, s.runs);
}

std::string cell(const PuzzleSummary& s) {
  if (s.runs == 0) return "-";
  return format("%3.0f%% %5.1f %6.0f", 100 * s.winRate(), s.medianRounds, s.medianScore);
}

}  // namespace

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
  }
  s.minSeconds = *std::min_element(seconds.begin(), seconds.end());
  s.maxSeconds = *std::max_element(seconds.begin(), seconds.end());
  s.medianSeconds = median(seconds);
  s.minBlocks = *std::min_element(blocks.begin(), blocks.end());
  s.maxBlocks = *std::max_element(blocks.begin(), blocks.end());
  s.medianBlocks = median(blocks);
  s.medianScore = median(scores);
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
  return s;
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
        if (!run.pictureFolder.empty() && flyer == Flyer::Skilled && seed == 1) {
          std::string name = file.value_or("game");
          if (name.ends_with(".txt")) name.resize(name.size() - 4);
          o.picturePrefix = run.pictureFolder + "/" + name + "-" + std::to_string(run.pixelWidth) + "x" +
                            std::to_string(run.pixelHeight);
          o.giveUpSeconds = run.giveUpSeconds;
        }
        results.push_back(fly(o));
      }
      Summary s = summarize(results);
      if (flyer == Flyer::Idle) row.idle = s;
      else if (flyer == Flyer::Random) row.random = s;
      else row.skilled = s;
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<PuzzleRow> puzzleTable(const PuzzleRun& run) {
  std::vector<PuzzleRow> rows;
  for (const auto& product : run.products) {
    PuzzleTable table(product, run.resourceDir);
    for (int daily = 0; daily <= 1; ++daily) {
      const int last = daily ? run.lastDay : run.lastLevel;
      for (int id = daily ? 1 : run.firstLevel; id <= last; ++id) {
        PuzzleRow row{product, daily == 1, id, 0, {}, {}};
        for (Solver solver : run.solvers) {
          std::vector<PuzzleResult> results;
          for (int seed = 1; seed <= run.seeds; ++seed) {
            results.push_back(table.play(id, daily == 1, solver, static_cast<uint64_t>(seed)));
            if (daily && run.dailyUntilWon && results.back().won) break;
          }
          row.target = results.front().target;
          (solver == Solver::Greedy ? row.greedy : row.random) = summarize(results);
        }
        rows.push_back(row);
      }
    }
  }
  return rows;
}

void printFlying(std::ostream& out, const std::vector<FlyingRow>& rows) {
  out << "Flying game: per player, seconds alive min/median/max | blocks reached min/median/max | median "
         "score | runs alive 60 s\n";
  out << format("%-22s %-44s %-44s %-44s\n", "level", "idle", "random", "skilled");
  for (const auto& r : rows)
    out << format("%-22s %-44s %-44s %-44s\n", (r.file + (r.tutorial ? " (t)" : "")).c_str(), cell(r.idle).c_str(),
                  cell(r.random).c_str(), cell(r.skilled).c_str());
}

void printPuzzle(std::ostream& out, const std::vector<PuzzleRow>& rows) {
  out << "Puzzle game: per solver, win rate, median rounds, median final score\n";
  std::string last;
  for (const auto& r : rows) {
    const std::string group = r.product + (r.daily ? " daily" : " levels");
    if (group != last) {
      out << format("%-16s %5s %6s  %-20s %-20s\n", group.c_str(), "id", "target", "greedy", "random");
      last = group;
    }
    out << format("%-16s %5d %6.0f  %-20s %-20s\n", "", r.id, r.target, cell(r.greedy).c_str(), cell(r.random).c_str());
  }
}

std::vector<std::string> flyingProblems(const std::vector<FlyingRow>& rows) {
  std::vector<std::string> problems;
  for (const auto& r : rows) {
    if (r.file == "(game)") continue;
    if (!r.tutorial && r.idle.runs && r.idle.maxBlocks > 3)
      problems.push_back(r.file + ": the idle player reached block " + std::to_string(r.idle.maxBlocks));
    if (r.skilled.runs == 0) continue;
    if (r.tutorial && r.skilled.minBlocks < 2)
      problems.push_back(r.file + ": the skilled player died in the first block of a tutorial level");
    if (2 * r.skilled.runsPast60 < r.skilled.runs)
      problems.push_back(r.file + ": the skilled player lived 60 s in only " + std::to_string(r.skilled.runsPast60) +
                         " of " + std::to_string(r.skilled.runs) + " runs");
  }
  return problems;
}

std::vector<std::string> puzzleProblems(const std::vector<PuzzleRow>& rows, int firstAuthoredLevel) {
  std::vector<std::string> problems;
  std::map<std::string, const PuzzleRow*> before;
  for (const auto& r : rows) {
    const std::string name = r.product + (r.daily ? " day " : " level ") + std::to_string(r.id);
    if (r.daily) {
      if (r.greedy.runs && r.greedy.wins == 0) problems.push_back(name + ": the greedy player never wins");
      continue;
    }
    const PuzzleRow* previous = before[r.product];
    before[r.product] = &r;
    if (!previous || r.id < firstAuthoredLevel || r.greedy.runs == 0) continue;
    const double p = previous->greedy.winRate(), q = r.greedy.winRate();
    // Two standard errors of the difference of two rates, at least one game's worth.
    const double noise =
        std::max(1.0 / r.greedy.runs, 2 * std::sqrt(p * (1 - p) / previous->greedy.runs + q * (1 - q) / r.greedy.runs));
    if (q < p / 2 && p - q > noise)
      problems.push_back(name + format(": a wall, the greedy win rate falls from %.0f%% to %.0f%%", 100 * p, 100 * q));
    if (q > p + noise)
      problems.push_back(name + format(": a dip, the greedy win rate rises from %.0f%% to %.0f%%", 100 * p, 100 * q));
  }
  return problems;
}

}  // namespace balance
