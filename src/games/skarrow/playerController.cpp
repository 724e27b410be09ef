/*
 * Covers the screen with an invisible rectangle and turns the start of each touch on it into a
 * call of the shooter's callback, aimed by shotTarget.
 */
#include "games/skarrow/playerController.h"

#include "games/skarrow/gameSettings.h"
#include "games/skarrow/shooterObject.h"

namespace skarrow {

engine::Point PlayerController::shotTarget(double x, double y) const {
  const auto& s = settings_;
  engine::Point target{x, y};
  // With the lock on and a threshold of 600, a touch at y = 700 aims at 600; one at 200 stays only
  // if direct shots are accepted, else it becomes 600 too.
  if (s.lockYPos && (!s.acceptDirectShotsAboveLockedYPos || y > s.lockYShotPosThreshold))
    target.y = s.lockYShotPosThreshold;
  return target;
}

engine::DisplayObjectPtr PlayerController::createPlayerController(Board& board, const PlanePtr&,
                                                                  const std::shared_ptr<Shooter>& shooter,
                                                                  const engine::DisplayObjectPtr&) {
  const auto& vu = host_.layout();
  auto group = engine::newGroup(board.groupObject);
  group->name = "touchSurface";
  auto surface = engine::newRect(group, vu.centerX(), vu.centerY(), vu.screenWidth(), vu.screenHeight());
  host_.layout().fillScreenKept(surface);
  surface->alpha = 0;
  // Needed because the surface has alpha 0 and must still receive touches.
  surface->isHitTestable = true;
  std::weak_ptr<Shooter> weakShooter = shooter;
  surface->addTouchListener([this, weakShooter](const engine::TouchEvent& event) {
    if (event.phase == engine::TouchEvent::Phase::Began) {
      if (auto s = weakShooter.lock()) s->shoot(shotTarget(event.x, event.y));
    }
    return true;
  });
  return group;
}

}  // namespace skarrow
