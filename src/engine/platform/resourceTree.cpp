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

// True when `inner` lies in `outer` (both made absolute, symbolic links resolved).
bool isWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  fs::path b = fs::weakly_canonical(outer, ec);
  if (ec || b.empty()) return false;
  auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return mismatch.first == b.end();
}

}  // namespace

ResourceLookup locateResources(const std::string& overrideFolder, const std::string& product,
                               const std::string& executableDir, const std::string& buildTree,
                               const std::string& buildResources) {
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
  if (!executableDir.empty() && !buildTree.empty() && isWithin(executableDir, buildTree) &&
      isDirectory(buildResources)) {
    r.folder = buildResources;
    return r;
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
