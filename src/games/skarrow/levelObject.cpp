/*
 * Turns a level file record into display objects: a shape centred in an inner group, inside an
 * outer group that carries position and rotation. The record is copied into the object, so later
 * changes to the source do not reach it.
 */
#include "games/skarrow/levelObject.h"

#include <algorithm>
#include <cmath>

namespace skarrow {

// Shifts by the middle of the bounding box, not the centre of mass: (0,0), (40,0), (0,20) become
// (−20,−10), (20,−10), (−20,10). An odd last number is ignored.
std::vector<engine::Point> LevelObjectFactory::centredPolygon(const std::vector<double>& flat) {
  std::vector<engine::Point> points;
  for (size_t i = 0; i + 1 < flat.size(); i += 2) points.push_back({flat[i], flat[i + 1]});
  if (points.empty()) return points;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const auto& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  for (auto& p : points) p = {p.x - cx, p.y - cy};
  return points;
}

LevelObjectPtr LevelObjectFactory::createObject(Board&, const ObjectRecord& record) {
  auto object = std::make_shared<LevelObject>();
  object->record = record;
  auto& r = object->record;
  const double width = r.width.value_or(100);
  const double height = r.height.value_or(100);

  object->group = engine::newGroup();
  object->group->name = "levelObject";
  object->inner = engine::newGroup(object->group);
  engine::DisplayObjectPtr shape;
  if (r.shape == "polygon" && r.polygonPoints.size() >= 6) {
    // The drawn outline is centred on the origin like the other shapes, so the object's place is
    // the centre of its bounding box.
    shape = engine::newPolygon(object->inner, 0, 0, centredPolygon(r.polygonPoints));
  } else if (r.shape == "circle") {
    shape = engine::newCircle(object->inner, 0, 0, std::floor(width / 2));
  } else {
    shape = engine::newRect(object->inner, 0, 0, width, height);
  }
  if (r.isWall) shape->fill = {0, 0, 0, 1};
  object->group->extra["shape"] = r.shape.value_or("rect");
  if (r.isWall) object->group->extra["isWall"] = true;

  // Turning the inner group measures how much the rotation widens the obstacle; the outer group
  // then takes the angle and moves left by that growth. A 100 by 20 rectangle turned 90 degrees
  // goes from 100 to 20 wide, so x becomes r.x + 80.
  if (r.rotation != 0) {
    const double unturned = object->group->contentBounds().width();
    object->inner->rotation = r.rotation;
    const double turned = object->group->contentBounds().width();
    object->inner->rotation = 0;
    object->group->rotation = r.rotation;
    object->group->x = r.x - (turned - unturned);
  } else {
    object->group->x = r.x;
  }
  object->group->y = r.y;
  return object;
}

}  // namespace skarrow
