// The frame loop in a web browser (WebAssembly): frames run on the browser's animation frames,
// the mouse and the first finger are the touch, the canvas fills the page at the device's pixel
// ratio, a hidden page is a suspend and a shown one a resume. The same window options and
// interface as the desktop loop.
#pragma once

#include <string>

#include "engine/app/runtime.h"
#include "engine/app/windowLoop.h"

struct SDL_Window;

namespace engine {

class BrowserLoop {
 public:
  ~BrowserLoop();
  // Makes the canvas's window and its renderer. False (with `error`) when WebGL is missing.
  bool open(Runtime& runtime, const WindowOptions& options, std::string& error);
  // Hands the loop to the browser and does not return: the runtime, this loop and whatever the
  // caller set up must outlive the page (allocate them on the heap and let them go).
  int run(Runtime& runtime);

  // One animation frame: events, one frame of the runtime, and a draw when the screen may have
  // changed. Public so that the callback can reach it.
  void frame();
  // The page was hidden (another tab, the phone locked) or shown again.
  void visibilityChanged(bool hidden);

 private:
  void syncSize();
  bool handleEvents();
  Runtime* runtime_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool mouseDown_ = false;
  bool suspended_ = false;
  int quietFrames_ = 0;
};

}  // namespace engine
