/*
 * Loads the modules, steps the physics world once per frame, and remembers the newest board so
 * that start can run it later.
 */
#include "games/skarrow/gameMain.h"

#include "games/skarrow/boardManager.h"
#include "games/skarrow/gameModeManager.h"
#include "games/skarrow/physics.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

// The frame listener holds a raw pointer to the world, so it must not outlive the game. Zero means
// load never registered one.
GameMain::~GameMain() {
  if (physicsListener_) host_.removeFrameListener(physicsListener_);
}

void GameMain::load() {
  // Settings and modes come first, so the mode is already applied when the remaining modules are
  // loaded.
  include({"gameEvent", "gameSettings", "gameModes", "gameUtils", "gameModeManager"});
  // The package plays its one control scheme whatever mode the build names.
  packageModule<GameModeManager>(host_).set("regular");
  include({"speedManager", "levelImport", "vectorMath", "objectCleaner", "listenerManager", "scoreManager",
           "levelObject", "levelBlock", "levelManager", "planeObject", "bulletObject", "shooterObject",
           "crossHairObject", "playerController", "hudManager", "backgroundManager", "boardManager"});

  auto& world = packageModule<PhysicsModule>(host_).world;
  world.setGravity(0, packageModule<SpeedManager>(host_).getGravity());
  PhysicsWorld* w = &world;
  // Each step has a fixed length whatever time really passed: slow frames slow the game down but
  // keep the simulation steady.
  physicsListener_ = host_.addFrameListener([w](double) { w->step(engine::Runtime::kFrameMs); });
}

shell::BoardPtr GameMain::newBoard(const shell::ScreenParams& options) {
  current_ = boardManager_->createBoard(options);
  return current_;
}

void GameMain::start() {
  if (current_) boardManager_->start(*current_, current_->startScore);
}

void GameMain::link() { boardManager_.bind(host_); }

}  // namespace skarrow
