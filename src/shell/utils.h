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

#include "engine/anim/clock.h"
#include "engine/platform/environment.h"
#include "engine/platform/random.h"
#include "shell/buildFlags.h"
#include "shell/gameApi/logText.h"
#include "shell/value.h"

namespace shell {

class Utils {
 public:
  // `clock` stamps and seeds, `random` is the shared generator the shuffle draws on, `environment`
  // answers the platform questions; all three are the runtime's, which outlives every manager.
  Utils(const BuildFlags& flags, engine::Clock& clock, engine::Random& random, const engine::Environment& environment);

  // The console printer. A release build replaces it by one that prints nothing; the real one
  // stays reachable as printNow.
  std::function<void(const std::string&)> print;
  std::function<void(const std::string&)> printNow;
  // The debug overlay's line collector, when it is present.
  std::function<void(const std::vector<std::string>&)> addDebugLine;

  template <typename... Args>
  void log(std::string_view channel, const Args&... args) {
    if (isRelaseBuild()) return;  // nothing is formed at all
    emit(logParts(channel, args...));
  }
  // A line already formed: the channel first, then the arguments' texts.
  void logLine(const std::vector<std::string>& parts) { emit(parts); }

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
  int64_t wallSecondsWhole() const { return clock_.wallSecondsWhole(); }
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
    applyShuffleDraws(list, shuffleDraws(list.size(), seed));
  }
  // The draws of that shuffle for a list of `count` (for i = count down to 2, a position from 1
  // to i), made on the shared generator, which is reseeded from the clock afterwards.
  std::vector<size_t> shuffleDraws(size_t count, std::optional<int64_t> seed = std::nullopt);
  int64_t runningSeed() const { return runningSeed_; }

 private:
  void emit(const std::vector<std::string>& parts);
  void beginShuffle(std::optional<int64_t> seed);
  void endShuffle();

  BuildFlags flags_;
  engine::Clock& clock_;
  engine::Random& random_;
  const engine::Environment& environment_;
  std::optional<std::set<std::string, std::less<>>> filter_;
  int64_t runningSeed_ = 1;
};

}  // namespace shell
