// The shell's toolbox: logging with channels and a filter, development dumps, build and platform
// questions, Unicode lower-casing, deep copies, and the seeded shuffle.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/app/runtime.h"
#include "shell/buildFlags.h"
#include "shell/value.h"

namespace shell {

// Converts one log argument to text: texts as they are, numbers without a trailing fraction
// when whole, booleans as true/false, absent values as nil.
inline std::string logText(const std::string& s) { return s; }
inline std::string logText(std::string_view s) { return std::string(s); }
inline std::string logText(const char* s) { return s ? s : "nil"; }
inline std::string logText(bool b) { return b ? "true" : "false"; }
inline std::string logText(const Value& v) { return v.toText(); }
inline std::string logText(std::nullptr_t) { return "nil"; }
template <typename T>
requires std::is_arithmetic_v<T> std::string logText(T n) { return numberText(static_cast<double>(n)); }
template <typename T>
std::string logText(const std::optional<T>& o) {
  return o ? logText(*o) : "nil";
}

class Utils {
 public:
  Utils(const BuildFlags& flags, engine::Runtime& runtime);

  // The console printer. A release build replaces it by one that prints nothing; the real one
  // stays reachable as printNow.
  std::function<void(const std::string&)> print;
  std::function<void(const std::string&)> printNow;
  // The debug overlay's line collector, when it is present.
  std::function<void(const std::vector<std::string>&)> addDebugLine;

  template <typename... Args>
  void log(std::string_view channel, const Args&... args) {
    if (isRelaseBuild()) return;  // nothing is formed at all
    std::vector<std::string> parts;
    parts.reserve(1 + sizeof...(args));
    parts.emplace_back(channel);
    (parts.push_back(logText(args)), ...);
    emit(parts);
  }

  // With names: adds them to the filter (creating it). Without: removes the filter.
  void setLogFilter(std::initializer_list<std::string> channels = {});
  void setLogFilter(const std::vector<std::string>& channels);
  bool channelPasses(std::string_view channel) const;

  // Development dump of a value (tables recursively, each table once).
  void print_r(const Value& value);
  static std::string dumpText(const Value& value);

  bool isAndroid() const;
  bool isSimulator() const;
  // The wall clock in whole seconds since the epoch (the virtual one in headless runs).
  int64_t wallSecondsWhole() const { return runtime_.clock().wallSecondsWhole(); }
  static std::string makeLowercase(const std::optional<std::string>& value);
  bool isRelaseBuild() const { return flags_.releaseBuild; }
  bool isTrailerMode() const { return !flags_.releaseBuild && flags_.trailerMode; }

  // Deep copy: shared sub-tables stay shared, a table holding itself is copied once.
  static Value tableCopy(const Value& value);
  static Value tableCopy(const Value& value, std::map<Table*, TablePtr>& copies);

  // Seeded in-place Fisher–Yates shuffle on the shared generator (positions from 1), then the
  // generator is reseeded from the clock.
  template <typename T>
  void tableShuffle(std::vector<T>& list, std::optional<int64_t> seed = std::nullopt) {
    beginShuffle(seed);
    for (size_t i = list.size(); i >= 2; --i) {
      size_t j = static_cast<size_t>(runtime_.random().range(1, static_cast<int64_t>(i)));
      std::swap(list[i - 1], list[j - 1]);
    }
    endShuffle();
  }
  int64_t runningSeed() const { return runningSeed_; }

 private:
  void emit(const std::vector<std::string>& parts);
  void beginShuffle(std::optional<int64_t> seed);
  void endShuffle();

  BuildFlags flags_;
  engine::Runtime& runtime_;
  std::optional<std::set<std::string, std::less<>>> filter_;
  int64_t runningSeed_ = 1;
};

}  // namespace shell
