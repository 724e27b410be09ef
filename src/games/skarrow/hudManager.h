// The head-up display: the score at the top left and the level at the top right, each a value
// under its small label, updated every frame.
#pragma once

#include <functional>

#include "games/skarrow/board.h"
#include "games/skarrow/gameContext.h"

namespace skarrow {

struct HudText {
  engine::DisplayObjectPtr group;
  engine::DisplayObjectPtr value;
  engine::DisplayObjectPtr label;
  void update(double v);
};

struct Hud {
  engine::DisplayObjectPtr group;
  HudText score, level;
  void show() {
    if (group) group->alpha = 1;
  }
};

class ListenerManager;
class ScoreManager;

class HudManager : public PackageModule {
 public:
  static constexpr const char* kName = "hudManager";
  using PackageModule::PackageModule;

  std::shared_ptr<Hud> createHud(Board& board);
  HudText createHudText(Board& board, const engine::DisplayObjectPtr& parent, const std::string& label);

 private:
  void link() override;
  games::ModuleRef<ListenerManager> listenerManager_;
  games::ModuleRef<ScoreManager> scoreManager_;
};

}  // namespace skarrow
