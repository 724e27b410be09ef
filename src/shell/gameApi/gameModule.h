// A module of a game package as the shell knows it, and the table of the packages a program
// offers. The shell makes a package's modules through the factory a package adds here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace shell {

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

}  // namespace shell
