// Where a product keeps its player's data when no folder is named: <base>/<organisation>/<application>,
// the base by the XDG rules. XDG_DATA_HOME counts only when it is an absolute path (an empty or
// relative value is ignored, as the rules say); otherwise $HOME/.local/share, with the home folder
// taken from the password database when HOME is not set (or not an absolute path). When none can
// be found the answer is no folder and why: never the working folder, never the root.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// What the lookup reads; tests put tables of cases in place of the process's own.
struct PreferenceEnvironment {
  std::function<std::optional<std::string>(const std::string& name)> variable;
  std::function<std::optional<std::string>()> passwordHome;  // the user's home in the password database
};
PreferenceEnvironment processEnvironment();

struct PreferenceLookup {
  std::string folder;   // empty when there is none
  std::string problem;  // why not, when there is none
};

PreferenceLookup preferenceFolder(const std::string& organisation, const std::string& application,
                                  const PreferenceEnvironment& environment = processEnvironment());

// Makes the folder (and the folders above it, private to the user) when it is missing, and checks
// that it is a folder files can be made in. Empty when it can be used; otherwise what is wrong,
// naming the folder.
std::string prepareFolder(const std::string& folder);

}  // namespace engine
