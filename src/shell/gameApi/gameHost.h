// All a game package sees of the shell: the layout of the visible screen, display helpers, the
// timer and transition registry, sound, the player's data, the screens, and the package's own
// modules. Each service is a few methods over one manager (gameServices.h), never the manager
// itself. The package is loaded after every manager, so each of these exists for its whole
// life; nothing here is optional.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/runtime.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/gameApi/gameModule.h"
#include "shell/gameApi/gameServices.h"
#include "shell/gameApi/logText.h"

namespace shell {

class Shell;
class GameIncludeManager;
class Utils;
class Language;
class SoundManager;
class VibrationManager;
class SessionManager;
class ScreenManager;
class RewardedVideoManager;
class RatePopupManager;
class DailyPuzzleManager;

class GameHost {
 public:
  // `modules` makes and keeps the package's modules; the host lives as long as they do.
  GameHost(Shell& shell, GameIncludeManager& modules);
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // The package: the mode the build names, its resource folder ("game_<id>") and its modules
  // by name (each made on its first request, then shared).
  const std::string& gameMode() const { return gameMode_; }
  std::string gameFolder() const;
  std::shared_ptr<GameModule> module(const std::string& name);

  // Log lines (test builds print them; a release build forms none).
  template <typename... Args>
  void log(std::string_view channel, const Args&... args) {
    if (releaseBuild_) return;
    logLine(logParts(channel, args...));
  }
  // The seeded in-place shuffle of the shell's utilities (the shared generator, then reseeded).
  template <typename T>
  void tableShuffle(std::vector<T>& list, std::optional<int64_t> seed = std::nullopt) {
    applyShuffleDraws(list, shuffleDraws(list.size(), seed));
  }
  // Unicode lower-casing.
  static std::string makeLowercase(const std::optional<std::string>& value);

  // Layout: the visible screen in content units, fonts, rectangles kept over the screen.
  GameLayout& layout() { return layout_; }
  // Display helpers: pictures by name, the touch blocker, the pop effect.
  GameDisplay& display() { return display_; }
  // What the package's texts are measured with (the application's fonts).
  const engine::TextMeasurerPtr& textMeasurer() const { return runtime_.textMeasurer(); }
  const engine::DisplayObjectPtr& stage() const { return runtime_.stage(); }
  const engine::ScreenMetrics& screen() const { return runtime_.screen(); }
  // The current frame as a picture object covering the visible screen; null without a renderer.
  engine::DisplayObjectPtr captureScreen();
  // A capture follows soon: its drawing target is made ahead.
  void prepareCapture();
  // The localised text of a key.
  std::string localize(const std::string& key) const;

  // The registry of named timers and transitions (a screen change cancels them).
  GameRegistry& registry() { return registry_; }

  // Time, chance and frames.
  double now() const { return runtime_.now(); }
  engine::Clock& clock() { return runtime_.clock(); }
  engine::Random& random() { return runtime_.random(); }
  int addFrameListener(std::function<void(double nowMs)> fn) { return runtime_.addFrameListener(std::move(fn)); }
  void removeFrameListener(int id) { runtime_.removeFrameListener(id); }
  std::string resourcePath(const std::string& relative) const { return runtime_.resourcePath(relative); }
  // A picture (or a mask's picture) a board will show, decoded ahead of need in a window.
  void preloadPicture(const std::string& name, bool asMask = false) { runtime_.preloadPicture(name, asMask); }

  // Sound (path relative to the resources) and vibration.
  void playSound(const std::string& path, std::optional<double> delayMs = std::nullopt);
  void vibrate(const std::string& reason);

  // The player's data: the store, the user-info counters, the session counters, analytics.
  GameStore& data() { return data_; }
  GamePlayer& userInfo() { return userInfo_; }
  void incrementSessionData(const std::string& category, const std::string& name);
  GameAnalytics& analytics() { return analytics_; }

  // Screens and what they offer the game.
  void transition(const std::string& screen, const std::string& event,
                  const std::optional<ScreenParams>& params = std::nullopt);
  void show(const std::string& screen, const std::string& event, const ScreenParams& params,
            const engine::DisplayObjectPtr& capture);
  engine::DisplayObjectPtr currentScreen() const;
  void preloadRewardedVideo(const std::string& placement);
  // A screen about to be shown decodes its pictures ahead of need (in a window).
  void preloadScreen(const std::string& screen);
  void tryRatingPopup(const std::string& origin);
  void completeDailyPuzzle(int64_t id);

 private:
  void logLine(const std::vector<std::string>& parts);
  std::vector<size_t> shuffleDraws(size_t count, std::optional<int64_t> seed);

  engine::Runtime& runtime_;
  const std::string& gameMode_;
  const bool releaseBuild_;
  GameIncludeManager& modules_;
  Utils& utils_;
  GameLayout layout_;
  GameDisplay display_;
  Language& lang_;
  GameRegistry registry_;
  SoundManager& sound_;
  VibrationManager& vibration_;
  GameStore data_;
  GamePlayer userInfo_;
  SessionManager& session_;
  GameAnalytics analytics_;
  ScreenManager& screens_;
  RewardedVideoManager& rewardedVideos_;
  RatePopupManager& ratePopup_;
  DailyPuzzleManager& dailyPuzzles_;
};

}  // namespace shell
