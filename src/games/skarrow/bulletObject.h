// Bullets: fired from the plane's nose, turned to their direction; a harmless bullet passes
// through obstacles, and its first hit of something dangerous stops it, pins it to an obstacle
// and makes it dangerous itself.
#pragma once

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"
#include "games/skarrow/vectorMath.h"

namespace skarrow {

class GameUtils;
class SpeedManager;
class PhysicsModule;
class GameEvent;
class LevelBlock;

class BulletObject : public PackageModule {
 public:
  static constexpr const char* kName = "bulletObject";
  using PackageModule::PackageModule;

  BulletPtr createBullet(Board& board, Plane& plane, const Vector& direction);

 private:
  void onHit(const std::weak_ptr<Board>& board, const std::weak_ptr<Bullet>& bullet, PhysicsBody& other,
             engine::Point contact);
  void stick(const std::weak_ptr<Board>& board, const std::weak_ptr<Bullet>& bullet,
             const std::weak_ptr<PhysicsBody>& obstacle, engine::Point contact);

 private:
  void link() override;
  games::ModuleRef<GameUtils> gameUtils_;
  games::ModuleRef<SpeedManager> speedManager_;
  games::ModuleRef<PhysicsModule> physicsModule_;
  games::ModuleRef<GameEvent> gameEvent_;
  games::ModuleRef<LevelBlock> levelBlock_;
};

}  // namespace skarrow
