/*
 * Passes a game package's calls on to the shell's managers. Each wrapper holds a reference to one
 * manager and keeps no state of its own, so copies of a wrapper act on the same manager, and its
 * const methods can still change what that manager holds. Arguments, including absent optionals,
 * go through unchecked; the store and player wrappers turn their text names into DataKey on the
 * way. The managers are included here because the header only forward-declares them.
 */
#include "shell/gameApi/gameServices.h"

#include "shell/analytics/analyticsManager.h"
#include "shell/data.h"
#include "shell/tntManager.h"
#include "shell/userInfo.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

// Asked of the layout at each call and not cached here, so a caller that stores the result must
// ask again to see a changed layout.
double GameLayout::screenWidth() const { return layout_.screenWidth(); }
double GameLayout::screenHeight() const { return layout_.screenHeight(); }
double GameLayout::centerX() const { return layout_.centerX(); }
double GameLayout::centerY() const { return layout_.centerY(); }
double GameLayout::getScreenGutterTop() const { return layout_.getScreenGutterTop(); }
double GameLayout::getScreenGutterLeft() const { return layout_.getScreenGutterLeft(); }
double GameLayout::getScreenGutterY() const { return layout_.getScreenGutterY(); }
std::string GameLayout::getFont(std::string_view role) const { return layout_.getFont(role); }
void GameLayout::fillScreenKept(const engine::DisplayObjectPtr& rect, double factor) const {
  layout_.fillScreenKept(rect, factor);
}
void GameLayout::alignKept(const engine::DisplayObjectPtr& object, std::string_view horizontal,
                           std::string_view vertical) const {
  layout_.alignKept(object, horizontal, vertical);
}
// Static like the two below it: this goes to the VisualUtils class and not to layout_, so it works
// without a GameLayout object.
double GameLayout::scaleSize(std::optional<double> size) { return VisualUtils::scaleSize(size); }
double GameLayout::angleBetweenObjects(const engine::DisplayObject& first, const engine::DisplayObject& second) {
  return VisualUtils::angleBetweenObjects(first, second);
}
std::array<double, 3> GameLayout::hexToColor(std::optional<std::string_view> hex, bool normalised) {
  return VisualUtils::hexToColor(hex, normalised);
}

// The six numbers from width to rotation share one type, so a swapped pair would still compile;
// keep their order the same as in UxUtils.
engine::DisplayObjectPtr GameDisplay::newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name,
                                                   double width, double height, double x, double y, double alpha,
                                                   double rotation, bool unscaled) const {
  return display_.newImageRect(parent, name, width, height, x, y, alpha, rotation, unscaled);
}
void GameDisplay::disableTouch(const std::string& label) const { display_.disableTouch(label); }
void GameDisplay::enableTouch(const std::string& label, double delayMs) const { display_.enableTouch(label, delayMs); }
void GameDisplay::popEffect(const engine::DisplayObjectPtr& object, double delayMs, double durationMs,
                            double startScale) const {
  display_.popEffect(object, delayMs, durationMs, startScale);
}

// The name and the listener are taken by value and moved on, which spares a second copy of the
// callable and whatever it captured. Keep the returned record: cancelTimer takes it, not the name.
TimerRecordPtr GameRegistry::newTimer(std::string name, double delay, std::function<void()> listener, int iterations,
                                      bool exempt) const {
  return registry_.newTimer(std::move(name), delay, std::move(listener), iterations, exempt);
}
TransitionRecordPtr GameRegistry::newTransition(std::string name, const engine::DisplayObjectPtr& target,
                                                engine::TweenParams params, bool exempt) const {
  return registry_.newTransition(std::move(name), target, std::move(params), exempt);
}
void GameRegistry::cancelTimer(const TimerRecordPtr& record) const { registry_.cancelTimer(record); }
void GameRegistry::cancelTransition(const TransitionRecordPtr& record) const { registry_.cancelTransition(record); }

std::optional<double> GameStore::getNumber(std::string_view category, std::string_view field) const {
  return data_.getNumber(DataKey(category), DataKey(field));
}
void GameStore::increment(std::string_view category, std::string_view field, std::optional<double> amount) const {
  data_.increment(DataKey(category), DataKey(field), amount);
}
// An absent value travels on as absent and is not turned into 0 here, so the store decides what it
// means.
void GameStore::setIfHigher(std::string_view category, std::string_view field, std::optional<double> value) const {
  data_.setIfHigher(DataKey(category), DataKey(field), value);
}
void GameStore::checkpoint() const { data_.checkpoint(); }
void GameStore::checkpointSoon() const { data_.checkpointSoon(); }
void GameStore::incrementWithoutWrite(std::string_view category, std::string_view field,
                                      std::optional<double> amount) const {
  data_.incrementWithoutWrite(DataKey(category), DataKey(field), amount);
}
double GameStore::clampNumber(double value, double lo, double hi) { return Data::clampNumber(value, lo, hi); }

// Takes no category, unlike GameStore: the field is the only key passed to UserInfo.
std::optional<double> GamePlayer::getNumber(std::string_view field) const {
  return userInfo_.getNumber(DataKey(field));
}
void GamePlayer::increment(std::string_view field, std::optional<double> amount) const {
  userInfo_.increment(DataKey(field), amount);
}
void GamePlayer::setIfHigher(std::string_view field, std::optional<double> value) const {
  userInfo_.setIfHigher(DataKey(field), value);
}

// Nothing comes back, so the caller cannot tell from this call whether the report was sent.
void GameAnalytics::trackEvent(const AnalyticsEvent& record) const { analytics_.trackEvent(record); }
void GameAnalytics::trackLevel(std::optional<double> level) const { analytics_.trackLevel(level); }

}  // namespace shell
