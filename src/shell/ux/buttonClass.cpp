#include "shell/ux/buttonClass.h"

#include "shell/gameApi/gameInterfaces.h"
#include "shell/ux/buttonFunctions.h"

namespace shell {

namespace {

bool isOrange(const std::string& id) { return id == "play" || id == "keepPlaying"; }

// The button shape: a pill when it is wider than high, otherwise a circle across its width.
engine::DisplayObjectPtr shape(const engine::DisplayObjectPtr& parent, double width, double height, double y) {
  if (height < width) return engine::newRoundedRect(parent, 0, y, width, height, height * 0.5);
  return engine::newCircle(parent, 0, y, width * 0.5);
}

}  // namespace

ButtonOptions ButtonClass::getButtonOptions(const std::string& type) {
  ButtonOptions o;
  if (type == "play") {
    o.width = o.height = 132;
    o.customTextSize = 14;
    o.customTextOffset = 40;
  } else if (type == "text") {
    o.width = 220;
    o.height = 50;
    o.customTextSize = 20;
    o.customTextOffset = 0;
    o.customIconSize = 24;
    o.customIconOffset = -80;
  } else if (type == "pause") {
    o.width = o.height = 28;
    o.hasText = false;
  }
  return o;
}

engine::DisplayObjectPtr ButtonClass::createButtonRect(const engine::DisplayObjectPtr& parent, const std::string&,
                                                       double width, double height, bool noGraphic,
                                                       const std::string& id, const ButtonExtraOptionsPtr& extra) {
  auto group = engine::newGroup();
  if (screenNeedsOf(game_).buttonLook == ButtonLook::Glass) {
    // White glass with a thin rim over a faint shadow, no lit rim.
    if (!noGraphic) {
      auto shadow = shape(group, width, height, 6);
      VisualUtils::setColor(shadow, {0, 0, 0});
      shadow->alpha = 0.05;
    }
    auto face = shape(group, width, height, 0);
    face->fill = {1, 1, 1, 1};
    face->stroke = {1, 1, 1, 1};
    face->strokeWidth = 2;
    face->alpha = noGraphic ? 0 : 0.5;
    face->isHitTestable = noGraphic;  // an invisible face stays pressable
    if (parent) parent->insert(group);
    return group;
  }
  const bool orange = isOrange(id);
  if (!noGraphic) {
    auto shadow = shape(group, width, height, orange ? 8 : 6);
    VisualUtils::setColor(shadow, {0, 0, 0});
    shadow->alpha = 0.2;
  }
  // The highlight shows only as a lit rim above the face.
  auto highlight = shape(group, width, height, orange ? -4 : -2);
  if (extra && extra->customHighlightColor) {
    VisualUtils::setHexColor(highlight, *extra->customHighlightColor);
  } else if (orange) {
    VisualUtils::setHexColor(highlight, "#ffd6c0");
  } else {
    highlight->alpha = 0.25;  // white
  }
  auto face = shape(group, width, height, 0);
  VisualUtils::setHexColor(face, extra && extra->customColor ? *extra->customColor
                                 : orange                    ? std::string("#ff8f51")
                                                             : defaultFaceColor);
  if (noGraphic) {
    face->alpha = 0;
    face->isHitTestable = true;  // the whole shape stays pressable
  }
  if (parent) parent->insert(group);
  return group;
}

engine::DisplayObjectPtr ButtonClass::createButtonIcon(const engine::DisplayObjectPtr& parent, const std::string&,
                                                       const std::string& id, double, double height, double x) {
  return uxUtils_.newImageRect(parent, "icons/icon_" + id, height, height, x, 0, 1, 0, true);
}

engine::DisplayObjectPtr ButtonClass::createButtonText(const engine::DisplayObjectPtr& parent, const std::string&,
                                                       const std::string& id, double size, double y,
                                                       const std::optional<std::string>& font) {
  TextOptions o;
  o.text = lang_.get("buttontext_" + id);
  o.y = y;
  o.fontSize = size;
  o.font = visualUtils_.getFont(font.value_or("bold"));
  o.parent = parent;
  return uxUtils_.newText(o);
}

engine::DisplayObjectPtr ButtonClass::newButtonGraphic(const engine::DisplayObjectPtr& parent, const std::string& id,
                                                       const std::string& type, bool noGraphic,
                                                       const std::optional<std::string>& font,
                                                       const ButtonExtraOptionsPtr& extra) {
  const ButtonOptions o = getButtonOptions(type);
  auto graphic = engine::newGroup();
  createButtonRect(graphic, type, o.width, o.height, noGraphic, id, extra);
  if (!noGraphic) {
    const double side = o.customIconSize.value_or(o.height * 0.6);
    createButtonIcon(graphic, type, id, side, side, o.customIconOffset.value_or(0));
  }
  if (o.hasText) {
    createButtonText(graphic, type, id, o.customTextSize.value_or(o.height * 0.25),
                     o.customTextOffset.value_or(o.height * 0.8), font);
  }
  if (parent) parent->insert(graphic);
  return graphic;
}

engine::DisplayObjectPtr ButtonClass::newButton(const engine::DisplayObjectPtr& parent, const std::string& id,
                                                const std::string& type, bool canPressManyTimes,
                                                std::optional<double> x, std::optional<double> y, bool noGraphic,
                                                const std::optional<std::string>& font,
                                                const ButtonExtraOptionsPtr& extra) {
  auto button = engine::newGroup();
  auto graphic = newButtonGraphic(button, id, type, noGraphic, font, extra);

  if (extra && extra->badge) {
    const double gw = graphic->localWidth(), gh = graphic->localHeight();
    auto badge = engine::newGroup(button);
    badge->name = "badge";
    auto disc = engine::newCircle(badge, 0.475 * gw, -0.3 * gh, 12);
    disc->strokeWidth = 2;  // the stroke keeps the default (white) colour
    VisualUtils::setColor(disc, {240, 100, 110});
    TextOptions t;
    t.text = numberText(*extra->badge);
    t.x = disc->x;
    t.y = disc->y;
    t.fontSize = 12;
    t.font = visualUtils_.getFont("black");
    t.parent = badge;
    uxUtils_.newText(t);
  }

  button->x = x.value_or(0);
  button->y = y.value_or(0);

  std::weak_ptr<engine::DisplayObject> weakButton = button, weakParent = parent;
  uxUtils_.touchPop(
      button,
      [this, weakButton, weakParent, id, extra] {
        callButtonFunction(weakButton.lock(), weakParent.lock(), id, extra);
      },
      !canPressManyTimes);

  if (parent && parent->isOnStage()) parent->insert(button);
  button->id = id;
  return button;
}

engine::DisplayObjectPtr ButtonClass::newToggleButton(const engine::DisplayObjectPtr& parent, const std::string& id,
                                                      const std::string& type, std::optional<double> x,
                                                      std::optional<double> y, std::function<void(bool on)> toggleFunc,
                                                      bool startState, bool noGraphic,
                                                      const std::optional<std::string>& font) {
  auto button = engine::newGroup();
  auto on = newButtonGraphic(button, id + "_on", type, noGraphic, font, nullptr);
  auto off = newButtonGraphic(button, id + "_off", type, noGraphic, font, nullptr);
  auto state = std::make_shared<bool>(startState);
  auto show = [on = std::weak_ptr(on), off = std::weak_ptr(off), state] {
    if (auto g = on.lock()) g->alpha = *state ? 1 : 0;
    if (auto g = off.lock()) g->alpha = *state ? 0 : 1;
  };
  show();
  button->x = x.value_or(0);
  button->y = y.value_or(0);
  uxUtils_.touchPop(
      button,
      [state, show, toggleFunc = std::move(toggleFunc)] {
        *state = !*state;
        show();
        if (toggleFunc) toggleFunc(*state);
      },
      false);
  if (parent) parent->insert(button);
  return button;
}

engine::DisplayObjectPtr ButtonClass::fromDescriptor(const engine::DisplayObjectPtr& parent,
                                                     const ButtonDescriptor& d) {
  if (d.isToggle) {
    return newToggleButton(parent, d.id, d.type, d.x, d.y, d.toggleFunc, d.toggleStartState, d.noGraphic, d.customFont);
  }
  return newButton(parent, d.id, d.type, d.canPressManyTimes, d.x, d.y, d.noGraphic, d.customFont, d.extraOptions);
}

void ButtonClass::callButtonFunction(const engine::DisplayObjectPtr& button, const engine::DisplayObjectPtr& parent,
                                     const std::string& id, const ButtonExtraOptionsPtr& extra) {
  auto& functions = functions_;
  // The press is reported even when the id has no action.
  if (functions.hooks.trackEvent) {
    AnalyticsEvent e;
    e.category = "buttonPress";
    e.name = id;
    e.isDetailed = true;
    functions.hooks.trackEvent(e);
  }
  if (const auto* found = functions.find(id)) {
    auto action = *found;  // the action may rebuild the screen and with it this button
    action(button, parent, extra);
  } else {
    utils_.log("button", "No function active!", id);
  }
}

}  // namespace shell
