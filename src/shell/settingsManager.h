// On/off settings, stored as booleans in the data category "settings_" + group, field = name.
#pragma once

#include <string>

#include "shell/data.h"

namespace shell {

class SettingsManager {
 public:
  explicit SettingsManager(Data& data) : data_(data) {}

  void enable(const DataKey& group, const DataKey& name);
  void disable(const DataKey& group, const DataKey& name);
  // False when never set.
  bool isEnabled(const DataKey& group, const DataKey& name) const;
  // Whether the setting was ever stored.
  bool hasValue(const DataKey& group, const DataKey& name) const;

  static std::string category(const DataKey& group) { return "settings_" + group.text; }

 private:
  Data& data_;
};

}  // namespace shell
