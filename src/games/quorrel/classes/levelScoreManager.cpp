/*
 * Supplies a level's setup and keeps the score: it looks up or derives target and odds, draws the
 * score bar, adds points and shows the points won at each slot. The running score lives on the
 * board, while the bar object holds only the drawn parts, which are refreshed from the board after
 * each increment. Points per slot are collected separately in roundPoints_ during a round, then
 * shown and cleared together; adding to them does not change the score. The two small modules at
 * the top choose their tables once, when they are constructed.
 */
#include "games/quorrel/classes/levelScoreManager.h"

#include <cmath>

#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/gameSettings.h"
#include "shell/gameApi/logText.h"

namespace quorrel {

// The initialiser reads the settings module through the host, so the grid object kind must be set
// before this module is created. A later change of kind does not switch the table.
LevelInfoModule::LevelInfoModule(shell::GameHost& host)
    : PackageModule(host), table(levelInfoFor(packageModule<GameSettingsModule>(host).settings.gridObjectKind)) {}

DailyPuzzleLevelInfoModule::DailyPuzzleLevelInfoModule(shell::GameHost& host)
    : PackageModule(host),
      table(dailyPuzzleLevelInfoFor(packageModule<GameSettingsModule>(host).settings.gridObjectKind)) {}

// A day's row without an icon counts as no answer, and the search moves on to the default row. The
// result is empty when that has none either.
std::optional<std::string> DailyPuzzleLevelInfoModule::dailyPuzzleLevelIcon(int dayId) const {
  if (auto it = table.days.find(dayId); it != table.days.end() && it->second.levelIcon) return it->second.levelIcon;
  if (table.defaultEntry) return table.defaultEntry->levelIcon;
  return std::nullopt;
}

int LevelScoreManager::lastListedLevel() {
  if (!lastListedLevel_) {
    const auto& table = levelInfoModule_->table;
    // The map is ordered by level number, so its last key is the highest level. An empty table
    // counts as ending at level 1. The answer is cached, so the table must not grow afterwards.
    lastListedLevel_ = table.empty() ? 1 : table.rbegin()->first;
  }
  return *lastListedLevel_;
}

// The entry is returned as a copy, so a caller can change it and the escalation can raise its
// target without touching the table.
LevelEntry LevelScoreManager::getLevelSetup(const Board&, int levelId, const std::string& mechanic) {
  const auto& settings = settings_;
  if (mechanic == "regular") {
    // In debug mode the test level replaces the requested one before the lookup, so escalation
    // also works from the test level.
    if (settings.debugMode) levelId = settings.testLevelNumber;
    const auto& table = levelInfoModule_->table;
    if (auto it = table.find(levelId); it != table.end()) return it->second;
    int last = lastListedLevel();
    // The count check keeps at() from throwing when the table is empty.
    LevelEntry row = table.count(last) ? table.at(last) : LevelEntry{};
    // Past the last row, icon and odds stay those of that row and only the target grows. With the
    // last level 8 at 200 points, level 10 needs 200 plus twice the escalation step.
    row.targetPoints = row.targetPoints.value_or(0) + (levelId - last) * settings.levelTargetEscalationDefault;
    return row;
  }

  const auto& daily = dailyPuzzleLevelInfoModule_->table;
  LevelEntry entry;
  if (auto it = daily.days.find(levelId); it != daily.days.end()) {
    entry = it->second;
  } else if (!daily.defaultEntry && !daily.days.empty()) {
    // A table without a default entry repeats its days: day n plays the entry of
    // ((n - 1) mod days) + 1, so every later day still has a puzzle.
    int count = daily.days.rbegin()->first;
    // The extra "+ count" keeps the remainder from going negative. With 30 days, day 31 gives 30 %
    // 30 + 1 = 1, and day 0 gives (-1 + 30) % 30 + 1 = 30.
    int repeated = ((levelId - 1) % count + count) % count + 1;
    if (auto again = daily.days.find(repeated); again != daily.days.end()) entry = again->second;
  }
  // Defaults fill in field by field, so a day that sets only its target still takes icon and odds
  // from the default row.
  if (daily.defaultEntry) {
    if (!entry.levelIcon) entry.levelIcon = daily.defaultEntry->levelIcon;
    if (!entry.targetPoints) entry.targetPoints = daily.defaultEntry->targetPoints;
    if (!entry.pieceOdds) entry.pieceOdds = daily.defaultEntry->pieceOdds;
  }
  return entry;
}

ScoreBarPtr LevelScoreManager::createScoreBar(Board& board, const DisplayObjectPtr& group,
                                              std::optional<double> /*targetPoints*/, std::optional<double> startScore,
                                              const std::string& mechanic) {
  const auto& themes = *colorThemeManager_;
  const auto& settings = settings_;

  // The score starts at the start score; nothing is drawn yet, so nothing shows.
  auto bar = std::make_shared<ScoreBar>();
  bar->view = engine::newGroup();
  bar->view->name = "scoreBar";
  // The 0 must be passed explicitly, because incrementScore takes a missing value as 1 point. The
  // refresh inside that call returns early, as the bar has no score text yet.
  incrementScore(board, bar, startScore.value_or(0));

  // Colours.
  Rgb emptyColor = themes.getColorFromHex(board, settings.pointBarEmptyColor);
  bar->barColor = themes.getColorFromHex(board, settings.pointBarColor);
  const Rgb shadow{0, 0, 0, 0.25};
  const Rgb numberColor{0, 0, 0, 1};
  auto& g = bar->view;

  // The bar with its two level circles ("regular" only).
  if (mechanic == "regular") {
    const double w = 120, h = 8;
    const double radius = std::floor(h * 1.45);
    // With h = 8 the radius is floor(11.6) = 11 and circleX is 60 + 8.25 = 68.25. The circles
    // therefore reach in to 57.25 and cover the ends of the bar at 60.
    const double circleX = w / 2 + radius * 0.75;
    engine::newRect(g, 0, 4, w, h)->fill = shadow.toColor();
    engine::newRect(g, 0, 0, w, h)->fill = emptyColor.toColor();
    bar->topBar = engine::newRect(g, -w / 2, 0, w, h);
    // Anchored at its left edge, the bar grows to the right when updateScoreBar changes its
    // xScale.
    bar->topBar->anchorX = 0;
    bar->topBar->fill = bar->barColor.toColor();
    engine::newCircle(g, -circleX, 4, radius)->fill = shadow.toColor();
    engine::newCircle(g, circleX, 4, radius)->fill = shadow.toColor();
    engine::newCircle(g, -circleX, 0, radius)->fill = bar->barColor.toColor();
    bar->rightCircle = engine::newCircle(g, circleX, 0, radius);
    bar->rightCircle->fill = emptyColor.toColor();
    const std::string bold = host_.layout().getFont("bold");
    const double numberSize = std::floor(radius * 1.1);
    engine::newText(host_.textMeasurer(), g, shell::numberText(board.levelIdValue), -circleX, 0, bold, numberSize)
        ->fill = numberColor.toColor();
    engine::newText(host_.textMeasurer(), g, shell::numberText(board.levelIdValue + 1), circleX, 0, bold, numberSize)
        ->fill = numberColor.toColor();
  }

  // The score over the bar, with its shadow 4 points lower.
  const std::string black = host_.layout().getFont("black");
  const double size = 32;
  bar->scoreTextShadow = engine::newText(host_.textMeasurer(), g, "", 0, -size * 1.15 + 4, black, size);
  bar->scoreTextShadow->fill = shadow.toColor();
  bar->scoreText = engine::newText(host_.textMeasurer(), g, "", 0, -size * 1.15, black, size);
  bar->scoreText->name = "scoreText";

  // Show the start state and place the bar.
  updateScoreBar(board, bar, true);
  // The bar sits centred across the content width, with its origin at y = 71.
  g->x = engine::ScreenMetrics::kContentWidth / 2;
  g->y = 2.75 * 20 + 16;
  if (group) group->insert(g);
  // Clears sums left from an earlier board, which would otherwise show up in the first round of
  // this one.
  roundPoints_.clear();
  host_.log("game", "create scorebar", "startScore", startScore);
  return bar;
}

// No value for points means 1 point, and a board without a score starts from the added amount.
void LevelScoreManager::incrementScore(Board& board, const ScoreBarPtr& scoreBar, std::optional<double> points) {
  double add = points.value_or(1);
  board.score = board.score ? *board.score + add : add;
  updateScoreBar(board, scoreBar, false);
}

void LevelScoreManager::updateScoreBar(Board& board, const ScoreBarPtr& bar, bool instant) {
  if (!bar || !bar->view || !bar->scoreText) return;
  const double score = getCurrentScore(board);
  const double target = getTargetPoints(board);
  // A target of 0 or less would break the division, so the bar then counts as full once there is a
  // score. A score of 35 against 90 gives about 0.39; 100 against 90 is cut to 1 below.
  double ratio = target > 0 ? score / target : (score > 0 ? 1 : 0);
  // A score of 0 still shows a sliver of the bar and keeps the scale from being exactly zero.
  if (ratio == 0) ratio = 0.01;
  if (ratio > 1) ratio = 1;
  host_.log("game", "update scorebar", score, target, ratio);

  std::string text = shell::numberText(score);
  if (bar->topBar) {
    if (instant) {
      bar->topBar->xScale = ratio;
    } else {
      host_.registry().newTransition(
          "scoreBarAnimation", bar->topBar,
          {.time = 250, .easing = engine::Easing::OutQuad, .to = {{engine::Prop::XScale, ratio}}});
    }
  } else {
    // Appended piece by piece: `"/" + text` trips GCC 12's false -Wrestrict in Release builds.
    text += '/';
    // Without a bar to show progress, the target goes into the text, as in "35/90".
    text += shell::numberText(target);
  }
  bar->scoreText->text = text;
  if (bar->scoreTextShadow) bar->scoreTextShadow->text = text;
  if (!instant) {
    host_.display().popEffect(bar->scoreText);
    if (bar->scoreTextShadow) host_.display().popEffect(bar->scoreTextShadow);
  }
  // The circle of the next level takes the bar's colour once the target is reached. Nothing here
  // sets it back to the empty colour.
  if (bar->topBar && bar->rightCircle && ratio >= 1) bar->rightCircle->fill = bar->barColor.toColor();
}

void LevelScoreManager::showScoreText(Board& board, double points, double x, double y) {
  if (!board.isShown(board.contentGroup)) return;
  const auto& settings = settings_;
  const std::string bold = host_.layout().getFont("bold");
  auto group = engine::newGroup(board.contentGroup);
  group->name = "roundPoints";
  const std::string text = shell::numberText(points);
  engine::newText(host_.textMeasurer(), group, text, x, y - 4, bold, 42)->fill = settings.shadowColor.toColor();
  engine::newText(host_.textMeasurer(), group, text, x, y - 8, bold, 42);
  // The weak pointer lets the group go if the board is torn down before the animation ends; the
  // callback then does nothing.
  std::weak_ptr<engine::DisplayObject> weak = group;
  host_.registry().newTransition(
      "scoreTextTransitionOut", group,
      {.time = 1000, .to = {{engine::Prop::Y, group->y - 32}, {engine::Prop::Alpha, 0}}, .onComplete = [weak]() {
         if (auto g = weak.lock()) g->removeSelf();
       }});
}

void LevelScoreManager::addRoundPointsPerSideGridObject(const Board&, const SideGridObject* slot,
                                                        std::optional<double> points, const std::string& reason) {
  // Points without a slot, or with an id of 0 or less, are summed under "noId". That key equals no
  // slot's number, so these points appear in the log but not on the board.
  std::string key = slot && slot->id > 0 ? std::to_string(slot->id) : "noId";
  double& total = roundPoints_[key];
  total += points.value_or(0);
  host_.log("game", "pointsPerSideGridObject", reason, "id", key, "pointsToGet", points.value_or(0), "total", total);
}

// A map passed in is shown instead of the collected sums. The sums are cleared either way, even
// when the board is not shown, so the next round starts from zero.
void LevelScoreManager::showRoundPointsPerSideGridObject(Board& board, const std::optional<RoundPointsMap>& map) {
  if (board.isShown() && !board.sideGridObjects.empty()) {
    const RoundPointsMap& points = map ? *map : roundPoints_;
    for (const auto& [key, value] : points) {
      if (value <= 0) continue;
      for (const auto& slot : board.sideGridObjects) {
        if (slot && std::to_string(slot->id) == key) showScoreText(board, value, slot->startX, slot->startY);
      }
    }
  }
  roundPoints_.clear();
}

void LevelScoreManager::link() { resolve(levelInfoModule_, dailyPuzzleLevelInfoModule_, colorThemeManager_); }

}  // namespace quorrel
