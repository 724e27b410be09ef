#include "shell/dataIntegrityManager.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/digest.h"
#include "shell/utils.h"

namespace shell {

namespace {
constexpr const char* kChannel = "dataIntegrityManager";
}  // namespace

DataIntegrityManager::DataIntegrityManager(Utils& utils, const ProductConfig& product) : utils_(utils) {
  bool missingTexts = false;
  for (const auto& [key, e] : guardedFieldTable(product)) {
    // Writing looks entries up by the key made of the category and field in hand, and the
    // start-up check walks the entries' own category and field: the two must agree.
    if (key != storeKey(e.category, e.field)) {
      utils_.log(kChannel, "ignoring guarded-field entry whose key does not match its field", key);
      continue;
    }
    Entry entry{e.category, e.field, e.isActive, e.saltBefore, e.saltAfter, e.hashKeyPartOne, e.hashKeyPartTwo};
    // A digest under an empty key proves nothing, and every stored one would fail against it:
    // such a field is neither digested nor checked (its stored value and digest stay as they are).
    if (entry.isActive && (entry.saltBefore.empty() || entry.saltAfter.empty() || entry.hashKeyPartOne.empty() ||
                           entry.hashKeyPartTwo.empty())) {
      missingTexts = true;
      entry.isActive = false;
    }
    table_.emplace(key, std::move(entry));
  }
  // Names no text, only that the product settings did not supply them.
  if (missingTexts)
    utils_.log(kChannel, "WARNING! integrity texts missing from the product settings: fields unchecked");
}

const DataIntegrityManager::Entry* DataIntegrityManager::entryFor(const DataKey& category, const DataKey& field) const {
  auto it = table_.find(storeKey(category, field));
  return it == table_.end() ? nullptr : &it->second;
}

bool DataIntegrityManager::shouldUseHash(const DataKey& category, const DataKey& field) const {
  const Entry* e = entryFor(category, field);
  return e && e->isActive;
}

std::string DataIntegrityManager::valueText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 9.0e18) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", value);
  return buf;
}

std::string DataIntegrityManager::digest(const DataKey& category, const DataKey& field, double value) const {
  const Entry* e = entryFor(category, field);
  if (!e) return {};
  return engine::hmacSha512Hex(e->hashKeyPartOne + e->hashKeyPartTwo, e->saltBefore + valueText(value) + e->saltAfter);
}

void DataIntegrityManager::emptyHash(const DataKey& category, const DataKey& field) {
  utils_.log(kChannel, "emptyHash", kDigestCategory, storeKey(category, field));
}

bool DataIntegrityManager::checkHash(const DataKey& category, const DataKey& field, std::optional<double> value,
                                     const std::optional<nlohmann::json>& stored) {
  if (value && *value == 0) {
    utils_.log(kChannel, "checkHash ok because zero");
    return true;
  }
  std::string key = storeKey(category, field);
  std::optional<std::string> storedText;
  if (stored) storedText = stored->is_string() ? stored->get<std::string>() : stored->dump();
  if (value && stored && stored->is_string() && entryFor(category, field) &&
      *storedText == digest(category, field, *value)) {
    utils_.log(kChannel, "saved hash ok!");
    return true;
  }
  utils_.log(kChannel, "saved hash not correct!");
  std::string reported = (value ? valueText(*value) : std::string("nil")) + "_" + storedText.value_or("nil");
  utils_.log(kChannel, "report", "db_hashError", key, reported);
  if (trackEventWithDelay) trackEventWithDelay("db_hashError", key, reported);
  return false;
}

bool DataIntegrityManager::checkIngegrityForNumber(GuardedValues& store, const DataKey& category,
                                                   const DataKey& field) {
  std::optional<double> value = store.guardedNumber(category, field);
  if (checkHash(category, field, value, store.storedDigest(storeKey(category, field)))) return true;
  store.removeGuarded(category, field);
  return false;
}

bool DataIntegrityManager::checkIntegrityForAllFields(GuardedValues& store) {
  utils_.log(kChannel, "integrityCheck On start");
  bool allOk = true;
  for (const auto& [key, e] : table_) {
    if (!e.isActive) continue;
    bool ok = checkIngegrityForNumber(store, e.category, e.field);
    utils_.log(kChannel, "integrityCheck", e.category, e.field, "ok?", ok);
    allOk = allOk && ok;
  }
  if (!allOk) utils_.log(kChannel, "WARNING! INTEGRITY CHECK NOT OK!");
  return allOk;
}

}  // namespace shell
