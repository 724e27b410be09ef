// What an ad provider offers the ad manager. The ad kind used by the game is "rewardedVideo".
// Loading is asynchronous (success shows through isLoaded); the outcome of a shown ad arrives
// later through the ad manager's rewardedEvent.
#pragma once

#include <string>

namespace shell {

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual void init() = 0;
  virtual void load(const std::string& adKind, const std::string& placement) = 0;
  virtual bool isLoaded(const std::string& adKind, const std::string& placement) = 0;
  virtual void show(const std::string& adKind, const std::string& placement) = 0;
};

}  // namespace shell
