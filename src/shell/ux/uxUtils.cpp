#include "shell/ux/uxUtils.h"

#include <cmath>

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;
using Phase = engine::TouchEvent::Phase;

engine::TweenParams tweenTo(std::vector<engine::PropTarget> to, double time, Easing easing, double delay = 0,
                            std::function<void()> onComplete = {}) {
  engine::TweenParams p;
  p.time = time;
  p.delay = delay;
  p.easing = easing;
  p.to = std::move(to);
  p.onComplete = std::move(onComplete);
  return p;
}

void paintBlack(const engine::DisplayObjectPtr& o, double fillAlpha = 1) {
  o->fill = {0, 0, 0, static_cast<float>(fillAlpha)};
}

}  // namespace

void ShadowText::setText(const std::string& text) const {
  if (shadow) shadow->text = text;
  if (face) face->text = text;
}

UxUtils::~UxUtils() {
  // Listeners on these objects reach back into this module.
  for (auto* o : {&blocker_, &loader_, &status_}) {
    if (*o) (*o)->removeSelf();
  }
}

void UxUtils::place(const engine::DisplayObjectPtr& object, const engine::DisplayObjectPtr& parent) const {
  if (!object) return;
  // A parent that has left the display still takes the object: it is simply not shown, and
  // groups can be built before they are put on the display.
  if (parent) {
    parent->insert(object);
  } else {
    stage_->insert(object);
  }
}

// --- press feedback ---------------------------------------------------------------------------

PressStatePtr UxUtils::findPressState(const engine::DisplayObject* object) const {
  if (!object) return nullptr;
  auto it = press_.find(object);
  if (it == press_.end()) return nullptr;
  auto alive = it->second.object.lock();
  if (alive.get() != object) {  // the object has gone; the address was reused or is free
    press_.erase(it);
    return nullptr;
  }
  return it->second.state;
}

PressStatePtr UxUtils::pressState(const engine::DisplayObjectPtr& object) {
  if (!object) return nullptr;
  if (auto found = findPressState(object.get())) return found;
  if (press_.size() >= pressSweepAt_) {
    for (auto it = press_.begin(); it != press_.end();) {
      it = it->second.object.expired() ? press_.erase(it) : std::next(it);
    }
    pressSweepAt_ = std::max<size_t>(64, press_.size() * 2);
  }
  auto state = std::make_shared<PressState>();
  press_[object.get()] = {object, state};
  return state;
}

void UxUtils::touchPop(const engine::DisplayObjectPtr& object, std::function<void()> func, bool once) {
  auto state = pressState(object);
  if (!state) return;
  state->func = std::move(func);
  state->once = once;
  if (state->listening) return;
  state->listening = true;
  std::weak_ptr<engine::DisplayObject> weak = object;
  object->addTouchListener([weak, state](const engine::TouchEvent& e) {
    auto obj = weak.lock();
    if (!obj) return false;
    if (state->disabledToFalse) return false;  // let it through to what lies beneath
    if (state->disabled) return true;          // swallowed
    if (!state->yy) state->yy = obj->y;
    const double rest = *state->yy;
    switch (e.phase) {
      case Phase::Began: obj->y = rest + 2; break;
      case Phase::Moved:
        if (std::abs(e.x - e.xStart) > 3 || std::abs(e.y - e.yStart) > 3) obj->y = rest;
        break;
      case Phase::Ended: {
        obj->y = rest;
        auto fn = state->func;  // the press may replace or drop it
        if (fn) fn();
        if (state->once) state->disabled = true;
        break;
      }
      case Phase::Cancelled: obj->y = rest; break;
    }
    return true;
  });
}

// --- pictures and texts -----------------------------------------------------------------------

engine::DisplayObjectPtr UxUtils::newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name,
                                               double width, double height, double x, double y, double alpha,
                                               double rotation, bool unscaled) {
  double w = unscaled ? width : VisualUtils::scaleSize(width);
  double h = unscaled ? height : VisualUtils::scaleSize(height);
  auto image = engine::newImageRect(nullptr, "images/large/" + name + ".png", w, h);
  image->x = x;
  image->y = y;
  image->alpha = alpha;
  image->rotation = rotation;
  auto state = pressState(image);
  state->xx = x;
  state->yy = y;
  place(image, parent);
  return image;
}

engine::DisplayObjectPtr UxUtils::newText(const TextOptions& o) {
  auto text =
      engine::newText(visualUtils_.textMeasurer(), nullptr, o.text, o.x, o.y, o.font, o.fontSize, o.width, o.align);
  place(text, o.parent);
  return text;
}

engine::DisplayObjectPtr UxUtils::quickText(const std::optional<std::string>& text, double size,
                                            const engine::DisplayObjectPtr& parent, double x, double y,
                                            const std::optional<ColorList>& color,
                                            const std::optional<std::string>& font) {
  TextOptions o;
  o.text = text.value_or("text");
  o.fontSize = size;
  o.parent = parent;
  o.x = x;
  o.y = y;
  o.font = font ? *font : visualUtils_.getFont("light");
  auto t = newText(o);
  if (color) VisualUtils::setColor(t, *color);
  return t;
}

ShadowText UxUtils::newShadowText(const TextOptions& options) {
  TextOptions o = options;
  o.parent = nullptr;
  ShadowText st;
  st.group = engine::newGroup();
  st.shadow =
      engine::newText(visualUtils_.textMeasurer(), st.group, o.text, o.x, o.y, o.font, o.fontSize, o.width, o.align);
  st.face =
      engine::newText(visualUtils_.textMeasurer(), st.group, o.text, o.x, o.y, o.font, o.fontSize, o.width, o.align);
  st.shadow->y = 3;
  st.shadow->alpha = 0.5;
  VisualUtils::setColor(st.shadow, {0, 0, 0});
  place(st.group, options.parent);
  return st;
}

engine::Mask UxUtils::newMask(const engine::DisplayObjectPtr& object, const std::string& file) {
  engine::Mask mask;
  mask.image = file;
  mask.xScale = mask.yScale = 0.25;
  if (object) object->mask = mask;
  return mask;
}

// --- touch blocker ----------------------------------------------------------------------------

void UxUtils::disableTouch(const std::string& label) {
  utils_.log("touch", "disabled", label);
  ++touchBlocks_[label];
  if (blocker_ && blocker_->isOnStage()) return;
  // A blocker that something else took off the display is replaced by a working one.
  blocker_.reset();
  auto& vu = visualUtils_;
  blocker_ = engine::newRect(nullptr, vu.centerX(), vu.centerY(), vu.screenWidth() * 2, vu.screenHeight() * 2);
  blocker_->name = "touchBlocker";
  vu.fillScreenKept(blocker_, 2);
  blocker_->alpha = 0;
  blocker_->isHitTestable = true;
  blocker_->addTouchListener([this, label](const engine::TouchEvent&) {
    utils_.log("touch", "disabledPress", label);
    return true;
  });
  place(blocker_, nullptr);
}

void UxUtils::enableTouch(const std::string& label, double delayMs) {
  auto step = [this, label] {
    utils_.log("touch", "enabled", label);
    auto block = touchBlocks_.find(label);
    if (block != touchBlocks_.end() && --block->second <= 0) touchBlocks_.erase(block);
    if (!touchBlocks_.empty() || !blocker_) return;
    if (blocker_->isOnStage()) blocker_->removeSelf();
    blocker_.reset();
  };
  if (delayMs > 0) {
    tnt_.newTimer("touchEnablerTimer", delayMs, step, 1, true);
  } else {
    step();
  }
}

// --- close button and fade plate --------------------------------------------------------------

engine::DisplayObjectPtr UxUtils::createCloseButton(const engine::DisplayObjectPtr& parent, std::function<void()> func,
                                                    double x, double y, double size) {
  auto group = engine::newGroup();
  auto circle = engine::newCircle(group, 0, 0, std::floor(size * 0.5));
  paintBlack(circle);
  circle->alpha = 0.5;
  for (double angle : {45.0, -45.0}) {
    auto bar = engine::newRect(group, 0, 0, std::floor(size * 0.1), std::floor(size * 0.5));
    bar->rotation = angle;
  }
  if (func) touchPop(group, std::move(func), true);
  group->x = x;
  group->y = y;
  place(group, parent);
  return group;
}

engine::DisplayObjectPtr UxUtils::createFadePlate(const engine::DisplayObjectPtr& parent,
                                                  std::function<void()> tapAction, bool fadeIn) {
  auto& vu = visualUtils_;
  auto plate = engine::newRect(nullptr, vu.centerX(), vu.centerY(), vu.screenWidth(), vu.screenHeight());
  paintBlack(plate, 0.5);
  vu.fillScreenKept(plate);
  plate->isHitTestable = true;  // swallows touches from the first frame of its fade-in on
  auto tapped = std::make_shared<bool>(false);
  plate->addTouchListener([tapAction = std::move(tapAction), tapped](const engine::TouchEvent& e) {
    if (e.phase == Phase::Ended && !*tapped) {
      *tapped = true;
      if (tapAction) tapAction();
    }
    return true;
  });
  place(plate, parent);
  if (fadeIn) {
    plate->alpha = 0;
    tnt_.newTransition("screenFadeIn", plate, tweenTo({{Prop::Alpha, 1}}, 300, Easing::OutQuad));
  }
  return plate;
}

// --- loader -----------------------------------------------------------------------------------

namespace {
constexpr double kLoaderPeriod = 1200;
constexpr double kLoaderStep = kLoaderPeriod / 3;
}  // namespace

void UxUtils::showLoader(const std::string& label) {
  utils_.log("loader", "try to show!", label);
  if (loader_) return;
  utils_.log("loader", "will show!");
  auto& vu = visualUtils_;
  loader_ = engine::newGroup();
  loader_->name = "loader";
  auto backdrop = engine::newRect(loader_, vu.centerX(), vu.centerY(), vu.screenWidth() * 2, vu.screenHeight() * 2);
  paintBlack(backdrop);
  backdrop->alpha = 0.5;
  backdrop->addTouchListener([](const engine::TouchEvent&) { return true; });
  auto dots = engine::newGroup(loader_);
  loaderDots_.clear();
  for (int i = 0; i < 3; ++i) loaderDots_.push_back(engine::newCircle(dots, i * 24.0, 0, 8));
  // The group's origin is the first dot's centre: the centres land at centerX − 32, − 8, + 16.
  dots->x = vu.centerX() - dots->localWidth() * 0.5;
  dots->y = vu.centerY();
  place(loader_, nullptr);

  loaderCycle();
  loader_->alpha = 0;
  tnt_.newTransition("transInLoader", loader_, tweenTo({{Prop::Alpha, 1}}, 100, Easing::Linear), true);
}

void UxUtils::loaderCycle() {
  if (!loader_ || !loader_->isOnStage() || loaderDots_.empty() || !loaderDots_.front()->isOnStage()) return;
  auto& tnt = tnt_;
  loaderTimer_ = tnt.newTimer(
      "loaderDotAnimationTimer", kLoaderPeriod * 0.95, [this] { loaderCycle(); }, 1, true);
  for (size_t i = 0; i < loaderDots_.size(); ++i) {
    const auto& dot = loaderDots_[i];
    const std::string n = std::to_string(i + 1);
    const double delay = kLoaderStep * 0.5 * static_cast<double>(i);
    dot->xScale = dot->yScale = 0.001;
    tnt.newTransition("transInLoaderDot_" + n, dot,
                      tweenTo({{Prop::XScale, 1}, {Prop::YScale, 1}}, kLoaderStep, Easing::OutQuad, delay), true);
    tnt.newTransition(
        "transOutLoaderDot_" + n, dot,
        tweenTo({{Prop::XScale, 0.001}, {Prop::YScale, 0.001}}, kLoaderStep, Easing::InQuad, delay + kLoaderStep),
        true);
  }
}

void UxUtils::whenResourcesComplete(std::function<void()> then) {
  if (!resourcesComplete || resourcesComplete()) {
    then();
    return;
  }
  utils_.log("loader", "waiting for the resources");
  showLoader("resources");
  // Looked at every 100 ms, on a timer that no screen change cancels.
  auto poll = std::make_shared<TimerRecordPtr>();
  *poll = tnt_.newTimer(
      "resourcesArrivingTimer", 100,
      [this, poll, then = std::move(then)] {
        if (!resourcesComplete()) return;
        tnt_.cancelTimer(*poll);
        poll->reset();
        hideLoader("resources");
        then();
      },
      -1, true);
}

void UxUtils::hideLoader(const std::string& label) {
  utils_.log("loader", "try to hide!", label);
  if (!loader_ || !loader_->isOnStage()) return;
  utils_.log("loader", "will hide!");
  std::weak_ptr<engine::DisplayObject> fading = loader_;
  tnt_.newTransition("transOutLoader", loader_,
                     tweenTo({{Prop::Alpha, 0}}, 100, Easing::Linear, 0,
                             [this, fading] {
                               auto group = fading.lock();
                               if (!group || group != loader_) return;  // an earlier hide already removed it
                               utils_.log("loader", "remove!");
                               tnt_.cancelTimer(loaderTimer_);
                               loaderTimer_.reset();
                               group->removeSelf();
                               loader_.reset();
                               loaderDots_.clear();
                             }),
                     true);
}

// --- status message ---------------------------------------------------------------------------

void UxUtils::showStatus(const std::optional<std::string>& text) {
  auto& tnt = tnt_;
  auto& vu = visualUtils_;
  if (status_) {
    tnt.cancelTransition(statusIn_);
    tnt.cancelTransition(statusOut_);
    status_->removeSelf();
    status_.reset();
  }

  auto group = engine::newGroup();
  group->name = "statusMessage";
  TextOptions o;
  o.text = text.value_or("Ok!");
  o.fontSize = 18;
  o.font = vu.getFont("light");
  o.width = vu.contentWidth() * 0.9;
  o.align = engine::TextAlign::Center;
  o.parent = group;
  auto label = newText(o);
  auto strip = engine::newRect(group, 0, 0, vu.screenWidth(), label->localHeight() + 16);
  paintBlack(strip);
  strip->alpha = 0.5;
  label->toFront();
  place(group, nullptr);
  status_ = group;

  const double h = group->localHeight();
  const double rest = -vu.getScreenGutterTop() + h * 0.5;
  group->x = vu.centerX();
  group->y = rest - h;
  statusIn_ = tnt.newTransition("animateInStatus", group, tweenTo({{Prop::Y, rest}}, 200, Easing::OutQuad), true);
  std::weak_ptr<engine::DisplayObject> weak = group;
  statusOut_ = tnt.newTransition("animateInStatus", group,
                                 tweenTo({{Prop::Y, rest - h}}, 200, Easing::InQuad, 2500,
                                         [this, weak] {
                                           auto g = weak.lock();
                                           if (!g) return;
                                           g->removeSelf();
                                           if (g == status_) status_.reset();
                                         }),
                                 true);
}

// --- pop-in -----------------------------------------------------------------------------------

void UxUtils::popEffect(const engine::DisplayObjectPtr& object, double delayMs, double durationMs, double startScale) {
  if (!object || !object->isOnStage()) return;
  auto pop = [this, durationMs, startScale](const engine::DisplayObjectPtr& o, const char* name) {
    o->xScale = o->yScale = startScale;
    tnt_.newTransition(name, o, tweenTo({{Prop::XScale, 1}, {Prop::YScale, 1}}, durationMs, Easing::OutElastic));
  };
  if (delayMs <= 0) {
    pop(object, "popTransition");
    return;
  }
  std::weak_ptr<engine::DisplayObject> weak = object;
  tnt_.newTimer("popEffect", delayMs, [weak, pop] {
    auto o = weak.lock();
    if (o && o->isOnStage()) pop(o, "popTransitionFromTimer");
  });
}

}  // namespace shell
