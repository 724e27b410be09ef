#include "engine/platform/documents.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/browserStorage.h"

namespace engine {

namespace fs = std::filesystem;

Documents::Documents(std::string folder, const std::string& organisation, const std::string& application)
    : folder_(std::move(folder)) {
  if (folder_.empty()) {
    if (char* pref = SDL_GetPrefPath(organisation.c_str(), application.c_str())) {
      folder_ = pref;
      SDL_free(pref);
    } else {
      folder_ = ".";
    }
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string Documents::path(const std::string& name) const { return folder_ + "/" + name; }

std::optional<std::string> Documents::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

ReadResult Documents::readBounded(const std::string& name, uint64_t maxBytes) const {
  ReadResult r;
  int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.status = errno == ENOENT ? ReadResult::Status::Missing : ReadResult::Status::Unreadable;
    r.error = std::strerror(errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.status = ReadResult::Status::Unreadable;
    r.error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
    ::close(fd);
    return r;
  }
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

namespace {

// Keeps the file at `target` also under `previous` without ever leaving `previous` half made:
// a hard link (or, where the folder has none, a copy) under a temporary name, then a rename.
bool keepPrevious(const std::string& target, const std::string& previous) {
  const std::string temp = previous + ".tmp";
  ::unlink(temp.c_str());
  if (::link(target.c_str(), temp.c_str()) != 0) {
    if (errno == ENOENT) return true;  // nothing to keep yet
    std::ifstream in(target, std::ios::binary);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!in || !out || !(out << in.rdbuf()) || !out.flush()) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), previous.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool Documents::writeAtomic(const std::string& name, const std::string& contents, const WriteOptions& options) const {
  std::string target = path(name);
  std::string temp = target + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t limit = failWritesAfterBytes.value_or(contents.size());
  size_t done = 0;
  bool ok = true;
  while (done < contents.size()) {
    if (done >= limit) {
      ok = false;  // simulated full disk
      break;
    }
    size_t chunk = std::min(contents.size() - done, limit - done);
    ssize_t n = ::write(fd, contents.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && options.sync && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  // A failure to keep the old version costs the backup, not the save.
  if (ok && !options.keepPreviousAs.empty()) keepPrevious(target, path(options.keepPreviousAs));
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  // The rename lives in the folder's entries: without this a power cut can undo it.
  if (ok && options.sync) syncFolder();
  if (ok) browser::persistDocuments();
  return ok;
}

bool Documents::renameNoReplace(const std::string& from, const std::string& to) const {
  std::error_code ec;
  if (fs::symlink_status(path(to), ec).type() != fs::file_type::not_found) return false;
  return std::rename(path(from).c_str(), path(to).c_str()) == 0;
}

bool Documents::syncFolder() const {
  int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  if (ok) ++folderSyncs;
  return ok;
}

bool Documents::sync(const std::string& name) const {
  int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  // The rename that made the file lives in the folder's entries.
  return syncFolder() && ok;
}

bool Documents::exists(const std::string& name) const {
  std::error_code ec;
  return fs::exists(path(name), ec);
}

bool Documents::remove(const std::string& name) const {
  std::error_code ec;
  bool removed = fs::remove(path(name), ec);
  if (removed) browser::persistDocuments();
  return removed;
}

}  // namespace engine
