// The game frame: loads the package's modules in order (the mode applied before any module that
// reads the settings while loading), and makes, starts and hands out boards.
#pragma once

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"
#include "shell/gameInterfaces.h"

namespace quorrel {

class GameMain : public shell::GameFrame {
 public:
  static constexpr const char* kName = "gameMain";
  // The highest stored level a new board starts after.
  static constexpr double kMaxLevel = 1000000;
  explicit GameMain(shell::Shell& shell) : shell_(shell) {}

  // Loads every module of the package. Called by the factory right after construction, so that
  // the modules can already find the frame.
  void load();

  // A menu with the daily puzzle, a pause button on the board, lit buttons, the tutorial board on
  // a first start and numbered levels.
  shell::ScreenNeeds screenNeeds() const override {
    return {.menuBackdropBoard = false,
            .dailyPuzzles = true,
            .scoreObject = false,
            .pauseButton = true,
            .buttonLook = shell::ButtonLook::LitRim,
            .tutorialOnFirstStart = true,
            .numberedLevels = true};
  }
  shell::BoardPtr newBoard(const shell::ScreenParams& options) override;
  void start() override;
  shell::BoardPtr getCurrentBoard() override { return current_; }
  const BoardPtr& currentBoard() const { return current_; }

 private:
  shell::Shell& shell_;
  BoardPtr current_;
};

}  // namespace quorrel
