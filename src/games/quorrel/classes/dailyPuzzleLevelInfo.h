// Daily puzzle tables: one entry per day counted from installation (day 1 = install day).
//
// Daily targets count side slots to fill (3 to 5), not slices. The dot-grid variant has a default
// entry that supplies any field a day lacks; the pie variant has none.
#pragma once

#include <optional>

#include "games/quorrel/classes/levelInfo.h"

namespace quorrel {

struct DailyPuzzleTable {
  LevelTable days;                         // day id -> entry
  std::optional<LevelEntry> defaultEntry;  // the table's "default" row, when it has one
};

// Pie variant: days 1..31, every entry complete, no default entry.
const DailyPuzzleTable& dailyPuzzleLevelInfoPies();
// Dot-grid variant: days 1..31 with icon and target, own weights on some days, and a default entry.
const DailyPuzzleTable& dailyPuzzleLevelInfoDotGrid();
// The variant for a mode: "dotGrid" selects the dot-grid table, anything else the pie table.
const DailyPuzzleTable& dailyPuzzleLevelInfoFor(GridObjectKind kind);

}  // namespace quorrel
