// Blocks: choosing the next level file, building a block from its record, placing it, giving
// its obstacles physics and their behaviours, and removing it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"
#include "games/skarrow/levelImport.h"

namespace skarrow {

class LevelImport;
class BackgroundManager;
class LevelObjectFactory;
class ListenerManager;
class PhysicsModule;
class SpeedManager;

class LevelBlock : public PackageModule {
 public:
  static constexpr const char* kName = "levelBlock";
  // Reads the level index and draws the running shuffle seed.
  explicit LevelBlock(shell::GameHost& host);

  // The next block: the forced file, else a level from the bag that differs from the previous
  // block's file. With one level in play it is repeated; with none the block is empty.
  BlockPtr getRandomBlock(Board& board, int blocksSoFar, const std::optional<std::string>& forcedFile = std::nullopt);
  LevelRecord getBlockSetupArray(std::optional<int> levelNumber, int blocksSoFar,
                                 const std::optional<std::string>& forcedFile);
  BlockPtr createBlock(Board& board, const LevelRecord& record, int blockNumber);
  void positionBlock(Board& board, Block& block);
  void enablePhysics(Board& board, Block& block);
  void enableProperties(Board& board, Block& block, const LevelObjectPtr& object);
  // kind: "scalePulse", "rotation", "backAndForth", "applyForce".
  void triggerProperty(Board& board, Block& block, const LevelObjectPtr& object, const std::string& kind);
  void removeBlock(Board& board, const BlockPtr& block, size_t index);
  // An obstacle knocked loose keeps none of its delayed behaviours: its trigger checker goes,
  // and with it the tell of a waiting lurch.
  void dropPendingBehaviours(LevelObject& object);

  // The tint of an obstacle whose lurch is waiting, and how long before the lurch it shakes.
  static constexpr engine::Color kLurchTellColor{1, 0.72f, 0.3f, 1};
  static constexpr double kLurchShakeLeadMs = 800;
  static constexpr double kLurchShakeAmplitude = 2;

  const LevelIndex& levelIndex() const { return index_; }
  // Re-reads the index (tests change the level folder).
  void reloadIndex();

 private:
  void addSpeedCheck(Block& block);
  void showLurchTell(LevelObject& object, double msToTrigger);
  void dropLurchTell(LevelObject& object);
  void startAllProperties(Board& board, Block& block, const LevelObjectPtr& object);
  void scalePulse(const std::weak_ptr<Board>& board, const std::weak_ptr<LevelObject>& object);
  void backAndForth(const std::weak_ptr<Board>& board, const std::weak_ptr<LevelObject>& object);

  LevelIndex index_;
  std::vector<int> bag_;
  int64_t seed_ = 1;
  std::optional<std::string> previousFile_;
  shell::GameRegistry* tnt_ = nullptr;

 private:
  void link() override;
  // Made before this module, which reads its index when it is made.
  LevelImport& levelImport_;
  games::ModuleRef<BackgroundManager> backgroundManager_;
  games::ModuleRef<LevelObjectFactory> levelObjectFactory_;
  games::ModuleRef<ListenerManager> listenerManager_;
  games::ModuleRef<PhysicsModule> physicsModule_;
  games::ModuleRef<SpeedManager> speedManager_;
};

}  // namespace skarrow
