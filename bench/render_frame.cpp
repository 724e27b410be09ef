// A busy frame at 1080 × 1920 in the headless (software) renderer: about 200 shapes, 40
// pictures, 10 masked pictures and 10 texts. The same primitives are also drawn with bare SDL
// calls (pre-made triangle lists and textures, one SDL_RenderGeometry call each) on an
// identical software target, so the ratio shows what the engine's walk, transforms and caches
// cost over SDL's own rasterising.
//
//   bench_render_frame                   both frames and the ratio counter
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "engine/render/fonts.h"
#include "engine/render/geometry.h"
#include "engine/render/masks.h"
#include "engine/render/renderer.h"

using namespace engine;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr double kPi = 3.14159265358979323846;

// A small linear congruential generator with a fixed seed: buildScene() starts a fresh one, so the
// scene comes out the same in every run. Adding or removing a call to next() shifts all the values
// drawn after it.
struct Lcg {
  uint32_t s = 12345;
  double next() {
    s = s * 1664525u + 1013904223u;
    // The top 24 of the 32 bits, over 2^24, give a value from 0 up to but not including 1: when s
    // >> 8 is 8388608 the result is 0.5.
    return (s >> 8) / double(1 << 24);
  }
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Pictures and a slice mask written once into a temporary resource folder.
std::string makeResources() {
  std::string dir = (std::filesystem::temp_directory_path() / "zv_bench_render").string();
  // The folder name is fixed, so a later run finds the folder there and writes over the same five
  // files.
  std::filesystem::create_directories(dir + "/images");
  for (int k = 0; k < 4; ++k) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 128; ++y) {
      // The pitch counts bytes and may be more than 128 × 4, so each row is found through it
      // before the cast to pixels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < 128; ++x) {
        double d = std::hypot(x - 63.5, y - 63.5);
        // An opaque disc of radius 60 with a half-transparent rim two pixels wide and clear
        // corners, so drawing the picture needs real blending.
        uint32_t a = d < 60 ? 255 : d < 62 ? 128 : 0;
        // The & 255 wraps the ramps, which keeps each channel inside its byte: for k = 3 and x =
        // 100, red is 200 + 180 = 380, stored as 124.
        uint32_t r = (x * 2 + k * 60) & 255, g = (y * 2) & 255, b = (k * 80 + 40) & 255;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
    IMG_SavePNG(s, (dir + "/images/pic" + std::to_string(k) + ".png").c_str());
    SDL_FreeSurface(s);
  }
  SDL_Surface* m = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 256; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m->pixels) + y * m->pitch);
    for (int x = 0; x < 256; ++x) {
      double dx = x - 127.5, dy = y - 127.5;
      double a = std::atan2(dy, dx);
      // With y pointing down, the angles run clockwise from straight up (-90°) to 30° below the
      // right-hand side: a 120° slice, a third of the disc.
      bool in = std::hypot(dx, dy) < 120 && a > -kPi / 2 && a < kPi / 6;
      // Inside and outside are both fully opaque; only the brightness tells them apart, and
      // build() reads the mask through luminanceOf().
      row[x] = in ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
  IMG_SavePNG(m, (dir + "/images/slice.png").c_str());
  SDL_FreeSurface(m);
  return dir;
}

// The stage's children alone decide what is drawn and in which order; the lists hold the same
// objects sorted by kind, so a benchmark can reach, say, the masked groups directly.
struct Scene {
  DisplayObjectPtr stage;
  std::vector<DisplayObjectPtr> shapes, pictures, masked, texts;
};

Scene buildScene(const TextMeasurerPtr& fonts) {
  Scene sc;
  sc.stage = newGroup();
  sc.stage->markAsStageRoot();
  Lcg rnd;
  auto bg = newRect(sc.stage, 160, 284, 320, 568);
  bg->fill = {0.1f, 0.12f, 0.16f, 1};
  sc.shapes.push_back(bg);
  // With the background this makes 200 shapes, the five kinds taking turns.
  for (int i = 0; i < 199; ++i) {
    double x = rnd.range(10, 310), y = rnd.range(10, 558), size = rnd.range(8, 36);
    DisplayObjectPtr o;
    switch (i % 5) {
      case 0: o = newRect(sc.stage, x, y, size, size * 0.7); break;
      case 1: o = newRoundedRect(sc.stage, x, y, size * 1.4, size, size * 0.2); break;
      case 2: o = newCircle(sc.stage, x, y, size * 0.5); break;
      case 3: {
        std::vector<Point> hex;
        for (int k = 0; k < 6; ++k)
          hex.push_back({size * 0.5 * std::cos(k * kPi / 3), size * 0.5 * std::sin(k * kPi / 3)});
        o = newPolygon(sc.stage, x, y, hex);
        break;
      }
      default:
        o = newLine(sc.stage, {{x, y}, {x + size, y + size * 0.3}, {x + size * 1.5, y - size * 0.2}}, 2);
        o->stroke = {0.9f, 0.8f, 0.3f, 1};
        break;
    }
    if (i % 3 == 0 && o->kind != DisplayObject::Kind::Line) o->rotation = rnd.range(0, 90);
    // Lines are left out so that they keep the yellow stroke set above.
    if (i % 4 == 0 && o->kind != DisplayObject::Kind::Line) o->strokeWidth = 1.5, o->stroke = {1, 1, 1, 1};
    o->fill = {float(rnd.next()), float(rnd.next()), float(rnd.next()), 1};
    o->alpha = rnd.range(0.6, 1.0);
    sc.shapes.push_back(o);
  }
  for (int i = 0; i < 40; ++i) {
    // The name matters to BareFrame::build(), which takes the picture's number from the single
    // digit after "images/pic".
    auto p = newImageRect(sc.stage, "images/pic" + std::to_string(i % 4) + ".png", 36, 36);
    p->x = rnd.range(20, 300), p->y = rnd.range(20, 548);
    if (i % 4 == 0) p->rotation = rnd.range(0, 360);
    sc.pictures.push_back(p);
  }
  for (int i = 0; i < 10; ++i) {
    auto g = newGroup(sc.stage);
    // Two rows of five: i = 7 lands at x = 40 + 2 × 60 = 160, y = 150 + 250 = 400.
    g->x = 40 + (i % 5) * 60, g->y = 150 + (i / 5) * 250;
    // The picture has to be the group's first child: BareFrame::build() composes its masked
    // picture from children()[0].
    newImageRect(g, "images/pic" + std::to_string(i % 4) + ".png", 56, 56);
    newRect(g, 0, 0, 56, 4)->fill = {1, 1, 1, 1};
    // At a quarter scale the 256-pixel mask spans 64 units, more than the 56-unit picture. Steps
    // of 36° give the ten groups ten different mask angles.
    g->mask = Mask{"images/slice.png", 0, 0, 0.25, 0.25, i * 36.0};
    sc.masked.push_back(g);
  }
  for (int i = 0; i < 10; ++i) {
    auto t =
        newText(fonts, sc.stage, "Score " + std::to_string(1000 + i * 137), 160, 40 + i * 52, "SourceSansPro-Bold", 18);
    t->fill = {1, 1, 0.8f, 1};
    sc.texts.push_back(t);
  }
  return sc;
}

ScreenMetrics screen() {
  ScreenMetrics m;
  m.pixelWidth = kWidth, m.pixelHeight = kHeight;
  return m;
}

// Pixel transform of an object's geometry (content transform, anchor offset, screen metrics).
Affine pixelTransform(const DisplayObject& o, const ScreenMetrics& m) {
  double s = m.scale();
  Affine toPixels{s, 0, 0, s, m.gutterLeft() * s, m.gutterTop() * s};
  Point off = o.anchorOffset();
  // Read from right to left: the anchor offset first, then the object's own transform, then scale
  // and gutters into pixels. Geometry that starts at the object's local origin can thus be passed
  // straight to the result.
  return toPixels * o.contentTransform() * Affine{1, 0, 0, 1, off.x, off.y};
}

SDL_Color color(const Color& c, double a) {
  // Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128. The clamp keeps values
  // beyond 0 to 1 from wrapping in the byte.
  auto ch = [](double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a * a)};
}

// The bare-SDL version of the frame: every primitive made once, in pixels.
struct BareFrame {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  // What one SDL_RenderGeometry call needs. The texture is borrowed from `owned`; null means plain
  // vertex colours.
  struct Draw {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  std::vector<Draw> draws;
  std::vector<SDL_Texture*> owned;

  ~BareFrame() {
    // Textures go before their renderer, which would free them itself and leave these pointers
    // dangling, and the renderer goes before the surface it draws into.
    for (auto* t : owned) SDL_DestroyTexture(t);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
  }

  void quad(SDL_Texture* tex, const Affine& t, double w, double h, SDL_Color c) {
    Draw d;
    d.texture = tex;
    const double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      // Each corner is transformed on its own, so a rotated picture needs no special case. The
      // colour multiplies the texture: white leaves a picture as it is and tints white text.
      Point p = t.apply({xs[i], ys[i]});
      d.vertices.push_back({{float(p.x), float(p.y)}, c, {us[i], vs[i]}});
    }
    d.indices = {0, 1, 2, 0, 2, 3};
    draws.push_back(std::move(d));
  }

  void build(const Scene& sc, const std::string& dir) {
    target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
    ScreenMetrics m = screen();
    std::vector<SDL_Texture*> pics;
    for (int k = 0; k < 4; ++k) {
      SDL_Surface* s = IMG_Load((dir + "/images/pic" + std::to_string(k) + ".png").c_str());
      pics.push_back(SDL_CreateTextureFromSurface(renderer, s));
      SDL_FreeSurface(s);
      owned.push_back(pics.back());
    }
    // Walk the scene in stacking order, as a hand-written program would have laid it out.
    for (const auto& child : sc.stage->children()) {
      const DisplayObject& o = *child;
      Affine t = pixelTransform(o, m);
      // The root of the determinant is the transform's overall scale in pixels per unit, whatever
      // the rotation: turned by any angle at scale 3, the determinant is 9 and s is 3.
      double s = std::sqrt(std::abs(t.a * t.d - t.b * t.c));
      if (o.kind == DisplayObject::Kind::Image) {
        // "images/pic" has ten characters, so index 10 is the digit: "images/pic3.png" picks
        // pics[3].
        quad(pics[o.image[10] - '0'], t, o.width, o.height, {255, 255, 255, 255});
      } else if (o.kind == DisplayObject::Kind::Text) {
        render::FontLibrary fonts(dir);
        // The font is opened at its final pixel size, so the glyphs are not enlarged from a
        // smaller raster. They are rendered white and take their colour and alpha from the quad's
        // vertices.
        TTF_Font* f = fonts.open(fonts.resolve(o.font), int(std::lround(o.fontSize * s)));
        SDL_Surface* g = f ? TTF_RenderUTF8_Blended(f, o.text.c_str(), {255, 255, 255, 255}) : nullptr;
        if (!g) continue;
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, g);
        owned.push_back(tex);
        Point box = measureText(o);
        quad(tex, t, box.x, box.y, color(o.fill, o.alpha));
        SDL_FreeSurface(g);
      } else if (o.kind == DisplayObject::Kind::Group) {
        // A masked picture: composed once beforehand.
        Bounds b = o.localBounds();
        // Rounded up so that the bitmap covers the whole of the bounds: 56 units at a scale of 3.4
        // are 190.4 pixels, which makes 191.
        int w = int(std::ceil(b.width() * s)), h = int(std::ceil(b.height() * s));
        SDL_Surface* pic = IMG_Load((dir + "/" + o.children()[0]->image).c_str());
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_BlitScaled(pic, nullptr, scaled, nullptr);
        SDL_Surface* mask = IMG_Load((dir + "/" + o.mask->image).c_str());
        render::Luminance lum = render::luminanceOf(*mask);
        std::vector<uint32_t> out(size_t(w) * h);
        // The first transform leads from a bitmap pixel back to the group's units: with s = 3.5
        // and bounds starting at -28, pixel 98 is 98 / 3.5 - 28 = 0. The output rows are packed,
        // hence the pitch of w * 4 in the upload below.
        render::applyMask(static_cast<uint32_t*>(scaled->pixels), scaled->pitch, w, h,
                          Affine{1 / s, 0, 0, 1 / s, b.xMin, b.yMin}, lum,
                          render::maskTransform(*o.mask, lum.width, lum.height), out.data());
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(tex, nullptr, out.data(), w * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        owned.push_back(tex);
        // quad() starts at (0, 0), so the origin is moved to the corner of the group's bounds
        // instead of by an anchor offset.
        Affine ct =
            Affine{m.scale(), 0, 0, m.scale(), 0, 0} * o.contentTransform() * Affine{1, 0, 0, 1, b.xMin, b.yMin};
        quad(tex, ct, b.width(), b.height(), {255, 255, 255, 255});
        SDL_FreeSurface(pic), SDL_FreeSurface(scaled), SDL_FreeSurface(mask);
      } else {
        // The segment count follows the radius in pixels, not units; kinds without curves pass 0.
        int seg = o.kind == DisplayObject::Kind::Circle        ? render::circleSegments(o.radius * s)
                  : o.kind == DisplayObject::Kind::RoundedRect ? render::circleSegments(o.cornerRadius * s)
                                                               : 0;
        render::Mesh mesh;
        render::buildShapeMesh(o, seg, mesh);
        Draw d;
        // Half a pixel in the object's units, the distance edge vertices are shifted. On the inner
        // side of a stroke it is capped at half the stroke's width: at s = 2 it is 0.25, but 0.1
        // for a stroke 0.2 wide.
        float h = float(0.5 / s), hs = float(std::min(0.5 / s, o.strokeWidth * 0.5));
        for (const auto& v : mesh.vertices) {
          float k = v.strokeInner ? hs : h;
          Point p = t.apply({v.x + v.dx * k, v.y + v.dy * k});
          SDL_Color c = v.paint == render::Paint::Fill ? color(o.fill, o.alpha) : color(o.stroke, o.alpha);
          // Alpha falls to zero towards these vertices, so the triangles between them and the
          // opaque ones fade out and smooth the edge.
          if (!v.opaque) c.a = 0;
          d.vertices.push_back({{float(p.x), float(p.y)}, c, {0, 0}});
        }
        d.indices = mesh.indices;
        draws.push_back(std::move(d));
      }
    }
  }

  void draw() {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Draws without a texture use the renderer's blend mode, so the faded shape edges and
    // translucent fills depend on this line.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const Draw& d : draws) {
      SDL_RenderGeometry(renderer, d.texture, d.vertices.data(), int(d.vertices.size()), d.indices.data(),
                         int(d.indices.size()));
    }
    // SDL may only queue the calls above; the flush makes it rasterise them here, inside the
    // measured time.
    SDL_RenderFlush(renderer);
  }
};

struct Fixture {
  std::string dir;
  Scene scene;
  std::unique_ptr<render::Renderer> engine;
  BareFrame bare;
  ScreenMetrics metrics = screen();

  // The order counts: the files must exist before anything loads them, and build() needs the
  // finished scene. build() stores pixel positions, so later changes to the scene reach the
  // engine's frame only.
  Fixture() {
    dir = makeResources();
    scene = buildScene(render::createFontMeasurer(dir));
    engine = render::createHeadlessRenderer(kWidth, kHeight, dir);
    engine->drawFrame(*scene.stage, metrics);  // warm caches: textures, meshes, masks, texts
    bare.build(scene, dir);
    bare.draw();
    // When the variable is set, both frames are saved as pictures, to check by eye that they show
    // the same scene.
    if (const char* out = std::getenv("ZV_BENCH_PNG")) {
      engine->savePng(std::string(out) + "_engine.png");
      IMG_SavePNG(bare.target, (std::string(out) + "_bare.png").c_str());
    }
  }
};

Fixture& fixture() {
  // Built on the first call, which each benchmark makes before its timed loop, and then shared by
  // all of them.
  static Fixture f;
  return f;
}

void BM_EngineFrame(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.engine->drawFrame(*f.scene.stage, f.metrics);
  state.counters["maskCompositions"] = double(f.engine->stats().maskCompositions);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlFrame(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.bare.draw();
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond);

// Both frames alternately in one loop, so that both see the same machine state; the ratio is
// engine time over bare time.
void BM_EngineOverBareRatio(benchmark::State& state) {
  Fixture& f = fixture();
  using Clock = std::chrono::steady_clock;
  double engineSec = 0, bareSec = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    f.engine->drawFrame(*f.scene.stage, f.metrics);
    auto t1 = Clock::now();
    f.bare.draw();
    auto t2 = Clock::now();
    engineSec += std::chrono::duration<double>(t1 - t0).count();
    bareSec += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = double(state.iterations());
  // The times are summed and divided at the end: 0.8 s and 0.5 s over 100 iterations give 8 ms, 5
  // ms and a ratio of 1.6.
  state.counters["engine_ms"] = engineSec / n * 1000;
  state.counters["bare_ms"] = bareSec / n * 1000;
  state.counters["ratio"] = bareSec > 0 ? engineSec / bareSec : 0;
}
BENCHMARK(BM_EngineOverBareRatio)->Unit(benchmark::kMillisecond);

// The masked pictures recomposed every frame (their masks turning), the worst case of the cache.
void BM_EngineFrameMasksTurning(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // This changes the shared scene and is not undone, so a benchmark run afterwards starts with
    // the masks at their new angles.
    for (auto& g : f.scene.masked) g->mask->rotation += 1;
    f.engine->drawFrame(*f.scene.stage, f.metrics);
  }
}
BENCHMARK(BM_EngineFrameMasksTurning)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
