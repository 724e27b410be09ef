// The level board's own scene for a bare SDL program: what the game shows in each frame, taken
// from its display tree once (headless, before the bare window opens) as plain triangles in
// output pixels, each with the picture file it samples, its colours and its blend mode. The bare
// program then draws every frame as a plain SDL program would: the same picture files loaded with
// SDL_image, one SDL_RenderGeometry per run of triangles that share a picture and a blend mode,
// the background as the clear colour, a text as one texture of its box's size (half its texels
// covered, as glyphs are), shapes as hard-edged fans and a masked object (a pie slice) as its
// pictures cut to the mask's convex outline: textured wedges, with no composition.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "engine/render/geometry.h"
#include "engine/render/masks.h"

namespace bench_support {

// One run of triangles in output pixels. `picture`: a resource file; "" untextured; a name
// starting with "text:" a text's texture of `textW` × `textH` texels.
struct SceneDraw {
  std::string picture;
  int textW = 0, textH = 0;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

struct SceneFrame {
  SDL_Color clear{0, 0, 0, 255};
  std::vector<SceneDraw> draws;
};

// Takes a frame's scene from a display tree, as the game draws it at `metrics`.
class SceneRecorder {
 public:
  explicit SceneRecorder(std::string resourceDir) : resources_(std::move(resourceDir)) {}

  SceneFrame record(const engine::DisplayObject& stage, const engine::ScreenMetrics& metrics) {
    scale_ = metrics.scale();
    const double s = scale_;
    frame_ = SceneFrame{};
    first_ = true;
    clips_.clear();
    walk(stage, engine::Affine{s, 0, 0, s, metrics.gutterLeft() * s, metrics.gutterTop() * s}, 1.0, metrics.pixelWidth,
         metrics.pixelHeight);
    return std::move(frame_);
  }

 private:
  using Kind = engine::DisplayObject::Kind;
  struct Vertex {
    double x, y;
    float u, v;
    SDL_Color c;
  };

  static SDL_Color color(const engine::Color& c, double alpha) {
    auto ch = [](double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha)};
  }

  static engine::Affine childSpace(const engine::DisplayObject& g, const engine::Affine& t) {
    if (g.isStageRoot() || !g.anchorChildren) return t;
    const engine::Point off = g.anchorOffset();
    return t * engine::Affine{1, 0, 0, 1, off.x, off.y};
  }

  void walk(const engine::DisplayObject& o, const engine::Affine& parent, double parentAlpha, int outW, int outH) {
    if (!o.isVisible) return;
    const double alpha = parentAlpha * o.alpha;
    if (!(alpha > 0)) return;
    const engine::Affine t = parent * o.localTransform();
    size_t clipped = clips_.size();
    if (o.mask && !o.mask->image.empty()) {
      const std::vector<engine::Point>& outline = outlineOf(o.mask->image);
      if (outline.empty()) return;
      int mw = 0, mh = 0;
      maskSize(o.mask->image, mw, mh);
      const engine::Affine toDevice = t * engine::render::maskTransform(*o.mask, mw, mh);
      std::vector<engine::Point> poly;
      for (const engine::Point& p : outline) poly.push_back(toDevice.apply(p));
      clips_.push_back(std::move(poly));
    }
    const SDL_BlendMode blend = o.blendMode == engine::BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    const engine::Point off = o.anchorOffset();
    const engine::Affine g = t * engine::Affine{1, 0, 0, 1, off.x, off.y};
    switch (o.kind) {
      case Kind::Group: {
        const engine::Affine inner = childSpace(o, t);
        for (const auto& child : o.children()) walk(*child, inner, alpha, outW, outH);
        break;
      }
      case Kind::Image:
        if (!o.image.empty() && o.width > 0 && o.height > 0) {
          quad(pictureFile(o.image), 0, 0, blend, g, o.width, o.height, color(o.fill, alpha));
        }
        break;
      case Kind::Text: {
        if (o.text.empty()) break;
        const engine::Point box = engine::measureText(o);
        const double s = std::sqrt(std::abs(g.a * g.d - g.b * g.c));
        const int w = std::max(1, static_cast<int>(std::lround(box.x * s)));
        const int h = std::max(1, static_cast<int>(std::lround(box.y * s)));
        quad("text:" + o.text, w, h, blend, g, box.x, box.y, color(o.fill, alpha));
        break;
      }
      case Kind::Rect: {
        const SDL_Color fill = color(o.fill, alpha);
        // The background: an opaque rectangle over the whole output, first of all, is the clear.
        if (first_ && clips_.empty() && fill.a == 255 && o.blendMode == engine::BlendMode::Normal &&
            std::abs(g.b) < 1e-9 && std::abs(g.c) < 1e-9) {
          const engine::Point a = g.apply({0, 0}), b = g.apply({o.width, o.height});
          if (std::min(a.x, b.x) <= 0 && std::min(a.y, b.y) <= 0 && std::max(a.x, b.x) >= outW &&
              std::max(a.y, b.y) >= outH) {
            frame_.clear = fill;
            first_ = false;
            break;
          }
        }
        shape(o, g, alpha, blend, {{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}});
        break;
      }
      case Kind::RoundedRect: {
        const double r = std::clamp(o.cornerRadius, 0.0, std::min(o.width, o.height) / 2);
        if (!(r > 0)) {
          shape(o, g, alpha, blend, {{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}});
          break;
        }
        const double s = std::sqrt(std::abs(g.a * g.d - g.b * g.c));
        const int n = std::max(2, engine::render::circleSegments(r * s) / 4);
        std::vector<engine::Point> ring;
        // Top-left, top-right, bottom-right, bottom-left: each corner's quarter turn in order.
        const double cx[4] = {r, o.width - r, o.width - r, r}, cy[4] = {r, r, o.height - r, o.height - r};
        for (int corner = 0; corner < 4; ++corner) {
          for (int k = 0; k <= n; ++k) {
            const double a = (180.0 + corner * 90.0 + 90.0 * k / n) * 3.14159265358979 / 180;
            ring.push_back({cx[corner] + r * std::cos(a), cy[corner] + r * std::sin(a)});
          }
        }
        shape(o, g, alpha, blend, ring);
        break;
      }
      case Kind::Circle: {
        const double s = std::sqrt(std::abs(g.a * g.d - g.b * g.c));
        const int n = engine::render::circleSegments(o.radius * s);
        std::vector<engine::Point> ring;
        for (int k = 0; k < n; ++k) {
          const double a = k * 2 * 3.14159265358979 / n;
          ring.push_back({o.radius + o.radius * std::cos(a), o.radius + o.radius * std::sin(a)});
        }
        shape(o, g, alpha, blend, ring);
        break;
      }
      case Kind::Polygon:
        if (o.points.size() >= 3) shape(o, g, alpha, blend, o.points);
        break;
      case Kind::Line:
        if (o.points.size() >= 2 && o.strokeWidth > 0)
          stroke(o.points, false, o.strokeWidth, g, color(o.stroke, alpha), blend);
        break;
    }
    if (o.kind != Kind::Group) first_ = false;
    clips_.resize(clipped);
  }

  // A filled outline (triangulated as the game does) and its stroke.
  void shape(const engine::DisplayObject& o, const engine::Affine& g, double alpha, SDL_BlendMode blend,
             const std::vector<engine::Point>& outline) {
    const SDL_Color fill = color(o.fill, alpha);
    if (fill.a > 0) {
      std::vector<int> tris;
      engine::render::triangulate(outline, 0, tris);
      std::vector<Vertex> v;
      for (const engine::Point& p : outline) {
        const engine::Point d = g.apply(p);
        v.push_back({d.x, d.y, 0, 0, fill});
      }
      emit("", 0, 0, blend, v, tris);
    }
    if (o.strokeWidth > 0) stroke(outline, true, o.strokeWidth, g, color(o.stroke, alpha), blend);
  }

  // A stroke along `points`: a quad of the stroke's width over each edge.
  void stroke(const std::vector<engine::Point>& points, bool closed, double width, const engine::Affine& g, SDL_Color c,
              SDL_BlendMode blend) {
    if (c.a == 0) return;
    std::vector<Vertex> v;
    std::vector<int> tris;
    const size_t n = points.size(), edges = closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
      const engine::Point a = points[i], b = points[(i + 1) % n];
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (!(len > 0)) continue;
      const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
      const int base = static_cast<int>(v.size());
      for (const engine::Point& p : {engine::Point{a.x + nx, a.y + ny}, engine::Point{b.x + nx, b.y + ny},
                                     engine::Point{b.x - nx, b.y - ny}, engine::Point{a.x - nx, a.y - ny}}) {
        const engine::Point d = g.apply(p);
        v.push_back({d.x, d.y, 0, 0, c});
      }
      tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    emit("", 0, 0, blend, v, tris);
  }

  void quad(const std::string& picture, int tw, int th, SDL_BlendMode blend, const engine::Affine& g, double w,
            double h, SDL_Color c) {
    std::vector<Vertex> v;
    const double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      const engine::Point d = g.apply({xs[i], ys[i]});
      v.push_back({d.x, d.y, us[i], vs[i], c});
    }
    emit(picture, tw, th, blend, v, {0, 1, 2, 0, 2, 3});
  }

  // Triangles cut to every mask outline they lie in, then appended to the frame: to the last
  // run when it samples the same picture with the same blend.
  void emit(const std::string& picture, int tw, int th, SDL_BlendMode blend, const std::vector<Vertex>& v,
            const std::vector<int>& tris) {
    if (tris.empty()) return;
    first_ = false;
    if (frame_.draws.empty() || frame_.draws.back().picture != picture || frame_.draws.back().blend != blend ||
        frame_.draws.back().textW != tw || frame_.draws.back().textH != th) {
      frame_.draws.push_back({picture, tw, th, blend, {}, {}});
    }
    SceneDraw& d = frame_.draws.back();
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      std::vector<Vertex> poly{v[tris[i]], v[tris[i + 1]], v[tris[i + 2]]};
      for (const auto& clip : clips_) poly = clipTo(poly, clip);
      if (poly.size() < 3) continue;
      const int base = static_cast<int>(d.vertices.size());
      for (const Vertex& p : poly) {
        d.vertices.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, p.c, {p.u, p.v}});
      }
      for (size_t k = 1; k + 1 < poly.size(); ++k) {
        d.indices.insert(d.indices.end(), {base, base + static_cast<int>(k), base + static_cast<int>(k) + 1});
      }
    }
  }

  // Sutherland–Hodgman: `poly` cut to the convex polygon `clip` (either winding).
  static std::vector<Vertex> clipTo(const std::vector<Vertex>& poly, const std::vector<engine::Point>& clip) {
    double area = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
      const engine::Point& a = clip[i];
      const engine::Point& b = clip[(i + 1) % clip.size()];
      area += a.x * b.y - b.x * a.y;
    }
    const double sign = area < 0 ? -1 : 1;
    std::vector<Vertex> in = poly, out;
    for (size_t e = 0; e < clip.size() && !in.empty(); ++e) {
      const engine::Point& a = clip[e];
      const engine::Point& b = clip[(e + 1) % clip.size()];
      auto side = [&](const Vertex& p) { return sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
      out.clear();
      for (size_t i = 0; i < in.size(); ++i) {
        const Vertex& p = in[i];
        const Vertex& q = in[(i + 1) % in.size()];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
          const double k = sp / (sp - sq);
          auto mix = [k](double x, double y) { return x + (y - x) * k; };
          out.push_back({mix(p.x, q.x), mix(p.y, q.y), static_cast<float>(mix(p.u, q.u)),
                         static_cast<float>(mix(p.v, q.v)), p.c});
        }
      }
      in.swap(out);
    }
    return in;
  }

  std::string pictureFile(const std::string& name) {
    auto known = files_.find(name);
    if (known != files_.end()) return known->second;
    const std::string file = engine::resolveImageVariant(name, scale_, [this](const std::string& candidate) {
      std::error_code ec;
      return std::filesystem::is_regular_file(resources_ + "/" + candidate, ec);
    });
    return files_[name] = file;
  }

  struct MaskShape {
    int w = 0, h = 0;
    std::vector<engine::Point> outline;
  };
  const MaskShape& mask(const std::string& name) {
    auto known = masks_.find(name);
    if (known != masks_.end()) return known->second;
    MaskShape m;
    if (SDL_Surface* s = IMG_Load((resources_ + "/" + name).c_str())) {
      const engine::render::Luminance lum = engine::render::luminanceOf(*s);
      m.w = lum.width, m.h = lum.height, m.outline = lum.outline;
      SDL_FreeSurface(s);
    }
    return masks_[name] = std::move(m);
  }
  const std::vector<engine::Point>& outlineOf(const std::string& name) { return mask(name).outline; }
  void maskSize(const std::string& name, int& w, int& h) {
    const MaskShape& m = mask(name);
    w = m.w, h = m.h;
  }

  std::string resources_;
  double scale_ = 1;
  SceneFrame frame_;
  bool first_ = true;
  std::vector<std::vector<engine::Point>> clips_;
  std::map<std::string, std::string> files_;
  std::map<std::string, MaskShape> masks_;
};

// A bare SDL window drawing recorded frames: textures made once per picture file and text.
class BareBoardScene {
 public:
  ~BareBoardScene() {
    for (auto& [name, t] : textures_) {
      if (t) SDL_DestroyTexture(t);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool open(int w, int h, const std::string& resourceDir) {
    resources_ = resourceDir;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bare board", 0, 0, w, h, 0);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr;
  }
  // Every texture the frames sample, made before the first is drawn (a plain program loads its
  // pictures at start-up).
  void load(const std::vector<SceneFrame>& frames) {
    for (const SceneFrame& f : frames) {
      for (const SceneDraw& d : f.draws) texture(d);
    }
  }
  void submit(const SceneFrame& f) {
    SDL_SetRenderDrawColor(renderer, f.clear.r, f.clear.g, f.clear.b, 255);
    SDL_RenderClear(renderer);
    for (const SceneDraw& d : f.draws) {
      SDL_Texture* t = texture(d);
      if (t) {
        SDL_SetTextureBlendMode(t, d.blend);
      } else {
        SDL_SetRenderDrawBlendMode(renderer, d.blend);
      }
      SDL_RenderGeometry(renderer, t, d.vertices.data(), static_cast<int>(d.vertices.size()), d.indices.data(),
                         static_cast<int>(d.indices.size()));
    }
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;

 private:
  SDL_Texture* texture(const SceneDraw& d) {
    if (d.picture.empty()) return nullptr;
    const std::string key = d.picture + "\x1f" + std::to_string(d.textW) + "x" + std::to_string(d.textH);
    auto known = textures_.find(key);
    if (known != textures_.end()) return known->second;
    SDL_Surface* s = nullptr;
    if (d.picture.rfind("text:", 0) == 0) {
      s = SDL_CreateRGBSurfaceWithFormat(0, d.textW, d.textH, 32, SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int i = 0; i < d.textW * d.textH; ++i) px[i] = (i / 3) % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu;
      }
    } else {
      s = IMG_Load((resources_ + "/" + d.picture).c_str());
    }
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer, s) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return textures_[key] = t;
  }
  std::string resources_;
  std::map<std::string, SDL_Texture*> textures_;
};

}  // namespace bench_support
