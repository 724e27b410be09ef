// The desktop frame loop: a resizable, HiDPI-sharp window, the mouse's left button as touch,
// minimising as suspend and restoring as resume, Escape as the back key, F11 to toggle full
// screen, F12 to save the frame as a PNG, and 60 frames per second while something moves. A
// frame whose screen did not change is neither drawn nor presented, and while nothing moves the
// loop sleeps until the next event or timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/runtime.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
  std::string title = "Zolvane";
  int width = 375, height = 667;  // window size in screen coordinates
  bool fullscreen = false;
  std::string screenshotPrefix = "zolvane";  // F12 writes <prefix>-N.png, the first N free,
  std::string screenshotFolder = ".";        // in this folder
  std::string iconPicture;                   // the window's icon under the resource tree; empty: none
  bool gpuMasks = true;                      // false: masks composed on the CPU (for comparisons)
  // A picture under the resource tree decoded on a thread of its own while the window opens, so
  // that the first frame (the splash) does not wait for the decoder. Empty: none.
  std::string preloadPicture;
  // Makes the renderer drawing into the window (empty: the SDL renderer for it). Null when none
  // can be made.
  std::function<std::unique_ptr<render::Renderer>(SDL_Window*)> makeRenderer;
};

// The loop owns its window; the renderer it gives the runtime draws into that window and must
// go first (a GL context whose window went before it keeps its buffers to the end of the
// process): let go of the runtime's renderer, or of the runtime, before the loop.
class WindowLoop {
 public:
  ~WindowLoop();
  // Opens the window and its renderer and gives the runtime the drawable size. False (with a
  // message in `error`) when no window or no renderer for it can be made: then nothing of it is
  // left open.
  bool open(Runtime& runtime, const WindowOptions& options, std::string& error);
  // One frame: the events that arrived, one step of the runtime, and a draw and present when
  // what the screen shows changed (or the window asked to be redrawn). False once the window
  // was closed. A driver with its own frame clock (a browser's animation frames) calls this.
  bool frame(Runtime& runtime);
  // Runs frames until the window is closed. Returns the exit code.
  int run(Runtime& runtime);

  // The next frame is drawn even if the tree is the same (what it draws from changed).
  void redrawNext() { redraw_ = true; }

  // Frames that were drawn and presented, and frames skipped because nothing changed.
  uint64_t framesPresented() const { return presented_; }
  uint64_t framesSkipped() const { return skipped_; }

  // The points of a frame a measurement can time its phases by: after the step, and in a drawn
  // frame after the draw calls were submitted and after the present.
  enum class Phase { Stepped, Submitted, Presented };
  std::function<void(Phase)> onPhase;

 private:
  void syncSize(Runtime& runtime);
  void toggleFullscreen();
  void handle(Runtime& runtime, const SDL_Event& ev);
  // How long run() may sleep before the next frame: 0 while something moves.
  uint32_t idleMs(const Runtime& runtime) const;

  SDL_Window* window_ = nullptr;
  bool running_ = true;
  bool mouseDown_ = false;
  bool suspended_ = false;
  bool screenshotWanted_ = false;
  bool redraw_ = true;                 // expose, resize: draw even when the tree is the same
  std::optional<uint64_t> lastDrawn_;  // what the shown frame was drawn from
  uint64_t presented_ = 0, skipped_ = 0;
  std::string screenshotPrefix_, screenshotFolder_;
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;  // where the window was before it went full screen
};

}  // namespace engine
