#include "shell/screens/mainMenu.h"

#include <cmath>

#include "shell/ux/buttonClass.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

}  // namespace

struct MainMenu::Parts {
  std::vector<std::weak_ptr<engine::DisplayObject>> buttons;  // in creation order
  std::weak_ptr<engine::DisplayObject> scoreGroup;
};

double MainMenu::drawDotAlpha() { return static_cast<double>(with_.random.range(1, 10)) * 0.1; }

void MainMenu::twinkle(const std::weak_ptr<engine::DisplayObject>& weakDot,
                       const std::weak_ptr<engine::DisplayObject>& weakMenu, double target, bool first) {
  auto dot = weakDot.lock();
  auto menu = weakMenu.lock();
  if (!dot || !menu) return;
  // The first round starts while the menu is being built, before it is on the display; every
  // later round needs the dot and the menu still shown, so the loop ends with the menu.
  if (!first && (!dot->isOnStage() || !menu->isOnStage())) return;
  if (!first && with_.random.range(1, 5) == 1) target = drawDotAlpha();
  engine::TweenParams p;
  p.time = static_cast<double>(with_.random.range(300, 700));
  p.to = {{Prop::Alpha, target}};
  p.onComplete = [this, weakDot, weakMenu, target] { twinkle(weakDot, weakMenu, target, false); };
  with_.kit.tnt.newTransition("blockTransAni", dot, std::move(p), true);
}

void MainMenu::createBackground(const engine::DisplayObjectPtr& menu) {
  auto& vu = with_.kit.visualUtils;
  auto background = engine::newRect(menu, vu.centerX(), vu.centerY(), vu.screenWidth(), vu.screenHeight());
  background->name = "menuBackground";
  VisualUtils::setHexColor(background, with_.look.backdropColor);

  auto pattern = engine::newGroup(menu);
  pattern->name = "dotPattern";
  const int columns = static_cast<int>(std::ceil(vu.screenWidth() / kCellSize));
  const int rows = static_cast<int>(std::ceil(vu.screenHeight() / kCellSize));
  const double side = kCellSize - kCellGap;
  const bool squares = with_.look.squareDots;
  std::weak_ptr<engine::DisplayObject> weakMenu = menu;
  int column = 0, row = 0;
  for (int i = 0; i < columns * rows; ++i) {
    const double cx = column * kCellSize + kCellSize * 0.5;
    const double cy = row * kCellSize + kCellSize * 0.5;
    auto dot = squares ? engine::newRoundedRect(pattern, cx, cy, side, side, side * 0.1)
                       : engine::newCircle(pattern, cx, cy, side * 0.5);
    const double target = drawDotAlpha();
    dot->alpha = target;
    twinkle(dot, weakMenu, target, true);
    if (++column >= columns) {
      column = 0;
      ++row;
    }
  }
  pattern->x = vu.centerX() - pattern->localWidth() * 0.5;
  pattern->y = vu.centerY() - pattern->localHeight() * 0.5;
  pattern->alpha = 0.05;
}

engine::DisplayObjectPtr MainMenu::create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr&) {
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto menu = engine::newGroup(with_.kit.layers.mg);
  menu->name = "mainMenu";
  if (params) params->isRestart.reset();

  const ScreenNeeds needs = screenNeedsOf(with_.game);
  addBackdrop(menu, needs.menuBackdropBoard);
  auto parts = std::make_shared<Parts>();
  addButtons(menu, params, needs, *parts);

  std::optional<double> score;
  if (params && params->score) score = params->score;
  auto scoreGroup = createScoreGroup(menu, score);
  scoreGroup->x = with_.kit.visualUtils.centerX();
  scoreGroup->y = 110;
  parts->scoreGroup = scoreGroup;
  // After a game that ends with a score object the player may be asked to rate it.
  if (needs.scoreObject && params && params->scoreObject) with_.ratePopup.tryRatingPopup("mainScreen");

  ScreenOps ops;
  ops.hideButtons = [this, parts] { flyOff(*parts); };
  // Under a full-screen overlay (the archive) the faint dots are not seen: they stand still, so
  // that a still overlay makes a still screen, and twinkle on where they were once it goes.
  std::weak_ptr<engine::DisplayObject> weakMenu = menu;
  ops.covered = [this, weakMenu](bool covered) {
    auto m = weakMenu.lock();
    if (!m) return;
    auto& registry = with_.kit.tnt;
    for (const auto& child : m->children()) {
      if (child->name != "dotPattern") continue;
      if (covered) registry.pauseTransitionsUnder(*child);
      else registry.resumeTransitionsUnder(*child);
    }
  };
  with_.screenOps.set(menu, std::move(ops));
  return menu;
}

void MainMenu::addBackdrop(const engine::DisplayObjectPtr& menu, bool backdropBoard) {
  // A game played behind the menu has a fresh board at its back, started by "play".
  if (backdropBoard) {
    BoardPtr board = with_.game ? with_.game->newBoard(ScreenParams{}) : nullptr;
    if (board && board->group()) menu->insert(0, board->group());
    return;
  }
  createBackground(menu);
  // A new screen shape gets a backdrop and a dot pattern that cover it again.
  std::weak_ptr<engine::DisplayObject> weakMenu = menu;
  with_.kit.visualUtils.keepPlaced(menu, [this, weakMenu] {
    auto m = weakMenu.lock();
    if (!m) return;
    for (const char* part : {"menuBackground", "dotPattern"}) {
      engine::DisplayObjectPtr old;
      for (const auto& child : m->children()) {
        if (child->name == part) old = child;
      }
      if (old) old->removeSelf();
    }
    createBackground(m);
    // Back beneath everything else, in the order they were made.
    const auto& children = m->children();
    auto background = children[children.size() - 2], pattern = children.back();
    m->insert(0, pattern);
    m->insert(0, background);
  });
}

void MainMenu::addButtons(const engine::DisplayObjectPtr& menu, const ScreenParamsPtr& params, const ScreenNeeds& needs,
                          Parts& parts) {
  auto& vu = with_.kit.visualUtils;
  auto& buttons = with_.kit.buttons;
  const bool backdropBoard = needs.menuBackdropBoard;
  const double cx = vu.centerX(), cy = vu.centerY();
  auto keep = [&](const engine::DisplayObjectPtr& b) {
    parts.buttons.push_back(b);
    return b;
  };

  keep(buttons.newButton(menu, "play", "play", false, cx, cy - 30));

  // Over a board the sound switch moves up and shares its row with the tutorial.
  auto* sound = &with_.sound;
  auto toggle = keep(buttons.newToggleButton(
      menu, "toggleSound", "small", backdropBoard ? cx + 32 : cx, backdropBoard ? cy + 90 : cy + 160,
      [sound](bool on) { sound->toggleSound(on); }, sound->isSoundActive()));
  toggle->name = "toggleSound";  // toggles carry no id

  if (backdropBoard) keep(buttons.newButton(menu, "showTutorial", "small", true, cx - 32, cy + 90));
  if (!needs.dailyPuzzles) return;

  auto dailyOptions = std::make_shared<ButtonExtraOptions>();
  dailyOptions->badge = 1;
  dailyOptions->customColor = "#52cd76";
  dailyOptions->customHighlightColor = "#b2ffc9";
  auto daily =
      keep(buttons.newButton(menu, "dailyPuzzle", "text", false, cx, cy + 84, false, std::nullopt, dailyOptions));
  auto notAvailable = keep(buttons.newButton(menu, "dailyPuzzleNotAvailable", "text", true, cx, cy + 84));
  with_.dailyPuzzles.addDailyUpdateToggleButton("mainMenu", daily, notAvailable);

  auto archiveOptions = std::make_shared<ButtonExtraOptions>();
  archiveOptions->params = params;
  auto archive =
      keep(buttons.newButton(menu, "dailyArchive", "pause", true, 0, 0, false, std::nullopt, archiveOptions));
  vu.alignKept(archive, "right", "top");
  archive->alpha = 0.75;
}

void MainMenu::flyOff(const Parts& parts) {
  const double fall = with_.kit.visualUtils.screenHeight();
  int i = 0;
  for (const auto& weak : parts.buttons) {
    ++i;
    auto button = weak.lock();
    if (!button) continue;
    if (auto state = with_.kit.uxUtils.pressState(button)) state->disabledToFalse = true;
    engine::TweenParams p;
    p.time = 350 + 100 * i;
    p.easing = Easing::InQuad;
    p.to = {{Prop::XScale, 0.2},
            {Prop::YScale, 0.2},
            {Prop::Alpha, 0},
            {Prop::Y, button->y + fall},
            {Prop::Rotation, static_cast<double>(with_.random.range(1, 360))}};
    with_.kit.tnt.newTransition("menuFlyOff", button, std::move(p), true);
  }
  if (auto group = parts.scoreGroup.lock()) {
    engine::TweenParams p;
    p.time = 1500;
    p.easing = Easing::InQuad;
    p.to = {{Prop::Y, group->y + fall}, {Prop::Alpha, 0}};
    with_.kit.tnt.newTransition("menuFlyOff", group, std::move(p), true);
  }
}

engine::DisplayObjectPtr MainMenu::createScoreGroup(const engine::DisplayObjectPtr& parent,
                                                    std::optional<double> score) {
  auto& vu = with_.kit.visualUtils;
  auto& ux = with_.kit.uxUtils;
  auto group = engine::newGroup();
  group->name = "scoreGroup";
  auto frame = engine::newRect(group, 0, 0, VisualUtils::scaleSize(600), VisualUtils::scaleSize(410));
  frame->alpha = 0;
  const double frameHeight = frame->height;
  const double bigSize = 72;
  const double smallSize = std::floor(bigSize * 0.2);

  TextOptions o;
  o.parent = group;
  o.font = vu.getFont("bold");
  if (!score) {
    auto logo = ux.newImageRect(group, with_.look.logo, 600, 400, 0, -VisualUtils::scaleSize(10));
    logo->name = "logo";
  } else {
    o.text = with_.kit.lang.get("headline_gotScore");
    o.fontSize = smallSize;
    o.y = -(frameHeight / 2) + 7;
    ux.newText(o)->name = "scoreHeadline";
    o.text = numberText(*score);
    o.fontSize = bigSize;
    o.y = -4;
    ux.newText(o)->name = "scoreValue";
  }

  o.fontSize = smallSize;
  o.y = frameHeight / 2 - 7;
  if (!screenNeedsOf(with_.game).numberedLevels) {
    const double best = Data::clampNumber(with_.data.getNumber("score", "score").value_or(0), 0, Data::kMaxStoredCount);
    o.text = with_.kit.lang.get("headline_bestScore") + ": " + numberText(best);
    ux.newText(o)->name = "bestScore";
  } else {
    const double highestWon =
        Data::clampNumber(with_.data.getNumber("score", "level").value_or(0), 0, Data::kMaxStoredCount);
    o.text = with_.kit.lang.get("headline_currentlevel") + ": " + numberText(highestWon + 1);
    ux.newText(o)->name = "currentLevel";
  }

  if (parent) parent->insert(group);
  return group;
}

void MainMenu::hideButtons(const engine::DisplayObjectPtr& menu) {
  const ScreenOps* ops = with_.screenOps.find(menu.get());
  if (ops && ops->hideButtons) ops->hideButtons();
}

}  // namespace shell
