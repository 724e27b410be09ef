/*
 * Keeps one flat JSON map in memory, answers typed reads from it and writes it back to its file
 * whole. At start-up loadFile reads and judges a file, load settles on the data file, its previous
 * version or an empty map, and the guard then checks the guarded numbers. Changing calls open a
 * ChangeScope; when the outermost closes, autoSave saves at once or marks the write pending for
 * endOfFrame or checkpoint. init must run before the first change, or a write would replace the
 * file with a map that lacks its contents.
 */
#include "shell/data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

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
  // Arrays with members are not searched: {"a":[],"b":[[]]} becomes {"a":{},"b":[[]]}. The
  // recursion stays shallow because load and set refuse nesting beyond kMaxDepth.
  if (j.is_object()) {
    for (auto& [name, member] : j.items()) emptyArraysToMaps(member);
  }
}

}  // namespace

// Reads no file yet. The documents, utils and guard are held by reference and must outlive the
// store; cfg is read just here.
Data::Data(engine::Documents& documents, Utils& utils, const Cfg& cfg, DataIntegrityManager& guard)
    : documents_(documents), utils_(utils), guard_(guard), fileName_(cfg.databaseName.value_or("temp")) {}

void Data::init() {
  loaded_ = Json::object();
  load();
  // Has to follow load: the check compares the loaded numbers with the digests loaded beside them.
  checkGuardedFields();
}

// GuardedValues is a private base, so this conversion works inside the class but not for ordinary
// callers; the guard gets its view of the store from here.
bool Data::checkGuardedFields() { return guard_.checkIntegrityForAllFields(*this); }

std::optional<double> Data::guardedNumber(const DataKey& category, const DataKey& field) const {
  return getNumber(category, field);
}

std::optional<Data::Json> Data::storedDigest(const std::string& key) const {
  return get(DataIntegrityManager::kDigestCategory, key);
}

void Data::removeGuarded(const DataKey& category, const DataKey& field) {
  emptyField(category, field);
  emptyDigest(category, field);
}

// Goes through set rather than setNumber, so the digest is stored as it is and does not get a
// digest of its own.
void Data::storeDigest(const DataKey& category, const DataKey& field, double value) {
  set(DataIntegrityManager::kDigestCategory, getFieldName(category, field), guard_.digest(category, field, value));
}

void Data::emptyDigest(const DataKey& category, const DataKey& field) {
  guard_.emptyHash(category, field);
  emptyField(DataIntegrityManager::kDigestCategory, getFieldName(category, field));
}

// Counts brackets outside string literals, since those inside are plain text: [{"a":"]"}] gives 2.
// The escape flag keeps a \" from ending the string early.
int Data::textNestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The depth > 0 test below ignores stray closing brackets, so "]][" still counts 1; the
      // parser rejects such text later.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Walks with its own list instead of recursing. A scalar gives 0, {} gives 1 and {"a":[1]} gives
// 2. Past kMaxDepth the result just means "too deep", not the exact depth.
int Data::nestingDepth(const Json& value) {
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> todo{{&value, 0}};
  while (!todo.empty()) {
    auto [v, depth] = todo.back();
    todo.pop_back();
    if (!v->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    if (deepest > kMaxDepth) return deepest;  // deep enough to refuse; no need to go on
    for (const auto& member : *v) todo.push_back({&member, depth + 1});
  }
  return deepest;
}

double Data::clampNumber(double value, double lo, double hi) {
  // std::clamp would hand a NaN straight back, as comparisons with it are false. lo must not
  // exceed hi.
  if (std::isnan(value)) return lo;
  return std::clamp(value, lo, hi);
}

Data::FileLoad Data::loadFile(const std::string& name) const {
  FileLoad r;
  engine::ReadResult read = documents_.readBounded(name, kMaxFileBytes);
  using Status = engine::ReadResult::Status;
  if (read.status == Status::Missing) return r;
  // Set before the checks so that each early return below reports damage; the outcome turns Good
  // at the very end.
  r.outcome = FileLoad::Outcome::Damaged;
  if (read.status == Status::Unreadable) {
    r.why = "unreadable";
    r.detail = read.error;
    return r;
  }
  if (read.status == Status::TooLarge) {
    r.why = "oversized";
    r.detail = read.error;
    return r;
  }
  r.why = "damaged";
  std::string text = guard_.decrypt(std::move(read.text));
  // The parser itself keeps its own stack, but every later walk over the value (the writer
  // above all) recurses: a file nested beyond any real use is refused here.
  if (int depth = textNestingDepth(text); depth > kMaxDepth) {
    r.detail = "nested " + std::to_string(depth) + " deep";
    return r;
  }
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    r.detail = text.empty() ? "empty" : "not JSON";
    return r;
  }
  if (parsed.is_array() && parsed.empty()) parsed = Json::object();  // the empty store's other form
  if (!parsed.is_object()) {
    r.detail = "not a JSON object";
    return r;
  }
  // A member holding null is as good as absent.
  for (auto it = parsed.begin(); it != parsed.end();) {
    // erase returns the next member, so the iterator advances in just one of the two branches.
    if (it->is_null()) it = parsed.erase(it);
    else ++it;
  }
  r.outcome = FileLoad::Outcome::Good;
  r.data = std::move(parsed);
  return r;
}

bool Data::setAside(const std::string& name, const FileLoad& load) {
  std::time_t now = static_cast<std::time_t>(utils_.wallSecondsWhole());
  std::tm utc{};
  char stamp[32] = "unknown-time";
  // When the time cannot be converted, the stamp keeps its initial "unknown-time" and the file can
  // still be moved.
  if (gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = name + "." + load.why + "-" + stamp;
  std::string target = base;
  // A taken name gets "-2", "-3" and so on up to "-99"; after that the last candidate is tried as
  // it stands.
  for (int n = 2; documents_.exists(target) && n < 100; ++n) target = base + "-" + std::to_string(n);
  if (documents_.renameNoReplace(name, target)) {
    utils_.log("data", "set aside", load.why, name, load.detail, "as", target);
    return true;
  }
  utils_.log("data", "could not set aside", load.why, name, load.detail);
  return false;
}

void Data::load() {
  loaded_ = Json::object();
  // Stays false unless the data file itself loads. After a restore from the previous version, the
  // next save therefore does not ask to keep the file it replaces, and the version just restored
  // is not displaced.
  fileIsGood_ = false;
  FileLoad main = loadFile(fileName_);
  if (main.outcome == FileLoad::Outcome::Good) {
    loaded_ = std::move(main.data);
    fileIsGood_ = true;
    return;
  }
  if (main.outcome == FileLoad::Outcome::Missing) return;  // the first start
  if (!setAside(fileName_, main)) {
    // Nothing in load clears this again, so write refuses for as long as this store lives and the
    // damaged file stays where it is.
    savesHeldBack_ = true;
    utils_.log("data", "saves held back to keep", fileName_);
  }
  const std::string previous = previousFileName();
  FileLoad before = loadFile(previous);
  if (before.outcome == FileLoad::Outcome::Good) {
    loaded_ = std::move(before.data);
    utils_.log("data", "restored the previous version", previous);
    return;
  }
  if (before.outcome == FileLoad::Outcome::Damaged) setAside(previous, before);
  utils_.log("data", "no previous version: starting empty");
}

bool Data::save() { return write(true); }

void Data::setAsideWhatIsNoFile() {
  for (const std::string& name : {fileName_, previousFileName()}) {
    engine::EntryKind kind = documents_.entryKind(name);
    if (kind == engine::EntryKind::Missing || kind == engine::EntryKind::Regular) continue;
    FileLoad what;
    what.outcome = FileLoad::Outcome::Damaged;
    what.why = "unreadable";
    what.detail = std::string("not a file but a ") + engine::entryKindName(kind);
    setAside(name, what);
    // What stood there was no data file of ours, so the coming write must not keep it as the
    // previous version.
    if (name == fileName_) fileIsGood_ = false;
  }
}

bool Data::write(bool sync) {
  // Cleared first, because writeFailed sets it again when the write does not succeed. With saves
  // held back it stays cleared: that case starts no retries and no failure callback.
  pendingWrite_ = false;
  if (savesHeldBack_) return false;
  setAsideWhatIsNoFile();
  // Texts that are not valid UTF-8 are written with replacement characters rather than failing.
  std::string text = guard_.encrypt(loaded_.dump(-1, ' ', false, Json::error_handler_t::replace));
  engine::WriteOptions options;
  options.sync = sync;
  if (fileIsGood_) options.keepPreviousAs = previousFileName();
  if (documents_.writeAtomic(fileName_, text, options)) {
    fileIsGood_ = true;
    unwrittenCounts_ = false;
    // An unsynced write leaves the waiting time alone; endOfFrame starts it and a synced write
    // ends it.
    if (sync) unsyncedSince_.reset();
    if (savingFails_) utils_.log("data", "saving resumed", fileName_);
    savingFails_ = false;
    retryDelayMs_ = kFirstRetryMs;
    return true;
  }
  writeFailed();
  return false;
}

void Data::writeFailed() {
  utils_.log("data", "save failed", fileName_);
  // What was not written is written by the next try.
  pendingWrite_ = true;
  // Further failures in the same run stop here. The flag is set before the callback, so a change
  // made inside the callback that fails to save does not call it again.
  if (savingFails_) return;
  savingFails_ = true;
  if (onSavingFailed) onSavingFailed();
}

void Data::autoSave() {
  if (!autoSaveOn_) return;
  // A marked write costs nothing now, and many changes in a frame end up as one write.
  if (writeAtFrameEnd_) pendingWrite_ = true;
  else save();
}

void Data::checkpointSoon() {
  // A second request does not postpone the first. The value 1 lets the asking frame's end pass (1
  // to 0), and the next frame's end runs the checkpoint.
  if (!checkpointIn_) checkpointIn_ = 1;
}

void Data::endOfFrame(double nowMs) {
  if (checkpointIn_) {
    if (*checkpointIn_ > 0) {
      --*checkpointIn_;  // what is pending waits one frame more, for the checkpoint
      return;
    }
    checkpoint();
    return;
  }
  // After a failure, changes keep arriving but wait for retryAtMs_, so a full disk is not tried at
  // each frame.
  if (pendingWrite_ && (!savingFails_ || nowMs >= retryAtMs_)) {
    if (write(false)) {
      // Keeps the time of the first unsynced write; restarting it at each write would let steady
      // changes put off the sync for good.
      if (!unsyncedSince_) unsyncedSince_ = nowMs;
    } else {
      // With a first failure at 5000 ms the next tries come at 6000, 8000 and 12000; the wait
      // doubles until it reaches 30000 and a successful write resets it to 1000.
      retryAtMs_ = nowMs + retryDelayMs_;
      retryDelayMs_ = std::min(retryDelayMs_ * 2, kMaxRetryMs);
    }
  }
  if (unsyncedSince_ && nowMs - *unsyncedSince_ >= kSyncDelayMs) {
    if (documents_.sync(fileName_)) unsyncedSince_.reset();
    else unsyncedSince_ = nowMs;  // tried again after another delay
  }
}

void Data::checkpoint() {
  checkpointIn_.reset();
  // unwrittenCounts_ matters here because incrementWithoutWrite does not set pendingWrite_. With
  // nothing to write, a sync of the earlier write is enough; if that fails, unsyncedSince_ stays
  // set and a later frame end tries again.
  if (pendingWrite_ || unwrittenCounts_) {
    save();
  } else if (unsyncedSince_ && documents_.sync(fileName_)) {
    unsyncedSince_.reset();
  }
}

std::string Data::getFieldName(const DataKey& category, const DataKey& field) { return storeKey(category, field); }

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
  // The whole text must be consumed and the result finite: " 12 " gives 12 and "0x10" gives 16,
  // while "12px" and "1e999" give no number.
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

Data::Json Data::numberJson(double number) {
  // The bound lies below the largest int64_t, about 9.22e18, beyond which the cast would be
  // undefined. 5.0 is stored as 5, 2.5 stays a real.
  if (number == std::floor(number) && std::abs(number) < 9.0e18) return Json(static_cast<int64_t>(number));
  return Json(number);
}

std::optional<double> Data::getNumber(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  // Absent reads as 0, but a present value that is no number gives nullopt; callers that must tell
  // absent from 0 ask hasValue.
  if (!v) return 0.0;
  return toNumber(*v);
}

void Data::setNumber(const DataKey& category, const DataKey& field, const Json& value) {
  // Holds the auto-save back until the number and its digest are both in place, so that no write
  // made by this change carries one without the other.
  ChangeScope scope(*this);
  std::string key = getFieldName(category, field);
  std::optional<double> number = toNumber(value);
  if (number) loaded_[key] = numberJson(*number);
  else loaded_.erase(key);
  if (guard_.shouldUseHash(category, field)) {
    if (number) storeDigest(category, field, *number);
    else emptyDigest(category, field);  // an absent field reads as 0 and needs none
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
  // The limit is one less than for a file because the store's own map adds a level: a value 255
  // deep makes a file 256 deep. A refused value leaves the old one in place.
  if (nestingDepth(value) > kMaxDepth - 1) {
    utils_.log("data", "value nested too deep, not stored", key);
    return;
  }
  if (value.is_null()) loaded_.erase(key);
  else loaded_[key] = std::move(value);
}

Data::Json Data::getJson(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  if (!v) return Json::object();
  // Works on a copy, so turning empty arrays into maps does not alter what is stored.
  Json copy = *v;
  emptyArraysToMaps(copy);
  if (!copy.is_object()) {
    utils_.log("data", "getJson: not a map", getFieldName(category, field));
    return Json::object();
  }
  return copy;
}

void Data::setJson(const DataKey& category, const DataKey& field, Json map) { set(category, field, std::move(map)); }

bool Data::getBool(const DataKey& category, const DataKey& field) const {
  const Json* v = find(getFieldName(category, field));
  if (!v) return false;
  // Numbers do not count: a stored 1 reads as false.
  return (v->is_boolean() && v->get<bool>()) || (v->is_string() && v->get_ref<const std::string&>() == "true");
}

void Data::setBool(const DataKey& category, const DataKey& field, const Json& value) {
  bool on =
      (value.is_boolean() && value.get<bool>()) || (value.is_string() && value.get_ref<const std::string&>() == "true");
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

void Data::incrementWithoutWrite(const DataKey& category, const DataKey& field, std::optional<double> amount) {
  // Inside an open change the nested operations never reach the outermost end, where the
  // auto-save runs.
  ++changeDepth_;
  increment(category, field, amount);
  --changeDepth_;
  // With auto-save off, a checkpoint should not write the counts by itself, so they are not
  // marked.
  if (autoSaveOn_) unwrittenCounts_ = true;
}

void Data::setIfHigher(const DataKey& category, const DataKey& field, std::optional<double> value) {
  ChangeScope scope(*this);
  double v = value.value_or(1);
  if (hasValue(category, field)) {
    std::optional<double> current = getNumber(category, field);
    // A present value that holds no number is replaced too, whatever v is; an equal or higher
    // number stays.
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
  // Invalid UTF-8 is printed with replacement characters, since dump would throw under its default
  // handling.
  if (utils_.print) utils_.print(loaded_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace shell
