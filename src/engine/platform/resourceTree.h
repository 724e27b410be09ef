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

// `executableDir` is the folder of the running executable, `buildTree` the build folder and
// `buildResources` its generated tree. Only an executable inside `buildTree` falls back to
// `buildResources`, so a moved or installed copy never reads a build folder by accident.
ResourceLookup locateResources(const std::string& overrideFolder, const std::string& product,
                               const std::string& executableDir, const std::string& buildTree,
                               const std::string& buildResources);

// The folder of the running executable (empty when the platform cannot tell).
std::string executableFolder();

// The first of `required` (paths relative to `folder`) that is not a readable file there;
// empty when all are.
std::string firstMissingResource(const std::string& folder, const std::vector<std::string>& required);

}  // namespace engine
