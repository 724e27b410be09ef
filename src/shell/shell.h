// The application shell: owns every manager, creates them in the fixed start-up order and opens
// the first screen. `shell.data`, `shell.screenManager`, `shell.game` stand for the globals the
// managers are known by. Each manager is handed, when it is made, the few managers it uses (so
// its constructor says what it depends on); a collaborator made later in the order is attached
// by the shell once it exists. Every manager exists from start() on and lives as long as the Shell.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/app/runtime.h"
#include "engine/platform/outbox.h"
#include "shell/ads/adManager.h"
#include "shell/ads/rewardedVideoManager.h"
#include "shell/analytics/analyticsManager.h"
#include "shell/analytics/errorTrackingManager.h"
#include "shell/buildFlags.h"
#include "shell/dailyPuzzleManager.h"
#include "shell/data.h"
#include "shell/dataIntegrityManager.h"
#include "shell/debugManager.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/gameIncludeManager.h"
#include "shell/lang.h"
#include "shell/layers.h"
#include "shell/localNotificationsManager.h"
#include "shell/productConfig.h"
#include "shell/ratePopupManager.h"
#include "shell/screens/screenManager.h"
#include "shell/sessionManager.h"
#include "shell/settingsManager.h"
#include "shell/soundManager.h"
#include "shell/splashScreenManager.h"
#include "shell/tntManager.h"
#include "shell/userInfo.h"
#include "shell/utils.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/buttonFunctions.h"
#include "shell/ux/popupManager.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"
#include "shell/vibrationManager.h"

namespace shell {

class Shell {
 public:
  // `packages` are the game packages this program offers; the one named by flags.gameId is loaded.
  Shell(engine::Runtime& runtime, BuildFlags flags, ProductConfig product, GamePackages packages);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Start-up: banner, layers, splash, every manager in order, the first screen, splash hidden.
  void start();
  // Trailer reset (development builds), then the main menu.
  void main();

  engine::Runtime& runtime;
  const BuildFlags flags;
  const ProductConfig product;
  const GamePackages packages;
  Layers layers;

  // In start-up order.
  std::unique_ptr<SplashScreenManager> splashScreenManager;
  std::unique_ptr<Utils> utils;
  std::unique_ptr<TntManager> tntManager;
  // The outside services' stand-in (ad plug-in, analytics bridge, rating dialog).
  std::unique_ptr<engine::Outbox> outbox;
  std::unique_ptr<ErrorTrackingManager> errorTrackingManager;
  std::unique_ptr<AnalyticsManager> analyticsManager;
  std::unique_ptr<DataIntegrityManager> dataIntegrityManager;
  std::unique_ptr<Data> data;
  std::unique_ptr<SettingsManager> settingsManager;
  std::unique_ptr<SoundManager> soundManager;
  std::unique_ptr<VibrationManager> vibrationManager;
  std::unique_ptr<UserInfo> userInfo;
  std::unique_ptr<Language> lang;
  std::unique_ptr<VisualUtils> visualUtils;
  std::unique_ptr<UxUtils> uxUtils;
  std::unique_ptr<ButtonClass> buttonClass;
  std::unique_ptr<ButtonFunctions> buttonFunctions;
  std::unique_ptr<PopupManager> popupManager;
  std::unique_ptr<AdManager> adManager;
  std::unique_ptr<RewardedVideoManager> rewardedVideoManager;
  std::unique_ptr<ScreenManager> screenManager;
  std::unique_ptr<RatePopupManager> ratePopupManager;
  std::unique_ptr<SessionManager> sessionManager;
  std::unique_ptr<DailyPuzzleManager> dailyPuzzleManager;
  std::unique_ptr<LocalNotificationsManager> localNotificationsManager;
  std::unique_ptr<GameIncludeManager> gameIncludeManager;
  // The package's frame and event dispatcher, resolved once when the package is loaded; null
  // when the package has none.
  std::shared_ptr<GameFrame> game;
  std::shared_ptr<GameEventDispatcher> gameEvents;
  std::unique_ptr<DebugManager> debugManager;  // test builds outside trailer mode only

  // Shorthand for utils->log.
  template <typename... Args>
  void log(std::string_view channel, const Args&... args) {
    utils->log(channel, args...);
  }

 private:
  void printBanner();
  void createLayers();
  // Every manager in start-up order, in three parts: each part uses only what the ones before made.
  void bringUp();
  void bringUpRecords();
  void bringUpPresentation();
  void bringUpScreensAndGame();
  void openFirstScreen();
  // The five screens, registered with the screen manager under their names; each is made, when
  // it is first shown, with the managers it uses, all of which exist by then.
  void registerScreens();
  // Points the button actions at the managers made after them.
  void wireButtonHooks();
  // The back key and a new screen shape reach the screens through the runtime's system events.
  void listenToSystemEvents();

  std::optional<int> dataFrameEnd_;  // the data store's frame-end write
  // Cleared when the Shell goes, so that the runtime's listeners stop reaching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell
