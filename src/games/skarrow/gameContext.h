// How the flying game's modules reach each other: through the game-package resolver, by the
// name each module class declares as kName. A module is made on its first request and shared.
#pragma once

#include <memory>

#include "shell/shell.h"

namespace skarrow {

template <typename T>
T& packageModule(shell::Shell& shell) {
  return *shell.gameIncludeManager->include<T>(T::kName);
}

// Base of every module of the package: keeps the shell and finds the other modules.
class PackageModule : public shell::GameModule {
 public:
  explicit PackageModule(shell::Shell& shell) : shell_(shell) {}
  shell::Shell& shell() const { return shell_; }

 protected:
  template <typename T>
  T& get() const {
    return packageModule<T>(shell_);
  }
  shell::Shell& shell_;
};

}  // namespace skarrow
