#include "engine/platform/resourceTree.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

ResourceLookup locateResources(const std::string& overrideFolder, const std::string& product,
                               const std::string& executableDir, const std::string& buildResources) {
  ResourceLookup r;
  if (!overrideFolder.empty()) {
    if (isDirectory(overrideFolder)) r.folder = overrideFolder;
    else r.problem = "resource folder not found: " + overrideFolder;
    return r;
  }
  fs::path installed;
  if (!executableDir.empty()) {
    installed = (fs::path(executableDir) / ".." / "share" / product).lexically_normal();
    if (isDirectory(installed)) {
      r.folder = installed.string();
      return r;
    }
  }
  if (!executableDir.empty() && !buildResources.empty()) {
    fs::path built = (fs::path(executableDir) / buildResources).lexically_normal();
    if (isDirectory(built) && isFile(built.parent_path() / "CMakeCache.txt")) {
      r.folder = built.string();
      return r;
    }
  }
  r.problem = "resource folder not found: " +
              (installed.empty() ? std::string("(unknown executable folder)") : installed.string());
  return r;
}

std::string executableFolder() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::string folder = base;
  SDL_free(base);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string firstMissingResource(const std::string& folder, const std::vector<std::string>& required) {
  for (const auto& rel : required) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(folder) / rel, ec)) return rel;
  }
  return {};
}

}  // namespace engine
