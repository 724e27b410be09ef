// The frame loop in a web browser (WebAssembly): the desktop loop's frame, called on the
// browser's animation frames instead of a loop of its own. The canvas fills the page at the
// device's pixel ratio; the mouse and the first finger are the touch; a hidden page is a suspend
// and a shown one a resume.
#pragma once

#include <string>

#include "engine/app/runtime.h"
#include "engine/app/windowLoop.h"

namespace engine {

class BrowserLoop {
 public:
  // Makes the canvas's window and its renderer. False (with `error`) when WebGL is missing.
  bool open(Runtime& runtime, const WindowOptions& options, std::string& error);
  // Hands the loop to the browser and does not return: the runtime, this loop and whatever the
  // caller set up must outlive the page (allocate them on the heap and let them go).
  int run(Runtime& runtime);

  // One animation frame. Public so that the browser's callback can reach it.
  void frame();
  // The page was hidden (another tab, the phone locked) or shown again.
  void visibilityChanged(bool hidden);

  uint64_t framesPresented() const { return window_.framesPresented(); }
  uint64_t framesSkipped() const { return window_.framesSkipped(); }

 private:
  Runtime* runtime_ = nullptr;
  WindowLoop window_;
  bool suspended_ = false;
  bool filesIn_ = true;  // the page's later files have arrived
};

}  // namespace engine
