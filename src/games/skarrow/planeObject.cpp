/*
 * Builds the player's plane as nested groups, so that separate motions can overlap: the outer
 * group carries the start flight, the death shrink and the sensor body, the middle one the kick of
 * a shot, and the picture and trails inside it the idle sway. createPlane hooks up the collision
 * callback and starts the sway, which then re-arms itself by timer. Both hold the board and the
 * plane weakly and do nothing once either is gone. A dangerous hit goes to the board manager's
 * die, unless the plane is invincible or debug god mode turns it into a short blackout.
 */
#include "games/skarrow/planeObject.h"

#include <cmath>

#include "games/skarrow/backgroundManager.h"
#include "games/skarrow/boardManager.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/gameUtils.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

using engine::Easing;
using engine::Prop;

PlanePtr PlaneObject::createPlane(Board& board) {
  const auto& s = settings_;
  auto& utils = *gameUtils_;
  auto plane = std::make_shared<Plane>();
  // The nesting decides what moves with what: the recoil shifts only the middle group, so the
  // outer group, and with it the body bound to it, keeps its place.
  plane->group = engine::newGroup(board.physicsGroup);
  plane->group->name = "plane";
  plane->recoilGroup = engine::newGroup(plane->group);
  plane->bodyGroup = engine::newGroup(plane->recoilGroup);

  // The trails lie behind the picture; they are made first.
  plane->streamOne = utils.newImageRect(plane->bodyGroup, "plane_stream", 480 * s.planeScale, 480 * s.planeScale);
  plane->streamTwo = utils.newImageRect(plane->bodyGroup, "plane_stream", 320 * s.planeScale, 480 * s.planeScale);
  plane->image = utils.newImageRect(plane->bodyGroup, "plane", 320 * s.planeScale, 380 * s.planeScale);
  plane->image->name = "planeImage";
  // Anchored at its bottom edge and set half its height down, the picture is centred on the
  // group's origin: a height of 380 spans -190 to 190.
  plane->image->anchorY = 1;
  const double h = plane->image->height;
  plane->image->y = h / 2;
  // The sway measures its offsets from this rest height, so they don't add up from one swing to
  // the next.
  plane->yy = plane->image->y;
  // Both trails hang from the picture's bottom edge.
  for (const auto& stream : {plane->streamOne, plane->streamTwo}) {
    stream->anchorY = 0;
    stream->y = h / 2;
    stream->alpha = 0.5;
  }

  // A sensor triangle a little inside the picture: nose up, tail corners down. Box2D makes no
  // contact between two bodies that are both static or kinematic, and walls are static: the
  // sensor is a dynamic body without gravity that never sleeps, so that it meets walls too. As a
  // sensor it pushes nothing and nothing pushes it; its place comes from its tweens.
  const double w = std::floor(plane->image->width * 0.5 * 0.8);
  // Half the height, cut to 80 percent: 380 gives 152, so the nose is at -152 and the tail corners
  // at 152.
  const double hh = std::floor(h * 0.5 * 0.8);
  BodyOptions body;
  body.bodyType = b2_dynamicBody;
  body.gravityScale = 0;
  body.allowSleep = false;
  body.shape = BodyOptions::Shape::Polygon;
  body.points = {{0, -hh}, {w, hh}, {-w, hh}};
  body.isSensor = true;
  plane->body = physicsModule_->world.addBody(plane->group, body);
  plane->body->isPlane = true;
  plane->body->type = "plane";
  plane->invincible = false;

  // The plane holds its body and the body holds this callback, so a strong capture of the plane
  // would be a cycle that keeps it alive for good.
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  std::weak_ptr<Plane> weakPlane = plane;
  plane->body->onCollision = [this, weakBoard, weakPlane](PhysicsBody& other, engine::Point) {
    onCollision(weakBoard, weakPlane, other);
  };
  board.plane = plane;
  sway(weakBoard, weakPlane);
  return plane;
}

// The order of the tests matters: an inactive board or an invincible plane ends the matter before
// the other body is looked at.
void PlaneObject::onCollision(const std::weak_ptr<Board>& weakBoard, const std::weak_ptr<Plane>& weakPlane,
                              PhysicsBody& other) {
  auto board = weakBoard.lock();
  auto plane = weakPlane.lock();
  if (!board || !plane || !board->isActive || plane->invincible) return;
  // The mark is optional: a body that never set it compares unequal to true and does no harm, just
  // like one set to false.
  if (other.isDangerous != true) return;
  const auto& s = settings_;
  if (other.type == "bullet" && !s.bulletKills) return;
  if (s.debugMode && s.godMode) {
    host_.log("game", "Die!");
    // Set before the fade begins, so that further hits return at the top and can't start a second
    // blackout while this one runs.
    setPlaneInvincibility(*board, *plane, true);
    auto& tnt = host_.registry();
    tnt.newTransition("godModeOut", plane->group, {.time = 250, .to = {{Prop::Alpha, 0}}});
    // The plane stays untouchable for these 2000 ms and becomes vulnerable again as the fade back
    // in starts, not when it ends.
    tnt.newTimer("godModeTimer", 2000, [this, weakBoard, weakPlane] {
      auto b = weakBoard.lock();
      auto p = weakPlane.lock();
      if (!b || !p) return;
      host_.registry().newTransition("godModeIn", p->group, {.time = 250, .to = {{Prop::Alpha, 1}}});
      setPlaneInvincibility(*b, *p, false);
    });
    return;
  }
  boardManager_->die(*board, *plane);
}

// Plays one swing of the idle animation and schedules the next. Returning early also skips the
// timer at the end, so the sway stops for good once the plane has left its parent or the board is
// removed.
void PlaneObject::sway(const std::weak_ptr<Board>& weakBoard, const std::weak_ptr<Plane>& weakPlane) {
  auto board = weakBoard.lock();
  auto plane = weakPlane.lock();
  if (!board || !plane || !plane->group || board->removed) return;
  if (!plane->group->parent()) return;
  auto& random = host_.random();
  auto& speed = *speedManager_;
  // The random factor runs from 1.0 to 2.0 in tenths: a scaled time of 300 ms gives swings of 300
  // to 600 ms.
  const double t =
      speed.getTransitionSpeed(settings_.planeAnimationTime) * static_cast<double>(random.range(10, 20)) * 0.1;
  double one, two;
  if (plane->firstSway) {
    one = 1, two = 2;
  } else {
    // Every other swing narrows the trails, the first to 0.2 to 0.5 and the second to 0.1 to 0.25
    // of its width; the swings between bring them back to 1 and 2.
    one = static_cast<double>(random.range(2, 5)) * 0.1;
    two = static_cast<double>(random.range(2, 5)) * 0.05;
  }
  plane->firstSway = !plane->firstSway;
  auto& tnt = host_.registry();
  tnt.newTransition("slipStreamOne", plane->streamOne,
                    {.time = t, .easing = Easing::InOutQuad, .to = {{Prop::XScale, one}}}, true);
  tnt.newTransition("slipStreamTwo", plane->streamTwo,
                    {.time = t, .easing = Easing::InOutQuad, .to = {{Prop::XScale, two}}}, true);
  tnt.newTransition("planeRotation", plane->image,
                    {.time = t,
                     .easing = Easing::InOutQuad,
                     .to = {{Prop::Y, plane->yy - static_cast<double>(random.range(1, 5))},
                            {Prop::Rotation, static_cast<double>(random.range(-3, 3))},
                            {Prop::XScale, random.range(1, 2) == 1 ? 1.1 : 1.2}}},
                    true);
  // Uses the same time as the three transitions, so the next swing is due as they end.
  tnt.newTimer(
      "planeAniTimer", t, [this, weakBoard, weakPlane] { sway(weakBoard, weakPlane); }, 1, true);
}

// Both halves of an earlier recoil are cancelled first; in quick fire an old pop-back would
// otherwise pull against the new kick.
void PlaneObject::animateShot(Plane& plane) {
  auto& tnt = host_.registry();
  if (plane.recoilOut) tnt.cancelTransition(plane.recoilOut);
  if (plane.recoilBack) tnt.cancelTransition(plane.recoilBack);
  // Half the pop time for the kick and twelve times that for the return: 100 ms gives 50 ms out
  // and 600 ms back.
  const double t = std::floor(speedManager_->getTransitionSpeed(settings_.planePopAnimationTime) * 0.5);
  std::weak_ptr<engine::DisplayObject> weakRecoil = plane.recoilGroup;
  Plane* p = &plane;
  std::weak_ptr<engine::DisplayObject> weakPlaneGroup = plane.group;
  plane.recoilOut = tnt.newTransition("animateShotPlane", plane.recoilGroup,
                                      {.time = t,
                                       .easing = Easing::OutQuad,
                                       .to = {{Prop::Y, 6}},
                                       .onComplete = [this, weakRecoil, weakPlaneGroup, p, t] {
                                         auto recoil = weakRecoil.lock();
                                         if (!recoil || !weakPlaneGroup.lock()) return;
                                         p->recoilBack = host_.registry().newTransition(
                                             "animateShotPlanePopBack", recoil,
                                             {.time = 12 * t, .easing = Easing::OutBack, .to = {{Prop::Y, 0}}});
                                       }});
}

// A given time is used as it stands, while the default is the death time scaled by the speed
// factor, for "start" as well. Any other kind does nothing and never calls onComplete.
void PlaneObject::animatePlane(Board& board, Plane& plane, const std::string& kind, std::optional<double> time,
                               std::function<void()> onComplete) {
  const auto& s = settings_;
  const double t = time ? *time : speedManager_->getTransitionSpeed(s.deathAnimationTime);
  auto& tnt = host_.registry();
  if (kind == "start") {
    tnt.newTransition("inAnimationPlane", plane.group,
                      {.time = t,
                       .easing = Easing::OutBack,
                       .to = {{Prop::Y, host_.layout().centerY() + 150}},
                       .onComplete = std::move(onComplete)});
  } else if (kind == "die") {
    // The parts are shares of one time: with t = 1000 the flash gets 300 ms, the shrink 250 and
    // the explosion 2000, so onComplete runs while the explosion is still playing.
    backgroundManager_->screenFlash(board, 0.3 * t);
    tnt.newTransition("planeAnimationOut", plane.group,
                      {.time = 0.25 * t,
                       .easing = Easing::OutQuad,
                       .to = {{Prop::XScale, 0.25}, {Prop::YScale, 0.25}, {Prop::Alpha, 0}},
                       .onComplete = std::move(onComplete)});
    // Added to the board's group, not the plane's, so it doesn't shrink and fade along with the
    // plane.
    gameUtils_->createExplosion(board.groupObject, {.x = plane.group->x, .y = plane.group->y, .animationTime = 2 * t});
  }
}

void PlaneObject::setPlaneInvincibility(Board&, Plane& plane, bool invincible) { plane.invincible = invincible; }

void PlaneObject::link() { resolve(gameUtils_, physicsModule_, boardManager_, speedManager_, backgroundManager_); }

}  // namespace skarrow
