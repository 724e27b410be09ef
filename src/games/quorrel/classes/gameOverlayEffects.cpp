#include "games/quorrel/classes/gameOverlayEffects.h"

#include "games/quorrel/gameSettings.h"
#include "games/quorrel/gameUtils.h"

namespace quorrel {

engine::DisplayObjectPtr GameOverlayEffects::showGameOverlay(Board& board, const std::string& kind,
                                                             std::function<void()> onComplete) {
  const bool isWin = kind == "win";
  const std::string kindName = isWin ? "win" : kind;
  const double duration = isWin ? kWinDuration : kDieDuration;
  auto& utils = *gameUtils_;
  auto& tnt = host_.registry();
  const auto& settings = settings_;

  // The overlay, the touch block and its end.
  auto overlay = engine::newGroup();
  overlay->name = "gameOverlay";
  const std::string blockLabel = "gameOverlay_" + kindName;
  host_.display().disableTouch(blockLabel);
  // The unblock runs on its own exempt timer, due with the done trigger and started first, so
  // it still comes first; a screen change that cancels the trigger cannot leave the block held.
  host_.display().enableTouch(blockLabel, duration);
  tnt.newTimer("doneTriggerTimer", duration, [onComplete]() {
    if (onComplete) onComplete();
  });

  // The darkening.
  const double cx = engine::ScreenMetrics::kContentWidth / 2, cy = engine::ScreenMetrics::kContentHeight / 2;
  auto shade = engine::newRect(overlay, cx, cy, host_.layout().screenWidth(), host_.layout().screenHeight());
  shade->fill = {0, 0, 0, 0.5f};
  // A window resized during the overlay would otherwise leave the new edges undarkened.
  host_.layout().fillScreenKept(shade);

  // Fade in.
  overlay->alpha = 0;
  tnt.newTransition("fadeInOverlay", overlay, {.time = duration * 0.075, .to = {{engine::Prop::Alpha, 1}}});

  // Fireworks and the texts.
  if (isWin) {
    utils.newFireworkScreen(overlay, 800, 1000);
    utils.newFireworkScreen(overlay, 500, 700);
    utils.newFireworkScreen(overlay, 600, 900);
    utils.newFireworkScreen(overlay, 900, 1200);
  }
  const std::string first = host_.localize(isWin ? "levelcomplete_row_1" : "levelfail_row_1");
  const std::string second = host_.localize(isWin ? "levelcomplete_row_2" : "levelfail_row_2");

  // Two lines, each a shadow 4 points lower and a white face; they drift towards each other.
  const std::string font = host_.layout().getFont("black");
  auto line = [&](const std::string& text, double y, double shift, const char* tweenName) {
    auto group = engine::newGroup(overlay);
    auto shadow = utils.newText(group, text, cx, y + 4, font, 36);
    shadow->fill = settings.shadowColor.toColor();
    utils.newText(group, text, cx, y, font, 36);
    group->x = shift;
    tnt.newTransition(tweenName, group, {.time = duration, .to = {{engine::Prop::X, 0}}});
  };
  line(first, cy - 52, -20, "textOneTransition");
  line(second, cy - 12, 20, "textTwoTransition");

  // On top of everything on the board.
  if (board.view) board.view->insert(overlay);
  return overlay;
}

void GameOverlayEffects::link() { resolve(gameUtils_); }

}  // namespace quorrel
