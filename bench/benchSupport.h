// What the benchmarks share: a temporary documents folder, and an application started on the
// virtual clock with release build flags (no log lines), as the products start.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/runtime.h"
#include "games/registerGames.h"
#include "shell/shell.h"

namespace bench_support {

// A folder removed with its contents when the benchmark ends.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zv-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string("/tmp/zv-bench");
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The real start-up of one product; members go in reverse order: the shell, the runtime, the folder.
struct StartedApp {
  StartedApp(const std::string& gameId, const std::string& gameMode, uint64_t seed) {
    engine::RuntimeOptions o;
    o.documentsDir = folder.path();
    o.resourceDir = ZV_RESOURCE_DIR;
    o.seed = seed;
    runtime = std::make_unique<engine::Runtime>(o);
    shell::BuildFlags flags{true, gameId, gameMode, false};
    shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, o.resourceDir),
                                            games::linkedGamePackages());
    shell->start();
  }
  BenchFolder folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Shell> shell;
};

}  // namespace bench_support
