/*
 * Builds a board out of display layers, plane, shooter, touch surface and HUD, then takes it
 * through start, death and removal. createBoard leaves the board inactive unless it continues an
 * earlier game, and start and die both test isActive, so a repeated call does nothing. die settles
 * the score at once but leaves the "die" event and cleanBoard to a timer. liveBoards_ shares
 * ownership of each record, which lets the weak pointers held by timers and bullets still find a
 * board that is on display.
 */
#include "games/skarrow/boardManager.h"

#include "games/skarrow/backgroundManager.h"
#include "games/skarrow/gameEvent.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/hudManager.h"
#include "games/skarrow/levelManager.h"
#include "games/skarrow/listenerManager.h"
#include "games/skarrow/objectCleaner.h"
#include "games/skarrow/planeObject.h"
#include "games/skarrow/playerController.h"
#include "games/skarrow/scoreManager.h"
#include "games/skarrow/shooterObject.h"
#include "games/skarrow/speedManager.h"

namespace skarrow {

// A missing count is treated as due. With the default limit of 7, players with 0 to 6 recorded
// starts get the tutorial and those with 7 do not. forceTutorial has an effect only together with
// debugMode.
bool BoardManager::tutorialDue() const {
  const auto& s = settings_;
  if (s.debugMode && s.forceTutorial) return true;
  std::optional<double> starts = host_.userInfo().getNumber("gameStarts");
  return !starts || *starts < s.timesToShowTutorial;
}

BoardPtr BoardManager::createBoard(const shell::ScreenParams& options) {
  const auto& s = settings_;
  const auto& vu = host_.layout();
  auto& events = *gameEvent_;
  auto& bg = *backgroundManager_;

  // A board's record lives as long as its group is shown, whoever made it.
  std::erase_if(liveBoards_, [](const BoardPtr& b) { return !b->exists(); });
  // The record must be owned by a shared_ptr because die calls weak_from_this on it. A removed
  // board's record stays in liveBoards_ until the next createBoard sweeps it out.
  auto board = std::make_shared<Board>();
  liveBoards_.push_back(board);
  board->groupObject = engine::newGroup(host_.stage());
  board->groupObject->name = "board";
  board->isActive = false;
  events.dispatchGame("create", board.get());

  // Stays empty unless a score object names a level. Continuing with a score object restores
  // level, score and, if it has one, the level file; continuing with a bare score restores the
  // score alone.
  std::optional<int> startLevel;
  if (options.isRestart == true) {
    board->isRestart = true;
    events.dispatchGame("restart", board.get());
    if (options.scoreObject) {
      startLevel = options.scoreObject->level;
      if (!options.scoreObject->levelFile.empty()) board->firstLevelFile = options.scoreObject->levelFile;
      board->startScore = options.scoreObject->score;
    } else if (options.score) {
      board->startScore = *options.score;
    }
  } else if (tutorialDue()) {
    board->showsTutorial = true;
    if (!s.tutorialLevels.empty()) {
      // The draw counts from 1 and the vector from 0: with six files, a draw of 6 takes index 5.
      // The empty list is excluded above, since it would leave no valid range.
      auto i = host_.random().range(1, static_cast<int64_t>(s.tutorialLevels.size()));
      board->firstLevelFile = s.tutorialLevels[static_cast<size_t>(i - 1)];
    }
  }
  // The board stores 0 for "no level given", while createLevelManager below receives the optional
  // itself and can tell the two apart.
  board->startLevel = startLevel.value_or(0);

  board->firstBackground =
      engine::newRect(board->groupObject, vu.centerX(), vu.centerY(), 2 * vu.screenWidth(), 2 * vu.screenHeight());
  board->firstBackground->name = "firstBackground";
  host_.layout().fillScreenKept(board->firstBackground, 2);
  const auto startColor = bg.getBackgroundColor(0, s.startColor);
  board->firstBackground->fill = {static_cast<float>(startColor[0]), static_cast<float>(startColor[1]),
                                  static_cast<float>(startColor[2]), 1};
  board->background = engine::newGroup(board->groupObject);
  board->background->name = "background";
  board->speedLines = bg.createSpeedLines(*board);
  board->physicsGroup = engine::newGroup(board->groupObject);
  board->physicsGroup->name = "physicsGroup";
  board->boardLevelManager = levelManager_->createLevelManager(*board, startLevel, board->firstLevelFile);
  // The next three calls depend on this order: the shooter needs the plane, and the player
  // controller needs both.
  auto plane = planeObject_->createPlane(*board);
  plane->group->x = vu.centerX();
  plane->group->y = vu.centerY() + 200;
  board->shooter = shooterObject_->createShooter(*board, plane);
  board->touchSurface = playerController_->createPlayerController(*board, plane, board->shooter);
  objectCleaner_->createObjectCleaner(*board);
  board->hud = hudManager_->createHud(*board);
  // The HUD is built invisible and stays so until start calls its show.
  board->hud->group->alpha = 0;

  if (s.smallMode) {
    // Development: the whole board small, to watch what happens outside the screen.
    board->groupObject->xScale = board->groupObject->yScale = 0.4;
    // The offset keeps the shrunken board centred: with centerX at 160, the middle lands at 96 +
    // 0.4 * 160 = 160. The red frame sits inside the scaled group, so it marks the real screen
    // edges at the same scale.
    board->groupObject->x = vu.centerX() * 0.6;
    board->groupObject->y = vu.centerY() * 0.6;
    auto frame = engine::newRect(board->groupObject, vu.centerX(), vu.centerY(), vu.screenWidth(), vu.screenHeight());
    frame->fill = {0, 0, 0, 0};
    frame->stroke = {1, 0, 0, 1};
    frame->strokeWidth = 4;
  }

  // Running this before the tutorial exists loses nothing, because showsTutorial is set only on
  // boards that are not restarts. A fresh board gets its tutorial here and shows it when start is
  // called later.
  if (board->isRestart) start(*board, board->startScore);
  if (board->showsTutorial) board->tutorial = bg.createTutorial(*board);
  return board;
}

// Does nothing on a board that already runs or was removed, so a general start call after a
// restart cannot count the game twice or reset its score. isActive is set first, so everything
// called below already sees a running board.
void BoardManager::start(Board& board, double startScore) {
  if (board.isActive || board.removed) return;
  board.isActive = true;
  if (board.plane)
    planeObject_->animatePlane(board, *board.plane, "start", speedManager_->getTransitionSpeed() * 0.075);
  gameEvent_->dispatchGame("start", &board);
  scoreManager_->startScoreKeeping(board, startScore);
  levelManager_->startLevelManager(board);
  if (board.hud) board.hud->show();
  if (board.tutorial && board.tutorial->show) board.tutorial->show();
}

// The isActive test lets only the first deadly hit count. Score and play time are read while the
// board is still active, and the play time is copied into the score object, so the later "die"
// event reports the moment of death and not the end of the animation.
void BoardManager::die(Board& board, Plane& plane) {
  if (!board.isActive) return;
  auto& scores = *scoreManager_;
  board.finalScore = scores.getCurrentScore(board);
  const double playTime = scores.getPlayTime(board);
  board.isActive = false;
  shell::ScoreObject score = scores.getScoreObject(board);
  score.finalPlaytime = playTime;
  host_.log("game", "Game over!");
  host_.log("game", "Score", score.score, "Level", score.level);

  planeObject_->animatePlane(board, plane, "die");
  gameEvent_->dispatchGame("dieAnimation", &board, &score);

  // The timer must not keep the board alive, so it holds a weak pointer and its own copy of the
  // score. If the board is gone by then, the event still goes out with a null board and the score
  // alone. cleanBoard comes last because the "die" event captures the screen, which should still
  // show the board.
  std::weak_ptr<Board> weakBoard = board.weak_from_this();
  const double t = speedManager_->getTransitionSpeed(settings_.deathAnimationTime);
  host_.registry().newTimer("dieTimer", t, [this, weakBoard, score] {
    listenerManager_->removeAllRunTimeListeners();
    auto b = weakBoard.lock();
    gameEvent_->dispatchGame("die", b.get(), &score);
    if (b) cleanBoard(*b);
  });
}

void BoardManager::insertObject(Board& board, const engine::DisplayObjectPtr& object) {
  if (board.groupObject && object) board.groupObject->insert(object);
}

// Sets both flags before the group goes, so a later start or die on this record returns at once.
void BoardManager::cleanBoard(Board& board) {
  board.removed = true;
  board.isActive = false;
  if (board.groupObject) board.groupObject->removeSelf();
}

void BoardManager::link() {
  resolve(gameEvent_, backgroundManager_, levelManager_, planeObject_, shooterObject_, playerController_,
          objectCleaner_, hudManager_, speedManager_, scoreManager_, listenerManager_);
}

}  // namespace skarrow
