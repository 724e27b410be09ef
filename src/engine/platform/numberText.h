// Reads a decimal number that is the whole text, as std::from_chars does (no leading '+' or
// space, no hexadecimal), also where the standard library has no from_chars for floating point
// (libc++ of the browser build).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace engine {

inline bool parseDouble(std::string_view text, double& out) {
  if (text.empty()) return false;
  std::string_view digits = text.front() == '-' ? text.substr(1) : text;
  if (digits.empty()) return false;
  char first = digits.front();
  if (first == '+' || first == '-' || first == ' ' || (first >= '\t' && first <= '\r')) return false;
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
  std::string copy(text);  // strtod needs the terminating NUL
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
}

}  // namespace engine
