// One frame of the flying game in play on a started application (release build flags, no log
// lines): timers and tweens, the physics step with its collisions, the level manager, the
// cleaner and the HUD, with a shot every tenth frame. The plane is invincible so the game never
// ends; every 600 frames (untimed) a fresh board replaces the old one so blocks, bullets and
// loose obstacles do not pile up past what a real game holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "benchSupport.h"
#include "engine/app/runtime.h"
#include "games/registerGames.h"
#include "games/skarrow/boardManager.h"
#include "games/skarrow/gameMain.h"
#include "games/skarrow/shooterObject.h"
#include "shell/shell.h"

namespace {

struct Game : bench_support::StartedApp {
  Game() : StartedApp("skarrow", "regular", 7) { newBoard(); }
  void newBoard() {
    auto& frame = bench_support::gameModule<skarrow::GameMain>(*shell);
    if (board) bench_support::gameModule<skarrow::BoardManager>(*shell).cleanBoard(*board);
    frame.newBoard({});
    board = frame.currentBoard();
    board->plane->invincible = true;
    frame.start();
  }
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
