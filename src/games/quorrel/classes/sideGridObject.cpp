/*
 * Places the side slots in a ring around the centre, draws them, and empties them for round
 * points. The slots are made first and then linked to their neighbours, since a neighbour is found
 * by id in the finished list. Whether a cell is free is asked of the grid piece module each time,
 * and the full test is built on those answers. The two emptying methods credit points slot by slot
 * and return their counts; deciding that a slot is full is left to the caller.
 */
#include "games/quorrel/classes/sideGridObject.h"

#include <cmath>
#include <numbers>

#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

SideGridObjectManager::SideGridObjectManager(shell::GameHost& host) : PackageModule(host) {
  const auto& settings = settings_;
  size_ = settings.gridObjectSize;
  amount_ = settings.sideGridObjectsAmount;
  pieces_ = settings.gridPieceAmount;
  // Without a factor in the settings, a size of 100 puts the slot centres 115 from the middle.
  radius_ = size_ * settings.radiusOffsetFactor.value_or(1.15);
}

engine::Point SideGridObjectManager::slotCentre(int id) const {
  // Three half-turns (to five places) put slot n straight left of the centre; ids run clockwise.
  const double angle = id * 2 * std::numbers::pi / amount_ + 9.42478;
  const double centreX = engine::ScreenMetrics::kContentWidth / 2;
  const double centreY = settings_.gameBoardCenterY;
  // With six slots, slot 3 has half a turn plus the offset and lies to the right. The offset is a
  // hair above three half-turns, and floor makes that count: for radius 115 and centre 160 the sum
  // falls just short of 275 and gives 274. A more exact constant could move slots by one unit.
  return {std::floor(radius_ * std::cos(angle) + centreX), std::floor(radius_ * std::sin(angle) + centreY)};
}

std::vector<SideGridObjectPtr> SideGridObjectManager::createAllSideGridObjects(Board& board) {
  std::vector<SideGridObjectPtr> slots;
  for (int id = 1; id <= amount_; ++id) slots.push_back(createSideGridObject(board, id));
  for (const auto& slot : slots) {
    // An empty list makes getNeighborsOfGridObject work from the ids instead of returning stored
    // links. It hands back a separate vector, so appending inside the loop is harmless. The links
    // are weak, so adjoining slots don't keep each other alive.
    slot->neighbors.clear();
    for (const auto& n : getNeighborsOfGridObject(board, *slot, slots)) slot->neighbors.push_back(n);
  }
  return slots;
}

SideGridObjectPtr SideGridObjectManager::createSideGridObject(Board& board, int id) {
  const auto& settings = settings_;
  auto& pieces = *gridPieceObject_;
  const GridObjectKind style = settings.gridObjectKind;
  const engine::Point c = slotCentre(id);

  auto slot = std::make_shared<SideGridObject>();
  slot->startX = c.x;
  slot->startY = c.y;
  slot->view = engine::newGroup();
  slot->view->name = "sideGridObject_" + std::to_string(id);

  // The disc of an empty slot (or an invisible square).
  if (style == GridObjectKind::Rings || style == GridObjectKind::Pies) {
    auto disc = engine::newCircle(slot->view, c.x, c.y, size_ / 2);
    disc->fill = {1, 1, 1, 0.25f};
  } else {
    auto square = engine::newRect(slot->view, c.x, c.y, size_, size_);
    square->alpha = 0;
    // Lets the invisible square still receive touches.
    square->isHitTestable = true;
  }
  // The faint marks of the six empty places.
  if (style == GridObjectKind::Pies) {
    // The marks are not added to gridPieces, so they play no part in the free and full tests.
    for (int position = 1; position <= 6; ++position) {
      auto mark = pieces.createGridPiece(board, std::nullopt, false, slot->view, position, c.x, c.y,
                                         (position - 1) % 3 + 1, (position - 1) / 3 + 1, true);
      mark->view->alpha = 0.1;
    }
  }
  // The grid pieces.
  const bool showGrid = settings.showGrid.value_or(false);
  for (int position = 1; position <= pieces_; ++position) {
    auto piece = pieces.createGridPiece(board, std::nullopt, false, slot->view, position, c.x, c.y,
                                        (position - 1) % 3 + 1, (position - 1) / 3 + 1, false);
    // Hidden cells are still created: gridPieces must hold every position in order, because
    // callers read index 0 as position 1.
    piece->view->alpha = showGrid ? 1 : 0;
    slot->gridPieces.push_back(piece);
  }
  // The tap listener, then into the board.
  if (!settings.isDragMechanic.value_or(false)) gridTouchManager_->addSideGridObjectTouchListener(board, slot);
  boardManager_->insertObject(board, slot->view);
  // Set after the listener is attached and the view inserted, so neither call can read the final
  // id while it runs.
  slot->id = id;
  return slot;
}

std::vector<SideGridObjectPtr> SideGridObjectManager::getNeighborsOfGridObject(
    const Board&, const SideGridObject& slot, const std::vector<SideGridObjectPtr>& all) const {
  std::vector<SideGridObjectPtr> result;
  // Stored links win and `all` is then ignored; slots that no longer exist drop out.
  if (!slot.neighbors.empty()) {
    for (const auto& weak : slot.neighbors)
      if (auto n = weak.lock()) result.push_back(n);
    return result;
  }
  const int n = static_cast<int>(all.size());
  if (n == 0 || slot.id < 1) return result;
  // The ring wraps: of six slots, slot 1 gets 6 and 2, and slot 6 gets 5 and 1. `all` must be in
  // id order, as ids are used as indexes. With two slots the other one is listed twice.
  int previous = slot.id == 1 ? n : slot.id - 1;
  int next = slot.id == n ? 1 : slot.id + 1;
  if (previous <= n) result.push_back(all[previous - 1]);
  if (next <= n) result.push_back(all[next - 1]);
  return result;
}

std::vector<bool> SideGridObjectManager::getFreePositionsInSideGridObject(const Board& board,
                                                                          const SideGridObject& slot) const {
  const auto& pieces = *gridPieceObject_;
  std::vector<bool> free;
  free.reserve(slot.gridPieces.size());
  for (const auto& piece : slot.gridPieces) free.push_back(pieces.isGridSpotAvailable(board, piece));
  return free;
}

// A slot without grid pieces counts as full.
bool SideGridObjectManager::isGridSideObjectFull(const Board& board, const SideGridObject& slot) const {
  for (bool free : getFreePositionsInSideGridObject(board, slot))
    if (free) return false;
  return true;
}

int SideGridObjectManager::emptySideGridObject(Board& board, const SideGridObjectPtr& slot) {
  // Dispatched before the cells are emptied, so a handler run by the dispatch finds the slot still
  // filled.
  gameEvent_->dispatch("emptiedSideGridObject", board.shared_from_this());
  auto& pieces = *gridPieceObject_;
  int count = 0;
  // Availability is not checked, so the count equals the number of cells; call this for a full
  // slot, or free cells earn points too.
  for (const auto& piece : slot->gridPieces) {
    pieces.emptyGridPiece(board, piece);
    ++count;
  }
  levelScoreManager_->addRoundPointsPerSideGridObject(board, slot.get(), count, "emptySideGridObject");
  host_.log("game", "points from from emptying", count);
  return count;
}

int SideGridObjectManager::clearNeighbors(Board& board, const SideGridObjectPtr& slot,
                                          const std::vector<SideGridObjectPtr>& all) {
  auto neighbors = getNeighborsOfGridObject(board, *slot, all);
  gameEvent_->dispatch("clearNeighbors", board.shared_from_this());
  auto& pieces = *gridPieceObject_;
  auto& scores = *levelScoreManager_;
  int total = 0;
  for (const auto& neighbor : neighbors) {
    int count = 0;
    for (const auto& piece : neighbor->gridPieces) {
      // Free cells earn nothing. Neighbours with 2 and 0 filled cells credit 2 to the first, make
      // no entry for the second and return 2.
      if (pieces.isGridSpotAvailable(board, piece)) continue;
      pieces.emptyGridPiece(board, piece);
      ++count;
    }
    if (count > 0) scores.addRoundPointsPerSideGridObject(board, neighbor.get(), count, "clearNeighbors");
    total += count;
  }
  host_.log("game", "points from neighbours", total);
  return total;
}

void SideGridObjectManager::link() {
  resolve(gridPieceObject_, gridTouchManager_, boardManager_, gameEvent_, levelScoreManager_);
}

}  // namespace quorrel
