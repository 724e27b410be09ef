// Log arguments as text, and the seeded shuffle's swaps: what the shell's utilities and a game
// package's host both form the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

// A log line's parts: the channel, then each argument as text.
template <typename... Args>
std::vector<std::string> logParts(std::string_view channel, const Args&... args) {
  std::vector<std::string> parts;
  parts.reserve(1 + sizeof...(args));
  parts.emplace_back(channel);
  (parts.push_back(logText(args)), ...);
  return parts;
}

// Applies a Fisher–Yates shuffle's draws (positions from 1, for i = n down to 2) to a list.
template <typename T>
void applyShuffleDraws(std::vector<T>& list, const std::vector<size_t>& draws) {
  size_t i = list.size();
  for (size_t j : draws) {
    std::swap(list[i - 1], list[j - 1]);
    --i;
  }
}

}  // namespace shell
