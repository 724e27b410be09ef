#include "engine/platform/documents.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/platform/browserStorage.h"
#include "engine/platform/preferenceFolder.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Whole files the documents folder reads without a bound of their own.
constexpr uint64_t kMaxReadBytes = 64 * 1024 * 1024;

// Opens a file to read without following a link and without waiting on a FIFO or a device;
// -1 with errno set, or with `why` naming what is there when it is not a regular file.
int openRegular(const std::string& path, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int saved = errno;
    why = std::strerror(saved);
    ::close(fd);
    errno = saved;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "is a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "not a regular file";
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool writeAll(int fd, const std::string& contents, size_t limit) {
  size_t done = 0;
  while (done < contents.size()) {
    if (done >= limit) return false;  // simulated full disk
    size_t chunk = std::min(contents.size() - done, limit - done);
    ssize_t n = ::write(fd, contents.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A name made by nextTemporaryName: "<name>.tmp-<digits>-<digits>".
bool isTemporaryName(const std::string& name) {
  size_t at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0) return false;
  std::string tail = name.substr(at + 5);
  size_t dash = tail.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (i != dash && (tail[i] < '0' || tail[i] > '9')) return false;
  }
  return true;
}

}  // namespace

const char* entryKindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Missing: return "missing";
    case EntryKind::Regular: return "file";
    case EntryKind::Folder: return "folder";
    case EntryKind::Link: return "symbolic link";
    case EntryKind::Fifo: return "FIFO";
    case EntryKind::Other: return "special file";
  }
  return "special file";
}

Documents::Documents(std::string folder, const std::string& organisation, const std::string& application)
    : folder_(std::move(folder)) {
  if (folder_.empty()) folder_ = preferenceFolder(organisation, application).folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  makeFolder();
}

Documents::~Documents() {
  if (lockFd_ < 0) return;
  // The lock file goes while it is still locked: a copy that opened it meanwhile finds, once it
  // has the lock, that the name no longer leads to its file, and locks the name's new file.
  if (lockStillNamed()) ::unlink(path(kLockName).c_str());
  ::close(lockFd_);
}

bool Documents::lockStillNamed() const {
  struct stat held {
  }, named{};
  return lockFd_ >= 0 && ::fstat(lockFd_, &held) == 0 && ::lstat(path(kLockName).c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool Documents::makeFolder() const {
  if (folder_.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  return fs::is_directory(folder_, ec);
}

std::string Documents::path(const std::string& name) const {
  // Without a folder no name leads anywhere (least of all into the working folder).
  if (folder_.empty()) return {};
  return folder_ + "/" + name;
}

std::optional<std::string> Documents::read(const std::string& name) const {
  ReadResult r = readBounded(name, kMaxReadBytes);
  if (r.status != ReadResult::Status::Ok) return std::nullopt;
  return std::move(r.text);
}

ReadResult Documents::readBounded(const std::string& name, uint64_t maxBytes) const {
  ReadResult r;
  std::string why;
  int fd = openRegular(path(name), why);
  if (fd < 0) {
    r.status =
        errno == ENOENT && why != "a symbolic link" ? ReadResult::Status::Missing : ReadResult::Status::Unreadable;
    r.error = why;
    return r;
  }
  struct stat st {};
  ::fstat(fd, &st);
  r.size = static_cast<uint64_t>(st.st_size);
  if (r.size > maxBytes) {
    r.status = ReadResult::Status::TooLarge;
    r.error = "larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return r;
  }
  r.text.reserve(static_cast<size_t>(r.size));
  // The file may grow while it is read: never hold more than the bound.
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.status = ReadResult::Status::Unreadable;
      r.error = std::strerror(errno);
      break;
    }
    if (n == 0) {
      r.status = ReadResult::Status::Ok;
      break;
    }
    if (r.text.size() + static_cast<size_t>(n) > maxBytes) {
      r.status = ReadResult::Status::TooLarge;
      r.error = "larger than " + std::to_string(maxBytes) + " bytes";
      break;
    }
    r.text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (r.status != ReadResult::Status::Ok) r.text.clear();
  else r.size = r.text.size();
  return r;
}

std::string Documents::nextTemporaryName(const std::string& name) const {
  return name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(temporaries_);
}

LockOutcome Documents::holdLock(std::string& problem) {
#ifdef __EMSCRIPTEN__
  (void)problem;
  return LockOutcome::Held;
#else
  if (folder_.empty()) {
    problem = "no documents folder";
    return LockOutcome::Failed;
  }
  return lockFile(problem);
#endif
}

LockOutcome Documents::lockFile(std::string& problem) const {
  // The copy before may remove the file between our open and our lock: try the new one then.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = -1;
    LockOutcome outcome = lockOnce(fd, problem);
    if (outcome != LockOutcome::Held) return outcome;
    int previous = lockFd_;
    lockFd_ = fd;
    if (lockStillNamed()) {
      if (previous >= 0) ::close(previous);
      // Who holds it, for the message the next copy shows.
      std::string pid = std::to_string(::getpid()) + "\n";
      if (::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;
      }
      return LockOutcome::Held;
    }
    lockFd_ = previous;
    ::close(fd);
  }
  problem = "cannot lock " + path(kLockName) + ": it keeps changing";
  return LockOutcome::Failed;
}

LockOutcome Documents::lockOnce(int& lockedFd, std::string& problem) const {
  const std::string lockPath = path(kLockName);
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      fd = -1;
      errno = EINVAL;
    }
    if (fd >= 0) break;
    int saved = errno;
    // Whatever stands at the lock's name that is no regular file is moved out of the way once.
    EntryKind kind = entryKind(kLockName);
    if (attempt > 0 || kind == EntryKind::Missing || kind == EntryKind::Regular ||
        !renameNoReplace(kLockName, std::string(kLockName) + ".aside-" + std::to_string(::getpid()))) {
      problem = "cannot open the lock file " + lockPath + ": " + std::strerror(saved);
      return LockOutcome::Failed;
    }
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int saved = errno;
    if (saved == EWOULDBLOCK) {
      char text[32] = {};
      ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      std::string holder = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
      while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
      problem = "the folder " + folder_ + " is in use by another copy" +
                (holder.empty() ? std::string() : " (process " + holder + ")");
      ::close(fd);
      return LockOutcome::HeldByAnother;
    }
    problem = "cannot lock " + lockPath + ": " + std::strerror(saved);
    ::close(fd);
    return LockOutcome::Failed;
  }
  lockedFd = fd;
  return LockOutcome::Held;
}

bool Documents::writeAtomic(const std::string& name, const std::string& contents, const WriteOptions& options) const {
  if (folder_.empty()) return false;
  if (lockFd_ >= 0) {
    // The lock is on the file, not on its name: when the folder (and with it the lock file) has
    // gone, the folder is made again and locked again before anything is written into it.
    std::string problem;
    if (!lockStillNamed() && (!makeFolder() || lockFile(problem) != LockOutcome::Held)) return false;
  }
  const std::string target = path(name);
  std::string temp;
  int fd = -1;
  // A fresh name each time, made here and nowhere else: whatever already stands under a name
  // (a link above all) is left alone and the next name tried.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = path(nextTemporaryName(name));
    ++temporaries_;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) break;
    if (errno == EEXIST) continue;
    if (errno == ENOENT && attempt == 0 && lockFd_ < 0 && makeFolder()) continue;  // the folder went
    return false;
  }
  if (fd < 0) return false;
  bool ok = writeAll(fd, contents, failWritesAfterBytes.value_or(contents.size()));
  if (ok && options.sync && (syncFile ? syncFile(fd) : ::fsync(fd)) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // A failure to keep the old version costs the backup, not the save.
  if (ok && !options.keepPreviousAs.empty() && entryKind(name) == EntryKind::Regular) {
    const std::string previous = path(options.keepPreviousAs);
    // A hard link (or, where the folder has none, a copy) under a fresh name, then a rename, so
    // that there is never a half-made previous version.
    const std::string link = path(nextTemporaryName(options.keepPreviousAs));
    ++temporaries_;
    bool made = ::link(target.c_str(), link.c_str()) == 0;
    if (!made && errno != EEXIST) {
      std::string why;
      int in = openRegular(target, why);
      int out = in < 0 ? -1 : ::open(link.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (in >= 0 && out >= 0) {
        made = true;
        char chunk[65536];
        for (ssize_t n; (n = ::read(in, chunk, sizeof chunk)) != 0;) {
          if (n < 0 && errno == EINTR) continue;
          if (n < 0 || !writeAll(out, std::string(chunk, static_cast<size_t>(n)), static_cast<size_t>(n))) {
            made = false;
            break;
          }
        }
        if (::close(out) != 0) made = false;
        if (!made) ::unlink(link.c_str());
      } else if (out >= 0) {
        ::close(out);
      }
      if (in >= 0) ::close(in);
    }
    if (made && std::rename(link.c_str(), previous.c_str()) != 0) ::unlink(link.c_str());
  }
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  // The rename lives in the folder's entries: without this a power cut can undo it.
  if (ok && options.sync) syncFolder();
  if (ok) browser::persistDocuments();
  return ok;
}

bool Documents::renameNoReplace(const std::string& from, const std::string& to) const {
  if (folder_.empty()) return false;
  std::error_code ec;
  if (fs::symlink_status(path(to), ec).type() != fs::file_type::not_found) return false;
  return std::rename(path(from).c_str(), path(to).c_str()) == 0;
}

bool Documents::syncFolder() const {
  if (folder_.empty()) return false;
  int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  if (ok) ++folderSyncs;
  return ok;
}

bool Documents::sync(const std::string& name) const {
  std::string why;
  int fd = openRegular(path(name), why);
  if (fd < 0) return false;
  bool ok = (syncFile ? syncFile(fd) : ::fsync(fd)) == 0;
  if (::close(fd) != 0) ok = false;
  // The rename that made the file lives in the folder's entries.
  return syncFolder() && ok;
}

bool Documents::exists(const std::string& name) const { return entryKind(name) != EntryKind::Missing; }

EntryKind Documents::entryKind(const std::string& name) const {
  struct stat st {};
  if (folder_.empty() || ::lstat(path(name).c_str(), &st) != 0) return EntryKind::Missing;
  if (S_ISREG(st.st_mode)) return EntryKind::Regular;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISFIFO(st.st_mode)) return EntryKind::Fifo;
  return EntryKind::Other;
}

bool Documents::remove(const std::string& name) const {
  if (folder_.empty()) return false;
  std::error_code ec;
  bool removed = fs::remove(path(name), ec);
  if (removed) browser::persistDocuments();
  return removed;
}

int Documents::removeLeftoverTemporaries() const {
  if (folder_.empty()) return 0;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (isTemporaryName(name) && entryKind(name) == EntryKind::Regular && ::unlink(path(name).c_str()) == 0) {
      ++removed;
    }
  }
  if (removed) browser::persistDocuments();
  return removed;
}

}  // namespace engine
