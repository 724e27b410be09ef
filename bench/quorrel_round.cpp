// One round of the shipped puzzle game on a started application (release build flags, no log
// lines): the placement's completion into a slot that takes the piece, the round's scoring
// (with the slot's emptying and its neighbours' clearing when it fills), and the next round's
// deal with its middle piece and preview, display objects included. The round's game events
// change the data store, whose file is written at the end of the (untimed) frame that follows,
// as in play; argument 0 switches the store's auto-save off. Between rounds one frame runs and, now and
// then, the registry is cleared (untimed), so nothing piles up; a won or lost board is replaced
// (untimed). A second benchmark runs the round as play does, frames and drawing included.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "benchSupport.h"
#include "engine/app/runtime.h"
#include "engine/render/renderer.h"
#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameMain.h"
#include "games/registerGames.h"
#include "shell/shell.h"

namespace {

using namespace quorrel;

struct Game : bench_support::StartedApp {
  Game() : StartedApp("quorrel", "pies", 7) {
    holder = engine::newGroup(runtime->stage());
    newBoard();
  }
  void newBoard() {
    if (board) board->view->removeSelf();
    board = std::dynamic_pointer_cast<Board>(bench_support::gameModule<GameMain>(*shell).newBoard({.levelId = 30}));
    holder->insert(board->view);
  }
  // The placement's completion into the first slot that takes the piece.
  void round() {
    auto piece = board->currentMiddleGridObject;
    auto& input = bench_support::gameModule<GridInputManager>(*shell);
    for (const auto& slot : board->sideGridObjects) {
      if (!input.canPlaceGridObject(*board, *piece, *slot)) continue;
      bench_support::gameModule<GameEvent>(*shell).dispatch("placePiece", board);
      auto& pieces = bench_support::gameModule<GridPieceObject>(*shell);
      for (int position : piece->filledGridPositions)
        pieces.fillGridPiece(*board, slot->pieceAt(position), piece->objectColor);
      double count = static_cast<double>(piece->filledGridPositions.size());
      bench_support::gameModule<LevelScoreManager>(*shell).addRoundPointsPerSideGridObject(*board, slot.get(), count,
                                                                                           "placeGridObject");
      bench_support::gameModule<BoardManager>(*shell).endRound(*board, piece, slot, count);
      return;
    }
  }
  engine::DisplayObjectPtr holder;
  BoardPtr board;
};

void BM_QuorrelRound(benchmark::State& state) {
  Game game;
  // Argument 0: the data store keeps its file out of the round (the game's own cost).
  if (state.range(0) == 0) game.shell->data->setAutoSave(false);
  int64_t rounds = 0;
  for (auto _ : state) {
    game.round();
    state.PauseTiming();
    ++rounds;
    game.runtime->stepFrame();
    if (rounds % 64 == 0) game.shell->tntManager->clearAllTimersAndTransitions();
    if (!game.board->isActive) game.newBoard();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(rounds);
}
BENCHMARK(BM_QuorrelRound)
    ->ArgName("fileWrites")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same round as play runs it: the registry is never cleared (its records pile up until the
// board changes, as on the game screen), and the round's 20 frames are stepped and drawn at
// 1080 × 1920 by the headless renderer, all timed. Resident memory at the end shows whether the
// piled-up records keep anything alive.
void BM_QuorrelRoundInPlay(benchmark::State& state) {
  Game game;
  game.runtime->setScreenSize(1080, 1920);
  game.runtime->setRenderer(engine::render::createHeadlessRenderer(1080, 1920, ZV_RESOURCE_DIR));
  auto* renderer = game.runtime->renderer();
  int64_t rounds = 0;
  for (auto _ : state) {
    game.round();
    for (int f = 0; f < 20; ++f) {
      game.runtime->stepFrame();
      renderer->drawFrame(*game.runtime->stage(), game.runtime->screen());
    }
    ++rounds;
    if (!game.board->isActive) game.newBoard();
  }
  state.SetItemsProcessed(rounds);
  state.counters["registryRecords"] =
      static_cast<double>(game.shell->tntManager->transitions().size() + game.shell->tntManager->timers().size());
  state.counters["maskCompositions"] = static_cast<double>(renderer->stats().maskCompositions);
}
BENCHMARK(BM_QuorrelRoundInPlay)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
