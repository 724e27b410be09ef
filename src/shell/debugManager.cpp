#include "shell/debugManager.h"

#include <malloc.h>

#include <cmath>
#include <cstdio>

namespace shell {

namespace {
std::string fixed3(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}
std::string fixed1(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
}  // namespace

DebugManager::DebugManager(engine::Clock& clock, const engine::DisplayObjectPtr& stage, engine::FrameServices& frames,
                           Utils& utils, VisualUtils& visualUtils)
    : clock_(clock),
      stage_(stage),
      frames_(frames),
      utils_(utils),
      visualUtils_(visualUtils),
      createdAt_(clock.wallSecondsWhole()) {}

DebugManager::~DebugManager() {
  if (frameListener_) frames_.removeFrameListener(frameListener_);
  utils_.addDebugLine = nullptr;
  if (panel_) panel_->removeSelf();
  if (bar_) bar_->removeSelf();
}

double DebugManager::heapBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 mi = mallinfo2();
  return static_cast<double>(mi.uordblks + mi.hblkhd);
#else
  return 0;
#endif
}

void DebugManager::init() {
  lines_.assign(kLineCapacity, Line{});
  if (utils_.isRelaseBuild()) return;
  utils_.addDebugLine = [this](const std::vector<std::string>& values) { addDebugLine(values); };

  const std::string font = visualUtils_.getFont("normal");
  bar_ = engine::newGroup(stage_);
  bar_->name = "debugBar";
  barRect_ = engine::newRect(bar_, 0, 0, 0, kBarHeight);
  barRect_->anchorY = 0;
  barRect_->fill = {0, 0, 0, 0.25f};
  memoryText_ = engine::newText(visualUtils_.textMeasurer(), bar_, "Memory: ", 0, 0, font, kTextSize);
  textureText_ = engine::newText(visualUtils_.textMeasurer(), bar_, "Texture: ", 0, 0, font, kTextSize, 0,
                                 engine::TextAlign::Left);
  textureText_->anchorX = 0;
  fpsText_ =
      engine::newText(visualUtils_.textMeasurer(), bar_, "Fps: ", 0, 0, font, kTextSize, 0, engine::TextAlign::Right);
  fpsText_->anchorX = 1;
  placeBar();
  visualUtils_.keepPlaced(bar_, [this] { placeBar(); });
  barRect_->addTouchListener([this](const engine::TouchEvent& e) {
    // Only a touch that began on the bar is the bar's: a drag let go over it, or one that slid
    // off the screen's edge onto it, goes on to what lies beneath.
    if (!barRect_->contentBounds().contains(e.xStart, e.yStart)) return false;
    if (e.phase == engine::TouchEvent::Phase::Ended) openPanel();
    return true;
  });

  frameListener_ = frames_.addFrameListener([this](double nowMs) { update(nowMs); });
}

void DebugManager::placeBar() {
  // Along the bottom edge of the visible screen, as wide as the screen: the screens keep their
  // controls near the top edge (pause, close, the score) and nothing against the bottom one.
  const VisualUtils& vu = visualUtils_;
  const double left = -vu.getScreenGutterLeft(), width = vu.screenWidth();
  bar_->x = vu.centerX();
  bar_->y = vu.contentHeight() + vu.getScreenGutterTop() - kBarHeight;
  barRect_->width = width;
  const double textY = kBarHeight * 0.5;
  memoryText_->y = textureText_->y = fpsText_->y = textY;
  textureText_->x = left + 10 - bar_->x;
  fpsText_->x = left + width - 10 - bar_->x;
}

void DebugManager::update(double nowMs) {
  if (!bar_) return;
  // No collector to run: the heap in use is measured as it stands.
  memoryText_->text = "Memory: " + fixed3(heapBytes() / 1024.0 / 1000.0) + "mb";
  const auto held = frames_.textureMemory();
  textureText_->text = "Texture: " + fixed1(held.heldBytes / 1e6) + "/" + fixed1(held.budgetBytes / 1e6) + "mb";
  double elapsed = nowMs - previousFrameMs_;
  fpsText_->text = "Fps: " + (elapsed > 0 ? std::to_string(static_cast<int64_t>(std::floor(1000.0 / elapsed))) : "0");
  previousFrameMs_ = nowMs;
}

void DebugManager::addDebugLine(const std::vector<std::string>& values) {
  if (utils_.isRelaseBuild()) return;
  std::string text;
  for (const auto& v : values) text += " " + v;
  Line line{clock_.wallSecondsWhole() - createdAt_, std::move(text), false};
  lines_.push_front(std::move(line));
  while (lines_.size() > kLineCapacity) lines_.pop_back();
}

void DebugManager::openPanel() {
  if (panel_) return;
  const VisualUtils& vu = visualUtils_;
  double left = -vu.getScreenGutterLeft();
  std::string font = vu.getFont("normal");
  panel_ = engine::newGroup(stage_);
  panel_->name = "debugPanel";
  auto back = engine::newRect(panel_, vu.centerX(), vu.centerY() - 4, vu.screenWidth(), vu.screenHeight() + 8);
  back->fill = {0, 0, 0, 0.75f};
  double panelTop = back->y - back->height * 0.5;
  // Rows from the oldest slot down; empty slots keep their place but show nothing.
  for (size_t i = 1; i <= lines_.size(); ++i) {
    const Line& line = lines_[lines_.size() - i];
    if (line.empty) continue;
    double y = panelTop + vu.getMarginTop() + 14 * 1.35 * static_cast<double>(i);
    auto secs = engine::newText(visualUtils_.textMeasurer(), panel_, std::to_string(line.seconds) + " sec",
                                left + vu.getMarginLeft(), y, font, 14, 0, engine::TextAlign::Left);
    secs->anchorX = 0;
    secs->alpha = 0.5;
    double textX = secs->x + secs->localWidth() + 4;
    auto body =
        engine::newText(visualUtils_.textMeasurer(), panel_, line.text, textX, y, font, 14, 0, engine::TextAlign::Left);
    body->anchorX = 0;
  }
  back->addTouchListener([this](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchEvent::Phase::Ended) closePanel();  // dispatch holds its own list
    return true;
  });
  // Keep the bar above the panel.
  if (bar_) bar_->toFront();
}

void DebugManager::closePanel() {
  if (!panel_) return;
  panel_->removeSelf();
  panel_.reset();
}

}  // namespace shell
