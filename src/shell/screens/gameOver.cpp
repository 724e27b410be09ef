#include "shell/screens/gameOver.h"

#include "shell/gameApi/gameInterfaces.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/buttonFunctions.h"

namespace shell {

namespace {

using engine::Easing;
using engine::Prop;

}  // namespace

void CountDown::stop(TntManager& tnt) const {
  tnt.cancelTransition(drain);
  tnt.cancelTimer(timer);
}

CountDownPtr GameOver::newCountDown(const engine::DisplayObjectPtr& parent, std::function<void()> timeUp, int seconds) {
  auto& ux = uxUtils_;
  auto cd = std::make_shared<CountDown>();
  cd->group = engine::newGroup();
  cd->group->name = "countDown";
  cd->shown = seconds;

  // The disc: the shape layers of a button without id (dark face).
  buttons_.createButtonRect(cd->group, "countDown", kCountDownSize, kCountDownSize, false, "", nullptr);

  // Only the part of the white square under the mask shows; the mask stays put on the screen
  // while the square slides down through it, so the disc empties from the top.
  cd->fill = engine::newRect(cd->group, 0, 0, kCountDownSize, kCountDownSize);
  cd->fill->name = "countDownFill";
  cd->fill->alpha = 0.5;
  ux.newMask(cd->fill);

  TextOptions o = numberOptions(seconds);
  o.parent = cd->group;
  ShadowText number = ux.newShadowText(o);
  number.shadow->y = o.y + 3;  // 3 units below the number, which sits 5 above the disc's centre
  number.group->name = "countDownNumber";
  cd->number = number.group;

  engine::TweenParams drain;
  drain.time = seconds * 1000.0 + 1000;
  drain.to = {{Prop::Y, kCountDownSize}, {Prop::MaskY, -kCountDownSize}};
  cd->drain = tnt_.newTransition("countDownInnerCircle", cd->fill, std::move(drain));

  std::weak_ptr<CountDown> weak = cd;
  cd->timer = tnt_.newTimer(
      "countDownTimer", 1000,
      [weak, number, timeUp] {
        auto c = weak.lock();
        if (!c || !c->group->isOnStage()) return;
        --c->shown;
        if (c->shown < 0) {
          if (timeUp) timeUp();
        } else {
          number.setText(std::to_string(c->shown));
        }
      },
      seconds + 1);

  if (parent) parent->insert(cd->group);
  return cd;
}

TextOptions GameOver::numberOptions(int seconds) const {
  TextOptions o;
  o.text = std::to_string(seconds);
  o.font = visualUtils_.getFont("bold");
  o.fontSize = kCountDownSize * 0.65;
  o.y = -5;
  return o;
}

TextOptions GameOver::headlineOptions() const {
  TextOptions o;
  o.text = lang_.get("headline_keepPlaying");
  o.font = visualUtils_.getFont("bold");
  o.fontSize = 24;
  return o;
}

std::vector<ScreenModule::Part> GameOver::firstShown() {
  // The texts the screen opens with, made as create() makes them: the headline, the countdown's
  // first number and the "continue!" button ("no thanks…" shows later).
  // Each in a group of its own, off the display (a text made without a parent goes on it).
  return {[this] {
            auto part = engine::newGroup();
            TextOptions o = headlineOptions();
            o.parent = part;
            uxUtils_.newText(o);
            return part;
          },
          [this] {
            auto part = engine::newGroup();
            TextOptions o = numberOptions(kDefaultSeconds);
            o.parent = part;
            uxUtils_.newShadowText(o);
            return part;
          },
          [this] {
            auto part = engine::newGroup();
            buttons_.newButtonGraphic(part, "keepPlaying", "text", false, std::nullopt, nullptr);
            return part;
          }};
}

void GameOver::report(const std::string& name) {
  AnalyticsEvent event;
  event.category = "gameOver";
  event.name = name;
  analytics_.trackEvent(event);
}

engine::DisplayObjectPtr GameOver::create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& capture) {
  auto& vu = visualUtils_;
  // Made on the display (the screen layer), so that the buttons made in it are inserted;
  // the screen manager then owns it.
  auto screen = engine::newGroup(layers_.mg);
  screen->name = "gameOver";
  report("shown");

  addBackdrop(screen, capture);
  addHeadline(screen);
  CountDownPtr countDown = newCountDown(screen, timeUpAction(params));
  countDown->group->x = vu.centerX();
  countDown->group->y = 210;
  auto options = std::make_shared<ButtonExtraOptions>();
  options->params = params;
  addButtons(screen, *countDown, options);

  // The operations keep the countdown's state for as long as the screen exists.
  ScreenOps ops;
  ops.stopTimer = [this, countDown] { countDown->stop(tnt_); };
  screens_.screenOps().set(screen, std::move(ops));
  return screen;
}

void GameOver::addBackdrop(const engine::DisplayObjectPtr& screen, const engine::DisplayObjectPtr& capture) {
  auto& vu = visualUtils_;
  // The lost board as it was, else a plain backdrop; both darken as the screen comes in.
  engine::DisplayObjectPtr background = capture;
  if (!background) {
    background = engine::newRect(nullptr, 0, 0, vu.screenWidth(), vu.screenHeight());
    VisualUtils::setHexColor(background, visualCfg_.screenTransitionColor);
  }
  background->name = "gameOverBackground";
  screen->insert(background);
  // A capture has the size of the screen it was taken on and keeps it.
  if (!capture) vu.fillScreenKept(background);
  background->x = vu.centerX();
  background->y = vu.centerY();

  auto dark = engine::newRect(screen, vu.centerX(), vu.centerY(), vu.screenWidth(), vu.screenHeight());
  dark->name = "gameOverDark";
  vu.fillScreenKept(dark);
  dark->fill = {0, 0, 0, 1};
  dark->alpha = 0;
  engine::TweenParams fade;
  fade.time = 500;
  fade.easing = Easing::OutQuad;
  fade.to = {{Prop::Alpha, 0.65}};
  tnt_.newTransition("gameOverFadeIn", dark, std::move(fade));
}

void GameOver::addHeadline(const engine::DisplayObjectPtr& screen) {
  auto& vu = visualUtils_;
  TextOptions o = headlineOptions();
  o.parent = screen;
  auto headline = uxUtils_.newText(o);
  headline->name = "headline";
  // Under the top margin of whatever shape the screen takes.
  std::weak_ptr<engine::DisplayObject> weakHeadline = headline;
  auto placeHeadline = [layout = &vu, weakHeadline] {
    if (auto h = weakHeadline.lock()) layout->align(h, "center", "top", false, false, 0, layout->getMarginTop());
  };
  placeHeadline();
  vu.keepPlaced(headline, placeHeadline);
}

std::function<void()> GameOver::timeUpAction(const ScreenParamsPtr& params) {
  // Time up: a daily puzzle goes back to the menu, a level starts over from its beginning.
  const bool daily = params && params->isDailyPuzzle.value_or(false);
  // A game that ends with a score object goes back to the menu, which shows the game's score.
  const bool scoreObject = screenNeedsOf(game_).scoreObject;
  return [this, daily, scoreObject, params] {
    report("forceGoBack");
    if (scoreObject) {
      screens_.transition("mainMenu", "forceGoBackGameOver", params);
      return;
    }
    screens_.transition(daily ? "mainMenu" : "gameScreen", "forceGoBackGameOver");
  };
}

void GameOver::addButtons(const engine::DisplayObjectPtr& screen, const CountDown& countDown,
                          const ButtonExtraOptionsPtr& options) {
  auto& vu = visualUtils_;
  // The disc itself is a "continue!" button, pressable once.
  std::weak_ptr<engine::DisplayObject> weakCountDown = countDown.group;
  std::weak_ptr<engine::DisplayObject> weakScreen = screen;
  uxUtils_.touchPop(
      countDown.group,
      [this, weakCountDown, weakScreen, options] {
        const ButtonFunctions::Action* action = buttonFunctions_.find("keepPlaying");
        if (action) (*action)(weakCountDown.lock(), weakScreen.lock(), options);
      },
      true);

  auto& buttons = buttons_;
  buttons.newButton(screen, "keepPlaying", "text", false, vu.centerX(), vu.centerY() + 120, false, std::nullopt,
                    options);
  auto giveUp = buttons.newButton(screen, "backToMainMenu", "text", false, vu.centerX(), vu.centerY() + 200, true,
                                  "light", options);
  // Invisible, so untouchable, for the first 2 s: a tap meant for "continue!" does not give up.
  giveUp->alpha = 0;
  engine::TweenParams show;
  show.time = 1000;
  show.delay = 2000;
  show.to = {{Prop::Alpha, 1}};
  tnt_.newTransition("transInButtonBackToMain", giveUp, std::move(show));
}

}  // namespace shell
