// The flying game's event dispatcher: every event is logged, counted in the data store and in
// the session, turned into its effects (sounds, the score records, the screen after a death)
// and, for some, reported to analytics.
#pragma once

#include <string>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class GameUtils;
class ScoreManager;

// The game's effects read the score object, which the shell's record carries in scoreObject.
class GameEvent : public games::EventDispatcher<Board, shell::ScoreObject> {
 public:
  using EventDispatcher::EventDispatcher;

  static bool isTracked(const std::string& name);

 protected:
  const shell::ScoreObject* extraOf(const shell::ScreenParams* params) const override {
    return params && params->scoreObject ? &*params->scoreObject : nullptr;
  }
  void ownEffects(const std::string& name, Board* board, const shell::ScoreObject* score) override;
  bool isReported(const std::string& name) const override { return isTracked(name); }
  // A lost game.
  bool isCheckpoint(const std::string& name) const override { return name == "die"; }
  // Shots come many a second.
  bool isFrequent(const std::string& name) const override { return name == "shoot"; }

 private:
  void die(Board* board, const shell::ScoreObject& score);
  void link() override;
  games::ModuleRef<GameUtils> gameUtils_;
  games::ModuleRef<ScoreManager> scoreManager_;
};

}  // namespace skarrow
