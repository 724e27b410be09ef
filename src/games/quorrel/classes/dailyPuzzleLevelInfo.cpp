/*
 * Holds the fixed daily puzzle data, with an icon, a target and piece weights by day, and picks
 * the table that suits a grid kind. Each table is a static inside its function: it is built on the
 * first call, and later calls return a reference to the same object, so callers share one
 * read-only copy. The functions hand out whole tables; finding a day's row and falling back to the
 * default entry are left to the caller.
 */
#include "games/quorrel/classes/dailyPuzzleLevelInfo.h"

namespace quorrel {

namespace {
// Short names for the weight builders keep a day's row compact. The arguments are told apart by
// position alone, in the order listed at the top of each table, so two swapped numbers change
// which shape is favoured without any other sign. The weights of a row are not percentages and
// rows have no common total: pie day 1 adds up to 92 and day 2 to 97.
constexpr auto pies = pieWeights;
// Takes six weights where the pie builder takes eight, because the two variants deal different
// shapes. Totals differ here too: day 1 adds up to 31, the default entry to 42.
constexpr auto dots = dotGridWeights;
}  // namespace

// Every icon is written literally after .levelIcon on its row: the resource build reads the
// pictographs it renders straight from these lines, so keep that form.
const DailyPuzzleTable& dailyPuzzleLevelInfoPies() {
  // Weights: topRight, right, bottomRight, topLeft, left, bottomLeft, double, triple.
  static const DailyPuzzleTable table =
      {
          .days =
              {
                  {1, {.levelIcon = "1f92a", .targetPoints = 3, .pieceOdds = pies(12, 12, 13, 13, 13, 14, 12, 3)}},
                  {2,
                   {.levelIcon = "1f1fa-1f1f2", .targetPoints = 3, .pieceOdds = pies(14, 14, 10, 15, 13, 12, 16, 3)}},
                  {3, {.levelIcon = "1f44d", .targetPoints = 4, .pieceOdds = pies(15, 9, 14, 15, 13, 10, 20, 4)}},
                  {4, {.levelIcon = "2764", .targetPoints = 3, .pieceOdds = pies(15, 10, 10, 13, 13, 15, 14, 6)}},
                  {5, {.levelIcon = "1f43b", .targetPoints = 4, .pieceOdds = pies(12, 10, 13, 11, 12, 14, 14, 6)}},
                  {6, {.levelIcon = "1f4a1", .targetPoints = 3, .pieceOdds = pies(12, 13, 12, 11, 12, 10, 12, 4)}},
                  {7, {.levelIcon = "1f4aa", .targetPoints = 5, .pieceOdds = pies(13, 10, 15, 12, 13, 14, 21, 4)}},
                  {8, {.levelIcon = "1f9e0", .targetPoints = 4, .pieceOdds = pies(15, 10, 13, 13, 12, 15, 18, 8)}},
                  {9, {.levelIcon = "1f30e", .targetPoints = 5, .pieceOdds = pies(13, 11, 13, 13, 12, 10, 21, 7)}},
                  {10, {.levelIcon = "1f32e", .targetPoints = 4, .pieceOdds = pies(11, 9, 9, 13, 13, 14, 12, 4)}},
                  {11, {.levelIcon = "1f33a", .targetPoints = 5, .pieceOdds = pies(12, 13, 11, 14, 13, 9, 14, 3)}},
                  {12, {.levelIcon = "1f63b", .targetPoints = 4, .pieceOdds = pies(10, 15, 14, 14, 12, 13, 15, 7)}},
                  {13, {.levelIcon = "1f355", .targetPoints = 5, .pieceOdds = pies(11, 9, 15, 12, 12, 13, 18, 6)}},
                  {14, {.levelIcon = "1f389", .targetPoints = 4, .pieceOdds = pies(15, 11, 13, 10, 13, 9, 20, 3)}},
                  {15, {.levelIcon = "1f47f", .targetPoints = 5, .pieceOdds = pies(11, 13, 14, 13, 13, 12, 20, 3)}},
                  {16, {.levelIcon = "1f476", .targetPoints = 4, .pieceOdds = pies(15, 10, 13, 12, 12, 13, 18, 7)}},
                  {17, {.levelIcon = "1f634", .targetPoints = 4, .pieceOdds = pies(12, 9, 15, 9, 12, 10, 18, 4)}},
                  {18, {.levelIcon = "1f618", .targetPoints = 5, .pieceOdds = pies(15, 14, 15, 15, 13, 11, 18, 3)}},
                  {19, {.levelIcon = "1f649", .targetPoints = 4, .pieceOdds = pies(15, 11, 10, 12, 12, 9, 13, 3)}},
                  {20, {.levelIcon = "1f921", .targetPoints = 5, .pieceOdds = pies(13, 14, 9, 11, 13, 11, 20, 4)}},
                  {21, {.levelIcon = "1f631", .targetPoints = 5, .pieceOdds = pies(14, 13, 9, 13, 12, 11, 16, 6)}},
                  {22, {.levelIcon = "1f4b0", .targetPoints = 4, .pieceOdds = pies(14, 14, 11, 12, 12, 10, 20, 7)}},
                  {23, {.levelIcon = "2615", .targetPoints = 5, .pieceOdds = pies(14, 9, 10, 10, 12, 9, 15, 7)}},
                  {24, {.levelIcon = "1f92d", .targetPoints = 4, .pieceOdds = pies(14, 14, 14, 11, 12, 12, 19, 7)}},
                  {25, {.levelIcon = "1f928", .targetPoints = 5, .pieceOdds = pies(14, 9, 12, 11, 12, 9, 15, 5)}},
                  {26, {.levelIcon = "1f354", .targetPoints = 4, .pieceOdds = pies(11, 15, 12, 13, 13, 10, 22, 8)}},
                  {27, {.levelIcon = "1f687", .targetPoints = 5, .pieceOdds = pies(15, 9, 12, 15, 12, 12, 18, 7)}},
                  {28, {.levelIcon = "1f382", .targetPoints = 5, .pieceOdds = pies(14, 15, 12, 12, 12, 9, 14, 5)}},
                  {29, {.levelIcon = "1f624", .targetPoints = 4, .pieceOdds = pies(9, 15, 14, 12, 13, 9, 18, 4)}},
                  {30, {.levelIcon = "1f36a", .targetPoints = 5, .pieceOdds = pies(15, 12, 9, 10, 12, 9, 15, 7)}},
                  {31, {.levelIcon = "1f61b", .targetPoints = 5, .pieceOdds = pies(15, 12, 9, 10, 13, 12, 18, 5)}},
              },
          .defaultEntry = std::nullopt,
      };
  // The rows stop at day 31 and there is no default entry to catch a later day, so a caller has to
  // bring its day number into 1 to 31 or cope with finding no row. A row added here must carry its
  // own weights, since nothing in this table can supply them.
  return table;
}

// Days 1 to 4, 8, 10, 11, 13 and 14 have weights of their own; the other days leave the field out.
// Day 5, for example, keeps its own icon and its target of 4 but is dealt with 7, 10, 8, 4, 8, 5
// from the default entry. As each day sets icon and target, the default's target of 3 does not
// apply to days 1 to 31.
const DailyPuzzleTable& dailyPuzzleLevelInfoDotGrid() {
  // Weights: single, double, triple, four, smallcorner, longcorner. Days without weights of
  // their own are dealt with the default entry's.
  static const DailyPuzzleTable table = {
      .days =
          {
              {1, {.levelIcon = "1f609", .targetPoints = 3, .pieceOdds = dots(8, 10, 6, 3, 2, 2)}},
              {2, {.levelIcon = "1f606", .targetPoints = 3, .pieceOdds = dots(8, 11, 6, 3, 4, 2)}},
              {3, {.levelIcon = "1f603", .targetPoints = 4, .pieceOdds = dots(7, 10, 7, 3, 6, 3)}},
              {4, {.levelIcon = "1f601", .targetPoints = 3, .pieceOdds = dots(7, 12, 8, 4, 6, 4)}},
              {5, {.levelIcon = "1f644", .targetPoints = 4}},
              {6, {.levelIcon = "1f643", .targetPoints = 3}},
              {7, {.levelIcon = "1f642", .targetPoints = 4}},
              {8, {.levelIcon = "1f637", .targetPoints = 5, .pieceOdds = dots(8, 11, 7, 3, 8, 4)}},
              {9, {.levelIcon = "1f635", .targetPoints = 3}},
              {10, {.levelIcon = "1f633", .targetPoints = 4, .pieceOdds = dots(6, 11, 9, 4, 10, 5)}},
              {11, {.levelIcon = "1f632", .targetPoints = 3, .pieceOdds = dots(6, 12, 10, 4, 10, 5)}},
              {12, {.levelIcon = "1f628", .targetPoints = 5}},
              {13, {.levelIcon = "1f61c", .targetPoints = 3, .pieceOdds = dots(5, 14, 12, 4, 12, 6)}},
              {14, {.levelIcon = "1f62d", .targetPoints = 5, .pieceOdds = dots(5, 13, 11, 4, 12, 6)}},
              {15, {.levelIcon = "1f60d", .targetPoints = 4}},
              {16, {.levelIcon = "1f61d", .targetPoints = 3}},
              {17, {.levelIcon = "1f62e", .targetPoints = 4}},
              {18, {.levelIcon = "1f630", .targetPoints = 5}},
              {19, {.levelIcon = "1f616", .targetPoints = 4}},
              {20, {.levelIcon = "1f622", .targetPoints = 3}},
              {21, {.levelIcon = "1f60b", .targetPoints = 5}},
              {22, {.levelIcon = "1f60a", .targetPoints = 4}},
              {23, {.levelIcon = "1f62c", .targetPoints = 3}},
              {24, {.levelIcon = "1f913", .targetPoints = 5}},
              {25, {.levelIcon = "1f60f", .targetPoints = 4}},
              {26, {.levelIcon = "1f617", .targetPoints = 5}},
              {27, {.levelIcon = "1f629", .targetPoints = 3}},
              {28, {.levelIcon = "1f61a", .targetPoints = 5}},
              {29, {.levelIcon = "1f62a", .targetPoints = 4}},
              {30, {.levelIcon = "1f624", .targetPoints = 5}},
              {31, {.levelIcon = "1f60e", .targetPoints = 4}},
          },
      .defaultEntry = LevelEntry{.levelIcon = "1f928", .targetPoints = 3, .pieceOdds = dots(7, 10, 8, 4, 8, 5)},
  };
  // The default entry is present here and empty in the pie table, so code that accepts either
  // table must test the optional before reading it.
  return table;
}

// Pass the kind the board is really played with: the tables differ in the shapes their weights
// stand for as well as in icons and targets. DotGrid is the one kind tested for, so Rings, for
// instance, gets the pie table, and so would a newly added kind until it has a branch here.
const DailyPuzzleTable& dailyPuzzleLevelInfoFor(GridObjectKind kind) {
  return kind == GridObjectKind::DotGrid ? dailyPuzzleLevelInfoDotGrid() : dailyPuzzleLevelInfoPies();
}

}  // namespace quorrel
