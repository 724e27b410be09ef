#include "games/quorrel/board.h"

namespace quorrel {

bool Board::isShown() const {
  if (!view || removed) return false;
  const engine::DisplayObject* root = view.get();
  while (root->parent()) root = root->parent();
  // Not yet inserted anywhere: the board is still being made and started.
  return root == view.get() || root->isStageRoot();
}

bool Board::isShown(const engine::DisplayObject* object) const {
  if (!object) return false;
  const engine::DisplayObject* root = object;
  while (root->parent()) {
    if (root == view.get()) return isShown();
    root = root->parent();
  }
  if (root == view.get()) return isShown();
  return root->isStageRoot();
}

bool Board::isShown(const DisplayObjectPtr& object) const { return isShown(object.get()); }

}  // namespace quorrel
