// A level file through the parser and into a physics world: every object it keeps becomes a
// body the way a block's obstacles do (walls static, the rest dynamic, circles, polygons and
// rectangles), gets its pushes, and the world runs a few frames under gravity.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/display/displayObject.h"
#include "games/skarrow/levelImport.h"
#include "games/skarrow/levelObject.h"
#include "games/skarrow/physics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> skipped;
  auto record = skarrow::LevelImport::parseLevelXml(text, &skipped);
  if (!record) return 0;
  skarrow::PhysicsWorld world;
  world.setGravity(0, 3);
  auto layer = engine::newGroup();
  std::vector<skarrow::PhysicsBodyPtr> bodies;
  for (const auto& r : record->objects) {
    auto object = engine::newGroup(layer);
    const double width = r.width.value_or(100), height = r.height.value_or(100);
    object->x = r.x + width / 2;
    object->y = r.y;
    object->rotation = r.rotation;
    skarrow::BodyOptions o;
    o.bodyType = r.isWall ? b2_staticBody : b2_dynamicBody;
    o.bounce = 0;
    o.friction = 0;
    o.density = r.customDensity.value_or(1);
    o.gravityScale = r.customGravityScale.value_or(1);
    o.width = width;
    o.height = height;
    if (r.shape == "circle") {
      o.shape = skarrow::BodyOptions::Shape::Circle;
      o.radius = std::floor(width / 2);
    } else if (r.shape == "polygon") {
      o.shape = skarrow::BodyOptions::Shape::Polygon;
      o.points = skarrow::LevelObjectFactory::centredPolygon(r.polygonPoints);
    }
    o.fixedRotation = r.isWall;
    auto body = world.addBody(object, o);
    if (r.isRotating) body->applyTorque(r.rotationTorque);
    if (r.isBackAndForth) body->setLinearVelocity(r.backAndForthForce, 0);
    if (r.isApplyForce) body->applyForce(r.applyForceX.value_or(0), r.applyForceY.value_or(0));
    if (r.isScalePulse) object->xScale = object->yScale = r.scalePulseFactor;
    bodies.push_back(body);
  }
  for (int frame = 0; frame < 5; ++frame) world.step(1000.0 / 60.0);
  return 0;
}
