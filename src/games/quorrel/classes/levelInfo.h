// Level tables of the puzzle game: one row per numbered level.
//
// Two variants exist, for the pie slots and for the dot grids. The game picks one once, by the
// mode's gridObjectType. Rows are plain data; turning a level number into a setup (escalation past
// the last row, deep copies) is the level score manager's job.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "games/quorrel/gameSettings.h"

namespace quorrel {

// One row of a level table or of a daily puzzle table. Every field is optional because daily
// puzzle rows may leave fields to their table's default row.
struct LevelEntry {
  std::optional<std::string> levelIcon =
      std::nullopt;  // pictograph file name without ".png", e.g. "1f609" or "1f1fa-1f1f2"
  std::optional<int> targetPoints = std::nullopt;
  std::optional<std::map<std::string, int>> pieceOdds = std::nullopt;  // piece type name -> relative weight (>= 0)
};

using LevelTable = std::map<int, LevelEntry>;

// A row of weights in the tables' column order, keyed by piece type.
std::map<std::string, int> pieWeights(int topRight, int right, int bottomRight, int topLeft, int left, int bottomLeft,
                                      int dbl, int triple);
std::map<std::string, int> dotGridWeights(int single, int dbl, int triple, int four, int smallcorner, int longcorner);

// Pie variant: levels 1..N, every row with icon, target and the eight pie piece types.
const LevelTable& levelInfoPies();
// Dot-grid variant: levels 1..8, no icons, the six dot-grid piece types.
const LevelTable& levelInfoDotGrid();
// The variant for a mode: "dotGrid" selects the dot-grid table, anything else the pie table.
const LevelTable& levelInfoFor(GridObjectKind kind);

// Piece type names of the two variants, in table column order.
inline constexpr const char* kPiePieceTypes[] = {"topRight", "right",      "bottomRight", "topLeft",
                                                 "left",     "bottomLeft", "double",      "triple"};
inline constexpr const char* kDotGridPieceTypes[] = {"single", "double", "triple", "four", "smallcorner", "longcorner"};

}  // namespace quorrel
