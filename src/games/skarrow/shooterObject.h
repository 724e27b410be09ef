// The shooter: fires a bullet from the plane towards a target while the board is active.
#pragma once

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

struct Shooter {
  std::function<void(engine::Point target)> shoot;
};

class BulletObject;
class PlaneObject;
class GameEvent;

class ShooterObject : public PackageModule {
 public:
  static constexpr const char* kName = "shooterObject";
  using PackageModule::PackageModule;

  // The crosshair of the aiming modes; the shipped mode has none.
  std::shared_ptr<Shooter> createShooter(Board& board, const PlanePtr& plane,
                                         const engine::DisplayObjectPtr& crossHair = nullptr);

 private:
  void link() override;
  games::ModuleRef<BulletObject> bulletObject_;
  games::ModuleRef<PlaneObject> planeObject_;
  games::ModuleRef<GameEvent> gameEvent_;
};

}  // namespace skarrow
