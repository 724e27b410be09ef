#include "engine/render/sdl/pictureStore.h"

#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/display/screen.h"

namespace engine::render::sdl {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxDecoders = 4;  // pictures decoded at once on threads of their own

}  // namespace

PictureStore::PictureStore(std::string resourceDir, std::shared_ptr<PicturePreloads> preloads)
    : resourceDir_(std::move(resourceDir)), preloads_(std::move(preloads)) {
  imageReady = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
}

PictureStore::~PictureStore() {
  decoding.clear();  // waits for the decoders still running
  for (auto& [k, p] : surfaces) {
    if (p.surface) SDL_FreeSurface(p.surface);
  }
  for (auto& [k, c] : captures) {
    if (c.surface) SDL_FreeSurface(c.surface);
  }
}

void PictureStore::recordMissing(const std::string& name, const std::string& refusal) {
  if (!missingSet_.insert(name).second) return;
  missing_.push_back(name);
  if (refusal.empty()) {
    std::fprintf(stderr, "render: missing file %s\n", name.c_str());
  } else {
    std::fprintf(stderr, "render: picture %s not decoded: it %s\n", name.c_str(), refusal.c_str());
  }
}

bool PictureStore::forgetMissing() {
  if (missing_.empty()) return false;
  for (const std::string& name : missing_) {
    if (auto it = surfaces.find(name); it != surfaces.end() && !it->second.surface && !it->second.uploaded) {
      surfaces.erase(it);
    }
    if (auto it = lumas.find(name); it != lumas.end() && it->second.width == 0) lumas.erase(it);
  }
  missing_.clear();
  missingSet_.clear();
  return true;
}

std::string PictureStore::fullPath(const std::string& name) const {
  return resourceDir_.empty() ? name : resourceDir_ + "/" + name;
}

std::string PictureStore::decodingKey(const std::string& name, bool asMask) {
  return (asMask ? "mask:" : "picture:") + name;
}

Decoding* PictureStore::startDecoding(const std::string& name, bool asMask, uint64_t frame) {
  auto& job = decoding[decodingKey(name, asMask)];
  if (job) return job.get();
  job = std::make_unique<Decoding>();
  job->path = fullPath(name);
  job->asMask = asMask;
  job->frame = frame;
  Decoding* made = job.get();
  startQueued();
  return made;
}

// Starts waiting decoders while fewer than a few run (a screen of many new pictures would
// otherwise start a thread for each at once).
void PictureStore::startQueued() {
  int running = 0;
  for (const auto& [key, job] : decoding) running += job->started && !job->ready();
  for (auto& [key, job] : decoding) {
    if (running >= kMaxDecoders) break;
    if (!job->started) {
      job->start();
      ++running;
    }
  }
}

// A window's frame takes what its decoders have finished and goes on without the rest (the
// frame is incomplete, so the loop draws again); a headless frame or a capture waits for them.
// No job when the picture is not decoding (and the frame does not start it), pending when it
// is not decoded yet and the frame does not wait.
DecodingLookup PictureStore::finishedDecoding(const Frame& f, const std::string& name, bool asMask) {
  auto it = decoding.find(decodingKey(name, asMask));
  Decoding* job = it != decoding.end() ? it->second.get() : nullptr;
  if (!job && f.budgeted && imageReady) job = startDecoding(name, asMask, f.number);
  if (!job) return {};
  // What a decoder thread was given in this frame comes in the next one even when it is quick:
  // a frame shows the same pictures however fast the decoders run.
  if (f.budgeted && (!job->ready() || (job->threaded && job->frame == f.number))) return {nullptr, true};
  job->wait();
  return {job, false};
}

void PictureStore::finish(const std::string& name, bool asMask) { decoding.erase(decodingKey(name, asMask)); }

// A decoded file joins the picture store; the frame it came in counts as its last use until a
// texture is made of it.
void PictureStore::keepSurface(const std::string& name, SDL_Surface* s, uint64_t frame) {
  auto [it, added] = surfaces.emplace(name, Picture{s, frame});
  if (added) return;
  if (!it->second.uploaded) {
    if (s) SDL_FreeSurface(s);  // decoded twice: the first stays
    return;
  }
  it->second = Picture{s, frame};
}

SDL_Surface* PictureStore::adoptPicture(const std::string& name, Decoding& job, uint64_t frame) {
  SDL_Surface* argb = job.surface;
  job.surface = nullptr;
  if (!argb) recordMissing(name, job.refusal);
  keepSurface(name, argb, frame);
  return argb;
}

// A decoded picture (capture or file under the resource root), kept for every context.
PictureSurface PictureStore::surfaceFor(const Frame& f, const std::string& name) {
  if (isCapture(name)) {
    auto c = captures.find(name);
    if (c == captures.end()) return {};
    c->second.lastUsed = f.number;
    return {c->second.surface};
  }
  auto it = surfaces.find(name);
  if (it != surfaces.end() && it->second.uploaded) {
    surfaces.erase(it);  // its texture went: decoded again
    it = surfaces.end();
  }
  if (it != surfaces.end()) {
    it->second.lastUsed = f.number;
    return {it->second.surface};
  }
  const std::string path = fullPath(name);
  if (auto preloaded = preloads_ ? preloads_->take(path) : std::nullopt) {
    if (!*preloaded) recordMissing(name);
    keepSurface(name, *preloaded, f.number);
    return {*preloaded};
  }
  const DecodingLookup decoded = finishedDecoding(f, name, false);
  if (decoded.job) {
    SDL_Surface* argb = adoptPicture(name, *decoded.job, f.number);
    finish(name, false);
    return {argb};
  }
  if (f.budgeted && imageReady) return {nullptr, true};
  std::string refusal;
  SDL_Surface* argb = imageReady ? decodePicture(path, &refusal) : nullptr;
  if (!argb) recordMissing(name, refusal);
  keepSurface(name, argb, f.number);
  return {argb};
}

void PictureStore::uploaded(const std::string& name) {
  if (!releaseUploaded) return;
  auto it = surfaces.find(name);
  if (it == surfaces.end() || !it->second.surface) return;
  SDL_FreeSurface(it->second.surface);
  it->second.surface = nullptr;
  it->second.uploaded = true;
}

void PictureStore::forgetUploaded(const std::function<bool(const std::string&)>& textureHeld) {
  std::erase_if(surfaces, [&](const auto& entry) { return entry.second.uploaded && !textureHeld(entry.first); });
}

// The file an image name draws from at the current scale.
std::string PictureStore::variantFile(const std::string& name, double contentScale) {
  return resolveImageVariant(name, contentScale, [this](const std::string& candidate) {
    auto known = surfaces.find(candidate);
    if (known != surfaces.end()) return known->second.surface != nullptr || known->second.uploaded;
    std::error_code ec;
    return fs::is_regular_file(fullPath(candidate), ec);
  });
}
HeldList PictureStore::heldPictures() {
  HeldList all;
  for (auto& [k, p] : surfaces) {
    if (!p.surface) continue;
    all.add(static_cast<uint64_t>(p.surface->pitch) * p.surface->h, p.lastUsed, [this, key = k] {
      SDL_FreeSurface(surfaces[key].surface);
      surfaces.erase(key);
    });
  }
  return all;
}

HeldList PictureStore::heldLuminances(uint64_t frame) const {
  HeldList all;
  for (const auto& [k, lum] : lumas) all.add(lum.values.size(), frame, nullptr);
  return all;
}

}  // namespace engine::render::sdl
