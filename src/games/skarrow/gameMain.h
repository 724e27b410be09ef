// The game frame of the flying game: loads the package's modules in order, starts the physics
// world, and makes and starts boards.
#pragma once

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class BoardManager;

class GameMain : public games::Frame<Board> {
 public:
  using Frame::Frame;
  ~GameMain() override;

  void load() override;

  // The game is played behind the menu, without a pause, and ends with a score object; its
  // tutorial is shown from the menu, and its buttons are glass.
  shell::ScreenNeeds screenNeeds() const override {
    return {.menuBackdropBoard = true,
            .dailyPuzzles = false,
            .scoreObject = true,
            .pauseButton = false,
            .buttonLook = shell::ButtonLook::Glass,
            .tutorialOnFirstStart = false,
            .numberedLevels = false};
  }
  // A new board, remembered as the current one. Only a continued game starts at once; the
  // main menu's play button starts the others.
  shell::BoardPtr newBoard(const shell::ScreenParams& options) override;
  void start() override;

 private:
  int physicsListener_ = 0;

 private:
  void link() override;
  games::ModuleRef<BoardManager> boardManager_;
};

}  // namespace skarrow
