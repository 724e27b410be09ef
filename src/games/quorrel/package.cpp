#include "games/quorrel/package.h"

#include "shell/gameIncludeManager.h"

namespace quorrel {

namespace {

// Makes the package's modules by name. The frame and its classes register here as they land.
std::shared_ptr<shell::GameModule> makeModule(const std::string& name, shell::Shell& shell) {
  (void)name;
  (void)shell;
  return nullptr;
}

}  // namespace

void registerPackage() { shell::GameIncludeManager::registerPackage("game_quorrel", makeModule); }

}  // namespace quorrel
