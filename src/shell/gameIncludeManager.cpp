#include "shell/gameIncludeManager.h"

namespace shell {

std::map<std::string, GamePackageFactory>& GameIncludeManager::registry() {
  static std::map<std::string, GamePackageFactory> packages;
  return packages;
}

void GameIncludeManager::registerPackage(const std::string& folder, GamePackageFactory factory) {
  registry()[folder] = std::move(factory);
}

bool GameIncludeManager::hasPackage(const std::string& folder) { return registry().count(folder) > 0; }

std::shared_ptr<GameModule> GameIncludeManager::includeGameFile(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  auto pkg = registry().find(getGameFolder());
  if (pkg == registry().end()) return nullptr;
  auto module = pkg->second(name, shell_);
  if (module) loaded_[name] = module;
  return module;
}

}  // namespace shell
