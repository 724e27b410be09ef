// How the data store addresses a value: a category and a field, each anything with a text form,
// joined with "_" into one flat store key. Shared by the store and its integrity guard.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "shell/value.h"

namespace shell {

// A category or a field: anything with a text form. Numbers become their decimal text.
struct DataKey {
  std::string text;
  DataKey(const char* s) : text(s ? s : "nil") {}
  DataKey(std::string s) : text(std::move(s)) {}
  DataKey(std::string_view s) : text(s) {}
  template <typename T>
  requires std::is_arithmetic_v<T> DataKey(T n) {
    if constexpr (std::is_same_v<T, bool>) text = n ? "true" : "false";
    else text = numberText(static_cast<double>(n));
  }
};

// The store key of a category and a field.
inline std::string storeKey(const DataKey& category, const DataKey& field) { return category.text + "_" + field.text; }

}  // namespace shell
