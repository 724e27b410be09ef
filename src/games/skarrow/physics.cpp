/*
 * Runs a Box2D world for display objects, converting between points and degrees outside and metres
 * and radians inside. A body starts from its object's placement; each step carries outside moves
 * into the bodies, simulates, writes the results back and then delivers the collisions queued
 * during the simulation. The world's list shares ownership of the PhysicsBody records, while Box2D
 * owns the b2Body, whose pointer in the record turns null when it is destroyed.
 */
#include "games/skarrow/physics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace skarrow {

namespace {

constexpr double kScale = PhysicsWorld::kPointsPerMetre;
// Degrees in one radian, about 57.3: rotations are divided by it on the way into Box2D and angles
// multiplied on the way out.
constexpr double kDegrees = 180.0 / std::numbers::pi;

b2Vec2 toMetres(double x, double y) { return {static_cast<float>(x / kScale), static_cast<float>(y / kScale)}; }

// The pointer is the one addBody stored. It stays valid because bodies_ holds the record until
// removeBody has destroyed the Box2D body.
PhysicsBody* bodyData(b2Body* body) { return reinterpret_cast<PhysicsBody*>(body->GetUserData().pointer); }

}  // namespace

void PhysicsBody::setLinearVelocity(double vx, double vy) {
  if (!body) return;
  body->SetLinearVelocity(toMetres(vx, vy));
  // Box2D wakes a body by itself only for a non-zero velocity.
  body->SetAwake(true);
}

engine::Point PhysicsBody::linearVelocity() const {
  if (!body) return {};
  b2Vec2 v = body->GetLinearVelocity();
  return {v.x * kScale, v.y * kScale};
}

void PhysicsBody::setGravityScale(double scale) {
  if (!body) return;
  body->SetGravityScale(static_cast<float>(scale));
  // A sleeping body is not simulated, so without this it would ignore its new gravity.
  body->SetAwake(true);
}

void PhysicsBody::setSensor(bool sensor) {
  if (!body) return;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

// Reading the first fixture is enough, as setSensor gives all fixtures the same state.
bool PhysicsBody::isSensor() const { return body && body->GetFixtureList() && body->GetFixtureList()->IsSensor(); }

void PhysicsBody::applyTorque(double torque) {
  if (body) body->ApplyTorque(static_cast<float>(torque), true);
}

// Force and torque go to Box2D in its own units, without the point conversion. Box2D clears them
// after a step, so a lasting push has to be applied again for each step. Acting at the centre of
// mass, the force adds no spin.
void PhysicsBody::applyForce(double fx, double fy) {
  if (body) body->ApplyForceToCenter(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), true);
}

// Positive y points down, as on the display. Gravity is in metres per second squared here and in
// setGravity, not in points.
PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0, 9.8f))) { world_->SetContactListener(this); }

PhysicsWorld::~PhysicsWorld() {
  // Callers may still hold records; with the pointer cleared, their methods do nothing instead of
  // reaching into the destroyed world.
  for (auto& b : bodies_) b->body = nullptr;
  world_.reset();
}

void PhysicsWorld::setGravity(double gx, double gy) {
  world_->SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}

engine::Point PhysicsWorld::gravity() const {
  b2Vec2 g = world_->GetGravity();
  return {g.x, g.y};
}

// Goes through the steps of Box2D's polygon construction in the same single precision, but answers
// false where Box2D would assert. Corners are in points, and their order does not matter because a
// hull is built.
bool PhysicsWorld::acceptsPolygon(const std::vector<engine::Point>& points) {
  const int32 count = static_cast<int32>(points.size());
  if (count < 3 || count > b2_maxPolygonVertices) return false;
  // Welding, as Box2D does it.
  b2Vec2 ps[b2_maxPolygonVertices];
  int32 n = 0;
  for (const auto& p : points) {
    b2Vec2 v = toMetres(p.x, p.y);
    if (!v.IsValid()) return false;
    bool unique = true;
    for (int32 j = 0; j < n && unique; ++j)
      unique = b2DistanceSquared(v, ps[j]) >= (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    if (unique) ps[n++] = v;
  }
  if (n < 3) return false;
  // Gift wrapping from the right-most corner, as Box2D does it.
  int32 i0 = 0;
  float x0 = ps[0].x;
  for (int32 i = 1; i < n; ++i) {
    if (ps[i].x > x0 || (ps[i].x == x0 && ps[i].y < ps[i0].y)) i0 = i, x0 = ps[i].x;
  }
  int32 hull[b2_maxPolygonVertices];
  int32 m = 0;
  for (int32 ih = i0;;) {
    if (m >= b2_maxPolygonVertices) return false;
    hull[m] = ih;
    int32 ie = 0;
    for (int32 j = 1; j < n; ++j) {
      // The candidate must differ from the current corner, or its edge would have no length and
      // the comparison below no direction.
      if (ie == ih) {
        ie = j;
        continue;
      }
      b2Vec2 r = ps[ie] - ps[hull[m]];
      b2Vec2 v = ps[j] - ps[hull[m]];
      float c = b2Cross(r, v);
      // A negative cross product means corner j lies outside the edge to the candidate, so j
      // replaces it. On one line the farther corner wins, which leaves middle corners out of the
      // hull.
      if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) ie = j;
    }
    ++m;
    ih = ie;
    if (ie == i0) break;
  }
  if (m < 3) return false;
  // Edges of non-zero length and an area the centroid can be taken of.
  float area = 0;
  // Sums the triangles fanned out from the first hull corner. A rectangle of 2 by 1 metres gives 0
  // + 1 + 1 + 0 = 2; the zeros are the triangles that contain the first corner twice.
  for (int32 i = 0; i < m; ++i) {
    b2Vec2 e1 = ps[hull[i]] - ps[hull[0]];
    b2Vec2 e2 = ps[hull[(i + 1) % m]] - ps[hull[0]];
    if ((ps[hull[(i + 1) % m]] - ps[hull[i]]).LengthSquared() <= b2_epsilon * b2_epsilon) return false;
    area += 0.5f * b2Cross(e1, e2);
  }
  return area > b2_epsilon;
}

// Stricter than acceptsPolygon, which it runs last: the earlier tests work in points and double
// precision and give a reason for a bad outline.
std::optional<std::string> PhysicsWorld::polygonProblem(const std::vector<engine::Point>& given) {
  const size_t corners = given.size();
  if (corners < 3 || corners > static_cast<size_t>(b2_maxPolygonVertices))
    return "polygon of " + std::to_string(corners) + " corners (3 to " + std::to_string(b2_maxPolygonVertices) + ")";
  struct P {
    double x, y;
  };
  // Corners closer than half a point are one corner to the physics engine.
  std::vector<P> points;
  for (const auto& corner : given) {
    P p{corner.x, corner.y};
    bool near = false;
    // Compared with the kept corners only: of x = 0, 0.4 and 0.8 on one height, 0.4 is dropped,
    // but 0.8 stays because it is 0.8 from the first.
    for (const P& q : points) near = near || std::hypot(p.x - q.x, p.y - q.y) < 0.5;
    if (!near) points.push_back(p);
  }
  if (points.size() < 3) return std::string("polygon corners closer than half a point");
  // The convex hull (the body the engine makes of the corners), by the monotone chain.
  std::sort(points.begin(), points.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Positive when o, a, b turn left in x-right, y-up terms: (0,0), (1,0), (1,1) gives 1. Both
  // passes drop the middle corner at 0 or below, so corners on a straight edge go too.
  auto cross = [](P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<P> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The way back along the other side. The bound `lower` keeps this pass from removing corners of
  // the first chain.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second pass ends on the corner the first began with, so the repeated last one is cut: a
  // square gives k = 5 and four corners.
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3) return std::string("polygon corners on one line");
  // Twice the area over the longest side is a triangle's height. A base of 100 with its tip 0.8
  // above the middle gives 80 / 100 = 0.8 and is refused.
  double twiceArea = 0, longest = 0;
  for (size_t i = 0; i < hull.size(); ++i) {
    const P& a = hull[i];
    const P& b = hull[(i + 1) % hull.size()];
    twiceArea += a.x * b.y - b.x * a.y;
    longest = std::max(longest, std::hypot(b.x - a.x, b.y - a.y));
  }
  // Thinner than a point across its longest side, single precision can see the corners on one
  // line and the engine gives up.
  if (std::abs(twiceArea) / longest < 1.0) return std::string("polygon too thin");
  // The same corners as Box2D sees them, in single precision.
  if (!acceptsPolygon(given)) return std::string("polygon the physics engine cannot wrap in a hull");
  return std::nullopt;
}

// The object must already have its position and rotation, since the body starts from them. The
// record refers to the object weakly, so a body does not keep its object alive.
PhysicsBodyPtr PhysicsWorld::addBody(const engine::DisplayObjectPtr& object, const BodyOptions& o) {
  auto record = std::make_shared<PhysicsBody>();
  record->object = object;
  b2BodyDef def;
  def.type = o.bodyType;
  def.position = toMetres(object->x, object->y);
  def.angle = static_cast<float>(object->rotation / kDegrees);
  def.bullet = o.isBullet;
  def.fixedRotation = o.fixedRotation;
  def.allowSleep = o.allowSleep;
  def.gravityScale = static_cast<float>(o.gravityScale);
  def.linearDamping = static_cast<float>(o.linearDamping);
  def.angularDamping = static_cast<float>(o.angularDamping);
  def.userData.pointer = reinterpret_cast<uintptr_t>(record.get());
  b2Body* body = world_->CreateBody(&def);

  b2FixtureDef fixture;
  fixture.density = static_cast<float>(o.density);
  fixture.friction = static_cast<float>(o.friction);
  fixture.restitution = static_cast<float>(o.bounce);
  fixture.isSensor = o.isSensor;
  fixture.filter.categoryBits = o.category;
  fixture.filter.maskBits = o.collidesWith;
  b2PolygonShape polygon;
  b2CircleShape circle;
  bool havePolygon = false;
  if (o.shape == BodyOptions::Shape::Polygon && acceptsPolygon(o.points)) {
    std::vector<b2Vec2> vertices;
    for (const auto& p : o.points) vertices.push_back(toMetres(p.x, p.y));
    // Box2D takes the convex hull of the corners.
    polygon.Set(vertices.data(), static_cast<int32>(vertices.size()));
    havePolygon = true;
  }
  if (o.shape == BodyOptions::Shape::Circle) {
    // Tiny sizes are raised to half a point of radius here, and to one point of width and height
    // for boxes, so the shape keeps an extent.
    circle.m_radius = static_cast<float>(std::max(o.radius, 0.5) / kScale);
    fixture.shape = &circle;
  } else {
    if (!havePolygon) {
      // A rectangle, or the bounding box of a polygon Box2D cannot take (level files leave such
      // polygons out; this keeps any other caller clear of Box2D's assertion).
      double w = o.width, h = o.height;
      if (o.shape == BodyOptions::Shape::Polygon && !o.points.empty()) {
        double x0 = o.points[0].x, x1 = x0, y0 = o.points[0].y, y1 = y0;
        for (const auto& p : o.points) {
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        w = x1 - x0, h = y1 - y0;
      }
      // SetAsBox takes half sizes and centres the box on the body's origin: a width of 60 passes
      // 30 points, converted to metres.
      polygon.SetAsBox(static_cast<float>(std::max(w, 1.0) / 2 / kScale),
                       static_cast<float>(std::max(h, 1.0) / 2 / kScale));
    }
    fixture.shape = &polygon;
  }
  // Box2D copies the shape into the fixture, so the local shapes may end with this call.
  body->CreateFixture(&fixture);
  record->body = body;
  // Equal to the object's placement, so the first step sees no outside move.
  record->syncedX = object->x;
  record->syncedY = object->y;
  record->syncedRotation = object->rotation;
  bodies_.push_back(record);
  return record;
}

// Must not run while the world is stepping, when Box2D is locked. Joints on the body are destroyed
// with it, so a pointer from pivotJoint is no longer valid. A second call for the same body does
// nothing.
void PhysicsWorld::removeBody(const PhysicsBodyPtr& body) {
  if (!body || !body->body) return;
  world_->DestroyBody(body->body);
  body->body = nullptr;
  std::erase(bodies_, body);
}

PhysicsBodyPtr PhysicsWorld::bodyOf(const engine::DisplayObject* object) const {
  for (const auto& b : bodies_)
    if (b->object.lock().get() == object) return b;
  return nullptr;
}

b2Joint* PhysicsWorld::pivotJoint(const PhysicsBodyPtr& a, const PhysicsBodyPtr& b, engine::Point anchor) {
  if (!a || !b || !a->body || !b->body) return nullptr;
  b2RevoluteJointDef def;
  def.Initialize(a->body, b->body, toMetres(anchor.x, anchor.y));
  // Both limits at 0 hold the two bodies at the relative angle they have now, so the pivot does
  // not swing. The anchor is in world points, and the world owns the joint.
  def.enableLimit = true;
  def.lowerAngle = 0;
  def.upperAngle = 0;
  return world_->CreateJoint(&def);
}

void PhysicsWorld::dropGoneBodies() {
  // Collected first, because removeBody erases from bodies_ and would upset a loop over it.
  std::vector<PhysicsBodyPtr> gone;
  for (const auto& b : bodies_) {
    auto object = b->object.lock();
    if (!object || !object->isOnStage()) gone.push_back(b);
  }
  for (const auto& b : gone) removeBody(b);
}

void PhysicsWorld::step(double ms) {
  // Has to come first: the loops below use the locked objects without a null check.
  dropGoneBodies();
  // Moves made from outside (tweens) are carried into the bodies.
  for (const auto& b : bodies_) {
    auto object = b->object.lock();
    // Exact comparison works because these are the very values written after the last step. If
    // that left x at 120 and a tween made it 130, the body is moved to 130 before simulating.
    if (object->x != b->syncedX || object->y != b->syncedY || object->rotation != b->syncedRotation) {
      b->body->SetTransform(toMetres(object->x, object->y), static_cast<float>(object->rotation / kDegrees));
      b->body->SetAwake(true);
    }
  }
  // Box2D takes seconds, so 16 ms is 0.016. It makes 8 velocity and 3 position iterations.
  world_->Step(static_cast<float>(ms / 1000.0), 8, 3);
  for (const auto& b : bodies_) {
    auto object = b->object.lock();
    const b2Vec2 p = b->body->GetPosition();
    object->x = p.x * kScale;
    object->y = p.y * kScale;
    object->rotation = b->body->GetAngle() * kDegrees;
    b->syncedX = object->x;
    b->syncedY = object->y;
    b->syncedRotation = object->rotation;
  }
  // Collision callbacks, now that the world may change again. A callback may remove bodies.
  auto began = std::move(began_);
  began_.clear();
  for (auto& event : began) {
    auto a = event.a.lock();
    auto b = event.b.lock();
    // An earlier callback in this loop may have removed either body; the check is repeated below
    // because a's own callback may do so as well.
    if (!a || !b || !a->body || !b->body) continue;
    if (a->onCollision) a->onCollision(*b, event.point);
    if (!a->body || !b->body) continue;
    if (b->onCollision) b->onCollision(*a, event.point);
  }
}

// Runs inside the world's step, where bodies must not be created or destroyed, so the contact is
// only queued for step to deliver.
void PhysicsWorld::BeginContact(b2Contact* contact) {
  PhysicsBody* a = bodyData(contact->GetFixtureA()->GetBody());
  PhysicsBody* b = bodyData(contact->GetFixtureB()->GetBody());
  if (!a || !b) return;
  engine::Point point;
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  if (contact->GetManifold()->pointCount > 0) {
    point = {manifold.points[0].x * kScale, manifold.points[0].y * kScale};
  } else {
    // Sensor contacts have no contact points, so the middle between the two bodies stands in:
    // positions at x = 100 and 140 points give 120.
    b2Vec2 pa = contact->GetFixtureA()->GetBody()->GetPosition();
    b2Vec2 pb = contact->GetFixtureB()->GetBody()->GetPosition();
    point = {(pa.x + pb.x) * 0.5 * kScale, (pa.y + pb.y) * 0.5 * kScale};
  }
  // Weak references let a record vanish before delivery. Box2D hands back raw pointers, so the
  // owning entries are looked up in bodies_.
  std::weak_ptr<PhysicsBody> wa, wb;
  for (const auto& body : bodies_) {
    if (body.get() == a) wa = body;
    if (body.get() == b) wb = body;
  }
  began_.push_back({wa, wb, point});
}

// Box2D asks before solving a contact, and a refusal holds for the current step, so the question
// returns while the bodies touch. Both sides are asked even if the first refuses. The onCollision
// callbacks still come, as BeginContact has queued them independently. These callbacks run inside
// the step and must not add or remove bodies.
void PhysicsWorld::PreSolve(b2Contact* contact, const b2Manifold*) {
  PhysicsBody* a = bodyData(contact->GetFixtureA()->GetBody());
  PhysicsBody* b = bodyData(contact->GetFixtureB()->GetBody());
  if (!a || !b) return;
  bool enabled = true;
  if (a->onPreCollision && !a->onPreCollision(*b)) enabled = false;
  if (b->onPreCollision && !b->onPreCollision(*a)) enabled = false;
  if (!enabled) contact->SetEnabled(false);
}

}  // namespace skarrow
