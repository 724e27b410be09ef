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

DebugManager::DebugManager(engine::Runtime& runtime, Utils& utils, const VisualUtils& visualUtils)
    : runtime_(runtime), utils_(utils), visualUtils_(visualUtils), createdAt_(runtime.clock().wallSecondsWhole()) {}

DebugManager::~DebugManager() {
  if (frameListener_) runtime_.removeFrameListener(frameListener_);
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

  const VisualUtils& vu = visualUtils_;
  const auto& stage = runtime_.stage();
  double top = -vu.getScreenGutterTop();
  double left = -vu.getScreenGutterLeft();
  double width = vu.screenWidth();
  std::string font = vu.getFont("normal");

  // The bar hangs from 4 points above the visible top edge.
  bar_ = engine::newGroup(stage);
  bar_->name = "debugBar";
  bar_->x = vu.centerX();
  bar_->y = top - 4;
  auto rect = engine::newRect(bar_, 0, 0, width, 36);
  rect->anchorY = 0;
  rect->fill = {0, 0, 0, 0.25f};
  double textY = 4 + 36 * 0.5 - 4;  // the visible middle of the bar
  memoryText_ = engine::newText(runtime_.textMeasurer(), bar_, "Memory: ", 0, textY, font, 12);
  textureText_ = engine::newText(runtime_.textMeasurer(), bar_, "Texture: ", left + 10 - bar_->x, textY, font, 12, 0,
                                 engine::TextAlign::Left);
  textureText_->anchorX = 0;
  fpsText_ = engine::newText(runtime_.textMeasurer(), bar_, "Fps: ", left + width - 10 - bar_->x, textY, font, 12, 0,
                             engine::TextAlign::Right);
  fpsText_->anchorX = 1;
  rect->addTouchListener([this](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchEvent::Phase::Ended) openPanel();
    return true;
  });

  frameListener_ = runtime_.addFrameListener([this](double nowMs) { update(nowMs); });
}

void DebugManager::update(double nowMs) {
  if (!bar_) return;
  // No collector to run: the heap in use is measured as it stands.
  memoryText_->text = "Memory: " + fixed3(heapBytes() / 1024.0 / 1000.0) + "mb";
  const engine::render::Renderer* renderer = runtime_.renderer();
  const auto held = renderer ? renderer->stats() : engine::render::Renderer::Stats{};
  textureText_->text = "Texture: " + fixed1(held.heldBytes / 1e6) + "/" + fixed1(held.budgetBytes / 1e6) + "mb";
  double elapsed = nowMs - previousFrameMs_;
  fpsText_->text = "Fps: " + (elapsed > 0 ? std::to_string(static_cast<int64_t>(std::floor(1000.0 / elapsed))) : "0");
  previousFrameMs_ = nowMs;
}

void DebugManager::addDebugLine(const std::vector<std::string>& values) {
  if (utils_.isRelaseBuild()) return;
  std::string text;
  for (const auto& v : values) text += " " + v;
  Line line{runtime_.clock().wallSecondsWhole() - createdAt_, std::move(text), false};
  lines_.push_front(std::move(line));
  while (lines_.size() > kLineCapacity) lines_.pop_back();
}

void DebugManager::openPanel() {
  if (panel_) return;
  const VisualUtils& vu = visualUtils_;
  double left = -vu.getScreenGutterLeft();
  std::string font = vu.getFont("normal");
  panel_ = engine::newGroup(runtime_.stage());
  panel_->name = "debugPanel";
  auto back = engine::newRect(panel_, vu.centerX(), vu.centerY() - 4, vu.screenWidth(), vu.screenHeight() + 8);
  back->fill = {0, 0, 0, 0.75f};
  double panelTop = back->y - back->height * 0.5;
  // Rows from the oldest slot down; empty slots keep their place but show nothing.
  for (size_t i = 1; i <= lines_.size(); ++i) {
    const Line& line = lines_[lines_.size() - i];
    if (line.empty) continue;
    double y = panelTop + vu.getMarginTop() + 14 * 1.35 * static_cast<double>(i);
    auto secs = engine::newText(runtime_.textMeasurer(), panel_, std::to_string(line.seconds) + " sec",
                                left + vu.getMarginLeft(), y, font, 14, 0, engine::TextAlign::Left);
    secs->anchorX = 0;
    secs->alpha = 0.5;
    double textX = secs->x + secs->localWidth() + 4;
    auto body =
        engine::newText(runtime_.textMeasurer(), panel_, line.text, textX, y, font, 14, 0, engine::TextAlign::Left);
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
