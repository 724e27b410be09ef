/*
 * Hands per-frame functions to the host and keeps a record of each, shared with the caller, so
 * that they can be withdrawn singly or together. An id of 0 marks a record with no function at the
 * host.
 */
#include "games/skarrow/listenerManager.h"

#include <algorithm>

namespace skarrow {

ListenerManager::~ListenerManager() {
  for (const auto& record : listeners_) host_.removeFrameListener(record->id);
}

RuntimeListenerPtr ListenerManager::addRuntimeListener(const std::optional<std::string>& eventName,
                                                       std::function<void()> fn,
                                                       const std::optional<std::string>& label) {
  auto record = std::make_shared<RuntimeListener>();
  record->eventName = eventName.value_or("enterFrame");
  record->label = label ? *label : shell::numberText(host_.now());
  // The engine has one frame event; other event names have no source here and never fire.
  if (record->eventName == "enterFrame") record->id = host_.addFrameListener([fn = std::move(fn)](double) { fn(); });
  listeners_.push_back(record);
  return record;
}

// Clearing the id makes a second removal of the same record harmless.
void ListenerManager::removeRuntimeListener(const RuntimeListenerPtr& record) {
  if (!record) return;
  if (record->id) host_.removeFrameListener(record->id);
  record->id = 0;
  std::erase(listeners_, record);
}

void ListenerManager::removeAllRunTimeListeners() {
  // The list is taken over first, so the loop walks its own copy and listeners_ is already empty
  // while the host is called.
  auto records = std::move(listeners_);
  listeners_.clear();
  for (const auto& record : records) {
    if (record->id) host_.removeFrameListener(record->id);
    record->id = 0;
    host_.log("game", "Removed listener", record->label);
  }
}

}  // namespace skarrow
