#include "engine/platform/documents.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/browserStorage.h"

namespace engine {

namespace fs = std::filesystem;

Documents::Documents(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) {
    if (char* pref = SDL_GetPrefPath("Vemmo", "Zolvane")) {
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

bool Documents::writeAtomic(const std::string& name, const std::string& contents) const {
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
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  if (ok) browser::persistDocuments();
  return ok;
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
