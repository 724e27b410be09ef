// The flying game's event dispatcher: every event is logged, counted in the data store and in
// the session, turned into its effects (sounds, the score records, the screen after a death)
// and, for some, reported to analytics.
#pragma once

#include <string>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class GameEvent : public shell::GameEventDispatcher {
 public:
  static constexpr const char* kName = "gameEvent";
  explicit GameEvent(shell::Shell& shell) : shell_(shell) {}

  // The shell's entry: the score object travels in the record's scoreObject.
  void dispatch(const std::string& name, const shell::BoardPtr& board = nullptr,
                const shell::ScreenParams* extra = nullptr) override;
  void dispatchGame(const std::string& name, Board* board, const shell::ScoreObject* score = nullptr);

  static bool isTracked(const std::string& name);

 private:
  void ownEffects(const std::string& name, Board* board, const shell::ScoreObject* score);
  void die(Board* board, const shell::ScoreObject& score);
  shell::Shell& shell_;
};

}  // namespace skarrow
