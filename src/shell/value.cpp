#include "shell/value.h"

#include <cmath>
#include <cstdio>

namespace shell {

std::string numberText(double d) {
  char buf[64];
  if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
  } else {
    std::snprintf(buf, sizeof buf, "%.14g", d);
  }
  return buf;
}

bool Value::operator<(const Value& o) const {
  if (v.index() != o.v.index()) return v.index() < o.v.index();
  if (isTable()) return table().get() < o.table().get();
  return v < o.v;
}

std::string Value::toText() const {
  switch (v.index()) {
    case 0: return "nil";
    case 1: return std::get<bool>(v) ? "true" : "false";
    case 2: return numberText(std::get<double>(v));
    case 3: return std::get<std::string>(v);
    // A table's address would make logs differ from run to run.
    default: return "table";
  }
}

const char* Value::typeName() const {
  static const char* names[] = {"nil", "boolean", "number", "string", "table"};
  return names[v.index()];
}

}  // namespace shell
