// The persistent key-value store: one flat map from store key (category + "_" + field) to a JSON
// value, read from one file in the documents folder at start-up and written back whole after
// every change. Absent is different from 0, false or an empty map.
//
// In the running application the write is gathered: the changes of one frame reach the file
// once, at the frame's end, as an atomic replace that does not wait for the disk; the disk is
// made to hold it at checkpoints (a level won or lost, suspend, quit) and a few seconds after
// an unsynced write. A store on its own writes (and syncs) at every change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/platform/documents.h"
#include "shell/dataIntegrityManager.h"
#include "shell/dataKey.h"
#include "shell/productConfig.h"
#include "shell/value.h"

namespace shell {

class Utils;

class Data final : private GuardedValues {
 public:
  using Json = nlohmann::json;

  // The file name is the product's databaseName ("temp" when it has none). The guard computes
  // and checks the digests this store keeps beside the guarded numbers.
  Data(engine::Documents& documents, Utils& utils, const Cfg& cfg, DataIntegrityManager& guard);

  // Empties the loaded data, loads the file, then has the guard check every guarded field.
  void init();
  // The start-up check: every active guarded field against its stored digest; a field that
  // fails is removed with its digest. True when all pass.
  bool checkGuardedFields();
  // Replaces the loaded data with the file's contents. A missing file gives an empty store. A
  // file that is unreadable, larger than kMaxFileBytes, nested deeper than kMaxDepth, not JSON
  // or not a JSON object is damaged: it is first moved aside (kept under a name that says why
  // and when), then the previous good version is loaded in its place, and only when there is
  // none the store starts empty. Never writes the data file itself.
  void load();
  // Writes the whole loaded data, whatever the auto-save flag says. False when the write failed
  // (the old file is then untouched and the next save writes everything again). The version it
  // replaces, when that one was good, stays as previousFileName().
  bool save();
  // false switches auto-save off; true switches it on (without saving by itself).
  void setAutoSave(bool on = true) { autoSaveOn_ = on; }
  bool isAutoSaveOn() const { return autoSaveOn_; }
  // save() when auto-save is on (or, with writes at frame ends, a write at the frame's end).
  void autoSave();

  // Gathers auto-saves into one write at the end of each frame (see endOfFrame).
  void setWriteAtFrameEnd(bool on) { writeAtFrameEnd_ = on; }
  // The frame's end: writes what the frame changed without waiting for the disk, and syncs a
  // write that has waited kSyncDelayMs for it.
  void endOfFrame(double nowMs);
  // A checkpoint: whatever is pending is written, and the file is on the disk when it returns.
  void checkpoint();
  // A checkpoint at the end of the next frame: the frame that asks for one (a level lost, with the
  // game-over screen built and a screen capture drawn in it) ends without writing, and the next
  // one, a frame like any other, writes and syncs. Quitting and suspending checkpoint at once.
  void checkpointSoon();
  bool hasCheckpointDue() const { return checkpointIn_.has_value(); }
  // A change waits for the frame's end (or, after a failed write, for the retry) / a written
  // file waits for its sync.
  bool hasPendingWrite() const { return pendingWrite_; }
  bool hasUnsyncedWrite() const { return unsyncedSince_.has_value(); }
  static constexpr double kSyncDelayMs = 3000;

  // While writes fail (a full disk, a read-only or vanished folder) the changes stay pending
  // and a frame's end tries again, first after kFirstRetryMs, then at twice the wait each time
  // up to kMaxRetryMs; each try is one write. Checkpoints try at once.
  static constexpr double kFirstRetryMs = 1000;
  static constexpr double kMaxRetryMs = 30000;
  bool isSavingFailing() const { return savingFails_; }
  // Called when saving starts to fail, once until a save succeeds again (the player is told).
  std::function<void()> onSavingFailed;

  static std::string getFieldName(const DataKey& category, const DataKey& field);

  // 0 when absent; the number for a number or a text that reads as one; nullopt otherwise.
  std::optional<double> getNumber(const DataKey& category, const DataKey& field) const;
  // Stores the value as a number (absent when it does not read as one) and, for a guarded field,
  // its digest.
  void setNumber(const DataKey& category, const DataKey& field, const Json& value);
  // The stored value unchanged; nullopt when absent.
  std::optional<Json> get(const DataKey& category, const DataKey& field) const;
  // Stores the value unconverted, without a digest. A JSON null makes the field absent.
  void set(const DataKey& category, const DataKey& field, Json value);
  // The stored map (empty arrays in it read as empty maps); an empty map when absent or when
  // the stored value is not a map.
  Json getJson(const DataKey& category, const DataKey& field) const;
  void setJson(const DataKey& category, const DataKey& field, Json map);
  // True for the boolean true and the text "true" only.
  bool getBool(const DataKey& category, const DataKey& field) const;
  // Stores true for the boolean true or the text "true", false for anything else.
  void setBool(const DataKey& category, const DataKey& field, const Json& value);
  bool hasValue(const DataKey& category, const DataKey& field) const;
  void emptyField(const DataKey& category, const DataKey& field);
  // Adds the amount (1 by default) to the current number; an absent field (or one that holds no
  // number) gets the amount.
  void increment(const DataKey& category, const DataKey& field, std::optional<double> amount = std::nullopt);
  // increment without a write of its own: for counters that change many times a second. The
  // change reaches the file with the next write, and at the latest with the next checkpoint.
  void incrementWithoutWrite(const DataKey& category, const DataKey& field,
                             std::optional<double> amount = std::nullopt);
  // Stores the value (1 by default) when the field is absent or holds a smaller number.
  void setIfHigher(const DataKey& category, const DataKey& field, std::optional<double> value = std::nullopt);
  // Stores the value (1 by default) only when the field is absent.
  void setNumberIfNew(const DataKey& category, const DataKey& field, std::optional<double> value = std::nullopt);
  // Empties the loaded data without saving; the file keeps its contents until the next save.
  void emptyLoadedData() { loaded_ = Json::object(); }
  // The whole loaded data, nested, on the console (development builds only).
  void printData() const;

  const Json& loadedData() const { return loaded_; }
  const std::string& fileName() const { return fileName_; }
  // The previous good version of the data file, kept beside it by every save.
  std::string previousFileName() const { return fileName_ + ".previous"; }

  // Beyond these a data file counts as damaged; a value nested deeper is never stored.
  static constexpr uint64_t kMaxFileBytes = 4 * 1024 * 1024;
  static constexpr int kMaxDepth = 256;
  // How deeply a JSON text nests its arrays and objects (a bare value is 0), read without
  // recursion so that no text can exhaust the stack.
  static int textNestingDepth(std::string_view text);
  static int nestingDepth(const Json& value);
  // A stored number brought into the range its reader can use (the store keeps any finite
  // number, a damaged or edited file included).
  static double clampNumber(double value, double lo, double hi);
  // The ranges stored numbers are read in: moments (seconds since the epoch) up to the year
  // 3000, counters (launches, levels, scores, tries) up to a billion.
  static constexpr double kMaxStoredTime = 32503680000.0;
  static constexpr double kMaxStoredCount = 1e9;

  // A value read as a number: numbers as they are, texts that read as a finite number
  // (surrounding blanks allowed, decimal or hexadecimal), nothing else.
  static std::optional<double> toNumber(const Json& value);
  // The JSON form a stored number takes: whole numbers as integers, others as reals.
  static Json numberJson(double number);

 private:
  // Changing operations nest (increment runs setNumber, setNumber stores the digest);
  // only the outermost one ends with the auto-save, so one change writes the file once.
  class ChangeScope {
   public:
    explicit ChangeScope(Data& d) : d_(d) { ++d_.changeDepth_; }
    ~ChangeScope() {
      if (--d_.changeDepth_ == 0) d_.autoSave();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    Data& d_;
  };

  const Json* find(const std::string& key) const;
  // What the guard's start-up check reads and removes.
  std::optional<double> guardedNumber(const DataKey& category, const DataKey& field) const override;
  std::optional<Json> storedDigest(const std::string& key) const override;
  void removeGuarded(const DataKey& category, const DataKey& field) override;
  void storeDigest(const DataKey& category, const DataKey& field, double value);
  void emptyDigest(const DataKey& category, const DataKey& field);
  bool write(bool sync);
  // One data file read and checked: the map when it is good, otherwise why not.
  struct FileLoad {
    enum class Outcome { Good, Missing, Damaged } outcome = Outcome::Missing;
    std::string why;  // "unreadable", "oversized" or "damaged"
    std::string detail;
    Json data;
  };
  FileLoad loadFile(const std::string& name) const;
  // Moves a damaged file to "<name>.<why>-<UTC time>"; false when it could not be moved.
  bool setAside(const std::string& name, const FileLoad& load);
  // Before a write: whatever stands at the data file's or the previous version's name that is
  // not a regular file (a link, a FIFO, a folder) is moved aside, never followed or replaced.
  void setAsideWhatIsNoFile();
  void writeFailed();

  engine::Documents& documents_;
  Utils& utils_;
  DataIntegrityManager& guard_;
  std::string fileName_;
  Json loaded_ = Json::object();
  bool autoSaveOn_ = true;
  int changeDepth_ = 0;
  bool writeAtFrameEnd_ = false;
  bool pendingWrite_ = false;
  std::optional<double> unsyncedSince_;  // frame time of the first write not yet synced
  std::optional<int> checkpointIn_;      // frame ends to let pass before a checkpoint asked for
  // The data file on disk is one this store loaded whole or wrote itself: worth keeping as the
  // previous version when the next save replaces it.
  bool fileIsGood_ = false;
  // A damaged data file that could not be moved aside is never written over.
  bool savesHeldBack_ = false;
  // Counted without a write since the last write: a checkpoint writes them.
  bool unwrittenCounts_ = false;
  bool savingFails_ = false;
  double retryAtMs_ = 0;
  double retryDelayMs_ = kFirstRetryMs;
};

}  // namespace shell
