/*
 * Shows the score and the level as two small text groups in the screen's corners and keeps them
 * current from a runtime listener. The listener fetches the score object afresh at each run and
 * writes both numbers, so nothing has to push changes to the display. link() must have run before
 * createHud, which uses the modules it resolves.
 */
#include "games/skarrow/hudManager.h"

#include "games/skarrow/listenerManager.h"
#include "games/skarrow/scoreManager.h"

namespace skarrow {

void HudText::update(double v) {
  if (value) value->text = shell::numberText(v);
}

HudText HudManager::createHudText(Board&, const engine::DisplayObjectPtr& parent, const std::string& label) {
  const auto& vu = host_.layout();
  HudText t;
  t.group = engine::newGroup(parent);
  t.value = engine::newText(host_.textMeasurer(), t.group, "0", 0, 0, vu.getFont("black"), 20 * 0.75);
  t.label = engine::newText(host_.textMeasurer(), t.group, label, 0, -13.5, vu.getFont("black"), 12 * 0.75);
  return t;
}

std::shared_ptr<Hud> HudManager::createHud(Board& board) {
  auto& vu = host_.layout();
  auto hud = std::make_shared<Hud>();
  hud->group = engine::newGroup(board.groupObject);
  hud->group->name = "hud";
  const std::string scoreLabel = "score", levelLabel = "level";
  hud->score = createHudText(board, hud->group, scoreLabel);
  hud->score.group->name = "hudScore";
  hud->score.value->name = "hudScoreValue";
  hud->level = createHudText(board, hud->group, levelLabel);
  hud->level.group->name = "hudLevel";
  hud->level.value->name = "hudLevelValue";
  // In the top corners of whatever shape the screen takes.
  vu.alignKept(hud->score.group, "left", "top");
  vu.alignKept(hud->level.group, "right", "top");

  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  // The listener holds the Hud weakly, so the caller must keep the returned pointer; once it is
  // dropped, the next run removes the listener and the numbers stop changing.
  std::weak_ptr<Hud> weakHud = hud;
  auto& listeners = *listenerManager_;
  // The callback needs its own handle to remove itself, but that handle exists only after
  // addRuntimeListener returns, so both share this slot and the assignment fills it.
  auto record = std::make_shared<RuntimeListenerPtr>();
  *record = listeners.addRuntimeListener(
      std::nullopt,
      [this, weakBoard, weakHud, record, &listeners] {
        auto b = weakBoard.lock();
        auto h = weakHud.lock();
        if (!b || !h || !b->exists()) {
          listeners.removeRuntimeListener(*record);
          return;
        }
        auto score = scoreManager_->getScoreObject(*b);
        h->score.update(score.score);
        h->level.update(score.level);
      },
      "updateHud");
  return hud;
}

void HudManager::link() { resolve(listenerManager_, scoreManager_); }

}  // namespace skarrow
