#include "shell/data.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "shell/dataIntegrityManager.h"
#include "shell/utils.h"

namespace shell {

namespace {

// Empty arrays wherever a map is expected read as empty maps; a value that is nested in a map
// is expected to be a map when it is an empty array.
void emptyArraysToMaps(Data::Json& j) {
  if (j.is_array() && j.empty()) {
    j = Data::Json::object();
    return;
  }
  if (j.is_object()) {
    for (auto& [name, member] : j.items()) emptyArraysToMaps(member);
  }
}

}  // namespace

Data::Data(engine::Documents& documents, Utils& utils, const Cfg& cfg, DataIntegrityManager& guard)
    : documents_(documents), utils_(utils), guard_(guard), fileName_(cfg.databaseName.value_or("temp")) {
  guard_.bindData(*this);
}

void Data::init() {
  loaded_ = Json::object();
  load();
  guard_.checkIntegrityForAllFields();
}

void Data::load() {
  loaded_ = Json::object();
  std::optional<std::string> text = documents_.read(fileName_);
  if (!text) return;  // no file yet (the first start) or unreadable
  Json parsed = Json::parse(guard_.decrypt(std::move(*text)), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return;
  // A member holding null is as good as absent.
  for (auto it = parsed.begin(); it != parsed.end();) {
    if (it->is_null()) it = parsed.erase(it);
    else ++it;
  }
  loaded_ = std::move(parsed);
}

bool Data::save() { return write(engine::Durability::Synced); }

bool Data::write(engine::Durability durability) {
  pendingWrite_ = false;
  // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
  std::string text = guard_.encrypt(loaded_.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (documents_.writeAtomic(fileName_, text, durability)) {
    if (durability == engine::Durability::Synced) unsyncedSince_.reset();
    return true;
  }
  utils_.log("data", "save failed", fileName_);
  return false;
}

void Data::autoSave() {
  if (!autoSaveOn_) return;
  if (writeAtFrameEnd_) pendingWrite_ = true;
  else save();
}

void Data::endOfFrame(double nowMs) {
  if (pendingWrite_ && write(engine::Durability::Cached) && !unsyncedSince_) unsyncedSince_ = nowMs;
  if (unsyncedSince_ && nowMs - *unsyncedSince_ >= kSyncDelayMs) {
    if (documents_.sync(fileName_)) unsyncedSince_.reset();
    else unsyncedSince_ = nowMs;  // tried again after another delay
  }
}

void Data::checkpoint() {
  if (pendingWrite_) {
    save();
  } else if (unsyncedSince_ && documents_.sync(fileName_)) {
    unsyncedSince_.reset();
  }
}

std::string Data::getFieldName(const DataKey& category, const DataKey& field) {
  return category.text + "_" + field.text;
}

const Data::Json* Data::find(const std::string& key) const {
  auto it = loaded_.find(key);
  return it == loaded_.end() ? nullptr : &*it;
}

std::optional<double> Data::toNumber(const Json& value) {
  if (value.is_number()) {
    double d = value.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& s = value.get_ref<const std::string&>();
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  if (b == e) return std::nullopt;
  std::string t = s.substr(b, e - b);
  // strtod also takes "inf", "nan" and "infinity": those are not numbers here.
  for (char c : t) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == 'n' || l == 'i') return std::nullopt;
  }
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

Data::Json Data::numberJson(double number) {
  if (number == std::floor(number) && std::abs(number) < 9.0e18) return Json(static_cast<int64_t>(number));
  return Json(number);
}

std::optional<double> Data::getNumber(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  if (!v) return 0.0;
  return toNumber(*v);
}

void Data::setNumber(const DataKey& category, const DataKey& field, const Json& value) {
  ChangeScope scope(*this);
  std::string key = getFieldName(category, field);
  std::optional<double> number = toNumber(value);
  if (number) loaded_[key] = numberJson(*number);
  else loaded_.erase(key);
  if (guard_.shouldUseHash(category, field)) {
    if (number) guard_.saveHash(category, field, *number);
    else guard_.emptyHash(category, field);  // an absent field reads as 0 and needs none
  }
}

std::optional<Data::Json> Data::get(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  if (!v) return std::nullopt;
  return *v;
}

void Data::set(const DataKey& category, const DataKey& field, Json value) {
  ChangeScope scope(*this);
  std::string key = getFieldName(category, field);
  if (value.is_null()) loaded_.erase(key);
  else loaded_[key] = std::move(value);
}

Data::Json Data::getJson(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  if (!v) return Json::object();
  Json copy = *v;
  emptyArraysToMaps(copy);
  if (!copy.is_object()) {
    utils_.log("data", "getJson: not a map", getFieldName(category, field));
    return Json::object();
  }
  return copy;
}

void Data::setJson(const DataKey& category, const DataKey& field, Json map) {
  set(category, field, std::move(map));
}

bool Data::getBool(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  if (!v) return false;
  return (v->is_boolean() && v->get<bool>()) || (v->is_string() && v->get_ref<const std::string&>() == "true");
}

void Data::setBool(const DataKey& category, const DataKey& field, const Json& value) {
  bool on = (value.is_boolean() && value.get<bool>()) ||
            (value.is_string() && value.get_ref<const std::string&>() == "true");
  set(category, field, Json(on));
}

bool Data::hasValue(const DataKey& category, const DataKey& field) const {
  return find(getFieldName(category, field)) != nullptr;
}

void Data::emptyField(const DataKey& category, const DataKey& field) {
  ChangeScope scope(*this);
  loaded_.erase(getFieldName(category, field));
}

void Data::increment(const DataKey& category, const DataKey& field, std::optional<double> amount) {
  ChangeScope scope(*this);
  double by = amount.value_or(1);
  if (hasValue(category, field)) {
    // A present value that holds no number counts as 0.
    setNumber(category, field, getNumber(category, field).value_or(0) + by);
  } else {
    setNumber(category, field, by);
  }
}

void Data::setIfHigher(const DataKey& category, const DataKey& field, std::optional<double> value) {
  ChangeScope scope(*this);
  double v = value.value_or(1);
  if (hasValue(category, field)) {
    std::optional<double> current = getNumber(category, field);
    if (!current || *current < v) setNumber(category, field, v);
  } else {
    setNumber(category, field, v);
  }
}

void Data::setNumberIfNew(const DataKey& category, const DataKey& field, std::optional<double> value) {
  ChangeScope scope(*this);
  if (!hasValue(category, field)) setNumber(category, field, value.value_or(1));
}

void Data::printData() const {
  if (utils_.isRelaseBuild()) return;
  if (utils_.print) utils_.print(loaded_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace shell
