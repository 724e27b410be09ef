#include "games/quorrel/gameShellHooks.h"

#include "shell/shell.h"

namespace quorrel {

namespace {

// English texts of the keys the game asks for, for a shell brought up without its localisation.
std::string englishText(const std::string& key) {
  if (key == "next_piece") return "next piece";
  if (key == "levelcomplete_row_1" || key == "levelfail_row_1") return "level";
  if (key == "levelcomplete_row_2") return "complete!";
  if (key == "levelfail_row_2") return "failed\u2026";
  return key;
}

}  // namespace

GameShellHooksModule::GameShellHooksModule(shell::Shell& shell) {
  shell::Shell* sh = &shell;
  auto& h = hooks;

  h.dataIncrement = [sh](const std::string& category, const std::string& field) {
    if (sh->data) sh->data->increment(category, field);
  };
  h.dataSetIfHigher = [sh](const std::string& category, const std::string& field, double value) {
    if (sh->data) sh->data->setIfHigher(category, field, value);
  };
  h.dataCheckpoint = [sh] {
    if (sh->data) sh->data->checkpoint();
  };
  h.dataGetNumber = [sh](const std::string& category, const std::string& field) {
    return sh->data ? sh->data->getNumber(category, field).value_or(0) : 0.0;
  };
  h.incrementSessionData = [sh](const std::string& category, const std::string& name) {
    if (sh->sessionManager) sh->sessionManager->incrementSessionData(shell::DataKey(category), shell::DataKey(name));
  };
  h.incrementUserInfo = [sh](const std::string& counter) {
    if (sh->userInfo) sh->userInfo->increment(counter);
  };
  h.trackEvent = [sh](const std::string& category, const std::string& name, const std::string& token) {
    if (sh->analyticsManager) sh->analyticsManager->trackEvent({.category = category, .name = name, .token = token});
  };
  h.trackLevel = [sh](int level) {
    if (sh->analyticsManager) sh->analyticsManager->trackLevel(level);
  };
  h.playSound = [sh](const std::string& path, std::optional<double> delay) {
    if (sh->soundManager) sh->soundManager->playSound(path, delay);
  };
  h.vibrate = [sh](const std::string& reason) {
    if (sh->vibrationManager) sh->vibrationManager->vibrate(reason);
  };
  h.preloadRewardedVideo = [sh](const std::string& placement) {
    if (sh->rewardedVideoManager) sh->rewardedVideoManager->preload(placement);
  };
  h.tryRatingPopup = [sh](const std::string& origin) {
    if (sh->ratePopupManager) sh->ratePopupManager->tryRatingPopup(origin);
  };
  h.onCompleteDailyPuzzle = [sh](int id) {
    if (sh->dailyPuzzleManager) sh->dailyPuzzleManager->onCompleteDailyPuzzle(id);
  };
  h.transition = [sh](const std::string& screen, const std::string& event,
                      const std::optional<shell::ScreenParams>& params) {
    if (!sh->screenManager) return;
    sh->screenManager->transition(screen, event, params ? shell::makeScreenParams(*params) : nullptr);
  };
  h.show = [sh](const std::string& screen, const std::string& event, const shell::ScreenParams& params,
                const engine::DisplayObjectPtr& capture) {
    if (!sh->screenManager) return;
    sh->screenManager->show(screen, event, shell::makeScreenParams(params), capture);
  };
  h.captureScreen = [sh]() -> engine::DisplayObjectPtr {
    std::string picture = sh->runtime.captureScreen();
    if (picture.empty()) return nullptr;
    const auto& screen = sh->runtime.screen();
    auto image = engine::newImageRect(nullptr, picture, screen.actualContentWidth(), screen.actualContentHeight());
    image->x = engine::ScreenMetrics::kContentWidth / 2;
    image->y = engine::ScreenMetrics::kContentHeight / 2;
    return image;
  };
  h.disableTouch = [sh](const std::string& label) {
    if (sh->uxUtils) sh->uxUtils->disableTouch(label);
  };
  h.enableTouch = [sh](const std::string& label, double delay) {
    if (sh->uxUtils) sh->uxUtils->enableTouch(label, delay);
  };
  h.popEffect = [sh](const engine::DisplayObjectPtr& object) {
    if (sh->uxUtils) sh->uxUtils->popEffect(object);
  };
  h.localize = [sh](const std::string& key) { return sh->lang ? sh->lang->get(key) : englishText(key); };
  h.getFont = [sh](const std::string& role) {
    return sh->visualUtils ? sh->visualUtils->getFont(role) : std::string();
  };
  h.screenWidth = [sh]() { return sh->runtime.screen().actualContentWidth(); };
  h.screenHeight = [sh]() { return sh->runtime.screen().actualContentHeight(); };
  h.fillScreenKept = [sh](const engine::DisplayObjectPtr& rect) {
    if (sh->visualUtils) sh->visualUtils->fillScreenKept(rect);
  };
}

}  // namespace quorrel
