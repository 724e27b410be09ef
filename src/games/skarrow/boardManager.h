// The board of one game: its layers and parts, its start, its death and its removal.
#pragma once

#include <vector>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class GameEvent;
class BackgroundManager;
class LevelManager;
class PlaneObject;
class ShooterObject;
class PlayerController;
class ObjectCleaner;
class HudManager;
class SpeedManager;
class ScoreManager;
class ListenerManager;

class BoardManager : public PackageModule {
 public:
  static constexpr const char* kName = "boardManager";
  using PackageModule::PackageModule;

  // A new, inactive board (a continued game starts at once), on the display until a screen
  // takes it into its own group.
  BoardPtr createBoard(const shell::ScreenParams& options);
  void start(Board& board, double startScore);
  // The plane hit something dangerous.
  void die(Board& board, Plane& plane);
  void insertObject(Board& board, const engine::DisplayObjectPtr& object);
  // Removes the board from the display; its bodies and listeners go with it.
  void cleanBoard(Board& board);

  // Whether the next fresh game shows the tutorial.
  bool tutorialDue() const;

 private:
  std::vector<BoardPtr> liveBoards_;

 private:
  void link() override;
  games::ModuleRef<GameEvent> gameEvent_;
  games::ModuleRef<BackgroundManager> backgroundManager_;
  games::ModuleRef<LevelManager> levelManager_;
  games::ModuleRef<PlaneObject> planeObject_;
  games::ModuleRef<ShooterObject> shooterObject_;
  games::ModuleRef<PlayerController> playerController_;
  games::ModuleRef<ObjectCleaner> objectCleaner_;
  games::ModuleRef<HudManager> hudManager_;
  games::ModuleRef<SpeedManager> speedManager_;
  games::ModuleRef<ScoreManager> scoreManager_;
  games::ModuleRef<ListenerManager> listenerManager_;
};

}  // namespace skarrow
