/*
 * Picks level files from a shuffled bag, builds each into a block of obstacles with its
 * background, and sets the obstacles moving. getRandomBlock reads a record and hands it to
 * createBlock; positionBlock must then run before enablePhysics, which sends each obstacle to the
 * finish height stored there. enablePhysics makes the bodies and starts the behaviours, at once or
 * through a trigger checker. Repeating behaviours re-arm themselves from their own callbacks and
 * hold board and obstacle weakly, so they end when either goes.
 */
#include "games/skarrow/levelBlock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "games/skarrow/backgroundManager.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/levelObject.h"
#include "games/skarrow/listenerManager.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

namespace {

using engine::Easing;
using engine::Prop;

// A pulse or a turn-round of zero length would restart itself within the same frame forever.
constexpr double kShortestLoopMs = 1000.0 / 60.0;

}  // namespace

LevelBlock::LevelBlock(shell::GameHost& host) : PackageModule(host), levelImport_(packageModule<LevelImport>(host)) {
  tnt_ = &host_.registry();
  // The inner max keeps the range valid when the clock reads zero. levelImport_ is already usable
  // here, unlike the modules that link() resolves later.
  seed_ = host_.random().range(1, std::max<int64_t>(1, host_.clock().wallSecondsWhole()));
  reloadIndex();
}

// The bag holds positions in the file list, so it must be emptied whenever that list is read
// again, or old numbers could point at other files or past the end.
void LevelBlock::reloadIndex() {
  index_ = levelImport_.getTotalLevels();
  bag_.clear();
}

// A forced file wins over the level number, which counts from 1, so level 1 is files[0]. In debug
// mode the debug level replaces either one, for the first block or, with loopDebugLevel, for all
// blocks. With no file chosen the record is empty and has no levelFile.
LevelRecord LevelBlock::getBlockSetupArray(std::optional<int> levelNumber, int blocksSoFar,
                                           const std::optional<std::string>& forcedFile) {
  const auto& s = settings_;
  std::optional<std::string> file = forcedFile;
  if (!file && levelNumber && *levelNumber >= 1 && *levelNumber <= index_.count)
    file = index_.files[static_cast<size_t>(*levelNumber - 1)];
  if (s.debugMode && s.debugLevel && (blocksSoFar == 0 || s.loopDebugLevel)) file = *s.debugLevel;
  host_.log("game", "Creating level", blocksSoFar, file.value_or("none"));
  if (!file) return {};
  return levelImport_.openLevelFile(*file);
}

BlockPtr LevelBlock::getRandomBlock(Board& board, int blocksSoFar, const std::optional<std::string>& forcedFile) {
  auto& random = host_.random();
  LevelRecord record;
  // Every level in play may have been rejected once as a repeat; after that the bag's draw is
  // taken as it is, so a folder whose files all fail to read cannot stall the game.
  int repeats = 0;
  // With 3 levels the limit is 8: eight repeats are rejected and the ninth draw is taken. Files
  // that fail to read all count as "noLevelFile", so they look like repeats of one another.
  const int maxRepeats = 2 * index_.count + 2;
  while (true) {
    std::optional<int> levelNumber;
    if (!forcedFile && index_.count > 0) {
      // Each level leaves the bag once per round, and a rejected repeat is used up for that round
      // too. A repeat from the bag can therefore come up mainly where a new round begins with the
      // file that ended the last one.
      if (bag_.empty())
        for (int i = 1; i <= index_.count; ++i) bag_.push_back(i);
      // The seed moves on by 1 to 10 before each draw, so the rest of the bag is shuffled again
      // with a new, larger seed.
      seed_ += random.range(1, 10);
      host_.tableShuffle(bag_, seed_);
      levelNumber = bag_.back();
      bag_.pop_back();
    }
    record = getBlockSetupArray(levelNumber, blocksSoFar, forcedFile);
    const std::string name = record.levelFile.value_or("noLevelFile");
    // With one level in play (or none) a repeat is all there is.
    if (!forcedFile && index_.count >= 2 && previousFile_ == name && ++repeats <= maxRepeats) continue;
    // Forced files are remembered as well, so the bag's next draw avoids them.
    previousFile_ = name;
    break;
  }
  return createBlock(board, record, blocksSoFar + 1);
}

// Builds the display objects only: the obstacles have no travel heights or bodies yet, and the
// block is not entered in board.blocks here. An empty record still gives a block with a background
// and a level number, but no obstacles.
BlockPtr LevelBlock::createBlock(Board& board, const LevelRecord& record, int n) {
  auto& bg = *backgroundManager_;
  const auto& s = settings_;
  auto block = std::make_shared<Block>();
  block->group = engine::newGroup();
  block->group->name = "block";
  block->levelFile = record.levelFile;
  block->id = n;
  block->backGroundGroup = engine::newGroup();
  block->backGroundGroup->name = "blockBackground_" + std::to_string(n);
  board.background->insert(block->backGroundGroup);
  block->backGroundGroup->toBack();

  bg.createBlockBackground(board, *block, n);
  bg.createBlockTransition(board, *block, n);
  bg.createLevelNumber(board, *block, n);
  if (s.showLevelTitles) bg.createLevelHeadline(board, *block, record.levelFile.value_or(""));
  bg.createPositionListener(board, *block, n);

  auto& factory = *levelObjectFactory_;
  for (const auto& objectRecord : record.objects) {
    auto object = factory.createObject(board, objectRecord);
    block->group->insert(object->group);
    block->objects.push_back(object);
  }
  board.physicsGroup->insert(block->group);
  if (s.debugMode && s.speedCheckMode) addSpeedCheck(*block);
  // The plane stays in front of the obstacles coming down.
  if (board.plane && board.plane->group) board.plane->group->toFront();
  return block;
}

void LevelBlock::addSpeedCheck(Block& block) {
  // Development: a bar rides with the block and reports how long one content height took.
  const auto& vu = host_.layout();
  auto bar = engine::newRect(block.backGroundGroup, vu.centerX(), 0, vu.screenWidth(), 10);
  bar->name = "speedCheck";
  bar->fill = {1, 0, 0, 1};
  backgroundManager_->animateDown(bar);
  // Read after animateDown, so the distance counts from wherever that call left the bar.
  const double startY = bar->y;
  const double startMs = host_.now();
  std::weak_ptr<engine::DisplayObject> weakBar = bar;
  auto& listeners = *listenerManager_;
  auto record = std::make_shared<RuntimeListenerPtr>();
  *record = listeners.addRuntimeListener(
      std::nullopt,
      [this, weakBar, startY, startMs, record, &listeners] {
        auto b = weakBar.lock();
        // Keeps waiting while the bar is alive and short of one content height. If the bar has
        // gone, the listener is removed without a report.
        if (b && b->y - startY < engine::ScreenMetrics::kContentHeight) return;
        if (b) host_.log("game", "Speed check!", host_.now() - startMs);
        listeners.removeRuntimeListener(*record);
      },
      "speedChecker");
}

// Call this once per block: x grows by half the group's width at each call. With the anchor now at
// the centre, the shift keeps the left edge in place, so a group 80 wide at x 100 moves to 140.
void LevelBlock::positionBlock(Board&, Block& block) {
  auto& bg = *backgroundManager_;
  for (const auto& object : block.objects) {
    auto& g = *object->group;
    g.anchorX = 0.5;
    g.anchorY = 0.5;
    // The travel heights are asked for after the anchors are set, and are stored for enablePhysics
    // and for the trigger timing in enableProperties.
    auto [start, finish] = bg.getStartAndFinishY(g);
    g.x += g.contentBounds().width() / 2;
    g.y = start;
    object->xx = g.x;
    object->yy = g.y;
    object->travelStartY = start;
    object->travelFinishY = finish;
    object->travelDistance = finish - start;
  }
}

void LevelBlock::enablePhysics(Board& board, Block& block) {
  auto& world = physicsModule_->world;
  auto& speed = *speedManager_;
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  for (const auto& object : block.objects) {
    const auto& r = object->record;
    BodyOptions o;
    o.bodyType = r.isWall ? b2_staticBody : b2_dynamicBody;
    o.bounce = 0;
    o.friction = 0;
    o.density = r.customDensity.value_or(1);
    // Obstacles ride down on a transition, not by gravity; a collision that knocks one loose turns
    // its gravity on.
    o.gravityScale = 0;
    o.width = r.width.value_or(100);
    o.height = r.height.value_or(100);
    if (r.shape == "circle") {
      o.shape = BodyOptions::Shape::Circle;
      o.radius = std::floor(o.width / 2);
    } else if (r.shape == "polygon" && r.polygonPoints.size() >= 6) {
      // Six numbers make three corners, the fewest a polygon can have. With fewer, the shape stays
      // at the BodyOptions default with the width and height set above.
      o.shape = BodyOptions::Shape::Polygon;
      o.points = LevelObjectFactory::centredPolygon(r.polygonPoints);
    }
    o.fixedRotation = r.isWall;
    object->body = world.addBody(object->group, o);
    object->body->isDangerous = true;
    object->body->type = "obstacle";

    // The transition speed is used as a duration, so a customSpeedFactor of 2 makes the obstacle
    // take twice as long to come down. The handle is kept so that a collision or an upward or
    // downward force can cancel the travel.
    object->transitionDown =
        host_.registry().newTransition("transitionDownObject", object->group,
                                       {.time = speed.getTransitionSpeed() * r.customSpeedFactor.value_or(1),
                                        .to = {{Prop::Y, object->travelFinishY}}});
    object->body->isStill = true;

    if (!r.isWall) {
      // Held weakly so that the callback, stored on the obstacle's own body, does not keep the
      // obstacle alive.
      std::weak_ptr<LevelObject> weakObject = object;
      object->body->onCollision = [weakBoard, weakObject, this](PhysicsBody& other, engine::Point) {
        auto b = weakBoard.lock();
        auto obj = weakObject.lock();
        if (!b || !obj || !b->isActive || other.isOnTopOfScreen) return;
        // Any collision that gets this far ends the back-and-forth motion. The timer has to go, or
        // its next run would set the velocity again; with the handle cleared, later hits skip this
        // step and leave the velocity alone.
        if (obj->forceLoopTimer) {
          tnt_->cancelTimer(obj->forceLoopTimer);
          obj->forceLoopTimer.reset();
          obj->body->setLinearVelocity(0, 0);
        }
        if (!other.isStill && !other.isPlane) {
          // Knocked loose: off its track and under gravity. It keeps its still mark, which only
          // a bullet's hit clears, so what it falls onto stays on its track: a chain stops here.
          if (obj->transitionDown) tnt_->cancelTransition(obj->transitionDown);
          obj->body->setGravityScale(obj->record.customGravityScale.value_or(1));
          dropPendingBehaviours(*obj);
        }
      };
    }
    // Comes last because behaviours need a live body, and a vertical force cancels the transition
    // just made.
    enableProperties(board, block, object);
  }
}

void LevelBlock::enableProperties(Board& board, Block& block, const LevelObjectPtr& object) {
  const auto& r = object->record;
  if (r.triggerDelay && *r.triggerDelay != 0) {
    std::weak_ptr<Board> weakBoard = board.weak_from_this();
    std::weak_ptr<LevelObject> weakObject = object;
    Block* blockPtr = &block;
    // A fraction of the screen height: 0.5 on a screen 1000 high starts the behaviours once the
    // group's y reaches 500. An absent or zero delay starts them at once.
    const double delay = *r.triggerDelay;
    // The scroll speed of the obstacle's travel, to tell how soon its trigger comes.
    const double travelMs = speedManager_->getTransitionSpeed() * r.customSpeedFactor.value_or(1);
    // Travelling 1500 points in 5000 ms gives 0.3 points per ms, so 240 points before the trigger
    // leave 800 ms, just when the shake begins. A travel time of zero gives 0, which the checker
    // treats as a trigger far away.
    const double pointsPerMs = travelMs > 0 ? object->travelDistance / travelMs : 0;
    // The huge time is beyond the shake's lead, so the obstacle is tinted from the start but
    // stands still.
    if (r.isApplyForce) showLurchTell(*object, 1e9);
    object->triggerChecker = [this, weakBoard, weakObject, blockPtr, delay, pointsPerMs] {
      auto b = weakBoard.lock();
      auto obj = weakObject.lock();
      if (!b || !obj || obj->isTriggered) return;
      const double triggerY = delay * host_.layout().screenHeight();
      if (obj->group->y < triggerY) {
        if (obj->showsLurchTell) showLurchTell(*obj, pointsPerMs > 0 ? (triggerY - obj->group->y) / pointsPerMs : 1e9);
        return;
      }
      auto keep = obj;  // the checker drops itself
      obj->triggerChecker = nullptr;
      dropLurchTell(*keep);
      startAllProperties(*b, *blockPtr, keep);
    };
    return;
  }
  startAllProperties(board, block, object);
}

// Moves only the inner group, so the shake does not disturb the outer group's position, which the
// travel and the trigger test use. One swing takes 100 ms: at a clock time of 25 ms x is 2, at 75
// ms it is -2.
void LevelBlock::showLurchTell(LevelObject& object, double msToTrigger) {
  if (!object.inner) return;
  object.showsLurchTell = true;
  for (const auto& shape : object.inner->children()) shape->fill = kLurchTellColor;
  // A shake across the last moments of the wait, ten times a second.
  if (msToTrigger <= kLurchShakeLeadMs)
    object.inner->x = kLurchShakeAmplitude * std::sin(host_.now() / 1000 * 2 * std::numbers::pi * 10);
  else object.inner->x = 0;
}

// Restores plain white rather than a remembered colour. The flag makes a second call do nothing.
void LevelBlock::dropLurchTell(LevelObject& object) {
  if (!object.showsLurchTell || !object.inner) return;
  object.showsLurchTell = false;
  for (const auto& shape : object.inner->children()) shape->fill = {1, 1, 1, 1};
  object.inner->x = 0;
}

// Stops only what is still waiting; a scale pulse already under way goes on.
void LevelBlock::dropPendingBehaviours(LevelObject& object) {
  object.triggerChecker = nullptr;
  dropLurchTell(object);
}

void LevelBlock::startAllProperties(Board& board, Block& block, const LevelObjectPtr& object) {
  const auto& r = object->record;
  if (r.isScalePulse) triggerProperty(board, block, object, "scalePulse");
  if (r.isRotating) triggerProperty(board, block, object, "rotation");
  if (r.isBackAndForth) triggerProperty(board, block, object, "backAndForth");
  if (r.isApplyForce) triggerProperty(board, block, object, "applyForce");
}

// Does nothing on an inactive board or for an obstacle whose body is gone. Otherwise the obstacle
// counts as triggered, whichever kind is asked for.
void LevelBlock::triggerProperty(Board& board, Block&, const LevelObjectPtr& object, const std::string& kind) {
  if (!board.isActive || !object || object->removed || !object->body || !object->body->alive()) return;
  object->isTriggered = true;
  const auto& r = object->record;
  const double speedFactor = settings_.speedFactor;
  if (kind == "scalePulse") {
    scalePulse(board.weak_from_this(), object);
  } else if (kind == "rotation") {
    object->body->applyTorque(r.rotationTorque * speedFactor);
  } else if (kind == "backAndForth") {
    backAndForth(board.weak_from_this(), object);
  } else if (kind == "applyForce") {
    // Tests whether the level gives applyForceY, not its value, so even 0 ends the downward
    // travel. With only applyForceX the obstacle is pushed sideways while the transition still
    // carries it down.
    if (r.applyForceY && object->transitionDown) host_.registry().cancelTransition(object->transitionDown);
    object->body->applyForce(r.applyForceX.value_or(0) * speedFactor, r.applyForceY.value_or(0) * speedFactor);
  }
}

// Each run heads for the other end of the pulse: from scale 1 to scalePulseFactor, and from
// anything else back to 1, so a factor of 0.5 gives 1, 0.5, 1 and so on. It asks whether the board
// exists, not whether it is active, so pulses continue on an inactive board.
void LevelBlock::scalePulse(const std::weak_ptr<Board>& weakBoard, const std::weak_ptr<LevelObject>& weakObject) {
  auto b = weakBoard.lock();
  auto obj = weakObject.lock();
  if (!b || !obj || obj->removed || !b->exists()) return;
  const double target = obj->group->xScale == 1 ? obj->record.scalePulseFactor : 1;
  const double time = std::max(kShortestLoopMs, speedManager_->getTransitionSpeed(obj->record.scalePulseTime));
  host_.registry().newTransition("objectScaleAnimation", obj->group,
                                 {.time = time,
                                  .easing = Easing::InOutQuad,
                                  .to = {{Prop::XScale, target}, {Prop::YScale, target}},
                                  .onComplete = [this, weakBoard, weakObject] { scalePulse(weakBoard, weakObject); }});
}

void LevelBlock::backAndForth(const std::weak_ptr<Board>& weakBoard, const std::weak_ptr<LevelObject>& weakObject) {
  auto b = weakBoard.lock();
  auto obj = weakObject.lock();
  if (!b || !obj || obj->removed || !b->isActive || !obj->body || !obj->body->alive()) return;
  const double speedFactor = settings_.speedFactor;
  // The "force" is really a sideways speed: 100 at a speedFactor of 1.2 gives 120 one way, then
  // -120 after the flip below.
  obj->body->setLinearVelocity(obj->backAndForthDirection * obj->record.backAndForthForce * speedFactor, 0);
  obj->backAndForthDirection = -obj->backAndForthDirection;
  const double time = std::max(kShortestLoopMs, speedManager_->getTransitionSpeed(obj->record.backAndForthTime));
  // Each run stores its new timer, so the collision callback can cancel the turn that is pending.
  // An inactive board ends the loop, since no new timer is made.
  obj->forceLoopTimer = host_.registry().newTimer(
      "forceLoop", time, [this, weakBoard, weakObject] { backAndForth(weakBoard, weakObject); });
}

// The index is a hint: it is used only if this block still stands there, since earlier removals
// shift the later ones; otherwise the list is searched. The two groups hang under different
// parents, so each is removed by itself.
void LevelBlock::removeBlock(Board& board, const BlockPtr& block, size_t index) {
  if (!block) return;
  if (block->backGroundGroup) block->backGroundGroup->removeSelf();
  if (block->group) block->group->removeSelf();
  if (index < board.blocks.size() && board.blocks[index] == block) {
    board.blocks.erase(board.blocks.begin() + static_cast<std::ptrdiff_t>(index));
  } else {
    std::erase(board.blocks, block);
  }
}

void LevelBlock::link() {
  resolve(backgroundManager_, levelObjectFactory_, listenerManager_, physicsModule_, speedManager_);
}

}  // namespace skarrow
