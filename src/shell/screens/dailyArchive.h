// The archive of past daily puzzles, shown as an overlay over the main menu: one cell per day
// since installation (at most 31), four to a row, under a headline that counts the solved ones.
// A solved day shows its puzzle's picture; an unsolved day is a green disc that opens that day's
// puzzle: the newest listed day for free, every earlier one after a rewarded video.
#pragma once

#include <optional>
#include <string>

#include "shell/gameIncludeManager.h"
#include "shell/screens/screenManager.h"

namespace shell {

// What the archive reads from the game package's daily puzzle table
// (`includeGameFile("classes.dailyPuzzleLevelInfo")`): the picture name of a day's row, or of
// the table's default row when the day has none.
// A game module implements it beside its own module base (the archive finds it by a cross-cast).
class DailyPuzzleIconSource {
 public:
  virtual ~DailyPuzzleIconSource() = default;
  virtual std::optional<std::string> dailyPuzzleLevelIcon(int dayId) const = 0;
};

class DailyArchive : public ScreenModule {
 public:
  static constexpr int kMaxDays = 31;
  static constexpr int kColumns = 4;
  static constexpr double kPitch = 56;
  static constexpr double kGap = 8;
  static constexpr double kFirstRowY = 84;

  explicit DailyArchive(Shell& shell) : shell_(shell) {}

  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;
  // Days 1 to this are listed: days since installation + 1, at most 31.
  int listedDays() const;
  // Starts a day's puzzle, after a rewarded video unless `free`.
  void openDay(std::optional<int> dayId, bool free);

 private:
  void open(std::optional<int> dayId);
  std::optional<std::string> levelIcon(int dayId) const;

  Shell& shell_;
};

}  // namespace shell
