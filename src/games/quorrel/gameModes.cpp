#include "games/quorrel/gameModes.h"

namespace quorrel {

PieceTypes piePieceTypes() {
  // Slices 1..6 run clockwise from the top right.
  return {
      {"topRight", {{1}}},
      {"right", {{2}}},
      {"bottomRight", {{3}}},
      {"bottomLeft", {{4}}},
      {"left", {{5}}},
      {"topLeft", {{6}}},
      {"double", {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {1, 6}}},
      {"triple", {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}, {4, 5, 6}, {1, 5, 6}, {1, 2, 6}}},
  };
}

PieceTypes dotGridPieceTypes() {
  // Cells 1..9 of a 3 × 3 grid, row by row. The fifth and eighth long corners are the same
  // cells on purpose: that shape comes twice as often.
  return {
      {"single", {{1}}},
      {"double", {{1, 2}, {1, 4}}},
      {"triple", {{1, 2, 3}, {1, 4, 7}}},
      {"four", {{1, 2, 4, 5}}},
      {"smallcorner", {{1, 2, 4}, {1, 2, 5}, {1, 4, 5}, {2, 4, 5}}},
      {"longcorner",
       {{1, 2, 3, 4},
        {1, 2, 3, 6},
        {1, 4, 5, 6},
        {3, 4, 5, 6},
        {1, 2, 4, 7},
        {1, 4, 7, 8},
        {1, 2, 5, 8},
        {1, 2, 4, 7}}},
  };
}

namespace {

template <typename T>
void over(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}
template <typename T>
void over(T& into, const std::optional<T>& from) {
  if (from) into = *from;
}

}  // namespace

void ModeRecord::applyTo(GameSettings& s) const {
  over(s.modeId, modeId);
  over(s.gridObjectType, gridObjectType);
  s.gridObjectKind = gridObjectKindOf(s.gridObjectType);
  over(s.gridObjectSize, gridObjectSize);
  over(s.sideGridObjectsAmount, sideGridObjectsAmount);
  over(s.gridPieceAmount, gridPieceAmount);
  over(s.radiusOffsetFactor, radiusOffsetFactor);
  over(s.backgroundCircleColor, backgroundCircleColor);
  over(s.indicatorPieceColor, indicatorPieceColor);
  over(s.showGrid, showGrid);
  over(s.isDragMechanic, isDragMechanic);
  over(s.centerMiddleGridObject, centerMiddleGridObject);
  over(s.checkEveryGridPieceForMiddleObjectPlacement, checkEveryGridPieceForMiddleObjectPlacement);
  over(s.doNotRotatePieces, doNotRotatePieces);
  over(s.pieceTypes, pieceTypes);
}

GameModes::GameModes() {
  modes["regular"] = {.modeId = "regular", .gridObjectType = "rings", .doNotRotatePieces = true};
  modes["pies"] = {.modeId = "pies",
                   .gridObjectType = "pies",
                   .backgroundCircleColor = "#ffffff",
                   .indicatorPieceColor = "#000000",
                   .doNotRotatePieces = true,
                   .pieceTypes = piePieceTypes()};
  modes["squares"] = {
      .modeId = "squares", .gridObjectType = "squares", .gridObjectSize = 84, .radiusOffsetFactor = 1.25};
  modes["dotGrid"] = {.modeId = "dotGrid",
                      .gridObjectType = "dotGrid",
                      .gridObjectSize = 84,
                      .sideGridObjectsAmount = 4,
                      .gridPieceAmount = 9,
                      .radiusOffsetFactor = 1.25,
                      .showGrid = true,
                      .isDragMechanic = true,
                      .centerMiddleGridObject = true,
                      .checkEveryGridPieceForMiddleObjectPlacement = true,
                      .pieceTypes = dotGridPieceTypes()};
}

}  // namespace quorrel
