// The records of the timer and transition registry: what a caller keeps to cancel what it
// started. The registry (shell/tntManager.h) makes them; a game package receives them from its
// host.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/scheduler.h"
#include "engine/display/displayObject.h"

namespace shell {

struct TimerRecord {
  std::string id;
  engine::TimerHandle timer;
};
struct TransitionRecord {
  std::string id;
  std::weak_ptr<engine::DisplayObject> target;
  engine::TweenHandle transition;
};
using TimerRecordPtr = std::shared_ptr<TimerRecord>;
using TransitionRecordPtr = std::shared_ptr<TransitionRecord>;

}  // namespace shell
