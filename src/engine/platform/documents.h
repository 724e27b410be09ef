// The application's private documents folder: whole-file reads and atomic whole-file writes
// (a temporary file in the same folder, written, then renamed over the old one, so a failure
// half-way or a killed process leaves the old file complete). A synced write also flushes the
// file to the disk before the rename, so it survives a power loss; a cached one leaves that to
// the system (or to a later sync()), which costs the caller no disk wait.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class Durability { Synced, Cached };

class Documents {
 public:
  // An empty folder means SDL's preference folder of the product's own application name, so
  // that no product ever reads or writes another's files.
  explicit Documents(std::string folder, const std::string& organisation = "Vemmo",
                     const std::string& application = "Zolvane");
  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const;

  std::optional<std::string> read(const std::string& name) const;
  // False (and the old file untouched) when any step fails.
  bool writeAtomic(const std::string& name, const std::string& contents,
                   Durability durability = Durability::Synced) const;
  // Flushes a file written with Durability::Cached to the disk. False when it cannot.
  bool sync(const std::string& name) const;
  bool exists(const std::string& name) const;
  bool remove(const std::string& name) const;

  // Test hook: when set, writes fail after this many bytes, as a full disk would.
  std::optional<size_t> failWritesAfterBytes;

 private:
  std::string folder_;
};

}  // namespace engine
