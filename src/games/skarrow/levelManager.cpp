/*
 * Keeps a board supplied with blocks, one after another. Spawning makes a block, places it, gives
 * it physics and announces it; a frame listener then compares the newest block's marker with a
 * threshold, turns the background at half of it and spawns the next block at the whole. The shared
 * state is the LevelManagerRecord, which the closures hold weakly, so the caller must keep the
 * returned record in board.boardLevelManager for startLevelManager to work.
 */
#include "games/skarrow/levelManager.h"

#include <cmath>

#include "games/skarrow/backgroundManager.h"
#include "games/skarrow/gameEvent.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/levelBlock.h"
#include "games/skarrow/listenerManager.h"

namespace skarrow {

std::shared_ptr<LevelManagerRecord> LevelManager::createLevelManager(Board& board, std::optional<int> startLevel,
                                                                     const std::optional<std::string>& firstFile) {
  board.blocks.clear();
  auto manager = std::make_shared<LevelManagerRecord>();
  // One below the first level, because spawn raises the counter: startLevel 5 gives 4 here and the
  // first block gets id 5. Without a start level the first id is 1.
  manager->count = startLevel ? *startLevel - 1 : 0;
  manager->firstFile = firstFile;
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  std::weak_ptr<LevelManagerRecord> weakManager = manager;
  manager->spawnLevel = [this, weakBoard, weakManager] {
    auto b = weakBoard.lock();
    auto m = weakManager.lock();
    if (b && m) spawn(*b, *m);
  };
  auto& listeners = *listenerManager_;
  // The listener needs its own record to unregister itself, but that record exists only once
  // addRuntimeListener has returned. The shared box is captured empty and filled by the
  // assignment.
  auto record = std::make_shared<RuntimeListenerPtr>();
  *record = listeners.addRuntimeListener(
      std::nullopt,
      [this, weakBoard, weakManager, record, &listeners] {
        auto b = weakBoard.lock();
        auto m = weakManager.lock();
        if (!b || !m || !b->exists()) {
          // The board went away without dying (its screen was left): this listener goes with it.
          listeners.removeRuntimeListener(*record);
          return;
        }
        checkPosition(*b, *m);
      },
      "levelPosition");
  return manager;
}

void LevelManager::startLevelManager(Board& board) {
  if (board.boardLevelManager) board.boardLevelManager->spawnLevel();
}

int LevelManager::spawnThreshold(const Block& block) const {
  const auto& s = settings_;
  // With startY −600, screen height 480, level height 600 and padding 100 the threshold is 380;
  // more padding spawns the next block earlier.
  const double L = backgroundManager_->getLevelHeight();
  const double startY = block.positionListener->extra.value("startY", 0.0);
  return static_cast<int>(std::floor(startY + host_.layout().screenHeight() + L - s.levelPaddingBefore));
}

void LevelManager::spawn(Board& board, LevelManagerRecord& manager) {
  if (!board.isActive) return;
  std::optional<std::string> forced;
  if (!manager.spawnedFirst) forced = manager.firstFile;
  manager.spawnedFirst = true;
  auto& blocks = *levelBlock_;
  // The block is chosen with the counter before its increase, while its id and the event carry the
  // value after it. The first-file wish counts for one spawn.
  BlockPtr block = blocks.getRandomBlock(board, manager.count, forced);
  blocks.positionBlock(board, *block);
  blocks.enablePhysics(board, *block);
  ++manager.count;
  block->id = manager.count;
  board.totalBlocks = manager.count;
  board.blocks.push_back(block);
  board.currentLevelFile = block->levelFile;
  manager.newestBlock = block;
  shell::ScoreObject extra;
  extra.level = manager.count;
  extra.levelFile = block->levelFile.value_or("");
  gameEvent_->dispatchGame("newLevel", &board, &extra);
}

void LevelManager::checkPosition(Board& board, LevelManagerRecord& manager) {
  BlockPtr block = manager.newestBlock;
  if (!block || block->triggeredNextBlock || !block->positionListener || !block->positionListener->parent()) return;
  const int threshold = spawnThreshold(*block);
  const int markerY = static_cast<int>(std::floor(block->positionListener->y));
  if (!block->triggeredBackgroundChange && markerY >= threshold / 2.0) {
    block->triggeredBackgroundChange = true;
    backgroundManager_->updateBoardBackgroundColor(board);
  }
  if (markerY >= threshold) {
    // Set before spawning, so a block asks for its successor at most once, even if the board is
    // inactive and spawn returns at once.
    block->triggeredNextBlock = true;
    spawn(board, manager);
  }
}

void LevelManager::link() { resolve(listenerManager_, backgroundManager_, levelBlock_, gameEvent_); }

}  // namespace skarrow
