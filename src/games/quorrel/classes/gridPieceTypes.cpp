#include "games/quorrel/classes/gridPieceTypes.h"

#include "games/quorrel/gameModes.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

GridPieceTypes::GridPieceTypes(shell::GameHost& host) : PackageModule(host) {
  runningSeed_ = host.random().range(1, host.clock().wallSecondsWhole());
}

DealtPiece GridPieceTypes::getRotatedPiece(const Board& board) {
  const auto& settings = settings_;
  auto& random = host_.random();
  // Modes without piece types of their own deal the pie patterns.
  static const PieceTypes kPieTypes = piePieceTypes();
  const PieceTypes& types = settings.pieceTypes ? *settings.pieceTypes : kPieTypes;

  // The bag holds every type as often as its weight.
  ++runningSeed_;
  std::vector<const std::string*> bag;
  for (const auto& [name, patterns] : types) {
    auto it = board.pieceOdds.find(name);
    int weight = it == board.pieceOdds.end() ? 0 : it->second;
    for (int i = 0; i < weight; ++i) bag.push_back(&name);
  }
  if (bag.empty()) {
    // No type with a positive weight: every type of the mode once.
    host_.log("game", "no piece type has a weight, dealing uniformly", "level", board.levelIdValue);
    for (const auto& [name, patterns] : types) bag.push_back(&name);
  }
  // The first element of the shuffled bag is the type.
  host_.tableShuffle(bag, runningSeed_);
  const std::string& type = *bag.front();

  // One of the type's patterns.
  ++runningSeed_;
  random.reseed(static_cast<uint64_t>(runningSeed_));
  const auto& patterns = types.at(type);
  int64_t k = random.range(1, static_cast<int64_t>(patterns.size()));
  DealtPiece piece{patterns[static_cast<size_t>(k - 1)], type};

  // Leave the generator on a seed of its own.
  random.reseed(static_cast<uint64_t>(random.range(1, host_.clock().wallSecondsWhole())));
  return piece;
}

}  // namespace quorrel
