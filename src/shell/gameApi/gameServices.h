// The shell's services as a game package uses them, each a few methods over one manager: the
// layout of the visible screen, display helpers, the timer and transition registry, the data
// store, the player's counters and analytics. The host hands these out; a package never sees
// the managers behind them.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/scheduler.h"
#include "engine/display/displayObject.h"
#include "shell/gameApi/analyticsEvent.h"
#include "shell/gameApi/registryRecords.h"

namespace shell {

class VisualUtils;
class UxUtils;
class TntManager;
class Data;
class UserInfo;
class AnalyticsManager;

// The visible screen in content units, the fonts, and objects kept over the visible screen.
class GameLayout {
 public:
  explicit GameLayout(VisualUtils& layout) : layout_(layout) {}
  double screenWidth() const;
  double screenHeight() const;
  double centerX() const;
  double centerY() const;
  double getScreenGutterTop() const;
  double getScreenGutterLeft() const;
  double getScreenGutterY() const;
  std::string getFont(std::string_view role = "normal") const;
  // Sizes a rectangle to cover the visible screen (times `factor`) and keeps it so.
  void fillScreenKept(const engine::DisplayObjectPtr& rect, double factor = 1) const;
  // Aligns an object to an edge of the visible screen and keeps it there.
  void alignKept(const engine::DisplayObjectPtr& object, std::string_view horizontal,
                 std::string_view vertical = {}) const;

  // Artwork sizes in source pixels to content units.
  static double scaleSize(std::optional<double> size);
  static double angleBetweenObjects(const engine::DisplayObject& first, const engine::DisplayObject& second);
  static std::array<double, 3> hexToColor(std::optional<std::string_view> hex = std::nullopt, bool normalised = false);

 private:
  VisualUtils& layout_;
};

// Display helpers: pictures by name, the touch blocker, the pop effect.
class GameDisplay {
 public:
  explicit GameDisplay(UxUtils& display) : display_(display) {}
  // The picture "images/large/<name>.png"; the size is in source pixels unless `unscaled`.
  engine::DisplayObjectPtr newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name, double width,
                                        double height, double x = 0, double y = 0, double alpha = 1,
                                        double rotation = 0, bool unscaled = false) const;
  // The touch blocker: blocks are counted per label.
  void disableTouch(const std::string& label) const;
  void enableTouch(const std::string& label, double delayMs = 0) const;
  void popEffect(const engine::DisplayObjectPtr& object, double delayMs = 0, double durationMs = 800,
                 double startScale = 0.2) const;

 private:
  UxUtils& display_;
};

// The registry of named timers and transitions (a screen change cancels all but the exempt).
class GameRegistry {
 public:
  explicit GameRegistry(TntManager& registry) : registry_(registry) {}
  // iterations: 1 = once, n = n times, −1 = until cancelled.
  TimerRecordPtr newTimer(std::string name, double delay, std::function<void()> listener, int iterations = 1,
                          bool exempt = false) const;
  TransitionRecordPtr newTransition(std::string name, const engine::DisplayObjectPtr& target,
                                    engine::TweenParams params, bool exempt = false) const;
  void cancelTimer(const TimerRecordPtr& record) const;
  void cancelTransition(const TransitionRecordPtr& record) const;

 private:
  TntManager& registry_;
};

// The data store by category and field.
class GameStore {
 public:
  explicit GameStore(Data& data) : data_(data) {}
  std::optional<double> getNumber(std::string_view category, std::string_view field) const;
  void increment(std::string_view category, std::string_view field, std::optional<double> amount = std::nullopt) const;
  void setIfHigher(std::string_view category, std::string_view field, std::optional<double> value = std::nullopt) const;
  // Whatever is pending is written, and the file is on the disk when it returns.
  void checkpoint() const;
  // The same at the end of the next frame (see Data::checkpointSoon).
  void checkpointSoon() const;
  // increment without a write of its own, for counters that change many times a second: the
  // change reaches the file with the next write, at the latest with the next checkpoint.
  void incrementWithoutWrite(std::string_view category, std::string_view field,
                             std::optional<double> amount = std::nullopt) const;
  static double clampNumber(double value, double lo, double hi);

 private:
  Data& data_;
};

// The player's counters and facts (the store's user-info category).
class GamePlayer {
 public:
  explicit GamePlayer(UserInfo& userInfo) : userInfo_(userInfo) {}
  std::optional<double> getNumber(std::string_view field) const;
  void increment(std::string_view field, std::optional<double> amount = std::nullopt) const;
  void setIfHigher(std::string_view field, std::optional<double> value = std::nullopt) const;

 private:
  UserInfo& userInfo_;
};

// Analytics reports (fire and forget).
class GameAnalytics {
 public:
  explicit GameAnalytics(AnalyticsManager& analytics) : analytics_(analytics) {}
  void trackEvent(const AnalyticsEvent& record) const;
  void trackLevel(std::optional<double> level) const;

 private:
  AnalyticsManager& analytics_;
};

}  // namespace shell
