// The dealer: picks a piece type by the board's weights and one of the type's patterns, on the
// process-wide generator with a running seed of its own.
#pragma once

#include <cstdint>
#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

struct DealtPiece {
  PiecePattern pattern;
  std::string type;
};

class GridPieceTypes : public PackageModule {
 public:
  static constexpr const char* kName = "classes.gridPieceTypes";
  // The running seed starts at a random whole number from 1 to the current time in seconds.
  explicit GridPieceTypes(shell::GameHost& host);

  // Deals one piece: the type with probability weight / sum of weights, then one of its
  // patterns with equal chance. Advances the running seed by 2.
  DealtPiece getRotatedPiece(const Board& board);

  int64_t runningSeed() const { return runningSeed_; }
  void setRunningSeed(int64_t seed) { runningSeed_ = seed; }

 private:
  int64_t runningSeed_ = 1;
};

}  // namespace quorrel
