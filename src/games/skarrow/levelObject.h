// An obstacle made from its level file record: its group, the inner group with its base shape,
// and its file placement.
#pragma once

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class LevelObjectFactory : public PackageModule {
 public:
  static constexpr const char* kName = "levelObject";
  using PackageModule::PackageModule;

  LevelObjectPtr createObject(Board& board, const ObjectRecord& record);

  // The polygon's corners centred on its bounding box.
  static std::vector<engine::Point> centredPolygon(const std::vector<double>& flatPoints);
};

}  // namespace skarrow
