#include "shell/gameApi/gameHost.h"

#include "shell/shell.h"

namespace shell {

GameHost::GameHost(Shell& shell, GameIncludeManager& modules)
    : runtime_(shell.runtime),
      gameMode_(shell.flags.gameMode),
      releaseBuild_(shell.flags.releaseBuild),
      modules_(modules),
      utils_(*shell.utils),
      layout_(*shell.visualUtils),
      display_(*shell.uxUtils),
      lang_(*shell.lang),
      registry_(*shell.tntManager),
      sound_(*shell.soundManager),
      vibration_(*shell.vibrationManager),
      data_(*shell.data),
      userInfo_(*shell.userInfo),
      session_(*shell.sessionManager),
      analytics_(*shell.analyticsManager),
      screens_(*shell.screenManager),
      rewardedVideos_(*shell.rewardedVideoManager),
      ratePopup_(*shell.ratePopupManager),
      dailyPuzzles_(*shell.dailyPuzzleManager) {}

std::string GameHost::gameFolder() const { return modules_.getGameFolder(); }

std::shared_ptr<GameModule> GameHost::module(const std::string& name) { return modules_.includeGameFile(name); }

std::string GameHost::makeLowercase(const std::optional<std::string>& value) { return Utils::makeLowercase(value); }

void GameHost::logLine(const std::vector<std::string>& parts) { utils_.logLine(parts); }

std::vector<size_t> GameHost::shuffleDraws(size_t count, std::optional<int64_t> seed) {
  return utils_.shuffleDraws(count, seed);
}

engine::DisplayObjectPtr GameHost::captureScreen() {
  std::string picture = runtime_.captureScreen();
  if (picture.empty()) return nullptr;
  const auto& metrics = runtime_.screen();
  auto image = engine::newImageRect(nullptr, picture, metrics.actualContentWidth(), metrics.actualContentHeight());
  image->x = engine::ScreenMetrics::kContentWidth / 2;
  image->y = engine::ScreenMetrics::kContentHeight / 2;
  return image;
}

void GameHost::prepareCapture() { runtime_.prepareCapture(); }

std::string GameHost::localize(const std::string& key) const { return lang_.get(key); }

void GameHost::playSound(const std::string& path, std::optional<double> delayMs) { sound_.playSound(path, delayMs); }

void GameHost::vibrate(const std::string& reason) { vibration_.vibrate(reason); }

void GameHost::incrementSessionData(const std::string& category, const std::string& name) {
  session_.incrementSessionData(DataKey(category), DataKey(name));
}

void GameHost::transition(const std::string& screen, const std::string& event,
                          const std::optional<ScreenParams>& params) {
  screens_.transition(screen, event, params ? makeScreenParams(*params) : nullptr);
}

void GameHost::show(const std::string& screen, const std::string& event, const ScreenParams& params,
                    const engine::DisplayObjectPtr& capture) {
  screens_.show(screen, event, makeScreenParams(params), capture);
}

engine::DisplayObjectPtr GameHost::currentScreen() const { return screens_.getCurrentScreen(); }

void GameHost::preloadScreen(const std::string& screen) { screens_.preload(screen); }

void GameHost::preloadRewardedVideo(const std::string& placement) { rewardedVideos_.preload(placement); }

void GameHost::tryRatingPopup(const std::string& origin) { ratePopup_.tryRatingPopup(origin); }

void GameHost::completeDailyPuzzle(int64_t id) { dailyPuzzles_.onCompleteDailyPuzzle(id); }

}  // namespace shell
