// The record a caller hands to analytics.
#pragma once

#include <optional>
#include <string>

#include "shell/value.h"

namespace shell {

// What a caller reports. `value` may be a text or a number (a number goes out as its decimal
// text). Fields in this order, for designated initialisers:
//   trackEvent({.category = "gameOver", .name = "shown"});
struct AnalyticsEvent {
  std::optional<std::string> category;
  std::optional<std::string> name;  // required: without it nothing is reported
  std::optional<Value> value;
  std::optional<double> amount;
  std::optional<std::string> type;
  std::optional<bool> trackValue;
  std::optional<std::string> token;
  std::optional<bool> forceReport;
  bool isDetailed = false;
};

}  // namespace shell
