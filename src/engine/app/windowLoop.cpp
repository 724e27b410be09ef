#include "engine/app/windowLoop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/app/quitSignals.h"
#include "engine/app/screenshots.h"

namespace engine {

WindowLoop::~WindowLoop() {
  if (window_) SDL_DestroyWindow(window_);
}

bool WindowLoop::open(Runtime& runtime, const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  // The picture decodes while the window and its renderer are made. Not before the video
  // subsystem: that reads the input method's tables a character at a time, which costs several
  // times as much once the process has a second thread (every read then takes a lock).
  auto preloads = std::make_shared<render::PicturePreloads>();
  if (!options.preloadPicture.empty()) preloads->start(runtime.resourceDir(), options.preloadPicture);
  // With no display SDL falls back to a driver that shows nothing (offscreen): a window nobody
  // sees is a failure, unless that driver was asked for by name (SDL_VIDEODRIVER, as tests do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strstr(asked, driver))) {
    error = std::string(
                "no display to show a window on (DISPLAY and WAYLAND_DISPLAY are not set; SDL found only "
                "its ") +
            driver + " driver)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = options.width, h = options.height;
  windowed_ = {x, y, w, h};
  SDL_Rect display;
  if (options.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the display's size from the start: without a window manager nobody resizes the
    // window, and the frame would be laid out for a screen larger than the window shows.
    if (SDL_GetDisplayBounds(0, &display) == 0) x = display.x, y = display.y, w = display.w, h = display.h;
  }
  screenshotPrefix_ = options.screenshotPrefix;
  screenshotFolder_ = options.screenshotFolder;
  // Made for OpenGL from the start: the renderer draws with it, and SDL would otherwise destroy
  // the window and make it again with a GL visual when the renderer comes. A video driver
  // without OpenGL gets a plain window.
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags | SDL_WINDOW_OPENGL);
  if (!window_) window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  if (!window_) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  if (!options.iconPicture.empty()) {
    // The product's icon for the title bar and the task switcher (_NET_WM_ICON on X11).
    if (SDL_Surface* icon = IMG_Load((runtime.resourceDir() + "/" + options.iconPicture).c_str())) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  runtime.setRenderer(options.makeRenderer
                          ? options.makeRenderer(window_)
                          : render::createWindowRenderer(window_, runtime.resourceDir(), options.gpuMasks, preloads));
  if (!runtime.renderer()) {
    error = "no renderer for the window";
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  syncSize(runtime);
  return true;
}

void WindowLoop::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full) {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    return;
  }
  // Cover the display first as a plain window: without a window manager nobody else makes the
  // window as large as the full screen it reports, and the frame would be laid out for a
  // screen larger than the window shows.
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_Rect display;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
  }
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowLoop::syncSize(Runtime& runtime) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
  if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
  if (w != runtime.screen().pixelWidth || h != runtime.screen().pixelHeight) runtime.setScreenSize(w, h);
}

void WindowLoop::handle(Runtime& runtime, const SDL_Event& ev) {
  // Window coordinates -> drawable pixels (HiDPI) -> content units.
  auto toContent = [&](int wx, int wy, double& cx, double& cy) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    double sx = static_cast<double>(runtime.screen().pixelWidth) / std::max(1, ww);
    double sy = static_cast<double>(runtime.screen().pixelHeight) / std::max(1, wh);
    cx = runtime.screen().toContentX(wx * sx);
    cy = runtime.screen().toContentY(wy * sy);
  };
  double cx = 0, cy = 0;
  switch (ev.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) {
        mouseDown_ = true;
        toContent(ev.button.x, ev.button.y, cx, cy);
        runtime.touch(TouchEvent::Phase::Began, cx, cy);
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_) {
        toContent(ev.motion.x, ev.motion.y, cx, cy);
        runtime.touch(TouchEvent::Phase::Moved, cx, cy);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        toContent(ev.button.x, ev.button.y, cx, cy);
        runtime.touch(TouchEvent::Phase::Ended, cx, cy);
      }
      break;
    case SDL_KEYDOWN:
      // F12 saves the frame as <product>-N.png in the screenshot folder (for bug reports).
      if (ev.key.keysym.sym == SDLK_F12) screenshotWanted_ = true;
      if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) toggleFullscreen();
      if (ev.key.keysym.sym == SDLK_ESCAPE && !ev.key.repeat) runtime.systemEvents().back();
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncSize(runtime);
      // The window's pixels were lost or resized: the next frame draws whatever the tree says.
      if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN) {
        redraw_ = true;
      }
      if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !suspended_) {
        suspended_ = true;
        runtime.systemEvents().suspend();
      }
      if (ev.window.event == SDL_WINDOWEVENT_RESTORED && suspended_) {
        suspended_ = false;
        runtime.systemEvents().resume();
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The graphics context was lost and is back (a browser that reclaimed the GPU): the
      // renderer makes its textures again and the next frame draws the whole screen.
      if (auto* r = runtime.renderer()) r->recreateContext();
      redraw_ = true;
      lastDrawn_.reset();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      if (!suspended_) {
        suspended_ = true;
        runtime.systemEvents().suspend();
      }
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (suspended_) {
        suspended_ = false;
        runtime.systemEvents().resume();
      }
      break;
    default: break;
  }
}

bool WindowLoop::frame(Runtime& runtime) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) handle(runtime, ev);
  if (!running_) return false;
  runtime.stepFrame();
  if (onPhase) onPhase(Phase::Stepped);
  auto* r = runtime.renderer();
  if (!r) return running_;
  uint64_t shown = drawnStateHash(*runtime.stage()) ^
                   (static_cast<uint64_t>(runtime.screen().pixelWidth) << 32 | runtime.screen().pixelHeight);
  if (redraw_ || screenshotWanted_ || lastDrawn_ != shown) {
    r->drawFrame(*runtime.stage(), runtime.screen());
    if (screenshotWanted_) {
      screenshotWanted_ = false;
      std::string path = claimScreenshotPath(screenshotFolder_, screenshotPrefix_);
      if (path.empty()) {
        SDL_Log("screenshot: no new file can be made in %s", screenshotFolder_.c_str());
      } else if (r->savePng(path)) {
        SDL_Log("screenshot saved as %s", path.c_str());
      } else {
        SDL_Log("screenshot %s could not be written", path.c_str());
        std::remove(path.c_str());
      }
    }
    if (onPhase) onPhase(Phase::Submitted);
    r->present();
    if (onPhase) onPhase(Phase::Presented);
    // Masks that did not fit in the frame's composition budget come in the next frames.
    redraw_ = r->frameIncomplete();
    lastDrawn_ = shown;
    ++presented_;
  } else {
    ++skipped_;
  }
  return running_;
}

uint32_t WindowLoop::idleMs(const Runtime& runtime) const {
  // Sounds finish and a few-seconds save timer runs at frame ends without a timer of their own;
  // waking a few times a second for them costs next to nothing.
  constexpr double kLongestSleepMs = 100;
  if (redraw_ || screenshotWanted_ || runtime.wantsEveryFrame()) return 0;
  double ms = runtime.msUntilNextTimer().value_or(kLongestSleepMs);
  return static_cast<uint32_t>(std::clamp(ms, 0.0, kLongestSleepMs));
}

int WindowLoop::run(Runtime& runtime) {
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 frameTicks = freq / 60;
  Uint64 next = SDL_GetPerformanceCounter();
  while (!quitRequested() && frame(runtime)) {
    if (uint32_t idle = idleMs(runtime); idle > 0) {
      // Nothing moves: sleep until an event arrives or the next timer is due.
      SDL_WaitEventTimeout(nullptr, static_cast<int>(idle));
      next = SDL_GetPerformanceCounter();
      continue;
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
