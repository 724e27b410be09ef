#include "engine/render/sdl/maskUploads.h"

#include <algorithm>

namespace engine::render::sdl {

namespace {

// A decoded mask goes up to the GPU this much a frame (a large one takes milliseconds at once).
constexpr int kUploadBytesPerFrame = 512 * 1024;

}  // namespace

void MaskUploads::adoptDecoded(Context& screen, uint64_t frame) {
  store_.startQueued();
  bool uploading = false;
  for (const auto& [key, job] : store_.decoding) {
    if (!job->asMask && job->ready()) uploading = true;
  }
  for (auto it = store_.decoding.begin(); it != store_.decoding.end();) {
    Decoding& job = *it->second;
    if (!job.ready()) {
      ++it;
      continue;
    }
    job.wait();
    const std::string name = it->first.substr(it->first.find(':') + 1);
    if (job.asMask) {
      if (compositor_.onGpu() && !store_.lumas.count(name) && job.luminance.width > 0) {
        if (uploading) {
          ++it;
          continue;
        }
        uploading = true;
        if (!uploadRows(screen, job, std::max(1, kUploadBytesPerFrame / (job.luminance.width * 4)))) {
          ++it;
          continue;
        }
      }
      completeMask(screen, name, job, frame);
      compositor_.warm(screen, name, frame);
    } else if (!store_.hasPixels(name)) {
      store_.adoptPicture(name, job, frame);
    }
    it = store_.decoding.erase(it);
  }
}

// Uploads up to `rows` more rows of a decoded mask's texture; true once all are up.
bool MaskUploads::uploadRows(Context& screen, Decoding& job, int rows) {
  const int w = job.luminance.width, h = job.luminance.height;
  if (!job.texture) {
    job.texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!job.texture) return true;  // made the usual way when needed
    SDL_SetTextureScaleMode(job.texture, SDL_ScaleModeLinear);
  }
  rows = std::min(rows, h - job.uploadedRows);
  SDL_Rect strip{0, job.uploadedRows, w, rows};
  SDL_UpdateTexture(job.texture, &strip, job.texels.data() + static_cast<size_t>(job.uploadedRows) * w, w * 4);
  job.uploadedRows += rows;
  return job.uploadedRows >= h;
}

// A decoded mask into the caches, with its GPU texture when one was going up.
const Luminance* MaskUploads::completeMask(Context& screen, const std::string& name, Decoding& job, uint64_t frame) {
  if (job.texture) {
    if (job.uploadedRows < job.luminance.height) uploadRows(screen, job, job.luminance.height);
    if (!screen.maskTextures.emplace(name, HeldTexture(job.texture, frame)).second) {
      SDL_DestroyTexture(job.texture);
    }
    job.texture = nullptr;
    job.texels.clear();
  }
  return adoptMask(name, job);
}

const Luminance* MaskUploads::adoptMask(const std::string& name, Decoding& job) {
  if (job.luminance.width == 0) store_.recordMissing(name);
  if (compositor_.onGpu() && !job.texels.empty()) compositor_.keepMaskTexels(name, std::move(job.texels));
  auto it = store_.lumas.emplace(name, std::move(job.luminance)).first;
  return it->second.width > 0 ? &it->second : nullptr;
}

MaskLuminance MaskUploads::luminance(Context& screen, const Frame& f, const std::string& name) {
  auto it = store_.lumas.find(name);
  if (it != store_.lumas.end()) return {it->second.width > 0 ? &it->second : nullptr};
  if (isCapture(name) || store_.hasPixels(name)) {
    // Already decoded as a picture: made from that.
  } else if (const DecodingLookup decoded = store_.finishedDecoding(f, name, true); decoded.job) {
    const Luminance* lum = completeMask(screen, name, *decoded.job, f.number);
    store_.finish(name, true);
    return {lum};
  } else if (decoded.pending) {
    return {nullptr, true};  // its decoder is still at work; the frame is incomplete
  }
  SDL_Surface* s = store_.surfaceFor(f, name).surface;
  Luminance lum = s ? luminanceOf(*s) : Luminance{};
  it = store_.lumas.emplace(name, std::move(lum)).first;
  return {it->second.width > 0 ? &it->second : nullptr};
}

}  // namespace engine::render::sdl
