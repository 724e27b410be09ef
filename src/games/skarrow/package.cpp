/*
 * Describes the game to a program as one package: a name, the main class and the modules it is
 * built from. Registration works only on the package collection passed in and returns nothing.
 */
#include "games/skarrow/package.h"

#include <memory>

#include "games/common/packageKit.h"
#include "games/skarrow/backgroundManager.h"
#include "games/skarrow/boardManager.h"
#include "games/skarrow/bulletObject.h"
#include "games/skarrow/crossHairObject.h"
#include "games/skarrow/gameEvent.h"
#include "games/skarrow/gameMain.h"
#include "games/skarrow/gameModeManager.h"
#include "games/skarrow/gameModes.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/gameUtils.h"
#include "games/skarrow/hudManager.h"
#include "games/skarrow/levelBlock.h"
#include "games/skarrow/levelImport.h"
#include "games/skarrow/levelManager.h"
#include "games/skarrow/levelObject.h"
#include "games/skarrow/listenerManager.h"
#include "games/skarrow/objectCleaner.h"
#include "games/skarrow/physics.h"
#include "games/skarrow/planeObject.h"
#include "games/skarrow/playerController.h"
#include "games/skarrow/scoreManager.h"
#include "games/skarrow/shooterObject.h"
#include "games/skarrow/speedManager.h"
#include "games/skarrow/vectorMath.h"

namespace skarrow {

// A new module needs its header included above and an entry in this list. GameMain stands in both
// places: as the template argument naming the package's main class and as an entry among the
// modules.
void registerPackage(shell::GamePackages& packages) {
  using games::entry;
  // Entries are given by class, and a class name can differ from the module name in its kName:
  // LevelObjectFactory is "levelObject", while LevelManager is "levelManager".
  games::addPackage<GameMain>(packages, "game_skarrow",
                              {
                                  entry<GameMain>(),           entry<GameEvent>(),        entry<GameSettingsModule>(),
                                  entry<GameModes>(),          entry<GameUtils>(),        entry<GameModeManager>(),
                                  entry<SpeedManager>(),       entry<LevelImport>(),      entry<VectorMath>(),
                                  entry<ObjectCleaner>(),      entry<ListenerManager>(),  entry<ScoreManager>(),
                                  entry<LevelObjectFactory>(), entry<LevelBlock>(),       entry<LevelManager>(),
                                  entry<PlaneObject>(),        entry<BulletObject>(),     entry<ShooterObject>(),
                                  entry<CrossHairObject>(),    entry<PlayerController>(), entry<HudManager>(),
                                  entry<BackgroundManager>(),  entry<BoardManager>(),     entry<PhysicsModule>(),
                              });
}

}  // namespace skarrow
