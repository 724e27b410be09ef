// The application's private documents folder: whole-file reads and atomic whole-file writes
// (a temporary file in the same folder, written, then renamed over the old one, so a failure
// half-way or a killed process leaves the old file complete). A synced write also flushes the
// file to the disk before the rename, so it survives a power loss; a cached one leaves that to
// the system (or to a later sync()), which costs the caller no disk wait.
//
// Nothing found in the folder is trusted: every temporary file is a new one of its own name
// (created exclusively, never through a link), and a file is only read or flushed when it is a
// regular file; a link, a FIFO or a device is never followed, opened for writing or waited on.
// One process at a time writes a folder: holdLock() takes an advisory lock on a file in it for
// the life of this object (the file goes with it).
#pragma once

#include <cstdint>
#include <functional>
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

// What is under a name in the folder, seen without following a link.
enum class EntryKind { Missing, Regular, Folder, Link, Fifo, Other };
const char* entryKindName(EntryKind kind);

// The outcome of holdLock().
enum class LockOutcome { Held, HeldByAnother, Failed };

class Documents {
 public:
  // An empty folder means the product's own preference folder (see preferenceFolder.h), so
  // that no product ever reads or writes another's files. When there is none, folder() is
  // empty and every read and write fails: nothing goes to the working folder.
  explicit Documents(std::string folder, const std::string& organisation = "Vemmo",
                     const std::string& application = "Zolvane");
  ~Documents();
  Documents(const Documents&) = delete;
  Documents& operator=(const Documents&) = delete;

  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const;

  // A regular file's whole contents (never a link, a FIFO or a folder).
  std::optional<std::string> read(const std::string& name) const;
  // Reads a regular file of at most maxBytes; tells a missing file from one that is there but
  // cannot be read (no permission, a folder, a link, a FIFO, an I/O error) or is too large to be
  // read at all. Never blocks on what it finds.
  ReadResult readBounded(const std::string& name, uint64_t maxBytes) const;
  // False (and the old file untouched) when any step fails. The temporary file has a name no
  // other write uses (nextTemporaryName). A folder deleted meanwhile is made again (and, when
  // this object holds the lock, locked again) before the write gives up.
  bool writeAtomic(const std::string& name, const std::string& contents, const WriteOptions& options = {}) const;
  // Flushes a file written without sync, and the folder's entries, to the disk. False when it
  // cannot (or when the name is not a regular file).
  bool sync(const std::string& name) const;
  bool exists(const std::string& name) const;
  EntryKind entryKind(const std::string& name) const;
  bool remove(const std::string& name) const;
  // Moves a file (or whatever is there under that name) to a new name in the same folder;
  // never replaces an existing file. False when it could not be moved.
  bool renameNoReplace(const std::string& from, const std::string& to) const;
  // Flushes the folder's entries (a rename) to the disk.
  bool syncFolder() const;
  // Removes the temporary files that writes of killed processes left behind (regular files of
  // the temporary names only). Only safe for the folder's one writer: call with the lock held.
  int removeLeftoverTemporaries() const;

  // Takes the folder's advisory lock (kLockName) for the life of this object. HeldByAnother
  // when another process holds it; `problem` then or on failure says what stands in the way.
  // In a browser it does nothing (the page keeps one writer per product across tabs).
  LockOutcome holdLock(std::string& problem);
  bool holdsLock() const { return lockFd_ >= 0; }
  static constexpr const char* kLockName = "lock";

  // The temporary name the next write of `name` tries first.
  std::string nextTemporaryName(const std::string& name) const;

  // Test hook: when set, writes fail after this many bytes, as a full disk would.
  std::optional<size_t> failWritesAfterBytes;
  // Test observation: how many times the folder's entries were flushed to the disk.
  mutable int folderSyncs = 0;
  // How a file's data is flushed to the disk (fsync); tests watch which file it flushes, and when.
  std::function<int(int fd)> syncFile;

 private:
  bool makeFolder() const;
  // Takes the lock on the lock file as it is now (after the folder was made again).
  LockOutcome lockFile(std::string& problem) const;
  LockOutcome lockOnce(int& fd, std::string& problem) const;
  // The lock this object holds is on the file the lock's name leads to.
  bool lockStillNamed() const;

  std::string folder_;
  mutable int lockFd_ = -1;
  mutable uint64_t temporaries_ = 0;
};

}  // namespace engine
