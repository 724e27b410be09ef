/*
 * Makes bullets, each a display group with a dynamic physics body, and handles what happens when
 * they hit. The body's isDangerous carries the state: false while the bullet flies, true once it
 * has hit something dangerous, after which further hits are ignored. A hit on an obstacle stops
 * the bullet in onHit and pins it in stick, which runs from a short timer. Callbacks and timers
 * hold weak pointers to board and bullet, so each of them checks that both still exist.
 */
#include "games/skarrow/bulletObject.h"

#include "games/skarrow/gameEvent.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/gameUtils.h"
#include "games/skarrow/levelBlock.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

using engine::Easing;
using engine::Prop;

// The direction is multiplied by the bullet speed as it is, so its length matters: at speed 1250,
// (0.6, -0.8) gives a velocity of (750, -1000). The bullet record is not stored here; the caller
// has to keep the returned pointer, or the collision callback finds nothing to work on.
BulletPtr BulletObject::createBullet(Board& board, Plane& plane, const Vector& direction) {
  const auto& s = settings_;
  auto& utils = *gameUtils_;
  auto& speed = *speedManager_;
  auto& tnt = host_.registry();
  auto bullet = std::make_shared<Bullet>();
  bullet->group = engine::newGroup();
  bullet->group->name = "bullet";
  bullet->inner = engine::newGroup(bullet->group);
  bullet->image = utils.newImageRect(bullet->inner, "bullet", 160 * s.bulletScale, 320 * s.bulletScale);
  // This second image exists only when bulletKills is set, so onHit tests the pointer before it
  // swaps the two.
  if (s.bulletKills)
    bullet->dangerousImage =
        utils.newImageRect(bullet->inner, "bullet_dangerous", 160 * s.bulletScale, 320 * s.bulletScale, 0, 0, 0);

  const double planeHeight = plane.image ? plane.image->height : 0;
  bullet->group->x = plane.group->x;
  // Places the bullet relative to the top of the plane: a plane at y 700 that is 100 tall, with a
  // bullet 80 tall, gives 700 - 50 + 80 = 730. A plane without an image counts as having no
  // height.
  bullet->group->y = plane.group->y - planeHeight / 2 + bullet->inner->localHeight();

  // The turn: the clockwise angle from straight up, taken to the left as a negative angle.
  double angle = VectorMath::getAngle(VectorMath::up, direction);
  // For example 270 becomes -90, so the bullet takes the short way round; exactly 180 is left
  // alone.
  if (angle > 180) angle -= 360;
  const double delay = speed.getTransitionSpeed(s.bulletRotationTimeDelay);
  tnt.newTransition(
      "bulletRotation", bullet->group,
      {.time = speed.getTransitionSpeed(s.bulletRotationTime), .delay = delay, .to = {{Prop::Rotation, angle}}});
  // The bullet starts at double length and springs back to normal. The handle is kept so that
  // stick can end this animation early.
  bullet->inner->yScale = 2;
  bullet->stretch = tnt.newTransition("bulletShootAnimation", bullet->inner,
                                      {.time = speed.getTransitionSpeed(s.bulletShootAnimationTime),
                                       .delay = delay,
                                       .easing = Easing::OutBack,
                                       .to = {{Prop::YScale, 1}}});

  board.physicsGroup->insert(bullet->group);
  // The bullet was just inserted after the plane; this brings the plane back above it, so the shot
  // comes out from underneath.
  plane.group->toFront();

  // The body takes the image's unstretched size, 40 by 80 at a scale of 0.25. Gravity is off so
  // the flight stays straight until onHit turns it on. isBullet asks Box2D for continuous
  // collision, without which a fast body could pass through a thin moving one between two steps.
  BodyOptions o;
  o.bodyType = b2_dynamicBody;
  o.width = bullet->image->width;
  o.height = bullet->image->height;
  o.bounce = 0;
  o.density = s.bulletDensity;
  o.linearDamping = 1;
  o.angularDamping = 1;
  o.gravityScale = 0;
  o.isBullet = true;
  // Bullets pass through one another: a new bullet must not ricochet off a stuck one and knock
  // what it sticks to about.
  o.category = kBulletCategory;
  // The complement is computed as an int, so it is cut back to Box2D's 16-bit mask. A category of
  // 4, for instance, would give 0xFFFB: everything except bullets.
  o.collidesWith = static_cast<uint16_t>(~kBulletCategory);
  bullet->body = physicsModule_->world.addBody(bullet->group, o);
  bullet->body->isDangerous = false;
  bullet->body->type = "bullet";
  const double v = speed.getBulletSpeed();
  bullet->body->setLinearVelocity(direction.x * v, direction.y * v);

  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  // The body owns its callbacks and the bullet owns the body, so a shared pointer in a callback
  // would form a cycle and neither would be freed. The raw self pointer is enough for the first
  // callback, which lives inside that same body.
  std::weak_ptr<Bullet> weakBullet = bullet;
  PhysicsBody* self = bullet->body.get();
  // Once onHit marks the bullet dangerous this test no longer matches, and obstacles become solid
  // to it.
  bullet->body->onPreCollision = [weakBoard, self](PhysicsBody& other) {
    auto b = weakBoard.lock();
    // A harmless bullet neither bounces off nor pushes an obstacle; the hit is still reported.
    if (b && b->isActive && !self->isOnTopOfScreen && self->isDangerous == false && other.type == "obstacle")
      return false;
    return true;
  };
  bullet->body->onCollision = [this, weakBoard, weakBullet](PhysicsBody& other, engine::Point contact) {
    onHit(weakBoard, weakBullet, other, contact);
  };
  return bullet;
}

void BulletObject::onHit(const std::weak_ptr<Board>& weakBoard, const std::weak_ptr<Bullet>& weakBullet,
                         PhysicsBody& other, engine::Point contact) {
  auto board = weakBoard.lock();
  auto bullet = weakBullet.lock();
  if (!board || !bullet || !bullet->body || !board->isActive) return;
  auto& me = *bullet->body;
  // isDangerous has three states, so the comparisons are explicit: the bullet must be exactly
  // false and the other body exactly true. A body that leaves it unset never triggers a hit.
  if (!other.isDangerous.has_value() || me.isOnTopOfScreen || me.isDangerous != false || other.isDangerous != true)
    return;
  const auto& s = settings_;
  auto& tnt = host_.registry();
  if (s.bulletKills && bullet->dangerousImage) {
    bullet->dangerousImage->alpha = 1;
    bullet->image->alpha = 0;
    // The ring grows from a radius of 3.2 to 32 while it fades, then removes itself. If the
    // board's group went first, the weak pointer is simply empty.
    auto ring = engine::newCircle(board->physicsGroup, bullet->group->x, bullet->group->y, 32);
    ring->alpha = 0.25;
    ring->xScale = ring->yScale = 0.1;
    std::weak_ptr<engine::DisplayObject> weakRing = ring;
    tnt.newTransition("impactCircle", ring,
                      {.time = 500,
                       .easing = Easing::OutQuad,
                       .to = {{Prop::XScale, 1}, {Prop::YScale, 1}, {Prop::Alpha, 0}},
                       .onComplete = [weakRing] {
                         if (auto r = weakRing.lock()) r->removeSelf();
                       }});
  }
  gameEvent_->dispatchGame("bulletHit", board.get());
  // Marks the bullet as spent, so this is its only counted hit. From here it falls; with anything
  // but an obstacle that is all that happens.
  me.isDangerous = true;
  me.setGravityScale(1);
  if (me.body) me.body->SetLinearDamping(1);
  if (other.type != "obstacle") return;

  me.setLinearVelocity(0, 0);
  other.isStill = false;
  // Its pending delayed behaviours are dropped with the checker.
  if (auto object = other.object.lock()) {
    // The body knows only its display object, so the level object that owns it is found by
    // comparing groups across the board's blocks.
    for (const auto& block : board->blocks)
      for (const auto& levelObject : block->objects)
        if (levelObject->group == object) levelBlock_->dropPendingBehaviours(*levelObject);
  }
  // The callback receives a plain reference, which cannot be held across a timer, so a weak
  // pointer is looked up through the world. If the object is gone it stays empty and stick
  // returns.
  std::weak_ptr<PhysicsBody> weakOther;
  if (auto object = other.object.lock()) weakOther = physicsModule_->world.bodyOf(object.get());
  // Box2D's world is locked during contact callbacks and refuses new joints, so the pinning waits
  // for a timer.
  tnt.newTimer("bulletTrigger", 1,
               [this, weakBoard, weakBullet, weakOther, contact] { stick(weakBoard, weakBullet, weakOther, contact); });
}

// Either body may have been destroyed during the wait, so everything is checked again. isActive is
// not required: a bullet that hit just before the plane died is still pinned while the board
// exists.
void BulletObject::stick(const std::weak_ptr<Board>& weakBoard, const std::weak_ptr<Bullet>& weakBullet,
                         const std::weak_ptr<PhysicsBody>& weakObstacle, engine::Point contact) {
  auto board = weakBoard.lock();
  auto bullet = weakBullet.lock();
  auto obstacle = weakObstacle.lock();
  if (!board || !bullet || !obstacle || !board->exists() || !bullet->body || !bullet->body->alive() ||
      !obstacle->alive())
    return;
  const auto& s = settings_;
  auto& speed = *speedManager_;
  auto& tnt = host_.registry();
  // Moves only the picture, not the body. It comes before restY is read, so the animation below
  // returns to the shifted position.
  bullet->image->y -= 6;
  physicsModule_->world.pivotJoint(bullet->body, obstacle, contact);
  if (bullet->stretch) tnt.cancelTransition(bullet->stretch);
  const double stick = speed.getTransitionSpeed(s.bulletStickAnimationTime);
  auto image = bullet->image;
  const double restY = image->y;
  std::weak_ptr<engine::DisplayObject> weakImage = image;
  // Squashes the image almost flat, then lets it spring back. Moving y up by half the height holds
  // the top end in place: with restY at -6 and a height of 80, the centre goes to -46. With stick
  // at 500 the squash takes 0.5 ms and the return 1000 ms.
  tnt.newTransition(
      "stuckAnimationBullet", image,
      {.time = stick * 0.001,
       .to = {{Prop::YScale, 0.001}, {Prop::Y, restY - image->height / 2}},
       .onComplete = [this, weakImage, restY, stick] {
         if (auto im = weakImage.lock())
           host_.registry().newTransition(
               "stuckAnimationBackBullet", im,
               {.time = 2 * stick, .easing = Easing::OutElastic, .to = {{Prop::YScale, 1}, {Prop::Y, restY}}});
       }});
}

void BulletObject::link() { resolve(gameUtils_, speedManager_, physicsModule_, gameEvent_, levelBlock_); }

}  // namespace skarrow
