// The end-of-level overlay: a darkened screen, two lines of text drifting towards each other and,
// for a won level, fireworks. Touch stays blocked for the overlay's whole duration.
#pragma once

#include <functional>
#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class GameUtils;

class GameOverlayEffects : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gameOverlayEffects";
  using PackageModule::PackageModule;

  static constexpr double kWinDuration = 1750;
  static constexpr double kDieDuration = 1250;

  // kind "win", anything else counts as "die". The completion runs once, after the duration,
  // once the touch block is lifted. Returns the overlay group (topmost child of the board).
  engine::DisplayObjectPtr showGameOverlay(Board& board, const std::string& kind,
                                           std::function<void()> onComplete = nullptr);

 private:
  void link() override;
  games::ModuleRef<GameUtils> gameUtils_;
};

}  // namespace quorrel
