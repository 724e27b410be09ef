#include "shell/shell.h"

#include "shell/gameApi/gameInterfaces.h"
#include "shell/screens/dailyArchive.h"
#include "shell/screens/gameOver.h"
#include "shell/screens/gameScreen.h"
#include "shell/screens/mainMenu.h"
#include "shell/screens/pauseMenu.h"
#include "shell/screens/screenKit.h"

namespace shell {

Shell::Shell(engine::Runtime& rt, BuildFlags f, ProductConfig p, GamePackages g)
    : runtime(rt), flags(std::move(f)), product(std::move(p)), packages(std::move(g)) {
  // Utilities exist from the start so that anything can log, even before bring-up.
  utils = std::make_unique<Utils>(flags, runtime.clock(), runtime.random(), runtime.environment());
}

Shell::~Shell() {
  // Quitting is a checkpoint: the data file is complete and on the disk. A shell that was never
  // started has no data store.
  if (dataFrameEnd_) runtime.removeFrameEndListener(*dataFrameEnd_);
  if (data) data->onSavingFailed = nullptr;  // nothing left to show it on
  if (data) data->checkpoint();
  *alive_ = false;
  // Timers and tweens may hold callbacks into managers: stop them before the managers go.
  runtime.scheduler().cancelAll();
  if (layers.sg) layers.sg->removeSelf();
}

void Shell::start() {
  printBanner();
  createLayers();
  bringUp();
  listenToSystemEvents();
  openFirstScreen();
  splashScreenManager->hide(screenManager->getCurrentScreen());
}

void Shell::printBanner() {
  if (flags.releaseBuild) {
    // Console printing goes nowhere; the real printer stays reachable.
    auto real = utils->printNow;
    utils->print = [](const std::string&) {};
    utils->printNow = real;
    return;
  }
  utils->printNow("\n\n\n\n************* THIS IS A TEST BUILD *************\n\n\n");
}

void Shell::createLayers() {
  const auto& stage = runtime.stage();
  layers.cacheGroup = engine::newGroup(stage);
  layers.cacheGroup->name = "cacheGroup";
  layers.stagebg = engine::newGroup(stage);
  layers.stagebg->name = "stagebg";
  layers.sg = engine::newGroup(stage);
  layers.sg->name = "sg";
  layers.mg = engine::newGroup(layers.sg);
  layers.mg->name = "mg";
  layers.top = engine::newGroup(layers.sg);
  layers.top->name = "top";
}

void Shell::bringUp() {
  bringUpRecords();
  bringUpPresentation();
  bringUpScreensAndGame();
  // Suspend is a checkpoint, after every manager has stored what it keeps across it.
  runtime.systemEvents().onSuspend([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a && data) data->checkpoint();
  });
}

// What everything after it logs to, times with and stores in: the splash, the registry,
// analytics and the data store.
void Shell::bringUpRecords() {
  // 1 splash image, shown from here on
  splashScreenManager = std::make_unique<SplashScreenManager>(
      runtime.stage(), runtime.screen(), runtime.clock(), runtime.scheduler(), runtime, runtime.environment(), flags);
  splashScreenManager->init();
  // In a window the splash is the first frame; everything else loads behind it.
  runtime.presentNow();
  // 2, 3 JSON codec and UTF-8 library: linked in (nlohmann-json, utf8proc)
  // 4 utilities and logging: made with the Shell
  // 5 timer and transition registry
  tntManager = std::make_unique<TntManager>(runtime.clock(), runtime.scheduler(), *utils);
  // 6, 7 unhandled-error reporter and analytics fan-out
  outbox = std::make_unique<engine::Outbox>(runtime.documents());
  errorTrackingManager = std::make_unique<ErrorTrackingManager>(runtime.systemEvents());
  analyticsManager = std::make_unique<AnalyticsManager>(*utils, product, runtime.clock(), runtime.scheduler(),
                                                        *tntManager, *outbox, *errorTrackingManager);
  analyticsManager->init();  // starts the trackers, then the error tracking manager
  // 8 message-digest library: linked in (libcrypto on the desktop, our own SHA-512 in the browser)
  // 9 integrity digests
  dataIntegrityManager = std::make_unique<DataIntegrityManager>(*utils, product);
  dataIntegrityManager->trackEventWithDelay = [this](const std::string& category, const std::string& name,
                                                     const std::string& value) {
    AnalyticsEvent event;
    event.category = category;
    event.name = name;
    event.value = Value(value);
    analyticsManager->trackEventWithDelay(std::move(event));
  };
  // 10 data store (init loads the data file and checks the guarded fields)
  data = std::make_unique<Data>(runtime.documents(), *utils, product.cfg, *dataIntegrityManager);
  data->init();
  // From here on the changes of a frame reach the file once, at its end.
  data->setWriteAtFrameEnd(true);
  dataFrameEnd_ = runtime.addFrameEndListener([this](double nowMs) { data->endOfFrame(nowMs); });
}

// What the screens are drawn, heard and touched with.
void Shell::bringUpPresentation() {
  // 11 settings
  settingsManager = std::make_unique<SettingsManager>(*data);
  // 12 localisation (init)
  lang = std::make_unique<Language>(product.cfg, *utils);
  lang->init();
  // 13 sound (init)
  soundManager = std::make_unique<SoundManager>(*utils, runtime.audio(), *settingsManager, *tntManager);
  soundManager->init();
  // 14 vibration (init)
  vibrationManager = std::make_unique<VibrationManager>(*utils, *settingsManager);
  vibrationManager->init();
  // 15 user info (init counts this launch)
  userInfo = std::make_unique<UserInfo>(*data, *utils, runtime.clock(), runtime.random(), product.projectInfo);
  userInfo->init();
  // 16 visual layout utilities
  visualUtils = std::make_unique<VisualUtils>(runtime.screen(), runtime.textMeasurer(), product.visualCfg);
  // 17 popups, loader and touch blocker utilities
  uxUtils = std::make_unique<UxUtils>(*utils, runtime.stage(), runtime, *visualUtils, *tntManager);
  // 18, 19 buttons and button actions; the actions are made first because a button holds the
  // actions it runs (neither does anything when it is made)
  buttonFunctions = std::make_unique<ButtonFunctions>(*utils, *uxUtils, *lang, game);
  buttonClass = std::make_unique<ButtonClass>(*utils, *uxUtils, *visualUtils, *lang, *buttonFunctions, game);
  // 20 popups
  popupManager = std::make_unique<PopupManager>(*uxUtils, *visualUtils, *tntManager);
  // From here on a save that starts to fail is told to the player (once until saving works again).
  data->onSavingFailed = [this] { uxUtils->showStatus(lang->get("data_cannotsave")); };
}

// The services the screens offer, the screens, and last the game package and the debug overlay.
void Shell::bringUpScreensAndGame() {
  // 21, 22 ad provider core and rewarded videos (the providers report to the rewarded videos)
  adManager = std::make_unique<AdManager>(*utils, product, runtime.clock(), runtime.scheduler(), runtime.random(),
                                          *tntManager, *outbox, *uxUtils, *visualUtils, *analyticsManager);
  rewardedVideoManager = std::make_unique<RewardedVideoManager>(*utils, *adManager, *analyticsManager, *userInfo,
                                                                *uxUtils, *tntManager, *lang);
  adManager->routeRewardedOutcomesTo(*rewardedVideoManager);
  adManager->init();
  // 23 screen manager
  screenManager =
      std::make_unique<ScreenManager>(*utils, runtime.clock(), runtime.scheduler(), runtime, layers, product.visualCfg,
                                      *tntManager, *visualUtils, *uxUtils, *popupManager, *buttonFunctions);
  registerScreens();
  // 24 rating prompt
  ratePopupManager = std::make_unique<RatePopupManager>(*utils, product, *outbox, *userInfo, *visualUtils, *lang,
                                                        *tntManager, *popupManager, *analyticsManager);
  // 25 sessions (init)
  sessionManager = std::make_unique<SessionManager>(runtime.clock(), runtime.systemEvents(), *utils, *userInfo);
  sessionManager->trackEvent = [this](const std::string& category, const std::string& name, double value,
                                      bool detailed) {
    AnalyticsEvent event;
    event.category = category;
    event.name = name;
    event.value = Value(value);
    event.isDetailed = detailed;
    analyticsManager->trackEvent(event);
  };
  sessionManager->init();
  // 26 daily puzzle manager (init)
  dailyPuzzleManager = std::make_unique<DailyPuzzleManager>(*utils, runtime.clock(), *data, *userInfo, *sessionManager);
  dailyPuzzleManager->init();
  // 27 daily reminders (init)
  localNotificationsManager = std::make_unique<LocalNotificationsManager>(*utils, runtime.documents(), runtime.clock(),
                                                                          product.cfg, *lang, *sessionManager);
  localNotificationsManager->init();
  runtime.addFrameEndListener([this, alive = std::weak_ptr<bool>(alive_)](double) {
    if (auto a = alive.lock(); a && *a) localNotificationsManager->checkClock();
  });
  // 28 game-package resolver
  gameIncludeManager = std::make_unique<GameIncludeManager>(*this, packages, flags.gameId);
  // 29 the game package frame, which loads the whole package
  game = gameIncludeManager->include<GameFrame>("gameMain");
  gameEvents = gameIncludeManager->include<GameEventDispatcher>("gameEvent");
  wireButtonHooks();
  screenManager->dispatchGameEvent = [this](const std::string& name) {
    if (gameEvents) gameEvents->dispatch(name);
  };
  // 30 debug overlay: only when neither a release build nor trailer mode
  if (!utils->isRelaseBuild() && !utils->isTrailerMode()) {
    debugManager = std::make_unique<DebugManager>(runtime.clock(), runtime.stage(), runtime, *utils, *visualUtils);
    debugManager->init();
  }
}

void Shell::registerScreens() {
  screenManager->registerScreen("mainMenu", [this] {
    return std::make_shared<MainMenu>(MainMenu::Collaborators{
        .kit = {layers, *buttonClass, *uxUtils, *visualUtils, *lang, *tntManager},
        .look = {.squareDots = flags.gameMode == "dotGrid",
                 .logo = "logo_" + flags.gameId + "_" + flags.gameMode,
                 .backdropColor = product.visualCfg.screenTransitionColor},
        .random = runtime.random(),
        .screenOps = screenManager->screenOps(),
        .data = *data,
        .sound = *soundManager,
        .dailyPuzzles = *dailyPuzzleManager,
        .ratePopup = *ratePopupManager,
        .game = game,
    });
  });
  screenManager->registerScreen(
      "gameScreen", [this] { return std::make_shared<GameScreen>(*utils, layers, *buttonClass, *visualUtils, game); });
  screenManager->registerScreen("pauseMenu", [this] {
    return std::make_shared<PauseMenu>(layers, *buttonClass, *uxUtils, *visualUtils, *lang, *tntManager, *soundManager,
                                       game);
  });
  screenManager->registerScreen("gameOver", [this] {
    return std::make_shared<GameOver>(layers, product.visualCfg, *screenManager, *buttonClass, *buttonFunctions,
                                      *uxUtils, *visualUtils, *lang, *tntManager, *analyticsManager, game);
  });
  screenManager->registerScreen("dailyArchive", [this] {
    return std::make_shared<DailyArchive>(*utils, flags, layers, *screenManager, *dailyPuzzleManager,
                                          *rewardedVideoManager, game, gameEvents, gameIncludeManager->getGameFolder(),
                                          *buttonClass, *uxUtils, *visualUtils, *lang, *tntManager);
  });
}

void Shell::wireButtonHooks() {
  auto& h = buttonFunctions->hooks;
  h.trackEvent = [this](const AnalyticsEvent& e) { analyticsManager->trackEvent(e); };
  h.dispatchGameEvent = [this](const std::string& name) {
    if (gameEvents) {
      gameEvents->dispatch(name);
    } else {
      log("button", "no game event dispatcher for", name);
    }
  };
  h.transition = [this](const std::string& screen, const std::string& ev, std::shared_ptr<ScreenParams> params) {
    screenManager->transition(screen, ev, std::move(params));
  };
  h.showAsOverlay = [this](const std::string& screen, const std::string& ev, std::shared_ptr<ScreenParams> params,
                           bool noTapToClose, double alpha) {
    screenManager->showAsOverlay(screen, ev, std::move(params), noTapToClose, alpha);
  };
  h.hideCurrentOverlay = [this](const std::string& ev) { screenManager->hideCurrentOverlay(ev); };
  // The operations of the screen whose group made the button, when that group is a screen's.
  h.hideButtons = [this](const engine::DisplayObjectPtr& parent) {
    const ScreenOps* ops = screenManager->screenOps().find(parent.get());
    if (ops && ops->hideButtons) ops->hideButtons();
  };
  h.stopTimer = [this](const engine::DisplayObjectPtr& parent) {
    const ScreenOps* ops = screenManager->screenOps().find(parent.get());
    if (ops && ops->stopTimer) ops->stopTimer();
  };
  h.getCurrentDailyPuzzleId = [this]() -> int64_t { return dailyPuzzleManager->getCurrentDailyPuzzleId(); };
  h.showRewardedWithLoader = [this](const std::string& placement, ButtonFunctions::RewardedCallback onComplete,
                                    ButtonFunctions::RewardedCallback onFailed,
                                    ButtonFunctions::RewardedCallback onSkipped, bool preloadFirst) {
    auto adapt = [](ButtonFunctions::RewardedCallback cb) {
      return [cb = std::move(cb)](const std::string& p, const std::string& status, const nlohmann::json&) {
        if (cb) cb(p, status);
      };
    };
    rewardedVideoManager->showRewardedWithLoader(placement, adapt(std::move(onComplete)), adapt(std::move(onFailed)),
                                                 adapt(std::move(onSkipped)), preloadFirst);
  };
  h.showImagePopup = [this](const engine::DisplayObjectPtr& parent, const std::string& name, double width,
                            double height) { popupManager->showImagePopup(parent, name, width, height); };
}

void Shell::listenToSystemEvents() {
  std::weak_ptr<bool> alive = alive_;
  runtime.systemEvents().onBack([this, alive] {
    auto a = alive.lock();
    return a && *a && screenManager->back();
  });
  runtime.systemEvents().onResize([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    log("screens", "relayout", runtime.screen().pixelWidth, runtime.screen().pixelHeight);
    visualUtils->relayout();
  });
}

void Shell::openFirstScreen() {
  // A first start of a game that asks for it opens the tutorial board; every other start the menu.
  if (screenNeedsOf(game).tutorialOnFirstStart && userInfo->isFirstStart()) {
    auto params = makeScreenParams();
    params->isTutorial = true;
    screenManager->show("gameScreen", "onStartTutorial", params);
    return;
  }
  main();
}

void Shell::main() {
  if (screenNeedsOf(game).numberedLevels && utils->isTrailerMode()) {
    // A recording starts from scratch on level 2 to 6; the next launch counts as a first start.
    data->emptyLoadedData();
    data->increment("score", "level", static_cast<double>(runtime.random().range(1, 5)));
  }
  screenManager->show("mainMenu", "onStart");
}

}  // namespace shell
