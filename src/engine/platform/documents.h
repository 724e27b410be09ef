// The application's private documents folder: whole-file reads and atomic whole-file writes
// (a temporary file in the same folder, written, then renamed over the old one, so a failure
// half-way or a killed process leaves the old file complete). A synced write also flushes the
// file to the disk before the rename, so it survives a power loss; a cached one leaves that to
// the system (or to a later sync()), which costs the caller no disk wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// How one atomic write is made.
struct WriteOptions {
  // Checkpoint: the file's data and then the folder (after the rename) reach the disk before
  // the write returns, so a power cut right after it cannot take the new contents away.
  bool sync = true;
  // When set and the file exists, the version being replaced stays under this name (made
  // atomically, so there is always a complete copy under one of the two names).
  std::string keepPreviousAs;
};

// What a bounded read found.
struct ReadResult {
  enum class Status { Ok, Missing, Unreadable, TooLarge } status = Status::Missing;
  std::string text;   // the contents when Ok
  std::string error;  // the system's message otherwise
  uint64_t size = 0;  // the file's size when known
};

class Documents {
 public:
  // An empty folder means SDL's preference folder of the product's own application name, so
  // that no product ever reads or writes another's files.
  explicit Documents(std::string folder, const std::string& organisation = "Vemmo",
                     const std::string& application = "Zolvane");
  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const;

  std::optional<std::string> read(const std::string& name) const;
  // Reads a regular file of at most maxBytes; tells a missing file from one that is there but
  // cannot be read (no permission, a folder, an I/O error) or is too large to be read at all.
  ReadResult readBounded(const std::string& name, uint64_t maxBytes) const;
  // False (and the old file untouched) when any step fails.
  bool writeAtomic(const std::string& name, const std::string& contents, const WriteOptions& options = {}) const;
  // Flushes a file written without sync, and the folder's entries, to the disk. False when it cannot.
  bool sync(const std::string& name) const;
  bool exists(const std::string& name) const;
  bool remove(const std::string& name) const;
  // Moves a file (or whatever is there under that name) to a new name in the same folder;
  // never replaces an existing file. False when it could not be moved.
  bool renameNoReplace(const std::string& from, const std::string& to) const;
  // Flushes the folder's entries (a rename) to the disk.
  bool syncFolder() const;

  // Test hook: when set, writes fail after this many bytes, as a full disk would.
  std::optional<size_t> failWritesAfterBytes;
  // Test observation: how many times the folder's entries were flushed to the disk.
  mutable int folderSyncs = 0;

 private:
  std::string folder_;
};

}  // namespace engine
