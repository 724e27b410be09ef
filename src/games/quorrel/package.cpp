/*
 * Makes the puzzle game known to the shell: it adds one package, named "game_quorrel", whose main
 * type is GameMain and whose list has an entry for each module. The modules themselves are written
 * elsewhere; this code only ties them to the package.
 */
#include "games/quorrel/package.h"

#include <memory>

#include "games/common/packageKit.h"
#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/classes/gameOverlayEffects.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridPieceTypes.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "games/quorrel/classes/tutorialManager.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameMain.h"
#include "games/quorrel/gameModeManager.h"
#include "games/quorrel/gameModes.h"
#include "games/quorrel/gameSettings.h"
#include "games/quorrel/gameUtils.h"

namespace quorrel {

// Adds to the collection it is given and returns nothing, so a program can pass the same
// collection to several packages in turn, as linkedGamePackages does.
void registerPackage(shell::GamePackages& packages) {
  // GameMain appears twice: as the template argument it is the package's main type, and in the
  // list it has an entry like the other modules.
  games::addPackage<GameMain>(packages, "game_quorrel",
                              {
                                  games::entry<GameMain>(),
                                  {GameSettingsModule::kName,
                                   [](shell::GameHost&) {
                                     // The settings are built from the content height and not from
                                     // the host, so this entry spells out its own factory and
                                     // leaves the host parameter unnamed.
                                     return std::make_shared<GameSettingsModule>(engine::ScreenMetrics::kContentHeight);
                                   }},
                                  games::entry<GameModes>(),
                                  games::entry<GameEvent>(),
                                  games::entry<GameUtils>(),
                                  games::entry<GameModeManager>(),
                                  games::entry<ColorThemeManager>(),
                                  games::entry<LevelInfoModule>(),
                                  games::entry<DailyPuzzleLevelInfoModule>(),
                                  games::entry<LevelScoreManager>(),
                                  games::entry<GridPieceTypes>(),
                                  games::entry<GridPieceObject>(),
                                  games::entry<SideGridObjectManager>(),
                                  games::entry<MiddleGridObjectManager>(),
                                  games::entry<GridInputManager>(),
                                  games::entry<GridTouchManager>(),
                                  games::entry<GameOverlayEffects>(),
                                  games::entry<TutorialManager>(),
                                  games::entry<BoardManager>(),
                              });
}

}  // namespace quorrel
