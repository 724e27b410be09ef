// The desktop frame loop: a resizable, HiDPI-sharp window, the mouse's left button as touch,
// minimising as suspend and restoring as resume, Escape as the back key, F11 to toggle full
// screen, F12 to save the frame as a PNG, and 60 frames per second.
#pragma once

#include <string>

#include "engine/app/runtime.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Zolvane";
  int width = 375, height = 667;  // window size in screen coordinates
  bool fullscreen = false;
  std::string screenshotPrefix = "zolvane";  // F12 writes <prefix>-N.png in the working folder
};

class WindowLoop {
 public:
  ~WindowLoop();
  // Opens the window and its renderer and gives the runtime the drawable size. False (with a
  // message in `error`) when no window can be made.
  bool open(Runtime& runtime, const WindowOptions& options, std::string& error);
  // Runs frames until the window is closed. Returns the exit code.
  int run(Runtime& runtime);

 private:
  void syncSize(Runtime& runtime);
  void toggleFullscreen();
  SDL_Window* window_ = nullptr;
  std::string screenshotPrefix_;
  struct {
    int x = 0, y = 0, w = 0, h = 0;
  } windowed_;  // where the window was before it went full screen
};

}  // namespace engine
