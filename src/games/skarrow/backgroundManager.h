// The scrolling pieces behind the obstacles: each block's background, colour band, number,
// title and position marker; the background colours; and the decorations of a game (screen
// flash, speed lines, the tutorial sign).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

using Rgb01 = std::array<double, 3>;

struct Tutorial {
  engine::DisplayObjectPtr group;
  engine::DisplayObjectPtr hand;
  engine::DisplayObjectPtr ring;
  std::function<void()> show;
};

class SpeedManager;
class GameEvent;

class BackgroundManager : public PackageModule {
 public:
  static constexpr const char* kName = "backgroundManager";
  // Draws the first current and previous colours.
  explicit BackgroundManager(shell::GameHost& host);

  // Block height L: the playing area and the padding before it.
  double getLevelHeight() const;
  // Start and finish y of a scrolling piece made at its creation y.
  std::pair<double, double> getStartAndFinishY(const engine::DisplayObject& object) const;
  // Puts the piece at its start y and moves it linearly to its finish y over `time` (the base
  // travel time when absent); then the completion, or the piece is removed.
  shell::TransitionRecordPtr animateDown(const engine::DisplayObjectPtr& object,
                                         std::function<void()> onComplete = nullptr,
                                         std::optional<double> time = std::nullopt);

  // A new block number makes the current colour the previous one and draws a new current one
  // (the given hex colour, or one of the background colours).
  Rgb01 getBackgroundColor(int blockNumber, const std::optional<std::string>& hex = std::nullopt);
  Rgb01 getPreviousBackgroundColor() const { return previous_; }
  Rgb01 getCurrentBackgroundColor() const { return current_; }
  void updateBoardBackgroundColor(Board& board);

  engine::DisplayObjectPtr createBlockBackground(Board& board, Block& block, int n);
  engine::DisplayObjectPtr createBlockTransition(Board& board, Block& block, int n);
  engine::DisplayObjectPtr createLevelNumber(Board& board, Block& block, int n);
  engine::DisplayObjectPtr createLevelHeadline(Board& board, Block& block, const std::string& fileName);
  engine::DisplayObjectPtr createPositionListener(Board& board, Block& block, int n);

  engine::DisplayObjectPtr screenFlash(Board& board, std::optional<double> time = std::nullopt);
  engine::DisplayObjectPtr createSpeedLines(Board& board);
  std::shared_ptr<Tutorial> createTutorial(Board& board);

 private:
  Rgb01 randomColor();
  void lineDown(const std::weak_ptr<engine::DisplayObject>& line, int number, bool first);
  void tutorialLoop(const std::weak_ptr<Tutorial>& tutorial);

  Rgb01 current_{}, previous_{};
  std::optional<int> lastBlockNumber_;

 private:
  void link() override;
  games::ModuleRef<SpeedManager> speedManager_;
  games::ModuleRef<GameEvent> gameEvent_;
};

}  // namespace skarrow
