// The time-based score: 10 points per second of play on the engine's millisecond clock, on top
// of the start score; the score object the game reports.
#pragma once

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class ScoreManager : public PackageModule {
 public:
  static constexpr const char* kName = "scoreManager";
  using PackageModule::PackageModule;

  void startScoreKeeping(Board& board, double startScore);
  double getCurrentScore(const Board& board) const;
  // Milliseconds since the start while the board is active, else 0.
  double getPlayTime(const Board& board) const;
  shell::ScoreObject getScoreObject(const Board& board) const;
};

}  // namespace skarrow
