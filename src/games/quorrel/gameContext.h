// How the package's modules reach each other and the shell: each module keeps the game host,
// the settings, and typed references to the modules it uses, resolved once when the package is
// made (a module is made on its first request and shared).
#pragma once

#include "games/common/packageKit.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

using games::packageModule;

// Base of the package's modules: the host, the settings with the mode laid over them (made
// before any of these modules), and the references each module resolves when the package is
// made.
class PackageModule : public games::PackageModule {
 public:
  explicit PackageModule(shell::GameHost& host)
      : games::PackageModule(host), settings_(packageModule<GameSettingsModule>(host).settings) {}

 protected:
  const GameSettings& settings_;
};

}  // namespace quorrel
