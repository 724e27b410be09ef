// One frame of the flying game in play on a started application (release build flags, no log
// lines): timers and tweens, the physics step with its collisions, the level manager, the
// cleaner and the HUD, with a shot every tenth frame. The plane is invincible so the game never
// ends; every 600 frames (untimed) a fresh board replaces the old one so blocks, bullets and
// loose obstacles do not pile up past what a real game holds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/runtime.h"
#include "games/registerGames.h"
#include "games/skarrow/boardManager.h"
#include "games/skarrow/gameMain.h"
#include "games/skarrow/shooterObject.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

struct Game {
  Game() {
    games::registerLinkedGames();
    std::string pattern = (fs::temp_directory_path() / "zv-bench-skarrow-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : std::string("/tmp/zv-bench-skarrow");
    engine::RuntimeOptions o;
    o.documentsDir = folder;
    o.resourceDir = ZV_RESOURCE_DIR;
    o.seed = 7;
    runtime = std::make_unique<engine::Runtime>(o);
    shell::BuildFlags flags{true, "skarrow", "regular", false};
    shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, o.resourceDir));
    shell->start();
    newBoard();
  }
  ~Game() {
    shell.reset();
    runtime.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void newBoard() {
    auto& frame = skarrow::packageModule<skarrow::GameMain>(*shell);
    if (board) skarrow::packageModule<skarrow::BoardManager>(*shell).cleanBoard(*board);
    frame.newBoard({});
    board = frame.currentBoard();
    board->plane->invincible = true;
    frame.start();
  }
  std::string folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Shell> shell;
  skarrow::BoardPtr board;
};

void board_shoot(Game& game, int frame) {
  // Alternately straight up and to either side.
  const double x = 160 + ((frame / 10) % 3 - 1) * 100.0;
  game.board->shooter->shoot({x, 150});
}

void BM_SkarrowFrame(benchmark::State& state) {
  Game game;
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 10 == 0) board_shoot(game, frame);
    game.runtime->stepFrame();
    if (frame % 600 == 0) {
      state.PauseTiming();
      game.newBoard();
      state.ResumeTiming();
    }
  }
}

}  // namespace

BENCHMARK(BM_SkarrowFrame);
BENCHMARK_MAIN();
