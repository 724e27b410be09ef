// What the benchmarks share: a temporary documents folder, and an application started on the
// virtual clock with release build flags (no log lines), as the products start.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/runtime.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/gameMain.h"
#include "games/registerGames.h"
#include "shell/shell.h"
#include "shell/ux/uxUtils.h"

namespace bench_support {

// A module of the loaded game package by the name its class declares.
template <typename T>
T& gameModule(shell::Shell& shell) {
  return *shell.gameIncludeManager->include<T>(T::kName);
}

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
  StartedApp(const std::string& gameId, const std::string& gameMode, uint64_t seed)
      : StartedApp(gameId, gameMode, seed, engine::RuntimeOptions{}, true) {}
  // Without starting: the caller may give the runtime a window's renderer first.
  StartedApp(const std::string& gameId, const std::string& gameMode, uint64_t seed, engine::RuntimeOptions o,
             bool start) {
    o.documentsDir = folder.path();
    o.resourceDir = ZV_RESOURCE_DIR;
    o.seed = seed;
    runtime = std::make_unique<engine::Runtime>(o);
    shell::BuildFlags flags{true, gameId, gameMode, false};
    shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, o.resourceDir),
                                           games::linkedGamePackages());
    if (start) shell->start();
  }
  BenchFolder folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Shell> shell;
};

// A player of the shipped game on the real screens: from the menu's play button on, it taps the
// first slot that takes the current piece (any slot when none does) whenever the board takes
// touches; won levels go on, lost ones restart after the game-over countdown. `frame` runs one
// frame (a bare step headless, a window's step and draw).
struct ScriptedPlayer {
  shell::Shell& shell;
  engine::Runtime& runtime;
  std::function<void()> frame;

  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void pressPlay() { tap(160, 254); }
  void tap(double x, double y) {
    runtime.touch(engine::TouchEvent::Phase::Began, x, y);
    frames(1);
    runtime.touch(engine::TouchEvent::Phase::Ended, x, y);
  }
  // A popup's close button: a group of a circle and the two bars of its cross.
  static const engine::DisplayObject* closeButton(const engine::DisplayObject& o) {
    const auto& c = o.children();
    if (c.size() == 3 && c[0]->kind == engine::DisplayObject::Kind::Circle) return &o;
    for (const auto& child : c) {
      if (const auto* found = closeButton(*child)) return found;
    }
    return nullptr;
  }
  // Closes the rating prompt the way a player would, by its cross.
  bool closePopup() {
    for (const auto& top : runtime.stage()->children()) {
      if (top->name.rfind("popup_", 0) != 0 || !top->isVisible) continue;
      if (const auto* cross = closeButton(*top)) {
        engine::Bounds b = cross->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        frames(30);
        return true;
      }
    }
    return false;
  }
  // One placement; false when no board took touches for a minute of frames.
  bool place() {
    for (int guard = 0; guard < 60 * 60; ++guard) {
      if (closePopup()) continue;
      const quorrel::BoardPtr& board = gameModule<quorrel::GameMain>(shell).currentBoard();
      if (board && board->isActive && board->currentMiddleGridObject && !shell.uxUtils->isTouchBlocked()) {
        auto& input = gameModule<quorrel::GridInputManager>(shell);
        const quorrel::SideGridObject* pick = nullptr;
        for (const auto& slot : board->sideGridObjects) {
          if (input.canPlaceGridObject(*board, *board->currentMiddleGridObject, *slot)) {
            pick = slot.get();
            break;
          }
        }
        if (!pick && !board->sideGridObjects.empty()) pick = board->sideGridObjects.front().get();
        if (pick) {
          engine::Bounds b = pick->view->contentBounds();
          tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
          return true;
        }
      }
      frames(1);
    }
    return false;
  }
  double events(const char* name) { return shell.data->getNumber("gameEvent", name).value_or(0); }
};

}  // namespace bench_support
