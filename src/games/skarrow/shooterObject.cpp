/*
 * Supplies the callback that turns a target point into a bullet: it takes the direction from the
 * plane, creates and registers the bullet, starts the recoil and announces the shot.
 */
#include "games/skarrow/shooterObject.h"

#include "games/skarrow/bulletObject.h"
#include "games/skarrow/gameEvent.h"
#include "games/skarrow/planeObject.h"
#include "games/skarrow/vectorMath.h"

namespace skarrow {

std::shared_ptr<Shooter> ShooterObject::createShooter(Board& board, const PlanePtr& plane,
                                                      const engine::DisplayObjectPtr&) {
  auto shooter = std::make_shared<Shooter>();
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  std::weak_ptr<Plane> weakPlane = plane;
  shooter->shoot = [this, weakBoard, weakPlane](engine::Point target) {
    auto b = weakBoard.lock();
    auto p = weakPlane.lock();
    // The callback can outlive the board and the plane, so their state is checked at every shot.
    if (!b || !p || !b->isActive || !b->exists()) return;
    Vector direction = VectorMath::newVector(target.x - p->group->x, target.y - p->group->y);
    // A target exactly on the plane gives no direction, and normalising would leave the vector
    // zero; such a shot goes straight up.
    if (direction.magnitude() == 0) direction = VectorMath::up;
    direction.normalize();
    auto bullet = bulletObject_->createBullet(*b, *p, direction);
    b->bullets.push_back(bullet);
    bullet->group->toBack();
    planeObject_->animateShot(*p);
    gameEvent_->dispatchGame("shoot", b.get());
  };
  return shooter;
}

void ShooterObject::link() { resolve(bulletObject_, planeObject_, gameEvent_); }

}  // namespace skarrow
