#include "engine/app/runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "engine/app/heap.h"
#include "engine/input/touch.h"

namespace engine {

Runtime::Runtime(const RuntimeOptions& options) : options_(options) {
  keepLargeBlocksApart();
  if (options_.virtualTime) {
    auto vc = std::make_unique<VirtualClock>(options_.nowEpochSeconds);
    virtualClock_ = vc.get();
    clock_ = std::move(vc);
  } else {
    clock_ = std::make_unique<RealClock>();
  }
  stage_ = newGroup();
  stage_->markAsStageRoot();
  stage_->name = "stage";
  textMeasurer_ = render::createFontMeasurer(options_.resourceDir);
  screen_.pixelWidth = options_.pixelWidth;
  screen_.pixelHeight = options_.pixelHeight;
  random_.reseed(options_.seed ? *options_.seed : static_cast<uint64_t>(clock_->wallSecondsWhole()));
  environment_.platformName = options_.platformName;
  environment_.environment = options_.device ? "device" : "simulator";
  documents_ = std::make_unique<Documents>(options_.documentsDir, options_.preferenceOrganisation,
                                           options_.preferenceApplication);
  scheduler_.onError = [this](const std::string& what) { reportUnhandledError(what); };
  // Heard before anyone else: the application's own suspend listeners already see a still
  // world, and its resume listeners one that goes on.
  systemEvents_.onSuspend([this] {
    // A finger still down is lost to an application that leaves the screen, as a phone
    // cancels it: what it held is let go before the world stands still.
    if (touching_) touch(TouchEvent::Phase::Cancelled, touchX_, touchY_);
    suspended_ = true;
    clock_->hold();
  });
  systemEvents_.onResume([this] {
    suspended_ = false;
    clock_->release();
  });
  if (options_.withRenderer && options_.headless) {
    renderer_ = render::createHeadlessRenderer(options_.pixelWidth, options_.pixelHeight, options_.resourceDir);
  }
}

Runtime::~Runtime() {
  scheduler_.cancelAll();
  frameListeners_.clear();
  frameEndListeners_.clear();
  stage_->removeAllChildren();
}

Audio* Runtime::audio() {
  if (!audio_ && options_.withAudio) {
    audio_ = createAudio(options_.resourceDir);
    if (audio_) audio_->onError = [this](const std::string& what) { reportUnhandledError(what); };
  }
  return audio_.get();
}

void Runtime::setScreenSize(int w, int h) {
  if (w == screen_.pixelWidth && h == screen_.pixelHeight) return;
  screen_.pixelWidth = w;
  screen_.pixelHeight = h;
  if (renderer_) renderer_->resize(w, h);
  systemEvents_.resize();
}

std::string Runtime::resourcePath(const std::string& relative) const {
  if (options_.resourceDir.empty()) return relative;
  return options_.resourceDir + "/" + relative;
}

void Runtime::keepOnScreen(double& x, double& y) const {
  // Outside the screen a point would reach nothing, not even what covers the whole screen, and
  // a drag let go there would never end. It is taken at the centre of the nearest edge pixel.
  auto keep = [](double px, int pixels) {
    if (px < 0) return 0.5;
    if (px > pixels) return pixels - 0.5;
    return px;
  };
  const double px = screen_.toPixelX(x), py = screen_.toPixelY(y);
  const double kx = keep(px, screen_.pixelWidth), ky = keep(py, screen_.pixelHeight);
  if (kx != px) x = screen_.toContentX(kx);
  if (ky != py) y = screen_.toContentY(ky);
}

bool Runtime::touch(TouchEvent::Phase phase, double x, double y) {
  keepOnScreen(x, y);
  if (phase == TouchEvent::Phase::Began) touchStartX_ = x, touchStartY_ = y;
  if (phase == TouchEvent::Phase::Began) touching_ = true;
  if (phase == TouchEvent::Phase::Ended || phase == TouchEvent::Phase::Cancelled) touching_ = false;
  touchX_ = x, touchY_ = y;
  TouchEvent ev;
  ev.phase = phase;
  ev.x = x, ev.y = y, ev.xStart = touchStartX_, ev.yStart = touchStartY_;
  return dispatchTouch(stage_, ev, [this](const std::string& what) { reportUnhandledError(what); });
}

int Runtime::addFrameListener(std::function<void(double)> fn) {
  int id = nextFrameListener_++;
  frameListeners_[id] = std::move(fn);
  return id;
}

void Runtime::removeFrameListener(int id) { frameListeners_.erase(id); }

int Runtime::addFrameEndListener(std::function<void(double)> fn) {
  int id = nextFrameListener_++;
  frameEndListeners_[id] = std::move(fn);
  return id;
}

void Runtime::removeFrameEndListener(int id) { frameEndListeners_.erase(id); }

void Runtime::callEach(std::map<int, std::function<void(double)>>& listeners, double t) {
  std::vector<int> ids;
  ids.reserve(listeners.size());
  for (const auto& [id, fn] : listeners) ids.push_back(id);
  for (int id : ids) {
    auto it = listeners.find(id);
    if (it == listeners.end()) continue;  // removed by an earlier listener
    auto fn = it->second;
    try {
      fn(t);
    } catch (const std::exception& e) {
      reportUnhandledError(e.what());
    }
  }
}

void Runtime::stepFrame() {
  if (virtualClock_) virtualClock_->advance(kFrameMs);
  double t = now();
  // Suspended, nothing of the world moves: no timer, tween or frame listener runs.
  if (!suspended_) {
    scheduler_.step(t);
    if (audio_) audio_->poll();
    callEach(frameListeners_, t);
  }
  callEach(frameEndListeners_, t);
}

std::optional<double> Runtime::msUntilNextTimer() const {
  if (suspended_) return std::nullopt;
  std::optional<double> due = scheduler_.nextTimerDue();
  if (!due) return std::nullopt;
  return std::max(0.0, *due - clock_->ms());
}

void Runtime::reportUnhandledError(const std::string& message) {
  // Listeners may themselves fail; the app goes on regardless.
  if (!systemEvents_.hasErrorListeners()) {
    std::fprintf(stderr, "unhandled error: %s\n", message.c_str());
    return;
  }
  try {
    systemEvents_.unhandledError(message);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unhandled error in error listener: %s\n", e.what());
  }
}

void Runtime::presentNow() {
  if (options_.headless || !renderer_) return;
  renderer_->drawFrame(*stage_, screen_);
  renderer_->present();
  if (onPresentedNow) onPresentedNow();
}

FrameServices::TextureMemory Runtime::textureMemory() const {
  if (!renderer_) return {};
  const render::Renderer::Stats stats = renderer_->stats();
  return {stats.heldBytes, stats.budgetBytes};
}

bool Runtime::screenshot(const std::string& path) {
  if (!renderer_) return false;
  renderer_->drawFrame(*stage_, screen_);
  return renderer_->savePng(path);
}

std::string Runtime::captureScreen() {
  if (!renderer_) return {};
  return renderer_->captureScreen(*stage_, screen_);
}

}  // namespace engine
