// The level board's own scene for a bare SDL program: what the game shows in each frame, taken
// from its display tree once (headless, before the bare window opens) as plain triangles in
// output pixels, each with the picture file it samples, its colours and its blend mode. The bare
// program then draws every frame as a plain SDL program would: the same picture files loaded with
// SDL_image, one SDL_RenderGeometry per run of triangles that share a picture and a blend mode,
// the background as the clear colour, a text as one texture of its box's size (half its texels
// covered, as glyphs are), shapes as the game meshes them (fans with the one-pixel feathered edge
// that smooths their outlines), and a masked picture or plain shape (a pie slice) as its part
// inside the mask's convex outline, meshed the same way (the feathered edge standing for the
// mask's soft one): wedges, with no composition. Other masked content is cut to that outline.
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
    if (clipped == 0 && clips_.size() == 1 && maskedPolygon(o, g, alpha, blend)) {
      first_ = false;
      clips_.clear();
      return;
    }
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
        meshShape(o, g, alpha, blend);
        break;
      }
      case Kind::RoundedRect:
      case Kind::Circle:
      case Kind::Polygon:
      case Kind::Line: meshShape(o, g, alpha, blend); break;
    }
    if (o.kind != Kind::Group) first_ = false;
    clips_.resize(clipped);
  }

  // A shape as the game meshes it (engine/render/geometry.h): its fill and stroke, each with the
  // one-pixel feathered edge that smooths its outline, at the shape's scale on the output.
  void meshShape(const engine::DisplayObject& o, const engine::Affine& g, double alpha, SDL_BlendMode blend) {
    const double s = std::sqrt(std::abs(g.a * g.d - g.b * g.c));
    if (!(s > 1e-9)) return;
    int segments = 0;
    if (o.kind == Kind::Circle) segments = engine::render::circleSegments(o.radius * s);
    if (o.kind == Kind::RoundedRect) segments = engine::render::circleSegments(o.cornerRadius * s);
    engine::render::Mesh mesh;
    engine::render::buildShapeMesh(o, segments, mesh);
    const double half = 0.5 / s, strokeHalf = std::min(0.5 / s, o.strokeWidth * 0.5);
    const SDL_Color fill = color(o.fill, alpha), line = color(o.stroke, alpha * std::min(1.0, o.strokeWidth * s));
    const bool fillShows = o.kind != Kind::Line && fill.a > 0, strokeShows = o.strokeWidth > 0 && line.a > 0;
    std::vector<Vertex> v;
    for (const engine::render::MeshVertex& m : mesh.vertices) {
      const double k = m.strokeInner ? strokeHalf : half;
      const engine::Point d = g.apply({m.x + m.dx * k, m.y + m.dy * k});
      SDL_Color c = m.paint == engine::render::Paint::Fill ? fill : line;
      if (!m.opaque) c.a = 0;
      v.push_back({d.x, d.y, 0, 0, c});
    }
    std::vector<int> tris;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const bool isFill = mesh.vertices[mesh.indices[i]].paint == engine::render::Paint::Fill;
      if (isFill ? !fillShows : !strokeShows) continue;
      tris.insert(tris.end(), mesh.indices.begin() + i, mesh.indices.begin() + i + 3);
    }
    emit("", 0, 0, blend, v, tris);
  }

  // A picture or a plain shape under its own mask (a pie slice): the part of it inside the mask's
  // convex outline is one convex polygon, meshed as the game meshes a shape (a fan and the
  // pixel-wide feathered edge, which stands for the mask's soft edge), textured for a picture.
  // False for anything else (drawn cut to the outline, hard-edged).
  bool maskedPolygon(const engine::DisplayObject& o, const engine::Affine& g, double alpha, SDL_BlendMode blend) {
    const double s = std::sqrt(std::abs(g.a * g.d - g.b * g.c));
    if (!(s > 1e-9)) return false;
    const SDL_Color fill = color(o.fill, alpha);
    std::string picture;
    std::vector<engine::Point> local;
    if (o.kind == Kind::Image) {
      if (o.image.empty() || !(o.width > 0 && o.height > 0)) return false;
      picture = pictureFile(o.image);
      local = {{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}};
    } else if (o.kind == Kind::Rect || o.kind == Kind::Circle) {
      if (o.strokeWidth > 0 && color(o.stroke, alpha).a > 0) return false;
      if (fill.a == 0) return true;  // nothing shows
      if (o.kind == Kind::Rect) {
        local = {{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}};
      } else {
        const int n = engine::render::circleSegments(o.radius * s);
        for (int k = 0; k < n; ++k) {
          const double a = 2 * 3.14159265358979323846 * k / n;
          local.push_back({o.radius + o.radius * std::cos(a), o.radius + o.radius * std::sin(a)});
        }
      }
    } else {
      return false;
    }
    std::vector<Vertex> cut;
    for (const engine::Point& p : local) {
      const engine::Point d = g.apply(p);
      cut.push_back({d.x, d.y, 0, 0, fill});
    }
    cut = clipTo(cut, clips_.back());
    if (cut.size() < 3) return true;
    engine::DisplayObject shape(Kind::Polygon);
    for (const Vertex& p : cut) shape.points.push_back({p.x, p.y});
    engine::render::Mesh mesh;
    engine::render::buildShapeMesh(shape, 0, mesh);
    const engine::Affine toLocal = g.inverse();
    std::vector<Vertex> v;
    for (const engine::render::MeshVertex& m : mesh.vertices) {
      const double x = m.x + m.dx * 0.5, y = m.y + m.dy * 0.5;  // output pixels: half a pixel is 0.5
      float u = 0, w = 0;
      if (!picture.empty()) {
        const engine::Point l = toLocal.apply({x, y});
        // SDL refuses texture coordinates beyond the picture: the fringe outside it samples its edge.
        u = static_cast<float>(std::clamp(l.x / o.width, 0.0, 1.0));
        w = static_cast<float>(std::clamp(l.y / o.height, 0.0, 1.0));
      }
      v.push_back({x, y, u, w, m.opaque ? fill : SDL_Color{fill.r, fill.g, fill.b, 0}});
    }
    std::vector<std::vector<engine::Point>> own;
    own.swap(clips_);  // cut already
    emit(picture, 0, 0, blend, v, mesh.indices);
    own.swap(clips_);
    return true;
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
          auto ch = [&](Uint8 a, Uint8 b) { return static_cast<Uint8>(std::lround(mix(a, b))); };
          out.push_back({mix(p.x, q.x), mix(p.y, q.y), static_cast<float>(mix(p.u, q.u)),
                         static_cast<float>(mix(p.v, q.v)),
                         SDL_Color{ch(p.c.r, q.c.r), ch(p.c.g, q.c.g), ch(p.c.b, q.c.b), ch(p.c.a, q.c.a)}});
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
