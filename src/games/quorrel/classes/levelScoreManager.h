// Levels and scoring: the setup of a level or daily puzzle, the board's score and the win test,
// the score bar above the board, and the floating numbers of a round's points over the slots.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "games/quorrel/board.h"
#include "games/quorrel/classes/dailyPuzzleLevelInfo.h"
#include "games/quorrel/classes/levelInfo.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

// The level table of the mode, chosen once when the module loads.
class LevelInfoModule : public PackageModule {
 public:
  static constexpr const char* kName = "classes.levelInfo";
  explicit LevelInfoModule(shell::GameHost& host);
  const LevelTable& table;
};

// The daily puzzle table of the mode; the frame answers the shell's archive from it.
class DailyPuzzleLevelInfoModule : public PackageModule {
 public:
  static constexpr const char* kName = "classes.dailyPuzzleLevelInfo";
  explicit DailyPuzzleLevelInfoModule(shell::GameHost& host);
  const DailyPuzzleTable& table;
  // The day's picture name, or the default entry's when the day has none.
  std::optional<std::string> dailyPuzzleLevelIcon(int dayId) const;
};

// Round points by side slot id (as text), or "noId".
using RoundPointsMap = std::map<std::string, double>;

class ColorThemeManager;

class LevelScoreManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.levelScoreManager";
  using PackageModule::PackageModule;

  // A fresh copy of the level's setup. "regular": the table's row, or past the table the last
  // row with 10 more target points per level; any other mechanic: the daily puzzle entry with
  // the table's default entry filling the fields it lacks.
  LevelEntry getLevelSetup(const Board& board, int levelId, const std::string& mechanic);

  ScoreBarPtr createScoreBar(Board& board, const DisplayObjectPtr& group, std::optional<double> targetPoints,
                             std::optional<double> startScore, const std::string& mechanic);
  void incrementScore(Board& board, const ScoreBarPtr& scoreBar, std::optional<double> points = std::nullopt);
  double getCurrentScore(const Board& board) const { return board.score.value_or(0); }
  double getTargetPoints(const Board& board) const { return board.targetPoints; }
  bool checkIfGameIsWon(const Board& board) const { return getCurrentScore(board) >= getTargetPoints(board); }
  void updateScoreBar(Board& board, const ScoreBarPtr& scoreBar, bool instant);
  // A floating number at (x, y) that rises and fades out in one second.
  void showScoreText(Board& board, double points, double x, double y);

  void addRoundPointsPerSideGridObject(const Board& board, const SideGridObject* slot, std::optional<double> points,
                                       const std::string& reason);
  void showRoundPointsPerSideGridObject(Board& board, const std::optional<RoundPointsMap>& map = std::nullopt);
  const RoundPointsMap& roundPoints() const { return roundPoints_; }

  // The highest level number of the table (worked out once).
  int lastListedLevel();

 private:
  RoundPointsMap roundPoints_;
  std::optional<int> lastListedLevel_;

 private:
  void link() override;
  games::ModuleRef<LevelInfoModule> levelInfoModule_;
  games::ModuleRef<DailyPuzzleLevelInfoModule> dailyPuzzleLevelInfoModule_;
  games::ModuleRef<ColorThemeManager> colorThemeManager_;
};

}  // namespace quorrel
