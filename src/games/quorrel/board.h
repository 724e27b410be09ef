// The records the puzzle game's classes share: a board in play with its side slots, their grid
// pieces, the middle piece and its preview, and the score bar.
//
// Every record carries the display object that draws it (`view`) next to its state. The board
// owns its display group ("board"); a slot, piece or bar lives inside it and dies with it.
// Records point upwards or sideways only through weak pointers, so a removed board frees
// everything.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/gameSettings.h"
#include "shell/gameApi/gameInterfaces.h"

namespace quorrel {

using engine::DisplayObjectPtr;

// One slice of a pie slot, one ring, or one cell of a grid.
struct GridPiece {
  DisplayObjectPtr view;  // named "gridPiece_<position>"
  int id = 0;             // the grid position
  int colPos = 1, rowPos = 1;
  double startX = 0, startY = 0;    // home position
  std::optional<bool> isAvailable;  // side slots only: true while the position is empty
  std::optional<Rgb> fillColor;
  DisplayObjectPtr colorObject;     // the face whose colour follows filling ("rings", "squares", "dotGrid")
  std::optional<Rgb> objectColor;   // the face's colour when drawn ("squares", "dotGrid")
  DisplayObjectPtr highlightPiece;  // drop-target overlay ("squares", "dotGrid"), alpha 0 until shown
  std::optional<std::string> pieceType;
  bool isMiddle = false;
  // The drag mechanic caches the box a touch is tested against on first use.
  std::optional<engine::Bounds> box;
};
using GridPiecePtr = std::shared_ptr<GridPiece>;

struct SideGridObject {
  DisplayObjectPtr view;  // named "sideGridObject_<id>"
  int id = 0;
  double startX = 0, startY = 0;                         // centre
  std::vector<GridPiecePtr> gridPieces;                  // index 0 holds grid position 1
  std::vector<std::weak_ptr<SideGridObject>> neighbors;  // previous id, next id (wrapping)
  // The piece at a grid position (1..P), or null.
  GridPiecePtr pieceAt(int position) const {
    if (position < 1 || position > static_cast<int>(gridPieces.size())) return nullptr;
    return gridPieces[position - 1];
  }
};
using SideGridObjectPtr = std::shared_ptr<SideGridObject>;

// The piece to place (or its preview): one piece type's pattern drawn as grid pieces.
struct MiddleGridObject {
  DisplayObjectPtr view;  // "middleGridObject" or "nextMiddleGridObject"
  double startX = 0, startY = 0;
  PiecePattern currentObjectShape;
  std::string objectShapeId;  // the piece type
  Rgb objectColor;
  std::vector<GridPiecePtr> gridPieces;  // occupied positions, ascending
  PiecePattern filledGridPositions;
  DisplayObjectPtr touchPlate;  // drag mechanic, current piece only
  bool isBeingDragged = false;  // a drag began on this piece and has not ended
  DisplayObjectPtr cover;       // "pies" preview only
  bool isPreview = false;
};
using MiddleGridObjectPtr = std::shared_ptr<MiddleGridObject>;

struct ScoreBar {
  DisplayObjectPtr view;  // "scoreBar"
  Rgb barColor;
  DisplayObjectPtr topBar;       // "regular" only
  DisplayObjectPtr rightCircle;  // "regular" only
  DisplayObjectPtr scoreText;    // "scoreText"
  DisplayObjectPtr scoreTextShadow;
};
using ScoreBarPtr = std::shared_ptr<ScoreBar>;

// One level in play.
struct Board : shell::BoardView, std::enable_shared_from_this<Board> {
  DisplayObjectPtr view;  // the board group, named "board"

  bool isActive = false;
  std::optional<bool> isTutorial;
  // `isDailyPuzzle` and `levelId` are read through the BoardView accessors of the same names.
  std::optional<bool> isDailyPuzzleValue;
  std::string levelType = "regular";
  std::string levelMechanic = "regular";
  int levelIdValue = 1;
  int themeId = 1;
  std::optional<bool> isRestart;
  std::optional<std::string> levelIcon;
  double targetPoints = 0;
  std::map<std::string, int> pieceOdds;

  DisplayObjectPtr contentGroup;
  std::vector<SideGridObjectPtr> sideGridObjects;  // ids 1..n in order
  DisplayObjectPtr scoreBarGroup;                  // the group above contentGroup holding the bar
  ScoreBarPtr scoreBar;
  std::optional<double> score;
  MiddleGridObjectPtr currentMiddleGridObject;
  MiddleGridObjectPtr currentNextMiddleGridObject;

  // Tutorial layer.
  DisplayObjectPtr tutorialGroup;
  int currentTutorialSlide = 0;
  DisplayObjectPtr tutorialSlide;

  // Set when the board group is removed from its parent.
  bool removed = false;

  // The board is still shown: its group is on the stage, or it is still being made (no parent
  // yet: the game screen inserts it after `new` has started it) and has not been removed.
  bool isShown() const;
  // An object of this board is still shown: its tree reaches the stage, or reaches this board's
  // group while the board is still shown.
  bool isShown(const DisplayObjectPtr& object) const;
  bool isShown(const engine::DisplayObject* object) const;

  // shell::BoardView
  DisplayObjectPtr group() const override { return view; }
  bool isDailyPuzzle() const override { return isDailyPuzzleValue.value_or(false); }
  int levelId() const override { return levelIdValue; }
};
using BoardPtr = std::shared_ptr<Board>;

}  // namespace quorrel
