// The flying game's physics world: Box2D bodies bound to display objects.
//
// Content points are mapped to metres at 30 points per metre; velocities are given in points
// per second, rotations in degrees clockwise (y grows downwards, so Box2D's angle is clockwise
// on screen). Every frame: display objects that something else moved (a tween) carry their new
// place into their body, the world steps, and the bodies carry their places back. A body goes
// with its display object: once the object is gone or off the display, its body is destroyed.
// Collision callbacks run after the step, when the world may be changed again; the pre-solve
// callback runs inside the step and may only enable or disable the contact.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/display/displayObject.h"
#include "shell/gameApi/gameModule.h"

namespace skarrow {

struct PhysicsBody;
using PhysicsBodyPtr = std::shared_ptr<PhysicsBody>;

// The game's marks on a body, read by the other body's collision rules.
struct PhysicsBody {
  std::weak_ptr<engine::DisplayObject> object;
  b2Body* body = nullptr;
  std::optional<bool> isDangerous;
  std::string type;  // "obstacle", "bullet", "plane"
  bool isPlane = false;
  bool isStill = false;
  bool isOnTopOfScreen = false;
  // Called once a collision has begun (after the step), with the other body and the contact
  // point in content coordinates.
  std::function<void(PhysicsBody& other, engine::Point contact)> onCollision;
  // Called before a contact is resolved; return false to disable the contact.
  std::function<bool(PhysicsBody& other)> onPreCollision;

  bool alive() const { return body != nullptr; }
  // Velocity in points per second.
  void setLinearVelocity(double vx, double vy);
  engine::Point linearVelocity() const;
  void setGravityScale(double scale);
  void setSensor(bool sensor);
  bool isSensor() const;
  void applyTorque(double torque);
  void applyForce(double fx, double fy);

  // Last place written by the world, to notice moves made from outside.
  double syncedX = 0, syncedY = 0, syncedRotation = 0;
};

// The filter category of bullets (the default category is 0x0001).
constexpr uint16_t kBulletCategory = 0x0002;

struct BodyOptions {
  b2BodyType bodyType = b2_dynamicBody;
  enum class Shape { Rect, Circle, Polygon } shape = Shape::Rect;
  double width = 0, height = 0;       // rectangle
  double radius = 0;                  // circle
  std::vector<engine::Point> points;  // polygon, relative to the object's origin
  double density = 1;
  double friction = 0.3;
  double bounce = 0.2;
  bool isSensor = false;
  bool isBullet = false;  // continuous collision detection
  bool fixedRotation = false;
  bool allowSleep = true;
  // Collision filter: a body meets another only when each one's category is in the other's
  // `collidesWith`.
  uint16_t category = 0x0001;
  uint16_t collidesWith = 0xFFFF;
  double gravityScale = 1;
  double linearDamping = 0;
  double angularDamping = 0;
};

class PhysicsWorld : b2ContactListener {
 public:
  static constexpr double kPointsPerMetre = 30;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Gravity in metres per second squared, as a physics engine is usually set.
  void setGravity(double gx, double gy);
  engine::Point gravity() const;

  // A body at the object's current place; the object should already be in its layer.
  PhysicsBodyPtr addBody(const engine::DisplayObjectPtr& object, const BodyOptions& options);
  // Why no polygon body can be made of these corners (points, relative to the body), or nothing
  // when one can: the only place that decides which polygons the game takes. A polygon Box2D
  // cannot take is left out of a level (a body handed one anyway gets the corners' bounding box).
  static std::optional<std::string> polygonProblem(const std::vector<engine::Point>& corners);
  void removeBody(const PhysicsBodyPtr& body);
  // The bound body of an object, or null.
  PhysicsBodyPtr bodyOf(const engine::DisplayObject* object) const;

  // A pivot joint with limits enabled (both at 0): the bodies keep their angle to each other.
  b2Joint* pivotJoint(const PhysicsBodyPtr& a, const PhysicsBodyPtr& b, engine::Point anchor);

  // One frame of `ms` milliseconds.
  void step(double ms);

  size_t bodyCount() const { return bodies_.size(); }

 private:
  void BeginContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void dropGoneBodies();
  // Whether Box2D takes these corners as a polygon. Box2D asserts on corners it cannot wrap in a
  // hull of at least three, which its single-precision gift wrapping can fail to do even for
  // corners with a real area (one lying on an edge of the hull); this runs the same steps on the
  // same numbers without asserting.
  static bool acceptsPolygon(const std::vector<engine::Point>& points);

  struct Began {
    std::weak_ptr<PhysicsBody> a, b;
    engine::Point point;
  };
  std::unique_ptr<b2World> world_;
  std::vector<PhysicsBodyPtr> bodies_;
  std::vector<Began> began_;
};

}  // namespace skarrow

namespace skarrow {

// The package's one world, stepped every frame from the moment the package loads.
class PhysicsModule : public shell::GameModule {
 public:
  static constexpr const char* kName = "physics";
  PhysicsWorld world;
};

}  // namespace skarrow
