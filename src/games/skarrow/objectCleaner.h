// The per-frame cleaner: removes obstacles, blocks and bullets that have left the screen, runs
// the delayed behaviours' checkers, and turns bullets above the screen into sensors.
#pragma once

#include <vector>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

class ListenerManager;
class LevelBlock;

class ObjectCleaner : public PackageModule {
 public:
  static constexpr const char* kName = "objectCleaner";
  // The screen's edges are fixed here.
  explicit ObjectCleaner(shell::GameHost& host);

  // Registers the frame listener "cleanBoardOffScreenObjects".
  void createObjectCleaner(Board& board);
  void deleteOffScreenObjects(Board& board);
  bool checkIfIsOnScreen(const engine::DisplayObject& object) const;
  bool checkIfIsOnTopOfScreen(const engine::DisplayObject& object) const;
  // A bullet far above the screen, or one above it that has stopped and has no gravity to bring
  // it back, never comes back into view: it is freed.
  bool bulletIsGoneAbove(const Bullet& bullet) const;
  // How far above the top edge a bullet counts as gone, in screen heights.
  static constexpr double kGoneAboveScreens = 1;
  template <typename T>
  void removeObject(const T& object, std::vector<T>& list, size_t index) {
    object->removed = true;
    if (object->group) object->group->removeSelf();
    if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  }

  double left = 0, right = 0, top = 0, bottom = 0;

 private:
  void link() override;
  games::ModuleRef<ListenerManager> listenerManager_;
  games::ModuleRef<LevelBlock> levelBlock_;
};

}  // namespace skarrow
