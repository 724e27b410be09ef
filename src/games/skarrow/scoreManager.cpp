/*
 * Works out score and play time from the clock whenever asked, so nothing has to be counted per
 * frame; startScoreKeeping must have set the start first.
 */
#include "games/skarrow/scoreManager.h"

#include <cmath>

namespace skarrow {

void ScoreManager::startScoreKeeping(Board& board, double startScore) {
  board.scoreStartMs = host_.now();
  board.scoreStartValue = startScore;
}

double ScoreManager::getCurrentScore(const Board& board) const {
  // Tested before isActive, so a finished board still reports its result instead of 0.
  if (board.finalScore) return *board.finalScore;
  if (!board.isActive) return 0;
  // With a start score of 5, 2350 ms give 23 + 5 = 28.
  return std::floor((host_.now() - board.scoreStartMs) / 100) + board.scoreStartValue;
}

double ScoreManager::getPlayTime(const Board& board) const {
  return board.isActive ? host_.now() - board.scoreStartMs : 0;
}

shell::ScoreObject ScoreManager::getScoreObject(const Board& board) const {
  shell::ScoreObject o;
  o.score = getCurrentScore(board);
  o.level = board.totalBlocks;
  o.levelFile = board.currentLevelFile.value_or("");
  o.playTime = getPlayTime(board);
  o.isRestart = board.isRestart;
  return o;
}

}  // namespace skarrow
