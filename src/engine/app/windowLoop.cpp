#include "engine/app/windowLoop.h"

#include <SDL.h>

#include <string>

#include "engine/app/quitSignals.h"

namespace engine {

WindowLoop::~WindowLoop() {
  if (window_) SDL_DestroyWindow(window_);
}

bool WindowLoop::open(Runtime& runtime, const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  runtime.setRenderer(render::createWindowRenderer(window_, runtime.resourceDir()));
  if (!runtime.renderer()) {
    error = "no renderer for the window";
    return false;
  }
  syncSize(runtime);
  return true;
}

void WindowLoop::syncSize(Runtime& runtime) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  if (w != runtime.screen().pixelWidth || h != runtime.screen().pixelHeight) runtime.setScreenSize(w, h);
}

int WindowLoop::run(Runtime& runtime) {
  bool running = true;
  bool mouseDown = false;
  bool suspended = false;
  bool screenshotWanted = false;
  int screenshots = 0;
  // Window coordinates -> drawable pixels (HiDPI) -> content units.
  auto toContent = [&](int wx, int wy, double& cx, double& cy) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    double sx = static_cast<double>(runtime.screen().pixelWidth) / std::max(1, ww);
    double sy = static_cast<double>(runtime.screen().pixelHeight) / std::max(1, wh);
    cx = runtime.screen().toContentX(wx * sx);
    cy = runtime.screen().toContentY(wy * sy);
  };
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 frameTicks = freq / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  while (running && !quitRequested()) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      double cx = 0, cy = 0;
      switch (ev.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT) {
            mouseDown = true;
            toContent(ev.button.x, ev.button.y, cx, cy);
            runtime.touch(TouchEvent::Phase::Began, cx, cy);
          }
          break;
        case SDL_MOUSEMOTION:
          if (mouseDown) {
            toContent(ev.motion.x, ev.motion.y, cx, cy);
            runtime.touch(TouchEvent::Phase::Moved, cx, cy);
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            toContent(ev.button.x, ev.button.y, cx, cy);
            runtime.touch(TouchEvent::Phase::Ended, cx, cy);
          }
          break;
        case SDL_KEYDOWN:
          // F12 saves the frame as zolvane-N.png in the working folder (for bug reports).
          if (ev.key.keysym.sym == SDLK_F12) screenshotWanted = true;
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncSize(runtime);
          if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !suspended) {
            suspended = true;
            runtime.systemEvents().suspend();
          }
          if (ev.window.event == SDL_WINDOWEVENT_RESTORED && suspended) {
            suspended = false;
            runtime.systemEvents().resume();
          }
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          if (!suspended) {
            suspended = true;
            runtime.systemEvents().suspend();
          }
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          if (suspended) {
            suspended = false;
            runtime.systemEvents().resume();
          }
          break;
        default: break;
      }
    }
    runtime.stepFrame();
    if (auto* r = runtime.renderer()) {
      r->drawFrame(*runtime.stage(), runtime.screen());
      if (screenshotWanted) {
        screenshotWanted = false;
        std::string path = "zolvane-" + std::to_string(++screenshots) + ".png";
        if (!r->savePng(path)) SDL_Log("screenshot %s could not be written", path.c_str());
      }
      r->present();
    }
    // Pace to 60 frames per second even when the display does not sync.
    next += frameTicks;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < next) {
      SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    } else if (now - next > frameTicks * 4) {
      next = now;  // fell far behind (a breakpoint, a slow machine): don't race to catch up
    }
  }
  return 0;
}

}  // namespace engine
