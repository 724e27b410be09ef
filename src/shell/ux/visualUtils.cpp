#include "shell/ux/visualUtils.h"

#include <cmath>

namespace shell {

namespace {

constexpr double kPi = 3.14159265358979323846;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

engine::Color toEngineColor(const ColorList& c) {
  return {static_cast<float>(c[0] / 255.0), static_cast<float>(c[1] / 255.0), static_cast<float>(c[2] / 255.0),
          static_cast<float>(c.size() > 3 ? c[3] : 1.0)};
}

}  // namespace

double VisualUtils::scaleSize(std::optional<double> size) { return std::floor(kScaleFactor * size.value_or(0)); }

double VisualUtils::angleBetweenObjects(const engine::DisplayObject& first, const engine::DisplayObject& second) {
  double dx = second.x - first.x, dy = second.y - first.y;
  if (dx == 0 && dy == 0) return 0;  // nothing to point at: stay unrotated
  // The full-circle arctangent turned so that 0 points up; the same as atan(dy / dx) ± 90
  // wherever that is defined, and a real heading straight up or down.
  double deg = std::atan2(dy, dx) * 180.0 / kPi + 90.0;
  if (deg > 180.0) deg -= 360.0;
  return deg;
}

void VisualUtils::centerObject(const engine::DisplayObjectPtr& object) const {
  if (!object || !object->isOnStage()) return;
  object->x = centerX();
  object->y = centerY();
}

void VisualUtils::align(const engine::DisplayObjectPtr& object, std::string_view horizontal, std::string_view vertical,
                        bool noHorizontalMargin, bool noVerticalMargin, double xOffset, double yOffset,
                        std::optional<double> halfWidth, std::optional<double> halfHeight, bool keepAnchor) const {
  if (!object) return;
  const double mx = noHorizontalMargin ? 0 : kMarginLeft;
  const double my = noVerticalMargin ? 0 : kMarginTop;
  const double hw = halfWidth ? *halfWidth : object->localWidth() * 0.5;
  const double hh = halfHeight ? *halfHeight : object->localHeight() * 0.5;
  const bool alignX = horizontal == "left" || horizontal == "right" || horizontal == "center";
  const bool alignY = vertical == "top" || vertical == "bottom" || vertical == "center";

  // The position set below is the centre of the object's bounds.
  if (alignX && !keepAnchor) {
    object->anchorChildren = true;
    object->anchorX = 0.5;
  }
  if (alignY && !keepAnchor) {
    object->anchorChildren = true;
    object->anchorY = 0.5;
  }

  // The floor is taken where it always was: "top" floors with the gutter inside, the other
  // edges subtract the gutter after the floor.
  if (horizontal == "left") {
    object->x = std::floor(mx + xOffset + hw) - getScreenGutterLeft();
  } else if (horizontal == "right") {
    object->x = std::floor(screenWidth() - mx + xOffset - hw) - getScreenGutterLeft();
  } else if (horizontal == "center") {
    object->x = std::floor(centerX() + xOffset);
  }
  if (vertical == "top") {
    object->y = std::floor(my + yOffset + hh - getScreenGutterTop());
  } else if (vertical == "bottom") {
    object->y = std::floor(screenHeight() - my + yOffset - hh) - getScreenGutterTop();
  } else if (vertical == "center") {
    object->y = std::floor(centerY() + yOffset);
  }
}

void VisualUtils::keepPlaced(const engine::DisplayObjectPtr& owner, std::function<void()> place) {
  if (!owner || !place) return;
  // Forget the placements of objects gone since, so the list stays as long as what is shown.
  std::erase_if(placements_, [](const Placement& p) { return p.owner.expired(); });
  placements_.push_back({owner, std::move(place)});
}

void VisualUtils::alignKept(const engine::DisplayObjectPtr& object, std::string_view horizontal,
                            std::string_view vertical) {
  align(object, horizontal, vertical);
  std::weak_ptr<engine::DisplayObject> weak = object;
  keepPlaced(object, [this, weak, h = std::string(horizontal), v = std::string(vertical)] {
    if (auto o = weak.lock()) align(o, h, v);
  });
}

void VisualUtils::fillScreenKept(const engine::DisplayObjectPtr& rect, double factor) {
  if (!rect) return;
  std::weak_ptr<engine::DisplayObject> weak = rect;
  auto place = [this, weak, factor] {
    auto r = weak.lock();
    if (!r) return;
    r->x = centerX();
    r->y = centerY();
    r->width = screenWidth() * factor;
    r->height = screenHeight() * factor;
  };
  place();
  keepPlaced(rect, place);
}

void VisualUtils::relayout() {
  // A placement may make new ones (a rebuilt part of a screen): run a copy.
  std::vector<Placement> now = placements_;
  for (const auto& p : now) {
    auto owner = p.owner.lock();
    if (owner && owner->isOnStage()) p.place();
  }
  std::erase_if(placements_, [](const Placement& p) { return p.owner.expired(); });
}

std::array<double, 3> VisualUtils::hexToColor(std::optional<std::string_view> hex, bool normalised) {
  std::string digits;
  for (char c : hex.value_or("#FFFFFF")) {
    if (c != '#') digits += c;
  }
  std::array<double, 3> out{255, 255, 255};
  bool wellFormed = digits.size() >= 6;
  for (size_t i = 0; wellFormed && i < 6; ++i) wellFormed = hexDigit(digits[i]) >= 0;
  if (wellFormed) {
    for (size_t i = 0; i < 3; ++i) out[i] = hexDigit(digits[2 * i]) * 16 + hexDigit(digits[2 * i + 1]);
  }
  if (normalised) {
    for (double& v : out) v /= 255.0;
  }
  return out;
}

void VisualUtils::setColor(const engine::DisplayObjectPtr& object, const ColorList& color) {
  if (!object || color.size() < 3) return;
  object->fill = toEngineColor(color);
}

void VisualUtils::setStrokeColor(const engine::DisplayObjectPtr& object, const ColorList& color) {
  if (!object || color.size() < 3) return;
  object->stroke = toEngineColor(color);
}

void VisualUtils::setHexColor(const engine::DisplayObjectPtr& object, std::string_view hex) {
  auto c = hexToColor(hex);
  setColor(object, {c[0], c[1], c[2]});
}

std::string VisualUtils::getFont(std::string_view role) const {
  auto it = visualCfg_.fonts.find(std::string(role));
  return it == visualCfg_.fonts.end() ? std::string() : it->second;
}

}  // namespace shell
