/*
 * Builds the piece in the centre of the board and its half-size preview, and ends the level when
 * the round's piece fits in no slot. Both are made by createNewMiddleGridObject, which settles the
 * shape, draws disc and cells into one group and hands that group to the board manager.
 * getNewMiddleGridNextPieceObject deals into next_, and getNewMiddleGridObject rebuilds the same
 * pattern and type from there, so the piece that arrives is the one previewed. In a round the
 * piece must therefore be fetched before the next preview is dealt, which overwrites next_.
 */
#include "games/quorrel/classes/middleGridObject.h"

#include <algorithm>

#include "engine/anim/easing.h"

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

namespace {
// A middle piece's cells grow in from this scale to 1 along this curve.
constexpr double kGrowFrom = 0.2;
// foreseePieces samples this same curve and start scale, so a change here also changes the size at
// which the pictures are made ready.
constexpr engine::Easing kGrowEasing = engine::Easing::OutElastic;
}  // namespace

MiddleGridObjectManager::MiddleGridObjectManager(shell::GameHost& host) : PackageModule(host) {
  amount_ = settings_.gridPieceAmount;
}

MiddleGridObjectPtr MiddleGridObjectManager::createNewMiddleGridObject(Board& board,
                                                                       const std::optional<PiecePattern>& pattern,
                                                                       const std::optional<std::string>& type,
                                                                       bool isPreview, std::optional<double> x,
                                                                       std::optional<double> y, bool bare) {
  const auto& settings = settings_;
  const double r = discRadius();

  auto piece = std::make_shared<MiddleGridObject>();
  piece->isPreview = isPreview;
  piece->view = engine::newGroup();
  piece->view->name = isPreview ? "nextMiddleGridObject" : "middleGridObject";
  const double cx = x.value_or(engine::ScreenMetrics::kContentWidth / 2);
  const double cy = y.value_or(settings.gameBoardCenterY);
  piece->startX = cx;
  piece->startY = cy;

  takeOrDealShape(board, *piece, pattern, type);
  if (!bare) addDisc(board, *piece, cx, cy);
  // The daily puzzle's picture shows through the round's dot-grid piece, not through the preview.
  if (!isPreview && board.levelIcon && settings.gridObjectKind == GridObjectKind::DotGrid) {
    // Added after the disc and before the cells, so it lies between them. With r = 60 it is 132
    // wide against the disc's 120, reaching 6 past the edge on each side.
    auto picture = engine::newImageRect(
        piece->view, gridPieceObject_->imagePath("dailypuzzles/" + *board.levelIcon + ".png"), 2.2 * r, 2.2 * r);
    picture->x = cx;
    picture->y = cy;
    picture->alpha = 0.25;
  }
  addGridPieces(board, *piece, cx, cy);
  // With the drag mechanic the finger may start anywhere on the screen.
  if (settings.isDragMechanic.value_or(false) && !isPreview) addTouchPlate(*piece);
  boardManager_->insertObject(board, piece->view);

  // Runs after addGridPieces because it measures the columns and rows of the cells just made. The
  // disc and picture stay at (cx, cy).
  if (settings.centerMiddleGridObject.value_or(false) && !piece->gridPieces.empty()) centreInItsBox(*piece);
  if (isPreview && !bare) addPreviewLabel(*piece, cx, cy);
  return piece;
}

double MiddleGridObjectManager::discRadius() const { return 0.6 * settings_.gridObjectSize; }

void MiddleGridObjectManager::takeOrDealShape(Board& board, MiddleGridObject& piece,
                                              const std::optional<PiecePattern>& pattern,
                                              const std::optional<std::string>& type) {
  const auto& settings = settings_;
  // One of the two without the other is ignored and a piece is dealt instead.
  if (pattern && type) {
    piece.currentObjectShape = *pattern;
    piece.objectShapeId = *type;
  } else {
    DealtPiece dealt = gridPieceTypes_->getRotatedPiece(board);
    piece.currentObjectShape = dealt.pattern;
    piece.objectShapeId = dealt.type;
  }
  // The colour is looked up by shape id, so this has to follow both branches.
  piece.objectColor = colorThemeManager_->getColorFromHex(board, settings.pieceColor(piece.objectShapeId));
}

void MiddleGridObjectManager::addDisc(const Board& board, MiddleGridObject& piece, double cx, double cy) {
  const auto& settings = settings_;
  const auto& themes = *colorThemeManager_;
  const double r = discRadius();
  // A lit rim above and a shadow below make the empty face look raised.
  engine::newCircle(piece.view, cx, cy - 2, r)->fill = settings.highlightColor.toColor();
  engine::newCircle(piece.view, cx, cy + 4, r)->fill = settings.shadowColor.toColor();
  // Drawn last and one unit smaller, the face covers all but two crescents: with r = 60 it leaves
  // 62 - 59 = 3 units of rim at the top and 64 - 59 = 5 of shadow at the bottom.
  engine::newCircle(piece.view, cx, cy, r - 1)->fill =
      themes.getColorFromHex(board, settings.emptyGridObjectColor).toColor();
}

void MiddleGridObjectManager::addGridPieces(const Board& board, MiddleGridObject& piece, double cx, double cy) {
  auto& pieces = *gridPieceObject_;
  // Walking the positions rather than the pattern puts gridPieces in ascending order, makes one
  // cell for a position listed twice and passes over numbers outside 1..amount_.
  for (int position = 1; position <= amount_; ++position) {
    if (std::find(piece.currentObjectShape.begin(), piece.currentObjectShape.end(), position) ==
        piece.currentObjectShape.end())
      continue;
    // Positions run row by row, three to a row: position 6 gives column 5 % 3 + 1 = 3 and row 5 /
    // 3 + 1 = 2.
    auto gp = pieces.createGridPiece(board, piece.objectShapeId, true, piece.view, position, cx, cy,
                                     (position - 1) % 3 + 1, (position - 1) / 3 + 1, false);
    // The cells grow in, so that a new round's piece is seen arriving.
    gp->view->xScale = gp->view->yScale = kGrowFrom;
    host_.registry().newTransition(
        "animateMiddleGridPieceIn" + std::to_string(position), gp->view,
        {.time = 750, .easing = kGrowEasing, .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}}});
    piece.gridPieces.push_back(gp);
  }
  // A sorted copy, while currentObjectShape keeps the order in which the pattern was given.
  piece.filledGridPositions = piece.currentObjectShape;
  std::sort(piece.filledGridPositions.begin(), piece.filledGridPositions.end());
}

void MiddleGridObjectManager::foreseePieces(Board& board) {
  if (settings_.gridObjectKind != GridObjectKind::Pies || !board.contentGroup) return;
  // A middle piece holding every position at the largest size its cells reach while they grow
  // in (the elastic curve overshoots): the round's piece, a piece flown before it has settled
  // and the preview (half size) are drawn from the same pictures, at that size or smaller.
  double peak = 1;
  // Samples the curve in 200 steps for its highest scale. An eased value of 1.25, for example,
  // gives 0.2 + 0.8 × 1.25 = 1.2; starting from 1 keeps the result from falling below the resting
  // size.
  for (int i = 1; i <= 200; ++i) {
    peak = std::max(peak, kGrowFrom + (1 - kGrowFrom) * engine::ease(kGrowEasing, i / 200.0));
  }
  auto all = engine::newGroup();
  const double cx = engine::ScreenMetrics::kContentWidth / 2, cy = settings_.gameBoardCenterY;
  for (int position = 1; position <= amount_; ++position) {
    auto gp = gridPieceObject_->createGridPiece(board, std::nullopt, true, all, position, cx, cy,
                                                (position - 1) % 3 + 1, (position - 1) / 3 + 1, false);
    gp->view->xScale = gp->view->yScale = peak;
  }
  board.contentGroup->foreseen.push_back(all);
}

void MiddleGridObjectManager::addTouchPlate(MiddleGridObject& piece) {
  auto& layout = host_.layout();
  piece.touchPlate =
      engine::newRect(piece.view, engine::ScreenMetrics::kContentWidth / 2, engine::ScreenMetrics::kContentHeight / 2,
                      layout.screenWidth(), layout.screenHeight());
  piece.touchPlate->alpha = 0;
  // With alpha at 0 the plate would otherwise take no touches. As a child of the piece's view it
  // goes away together with the piece.
  piece.touchPlate->isHitTestable = true;
  piece.touchPlate->name = "touchPlate";
  layout.fillScreenKept(piece.touchPlate);
}

void MiddleGridObjectManager::centreInItsBox(MiddleGridObject& piece) {
  // Cells are laid out from the top left of a 3 × 3 box; a smaller shape would sit off centre.
  const double S = settings_.gridObjectSize;
  // Dividing by 3.0 keeps the row count fractional when amount_ is no multiple of 3.
  const double cw = S / 3, ch = S / (amount_ / 3.0);
  int maxCol = 1, maxRow = 1;
  for (const auto& gp : piece.gridPieces) {
    maxCol = std::max(maxCol, gp->colPos);
    maxRow = std::max(maxRow, gp->rowPos);
  }
  // Half of the unused columns and rows becomes the shift. With S = 90 and nine positions, a shape
  // two columns wide and one row high moves by 30 × 1 / 2 = 15 across and 30 × 2 / 2 = 30 down.
  // Just the right and bottom extents are measured, so the pattern is taken to begin in the first
  // column and row.
  const double dx = cw * (3 - maxCol) / 2, dy = ch * (3 - maxRow) / 2;
  for (const auto& gp : piece.gridPieces) {
    gp->view->x += dx;
    gp->view->y += dy;
    // The recorded home moves with the view, so the two agree; the tutorial finds the drawn
    // piece's middle from these homes.
    gp->startX += dx;
    gp->startY += dy;
  }
  piece.startX += dx;
  piece.startY += dy;
}

void MiddleGridObjectManager::addPreviewLabel(MiddleGridObject& piece, double cx, double cy) {
  const auto& settings = settings_;
  const std::string label = host_.localize("next_piece");
  const std::string font = host_.layout().getFont("black");
  // With a disc radius of 60 the label sits 105 above the centre, 45 beyond the radius.
  const double labelY = cy - 1.75 * discRadius();
  engine::newText(host_.textMeasurer(), piece.view, label, cx, labelY - 4, font, 24)->fill =
      settings.shadowColor.toColor();
  engine::newText(host_.textMeasurer(), piece.view, label, cx, labelY, font, 24);
}

// Both ways stop at the first fit. With no side slots on the board the answer is false, which
// getNewMiddleGridObject treats as a lost level, so the slots must be created first.
bool MiddleGridObjectManager::fitsAnywhere(Board& board, const MiddleGridObject& piece) {
  const auto& settings = settings_;
  if (settings.checkEveryGridPieceForMiddleObjectPlacement.value_or(false)) {
    auto& touch = *gridTouchManager_;
    for (const auto& slot : board.sideGridObjects) {
      for (const auto& anchor : slot->gridPieces) {
        // A cell whose availability has not been set counts as taken.
        if (!anchor->isAvailable.value_or(false)) continue;
        if (touch.highlightPiecesFromFoundPiece(board, piece, anchor, *slot, true).success) return true;
      }
    }
    return false;
  }
  auto& input = *gridInputManager_;
  for (const auto& slot : board.sideGridObjects)
    if (input.canPlaceGridObject(board, piece, *slot)) return true;
  return false;
}

// next_ is read but not used up: until another preview is dealt, a second call builds the same
// piece again.
void MiddleGridObjectManager::getNewMiddleGridObject(Board& board) {
  // The old piece goes.
  if (board.currentMiddleGridObject && board.isShown(board.currentMiddleGridObject->view))
    board.currentMiddleGridObject->view->removeSelf();
  // The stored next piece, or a new one.
  MiddleGridObjectPtr piece = next_ ? createNewMiddleGridObject(board, next_->pattern, next_->type, false)
                                    : createNewMiddleGridObject(board, std::nullopt, std::nullopt, false);
  // Assigned before the fit test, so the board already holds the new piece when die runs.
  board.currentMiddleGridObject = piece;
  // The level is lost when the piece fits nowhere.
  if (!fitsAnywhere(board, *piece)) {
    boardManager_->die(board);
    // Without this the next level would open with the piece dealt for the lost one.
    next_.reset();
  }
  // The drag handle.
  if (settings_.isDragMechanic.value_or(false)) gridTouchManager_->addMiddlePieceTouchListener(board, piece);
}

void MiddleGridObjectManager::getNewMiddleGridNextPieceObject(Board& board) {
  const auto& settings = settings_;
  // Deal and store.
  next_ = gridPieceTypes_->getRotatedPiece(board);
  // The old preview goes.
  if (board.currentNextMiddleGridObject && board.isShown(board.currentNextMiddleGridObject->view))
    board.currentNextMiddleGridObject->view->removeSelf();
  // Half size below the board.
  auto preview = createNewMiddleGridObject(board, next_->pattern, next_->type, true);
  auto& g = preview->view;
  // The children are laid out around the board's centre, not the group's origin. Anchoring the
  // group on the middle of its contents makes scale and position act there; otherwise a disc at x
  // = 160 would land at 160 + 0.5 × 160 = 240.
  g->anchorChildren = true;
  g->anchorX = g->anchorY = 0.5;
  g->xScale = g->yScale = 0.5;
  g->x = engine::ScreenMetrics::kContentWidth / 2;
  g->y = settings.gameBoardCenterY + 202;
  // Dimmed by a veil ("pies") or as a whole.
  if (settings.gridObjectKind == GridObjectKind::Pies) {
    // The veil is a child, so it is placed in the group's unscaled coordinates: g->y - 220 is
    // gameBoardCenterY - 18, close to the point the cells were laid around, and its 200 units show
    // as 100.
    preview->cover = engine::newRect(g, g->x, g->y - 220, 200, 200);
    preview->cover->fill = hexToRgb(settings.backgroundColor).toColor();
    preview->cover->alpha = 0.6;
  } else {
    g->alpha = 0.3;
  }
  board.currentNextMiddleGridObject = preview;
}

// The constructor reads settings alone; the methods that draw, deal or test a fit need these
// references, so they may run only after this.
void MiddleGridObjectManager::link() {
  resolve(gridPieceObject_, boardManager_, gridPieceTypes_, colorThemeManager_, gridTouchManager_, gridInputManager_);
}

}  // namespace quorrel
