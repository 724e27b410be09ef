// The game-package resolver. Packages register by folder name ("game_quorrel"); a module of the
// package is made the first time it is asked for and the same object is returned afterwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace shell {

class Shell;

// A module of a game package. The shell only knows this base; the frame and event interfaces
// it calls are declared in gameInterfaces.h.
class GameModule {
 public:
  virtual ~GameModule() = default;
};

// Makes a package's module by its dotted name ("gameMain", "classes.boardManager"); null for a
// name the package does not have.
using GamePackageFactory = std::function<std::shared_ptr<GameModule>(const std::string& name, Shell& shell)>;

class GameIncludeManager {
 public:
  GameIncludeManager(Shell& shell, std::string gameId) : shell_(shell), gameId_(std::move(gameId)) {}

  // Game packages linked into this executable.
  static void registerPackage(const std::string& folder, GamePackageFactory factory);
  static bool hasPackage(const std::string& folder);

  const std::string& getCurrentGameId() const { return gameId_; }
  std::string getGameFolder() const { return "game_" + gameId_; }
  std::shared_ptr<GameModule> includeGameFile(const std::string& name);

  template <typename T>
  std::shared_ptr<T> include(const std::string& name) {
    return std::dynamic_pointer_cast<T>(includeGameFile(name));
  }

 private:
  static std::map<std::string, GamePackageFactory>& registry();
  Shell& shell_;
  std::string gameId_;
  std::map<std::string, std::shared_ptr<GameModule>> loaded_;
};

}  // namespace shell
