#include "shell/settingsManager.h"

namespace shell {

void SettingsManager::enable(const DataKey& group, const DataKey& name) { data_.setBool(category(group), name, true); }

void SettingsManager::disable(const DataKey& group, const DataKey& name) {
  data_.setBool(category(group), name, false);
}

bool SettingsManager::isEnabled(const DataKey& group, const DataKey& name) const {
  return data_.getBool(category(group), name);
}

bool SettingsManager::hasValue(const DataKey& group, const DataKey& name) const {
  return data_.hasValue(category(group), name);
}

}  // namespace shell
