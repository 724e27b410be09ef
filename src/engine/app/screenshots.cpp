#include "engine/app/screenshots.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

std::string picturesFolderFromUserDirs(const std::string& userDirsText, const std::string& home) {
  std::istringstream in(userDirsText);
  std::string line;
  std::string folder;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    // The value is quoted: "$HOME/Pictures" or "/absolute/path".
    if (value.size() < 2 || value.front() != '"') continue;
    size_t close = value.find('"', 1);
    if (close == std::string::npos) continue;
    value = value.substr(1, close - 1);
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    folder = value;  // the last line counts
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string homeFolder = home;
  while (homeFolder.size() > 1 && homeFolder.back() == '/') homeFolder.pop_back();
  if (folder == homeFolder) return {};
  return folder;
}

std::string userPicturesFolder() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path file;
  if (config && *config == '/') file = fs::path(config) / "user-dirs.dirs";
  else if (home && *home) file = fs::path(home) / ".config" / "user-dirs.dirs";
  else return {};
  std::ifstream in(file);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  std::string folder = picturesFolderFromUserDirs(text.str(), home ? home : "");
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return {};
  return folder;
}

std::string claimScreenshotPath(const std::string& folder, const std::string& prefix) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A bound keeps a folder that refuses every name from looping for ever.
  for (int n = 1; n < 1000000; ++n) {
    std::string path = (fs::path(folder) / (prefix + "-" + std::to_string(n) + ".png")).string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace engine
