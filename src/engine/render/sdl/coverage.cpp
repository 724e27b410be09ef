#include "engine/render/sdl/coverage.h"

#include <cmath>

#include "engine/render/sdl/pictureStore.h"

namespace engine::render::sdl {

using Kind = DisplayObject::Kind;

Backdrop firstDrawn(const DisplayObject& o, const Affine& parent, double parentAlpha, int w, int h) {
  if (!o.isVisible) return {};
  double alpha = parentAlpha * o.alpha;
  if (!(alpha > 0)) return {};
  Affine t = parent * o.localTransform();
  if (o.kind == Kind::Group && !(o.mask && !o.mask->image.empty())) {
    const Affine inner = childSpace(o, t);
    for (const auto& child : o.children()) {
      const Backdrop hit = firstDrawn(*child, inner, alpha, w, h);
      if (hit.reached) return hit;
    }
    return {};  // an empty group draws nothing: look further
  }
  const Backdrop none{true};
  const bool capture = o.kind == Kind::Image && isCapture(o.image);
  if (!coversOutput(o, t, alpha, capture, w, h)) return none;
  if (capture) return {true, &o, SDL_Color{0, 0, 0, 255}, t};
  return {true, &o, paintColor(o.fill, alpha)};
}

bool coversOutput(const DisplayObject& o, const Affine& t, double alpha, bool capture, int w, int h) {
  if ((o.kind != Kind::Rect && !capture) || o.mask || o.blendMode != BlendMode::Normal) return false;
  SDL_Color fill = paintColor(o.fill, alpha);
  if (fill.a != 255 || (o.strokeWidth > 0 && paintColor(o.stroke, alpha).a > 0)) return false;
  // A capture is opaque everywhere; tinted, it is drawn as any picture.
  if (capture && (fill.r != 255 || fill.g != 255 || fill.b != 255 || o.width <= 0 || o.height <= 0)) return false;
  Point off = o.anchorOffset();
  Affine g = t * translation(off.x, off.y);
  if (std::abs(g.b) > 1e-9 || std::abs(g.c) > 1e-9) return false;
  // It must reach the output's edges: the clear colours every pixel up to them.
  Bounds b = transformedRect(0, 0, o.width, o.height, g);
  constexpr double kSlack = 1e-6;
  return b.xMin <= kSlack && b.yMin <= kSlack && b.xMax >= w - kSlack && b.yMax >= h - kSlack;
}

void findCover(Frame& f, const DisplayObject& o, const Affine& parent, double parentAlpha, int w, int h,
               std::vector<const DisplayObject*>& path) {
  if (!o.isVisible) return;
  const double alpha = parentAlpha * o.alpha;
  if (!(alpha > 0)) return;
  const Affine t = parent * o.localTransform();
  if (o.kind == Kind::Group) {
    if (o.mask && !o.mask->image.empty()) return;  // drawn through its composite
    path.push_back(&o);
    const Affine inner = childSpace(o, t);
    for (const auto& child : o.children()) findCover(f, *child, inner, alpha, w, h, path);
    path.pop_back();
    return;
  }
  if (o.kind == Kind::Rect && coversOutput(o, t, alpha, false, w, h)) f.cover = &o, f.coverPath = path;
}

}  // namespace engine::render::sdl
