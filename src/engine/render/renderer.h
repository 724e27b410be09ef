// Draws the display tree through SDL_Renderer: in a window on the GPU backend SDL picks, or
// headless on a software surface. Shapes are triangle meshes with a feathered one-pixel edge,
// pictures and texts are cached textures (texts rasterised at the device scale), masks are
// composed into cached textures: on the GPU in a window whose backend can, on the CPU otherwise.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"

struct SDL_Window;
struct SDL_Surface;

namespace engine::render {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Clears to black (the letter-box bands) and draws the tree rooted at `stage`.
  virtual void drawFrame(const DisplayObject& stage, const ScreenMetrics& metrics) = 0;
  // Shows the drawn frame (window) or does nothing (headless).
  virtual void present() = 0;
  // Writes the last drawn frame (or capture) as a PNG at the output's pixel size: in a window the
  // one place pixels are read back from the GPU. False on failure.
  virtual bool savePng(const std::string& path) = 0;
  // Draws `stage` now and keeps the result as an in-memory picture; returns its name, usable as
  // the `image` of an Image object ("capture:N"). In a window the stage is drawn into a texture
  // on the GPU. A capture is let go once the tree no longer holds an Image naming it.
  virtual std::string captureScreen(const DisplayObject& stage, const ScreenMetrics& metrics) = 0;
  // A capture follows soon: in a window its drawing target is made after the next frame drawn
  // (not in the busy frame announcing the capture), so that the capture's frame does not pay for
  // it; a capture that comes sooner makes its own.
  virtual void prepareCapture() {}
  // Output size in pixels.
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // Called when the window's drawable size changes.
  virtual void resize(int pixelWidth, int pixelHeight) = 0;
  // Files that were asked for and could not be loaded (each named once).
  virtual const std::vector<std::string>& missingFiles() const = 0;

  // In a window, composing masks has a time budget per frame: what did not fit is left out of
  // the frame (a changed one shows its previous picture) and composed in the frames after. True
  // while the last frame left something out (a mask not composed, a picture still decoding), so
  // that the caller draws again even if nothing changed. Headless frames and captures are always
  // complete.
  virtual bool frameIncomplete() const { return false; }
  // The window's budget of mask composition per frame, in milliseconds from the start of the
  // frame's drawing (its new texts are made first), or of a preparation in the step before it,
  // which the drawing then shares; at least one composition runs in each frame whatever the
  // budget.
  virtual void setCompositionBudgetMs(double ms) { (void)ms; }
  // Pictures ahead of need: in a window, `name` (relative to the resource root, as an Image's or
  // a mask's picture) starts decoding on a thread of its own, as a mask when `asMask`, and is
  // uploaded in a frame that has time for it. In a window a picture first met in a frame is
  // decoded that way too, and the frame goes on without it until it is there. Headless frames
  // decode what they draw at once.
  virtual void preload(const std::string& name, bool asMask) { (void)name, (void)asMask; }
  // Waits for the pictures being decoded on other threads, so that the next frame finds them.
  virtual void waitForPictures() {}
  // Readies what the subtree under `root` needs to be drawn whole (its pictures decoded and
  // uploaded, its masks composed), within the frame's budgets, and says whether a frame drawn now
  // would show all of it. A screen keeps its cover up until this is true (with a cap of its own).
  // Headless renderers draw what they need at once: always true.
  virtual bool prepare(const DisplayObject& root) {
    (void)root;
    return true;
  }
  // The graphics context and every texture in it were lost (a browser that reclaimed the GPU, a
  // reset device): make a new context on the same output, keep the decoded pictures, and draw the
  // next frame whole from them (a window keeps a picture only as its texture once uploaded: that
  // picture is decoded again).
  virtual void recreateContext() {}
  // Files may have arrived since they were found missing (a browser page fetches some of its
  // files after the game has started): what could not be read is tried again when next drawn,
  // and whatever was made from it is made again.
  virtual void picturesArrived() {}

  // Work counters: frames drawn and masked pictures composed (the mask cache's misses); and the
  // bytes the renderer holds in textures now (pictures, texts, composed masks, drawing targets);
  // and the picture files held decoded now.
  // `heldBytes` is everything under the renderer's memory budget (textures, decoded pictures,
  // composites, captures) against `budgetBytes`; `targetSwitches` counts the render-target
  // changes made since the renderer was created.
  struct Stats {
    uint64_t frames = 0;
    uint64_t maskCompositions = 0;
    uint64_t textureBytes = 0;
    uint64_t pictures = 0;
    uint64_t heldBytes = 0;
    uint64_t budgetBytes = 0;
    uint64_t targetSwitches = 0;
  };
  virtual Stats stats() const = 0;
};

// Pictures decoded ahead of need, each on a thread of its own, so that the renderer they are
// handed to finds them decoded: the splash decodes while the window opens. Asking for a picture
// that is already on its way does nothing; what no renderer takes is let go with this object.
class PicturePreloads {
 public:
  PicturePreloads();
  ~PicturePreloads();
  PicturePreloads(const PicturePreloads&) = delete;
  PicturePreloads& operator=(const PicturePreloads&) = delete;
  // `name` is relative to `resourceDir`, as the renderer's picture names are.
  void start(const std::string& resourceDir, const std::string& name);
  // The decoded picture under its full path (waiting for its decoder; null when it could not be
  // read), or nothing when it was not preloaded. The caller owns the surface.
  std::optional<SDL_Surface*> take(const std::string& path);

 private:
  struct Job;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Job>> pending_;
};

// `resourceDir` is the root that image and font names are relative to. `gpuMasks` false keeps
// mask composition on the CPU in a window too (for comparisons). `preloads`, when given, holds
// pictures decoded ahead of need that the renderer takes instead of decoding them.
std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window, const std::string& resourceDir, bool gpuMasks = true,
                                               std::shared_ptr<PicturePreloads> preloads = nullptr);
std::unique_ptr<Renderer> createHeadlessRenderer(int pixelWidth, int pixelHeight, const std::string& resourceDir,
                                                 std::shared_ptr<PicturePreloads> preloads = nullptr);

// A text measurer on SDL_ttf that lays texts out as the renderer draws them (font names resolve
// to fonts/<name>.ttf under `resourceDir`, a missing font falls back to the first font found
// there). Measurements are in content units and do not depend on the screen scale.
TextMeasurerPtr createFontMeasurer(const std::string& resourceDir);

}  // namespace engine::render
