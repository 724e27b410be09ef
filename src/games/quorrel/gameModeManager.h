// Applies the build's mode: every field of the mode's record is written over the settings record
// that is already loaded.
#pragma once

#include <optional>
#include <string>

#include "games/quorrel/gameContext.h"

namespace quorrel {

class GameModeManager : public PackageModule {
 public:
  static constexpr const char* kName = "gameModeManager";
  using PackageModule::PackageModule;

  // Records the mode (absent = "regular") and lays its record over the loaded settings. A second
  // call keeps the fields of the first mode that the second does not name.
  void set(const std::optional<std::string>& mode);
  const std::string& get() const { return mode_; }

 private:
  std::string mode_ = "regular";
};

}  // namespace quorrel
