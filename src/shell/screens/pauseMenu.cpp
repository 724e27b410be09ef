#include "shell/screens/pauseMenu.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

constexpr double kHeadlineSize = 24;

// The game settings' shadow colour, 15 % black.
const ColorList kShadowColor = {0, 0, 0, 0.15};

engine::TweenParams growTo1(double time, Easing easing) {
  engine::TweenParams p;
  p.time = time;
  p.easing = easing;
  p.to = {{Prop::XScale, 1}, {Prop::YScale, 1}};
  return p;
}

}  // namespace

void createOverlayHeadline(UxUtils& uxUtils, const VisualUtils& visualUtils, TntManager& tnt,
                           const engine::DisplayObjectPtr& parent, const std::string& text, double size, double faceY) {
  auto& vu = visualUtils;
  TextOptions o;
  o.parent = parent;
  o.text = text;
  o.font = vu.getFont("black");
  o.fontSize = size;
  o.x = vu.centerX();
  o.y = faceY - 4;
  auto shadow = uxUtils.newText(o);
  shadow->name = "headlineShadow";
  VisualUtils::setColor(shadow, kShadowColor);
  o.y = faceY;
  auto face = uxUtils.newText(o);
  face->name = "headline";
  VisualUtils::setColor(face, {255, 255, 255});
  for (const auto& t : {shadow, face}) t->xScale = t->yScale = 0.2;
  tnt.newTransition("headlineTextTransIn", face, growTo1(900, Easing::OutElastic), true);
  tnt.newTransition("headlineShadowTransIn", shadow, growTo1(900, Easing::OutElastic), true);
}

std::vector<ScreenModule::Part> PauseMenu::firstShown() {
  // Each in a group of its own, off the display (a text made without a parent goes on it).
  std::vector<Part> parts{[this] {
    auto part = engine::newGroup();
    TextOptions o;
    o.parent = part;
    o.text = lang_.get("headline_paused");
    o.font = visualUtils_.getFont("black");
    o.fontSize = kHeadlineSize;
    uxUtils_.newText(o);
    return part;
  }};
  for (const char* id : {"restartGame", "unPause", "home"}) {
    parts.push_back([this, id] {
      auto part = engine::newGroup();
      buttons_.newButtonGraphic(part, id, "small", false, std::nullopt, nullptr);
      return part;
    });
  }
  return parts;
}

engine::DisplayObjectPtr PauseMenu::create(const ScreenParamsPtr&, const engine::DisplayObjectPtr&) {
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto menu = engine::newGroup(layers_.mg);
  menu->name = "pauseMenu";
  auto& vu = visualUtils_;
  createOverlayHeadline(uxUtils_, visualUtils_, tnt_, menu, lang_.get("headline_paused"), kHeadlineSize, 128);

  // The restart button starts the board in play again: its daily flag and level id only.
  auto restartOptions = std::make_shared<ButtonExtraOptions>();
  if (BoardPtr board = game_ ? game_->getCurrentBoard() : nullptr) {
    restartOptions->params = makeScreenParams();
    restartOptions->params->isDailyPuzzle = board->isDailyPuzzle();
    restartOptions->params->levelId = board->levelId();
  }

  const double cx = vu.centerX(), cy = vu.centerY() - 28, d = kGridOffset;
  auto& buttons = buttons_;
  auto* sound = &sound_;
  engine::DisplayObjectPtr made[4] = {
      buttons.newButton(menu, "restartGame", "small", false, cx - d, cy - d, false, std::nullopt, restartOptions),
      buttons.newButton(menu, "unPause", "small", false, cx + d, cy - d),
      buttons.newButton(menu, "home", "small", false, cx - d, cy + d),
      buttons.newToggleButton(
          menu, "toggleSound", "small", cx + d, cy + d, [sound](bool on) { sound->toggleSound(on); },
          sound->isSoundActive()),
  };
  made[3]->name = "toggleSound";  // toggles carry no id
  for (int order = 1; order <= 4; ++order) {
    const auto& b = made[order - 1];
    b->xScale = b->yScale = 0.2;
    tnt_.newTransition("buttonTransIn", b, growTo1(200 + 50 * order, Easing::OutBack), true);
  }
  return menu;
}

}  // namespace shell
