#include "engine/render/sdl/pictures.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/render/renderer.h"

namespace engine::render {
namespace sdl {

// Why a picture file is not decoded at all: a PNG whose header declares a size past the limits
// (a damaged or hostile file would otherwise take gigabytes before the decoder finds out).
// Empty when it may be decoded.
std::string refusalOf(const std::string& path) {
  SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
  if (!in) return {};
  unsigned char head[24] = {};
  const size_t got = SDL_RWread(in, head, 1, sizeof head);
  SDL_RWclose(in);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got < sizeof head || std::memcmp(head, kPng, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return {};
  auto be32 = [&](int at) {
    return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
  };
  const uint64_t w = be32(16), h = be32(20);
  if (w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels) return {};
  char line[160];
  std::snprintf(line, sizeof line, "declares %llu x %llu pixels, over the limit of %d a side and %llu in all",
                static_cast<unsigned long long>(w), static_cast<unsigned long long>(h), kMaxPictureSide,
                static_cast<unsigned long long>(kMaxPicturePixels));
  return line;
}

// A picture file decoded into the format every context draws from; null when it cannot be read
// or is refused (with `refusal` saying why).
SDL_Surface* decodePicture(const std::string& path, std::string* refusal) {
  std::string why = refusalOf(path);
  if (!why.empty()) {
    if (refusal) *refusal = std::move(why);
    return nullptr;
  }
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return argb;
}

// A mask's luminance as the alpha of white texels, what its GPU texture holds.
std::vector<uint32_t> maskTexels(const Luminance& lum) {
  std::vector<uint32_t> pixels(lum.values.size());
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (static_cast<uint32_t>(lum.values[i]) << 24) | 0xFFFFFFu;
  return pixels;
}

}  // namespace sdl

using sdl::Decoding;

// A preload is a decoding like the renderer's own, handed over whole.
struct PicturePreloads::Job {
  Decoding decoding;
  SDL_Surface* wait() {
    decoding.wait();
    SDL_Surface* decoded = decoding.surface;
    decoding.surface = nullptr;
    return decoded;
  }
};

PicturePreloads::PicturePreloads() = default;

PicturePreloads::~PicturePreloads() {
  std::map<std::string, std::unique_ptr<Job>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(pending_);
  }
  for (auto& [path, job] : left) {
    if (SDL_Surface* s = job->wait()) SDL_FreeSurface(s);
  }
}

void PicturePreloads::start(const std::string& resourceDir, const std::string& name) {
  // Made ready here, on the calling thread, so that the decoder only finds it ready.
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return;
  const std::string path = resourceDir.empty() ? name : resourceDir + "/" + name;
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_.count(path)) return;
  auto job = std::make_unique<Job>();
  job->decoding.path = path;
  job->decoding.start();
  pending_.emplace(path, std::move(job));
}

std::optional<SDL_Surface*> PicturePreloads::take(const std::string& path) {
  std::unique_ptr<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(path);
    if (it == pending_.end()) return std::nullopt;
    job = std::move(it->second);
    pending_.erase(it);
  }
  return job->wait();
}

}  // namespace engine::render
