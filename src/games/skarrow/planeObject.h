// The plane: its picture and trails with the idle sway, the recoil of a shot, its sensor body
// and the collision that ends the game, and its start and death animations.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class GameUtils;
class PhysicsModule;
class BoardManager;
class SpeedManager;
class BackgroundManager;

class PlaneObject : public PackageModule {
 public:
  static constexpr const char* kName = "planeObject";
  using PackageModule::PackageModule;

  PlanePtr createPlane(Board& board);
  // kind "start": fly up to the screen centre + 150; "die": flash, shrink and burst.
  void animatePlane(Board& board, Plane& plane, const std::string& kind, std::optional<double> time = std::nullopt,
                    std::function<void()> onComplete = nullptr);
  void setPlaneInvincibility(Board& board, Plane& plane, bool invincible);
  void animateShot(Plane& plane);

 private:
  void sway(const std::weak_ptr<Board>& board, const std::weak_ptr<Plane>& plane);
  void onCollision(const std::weak_ptr<Board>& board, const std::weak_ptr<Plane>& plane, PhysicsBody& other);

 private:
  void link() override;
  games::ModuleRef<GameUtils> gameUtils_;
  games::ModuleRef<PhysicsModule> physicsModule_;
  games::ModuleRef<BoardManager> boardManager_;
  games::ModuleRef<SpeedManager> speedManager_;
  games::ModuleRef<BackgroundManager> backgroundManager_;
};

}  // namespace skarrow
