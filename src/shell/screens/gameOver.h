// The screen shown when a level or a daily puzzle is lost for the first time in an attempt:
// over a dimmed capture of the lost board it asks "keep playing?", counts ten seconds down, and
// offers "continue!" (a rewarded video, then the same level with its score) and, from 2 s on,
// "no thanks…". When the count runs out the level is given up.
#pragma once

#include <functional>
#include <memory>

#include "shell/analytics/analyticsManager.h"
#include "shell/lang.h"
#include "shell/layers.h"
#include "shell/productConfig.h"
#include "shell/screens/screenManager.h"
#include "shell/tntManager.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/buttonFunctions.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

struct ButtonExtraOptions;

// The countdown: a 160-unit disc with a white fill draining from the top and the seconds left.
struct CountDown {
  engine::DisplayObjectPtr group;
  engine::DisplayObjectPtr fill;    // the masked white square
  engine::DisplayObjectPtr number;  // the shadow-text group
  TimerRecordPtr timer;
  TransitionRecordPtr drain;
  int shown = 0;
  // Halts the drain and the ticking for good.
  void stop(TntManager& tnt) const;
};
using CountDownPtr = std::shared_ptr<CountDown>;

class GameOver : public ScreenModule {
 public:
  static constexpr double kCountDownSize = 160;
  static constexpr int kDefaultSeconds = 10;

  // `screens` changes screen when the time is up and keeps the countdown's stop; `game` is the
  // shell's slot of the game frame, whose needs say where a lost game goes.
  GameOver(const Layers& layers, const VisualCfg& visualCfg, ScreenManager& screens, ButtonClass& buttons,
           ButtonFunctions& buttonFunctions, UxUtils& uxUtils, VisualUtils& visualUtils, Language& lang,
           TntManager& tnt, AnalyticsManager& analytics, const std::shared_ptr<GameFrame>& game)
      : layers_(layers),
        visualCfg_(visualCfg),
        screens_(screens),
        buttons_(buttons),
        buttonFunctions_(buttonFunctions),
        uxUtils_(uxUtils),
        visualUtils_(visualUtils),
        lang_(lang),
        tnt_(tnt),
        analytics_(analytics),
        game_(game) {}

  // `extra` is the capture of the lost board (or null: a plain backdrop).
  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;
  // The countdown's mask picture.
  void preload() override { uxUtils_.preloadMask(); }
  std::vector<Part> firstShown() override;
  // Builds and starts a countdown of `seconds` in `parent`. The number reads seconds, …, 1, 0
  // one second apart; `timeUp` runs one second after 0.
  CountDownPtr newCountDown(const engine::DisplayObjectPtr& parent, std::function<void()> timeUp,
                            int seconds = kDefaultSeconds);

 private:
  void addBackdrop(const engine::DisplayObjectPtr& screen, const engine::DisplayObjectPtr& capture);
  void addHeadline(const engine::DisplayObjectPtr& screen);
  // What the countdown does when it runs out.
  std::function<void()> timeUpAction(const ScreenParamsPtr& params);
  // The countdown's own press, "continue!" and "back to the main menu".
  void addButtons(const engine::DisplayObjectPtr& screen, const CountDown& countDown,
                  const std::shared_ptr<ButtonExtraOptions>& options);
  void report(const std::string& name);
  TextOptions headlineOptions() const;
  TextOptions numberOptions(int seconds) const;

  const Layers& layers_;
  const VisualCfg& visualCfg_;
  ScreenManager& screens_;
  ButtonClass& buttons_;
  ButtonFunctions& buttonFunctions_;
  UxUtils& uxUtils_;
  VisualUtils& visualUtils_;
  Language& lang_;
  TntManager& tnt_;
  AnalyticsManager& analytics_;
  const std::shared_ptr<GameFrame>& game_;
};

}  // namespace shell
