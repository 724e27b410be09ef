#include "shell/ux/popupManager.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

engine::TweenParams tweenTo(std::vector<engine::PropTarget> to, double time, Easing easing,
                            std::function<void()> onComplete = {}) {
  engine::TweenParams p;
  p.time = time;
  p.easing = easing;
  p.to = std::move(to);
  p.onComplete = std::move(onComplete);
  return p;
}

}  // namespace

PopupPtr PopupManager::showPopup(const std::string& name, const PopupOptions& options) {
  auto& ux = uxUtils_;
  auto& vu = visualUtils_;
  auto& tnt = tnt_;
  auto popup = std::make_shared<Popup>();

  popup->root = engine::newGroup();
  popup->root->name = "popup_" + name;
  ux.place(popup->root, nullptr);
  // No tap action: tapping outside the box does nothing, and nothing beneath can be touched.
  ux.createFadePlate(popup->root, nullptr, true);
  popup->container = engine::newGroup(popup->root);
  popup->content = engine::newGroup(popup->container);
  if (options.popupType == "customGroup" && options.customGroup) popup->content->insert(options.customGroup);

  const double w = popup->content->localWidth() + vu.getMarginLeft();
  const double h = popup->content->localHeight() + vu.getMarginLeft();
  auto background = engine::newGroup(popup->container);
  auto shadow = engine::newRoundedRect(background, 0, 6, w, h, 18);
  shadow->fill = {0, 0, 0, 1};
  shadow->alpha = 0.25;
  engine::newRoundedRect(background, 0, 0, w, h, 18);  // the white face
  background->toBack();

  // The container's origin is the box's centre, so it is placed as it is, not re-anchored to
  // its bounds: those grow by the shadow below and the close button over the top-right corner,
  // which would pull the box off-centre.
  vu.align(popup->container, "center", "center", false, false, 0, -36, w * 0.5, h * 0.5, true);

  // The close: fades the root out and removes it; the box sinks 20 units meanwhile.
  std::weak_ptr<engine::DisplayObject> weakRoot = popup->root, weakContainer = popup->container;
  auto closed = std::make_shared<bool>(false);
  auto animateOut = [this, weakRoot, weakContainer, closed, name] {
    if (*closed) return;
    *closed = true;
    auto root = weakRoot.lock();
    if (!root) return;
    tnt_.newTransition("hidePopup_" + name, root,
                       tweenTo({{Prop::Alpha, 0}}, 250, Easing::OutQuad,
                               [weakRoot] {
                                 if (auto r = weakRoot.lock()) r->removeSelf();
                               }),
                       true);
    if (auto container = weakContainer.lock()) {
      tnt_.newTransition("transitionOutPopupContainer_" + name, container,
                         tweenTo({{Prop::Y, container->y + 20}}, 250, Easing::OutQuad), true);
    }
  };
  popup->animateOut = animateOut;

  if (options.hasCloseButton.value_or(true)) {
    ux.createCloseButton(popup->content, animateOut, w * 0.5 - 4, -h * 0.5 + 4);
    rememberClose(popup->root, animateOut);
  }

  popup->container->xScale = popup->container->yScale = 0.2;
  tnt.newTransition("transitionInPopupContainer_" + name, popup->container,
                    tweenTo({{Prop::XScale, 1}, {Prop::YScale, 1}}, 400, Easing::OutBack), true);
  return popup;
}

void PopupManager::closePopup(const PopupPtr& popup) {
  if (!popup || !popup->root || !popup->root->isOnStage() || !popup->animateOut) return;
  popup->animateOut();
}

engine::DisplayObjectPtr PopupManager::showImagePopup(const engine::DisplayObjectPtr& parent, const std::string& name,
                                                      double width, double height) {
  auto& ux = uxUtils_;
  auto& vu = visualUtils_;
  auto& tnt = tnt_;

  auto root = engine::newGroup();
  root->name = "imagePopup";
  auto content = engine::newGroup();
  std::weak_ptr<engine::DisplayObject> weakRoot = root, weakContent = content;
  auto closed = std::make_shared<bool>(false);
  auto close = [this, weakRoot, weakContent, closed] {
    if (*closed) return;
    *closed = true;
    auto r = weakRoot.lock();
    if (!r) return;
    tnt_.newTransition("hideImagePopup", r,
                       tweenTo({{Prop::Alpha, 0}}, 250, Easing::OutQuad,
                               [weakRoot] {
                                 if (auto g = weakRoot.lock()) g->removeSelf();
                               }),
                       true);
    if (auto c = weakContent.lock()) {
      tnt_.newTransition("transitionOutImagePopup", c,
                         tweenTo({{Prop::XScale, 0.1}, {Prop::YScale, 0.1}}, 250, Easing::OutQuad), true);
    }
  };

  // A tap anywhere outside the picture closes it.
  auto plate = ux.createFadePlate(nullptr, close, true);
  root->insert(plate);
  root->insert(content);
  engine::newRect(content, 0, 0, VisualUtils::scaleSize(width) + 20, VisualUtils::scaleSize(height) + 20);
  auto picture = ux.newImageRect(content, name, width, height);
  ux.createCloseButton(content, close, picture->width * 0.5 + 4, -picture->height * 0.5 - 4);
  content->x = vu.centerX();
  content->y = vu.centerY();

  root->alpha = 0;
  tnt.newTransition("transitionOutImagePopupAlpha", root, tweenTo({{Prop::Alpha, 1}}, 500, Easing::OutQuad), true);
  content->xScale = content->yScale = 0.1;
  tnt.newTransition("transitionInImagePopup", content,
                    tweenTo({{Prop::XScale, 1}, {Prop::YScale, 1}}, 1000, Easing::OutElastic), true);

  ux.place(root, parent);
  rememberClose(root, close);
  return root;
}

void PopupManager::rememberClose(const engine::DisplayObjectPtr& root, std::function<void()> close) {
  std::erase_if(closable_, [](const Closable& c) { return c.root.expired(); });
  closable_.push_back({root, std::move(close)});
}

bool PopupManager::closeTopmost() {
  for (auto it = closable_.rbegin(); it != closable_.rend(); ++it) {
    auto root = it->root.lock();
    // A popup already fading out still counts: the back key then does nothing more.
    if (!root || !root->isOnStage()) continue;
    auto close = it->close;
    close();
    return true;
  }
  return false;
}

}  // namespace shell
