/*
 * Builds the single slices, rings or cells that pieces and slots consist of, and switches them
 * between empty and filled. createGridPiece draws by grid kind, then places the view and records
 * its home position. Afterwards fillGridPiece and emptyGridPiece change colour, availability and
 * the view's "filled" flag together, and both do nothing once the view is no longer shown on the
 * board. They recolour through colorObject, which rings and cells set and pie slices leave empty.
 */
#include "games/quorrel/classes/gridPieceObject.h"

#include <cmath>

#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/gameSettings.h"
#include "games/quorrel/gameUtils.h"

namespace quorrel {

GridPieceObject::GridPieceObject(shell::GameHost& host) : PackageModule(host) {
  const auto& settings = settings_;
  size_ = settings.gridObjectSize;
  amount_ = settings.gridPieceAmount;
  // Every pie slice of every board is cut by one of these two large masks: decoded while the
  // menu shows, not in a board's first frame.
  if (settings.gridObjectKind == GridObjectKind::Pies) {
    host.preloadPicture(imagePath("pieceMask.png"), true);
    host.preloadPicture(imagePath("pieceMaskIndicator.png"), true);
  }
}

std::string GridPieceObject::imagePath(const std::string& relative) const {
  return host_.gameFolder() + "/images/" + relative;
}

GridPiecePtr GridPieceObject::createGridPiece(const Board& board, const std::optional<std::string>& pieceType,
                                              bool isMiddle, const DisplayObjectPtr& parent, int position, double cx,
                                              double cy, int col, int row, bool indicator) {
  const GridObjectKind style = settings_.gridObjectKind;
  auto piece = std::make_shared<GridPiece>();
  piece->id = position;
  piece->colPos = col;
  piece->rowPos = row;
  piece->pieceType = pieceType;
  piece->isMiddle = isMiddle;
  auto view = engine::newGroup();
  view->name = indicator ? "indicatorPiece_" + std::to_string(position) : "gridPiece_" + std::to_string(position);
  piece->view = view;

  if (style == GridObjectKind::Pies) {
    drawPieSlice(board, *piece, indicator);
    view->x = cx;
    view->y = cy;
  } else if (style == GridObjectKind::Rings) {
    drawRing(*piece);
    view->x = cx;
    view->y = cy;
  } else {
    // "squares" and "dotGrid": one cell of an S × S grid around the slot centre.
    drawCell(board, *piece);
    // Columns and rows count from 1. With size 90 and 9 pieces a cell is 30 by 30, and columns 1,
    // 2 and 3 land at cx - 30, cx and cx + 30. With 6 pieces there are two rows, each 45 high.
    const double cw = size_ / 3, ch = size_ / (amount_ / 3.0);
    view->x = cx + col * cw - size_ / 2 - cw / 2;
    view->y = cy + row * ch - size_ / 2 - ch / 2;
  }

  // The home position: GridInputManager tweens a refused or dropped piece back to these values, so
  // they must be taken after the placing above and hold in the parent given here.
  piece->startX = view->x;
  piece->startY = view->y;
  // Only slot pieces can be filled. Middle and indicator pieces leave isAvailable unset, which
  // isGridSpotAvailable reads as not available.
  if (!isMiddle && !indicator) {
    piece->isAvailable = true;
    view->extra["filled"] = false;
  }
  if (parent) parent->insert(view);
  return piece;
}

void GridPieceObject::drawPieSlice(const Board& board, GridPiece& piece, bool indicator) {
  // A picture cut to one slice by the mask, turned by 60 degrees per position.
  const auto& settings = settings_;
  const double S = size_;
  const auto& view = piece.view;
  DisplayObjectPtr picture;
  // The indicator is a plain disc of radius 0.45 S, a little smaller than the S / 2 of a full pie,
  // and needs no level icon.
  if (indicator) {
    picture = engine::newCircle(view, 0, 0, 0.45 * S);
    picture->fill = hexToRgb(settings.indicatorPieceColor.value_or("#000000")).toColor();
  } else if (board.isDailyPuzzle()) {
    picture = engine::newGroup(view);
    // The full-size disc lies behind the smaller icon, so a slice has colour out to its rim where
    // the icon does not reach.
    engine::newCircle(picture, 0, 0, S / 2)->fill =
        hexToRgb(settings.backgroundCircleColor.value_or("#ffffff")).toColor();
    engine::newImageRect(picture, imagePath("dailypuzzlesPies/" + board.levelIcon.value_or("") + ".png"), 0.7 * S,
                         0.7 * S);
  } else {
    picture = engine::newImageRect(view, imagePath("dailypuzzles/" + board.levelIcon.value_or("") + ".png"), S, S);
  }
  // The mask turns, not the picture, so the slices of one pie join into a single upright image.
  // Position 1 is cut at 60 degrees and position 6 at 360, which is the same as 0.
  picture->mask = engine::Mask{.image = imagePath(indicator ? "pieceMaskIndicator.png" : "pieceMask.png"),
                               .xScale = 0.1,
                               .yScale = 0.1,
                               .rotation = 60.0 * piece.id};
}

void GridPieceObject::drawRing(GridPiece& piece) {
  // Position 1 is the innermost ring; each is one step wider than the last.
  const auto& settings = settings_;
  // Rounded down to whole units: size 100 with 3 rings gives 16, so the radii are 16, 32 and 48. A
  // stroke of 14 then leaves a gap of 2 between neighbours.
  const double step = std::floor(size_ / 2 / amount_);
  auto ring = engine::newCircle(piece.view, 0, 0, step * piece.id);
  // A fully transparent fill with a stroke is also how fillGridPiece and emptyGridPiece recognise
  // a ring; with any opacity here they would colour the disc instead of the line.
  ring->fill = {0, 0, 0, 0};
  ring->strokeWidth = step - 2;
  const auto& colors = settings.gridRingColors;
  // Colours repeat from the start when there are more rings than colours: with 3 colours, ring 4
  // takes the first again.
  if (!colors.empty()) ring->stroke = colors[static_cast<size_t>(piece.id - 1) % colors.size()].toColor();
  piece.colorObject = ring;
}

void GridPieceObject::drawCell(const Board& board, GridPiece& piece) {
  const auto& settings = settings_;
  const auto& themes = *colorThemeManager_;
  const auto& view = piece.view;
  const double cw = size_ / 3, ch = size_ / (amount_ / 3.0);
  // Drawn 3 units smaller than the cell each way, which leaves the gap between neighbouring faces.
  const double iw = cw - 3, ih = ch - 3;
  const double radius = 0.1 * ih;
  // An invisible full cell keeps the cells' spacing in the bounds; lit rim and shadow raise the face.
  auto cell = engine::newRect(view, 0, 0, cw, ch);
  cell->alpha = 0;
  engine::newRoundedRect(view, 0, -1.5, iw, ih, radius)->fill = settings.highlightColor.toColor();
  engine::newRoundedRect(view, 0, 3, iw, ih, radius)->fill = settings.shadowColor.toColor();
  // A middle piece takes the colour of its type, a slot cell the empty colour; both are turned to
  // the board's theme.
  Rgb faceColor = piece.isMiddle ? themes.getColorFromHex(board, settings.pieceColor(piece.pieceType))
                                 : themes.getColorFromHex(board, settings.emptyGridObjectColor);
  auto face = engine::newRoundedRect(view, 0, 0, iw, ih - 1.5, radius);
  face->fill = faceColor.toColor();
  piece.colorObject = face;
  piece.objectColor = faceColor;
  // Lit while a dragged piece hovers over the cell.
  piece.highlightPiece = engine::newRoundedRect(view, 0, 0, iw, ih - 1.5, radius);
  piece.highlightPiece->alpha = 0;
}

bool GridPieceObject::isGridSpotAvailable(const Board&, const GridPiecePtr& piece) const {
  return piece && piece->isAvailable.value_or(false);
}

void GridPieceObject::fillGridPiece(Board& board, const GridPiecePtr& piece, const Rgb& color) {
  if (!piece || !board.isShown(piece->view)) return;
  if (piece->highlightPiece) piece->highlightPiece->alpha = 0;
  piece->fillColor = color;
  if (piece->colorObject) {
    // Rings show their colour in the stroke, everything else in the fill.
    if (piece->colorObject->strokeWidth > 0 && piece->colorObject->fill.a == 0)
      piece->colorObject->stroke = color.toColor();
    else piece->colorObject->fill = color.toColor();
  }
  piece->isAvailable = false;
  piece->view->extra["filled"] = true;
  // Outside the dot grid an empty piece is hidden by alpha and a filled one shown. For pie slices,
  // which have no colorObject, this is the whole visible change. Dot-grid cells keep their alpha
  // because their empty face stays in view.
  if (settings_.gridObjectKind != GridObjectKind::DotGrid) piece->view->alpha = 1;
}

void GridPieceObject::emptyGridPiece(Board& board, const GridPiecePtr& piece) {
  if (!piece || !board.isShown(piece->view)) return;
  const auto& settings = settings_;
  // The burst, added to the board above everything in it.
  if (piece->highlightPiece) piece->highlightPiece->alpha = 0;
  ExplosionOptions burst{.x = piece->view->x, .y = piece->view->y, .animationTime = 700};
  if (settings.gridObjectKind == GridObjectKind::Pies) {
    burst.inputSize = 8;
    burst.xOffset = 100;
    if (board.isDailyPuzzle()) burst.randomColor = true;
    else burst.color = Rgb{250, 200, 70};
  } else {
    // Cells and rings burst in the colour they were last filled with, so fillGridPiece has to
    // store it.
    burst.color = piece->fillColor;
  }
  gameUtils_->createExplosion(board.view, burst);
  // Back to the empty face.
  if (piece->colorObject) {
    // Turned by the board's theme as in drawCell, so an emptied cell matches those never filled.
    Rgb empty = colorThemeManager_->getColorFromHex(board, settings.emptyGridObjectColor);
    if (piece->colorObject->strokeWidth > 0 && piece->colorObject->fill.a == 0)
      piece->colorObject->stroke = empty.toColor();
    else piece->colorObject->fill = empty.toColor();
  }
  piece->isAvailable = true;
  piece->view->extra["filled"] = false;
  // Counterpart of the alpha change in fillGridPiece; the two must keep the same exception for the
  // dot grid.
  if (settings.gridObjectKind != GridObjectKind::DotGrid) piece->view->alpha = 0;
}

void GridPieceObject::link() { resolve(colorThemeManager_, gameUtils_); }

}  // namespace quorrel
