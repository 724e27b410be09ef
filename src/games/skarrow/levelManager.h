// The level manager of a board: spawns one block after another as the newest one scrolls far
// enough, and turns the board's background colour half way.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class ListenerManager;
class BackgroundManager;
class LevelBlock;
class GameEvent;

class LevelManager : public PackageModule {
 public:
  static constexpr const char* kName = "levelManager";
  using PackageModule::PackageModule;

  // Empties the board's blocks, starts the counter at startLevel − 1 and registers the frame
  // listener "levelPosition".
  std::shared_ptr<LevelManagerRecord> createLevelManager(
      Board& board, std::optional<int> startLevel = std::nullopt,
      const std::optional<std::string>& firstLevelFile = std::nullopt);
  void startLevelManager(Board& board);

  // The marker's y at which the newest block spawns the next one.
  int spawnThreshold(const Block& block) const;

 private:
  void spawn(Board& board, LevelManagerRecord& manager);
  void checkPosition(Board& board, LevelManagerRecord& manager);

 private:
  void link() override;
  games::ModuleRef<ListenerManager> listenerManager_;
  games::ModuleRef<BackgroundManager> backgroundManager_;
  games::ModuleRef<LevelBlock> levelBlock_;
  games::ModuleRef<GameEvent> gameEvent_;
};

}  // namespace skarrow
