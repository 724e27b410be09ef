// The frame listener registry: every per-frame function of a game is registered here under a
// label, so that the end of a game can remove them all at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "games/skarrow/gameContext.h"

namespace skarrow {

struct RuntimeListener {
  std::string eventName;  // "enterFrame": every frame
  std::string label;
  int id = 0;  // the engine's frame listener
};
using RuntimeListenerPtr = std::shared_ptr<RuntimeListener>;

class ListenerManager : public PackageModule {
 public:
  static constexpr const char* kName = "listenerManager";
  using PackageModule::PackageModule;
  ~ListenerManager() override;

  // Registers the function for the engine event (every frame when absent); the label is the
  // current time when absent.
  RuntimeListenerPtr addRuntimeListener(const std::optional<std::string>& eventName, std::function<void()> fn,
                                        const std::optional<std::string>& label = std::nullopt);
  // Unregisters one record (a listener whose board has gone away).
  void removeRuntimeListener(const RuntimeListenerPtr& record);
  // Unregisters every kept record, logging each label, and empties the list.
  void removeAllRunTimeListeners();

  const std::vector<RuntimeListenerPtr>& listeners() const { return listeners_; }

 private:
  std::vector<RuntimeListenerPtr> listeners_;
};

}  // namespace skarrow
