// A dynamic value with shared maps, for the few places that work on records whose shape is not
// fixed: deep copies that keep shared sub-maps shared, and development dumps.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace shell {

struct Table;
using TablePtr = std::shared_ptr<Table>;

struct Value {
  std::variant<std::monostate, bool, double, std::string, TablePtr> v;
  Value() = default;
  Value(bool b) : v(b) {}
  Value(int n) : v(static_cast<double>(n)) {}
  Value(double d) : v(d) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(TablePtr t) : v(std::move(t)) {}
  bool isNil() const { return std::holds_alternative<std::monostate>(v); }
  bool isTable() const { return std::holds_alternative<TablePtr>(v); }
  const TablePtr& table() const { return std::get<TablePtr>(v); }
  bool operator<(const Value& o) const;
  bool operator==(const Value& o) const { return v == o.v; }
  // "nil", "true", "3", "0.5", the text itself, or the table's identity text.
  std::string toText() const;
  const char* typeName() const;
};

struct Table {
  std::map<Value, Value> entries;
  // Shared behaviour attachment (a metatable): copied by reference.
  TablePtr behaviour;
  Value& operator[](const Value& key) { return entries[key]; }
  static TablePtr make() { return std::make_shared<Table>(); }
};

// Text form of a number as the log prints it: whole numbers without a fraction.
std::string numberText(double d);

}  // namespace shell
