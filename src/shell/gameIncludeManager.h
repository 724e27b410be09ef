// The game-package resolver. Packages register by folder name ("game_quorrel"); a module of the
// package is made the first time it is asked for and the same object is returned afterwards.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "shell/gameApi/gameModule.h"

namespace shell {

class Shell;

class GameIncludeManager {
 public:
  // `packages` must outlive the resolver (the shell owns both).
  GameIncludeManager(Shell& shell, const GamePackages& packages, std::string gameId);
  ~GameIncludeManager();

  const std::string& getCurrentGameId() const { return gameId_; }
  std::string getGameFolder() const { return "game_" + gameId_; }
  std::shared_ptr<GameModule> includeGameFile(const std::string& name);

  template <typename T>
  std::shared_ptr<T> include(const std::string& name) {
    return std::dynamic_pointer_cast<T>(includeGameFile(name));
  }

 private:
  Shell& shell_;
  const GamePackages& packages_;
  std::string gameId_;
  // Made with the first module, when every manager it hands on exists; declared before the
  // modules so that they go first.
  std::unique_ptr<GameHost> host_;
  std::map<std::string, std::shared_ptr<GameModule>> loaded_;
};

}  // namespace shell
