// The engine as the shell sees it: clock, timers and tweens, the stage and its screen metrics,
// touch, frame listeners, system events, the random generator, audio, the renderer and the
// platform services. One Runtime per application (tests make one per case).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/app/frameServices.h"
#include "engine/audio/audio.h"
#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "engine/platform/documents.h"
#include "engine/platform/environment.h"
#include "engine/platform/random.h"
#include "engine/platform/systemEvents.h"
#include "engine/render/renderer.h"

namespace engine {

struct RuntimeOptions {
  bool headless = true;
  bool virtualTime = true;              // headless runs and tests use the virtual clock
  double nowEpochSeconds = 1767268800;  // start of the virtual wall clock (2026-01-01 12:00 UTC)
  std::optional<uint64_t> seed;         // without one the generator is seeded from the clock
  int pixelWidth = 375, pixelHeight = 667;
  std::string resourceDir;
  std::string documentsDir;  // empty: SDL's preference folder of the application below
  std::string preferenceOrganisation = "Vemmo";
  std::string preferenceApplication = "Zolvane";  // each product its own
  bool device = false;                            // report a device instead of the simulator
  std::string platformName = "Linux";
  bool withAudio = false;     // open the mixer at the first ask for it (dummy driver when headless)
  bool withRenderer = false;  // create the headless renderer (window runs bring their own)
};

class Runtime : public FrameServices {
 public:
  explicit Runtime(const RuntimeOptions& options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const RuntimeOptions& options() const { return options_; }

  // Time.
  Clock& clock() { return *clock_; }
  VirtualClock* virtualClock() { return virtualClock_; }
  double now() const { return clock_->ms(); }
  static constexpr double kFrameMs = 1000.0 / 60.0;

  // Timers and tweens.
  Scheduler& scheduler() { return scheduler_; }
  TimerHandle timer(double delay, std::function<void()> listener, int iterations = 1) {
    return scheduler_.startTimer(now(), delay, std::move(listener), iterations);
  }
  TweenHandle tween(const DisplayObjectPtr& target, TweenParams params) {
    return scheduler_.startTween(now(), target, std::move(params));
  }

  // Display.
  const DisplayObjectPtr& stage() const { return stage_; }
  ScreenMetrics& screen() { return screen_; }
  const ScreenMetrics& screen() const { return screen_; }
  // A new screen size (a resized window, a full-screen switch); when it differs from the old one
  // the system events' resize listeners run after the metrics have changed.
  void setScreenSize(int pixelWidth, int pixelHeight);
  std::string resourcePath(const std::string& relative) const;
  // What texts made for this application are measured with: the fonts of its resource tree,
  // laid out as the renderer draws them.
  const TextMeasurerPtr& textMeasurer() const { return textMeasurer_; }
  const std::string& resourceDir() const { return options_.resourceDir; }

  // Touch at content coordinates; true when consumed. A finger cannot leave the screen: a point
  // beyond its edges (a mouse let go outside the window, a captured pointer outside the canvas)
  // is taken at the nearest point on it. A touch still down at a suspend is cancelled there.
  bool touch(TouchEvent::Phase phase, double x, double y);

  // Frame listeners, called once per frame after timers and tweens with the frame's time.
  int addFrameListener(std::function<void(double nowMs)> fn) override;
  void removeFrameListener(int id) override;
  // Frame-end listeners run last in every frame, after the frame listeners: work that gathers
  // what the frame changed (the data file's write). Unlike frame listeners they do not keep a
  // sleeping frame loop awake.
  int addFrameEndListener(std::function<void(double nowMs)> fn);
  void removeFrameEndListener(int id);
  // One frame: timers, tweens, audio completions, frame listeners, frame-end listeners. With
  // the virtual clock the clock first moves one frame forward. Between the system events'
  // suspend and resume only the frame-end listeners run, and the millisecond timer stands still
  // (the wall clock goes on), so the world resumes where it was without a leap.
  void stepFrame();
  bool suspended() const { return suspended_; }
  // For a frame loop that sleeps while nothing happens: true while a tween runs or a frame
  // listener listens (they want every frame); otherwise the next frame is due with the next
  // timer (nullopt: no timer runs, only an event can change anything).
  bool wantsEveryFrame() const { return !suspended_ && (scheduler_.runningTweens() > 0 || !frameListeners_.empty()); }
  std::optional<double> msUntilNextTimer() const;

  SystemEvents& systemEvents() { return systemEvents_; }
  // Hands an error that escaped a listener to the unhandled-error listeners (or to stderr when
  // nobody listens). The application goes on.
  void reportUnhandledError(const std::string& message);

  Random& random() { return random_; }
  Environment& environment() { return environment_; }
  Documents& documents() { return *documents_; }

  // Optional services: null when not opened. The mixer opens at the first ask (with `withAudio`),
  // not with the runtime: the sound device, and the wait for a missing one, come after the first
  // frame is on screen.
  Audio* audio();
  render::Renderer* renderer() { return renderer_.get(); }
  void setRenderer(std::unique_ptr<render::Renderer> renderer) { renderer_ = std::move(renderer); }

  // In a window: draws and presents the stage at once, outside the frame loop (the splash, while
  // the rest of start-up goes on). Headless it does nothing.
  void presentNow();
  std::function<void()> onPresentedNow;  // called after presentNow() showed a frame (benchmarks)
  // Pictures a screen is about to show, decoded (and uploaded) ahead of need in a window; a mask's
  // picture with `asMask`. Headless it does nothing.
  void preloadPicture(const std::string& name, bool asMask = false) override {
    if (renderer_) renderer_->preload(name, asMask);
  }
  // Readies what the subtree under `root` needs to be drawn whole (pictures decoded and uploaded,
  // masks composed) and says whether a frame drawn now would show all of it. Without a renderer,
  // or headless, everything is drawn at once: always true.
  bool prepare(const DisplayObject& root) override { return !renderer_ || renderer_->prepare(root); }
  TextureMemory textureMemory() const override;
  // Draws the current frame and writes a PNG. False without a renderer or on failure.
  bool screenshot(const std::string& path);
  // Captures the current frame as a picture name for an Image object; empty without a renderer.
  std::string captureScreen();
  // A capture follows soon (see Renderer::prepareCapture).
  void prepareCapture() {
    if (renderer_) renderer_->prepareCapture();
  }

 private:
  void keepOnScreen(double& x, double& y) const;
  void callEach(std::map<int, std::function<void(double)>>& listeners, double nowMs);

  RuntimeOptions options_;
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtualClock_ = nullptr;
  Scheduler scheduler_;
  DisplayObjectPtr stage_;
  TextMeasurerPtr textMeasurer_;
  ScreenMetrics screen_;
  std::map<int, std::function<void(double)>> frameListeners_;
  std::map<int, std::function<void(double)>> frameEndListeners_;
  int nextFrameListener_ = 1;
  double touchStartX_ = 0, touchStartY_ = 0;
  bool touching_ = false;  // a touch began and has not ended
  double touchX_ = 0, touchY_ = 0;
  bool suspended_ = false;
  SystemEvents systemEvents_;
  Random random_;
  Environment environment_;
  std::unique_ptr<Documents> documents_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<render::Renderer> renderer_;
};

}  // namespace engine
