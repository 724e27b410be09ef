/*
 * Finds the package's factory by folder, makes modules with it on request and keeps them for later
 * requests.
 */
#include "shell/gameIncludeManager.h"

#include "shell/gameApi/gameHost.h"

namespace shell {

GameIncludeManager::GameIncludeManager(Shell& shell, const GamePackages& packages, std::string gameId)
    : shell_(shell), packages_(packages), gameId_(std::move(gameId)) {}

// Defined here because unique_ptr needs the complete GameHost to delete it.
GameIncludeManager::~GameIncludeManager() = default;

std::shared_ptr<GameModule> GameIncludeManager::includeGameFile(const std::string& name) {
  if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
  const GamePackageFactory* factory = packages_.find(getGameFolder());
  if (!factory) return nullptr;
  if (!host_) host_ = std::make_unique<GameHost>(shell_, *this);
  auto module = (*factory)(name, *host_);
  // A null result is not kept, so that name asks the factory again.
  if (module) loaded_[name] = module;
  return module;
}

}  // namespace shell
