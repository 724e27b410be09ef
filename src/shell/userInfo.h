// Per-install facts and counters of the player, in the data category "usr": first start,
// versions, launches, sessions, and the counters other managers keep there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/anim/clock.h"
#include "engine/platform/random.h"
#include "shell/data.h"
#include "shell/productConfig.h"

namespace shell {

class Utils;

class UserInfo {
 public:
  using Json = Data::Json;
  static constexpr const char* kCategory = "usr";

  UserInfo(Data& data, Utils& utils, engine::Clock& clock, engine::Random& random, const ProjectInfo& projectInfo);

  // Records this start: the install facts on the first one, the latest launch, the launch count.
  void init();

  // The data store's operations of the same names, in category "usr".
  void setNumber(const DataKey& field, const Json& value) { data_.setNumber(kCategory, field, value); }
  void setIfHigher(const DataKey& field, std::optional<double> value = std::nullopt) {
    data_.setIfHigher(kCategory, field, value);
  }
  void setNumberIfNew(const DataKey& field, std::optional<double> value = std::nullopt) {
    data_.setNumberIfNew(kCategory, field, value);
  }
  void setBool(const DataKey& field, const Json& value) { data_.setBool(kCategory, field, value); }
  void set(const DataKey& field, Json value) { data_.set(kCategory, field, std::move(value)); }
  void increment(const DataKey& field, std::optional<double> amount = std::nullopt) {
    data_.increment(kCategory, field, amount);
  }
  std::optional<double> getNumber(const DataKey& field) const { return data_.getNumber(kCategory, field); }
  bool getBool(const DataKey& field) const { return data_.getBool(kCategory, field); }
  std::optional<Json> get(const DataKey& field) const { return data_.get(kCategory, field); }

  // Local calendar days from the first moment (installedTime by default; now when that is absent
  // or below 10,000) to the second (now by default). 0 on the install day, 1 on the next date.
  int64_t getDaysSinceInstall(std::optional<int64_t> first = std::nullopt,
                              std::optional<int64_t> second = std::nullopt);
  // Whole seconds from installedTime to the moment (now by default); 0 before anything is
  // installed.
  int64_t getTimeSinceInstall(std::optional<double> moment = std::nullopt) const;
  // True while at most one launch has been counted: the start that opens the tutorial.
  bool isFirstStart() const;

 private:
  Data& data_;
  Utils& utils_;
  engine::Clock& clock_;
  engine::Random& random_;
  int internalVersion_;
};

}  // namespace shell
