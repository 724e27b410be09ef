#include "games/skarrow/objectCleaner.h"

#include <cmath>

#include "games/skarrow/gameSettings.h"
#include "games/skarrow/levelBlock.h"
#include "games/skarrow/listenerManager.h"

namespace skarrow {

ObjectCleaner::ObjectCleaner(shell::GameHost& host) : PackageModule(host) {
  const auto& vu = host_.layout();
  left = -vu.getScreenGutterLeft();
  right = vu.screenWidth() - vu.getScreenGutterLeft();
  top = 0;
  bottom = vu.screenHeight() - vu.getScreenGutterTop();
}

bool ObjectCleaner::checkIfIsOnScreen(const engine::DisplayObject& o) const {
  const auto b = o.contentBounds();
  // Objects above the screen still count: they are on their way in.
  return !(o.x - b.width() > right || o.x + b.width() < left || o.y - b.height() / 2 >= bottom);
}

bool ObjectCleaner::checkIfIsOnTopOfScreen(const engine::DisplayObject& o) const {
  return o.y + o.contentBounds().height() / 2 < top;
}

bool ObjectCleaner::bulletIsGoneAbove(const Bullet& bullet) const {
  if (!bullet.group || !checkIfIsOnTopOfScreen(*bullet.group)) return false;
  const double screen = bottom - top;
  if (bullet.group->y + bullet.group->contentBounds().height() / 2 < top - kGoneAboveScreens * screen) return true;
  if (!bullet.body || !bullet.body->body) return true;
  const b2Body& body = *bullet.body->body;
  const engine::Point v = bullet.body->linearVelocity();
  return body.GetGravityScale() == 0 && std::hypot(v.x, v.y) < 1;
}

void ObjectCleaner::createObjectCleaner(Board& board) {
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  auto& listeners = *listenerManager_;
  auto record = std::make_shared<RuntimeListenerPtr>();
  *record = listeners.addRuntimeListener(
      std::nullopt,
      [this, weakBoard, record, &listeners] {
        auto b = weakBoard.lock();
        if (!b || !b->exists()) {
          listeners.removeRuntimeListener(*record);
          return;
        }
        deleteOffScreenObjects(*b);
      },
      "cleanBoardOffScreenObjects");
}

void ObjectCleaner::deleteOffScreenObjects(Board& board) {
  // Obstacles, block by block, newest first. The list is walked from its end so that the
  // obstacles left in it keep their order and none is skipped after a removal.
  for (size_t bi = board.blocks.size(); bi-- > 0;) {
    BlockPtr block = board.blocks[bi];
    for (size_t i = block->objects.size(); i-- > 0;) {
      LevelObjectPtr object = block->objects[i];
      if (!checkIfIsOnScreen(*object->group)) {
        removeObject(object, block->objects, i);
      } else if (object->triggerChecker && !object->isTriggered) {
        auto checker = object->triggerChecker;
        checker();
      }
    }
  }
  // Blocks whose marker has finished and whose obstacles have all gone.
  auto& blocks = *levelBlock_;
  for (size_t bi = board.blocks.size(); bi-- > 0;) {
    BlockPtr block = board.blocks[bi];
    if (block->canRemove && block->objects.empty()) blocks.removeBlock(board, block, bi);
  }
  // Bullets off the screen, and those gone for good above it.
  for (size_t i = board.bullets.size(); i-- > 0;) {
    BulletPtr bullet = board.bullets[i];
    if (!checkIfIsOnScreen(*bullet->group) || bulletIsGoneAbove(*bullet)) removeObject(bullet, board.bullets, i);
  }
  // Bullets above the screen pass through everything until they fall back into view.
  if (settings_.bulletDeactivatedOutsideScreen) {
    for (const auto& bullet : board.bullets) {
      if (!bullet->body) continue;
      const bool above = checkIfIsOnTopOfScreen(*bullet->group);
      bullet->body->setSensor(above);
      bullet->body->isOnTopOfScreen = above;
    }
  }
}

void ObjectCleaner::link() { resolve(listenerManager_, levelBlock_); }

}  // namespace skarrow
