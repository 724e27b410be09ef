// The development overlay of test builds: a thin bar along the bottom of the screen with
// memory, texture memory and frame rate, updated every frame and laid out again whenever the
// screen changes shape, and the last 28 log lines with their time; a tap on the bar opens a
// panel listing them, a tap on the panel closes it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/anim/clock.h"
#include "engine/app/frameServices.h"
#include "engine/display/displayObject.h"
#include "shell/utils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class DebugManager {
 public:
  static constexpr size_t kLineCapacity = 28;
  static constexpr double kBarHeight = 18;
  static constexpr double kTextSize = 10;

  struct Line {
    int64_t seconds = 0;  // since the overlay was created
    std::string text;
    bool empty = true;
  };

  // `stage` is where the bar and the panel go; `frames` runs the update and reports the texture
  // memory; the texts are measured with `visualUtils`' measurer.
  DebugManager(engine::Clock& clock, const engine::DisplayObjectPtr& stage, engine::FrameServices& frames, Utils& utils,
               VisualUtils& visualUtils);
  ~DebugManager();
  DebugManager(const DebugManager&) = delete;
  DebugManager& operator=(const DebugManager&) = delete;

  // Builds the bar, starts the per-frame update and fills the recent lines with empty entries.
  void init();
  // Each value is appended after a space; newest first, only the newest 28 kept.
  void addDebugLine(const std::vector<std::string>& values);

  const std::deque<Line>& recentLines() const { return lines_; }
  const engine::DisplayObjectPtr& bar() const { return bar_; }
  const engine::DisplayObjectPtr& panel() const { return panel_; }
  void openPanel();
  void closePanel();
  // One frame's update of the three texts.
  void update(double nowMs);

  // The memory the application holds in bytes (the heap in use), and the texture memory the
  // renderer reports (0 when it reports none).
  static double heapBytes();

 private:
  void placeBar();

  engine::Clock& clock_;
  const engine::DisplayObjectPtr& stage_;
  engine::FrameServices& frames_;
  Utils& utils_;
  VisualUtils& visualUtils_;
  int64_t createdAt_;
  double previousFrameMs_ = 0;
  std::deque<Line> lines_;
  engine::DisplayObjectPtr bar_, barRect_, memoryText_, textureText_, fpsText_;
  engine::DisplayObjectPtr panel_;
  int frameListener_ = 0;
};

}  // namespace shell
