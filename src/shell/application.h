// The command line and the run of one product: parses the options, makes the runtime (a window
// on the real clock, or headless on the virtual clock with a script), starts the shell and runs
// until the window closes or the script ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/buildFlags.h"
#include "shell/gameIncludeManager.h"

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

// The whole program: returns the exit code (2 for a bad option or script line). `packages` holds
// the game package of the product (the executable links only its own).
int runApplication(int argc, char** argv, const BuildFlags& product, const std::string& title,
                   GamePackages packages);

}  // namespace shell
