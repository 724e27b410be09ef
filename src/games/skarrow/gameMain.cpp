#include "games/skarrow/gameMain.h"

#include "games/skarrow/boardManager.h"
#include "games/skarrow/gameModeManager.h"
#include "games/skarrow/physics.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

GameMain::~GameMain() {
  if (physicsListener_) shell_.runtime.removeFrameListener(physicsListener_);
}

void GameMain::load() {
  auto& resolver = *shell_.gameIncludeManager;
  for (const char* name : {"gameEvent", "gameSettings", "gameModes", "gameUtils", "gameModeManager"})
    resolver.includeGameFile(name);
  // The package plays its one control scheme whatever mode the build names.
  packageModule<GameModeManager>(shell_).set("regular");
  for (const char* name : {"speedManager", "levelImport", "vectorMath", "objectCleaner", "listenerManager",
                           "scoreManager", "levelObject", "levelBlock", "levelManager", "planeObject", "bulletObject",
                           "shooterObject", "crossHairObject", "playerController", "hudManager", "backgroundManager",
                           "boardManager"})
    resolver.includeGameFile(name);

  auto& world = packageModule<PhysicsModule>(shell_).world;
  world.setGravity(0, packageModule<SpeedManager>(shell_).getGravity());
  PhysicsWorld* w = &world;
  physicsListener_ = shell_.runtime.addFrameListener([w](double) { w->step(engine::Runtime::kFrameMs); });
}

shell::BoardPtr GameMain::newBoard(const shell::ScreenParams& options) {
  current_ = packageModule<BoardManager>(shell_).createBoard(options);
  return current_;
}

void GameMain::start() {
  if (current_) packageModule<BoardManager>(shell_).start(*current_, current_->startScore);
}

}  // namespace skarrow
