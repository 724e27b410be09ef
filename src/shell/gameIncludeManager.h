// The game-package resolver. Packages register by folder name ("game_quorrel"); a module of the
// package is made the first time it is asked for and the same object is returned afterwards.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace shell {

class Shell;
class GameHost;

// A module of a game package. The shell only knows this base; the frame and event interfaces
// it calls are declared in gameInterfaces.h.
class GameModule {
 public:
  virtual ~GameModule() = default;
};

// Makes a package's module by its dotted name ("gameMain", "classes.boardManager"); null for a
// name the package does not have. `host` is all the module may use of the shell.
using GamePackageFactory = std::function<std::shared_ptr<GameModule>(const std::string& name, GameHost& host)>;

// The game packages a program offers, by folder name. Each executable fills one with its own
// package and hands it to the shell, which keeps it for its life.
class GamePackages {
 public:
  void add(const std::string& folder, GamePackageFactory factory) { factories_[folder] = std::move(factory); }
  bool has(const std::string& folder) const { return factories_.count(folder) > 0; }
  // Null for a folder no package was added under.
  const GamePackageFactory* find(const std::string& folder) const {
    auto it = factories_.find(folder);
    return it == factories_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, GamePackageFactory> factories_;
};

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
