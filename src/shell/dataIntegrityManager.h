// The integrity guard: beside each guarded number of the data store it keeps a keyed, salted
// HMAC-SHA512 digest (store key "ckr_" + the field's table key). At start-up every guarded field
// is compared with its digest; a field that does not match is removed with its digest and
// reported. The salts and key halves come from the product settings and are never logged.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/dataKey.h"
#include "shell/productConfig.h"

namespace shell {

class Utils;

// What the start-up check reads and removes: the store the digests live in (the data store
// hands itself to the check; the guard keeps no store of its own).
class GuardedValues {
 public:
  // 0 when absent, nullopt when the stored value is no number.
  virtual std::optional<double> guardedNumber(const DataKey& category, const DataKey& field) const = 0;
  // The digest stored under ("ckr", table key), as it is stored.
  virtual std::optional<nlohmann::json> storedDigest(const std::string& key) const = 0;
  // Removes a field that failed, then its digest (through the guard's emptyHash).
  virtual void removeGuarded(const DataKey& category, const DataKey& field) = 0;

 protected:
  ~GuardedValues() = default;
};

class DataIntegrityManager {
 public:
  DataIntegrityManager(Utils& utils, const ProductConfig& product);

  // The file transforms of the data store: both leave the text as it is.
  std::string encrypt(std::string text) const { return text; }
  std::string decrypt(std::string text) const { return text; }

  // The category the digests are stored in; the field is the guarded field's table key.
  static constexpr const char* kDigestCategory = "ckr";

  // True when the table has an active entry for the category and field.
  bool shouldUseHash(const DataKey& category, const DataKey& field) const;
  // Logs the removal of a stored digest (the store removes it).
  void emptyHash(const DataKey& category, const DataKey& field);
  // Passes for 0, or when the stored digest equals the value's digest; otherwise reports the
  // mismatch and fails. nullopt stands for a value that is not a number, or no stored digest.
  bool checkHash(const DataKey& category, const DataKey& field, std::optional<double> value,
                 const std::optional<nlohmann::json>& stored);
  // Checks the stored number; on failure has the store remove the field and its digest.
  bool checkIngegrityForNumber(GuardedValues& store, const DataKey& category, const DataKey& field);
  // Checks every active entry; true when all pass.
  bool checkIntegrityForAllFields(GuardedValues& store);

  // The digest of a value for a guarded field: HMAC-SHA512 of saltBefore + value text +
  // saltAfter under hashKeyPartOne + hashKeyPartTwo, 128 lower-case hex digits. Empty when the
  // field is not in the table.
  std::string digest(const DataKey& category, const DataKey& field, double value) const;
  // A number as the digest message writes it: whole numbers as plain digits.
  static std::string valueText(double value);

  // The mismatch report goes to the analytics manager's trackEventWithDelay (category, name,
  // value). The Shell wires this once the analytics manager exists; until then the report is
  // only logged.
  std::function<void(const std::string& category, const std::string& name, const std::string& value)>
      trackEventWithDelay;

  struct Entry {
    std::string category, field;
    bool isActive = true;
    std::string saltBefore, saltAfter, hashKeyPartOne, hashKeyPartTwo;
  };
  const std::map<std::string, Entry>& table() const { return table_; }

 private:
  const Entry* entryFor(const DataKey& category, const DataKey& field) const;

  Utils& utils_;
  std::map<std::string, Entry> table_;  // by table key (category + "_" + field)
};

}  // namespace shell
