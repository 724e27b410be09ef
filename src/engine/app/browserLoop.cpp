#include "engine/app/browserLoop.h"

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/platform/browserStorage.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// After the last change the screen is drawn this many more frames, so that whatever a finished
// tween, timer or sound completion left behind is shown.
constexpr int kSettleFrames = 2;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  auto* loop = static_cast<BrowserLoop*>(self);
  loop->visibilityChanged(event->hidden != 0);
  return EM_FALSE;
}

void onFrame(void* self) { static_cast<BrowserLoop*>(self)->frame(); }

}  // namespace

BrowserLoop::~BrowserLoop() {
  if (window_) SDL_DestroyWindow(window_);
}

bool BrowserLoop::open(Runtime& runtime, const WindowOptions& options, std::string& error) {
  runtime_ = &runtime;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  // A finger is the mouse (the first finger only), and the mouse is never turned into a finger,
  // so both arrive once, as mouse events.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // The page's style sizes the canvas (the whole page, portrait); a resizable window follows it,
  // and the high-DPI flag makes its drawable the CSS size times the device's pixel ratio.
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options.width,
                             options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  runtime.setRenderer(render::createWindowRenderer(window_, runtime.resourceDir()));
  if (!runtime.renderer()) {
    error = "no renderer for the canvas (WebGL missing?)";
    return false;
  }
  syncSize();
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  return true;
}

void BrowserLoop::syncSize() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  if (w != runtime_->screen().pixelWidth || h != runtime_->screen().pixelHeight) {
    runtime_->setScreenSize(w, h);
    quietFrames_ = 0;
  }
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
    quietFrames_ = 0;
  }
}

bool BrowserLoop::handleEvents() {
  bool any = false;
  auto toContent = [&](int wx, int wy, double& cx, double& cy) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    double sx = static_cast<double>(runtime_->screen().pixelWidth) / std::max(1, ww);
    double sy = static_cast<double>(runtime_->screen().pixelHeight) / std::max(1, wh);
    cx = runtime_->screen().toContentX(wx * sx);
    cy = runtime_->screen().toContentY(wy * sy);
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    double cx = 0, cy = 0;
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = true;
          toContent(ev.button.x, ev.button.y, cx, cy);
          runtime_->touch(TouchEvent::Phase::Began, cx, cy);
          any = true;
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_) {
          toContent(ev.motion.x, ev.motion.y, cx, cy);
          runtime_->touch(TouchEvent::Phase::Moved, cx, cy);
          any = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          toContent(ev.button.x, ev.button.y, cx, cy);
          runtime_->touch(TouchEvent::Phase::Ended, cx, cy);
          any = true;
        }
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) syncSize();
        any = true;
        break;
      default: break;
    }
  }
  return any;
}

void BrowserLoop::frame() {
  Runtime& rt = *runtime_;
  bool changed = handleEvents();
  auto busy = [&] {
    return rt.scheduler().runningTimers() > 0 || rt.scheduler().runningTweens() > 0 || rt.hasFrameListeners();
  };
  changed = busy() || changed;
  rt.stepFrame();
  changed = busy() || changed;
  if (changed) quietFrames_ = 0;
  // A still screen is neither drawn nor presented; the canvas keeps showing the last frame.
  if (quietFrames_ > kSettleFrames) return;
  ++quietFrames_;
  if (auto* r = rt.renderer()) {
    r->drawFrame(*rt.stage(), rt.screen());
    r->present();
  }
}

int BrowserLoop::run(Runtime& runtime) {
  runtime_ = &runtime;
  // 0 frames per second: the browser's animation frames. The last argument makes this call
  // never return, like a loop that runs forever.
  emscripten_set_main_loop_arg(onFrame, this, 0, 1);
  return 0;
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
