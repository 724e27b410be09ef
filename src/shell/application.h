// The command line and the run of one product: parses the options, makes the runtime (a window
// on the real clock, or headless on the virtual clock with a script), starts the shell and runs
// until the window closes or the script ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/buildFlags.h"
#include "shell/gameIncludeManager.h"
#include "shell/productConfig.h"

namespace shell {

struct CommandLine {
  BuildFlags flags;
  std::string documentsDir, resourcesDir, scriptPath;
  int windowWidth = 375, windowHeight = 667;
  bool fullscreen = false, device = false, headless = false;
  std::optional<double> now;
  std::optional<uint64_t> seed;
  bool help = false, version = false;
};

// Parses argv over the product's flags. On a bad option returns nullopt with `error` set.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, const BuildFlags& product,
                                            std::string& error);
std::string usageText(const std::string& program);
// The usage line, one line per option, the keys and how to quit; `product` names the installed
// resource folder, `dataFolder` where progress is kept by default.
std::string helpText(const std::string& program, const std::string& product, const std::string& dataFolder);
// The files without which a product cannot start, relative to its resource tree.
std::vector<std::string> requiredResources(const BuildFlags& flags, const ProductConfig& config);

// The whole program: returns the exit code (2 for a bad option or script line, 1 when the
// resource tree is missing or incomplete or no window can be opened). `title` is the product's
// display name; its lower-case form names the executable's installed resource folder and its
// screenshots. `packages` holds the game package of the product (the executable links only its
// own).
int runApplication(int argc, char** argv, const BuildFlags& product, const std::string& title, GamePackages packages);

}  // namespace shell
