// The game frame: loads the package's modules in order (the mode applied before any module that
// reads the settings while loading), and makes, starts and hands out boards.
#pragma once

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"
#include "shell/gameApi/gameInterfaces.h"

namespace quorrel {

class BoardManager;
class DailyPuzzleLevelInfoModule;

class GameMain : public games::Frame<Board> {
 public:
  // The highest stored level a new board starts after.
  static constexpr double kMaxLevel = 1000000;
  using Frame::Frame;

  void load() override;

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
  std::optional<std::string> dailyPuzzleIcon(int dayId) const override;

 private:
  void link() override;
  games::ModuleRef<BoardManager> boardManager_;
  games::ModuleRef<DailyPuzzleLevelInfoModule> dailyPuzzleLevelInfo_;
};

}  // namespace quorrel
