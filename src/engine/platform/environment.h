// What the application runs on. Desktop builds play the engine's simulator unless told they
// are a device; the platform name can be set so that tests take a phone's code paths.
#pragma once

#include <string>

namespace engine {

struct Environment {
  std::string platformName = "Linux";     // "Android", "iOS", ...
  std::string environment = "simulator";  // or "device"
  bool isSimulator() const { return environment == "simulator"; }
};

}  // namespace engine
