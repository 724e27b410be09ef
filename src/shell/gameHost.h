// All a game package sees of the shell: the layout of the visible screen, display helpers, the
// timer and transition registry, sound, the player's data, the screens, and the package's own
// modules. The package is loaded after every manager, so each of these exists for its whole
// life; nothing here is optional and nothing is looked up at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/runtime.h"
#include "shell/analytics/analyticsManager.h"
#include "shell/buildFlags.h"
#include "shell/data.h"
#include "shell/gameIncludeManager.h"
#include "shell/gameInterfaces.h"
#include "shell/tntManager.h"
#include "shell/userInfo.h"
#include "shell/utils.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class Shell;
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
  const std::string& gameMode() const { return flags_.gameMode; }
  std::string gameFolder() const { return modules_.getGameFolder(); }
  std::shared_ptr<GameModule> module(const std::string& name) { return modules_.includeGameFile(name); }

  // Log lines (test builds print them) and the utilities' helpers (the seeded shuffle).
  template <typename... Args>
  void log(std::string_view channel, const Args&... args) {
    utils_.log(channel, args...);
  }
  Utils& utils() { return utils_; }

  // Layout: the visible screen in content units, fonts, rectangles kept over the screen.
  VisualUtils& layout() { return layout_; }
  // Display helpers: pictures by name, the touch blocker, the pop effect.
  UxUtils& display() { return display_; }
  // What the package's texts are measured with (the application's fonts).
  const engine::TextMeasurerPtr& textMeasurer() const { return runtime_.textMeasurer(); }
  const engine::DisplayObjectPtr& stage() const { return runtime_.stage(); }
  const engine::ScreenMetrics& screen() const { return runtime_.screen(); }
  // The current frame as a picture object covering the visible screen; null without a renderer.
  engine::DisplayObjectPtr captureScreen();
  // The localised text of a key.
  std::string localize(const std::string& key) const;

  // The registry of named timers and transitions (a screen change cancels them).
  TntManager& registry() { return registry_; }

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
  Data& data() { return data_; }
  UserInfo& userInfo() { return userInfo_; }
  void incrementSessionData(const std::string& category, const std::string& name);
  AnalyticsManager& analytics() { return analytics_; }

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
  engine::Runtime& runtime_;
  const BuildFlags& flags_;
  GameIncludeManager& modules_;
  Utils& utils_;
  VisualUtils& layout_;
  UxUtils& display_;
  Language& lang_;
  TntManager& registry_;
  SoundManager& sound_;
  VibrationManager& vibration_;
  Data& data_;
  UserInfo& userInfo_;
  SessionManager& session_;
  AnalyticsManager& analytics_;
  ScreenManager& screens_;
  RewardedVideoManager& rewardedVideos_;
  RatePopupManager& ratePopup_;
  DailyPuzzleManager& dailyPuzzles_;
};

}  // namespace shell
