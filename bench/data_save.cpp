// One whole-file save of a data store of 60 keys (counters, times, flags, digests and a map), as
// every change to the store causes, and one load of that file. The write goes through the atomic
// temporary-file-and-rename path into a temporary folder, keeping the previous version and
// syncing the folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "benchSupport.h"
#include "engine/app/runtime.h"
#include "shell/data.h"
#include "shell/dataIntegrityManager.h"
#include "shell/utils.h"

namespace {

struct Store {
  Store() {
    engine::RuntimeOptions o;
    o.documentsDir = folder.path();
    o.seed = 1;
    runtime = std::make_unique<engine::Runtime>(o);
    shell::BuildFlags flags{true, "quorrel", "pies", false};  // release: no log lines
    utils = std::make_unique<shell::Utils>(flags, runtime->clock(), runtime->random(), runtime->environment());
    product = shell::game_quorrel_pies_config();
    for (auto& [key, entry] : *product.cfg.fieldsToHash) {
      entry.saltBefore = "BenchSaltBefore00001";
      entry.saltAfter = "BenchSaltAfter000002";
      entry.hashKeyPartOne = "BenchKeyPartOne00003";
      entry.hashKeyPartTwo = "BenchKeyPartTwo00004";
    }
    guard = std::make_unique<shell::DataIntegrityManager>(*utils, product);
    data = std::make_unique<shell::Data>(runtime->documents(), *utils, product.cfg, *guard);
    data->setAutoSave(false);
    data->setNumber("score", "level", 37);     // with its digest: 2 keys
    data->setNumber("score", "score", 41250);  // 4 keys
    const char* usr[] = {"randomSeed",      "installedTime", "firstVersion", "lastLaunchVersion", "lastLaunch",
                         "launches",        "sessions",      "gameStarts",   "gameDeaths",        "rewardedStarted",
                         "rewardedWatched", "rateShowTries", "ratedRating"};
    for (const char* f : usr) data->setNumber("usr", f, 1767268800);  // 17 keys
    data->setBool("usr", "rateShown", true);
    data->setBool("usr", "hasRated", false);
    data->setBool("settings_sound", "active", true);
    data->setBool("settings_vibration", "active", true);  // 21 keys
    nlohmann::json scores = nlohmann::json::object();
    for (int d = 0; d < 20; ++d) scores[std::to_string(1767268800 + d * 86400)] = 1;
    data->setJson("dailyPuzzle", "puzzleScores", scores);  // 22 keys
    for (int i = 0; data->loadedData().size() < 60; ++i) {
      data->setNumber("gameEvent", "event" + std::to_string(i), 1000 + i * 37);
    }
  }
  ~Store() {
    data.reset();
    guard.reset();
    utils.reset();
    runtime.reset();
  }

  bench_support::BenchFolder folder;  // first in, last out
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Utils> utils;
  shell::ProductConfig product;
  std::unique_ptr<shell::DataIntegrityManager> guard;
  std::unique_ptr<shell::Data> data;
};

void BM_DataSave60Keys(benchmark::State& state) {
  Store store;
  if (store.data->loadedData().size() != 60) {
    state.SkipWithError("store does not hold 60 keys");
    return;
  }
  for (auto _ : state) {
    bool ok = store.data->save();
    benchmark::DoNotOptimize(ok);
    if (!ok) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(store.runtime->documents().read(store.data->fileName())->size());
}
BENCHMARK(BM_DataSave60Keys)->Unit(benchmark::kMicrosecond);

// The same bytes the plain way: a temporary file written and synced, renamed over the old one;
// no previous version kept and no folder sync. What a save cost before either was added.
void BM_BareWriteSyncRename60Keys(benchmark::State& state) {
  Store store;
  store.data->save();
  const std::string text = *store.runtime->documents().read(store.data->fileName());
  const std::string target = store.runtime->documents().path("bare");
  const std::string temp = target + ".tmp";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
      state.SkipWithError("bare write failed");
      break;
    }
  }
}
BENCHMARK(BM_BareWriteSyncRename60Keys)->Unit(benchmark::kMicrosecond);

// The start-up's load of the same 60-key file: read, checked and decoded into a new store.
void BM_DataLoad60Keys(benchmark::State& state) {
  Store store;
  store.data->save();
  for (auto _ : state) {
    shell::Data fresh(store.runtime->documents(), *store.utils, store.product.cfg, *store.guard);
    fresh.load();
    if (fresh.loadedData().size() != 60) {
      state.SkipWithError("the file did not load whole");
      break;
    }
    benchmark::DoNotOptimize(fresh.loadedData().size());
  }
}
BENCHMARK(BM_DataLoad60Keys)->Unit(benchmark::kMicrosecond);

// The same file read whole and parsed, without the size and depth bounds, the decoding or the
// store around it.
void BM_BareReadParse60Keys(benchmark::State& state) {
  Store store;
  store.data->save();
  const std::string path = store.runtime->documents().path(store.data->fileName());
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    benchmark::DoNotOptimize(parsed.size());
  }
}
BENCHMARK(BM_BareReadParse60Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
