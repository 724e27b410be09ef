#include "engine/app/browserLoop.h"

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/platform/browserStorage.h"

namespace engine {

namespace {

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  static_cast<BrowserLoop*>(self)->visibilityChanged(event->hidden != 0);
  return EM_FALSE;
}

void onFrame(void* self) { static_cast<BrowserLoop*>(self)->frame(); }

}  // namespace

bool BrowserLoop::open(Runtime& runtime, const WindowOptions& options, std::string& error) {
  runtime_ = &runtime;
  // The page's style sizes the canvas (the whole page, portrait); the desktop loop's resizable
  // HiDPI window follows it, its drawable the CSS size times the device's pixel ratio.
  if (!window_.open(runtime, options, error)) return false;
  filesIn_ = browser::resourcesComplete();
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  return true;
}

void BrowserLoop::visibilityChanged(bool hidden) {
  // A hidden page gets no animation frames, so the events go out here and now: the player may
  // never come back.
  if (hidden && !suspended_) {
    suspended_ = true;
    runtime_->systemEvents().suspend();
    browser::persistDocuments();
  } else if (!hidden && suspended_) {
    suspended_ = false;
    runtime_->systemEvents().resume();
  }
}

void BrowserLoop::frame() {
  // The browser calls every animation frame whatever happens; the desktop frame neither draws
  // nor presents one whose screen did not change, and the canvas keeps the last one shown.
  if (!filesIn_ && browser::resourcesComplete()) {
    // A screen drawn before the page's later files came (a level's pictures among them) is
    // drawn again with them.
    filesIn_ = true;
    if (auto* r = runtime_->renderer()) r->picturesArrived();
    window_.redrawNext();
  }
  window_.frame(*runtime_);
}

int BrowserLoop::run(Runtime& runtime) {
  runtime_ = &runtime;
  // 0 frames per second: the browser's animation frames. The last argument makes this call
  // never return, like a loop that runs forever.
  emscripten_set_main_loop_arg(onFrame, this, 0, 1);
  return 0;
}

}  // namespace engine

// The page calls this when the canvas's WebGL context was restored after a loss (web/page.html):
// the frame loop hands it to the renderer as SDL's device reset, between two frames.
extern "C" EMSCRIPTEN_KEEPALIVE void zv_graphics_context_restored() {
  SDL_Event ev{};
  ev.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&ev);
}

#endif  // __EMSCRIPTEN__
