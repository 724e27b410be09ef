// The touch surface over the board's game layers: every touch that begins fires a shot, aimed
// low shots raised to the locked height.
#pragma once

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class PlayerController : public PackageModule {
 public:
  static constexpr const char* kName = "playerController";
  using PackageModule::PackageModule;

  engine::DisplayObjectPtr createPlayerController(Board& board, const PlanePtr& plane,
                                                  const std::shared_ptr<Shooter>& shooter,
                                                  const engine::DisplayObjectPtr& crossHair = nullptr);
  // Where a touch at (x, y) aims.
  engine::Point shotTarget(double x, double y) const;
};

}  // namespace skarrow
