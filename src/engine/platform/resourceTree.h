// Where a product's resource tree is. An installed executable finds it beside itself
// (<prefix>/bin/<product> reads <prefix>/share/<product>); one run from the build tree it was
// built in uses that build's generated tree; a folder given on the command line overrides both.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ResourceLookup {
  std::string folder;   // the tree to use; empty when none was found
  std::string problem;  // why none was found, naming where it looked
};

// `executableDir` is the folder of the running executable and `buildResources` where the build's
// generated tree lies relative to the executable in its build folder. That tree is used only
// when it is there and its parent is a CMake build folder (it holds CMakeCache.txt), so an
// installed or moved copy does not read some other folder by accident. No absolute path of the
// build is kept in the executable: two builds of the same sources in different folders are the
// same.
ResourceLookup locateResources(const std::string& overrideFolder, const std::string& product,
                               const std::string& executableDir, const std::string& buildResources);

// The folder of the running executable (empty when the platform cannot tell).
std::string executableFolder();

// The first of `required` (paths relative to `folder`) that is not a readable file there;
// empty when all are.
std::string firstMissingResource(const std::string& folder, const std::vector<std::string>& required);

}  // namespace engine
