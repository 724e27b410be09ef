// What a screen's group offers, kept by the group: the operations the button actions made in it
// run (the main menu's `hideButtons`, the game-over screen's `stopTimer`) and what the screen
// does when an overlay covers it. An entry is good only while its group lives.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/display/displayObject.h"

namespace shell {

struct ScreenOps {
  std::function<void()> hideButtons;
  std::function<void()> stopTimer;
  // An overlay has faded in over the screen (true) or begins to fade out (false): a screen with
  // animation of its own that nobody sees under the backdrop holds it meanwhile.
  std::function<void(bool covered)> covered;
};

class ScreenOpsTable {
 public:
  // Attaches the operations to a group, replacing any it had; nothing for no group.
  void set(const engine::DisplayObjectPtr& group, ScreenOps ops) {
    if (group) entries_[group.get()] = Entry{group, std::move(ops)};
  }
  // The operations of the group, or null when it has none (or is gone).
  const ScreenOps* find(const engine::DisplayObject* group) const {
    auto it = entries_.find(group);
    if (it == entries_.end() || it->second.group.expired()) return nullptr;
    return &it->second.ops;
  }
  // Forgets the entries whose group has gone.
  void dropGone() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.group.expired()) it = entries_.erase(it);
      else ++it;
    }
  }

 private:
  struct Entry {
    std::weak_ptr<engine::DisplayObject> group;
    ScreenOps ops;
  };
  std::map<const engine::DisplayObject*, Entry> entries_;
};

}  // namespace shell
