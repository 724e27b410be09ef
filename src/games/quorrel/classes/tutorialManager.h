// The first-start tutorial: a pointing hand over the board for the first two rounds of a board
// built with isTutorial. In "pies" the hand taps the slot to use; in "dotGrid" it drags a faint
// copy of the piece there. The level itself is an ordinary level.
#pragma once

#include <vector>

#include "games/quorrel/board.h"
#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

class MiddleGridObjectManager;

class TutorialManager : public PackageModule {
 public:
  static constexpr const char* kName = "classes.tutorialManager";
  using PackageModule::PackageModule;

  static constexpr int kSlides = 2;
  // Where the hand points when the planned slot does not exist.
  static constexpr double kFallbackX = 100, kFallbackY = 100;

  // The time unit of the hand's animations: 450 ms in "dotGrid", 700 ms elsewhere.
  double timeUnit() const;
  // The side slot the hand points at on a slide (1 or 2).
  int targetSlotId(int slide) const;

  // Gives a tutorial board the group its slides go into, before the first slide.
  void setUpTutorial(Board& board);
  // Removes the slide on show and shows the next one, for the first two rounds only.
  void triggerNewTutorialSlide(Board& board, const MiddleGridObjectPtr& piece,
                               const std::vector<SideGridObjectPtr>& slots);
  void showTutorialSlide(Board& board, int slide, const MiddleGridObjectPtr& piece,
                         const std::vector<SideGridObjectPtr>& slots);
  // Fades the slide on show out; its loop goes on unseen until the next round removes it.
  void triggerAnimateOutTutorialSlide(Board& board);
  void removeTutorialSlide(Board& board);

 private:
  struct Loop;
  void runTapLoop(const std::shared_ptr<Loop>& loop);
  void runDragLoop(const std::shared_ptr<Loop>& loop);
  void tapPulse(const std::shared_ptr<Loop>& loop, int pulse);

 private:
  void link() override;
  games::ModuleRef<MiddleGridObjectManager> middleGridObjectManager_;
};

}  // namespace quorrel
