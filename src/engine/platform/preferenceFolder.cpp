#include "engine/platform/preferenceFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#else
#include <pwd.h>
#endif

namespace engine {

namespace {

bool isAbsolute(const std::optional<std::string>& path) { return path && !path->empty() && (*path)[0] == '/'; }

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

PreferenceEnvironment processEnvironment() {
  PreferenceEnvironment e;
  e.variable = [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
  e.passwordHome = []() -> std::optional<std::string> {
#ifdef __EMSCRIPTEN__
    return std::nullopt;
#else
    // getpwuid_r: the static record of getpwuid may be overwritten by any other lookup.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(static_cast<size_t>(size > 0 ? size : 16384), '\0');
    struct passwd record {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
      return std::nullopt;
    }
    return std::string(found->pw_dir);
#endif
  };
  return e;
}

PreferenceLookup preferenceFolder(const std::string& organisation, const std::string& application,
                                  const PreferenceEnvironment& environment) {
  PreferenceLookup r;
#ifdef __EMSCRIPTEN__
  // The page names the folder (its storage mount); SDL's answer is the file system's own.
  (void)environment;
  if (char* pref = SDL_GetPrefPath(organisation.c_str(), application.c_str())) {
    r.folder = withoutTrailingSlashes(pref);
    SDL_free(pref);
  } else {
    r.problem = "no preference folder";
  }
  return r;
#else
  const std::string tail = "/" + organisation + "/" + application;
  std::optional<std::string> dataHome = environment.variable ? environment.variable("XDG_DATA_HOME") : std::nullopt;
  if (isAbsolute(dataHome)) {
    r.folder = withoutTrailingSlashes(*dataHome) + tail;
    if (r.folder.rfind("//", 0) == 0) r.folder.erase(0, 1);  // XDG_DATA_HOME=/
    return r;
  }
  std::optional<std::string> home = environment.variable ? environment.variable("HOME") : std::nullopt;
  if (!isAbsolute(home) && environment.passwordHome) home = environment.passwordHome();
  // A home of "/" (system users) is still a home: its data lands in /.local/share, not in /.
  if (!isAbsolute(home)) {
    r.problem = "no home folder: HOME is not set to an absolute path and the password database names none";
    return r;
  }
  r.folder = withoutTrailingSlashes(*home);
  if (r.folder == "/") r.folder.clear();
  r.folder += "/.local/share" + tail;
  return r;
#endif
}

std::string prepareFolder(const std::string& folder) {
  if (folder.empty()) return "no folder";
  // Each missing folder on the way is made private to the user, as the preference folder is.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return "cannot make the folder " + part + ": " + std::strerror(errno);
    }
    if (at == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "cannot use the folder " + folder + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  // Permissions alone do not say it (a read-only file system, or root reading them): make a file.
  const std::string probe = folder + "/.write-test-" + std::to_string(::getpid());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write in the folder " + folder + ": " + std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

}  // namespace engine
