// The picture store: decoded pictures (CPU pixels) by file name, mask luminances, the pixels of
// headless captures, and the decoders at work, a few at a time on threads of their own. Textures
// are made from it by each context; nothing here sees an SDL_Renderer (a decoding mask's texture
// is the renderer's to upload and let go).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/masks.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl/budget.h"
#include "engine/render/sdl/frame.h"
#include "engine/render/sdl/pictures.h"

namespace engine::render::sdl {

inline const char* const kCapturePrefix = "capture:";
inline bool isCapture(const std::string& name) { return name.rfind(kCapturePrefix, 0) == 0; }

// A decoded picture: null when it cannot be read, or with `pending` while a window's decoder
// still works on it (the frame goes on without it).
struct PictureSurface {
  SDL_Surface* surface = nullptr;
  bool pending = false;
};
struct DecodingLookup {
  Decoding* job = nullptr;  // finished, or null
  bool pending = false;     // its decoder is still at work, or started in this frame
};

class PictureStore {
 public:
  // `resourceDir` is the root picture names are relative to; `preloads` (or none) holds pictures
  // decoded ahead of need, taken instead of decoding them.
  PictureStore(std::string resourceDir, std::shared_ptr<PicturePreloads> preloads);
  ~PictureStore();
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

  // A decoded file and the frame that last made a texture of it (or decoded it). Once the
  // window's texture holds a picture its decoded pixels are let go (`uploaded`): the texture is
  // then the only copy, and the file is decoded again if that texture goes.
  struct Picture {
    SDL_Surface* surface = nullptr;  // null when the file is missing or refused, or uploaded
    uint64_t lastUsed = 0;
    bool uploaded = false;
  };
  // A screen capture: its pixels headless; in a window it is only a texture (Context::textures).
  struct Capture {
    SDL_Surface* surface = nullptr;
    uint64_t lastUsed = 0;  // the frame it was made in or last drawn in
    bool seen = false;      // the tree has held an Image naming it
  };
  std::unordered_map<std::string, Picture> surfaces;  // decoded files by name
  std::unordered_map<std::string, Luminance> lumas;   // mask luminances by picture name
  // Decoders at work or finished and not yet taken, by kind and picture name.
  std::map<std::string, std::unique_ptr<Decoding>> decoding;
  std::map<std::string, Capture> captures;
  bool imageReady = false;  // SDL_image can decode PNG
  // Decoded pixels are let go once the window's context has made its texture of them (a window
  // whose masks compose on the GPU: no other context draws pictures).
  bool releaseUploaded = false;

  // Files that were asked for and could not be loaded (each named once).
  const std::vector<std::string>& missing() const { return missing_; }
  // Forgets which files were missing, so that they are read again when next asked for; false
  // when none was.
  bool forgetMissing();
  void recordMissing(const std::string& name, const std::string& refusal = {});
  std::string fullPath(const std::string& name) const;

  static std::string decodingKey(const std::string& name, bool asMask);
  Decoding* startDecoding(const std::string& name, bool asMask, uint64_t frame);
  void startQueued();
  DecodingLookup finishedDecoding(const Frame& f, const std::string& name, bool asMask);
  void finish(const std::string& name, bool asMask);
  void keepSurface(const std::string& name, SDL_Surface* s, uint64_t frame);
  SDL_Surface* adoptPicture(const std::string& name, Decoding& job, uint64_t frame);
  PictureSurface surfaceFor(const Frame& f, const std::string& name);
  // The texture of `name` was made from its decoded pixels in the window's context: they go,
  // when the store lets go of uploaded pixels.
  void uploaded(const std::string& name);
  // Pictures let go once uploaded whose texture has gone since (under the budget, or with a lost
  // context) are forgotten: asked for again, they are decoded ahead like a new one.
  void forgetUploaded(const std::function<bool(const std::string&)>& textureHeld);
  // Whether `name` is decoded, known missing, or held as the window's texture (nothing to start).
  bool known(const std::string& name) const { return surfaces.count(name) != 0; }
  // Whether `name`'s decoded pixels (or the knowledge that it is missing) are here now.
  bool hasPixels(const std::string& name) const {
    auto it = surfaces.find(name);
    return it != surfaces.end() && !it->second.uploaded;
  }
  // The decoded pictures under the memory budget (a file that could not be read stays known as
  // missing), and the mask luminances (kept: one per mask picture, counted as used in `frame`).
  HeldList heldPictures();
  HeldList heldLuminances(uint64_t frame) const;
  // The file an image name draws from at content scale `contentScale`.
  std::string variantFile(const std::string& name, double contentScale);

 private:
  std::string resourceDir_;
  std::shared_ptr<PicturePreloads> preloads_;
  std::vector<std::string> missing_;
  std::unordered_set<std::string> missingSet_;
};

}  // namespace engine::render::sdl
