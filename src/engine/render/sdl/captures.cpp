#include "engine/render/sdl/captures.h"

#include <unordered_set>

namespace engine::render::sdl {

namespace {

void captureNamesIn(const DisplayObject& o, std::unordered_set<std::string>& names) {
  if (o.kind == DisplayObject::Kind::Image && isCapture(o.image)) names.insert(o.image);
  if (o.mask && isCapture(o.mask->image)) names.insert(o.mask->image);
  for (const auto& child : o.children()) captureNamesIn(*child, names);
}

}  // namespace

SDL_Texture* Captures::target(Context& screen, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

namespace {

// Not a capture's name: the target made ahead is a texture like any other under the budget
// (made again when it went), not the only copy of a screen.
const std::string kAhead = "target:capture-ahead";

// A capture the tree has not named this many frames after it was made was made for a screen
// that never came.
constexpr uint64_t kUnseenFrames = 1800;

bool hasSize(SDL_Texture* t, int w, int h) {
  int tw = 0, th = 0;
  return t && SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) == 0 && tw == w && th == h;
}

}  // namespace

void Captures::prepareTarget(Context& screen, int w, int h, uint64_t frame) {
  auto ahead = screen.textures.find(kAhead);
  if (ahead != screen.textures.end() && hasSize(ahead->second.texture, w, h)) {
    ahead->second.lastUsed = frame;
    return;
  }
  if (ahead != screen.textures.end()) {
    ahead->second.release();
    screen.textures.erase(ahead);
  }
  if (SDL_Texture* t = target(screen, w, h)) screen.textures.emplace(kAhead, HeldTexture(t, frame));
}

SDL_Texture* Captures::takeTarget(Context& screen, int w, int h) {
  auto ahead = screen.textures.find(kAhead);
  if (ahead != screen.textures.end()) {
    SDL_Texture* t = ahead->second.texture;
    screen.textures.erase(ahead);  // the texture is the capture's from now on
    if (hasSize(t, w, h)) return t;
    if (t) SDL_DestroyTexture(t);
  }
  return target(screen, w, h);
}

void Captures::keepTexture(Context& screen, const std::string& name, SDL_Texture* texture, uint64_t frame) {
  screen.textures[name] = HeldTexture(texture, frame);
  latest_ = name;
  PictureStore::Capture capture;
  capture.lastUsed = frame;
  store_.captures[name] = capture;
}

void Captures::keepPixels(const std::string& name, SDL_Surface* pixels, uint64_t frame) {
  PictureStore::Capture capture;
  capture.surface = pixels;
  capture.lastUsed = frame;
  store_.captures[name] = capture;
}

SDL_Surface* Captures::readFrame(Context& screen, bool windowed, std::pair<int, int> size) const {
  screen.flush();
  SDL_RenderFlush(screen.renderer);
  if (!windowed && screen.surface) return screen.surface;
  auto [w, h] = size;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(screen.renderer);
  auto capture = screen.textures.find(latest_);
  if (!latest_.empty() && capture != screen.textures.end() && capture->second.texture) {
    screen.setTarget(capture->second.texture);
  }
  const bool read =
      SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
  screen.setTarget(previous);
  if (!read) {
    SDL_Log("render: cannot read the frame: %s", SDL_GetError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

void Captures::drop(const std::string& name, const std::vector<Context*>& contexts) {
  for (Context* ctx : contexts) {
    ctx->flush();  // nothing queued may point at a texture let go
    auto t = ctx->textures.find(name);
    if (t != ctx->textures.end()) {
      t->second.release();
      ctx->textures.erase(t);
    }
    ctx->images.erase(name);
  }
  store_.lumas.erase(name);
  auto it = store_.captures.find(name);
  if (it != store_.captures.end()) {
    if (it->second.surface) SDL_FreeSurface(it->second.surface);
    store_.captures.erase(it);
  }
}

void Captures::releaseUnshown(const DisplayObject& stage, const std::vector<Context*>& contexts, uint64_t frame) {
  if (store_.captures.empty()) return;
  std::unordered_set<std::string> named;
  captureNamesIn(stage, named);
  std::vector<std::string> unused;
  for (auto& [name, capture] : store_.captures) {
    if (named.count(name)) {
      capture.seen = true;
    } else if (capture.seen || frame > capture.lastUsed + kUnseenFrames) {
      unused.push_back(name);
    }
  }
  for (const auto& name : unused) drop(name, contexts);
}

HeldList Captures::held() const {
  HeldList all;
  for (const auto& [k, c] : store_.captures) {
    if (!c.surface) continue;
    all.add(static_cast<uint64_t>(c.surface->pitch) * c.surface->h, c.lastUsed, nullptr);
  }
  return all;
}

}  // namespace engine::render::sdl
