// The dealer: types by weight, patterns with equal chance, repeatable for a seed.
#include <map>

#include "quorrelFixture.h"

namespace quorrel_test {
namespace {

// Deals many pieces straight from the dealer, without playing them, and checks the shares, the
// repeatability and the fallback of the draw. Type weights are read from the board's pieceOdds,
// which some tests replace after the board is made. The share checks use enough deals for their
// tolerances to lie several standard deviations from the expected value.
TEST(Dealing, LevelOneOfPiesDealsTheSevenTypesEvenlyAndNeverATriple) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  auto& dealer = q.module<GridPieceTypes>();
  constexpr int kDeals = 70000;
  std::map<std::string, int> types;
  std::map<PiecePattern, int> doubles;
  for (int i = 0; i < kDeals; ++i) {
    DealtPiece piece = dealer.getRotatedPiece(*board);
    ++types[piece.type];
    if (piece.type == "double") ++doubles[piece.pattern];
  }
  // Checked before the map is read with [], which would insert a missing type and change the
  // counts.
  EXPECT_EQ(types.count("triple"), 0u);
  ASSERT_EQ(types.size(), 7u);
  for (const auto& [type, count] : types) EXPECT_NEAR(double(count) / kDeals, 1.0 / 7, 0.01) << type;
  // A double is any of its six patterns with equal chance.
  ASSERT_EQ(doubles.size(), 6u);
  const double doubleCount = types["double"];
  for (const auto& [pattern, count] : doubles) EXPECT_NEAR(count / doubleCount, 1.0 / 6, 0.02);
}

TEST(Dealing, WeightsDecideTheShareOfEachType) {
  QuorrelApp q("dotGrid");
  auto board = q.newBoard({.levelId = 1});
  // Replaces the level's weights: single gets 3 / (3 + 1) = 0.75 of the deals.
  board->pieceOdds = {{"single", 3}, {"four", 1}};
  auto& dealer = q.module<GridPieceTypes>();
  int singles = 0;
  constexpr int kDeals = 20000;
  for (int i = 0; i < kDeals; ++i) {
    DealtPiece piece = dealer.getRotatedPiece(*board);
    ASSERT_TRUE(piece.type == "single" || piece.type == "four") << piece.type;
    singles += piece.type == "single";
  }
  EXPECT_NEAR(double(singles) / kDeals, 0.75, 0.015);
}

TEST(Dealing, TheSameSeedGivesTheSameSequence) {
  auto sequence = [](int64_t seed) {
    QuorrelApp q("pies");
    auto board = q.newBoard({.levelId = 7});
    auto& dealer = q.module<GridPieceTypes>();
    // Seeded after the board exists, so pieces drawn while making it cannot shift the sequence.
    dealer.setRunningSeed(seed);
    std::vector<std::pair<std::string, PiecePattern>> out;
    for (int i = 0; i < 40; ++i) {
      DealtPiece piece = dealer.getRotatedPiece(*board);
      out.emplace_back(piece.type, piece.pattern);
    }
    // Each deal advances the seed by two, so 40 deals add 80.
    EXPECT_EQ(dealer.runningSeed(), seed + 80);
    return out;
  };
  auto first = sequence(4242);
  EXPECT_EQ(first, sequence(4242));
  EXPECT_NE(first, sequence(4243));
}

TEST(Dealing, WeightsWithoutAnyPositiveTypeDealEveryTypeOfTheMode) {
  QuorrelApp q("pies");
  auto board = q.newBoard({.levelId = 1});
  // A zero weight and an unknown name both count for nothing, so the dealer falls back to all
  // eight types, triple included.
  board->pieceOdds = {{"triple", 0}, {"notAType", 5}};
  std::map<std::string, int> types;
  for (int i = 0; i < 2000; ++i) ++types[q.module<GridPieceTypes>().getRotatedPiece(*board).type];
  EXPECT_EQ(types.size(), 8u);
}

}  // namespace
}  // namespace quorrel_test
