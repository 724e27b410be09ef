#include "games/quorrel/package.h"

#include <functional>
#include <map>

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
#include "games/quorrel/gameShellHooks.h"
#include "games/quorrel/gameUtils.h"
#include "shell/gameIncludeManager.h"

namespace quorrel {

namespace {

using Maker = std::function<std::shared_ptr<shell::GameModule>(shell::Shell&)>;

template <typename T>
std::pair<const std::string, Maker> entry() {
  return {T::kName, [](shell::Shell& shell) { return std::make_shared<T>(shell); }};
}

// Makes the package's modules by their dotted names.
std::shared_ptr<shell::GameModule> makeModule(const std::string& name, shell::Shell& shell) {
  static const std::map<std::string, Maker> makers = {
      entry<GameMain>(),
      {GameSettingsModule::kName,
       [](shell::Shell&) { return std::make_shared<GameSettingsModule>(engine::ScreenMetrics::kContentHeight); }},
      {GameModes::kName, [](shell::Shell&) { return std::make_shared<GameModes>(); }},
      entry<GameShellHooksModule>(),
      entry<GameEvent>(),
      entry<GameUtils>(),
      entry<GameModeManager>(),
      {ColorThemeManager::kName, [](shell::Shell&) { return std::make_shared<ColorThemeManager>(); }},
      entry<LevelInfoModule>(),
      entry<DailyPuzzleLevelInfoModule>(),
      entry<LevelScoreManager>(),
      entry<GridPieceTypes>(),
      entry<GridPieceObject>(),
      entry<SideGridObjectManager>(),
      entry<MiddleGridObjectManager>(),
      entry<GridInputManager>(),
      entry<GridTouchManager>(),
      entry<GameOverlayEffects>(),
      entry<TutorialManager>(),
      entry<BoardManager>(),
  };
  auto it = makers.find(name);
  if (it == makers.end()) return nullptr;
  auto module = it->second(shell);
  // The frame loads the whole package in its order as soon as it is made.
  if (auto frame = std::dynamic_pointer_cast<GameMain>(module)) frame->load();
  return module;
}

}  // namespace

void registerPackage(shell::GamePackages& packages) { packages.add("game_quorrel", makeModule); }

}  // namespace quorrel
