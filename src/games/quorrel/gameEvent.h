// The game event dispatcher: every moment of play the shell cares about is logged, counted in the
// data store and in the session, turned into its effects (sounds, screen changes, the daily
// puzzle's completion...) and, for some, reported to analytics.
#pragma once

#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"
#include "shell/gameInterfaces.h"

namespace quorrel {

class GameEvent : public shell::GameEventDispatcher {
 public:
  static constexpr const char* kName = "gameEvent";
  explicit GameEvent(shell::Shell& shell) : shell_(shell) {}

  void dispatch(const std::string& name, const shell::BoardPtr& board = nullptr,
                const shell::ScreenParams* extra = nullptr) override;

  // Event names reported to analytics.
  static bool isTracked(const std::string& name);

 private:
  void ownEffects(const std::string& name, Board* board, const shell::ScreenParams* extra);
  shell::Shell& shell_;
};

}  // namespace quorrel
