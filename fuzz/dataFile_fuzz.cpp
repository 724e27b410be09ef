// The data file through the store: load (with the previous version beside it), the start-up
// check of the guarded fields, the first save, and a second load that must give back what the
// first save wrote.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/app/runtime.h"
#include "shell/buildFlags.h"
#include "shell/data.h"
#include "shell/dataIntegrityManager.h"
#include "shell/productConfig.h"
#include "shell/utils.h"

namespace {

namespace fs = std::filesystem;

struct World {
  World() {
    // Memory-backed when the machine has it: every save syncs, and a disk would set the pace.
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("zv-fuzz-data-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    engine::RuntimeOptions options;
    options.documentsDir = folder.string();
    options.seed = 1;
    runtime = std::make_unique<engine::Runtime>(options);
    // A release build: no log lines are formed, so a run is not slowed by printing.
    utils = std::make_unique<shell::Utils>(shell::BuildFlags{true, "quorrel", "pies", false}, runtime->clock(),
                                           runtime->random(), runtime->environment());
    product = shell::game_quorrel_pies_config();
    auto& table = *product.cfg.fieldsToHash;
    for (auto& [key, entry] : table) {
      entry.saltBefore = "FuzzSaltBefore000001";
      entry.saltAfter = "FuzzSaltAfter0000002";
      entry.hashKeyPartOne = "FuzzKeyPartOne000003";
      entry.hashKeyPartTwo = "FuzzKeyPartTwo000004";
    }
  }
  ~World() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  fs::path folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Utils> utils;
  shell::ProductConfig product;
};

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(world.folder, ec)) fs::remove_all(entry.path(), ec);
  // The input's first half (to the first NUL) is the data file, the rest its previous version.
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  const std::string name = world.product.cfg.databaseName.value_or("temp");
  writeFile(world.folder / name, data, split);
  if (split < size) writeFile(world.folder / (name + ".previous"), data + split + 1, size - split - 1);

  shell::DataIntegrityManager guard(*world.utils, world.product);
  guard.trackEventWithDelay = [](const std::string&, const std::string&, const std::string&) {};
  shell::Data store(world.runtime->documents(), *world.utils, world.product.cfg, guard);
  store.init();
  store.increment("usr", "launches");  // the first save
  store.getJson("dailyPuzzle", "puzzleScores");
  shell::Data::Json first = store.loadedData();

  shell::DataIntegrityManager guard2(*world.utils, world.product);
  guard2.trackEventWithDelay = guard.trackEventWithDelay;
  shell::Data again(world.runtime->documents(), *world.utils, world.product.cfg, guard2);
  again.load();
  // What was saved loads back unchanged (texts that were not UTF-8 come back repaired, so
  // only a store without them is compared).
  if (first.dump(-1, ' ', false, shell::Data::Json::error_handler_t::replace) ==
          first.dump(-1, ' ', false, shell::Data::Json::error_handler_t::ignore) &&
      again.loadedData() != first) {
    std::abort();
  }
  return 0;
}
