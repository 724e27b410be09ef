#include "engine/app/dump.h"

#include <cmath>

namespace engine {

namespace {

const char* typeName(DisplayObject::Kind kind) {
  switch (kind) {
    case DisplayObject::Kind::Group: return "group";
    case DisplayObject::Kind::Rect: return "rect";
    case DisplayObject::Kind::RoundedRect: return "roundedRect";
    case DisplayObject::Kind::Circle: return "circle";
    case DisplayObject::Kind::Polygon: return "polygon";
    case DisplayObject::Kind::Line: return "line";
    case DisplayObject::Kind::Image: return "image";
    case DisplayObject::Kind::Text: return "text";
  }
  return "?";
}

// Rounded to 1/1000 of a unit so that dumps compare cleanly between runs.
double tidy(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r == 0 ? 0 : r;
}

}  // namespace

nlohmann::json dumpTree(const DisplayObject& o) {
  nlohmann::json j;
  j["type"] = typeName(o.kind);
  j["x"] = tidy(o.x);
  j["y"] = tidy(o.y);
  Bounds b = o.contentBounds();
  if (b.empty()) b = {0, 0, 0, 0};
  j["bounds"] = {{"xMin", tidy(b.xMin)}, {"yMin", tidy(b.yMin)}, {"xMax", tidy(b.xMax)}, {"yMax", tidy(b.yMax)}};
  j["alpha"] = tidy(o.alpha);
  j["visible"] = o.isVisible;
  j["rotation"] = tidy(o.rotation);
  j["xScale"] = tidy(o.xScale);
  j["yScale"] = tidy(o.yScale);
  if (o.kind == DisplayObject::Kind::Text) j["text"] = o.text;
  if (o.kind == DisplayObject::Kind::Image) j["image"] = o.image;
  if (o.kind != DisplayObject::Kind::Group && o.kind != DisplayObject::Kind::Image) {
    j["fill"] = {tidy(o.fill.r), tidy(o.fill.g), tidy(o.fill.b), tidy(o.fill.a)};
  }
  if (o.mask) {
    j["mask"] = {{"image", o.mask->image},         {"x", tidy(o.mask->x)},
                 {"y", tidy(o.mask->y)},           {"xScale", tidy(o.mask->xScale)},
                 {"yScale", tidy(o.mask->yScale)}, {"rotation", tidy(o.mask->rotation)}};
  }
  if (!o.id.empty()) j["id"] = o.id;
  if (!o.name.empty()) j["name"] = o.name;
  if (o.extra.is_object()) {
    for (const auto& [key, value] : o.extra.items()) j[key] = value;
  }
  if (o.kind == DisplayObject::Kind::Group) {
    nlohmann::json kids = nlohmann::json::array();
    for (const auto& child : o.children()) kids.push_back(dumpTree(*child));
    j["children"] = std::move(kids);
  }
  return j;
}

}  // namespace engine
