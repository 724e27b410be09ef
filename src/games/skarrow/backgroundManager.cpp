/*
 * Makes the pieces that scroll down behind the obstacles, chooses their colours and adds the
 * flash, the speed lines and the tutorial sign. A block's piece is created at its place within the
 * block and handed to animateDown, which lifts it above the screen and runs it down past the
 * bottom. The distance is the same for all pieces, so those started together with the same time
 * stay aligned. The current and previous colours are shared state that moves on when a new block
 * number is asked for, so a block's background has to be created before its colour band. link()
 * must have run before pieces are animated at the base speed.
 */
#include "games/skarrow/backgroundManager.h"

#include <cmath>

#include "games/skarrow/gameEvent.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

namespace {

using engine::Easing;
using engine::Prop;

// The alpha goes into the fill and leaves the object's own alpha alone, which is the one the
// transitions change.
void fillWith(const engine::DisplayObjectPtr& object, const Rgb01& c, double alpha = 1) {
  object->fill = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                  static_cast<float>(alpha)};
}

}  // namespace

// Both colours are drawn up front, so there is an old and a new one before the first block number
// is asked for. The speed manager is not available yet; link() fills it in.
BackgroundManager::BackgroundManager(shell::GameHost& host) : PackageModule(host) {
  current_ = randomColor();
  previous_ = randomColor();
}

// An empty list gives white. The draw is from 1 to the size, hence the index i - 1, and the same
// colour may come twice in a row.
Rgb01 BackgroundManager::randomColor() {
  const auto& colors = settings_.backgroundColors;
  if (colors.empty()) return {1, 1, 1};
  auto i = host_.random().range(1, static_cast<int64_t>(colors.size()));
  return shell::GameLayout::hexToColor(colors[static_cast<size_t>(i - 1)], true);
}

double BackgroundManager::getLevelHeight() const {
  const auto& s = settings_;
  return s.levelHeight + s.levelPaddingBefore;
}

std::pair<double, double> BackgroundManager::getStartAndFinishY(const engine::DisplayObject& object) const {
  const auto& vu = host_.layout();
  const double L = getLevelHeight();
  const double height = object.contentBounds().height();
  // The creation y counts as the piece's top edge, measured from the top of the block; half the
  // height turns it into a centre. Without gutters, a piece at y 0 with height and L both 1000
  // starts at -500, its lower edge on the top of the screen. On a screen 500 high it finishes at
  // 1000, its upper edge on the bottom.
  const double start = object.y - L + height / 2 - vu.getScreenGutterY();
  const double finish = start + vu.screenHeight() + L + vu.getScreenGutterTop();
  return {start, finish};
}

// The y is replaced at once, so the creation y must be set before the call. A caller that passes a
// completion takes over the removal of the piece too.
shell::TransitionRecordPtr BackgroundManager::animateDown(const engine::DisplayObjectPtr& object,
                                                          std::function<void()> onComplete,
                                                          std::optional<double> time) {
  auto [start, finish] = getStartAndFinishY(*object);
  object->y = start;
  object->extra["startY"] = start;
  std::weak_ptr<engine::DisplayObject> weak = object;
  // The speed is read once, at the start; this code does not adjust a piece already under way.
  const double t = time ? *time : speedManager_->getTransitionSpeed();
  return host_.registry().newTransition(
      "animateDownObject", object,
      {.time = t, .to = {{Prop::Y, finish}}, .onComplete = [weak, onComplete = std::move(onComplete)] {
         if (onComplete) {
           onComplete();
         } else if (auto o = weak.lock()) {
           o->removeSelf();
         }
       }});
}

// Repeated calls with one number return the same colour and ignore hex. Only the last number is
// remembered, so asking for 5, 6 and 5 again draws three times.
Rgb01 BackgroundManager::getBackgroundColor(int blockNumber, const std::optional<std::string>& hex) {
  if (!lastBlockNumber_ || *lastBlockNumber_ != blockNumber) {
    lastBlockNumber_ = blockNumber;
    previous_ = current_;
    current_ = hex ? shell::GameLayout::hexToColor(*hex, true) : randomColor();
  }
  return current_;
}

// Uses the current colour as it stands, so it does not move the colours on.
void BackgroundManager::updateBoardBackgroundColor(Board& board) {
  if (board.firstBackground) fillWith(board.firstBackground, current_);
}

// Covers the whole block. Its getBackgroundColor call moves the colours on for block n, which
// createBlockTransition relies on.
engine::DisplayObjectPtr BackgroundManager::createBlockBackground(Board&, Block& block, int n) {
  const auto& vu = host_.layout();
  auto rect = engine::newRect(block.backGroundGroup, vu.centerX(), 0, vu.screenWidth(), getLevelHeight());
  rect->name = "blockBackground";
  fillWith(rect, getBackgroundColor(n));
  animateDown(rect);
  return rect;
}

engine::DisplayObjectPtr BackgroundManager::createBlockTransition(Board&, Block& block, int n) {
  const auto& vu = host_.layout();
  const auto& s = settings_;
  auto band = engine::newGroup(block.backGroundGroup);
  band->name = "blockTransition";
  band->x = vu.centerX();
  // The band lies in the padding, the lowest part of the block, where it meets the block that came
  // before.
  band->y = s.levelHeight;
  // The lower edge is at 10 + (padding + 10) / 2, which is 15 below the steps, so the old colour
  // overlaps the block underneath.
  auto old = engine::newRect(band, 0, 10, vu.screenWidth(), s.levelPaddingBefore + 10);
  // Read before getBackgroundColor(n) below. It is the neighbour's colour only if n has already
  // been asked for: going from A to B, the background's call has made A the previous colour and B
  // the current one.
  fillWith(old, getPreviousBackgroundColor());
  const Rgb01 color = getBackgroundColor(n);
  // Twenty steps from the old colour at the bottom to the new one at the top: step i shows the
  // new colour at i/20. Each step is drawn as a rectangle from its lower edge up to the top of
  // the band at alpha 1/(21 − i); stacked, they give exactly i/20 on step i, and since no two
  // rectangles share an edge the soft edges leave no seams.
  const double stripe = s.levelPaddingBefore / 20;
  for (int i = 1; i <= 20; ++i) {
    const double height = stripe * (21 - i);
    auto r = engine::newRect(band, 0, -stripe * (i - 1) / 2, vu.screenWidth(), height);
    // On step 2 the alphas 1/20 and 1/19 lie over each other and leave 19/20 · 18/19 = 18/20 of
    // the old colour, so 2/20 is new. At i = 20 the alpha is 1 and the top step is fully new.
    fillWith(r, color, 1.0 / (21 - i));
  }
  animateDown(band);
  return band;
}

// Placed 35% of the way down the padding, so it travels over the colour band; the headline sits at
// 80%.
engine::DisplayObjectPtr BackgroundManager::createLevelNumber(Board&, Block& block, int n) {
  const auto& vu = host_.layout();
  const auto& s = settings_;
  auto text = engine::newText(host_.textMeasurer(), block.backGroundGroup, std::to_string(n), vu.centerX(),
                              s.levelHeight + 0.35 * s.levelPaddingBefore, vu.getFont("bold"), 200);
  text->name = "levelNumber";
  text->alpha = 0.7;
  animateDown(text);
  return text;
}

engine::DisplayObjectPtr BackgroundManager::createLevelHeadline(Board&, Block& block, const std::string& fileName) {
  const auto& vu = host_.layout();
  const auto& s = settings_;
  auto text = engine::newText(host_.textMeasurer(), block.backGroundGroup, fileName, vu.centerX(),
                              s.levelHeight + 0.8 * s.levelPaddingBefore, vu.getFont("bold"), 20);
  text->name = "levelHeadline";
  text->alpha = 0.25;
  animateDown(text);
  return text;
}

// An unseen piece with the height and travel of the block's background, so its y tells where the
// block is.
engine::DisplayObjectPtr BackgroundManager::createPositionListener(Board&, Block& block, int) {
  const auto& vu = host_.layout();
  auto marker = engine::newRect(block.backGroundGroup, 0, 0, vu.screenWidth(), getLevelHeight());
  marker->name = "positionListener";
  // Centred one and a half screen widths across, it spans 1 to 2 widths and stays off to the
  // right.
  marker->x = 1.5 * vu.screenWidth();
  marker->alpha = 0.5;
  std::weak_ptr<engine::DisplayObject> weakMarker = marker;
  // The completion holds no strong pointer to the block and so cannot keep it alive. The raw
  // pointer is used only after the group has been found alive.
  Block* blockPtr = &block;
  std::weak_ptr<engine::DisplayObject> weakBlock = block.group;
  animateDown(marker, [weakMarker, weakBlock, blockPtr] {
    if (auto m = weakMarker.lock()) m->removeSelf();
    // The block record lives as long as its group.
    if (weakBlock.lock()) blockPtr->canRemove = true;
  });
  block.positionListener = marker;
  return marker;
}

// Rises to alpha 0.9 and falls back, each in `time`, so the default of 100 ms makes a flash of 200
// ms. A flash removed during the rise starts no fall.
engine::DisplayObjectPtr BackgroundManager::screenFlash(Board& board, std::optional<double> time) {
  const auto& vu = host_.layout();
  const double t = time.value_or(100);
  auto flash = engine::newRect(board.groupObject, vu.centerX(), vu.centerY(), vu.screenWidth(), vu.screenHeight());
  flash->name = "screenFlash";
  flash->alpha = 0;
  std::weak_ptr<engine::DisplayObject> weak = flash;
  shell::GameRegistry* tnt = &host_.registry();
  tnt->newTransition("screenFlashIn", flash,
                     {.time = t, .easing = Easing::OutQuad, .to = {{Prop::Alpha, 0.9}}, .onComplete = [weak, tnt, t] {
                        auto f = weak.lock();
                        if (!f) return;
                        tnt->newTransition(
                            "screenFlashOut", f,
                            {.time = t, .easing = Easing::InQuad, .to = {{Prop::Alpha, 0}}, .onComplete = [weak] {
                               if (auto o = weak.lock()) o->removeSelf();
                             }});
                      }});
  return flash;
}

// Each of the 25 lines runs its own endless loop through lineDown and keeps its width and height
// for good; place and speed are drawn anew on each pass.
engine::DisplayObjectPtr BackgroundManager::createSpeedLines(Board& board) {
  const auto& vu = host_.layout();
  auto& random = host_.random();
  auto group = engine::newGroup(board.groupObject);
  group->name = "speedLines";
  for (int i = 1; i <= 25; ++i) {
    const double w = static_cast<double>(random.range(2, 4));
    const double h = static_cast<double>(
        random.range(static_cast<int64_t>(vu.screenHeight()), static_cast<int64_t>(2 * vu.screenHeight())));
    auto line = engine::newRect(group, 0, 0, w, h);
    line->alpha = 0;
    lineDown(line, i, true);
  }
  return group;
}

// One pass of a line from above the screen to below it; the completion starts the next. The loop
// ends when the line is gone or off the display. The first pass skips the display test, since the
// group may not be shown yet.
void BackgroundManager::lineDown(const std::weak_ptr<engine::DisplayObject>& weakLine, int number, bool first) {
  auto line = weakLine.lock();
  if (!line || (!first && !line->isOnStage())) return;
  const auto& vu = host_.layout();
  const auto& s = settings_;
  auto& random = host_.random();
  const double top = -vu.getScreenGutterTop();
  const double bottom = vu.screenHeight() - vu.getScreenGutterTop();
  line->x = static_cast<double>(random.range(1, static_cast<int64_t>(vu.screenWidth() - vu.getScreenGutterLeft())));
  // Starts with the lower edge on the top of the screen and ends with the upper edge on the
  // bottom, so the jump back is out of sight.
  line->y = top - line->height / 2;
  line->alpha = 0.05;
  // Only the first pass waits, which spreads the lines out instead of letting them all start
  // together.
  const double delay = first ? static_cast<double>(random.range(1, static_cast<int64_t>(s.screenTransitionTime))) : 0;
  const double time = static_cast<double>(
      random.range(static_cast<int64_t>(s.screenTransitionTime / 2), static_cast<int64_t>(s.screenTransitionTime)));
  host_.registry().newTransition("lineDown" + std::to_string(number), line,
                                 {.time = time,
                                  .delay = delay,
                                  .to = {{Prop::Y, bottom + line->height / 2}},
                                  .onComplete = [this, weakLine, number] { lineDown(weakLine, number, false); }},
                                 true);
}

// The sign is created invisible with its hand already moving; calling show() fades it in and sends
// it down.
std::shared_ptr<Tutorial> BackgroundManager::createTutorial(Board& board) {
  const auto& vu = host_.layout();
  const auto& s = settings_;
  auto tutorial = std::make_shared<Tutorial>();
  auto group = engine::newGroup(board.background);
  group->name = "tutorial";
  group->x = vu.centerX();
  group->y = s.levelHeight + 0.75 * s.levelPaddingBefore;
  group->alpha = 0;
  tutorial->group = group;
  const std::string text = host_.localize("tutorial_text");
  engine::newText(host_.textMeasurer(), group, text, 0, 60, vu.getFont("bold"), 18)->name = "tutorialText";
  auto ring = engine::newCircle(group, -4, -18, 32);
  ring->name = "touchRing";
  ring->alpha = 0;
  tutorial->ring = ring;
  auto hand = host_.display().newImageRect(group, "tutorialhand", 320, 320);
  hand->name = "tutorialHand";
  tutorial->hand = hand;
  // show is stored inside the tutorial, so a shared pointer captured there would keep the tutorial
  // alive for ever.
  std::weak_ptr<Tutorial> weak = tutorial;
  tutorialLoop(weak);

  auto& speed = *speedManager_;
  // Needs a board owned by a shared pointer; without one, or once the board is gone, the event
  // below carries null.
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  tutorial->show = [this, weak, weakBoard, &speed] {
    auto t = weak.lock();
    if (!t) return;
    gameEvent_->dispatchGame("showTutorial", weakBoard.lock().get());
    // The fade takes 0.5 of the travel time and the descent 1.25, so the sign is fully visible
    // after 40% of its way. No completion is passed, so animateDown removes it at the end.
    host_.registry().newTransition("tutorialDown", t->group,
                                   {.time = 0.5 * speed.getTransitionSpeed(), .to = {{Prop::Alpha, 1}}});
    animateDown(t->group, nullptr, 1.25 * speed.getTransitionSpeed());
  };
  return tutorial;
}

// One cycle lasts 1700 ms: the hand presses for 850 and lifts for 850, then calls this again. It
// stops once the tutorial is dropped or its group has been removed from its parent.
void BackgroundManager::tutorialLoop(const std::weak_ptr<Tutorial>& weak) {
  auto t = weak.lock();
  if (!t || !t->group || (t->group->parent() == nullptr)) return;
  auto& tnt = host_.registry();
  const double u = 850;
  auto hand = t->hand;
  auto ring = t->ring;
  // Every cycle starts from the rest pose, whatever the last one left behind.
  hand->x = 0, hand->y = 0, hand->rotation = 0, hand->xScale = 1, hand->yScale = 1;
  ring->alpha = 0, ring->xScale = 0.1, ring->yScale = 0.1;
  tnt.newTransition(
      "tutorialHandIn", hand,
      {.time = u,
       .easing = Easing::InQuad,
       .to = {{Prop::Rotation, -20}, {Prop::X, 8}, {Prop::Y, 8}, {Prop::XScale, 0.85}, {Prop::YScale, 0.85}},
       .onComplete = [this, weak, u] {
         auto tt = weak.lock();
         if (!tt || !tt->hand) return;
         host_.registry().newTransition(
             "tutorialHandOut", tt->hand,
             {.time = u,
              .easing = Easing::OutQuad,
              .to = {{Prop::Rotation, 0}, {Prop::X, 0}, {Prop::Y, 0}, {Prop::XScale, 1}, {Prop::YScale, 1}},
              .onComplete = [this, weak] { tutorialLoop(weak); }});
       }});
  std::weak_ptr<engine::DisplayObject> weakRing = ring;
  // The ring waits until the hand is down, at 850 ms, then brightens for 425 and fades for 425,
  // ending together with the hand's lift.
  tnt.newTransition(
      "touchCircleAnimationIn", ring,
      {.time = u / 2, .delay = u, .to = {{Prop::Alpha, 0.2}}, .onComplete = [this, weakRing, u] {
         if (auto r = weakRing.lock())
           host_.registry().newTransition("touchCircleAnimationOut", r, {.time = u / 2, .to = {{Prop::Alpha, 0}}});
       }});
  // Runs from 850 to 1600 ms, so the growth is over before the next cycle sets the scale back to
  // 0.1.
  tnt.newTransition("touchCircleAnimationScale", ring,
                    {.time = u - 100, .delay = u, .to = {{Prop::XScale, 1}, {Prop::YScale, 1}}});
}

void BackgroundManager::link() { resolve(speedManager_, gameEvent_); }

}  // namespace skarrow
