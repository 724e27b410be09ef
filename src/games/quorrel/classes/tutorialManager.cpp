#include "games/quorrel/classes/tutorialManager.h"

#include <algorithm>
#include <string>

#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

namespace {

constexpr int kPulses = 50;
constexpr engine::Easing kEase = engine::Easing::InOutQuad;

bool isDotGrid(const GameSettings& settings) { return settings.gridObjectKind == GridObjectKind::DotGrid; }

// The centre of the piece as drawn: the middle of its cells' homes. A dot-grid piece's recorded
// centre moves with its pattern when the pattern is centred in its box, while the cells end up
// around the board's centre; the copy, centred the same way around its own origin, lies over the
// piece only when put on the cells' middle.
engine::Point pieceCentre(const MiddleGridObjectPtr& piece, const GameSettings& settings) {
  if (!piece) return {engine::ScreenMetrics::kContentWidth / 2, settings.gameBoardCenterY};
  if (piece->gridPieces.empty()) return {piece->startX, piece->startY};
  double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
  const engine::DisplayObject* space = piece->gridPieces.front()->view->parent();
  for (const auto& gp : piece->gridPieces) {
    xMin = std::min(xMin, gp->startX), xMax = std::max(xMax, gp->startX);
    yMin = std::min(yMin, gp->startY), yMax = std::max(yMax, gp->startY);
  }
  engine::Point c{(xMin + xMax) / 2, (yMin + yMax) / 2};
  return space ? space->localToContent(c.x, c.y) : c;
}

}  // namespace

// One slide's animation: what it moves, where, and the tweens and timer now running, so that a
// new pass of the loop can stop what the last pass left on the same objects.
struct TutorialManager::Loop {
  std::weak_ptr<engine::DisplayObject> slide, hand, copy;
  engine::Point start, target;
  double u = 700;
  // Weak, so that the tweens' completions (which hold the loop) make no cycle with it.
  std::vector<std::weak_ptr<engine::TweenState>> tweens;

  void track(const shell::TransitionRecordPtr& record) {
    if (record) tweens.push_back(record->transition);
  }
  void stopTweens() {
    for (const auto& weak : tweens)
      if (auto tween = weak.lock()) tween->cancel();
    tweens.clear();
  }

  bool alive() const {
    auto s = slide.lock();
    return s && s->parent() != nullptr;
  }
};

double TutorialManager::timeUnit() const { return isDotGrid(settings_) ? 450 : 700; }

int TutorialManager::targetSlotId(int slide) const {
  // Pies: right of the centre, then below and to the left. Dot grid: the right slot, then the top.
  if (isDotGrid(settings_)) return slide == 1 ? 2 : 1;
  return slide == 1 ? 3 : 5;
}

void TutorialManager::setUpTutorial(Board& board) {
  board.tutorialGroup = engine::newGroup();
  board.tutorialGroup->name = "tutorialGroup";
  if (board.contentGroup) board.contentGroup->insert(board.tutorialGroup);
  board.currentTutorialSlide = 0;
}

void TutorialManager::triggerNewTutorialSlide(Board& board, const MiddleGridObjectPtr& piece,
                                              const std::vector<SideGridObjectPtr>& slots) {
  if (!board.tutorialGroup) return;
  removeTutorialSlide(board);
  board.currentTutorialSlide += 1;
  if (board.currentTutorialSlide <= kSlides) showTutorialSlide(board, board.currentTutorialSlide, piece, slots);
}

void TutorialManager::showTutorialSlide(Board& board, int slideNumber, const MiddleGridObjectPtr& piece,
                                        const std::vector<SideGridObjectPtr>& slots) {
  if (!board.tutorialGroup) return;
  const auto& settings = settings_;

  // The slide, on top of everything else in the content.
  auto slide = engine::newGroup();
  slide->name = "tutorialSlide_" + std::to_string(slideNumber);
  board.tutorialSlide = slide;
  board.tutorialGroup->insert(slide);
  board.tutorialGroup->toFront();

  // From the piece to the planned slot.
  auto loop = std::make_shared<Loop>();
  loop->u = timeUnit();
  loop->slide = slide;
  loop->target = {kFallbackX, kFallbackY};
  const int slotId = targetSlotId(slideNumber);
  for (const auto& slot : slots) {
    if (slot && slot->id == slotId) {
      loop->target = {slot->startX, slot->startY};
      break;
    }
  }
  loop->start = pieceCentre(piece, settings);

  // The dot grid's hand drags a faint copy of the piece, drawn bare around its own origin.
  if (isDotGrid(settings) && piece) {
    auto copy = middleGridObjectManager_->createNewMiddleGridObject(board, piece->currentObjectShape,
                                                                    piece->objectShapeId, true, 0, 0, true);
    copy->view->name = "tutorialPiece";
    slide->insert(copy->view);
    loop->copy = copy->view;
  }

  // The hand, its fingertip on the point.
  engine::DisplayObjectPtr hand = host_.display().newImageRect(slide, "tutorialhand", 200, 200);
  hand->name = "tutorialHand";
  hand->anchorX = 0.45;
  hand->anchorY = 0.15;
  hand->rotation = -20;
  loop->hand = hand;

  // 4.
  if (isDotGrid(settings)) runDragLoop(loop);
  else runTapLoop(loop);
}

void TutorialManager::runTapLoop(const std::shared_ptr<Loop>& loop) {
  // 1.
  if (!loop->alive()) return;
  auto hand = loop->hand.lock();
  if (!hand) return;
  auto& tnt = host_.registry();
  loop->stopTweens();
  hand->x = loop->target.x;
  hand->y = loop->target.y;
  hand->xScale = hand->yScale = 2;
  hand->alpha = 0;

  // The next pass starts when the last pulse ends.
  const double u = loop->u;
  tnt.newTimer("tutorialSlideTimer", u + u + kPulses * u, [this, loop]() { runTapLoop(loop); });

  // 2, then 3.
  loop->track(tnt.newTransition("tutorialAniHandIn", hand,
                                {.time = u,
                                 .delay = u,
                                 .easing = kEase,
                                 .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}, {engine::Prop::Alpha, 1}},
                                 .onComplete = [this, loop]() { tapPulse(loop, 1); }}));
}

void TutorialManager::tapPulse(const std::shared_ptr<Loop>& loop, int pulse) {
  if (!loop->alive()) return;
  auto hand = loop->hand.lock();
  if (!hand) return;
  // Odd pulses press (1.5), even ones release (1); the last one also fades the hand out.
  const double scale = pulse % 2 == 1 ? 1.5 : 1;
  const double alpha = pulse == kPulses ? 0 : 1;
  loop->tweens.clear();
  loop->track(host_.registry().newTransition(
      "tutorialAniHandUpDown_" + std::to_string(pulse), hand,
      {.time = loop->u,
       .easing = kEase,
       .to = {{engine::Prop::XScale, scale}, {engine::Prop::YScale, scale}, {engine::Prop::Alpha, alpha}},
       .onComplete = [this, loop, pulse]() {
         if (pulse < kPulses) tapPulse(loop, pulse + 1);
       }}));
}

void TutorialManager::runDragLoop(const std::shared_ptr<Loop>& loop) {
  // 1.
  if (!loop->alive()) return;
  auto hand = loop->hand.lock();
  auto copy = loop->copy.lock();
  if (!hand) return;
  auto& tnt = host_.registry();
  loop->stopTweens();
  hand->x = loop->start.x;
  hand->y = loop->start.y;
  hand->xScale = hand->yScale = 2;
  hand->alpha = 0;
  if (copy) {
    copy->x = loop->start.x;
    copy->y = loop->start.y;
    copy->alpha = 0;
  }

  // 5.
  const double u = loop->u;
  tnt.newTimer("tutorialSlideTimer", 6 * u, [this, loop]() { runDragLoop(loop); });

  // In, across to the slot over 3 u, out.
  auto out = [this, loop, u]() {
    if (!loop->alive()) return;
    auto& tnt = host_.registry();
    loop->tweens.clear();
    if (auto h = loop->hand.lock())
      loop->track(
          tnt.newTransition("tutorialAniHandOut", h,
                            {.time = u,
                             .easing = kEase,
                             .to = {{engine::Prop::XScale, 1.5}, {engine::Prop::YScale, 1.5}, {engine::Prop::Alpha, 0}},
                             .onComplete = [] {}}));
    if (auto c = loop->copy.lock())
      loop->track(tnt.newTransition("tutorialAniDragPieceOut", c,
                                    {.time = u, .easing = kEase, .to = {{engine::Prop::Alpha, 0}}}));
  };
  auto drag = [this, loop, u, out]() {
    if (!loop->alive()) return;
    auto& tnt = host_.registry();
    loop->tweens.clear();
    const std::vector<engine::PropTarget> to = {{engine::Prop::X, loop->target.x}, {engine::Prop::Y, loop->target.y}};
    if (auto h = loop->hand.lock())
      loop->track(
          tnt.newTransition("tutorialAniHandDrag", h, {.time = 3 * u, .easing = kEase, .to = to, .onComplete = out}));
    if (auto c = loop->copy.lock())
      loop->track(tnt.newTransition("tutorialAniDragPieceDrag", c, {.time = 3 * u, .easing = kEase, .to = to}));
  };
  loop->track(tnt.newTransition("tutorialAniHandIn", hand,
                                {.time = u,
                                 .delay = u,
                                 .easing = kEase,
                                 .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}, {engine::Prop::Alpha, 1}},
                                 .onComplete = drag}));
  if (copy)
    loop->track(tnt.newTransition("tutorialAniDragPieceIn", copy,
                                  {.time = u, .delay = u, .easing = kEase, .to = {{engine::Prop::Alpha, 0.25}}}));
}

void TutorialManager::triggerAnimateOutTutorialSlide(Board& board) {
  if (!board.tutorialSlide || !board.isShown(board.tutorialSlide)) return;
  host_.registry().newTransition("tutorialSlideOut", board.tutorialSlide,
                                 {.time = 250, .easing = kEase, .to = {{engine::Prop::Alpha, 0}}});
}

void TutorialManager::removeTutorialSlide(Board& board) {
  if (!board.tutorialSlide) return;
  board.tutorialSlide->removeSelf();
  board.tutorialSlide.reset();
}

void TutorialManager::link() { resolve(middleGridObjectManager_); }

}  // namespace quorrel
