/*
 * Holds the level data of both game variants as tables built in code, with two helpers that turn a
 * row of bare numbers into weights keyed by piece type. Each table is a static local, built on the
 * first call and handed out by constant reference from then on. A caller normally goes through the
 * selector at the end, which maps the kind of grid object to its table. The weights are relative,
 * so a row need not add up to 100.
 */
#include "games/quorrel/classes/levelInfo.h"

namespace quorrel {

// Weights in table column order: topRight, right, bottomRight, topLeft, left, bottomLeft, double, triple.
std::map<std::string, int> pieWeights(int topRight, int right, int bottomRight, int topLeft, int left, int bottomLeft,
                                      int dbl, int triple) {
  // The map sorts by name, so walking it does not give the column order; only the argument order
  // ties a number to its type. Swapping two arguments still compiles and silently changes the
  // odds. The row 14, 13, 13, 12, 11, 10, 11, 3 adds up to 87, which gives a triple 3 chances in
  // 87, about 3.4 percent.
  return {{"topRight", topRight}, {"right", right},  {"bottomRight", bottomRight},
          {"topLeft", topLeft},   {"left", left},    {"bottomLeft", bottomLeft},
          {"double", dbl},        {"triple", triple}};
}

// Weights in table column order: single, double, triple, four, smallcorner, longcorner.
std::map<std::string, int> dotGridWeights(int single, int dbl, int triple, int four, int smallcorner, int longcorner) {
  // A weight of 0 is stored like the others, and the type then gets no place in the dealer's bag.
  // The row 12, 12, 12, 4, 0, 0 adds up to 40: a single comes up 30 percent of the time, a four 10
  // percent, and the corners not at all.
  return {{"single", single},           {"double", dbl},           {"triple", triple}, {"four", four},
          {"smallcorner", smallcorner}, {"longcorner", longcorner}};
}

namespace {
// Short names for the two helpers, private to this source, so that a level fits on one row.
constexpr auto pies = pieWeights;
constexpr auto dots = dotGridWeights;
}  // namespace

// Every icon is written literally after .levelIcon on its row: the resource build reads the
// pictographs it renders straight from these lines, so keep that form.
const LevelTable& levelInfoPies() {
  // Targets rise overall but not steadily: a harder level is often followed by an easier one.
  static const LevelTable table = {
      {1, {.levelIcon = "1f609", .targetPoints = 35, .pieceOdds = pies(1, 1, 1, 1, 1, 1, 1, 0)}},
      {2, {.levelIcon = "1f606", .targetPoints = 90, .pieceOdds = pies(14, 13, 13, 12, 11, 10, 11, 3)}},
      {3, {.levelIcon = "1f603", .targetPoints = 125, .pieceOdds = pies(11, 9, 13, 13, 15, 14, 12, 3)}},
      {4, {.levelIcon = "1f601", .targetPoints = 150, .pieceOdds = pies(13, 14, 13, 13, 9, 11, 14, 4)}},
      {5, {.levelIcon = "1f644", .targetPoints = 175, .pieceOdds = pies(13, 14, 13, 14, 12, 14, 12, 4)}},
      {6, {.levelIcon = "1f643", .targetPoints = 175, .pieceOdds = pies(12, 12, 13, 13, 14, 14, 18, 5)}},
      {7, {.levelIcon = "1f642", .targetPoints = 200, .pieceOdds = pies(13, 13, 12, 12, 12, 11, 20, 10)}},
      {8, {.levelIcon = "1f637", .targetPoints = 225, .pieceOdds = pies(11, 12, 12, 12, 12, 13, 20, 10)}},
      {9, {.levelIcon = "1f635", .targetPoints = 175, .pieceOdds = pies(11, 11, 13, 13, 13, 12, 12, 6)}},
      {10, {.levelIcon = "1f633", .targetPoints = 200, .pieceOdds = pies(11, 11, 13, 13, 14, 14, 12, 3)}},
      {11, {.levelIcon = "1f632", .targetPoints = 200, .pieceOdds = pies(15, 14, 13, 13, 11, 9, 12, 3)}},
      {12, {.levelIcon = "1f60a", .targetPoints = 190, .pieceOdds = pies(15, 11, 12, 9, 15, 13, 12, 4)}},
      {13, {.levelIcon = "1f60b", .targetPoints = 185, .pieceOdds = pies(13, 9, 13, 9, 15, 12, 13, 5)}},
      {14, {.levelIcon = "1f60d", .targetPoints = 190, .pieceOdds = pies(11, 10, 10, 14, 9, 15, 14, 5)}},
      {15, {.levelIcon = "1f60e", .targetPoints = 190, .pieceOdds = pies(14, 15, 12, 12, 9, 10, 13, 3)}},
      {16, {.levelIcon = "1f60f", .targetPoints = 190, .pieceOdds = pies(12, 9, 15, 10, 15, 15, 15, 4)}},
      {17, {.levelIcon = "1f61a", .targetPoints = 205, .pieceOdds = pies(15, 11, 11, 11, 11, 11, 15, 5)}},
      {18, {.levelIcon = "1f61d", .targetPoints = 200, .pieceOdds = pies(10, 15, 13, 12, 15, 15, 15, 6)}},
      {19, {.levelIcon = "1f913", .targetPoints = 205, .pieceOdds = pies(12, 13, 13, 14, 10, 10, 16, 5)}},
      {20, {.levelIcon = "1f917", .targetPoints = 205, .pieceOdds = pies(11, 11, 15, 9, 12, 13, 15, 5)}},
      {21, {.levelIcon = "1f920", .targetPoints = 205, .pieceOdds = pies(15, 11, 14, 12, 13, 13, 14, 4)}},
      {22, {.levelIcon = "1f929", .targetPoints = 185, .pieceOdds = pies(13, 9, 15, 12, 12, 9, 15, 4)}},
      {23, {.levelIcon = "1f970", .targetPoints = 195, .pieceOdds = pies(10, 9, 9, 15, 10, 9, 16, 5)}},
      {24, {.levelIcon = "1f973", .targetPoints = 190, .pieceOdds = pies(15, 9, 9, 12, 14, 13, 17, 5)}},
      {25, {.levelIcon = "1f914", .targetPoints = 210, .pieceOdds = pies(15, 15, 14, 12, 12, 12, 17, 6)}},
      {26, {.levelIcon = "1f910", .targetPoints = 200, .pieceOdds = pies(12, 14, 9, 13, 15, 14, 16, 7)}},
      {27, {.levelIcon = "1f911", .targetPoints = 195, .pieceOdds = pies(15, 15, 14, 10, 9, 14, 16, 6)}},
      {28, {.levelIcon = "1f922", .targetPoints = 200, .pieceOdds = pies(9, 14, 13, 13, 14, 15, 15, 6)}},
      {29, {.levelIcon = "1f925", .targetPoints = 205, .pieceOdds = pies(11, 14, 13, 12, 10, 10, 16, 6)}},
      {30, {.levelIcon = "1f92b", .targetPoints = 200, .pieceOdds = pies(12, 9, 9, 15, 9, 9, 18, 8)}},
      {31, {.levelIcon = "1f974", .targetPoints = 215, .pieceOdds = pies(12, 10, 14, 12, 11, 15, 18, 8)}},
      {32, {.levelIcon = "1f975", .targetPoints = 210, .pieceOdds = pies(12, 10, 14, 9, 11, 13, 17, 6)}},
      {33, {.levelIcon = "1f976", .targetPoints = 195, .pieceOdds = pies(11, 14, 9, 10, 15, 11, 18, 8)}},
      {34, {.levelIcon = "1f97a", .targetPoints = 220, .pieceOdds = pies(9, 9, 10, 9, 11, 12, 18, 6)}},
      {35, {.levelIcon = "1f9d0", .targetPoints = 215, .pieceOdds = pies(15, 11, 12, 11, 10, 15, 18, 8)}},
      {36, {.levelIcon = "1f607", .targetPoints = 225, .pieceOdds = pies(15, 13, 15, 12, 13, 13, 18, 7)}},
      {37, {.levelIcon = "1f608", .targetPoints = 215, .pieceOdds = pies(11, 9, 10, 14, 12, 12, 19, 7)}},
      {38, {.levelIcon = "1f62e", .targetPoints = 215, .pieceOdds = pies(10, 9, 14, 13, 12, 13, 20, 8)}},
      {39, {.levelIcon = "1f62c", .targetPoints = 220, .pieceOdds = pies(11, 11, 9, 11, 11, 9, 20, 8)}},
      {40, {.levelIcon = "1f92f", .targetPoints = 220, .pieceOdds = pies(11, 12, 12, 11, 9, 12, 18, 8)}},
  };
  // Level 1 weighs seven types equally and leaves out the triple, so each of the seven has a
  // chance of 1 in 7. The highest key, 40, is where the level score manager starts to escalate, so
  // adding a row at the end also moves that starting point.
  return table;
}

// These rows set no icon, so levelIcon stays empty and code reading it must allow for that. From
// level 4 on the target stays at 200 and only the mix of shapes changes.
const LevelTable& levelInfoDotGrid() {
  // Initialisation of a static local runs once, even if several threads make the first call
  // together.
  static const LevelTable table = {
      {1, {.targetPoints = 60, .pieceOdds = dots(12, 12, 12, 4, 0, 0)}},
      {2, {.targetPoints = 100, .pieceOdds = dots(10, 10, 10, 7, 14, 0)}},
      {3, {.targetPoints = 150, .pieceOdds = dots(9, 10, 10, 5, 10, 8)}},
      {4, {.targetPoints = 200, .pieceOdds = dots(8, 10, 10, 5, 12, 8)}},
      {5, {.targetPoints = 200, .pieceOdds = dots(7, 10, 10, 5, 14, 10)}},
      {6, {.targetPoints = 200, .pieceOdds = dots(7, 11, 10, 5, 14, 14)}},
      {7, {.targetPoints = 200, .pieceOdds = dots(10, 10, 10, 8, 6, 4)}},
      {8, {.targetPoints = 200, .pieceOdds = dots(5, 10, 7, 5, 11, 9)}},
  };
  // The reference stays valid until the program exits, so callers may keep it without copying the
  // table.
  return table;
}

// Every kind other than DotGrid gets the pie table, so a newly added kind would play the pie
// levels until it has a branch here. A table whose piece names differ from the mode's types would
// leave the dealer without weights.
const LevelTable& levelInfoFor(GridObjectKind kind) {
  return kind == GridObjectKind::DotGrid ? levelInfoDotGrid() : levelInfoPies();
}

}  // namespace quorrel
