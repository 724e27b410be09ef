#include "shell/gameIncludeManager.h"

namespace shell {

std::shared_ptr<GameModule> GameIncludeManager::includeGameFile(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  const GamePackageFactory* factory = packages_.find(getGameFolder());
  if (!factory) return nullptr;
  auto module = (*factory)(name, shell_);
  if (module) loaded_[name] = module;
  return module;
}

}  // namespace shell
