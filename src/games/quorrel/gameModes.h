// The mode records: each field a mode names is written over the settings record.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "games/common/packageKit.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

struct ModeRecord {
  std::optional<std::string> modeId;
  std::optional<std::string> gridObjectType;
  std::optional<double> gridObjectSize;
  std::optional<int> sideGridObjectsAmount;
  std::optional<int> gridPieceAmount;
  std::optional<double> radiusOffsetFactor;
  std::optional<std::string> backgroundCircleColor;
  std::optional<std::string> indicatorPieceColor;
  std::optional<bool> showGrid;
  std::optional<bool> isDragMechanic;
  std::optional<bool> centerMiddleGridObject;
  std::optional<bool> checkEveryGridPieceForMiddleObjectPlacement;
  std::optional<bool> doNotRotatePieces;
  std::optional<PieceTypes> pieceTypes;

  // Writes every field this record names into the settings; the others keep their values.
  void applyTo(GameSettings& settings) const;
};

// The piece types of the pie mode and of the dot-grid mode. The modes without piece types of
// their own ("regular", "squares") deal the pie patterns.
PieceTypes piePieceTypes();
PieceTypes dotGridPieceTypes();

class GameModes : public games::ModeTable<ModeRecord> {
 public:
  GameModes();
};

}  // namespace quorrel
