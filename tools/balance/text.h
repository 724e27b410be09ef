// printf into a string, for the tables' cells and the CSV lines (at most 511 characters).
#pragma once

#include <cstdio>
#include <string>

namespace balance {

inline std::string format(const char* pattern, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

}  // namespace balance
