/*
 * Carries the middle piece into a side slot, or back home, and passes a finished placement on to
 * the round. canPlaceGridObject is the fit test; placeGridObject does not repeat it, so it has to
 * be asked first. A drop with positions fills the slot at once, while a tap flies the grid pieces
 * and fills from the flight's timer; both end in completePlacement. A refusal or a drag home only
 * moves views and leaves the slot's state alone. Touch is blocked under a separate label for each
 * kind of movement.
 */
#include "games/quorrel/classes/gridInputManager.h"

#include <string>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

namespace {

// Where an object's position lies in the coordinates of `space` (a group, or the content area
// when null).
engine::Point positionIn(const engine::DisplayObject& object, const engine::DisplayObject* space) {
  engine::Point p{object.x, object.y};
  // Going through content coordinates lets objects in differently placed groups be compared.
  // Without a parent, x and y are taken as content coordinates already.
  if (const engine::DisplayObject* parent = object.parent()) p = parent->localToContent(p.x, p.y);
  return space ? space->contentToLocal(p.x, p.y) : p;
}

}  // namespace

bool GridInputManager::canPlaceGridObject(const Board& board, const MiddleGridObject& piece,
                                          const SideGridObject& slot) const {
  std::vector<bool> free = sideGridObjectManager_->getFreePositionsInSideGridObject(board, slot);
  for (int position : piece.filledGridPositions) {
    // Positions count from 1 and the vector from 0, so position 3 reads free[2]. A number outside
    // the slot refuses the piece instead of reading past the end; an empty pattern fits.
    if (position < 1 || position > static_cast<int>(free.size()) || !free[position - 1]) return false;
  }
  return true;
}

void GridInputManager::placeGridObject(Board& board, const MiddleGridObjectPtr& piece, const SideGridObjectPtr& slot,
                                       const std::optional<PiecePattern>& positions) {
  if (!piece || !slot) return;
  host_.display().disableTouch("pieceInput");
  // A copy, because the tap flight uses the pattern after this call has returned.
  const PiecePattern filled = positions ? *positions : piece->filledGridPositions;

  if (positions) {
    // The round this placement ends may let the board go; it stays alive until the event is out.
    BoardPtr keep = board.shared_from_this();
    completePlacement(board, piece, slot, filled);
    gameEvent_->dispatch("placePiece", keep);
    return;
  }

  // The flown grid pieces travel in a group of their own on top of the board, above the slots,
  // the score bar and any burst; the group goes when the flight ends, and from then on the
  // slot's own grid pieces show the slices.
  auto flight = engine::newGroup();
  flight->name = "flyingGridPieces";
  board.view->insert(flight);
  for (const auto& gp : piece->gridPieces) {
    // Must be worked out before the insert below: once the view has a new parent, its old place on
    // screen can no longer be read from its x and y.
    const engine::Point p = positionIn(*gp->view, flight.get());
    flight->insert(gp->view);
    gp->view->x = p.x;
    gp->view->y = p.y;
  }

  // The board and the flight group may go away during the 350 ms flight, so the callback holds
  // them weakly. The piece and slot are held strongly and stay valid for it.
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  std::weak_ptr<engine::DisplayObject> weakFlight = flight;
  flyGridPieces(board, *piece, *slot, false, [this, weakBoard, weakFlight, piece, slot, filled]() {
    if (auto group = weakFlight.lock()) group->removeSelf();
    auto b = weakBoard.lock();
    // With the board gone or hidden nothing is filled and no event is sent, but the touch block
    // still has to be lifted.
    if (!b || !b->isShown()) {
      host_.display().enableTouch("pieceInput", 10);
      return;
    }
    gameEvent_->dispatch("placePiece", b);
    completePlacement(*b, piece, slot, filled);
  });
}

void GridInputManager::completePlacement(Board& board, const MiddleGridObjectPtr& piece, const SideGridObjectPtr& slot,
                                         const PiecePattern& positions) {
  auto& pieces = *gridPieceObject_;
  int count = 0;
  for (int position : positions) {
    GridPiecePtr target = slot->pieceAt(position);
    // Positions the slot does not have are skipped and earn nothing: if pattern 2, 5 meets a slot
    // without a 5, count is 1.
    if (!target) continue;
    pieces.fillGridPiece(board, target, piece->objectColor);
    ++count;
  }
  // The slot is filled before this, so scoring and the end of the round both find the new slices
  // in place.
  levelScoreManager_->addRoundPointsPerSideGridObject(board, slot.get(), count, "placeGridObject");
  boardManager_->endRound(board, piece, slot, count);
  host_.display().enableTouch("pieceInput", 10);
}

void GridInputManager::cannotPlaceGridObjectAnimation(Board& board, const MiddleGridObjectPtr& piece,
                                                      const SideGridObjectPtr& slot) {
  if (!piece || !slot) return;
  host_.display().disableTouch("pieceInputWrong");
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  flyGridPieces(board, *piece, *slot, true, [this, weakBoard]() {
    // The return flight is still under way; the player may tap again already.
    host_.display().enableTouch("pieceInputWrong", 10);
    gameEvent_->dispatch("releasePiece", weakBoard.lock());
  });
}

void GridInputManager::sendPieceHome(Board& board, const MiddleGridObject& piece) {
  auto& tnt = host_.registry();
  host_.display().disableTouch("dragPieceBack");
  for (const auto& gp : piece.gridPieces) {
    tnt.newTransition("gridPieceAniBack", gp->view,
                      {.time = kDragBackTime,
                       .easing = engine::Easing::OutBack,
                       .to = {{engine::Prop::X, gp->startX}, {engine::Prop::Y, gp->startY}}});
  }
  // Lasts as long as the tweens above, so touch returns only about when the pieces are home.
  tnt.newTimer("dragPieceBackTimer", kDragBackTime, [this]() { host_.display().enableTouch("dragPieceBack", 10); });
  gameEvent_->dispatch("releasePiece", board.shared_from_this());
}

void GridInputManager::flyGridPieces(Board&, const MiddleGridObject& piece, const SideGridObject& slot, bool refusal,
                                     std::function<void()> done) {
  auto& tnt = host_.registry();
  const bool turn = settings_.gridObjectKind == GridObjectKind::Rings;
  const double outward = refusal ? kRefuseTime : kPlaceTime;

  int k = 0;
  for (const auto& gp : piece.gridPieces) {
    ++k;
    // Pieces pair up by position number, not by list order. One without a counterpart stays where
    // it is.
    GridPiecePtr target = slot.pieceAt(gp->id);
    if (!target || !gp->view) continue;
    const std::string n = std::to_string(k);
    // The target is expressed in the coordinates of the view's present parent, which is the flight
    // group for a tap and the piece's own group for a refusal.
    const engine::Point to = positionIn(*target->view, gp->view->parent());

    std::vector<engine::PropTarget> props = {{engine::Prop::X, to.x}, {engine::Prop::Y, to.y}};
    if (turn) {
      // Facing is worked out between the two positions in one coordinate space.
      engine::DisplayObject from(engine::DisplayObject::Kind::Group), towards(engine::DisplayObject::Kind::Group);
      from.x = gp->view->x;
      from.y = gp->view->y;
      towards.x = to.x;
      towards.y = to.y;
      props.push_back({engine::Prop::Rotation, shell::GameLayout::angleBetweenObjects(from, towards)});
    }
    tnt.newTransition("animateGridPieceToTarget_" + n, gp->view,
                      {.time = outward, .easing = engine::Easing::OutBack, .to = props});
    // Any enlargement is undone in the middle of the flight: for a placement from 105 to 210 ms of
    // 350, for a refusal from 75 to 150 ms of 250.
    tnt.newTransition("animateGridPieceToTargetDown_" + n, gp->view,
                      {.time = 0.3 * outward,
                       .delay = 0.3 * outward,
                       .easing = engine::Easing::OutQuad,
                       .to = {{engine::Prop::XScale, 1}, {engine::Prop::YScale, 1}}});
    if (refusal) {
      // Starts when the outward flight ends, so a refused piece is home after 250 + 187 = 437 ms.
      tnt.newTransition(
          "animateGridPieceBack_" + n, gp->view,
          {.time = kReturnTime,
           .delay = outward,
           .easing = engine::Easing::OutBack,
           .to = {{engine::Prop::X, gp->startX}, {engine::Prop::Y, gp->startY}, {engine::Prop::Rotation, 0}}});
    }
  }
  // One timer for the whole piece, started even when no grid piece could fly, so the caller's
  // follow-up does not depend on a tween.
  tnt.newTimer("animateGridPieceToTargetTimer", outward, std::move(done));
}

void GridInputManager::link() {
  resolve(sideGridObjectManager_, gridPieceObject_, gameEvent_, levelScoreManager_, boardManager_);
}

}  // namespace quorrel
