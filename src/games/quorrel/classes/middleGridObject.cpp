#include "games/quorrel/classes/middleGridObject.h"

#include <algorithm>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

MiddleGridObjectManager::MiddleGridObjectManager(shell::GameHost& host) : PackageModule(host) {
  amount_ = get<GameSettingsModule>().settings.gridPieceAmount;
}

MiddleGridObjectPtr MiddleGridObjectManager::createNewMiddleGridObject(Board& board,
                                                                       const std::optional<PiecePattern>& pattern,
                                                                       const std::optional<std::string>& type,
                                                                       bool isPreview, std::optional<double> x,
                                                                       std::optional<double> y, bool bare) {
  const auto& settings = get<GameSettingsModule>().settings;
  const auto& themes = get<ColorThemeManager>();
  const double S = settings.gridObjectSize;
  const double r = 0.6 * S;

  auto piece = std::make_shared<MiddleGridObject>();
  piece->isPreview = isPreview;
  piece->view = engine::newGroup();
  piece->view->name = isPreview ? "nextMiddleGridObject" : "middleGridObject";

  // 1: the centre.
  const double cx = x.value_or(engine::ScreenMetrics::kContentWidth / 2);
  const double cy = y.value_or(settings.gameBoardCenterY);
  piece->startX = cx;
  piece->startY = cy;

  // 2: pattern and type.
  if (pattern && type) {
    piece->currentObjectShape = *pattern;
    piece->objectShapeId = *type;
  } else {
    DealtPiece dealt = get<GridPieceTypes>().getRotatedPiece(board);
    piece->currentObjectShape = dealt.pattern;
    piece->objectShapeId = dealt.type;
  }
  piece->objectColor = themes.getColorFromHex(board, settings.pieceColor(piece->objectShapeId));

  // 3: the disc.
  auto& g = piece->view;
  if (!bare) {
    engine::newCircle(g, cx, cy - 2, r)->fill = settings.highlightColor.toColor();
    engine::newCircle(g, cx, cy + 4, r)->fill = settings.shadowColor.toColor();
    engine::newCircle(g, cx, cy, r - 1)->fill = themes.getColorFromHex(board, settings.emptyGridObjectColor).toColor();
  }
  // 4: the level's picture behind a dot-grid piece.
  if (!isPreview && board.levelIcon && settings.gridObjectType == "dotGrid") {
    auto picture = engine::newImageRect(
        g, get<GridPieceObject>().imagePath("dailypuzzles/" + *board.levelIcon + ".png"), 2.2 * r, 2.2 * r);
    picture->x = cx;
    picture->y = cy;
    picture->alpha = 0.25;
  }
  // 5, 6: the grid pieces of the pattern, growing in.
  auto& pieces = get<GridPieceObject>();
  for (int position = 1; position <= amount_; ++position) {
    if (std::find(piece->currentObjectShape.begin(), piece->currentObjectShape.end(), position) ==
        piece->currentObjectShape.end())
      continue;
    auto gp = pieces.createGridPiece(board, piece->objectShapeId, true, g, position, cx, cy, (position - 1) % 3 + 1,
                                     (position - 1) / 3 + 1, false);
    gp->view->xScale = gp->view->yScale = 0.2;
    host_.registry().newTransition(
        "animateMiddleGridPieceIn" + std::to_string(position), gp->view,
        {.time = 750, .easing = engine::Easing::OutElastic, .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}}});
    piece->gridPieces.push_back(gp);
  }
  piece->filledGridPositions = piece->currentObjectShape;
  std::sort(piece->filledGridPositions.begin(), piece->filledGridPositions.end());

  // 7: the whole screen as a handle for dragging.
  if (settings.isDragMechanic.value_or(false) && !isPreview) {
    piece->touchPlate = engine::newRect(g, engine::ScreenMetrics::kContentWidth / 2,
                                        engine::ScreenMetrics::kContentHeight / 2, host_.layout().screenWidth(),
                                        host_.layout().screenHeight());
    piece->touchPlate->alpha = 0;
    piece->touchPlate->isHitTestable = true;
    piece->touchPlate->name = "touchPlate";
    host_.layout().fillScreenKept(piece->touchPlate);
  }
  // 8: into the board.
  get<BoardManager>().insertObject(board, g);

  // 9: a dot-grid piece is centred in its 3 × 3 box.
  if (settings.centerMiddleGridObject.value_or(false) && !piece->gridPieces.empty()) {
    const double cw = S / 3, ch = S / (amount_ / 3.0);
    int maxCol = 1, maxRow = 1;
    for (const auto& gp : piece->gridPieces) {
      maxCol = std::max(maxCol, gp->colPos);
      maxRow = std::max(maxRow, gp->rowPos);
    }
    const double dx = cw * (3 - maxCol) / 2, dy = ch * (3 - maxRow) / 2;
    for (const auto& gp : piece->gridPieces) {
      gp->view->x += dx;
      gp->view->y += dy;
      gp->startX += dx;
      gp->startY += dy;
    }
    piece->startX += dx;
    piece->startY += dy;
  }
  // 10: the preview's label.
  if (isPreview && !bare) {
    const std::string label = host_.localize("next_piece");
    const std::string font = host_.layout().getFont("black");
    const double labelY = cy - 1.75 * r;
    engine::newText(host_.textMeasurer(), g, label, cx, labelY - 4, font, 24)->fill = settings.shadowColor.toColor();
    engine::newText(host_.textMeasurer(), g, label, cx, labelY, font, 24);
  }
  return piece;
}

bool MiddleGridObjectManager::fitsAnywhere(Board& board, const MiddleGridObject& piece) {
  const auto& settings = get<GameSettingsModule>().settings;
  if (settings.checkEveryGridPieceForMiddleObjectPlacement.value_or(false)) {
    auto& touch = get<GridTouchManager>();
    for (const auto& slot : board.sideGridObjects) {
      for (const auto& anchor : slot->gridPieces) {
        if (!anchor->isAvailable.value_or(false)) continue;
        if (touch.highlightPiecesFromFoundPiece(board, piece, anchor, *slot, true).success) return true;
      }
    }
    return false;
  }
  auto& input = get<GridInputManager>();
  for (const auto& slot : board.sideGridObjects)
    if (input.canPlaceGridObject(board, piece, *slot)) return true;
  return false;
}

void MiddleGridObjectManager::getNewMiddleGridObject(Board& board) {
  // 1: the old piece goes.
  if (board.currentMiddleGridObject && board.isShown(board.currentMiddleGridObject->view))
    board.currentMiddleGridObject->view->removeSelf();
  // 2: the stored next piece, or a new one.
  MiddleGridObjectPtr piece =
      next_ ? createNewMiddleGridObject(board, next_->pattern, next_->type, false)
            : createNewMiddleGridObject(board, std::nullopt, std::nullopt, false);
  board.currentMiddleGridObject = piece;
  // 3, 4: the level is lost when the piece fits nowhere.
  if (!fitsAnywhere(board, *piece)) {
    get<BoardManager>().die(board);
    next_.reset();
  }
  // 5: the drag handle.
  if (get<GameSettingsModule>().settings.isDragMechanic.value_or(false))
    get<GridTouchManager>().addSideGridObjectTouchListener(board, piece);
}

void MiddleGridObjectManager::getNewMiddleGridNextPieceObject(Board& board) {
  const auto& settings = get<GameSettingsModule>().settings;
  // 1: deal and store.
  next_ = get<GridPieceTypes>().getRotatedPiece(board);
  // 2: the old preview goes.
  if (board.currentNextMiddleGridObject && board.isShown(board.currentNextMiddleGridObject->view))
    board.currentNextMiddleGridObject->view->removeSelf();
  // 3: half size below the board.
  auto preview = createNewMiddleGridObject(board, next_->pattern, next_->type, true);
  auto& g = preview->view;
  g->anchorChildren = true;
  g->anchorX = g->anchorY = 0.5;
  g->xScale = g->yScale = 0.5;
  g->x = engine::ScreenMetrics::kContentWidth / 2;
  g->y = settings.gameBoardCenterY + 202;
  // 4: dimmed by a veil ("pies") or as a whole.
  if (settings.gridObjectType == "pies") {
    preview->cover = engine::newRect(g, g->x, g->y - 220, 200, 200);
    preview->cover->fill = hexToRgb(settings.backgroundColor).toColor();
    preview->cover->alpha = 0.6;
  } else {
    g->alpha = 0.3;
  }
  board.currentNextMiddleGridObject = preview;
}

}  // namespace quorrel
