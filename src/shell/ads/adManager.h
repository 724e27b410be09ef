// The ad provider core: picks the provider of each ad kind (the test provider in the simulator,
// otherwise the product's adProviders), forwards load / isLoaded / show to it, and routes the
// providers' outcomes to the rewarded video manager.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/ads/adProvider.h"

namespace shell {

class Shell;

class AdManager {
 public:
  static constexpr const char* kRewardedVideo = "rewardedVideo";

  explicit AdManager(Shell& shell);
  ~AdManager();

  // Loads every provider that is to be used and initialises it.
  void init();

  struct ProviderRef {
    AdProvider* provider = nullptr;
    std::string name;
  };
  ProviderRef getProvider(const std::string& adKind) const;
  AdProvider* providerNamed(const std::string& name) const;

  void loadRewardedVideo(const std::string& placement);
  bool isRewardedVideoLoaded(const std::string& placement);
  void showRewardedVideo(const std::string& placement);

  // An outcome from a provider: "watched" completes, every other status fails.
  void rewardedEvent(const std::string& provider, const std::string& placement, const std::string& status,
                     const nlohmann::json& rawEvent = nullptr);
  // Every plug-in event, to analytics. Absent parts are reported as "nil".
  void trackAdEvent(const std::optional<std::string>& adType, const std::optional<std::string>& provider,
                    const std::optional<std::string>& placement, const std::optional<std::string>& phase);

 private:
  std::unique_ptr<AdProvider> makeProvider(const std::string& name);

  Shell& shell_;
  std::map<std::string, std::unique_ptr<AdProvider>> providers_;
};

}  // namespace shell
