#include "shell/screens/dailyArchive.h"

#include <algorithm>

#include "shell/screens/pauseMenu.h"
#include "shell/screens/screenManager.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

const char* kTouchLabel = "callVideoToShowDailyPuzzle";

}  // namespace

int DailyArchive::listedDays() const {
  // Today's id, which counts a clock set before the install day as the install day.
  const int64_t today = dailyPuzzles_.getCurrentDailyPuzzleId();
  return static_cast<int>(std::clamp<int64_t>(today, 1, kMaxDays));
}

std::optional<std::string> DailyArchive::levelIcon(int dayId) const {
  if (!game_) return std::nullopt;
  return game_->dailyPuzzleIcon(dayId);
}

engine::DisplayObjectPtr DailyArchive::create(const ScreenParamsPtr&, const engine::DisplayObjectPtr&) {
  auto& vu = visualUtils_;
  auto& ux = uxUtils_;
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto archive = engine::newGroup(layers_.mg);
  archive->name = "dailyArchive";

  auto close = buttons_.newButton(archive, "closeDailyArchive", "pause", true);
  vu.alignKept(close, "right", "top");
  close->alpha = 0.75;

  const int listed = listedDays();
  const std::string folder = flags_.gameMode == "pies" ? "dailypuzzlesPies" : "dailypuzzles";
  const double cellSide = kPitch - kGap;
  int column = 0, row = 0, solved = 0;
  for (int day = 1; day <= listed; ++day) {
    const bool done = dailyPuzzles_.isDailyPuzzleCompletedForId(day);
    engine::DisplayObjectPtr cell;
    if (done) {
      std::optional<std::string> icon = levelIcon(day);
      if (!icon) utils_.log("screens", "no picture for daily puzzle", day);
      cell = engine::newImageRect(archive, gameFolder_ + "/images/" + folder + "/" + icon.value_or("") + ".png",
                                  cellSide, cellSide);
      ++solved;
    } else {
      cell = engine::newGroup(archive);
      auto disc = engine::newCircle(cell, 0, 0, 23);
      VisualUtils::setHexColor(disc, "#52cd76");
      disc->strokeWidth = 2;
      const bool free = day == listed;
      buttons_.createButtonIcon(cell, "pause", free ? "backToMainMenu" : "keepPlaying", 24, 24, 0);
      ux.touchPop(
          cell, [this, day, free] { openDay(day, free); }, false);
      cell->extra["free"] = free;
    }
    cell->name = "dayCell_" + std::to_string(day);
    cell->extra["solved"] = done;
    cell->x = column * kPitch + vu.centerX() - 84;
    cell->y = row * kPitch + kFirstRowY;
    if (++column >= kColumns) {
      column = 0;
      ++row;
    }
    cell->xScale = cell->yScale = 0.2;
    engine::TweenParams grow;
    grow.time = 100.0 * (day + 1);
    grow.easing = Easing::OutElastic;
    grow.to = {{Prop::XScale, 1}, {Prop::YScale, 1}};
    tnt_.newTransition("dayImageInAnimation", cell, std::move(grow), true);
  }

  const std::string headline =
      lang_.get("dailyPuzzle_archive") + " (" + std::to_string(solved) + "/" + std::to_string(listed) + ")";
  createOverlayHeadline(uxUtils_, visualUtils_, tnt_, archive, headline, 18, vu.getMarginTop() * 1.65);
  return archive;
}

void DailyArchive::openDay(std::optional<int> dayId, bool free) {
  uxUtils_.disableTouch(kTouchLabel);
  if (free) {
    open(dayId);
    return;
  }
  auto onWatched = [this, dayId](const std::string&, const std::string&, const nlohmann::json&) { open(dayId); };
  auto onFailed = [this](const std::string&, const std::string&, const nlohmann::json&) {
    uxUtils_.showStatus(lang_.get("dailypuzzlearchive_onfailvideo"));
    uxUtils_.enableTouch(kTouchLabel, 10);
  };
  rewardedVideos_.showRewardedWithLoader("dailyPuzzleArchive", onWatched, onFailed, onFailed, true);
}

void DailyArchive::open(std::optional<int> dayId) {
  const int day = dayId ? *dayId : static_cast<int>(dailyPuzzles_.getCurrentDailyPuzzleId());
  if (gameEvents_) gameEvents_->dispatch("playDailyPuzzleArchive");
  screens_.hideCurrentOverlay("dailyArchive");
  auto params = makeScreenParams();
  params->isDailyPuzzle = true;
  params->levelId = day;
  // The block taken when the day was pressed holds until the game screen exists and goes as
  // the screen change's own does, 20 ms later.
  screens_.transition("gameScreen", "playDailyPuzzleArchive", params, nullptr,
                      [this] { uxUtils_.enableTouch(kTouchLabel, ScreenManager::kTouchEnableDelay); });
}

}  // namespace shell
