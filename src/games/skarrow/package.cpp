#include "games/skarrow/package.h"

#include <functional>
#include <map>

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

namespace {

using Maker = std::function<std::shared_ptr<shell::GameModule>(shell::Shell&)>;

template <typename T>
std::pair<const std::string, Maker> entry() {
  return {T::kName, [](shell::Shell& shell) { return std::make_shared<T>(shell); }};
}

template <typename T>
std::pair<const std::string, Maker> plain() {
  return {T::kName, [](shell::Shell&) { return std::make_shared<T>(); }};
}

std::shared_ptr<shell::GameModule> makeModule(const std::string& name, shell::Shell& shell) {
  static const std::map<std::string, Maker> makers = {
      entry<GameMain>(),         entry<GameEvent>(),        plain<GameSettingsModule>(), plain<GameModes>(),
      entry<GameUtils>(),        entry<GameModeManager>(),  entry<SpeedManager>(),       entry<LevelImport>(),
      plain<VectorMath>(),       entry<ObjectCleaner>(),    entry<ListenerManager>(),    entry<ScoreManager>(),
      entry<LevelObjectFactory>(), entry<LevelBlock>(),     entry<LevelManager>(),       entry<PlaneObject>(),
      entry<BulletObject>(),     entry<ShooterObject>(),    plain<CrossHairObject>(),    entry<PlayerController>(),
      entry<HudManager>(),       entry<BackgroundManager>(), entry<BoardManager>(),      plain<PhysicsModule>(),
  };
  auto it = makers.find(name);
  if (it == makers.end()) return nullptr;
  auto module = it->second(shell);
  if (auto frame = std::dynamic_pointer_cast<GameMain>(module)) frame->load();
  return module;
}

}  // namespace

void registerPackage(shell::GamePackages& packages) { packages.add("game_skarrow", makeModule); }

}  // namespace skarrow
