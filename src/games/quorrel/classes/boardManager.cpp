#include "games/quorrel/classes/boardManager.h"

#include "games/quorrel/classes/gameOverlayEffects.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "games/quorrel/classes/tutorialManager.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameSettings.h"

namespace quorrel {

BoardPtr BoardManager::createBoard(std::optional<int> levelId, const shell::ScreenParams& options) {
  const auto& settings = settings_;
  auto& events = *gameEvent_;

  // The group and its background.
  auto board = std::make_shared<Board>();
  board->view = engine::newGroup();
  board->view->name = "board";
  std::weak_ptr<Board> weak = board;
  board->view->onRemoved = [weak]() {
    if (auto b = weak.lock()) b->removed = true;
  };
  auto background =
      engine::newRect(board->view, engine::ScreenMetrics::kContentWidth / 2, engine::ScreenMetrics::kContentHeight / 2,
                      host_.layout().screenWidth(), host_.layout().screenHeight());
  background->fill = hexToRgb(settings.backgroundColor).toColor();
  host_.layout().fillScreenKept(background);
  board->isActive = false;

  // Options.
  board->isTutorial = options.isTutorial == true;
  int id = options.levelId ? *options.levelId : levelId.value_or(1);
  board->isDailyPuzzleValue = options.isDailyPuzzle;
  const bool daily = options.isDailyPuzzle.value_or(false);
  board->levelType = daily ? "dailyPuzzle" : "regular";
  board->levelMechanic = daily ? "collectBlockBreaks" : "regular";
  board->levelIdValue = id;
  board->themeId = id;

  // 3, 4.
  host_.log("game", "board level id", id, "startScore", options.startScore, "levelMechanic", board->levelMechanic);
  if (options.isRestart == true) {
    board->isRestart = true;
    events.dispatch("restart", board);
  }

  // The level's setup.
  auto& scores = *levelScoreManager_;
  LevelEntry setup = scores.getLevelSetup(*board, id, board->levelMechanic);
  board->levelIcon = setup.levelIcon;
  board->targetPoints = setup.targetPoints.value_or(0);
  board->pieceOdds = setup.pieceOdds.value_or(std::map<std::string, int>{});

  // The content and its side slots.
  board->contentGroup = engine::newGroup(board->view);
  board->contentGroup->name = "contentGroup";
  board->sideGridObjects = sideGridObjectManager_->createAllSideGridObjects(*board);
  middleGridObjectManager_->foreseePieces(*board);

  // The score bar in its own group above the content.
  board->scoreBarGroup = engine::newGroup(board->view);
  board->scoreBarGroup->name = "scoreBarGroup";
  board->scoreBar = scores.createScoreBar(*board, board->scoreBarGroup, board->targetPoints, options.startScore,
                                          board->levelMechanic);

  // 9, 10.
  if (board->isTutorial == true) {
    tutorialManager_->setUpTutorial(*board);
  }
  events.dispatch("create", board);
  return board;
}

void BoardManager::start(Board& board) {
  board.isActive = true;
  gameEvent_->dispatch("start", board.shared_from_this());
  newRound(board, true);
}

void BoardManager::newRound(Board& board, bool firstRound) {
  if (!board.isShown() || !board.isActive) return;
  if (!firstRound) gameEvent_->dispatch("newRound", board.shared_from_this());
  auto& middle = *middleGridObjectManager_;
  middle.getNewMiddleGridObject(board);
  if (board.isActive) middle.getNewMiddleGridNextPieceObject(board);
  if (board.isTutorial == true) {
    tutorialManager_->triggerNewTutorialSlide(board, board.currentMiddleGridObject, board.sideGridObjects);
  }
}

void BoardManager::endRound(Board& board, const MiddleGridObjectPtr&, const SideGridObjectPtr& slot,
                            std::optional<double> placedPoints) {
  auto& events = *gameEvent_;
  auto& slots = *sideGridObjectManager_;
  auto& scores = *levelScoreManager_;
  events.dispatch("endRound", board.shared_from_this());
  host_.log("game", "points from from placing", placedPoints);

  // A full slot is emptied and its neighbours cleared.
  const bool full = slot && slots.isGridSideObjectFull(board, *slot);
  int bonus = 0;
  if (full) {
    bonus += slots.emptySideGridObject(board, slot);
    bonus += slots.clearNeighbors(board, slot, board.sideGridObjects);
  }

  // The round's points.
  double points = 0;
  if (board.levelMechanic == "collectBlockBreaks") points = full ? 1 : 0;
  else points = placedPoints.value_or(0) + bonus;
  host_.log("game", "totalPointsToGet", points);
  if (points > 0) scores.incrementScore(board, board.scoreBar, points);

  // The floating numbers. A daily puzzle shows them only for a slot that became full, and
  // until then the round points map goes on adding up.
  if (board.levelMechanic == "collectBlockBreaks") {
    if (full) scores.showRoundPointsPerSideGridObject(board, RoundPointsMap{{std::to_string(slot->id), 1}});
  } else {
    scores.showRoundPointsPerSideGridObject(board);
  }

  // 7.
  if (scores.checkIfGameIsWon(board)) win(board);
  else newRound(board, false);
}

void BoardManager::win(Board& board) {
  board.isActive = false;
  std::weak_ptr<Board> weak = board.shared_from_this();
  gameOverlayEffects_->showGameOverlay(board, "win", [this, weak]() {
    auto b = weak.lock();
    if (!b) return;
    if (b->isDailyPuzzle()) gameEvent_->dispatch("completedDailyPuzzle", b);
    gameEvent_->dispatch("win", b);
  });
  gameEvent_->dispatch("winAnimation", board.shared_from_this());
}

void BoardManager::die(Board& board) {
  board.isActive = false;
  std::weak_ptr<Board> weak = board.shared_from_this();
  gameOverlayEffects_->showGameOverlay(board, "die", [this, weak]() {
    if (auto b = weak.lock()) gameEvent_->dispatch("die", b);
  });
  gameEvent_->dispatch("dieAnimation", board.shared_from_this());
}

void BoardManager::insertObject(Board& board, const DisplayObjectPtr& object) {
  if (!object || !board.isShown() || !board.isShown(board.contentGroup)) return;
  board.contentGroup->insert(object);
}

void BoardManager::link() {
  resolve(gameEvent_, levelScoreManager_, sideGridObjectManager_, middleGridObjectManager_, gameOverlayEffects_,
          tutorialManager_);
}

}  // namespace quorrel
