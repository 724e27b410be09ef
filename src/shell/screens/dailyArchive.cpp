#include "shell/screens/dailyArchive.h"

#include <algorithm>

#include "shell/screens/pauseMenu.h"
#include "shell/screens/screenManager.h"
#include "shell/shell.h"
#include "shell/ux/buttonClass.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

const char* kTouchLabel = "callVideoToShowDailyPuzzle";

}  // namespace

int DailyArchive::listedDays() const {
  // Today's id, which counts a clock set before the install day as the install day.
  const int64_t today = shell_.dailyPuzzleManager ? shell_.dailyPuzzleManager->getCurrentDailyPuzzleId()
                        : shell_.userInfo        ? shell_.userInfo->getDaysSinceInstall() + 1
                                                 : 1;
  return static_cast<int>(std::clamp<int64_t>(today, 1, kMaxDays));
}

std::optional<std::string> DailyArchive::levelIcon(int dayId) const {
  auto source = shell_.gameIncludeManager
                    ? std::dynamic_pointer_cast<DailyPuzzleIconSource>(
                          shell_.gameIncludeManager->includeGameFile("classes.dailyPuzzleLevelInfo"))
                    : nullptr;
  if (!source) return std::nullopt;
  return source->dailyPuzzleLevelIcon(dayId);
}

engine::DisplayObjectPtr DailyArchive::create(const ScreenParamsPtr&, const engine::DisplayObjectPtr&) {
  auto& vu = *shell_.visualUtils;
  auto& ux = *shell_.uxUtils;
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto archive = engine::newGroup(shell_.layers.mg);
  archive->name = "dailyArchive";

  auto close = shell_.buttonClass->newButton(archive, "closeDailyArchive", "pause", true);
  vu.alignKept(close, "right", "top");
  close->alpha = 0.75;

  const int listed = listedDays();
  const std::string folder = shell_.flags.gameMode == "pies" ? "dailypuzzlesPies" : "dailypuzzles";
  const std::string gameFolder =
      shell_.gameIncludeManager ? shell_.gameIncludeManager->getGameFolder() : "game_" + shell_.flags.gameId;
  const double cellSide = kPitch - kGap;
  int column = 0, row = 0, solved = 0;
  for (int day = 1; day <= listed; ++day) {
    const bool done = shell_.dailyPuzzleManager && shell_.dailyPuzzleManager->isDailyPuzzleCompletedForId(day);
    engine::DisplayObjectPtr cell;
    if (done) {
      std::optional<std::string> icon = levelIcon(day);
      if (!icon) shell_.log("screens", "no picture for daily puzzle", day);
      cell = engine::newImageRect(archive, gameFolder + "/images/" + folder + "/" + icon.value_or("") + ".png",
                                  cellSide, cellSide);
      ++solved;
    } else {
      cell = engine::newGroup(archive);
      auto disc = engine::newCircle(cell, 0, 0, 23);
      VisualUtils::setHexColor(disc, "#52cd76");
      disc->strokeWidth = 2;
      const bool free = day == listed;
      shell_.buttonClass->createButtonIcon(cell, "pause", free ? "backToMainMenu" : "keepPlaying", 24, 24, 0);
      ux.touchPop(cell, [this, day, free] { openDay(day, free); }, false);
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
    shell_.tntManager->newTransition("dayImageInAnimation", cell, std::move(grow), true);
  }

  const std::string headline = shell_.lang->get("dailyPuzzle_archive") + " (" + std::to_string(solved) + "/" +
                               std::to_string(listed) + ")";
  createOverlayHeadline(shell_, archive, headline, 18, vu.getMarginTop() * 1.65);
  return archive;
}

void DailyArchive::openDay(std::optional<int> dayId, bool free) {
  shell_.uxUtils->disableTouch(kTouchLabel);
  if (free) {
    open(dayId);
    return;
  }
  if (!shell_.rewardedVideoManager) {
    // No rewarded videos in this build: the same as a video that failed.
    shell_.uxUtils->showStatus(shell_.lang->get("dailypuzzlearchive_onfailvideo"));
    shell_.uxUtils->enableTouch(kTouchLabel, 10);
    return;
  }
  auto onWatched = [this, dayId](const std::string&, const std::string&, const nlohmann::json&) { open(dayId); };
  auto onFailed = [this](const std::string&, const std::string&, const nlohmann::json&) {
    shell_.uxUtils->showStatus(shell_.lang->get("dailypuzzlearchive_onfailvideo"));
    shell_.uxUtils->enableTouch(kTouchLabel, 10);
  };
  shell_.rewardedVideoManager->showRewardedWithLoader("dailyPuzzleArchive", onWatched, onFailed, onFailed, true);
}

void DailyArchive::open(std::optional<int> dayId) {
  const int day = dayId ? *dayId
                        : static_cast<int>(shell_.dailyPuzzleManager ? shell_.dailyPuzzleManager->getCurrentDailyPuzzleId()
                                                                     : 1);
  if (shell_.gameIncludeManager) {
    if (auto events = shell_.gameIncludeManager->include<GameEventDispatcher>("gameEvent")) {
      events->dispatch("playDailyPuzzleArchive");
    }
  }
  shell_.screenManager->hideCurrentOverlay("dailyArchive");
  auto params = makeScreenParams();
  params->isDailyPuzzle = true;
  params->levelId = day;
  // The block taken when the day was pressed holds until the game screen exists and goes as
  // the screen change's own does, 20 ms later.
  shell_.screenManager->transition("gameScreen", "playDailyPuzzleArchive", params, nullptr, [this] {
    shell_.uxUtils->enableTouch(kTouchLabel, ScreenManager::kTouchEnableDelay);
  });
}

}  // namespace shell
