// The settings record every class of the puzzle game reads, with the selected mode's record laid
// over it when the package loads. Colours are hex texts or colour lists (0–255, opacity 0–1).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/quorrel/classes/colorThemeManager.h"
#include "shell/gameApi/gameModule.h"

namespace quorrel {

// A set of grid positions (counted from 1), in ascending order.
using PiecePattern = std::vector<int>;
// Piece type name -> its patterns, in the order the dealer indexes them.
using PieceTypes = std::map<std::string, std::vector<PiecePattern>>;

// How the side slots and pieces are drawn and handled, parsed once from the mode's
// gridObjectType (which also names the artwork): rings and pies are tapped into a ring of
// discs, squares are tapped square cells, a dot grid is dragged onto 3 x 3 grids.
enum class GridObjectKind { Rings, Pies, Squares, DotGrid, Other };
GridObjectKind gridObjectKindOf(std::string_view type);

struct GameSettings {
  bool debugMode = false;
  int testLevelNumber = 1;
  double gridObjectSize = 92;
  std::string gridObjectType = "rings";
  GridObjectKind gridObjectKind = GridObjectKind::Rings;  // gridObjectType parsed
  int sideGridObjectsAmount = 6;
  int gridPieceAmount = 6;
  std::vector<Rgb> gridRingColors = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                     {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  int levelTargetEscalationDefault = 10;
  double gameBoardCenterY = 568.0 / 2 - 26;
  std::string backgroundColor = "#1a1a1a";
  std::string pointBarColor = "#90e66e";
  std::string pointBarEmptyColor = "#4a4336";
  std::string emptyGridObjectColor = "#282724";
  Rgb shadowColor{0, 0, 0, 0.15};
  Rgb highlightColor{255, 255, 255, 0.075};
  std::map<std::string, std::string> pieceColors = {{"single", "#ffee9b"},      {"double", "#9bffcc"},
                                                    {"triple", "#aca7f3"},      {"four", "#9bdbff"},
                                                    {"smallcorner", "#f0b595"}, {"longcorner", "#ffa7c5"}};

  // Fields only a mode record brings.
  std::optional<std::string> modeId;
  std::optional<std::string> backgroundCircleColor;
  std::optional<std::string> indicatorPieceColor;
  std::optional<double> radiusOffsetFactor;
  std::optional<bool> showGrid;
  std::optional<bool> isDragMechanic;
  std::optional<bool> centerMiddleGridObject;
  std::optional<bool> checkEveryGridPieceForMiddleObjectPlacement;
  std::optional<bool> doNotRotatePieces;
  std::optional<PieceTypes> pieceTypes;

  // The colour of a piece type ("#ffffff" for a type without one).
  std::string pieceColor(const std::optional<std::string>& type) const;
};

// The module `gameSettings`: the one settings record of the package.
class GameSettingsModule : public shell::GameModule {
 public:
  static constexpr const char* kName = "gameSettings";
  // The vertical centre comes from the content area's height.
  explicit GameSettingsModule(double contentHeight) { settings.gameBoardCenterY = contentHeight / 2 - 26; }
  GameSettings settings;
};

}  // namespace quorrel
