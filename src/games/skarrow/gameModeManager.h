// Applies a mode: every field of its record is written over the loaded settings.
#pragma once

#include <optional>
#include <string>

#include "games/skarrow/gameContext.h"

namespace skarrow {

class GameModeManager : public PackageModule {
 public:
  static constexpr const char* kName = "gameModeManager";
  using PackageModule::PackageModule;

  void set(const std::optional<std::string>& mode);
  const std::string& get() const { return mode_; }

 private:
  std::string mode_ = "regular";
};

}  // namespace skarrow
