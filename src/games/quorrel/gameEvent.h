// The game event dispatcher: every moment of play the shell cares about is logged, counted in the
// data store and in the session, turned into its effects (sounds, screen changes, the daily
// puzzle's completion...) and, for some, reported to analytics.
#pragma once

#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"
#include "shell/gameApi/gameInterfaces.h"

namespace quorrel {

class GameUtils;
class LevelScoreManager;

class GameEvent : public games::EventDispatcher<Board> {
 public:
  using EventDispatcher::EventDispatcher;

  // Event names reported to analytics.
  static bool isTracked(const std::string& name);

 protected:
  const shell::ScreenParams* extraOf(const shell::ScreenParams* params) const override { return params; }
  void ownEffects(const std::string& name, Board* board, const shell::ScreenParams* extra) override;
  bool isReported(const std::string& name) const override { return isTracked(name); }
  // A level won or lost.
  bool isCheckpoint(const std::string& name) const override { return name == "win" || name == "die"; }

 private:
  void link() override;
  games::ModuleRef<GameUtils> gameUtils_;
  games::ModuleRef<LevelScoreManager> levelScoreManager_;
};

}  // namespace quorrel
