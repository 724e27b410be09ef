// The puzzle game's effects toolbox: particle bursts, fireworks and firework screens, game
// sounds by short name, and game pictures and texts.
#pragma once

#include <optional>
#include <string>

#include "games/quorrel/classes/colorThemeManager.h"
#include "games/quorrel/gameContext.h"

namespace quorrel {

struct ExplosionOptions {
  double x = 0, y = 0;
  double animationTime = 0;  // life of every particle, ms
  int inputAmount = 5;
  double inputSize = 4;           // a circle particle has radius inputSize / 2
  double xOffset = 60;            // each particle ends at most xOffset / 2 to either side
  std::optional<double> yOffset;  // xOffset when absent
  std::optional<Rgb> color;       // one colour for every particle
  bool randomColor = false;       // a random colour per particle instead
  std::optional<std::string> customImage;
};

class GameUtils : public PackageModule {
 public:
  static constexpr const char* kName = "gameUtils";
  using PackageModule::PackageModule;

  // A burst of particles that fly out, fade and remove themselves; the group goes with the last.
  engine::DisplayObjectPtr createExplosion(const engine::DisplayObjectPtr& parent, const ExplosionOptions& options);
  // 30 random-coloured particles of size 6 within 30 points of (x, y).
  engine::DisplayObjectPtr newFirework(const engine::DisplayObjectPtr& parent, double x, double y, double durationMs);
  // Fireworks one after another at random places for as long as the group is on the display.
  engine::DisplayObjectPtr newFireworkScreen(const engine::DisplayObjectPtr& parent, double shortestMs = 600,
                                             double longestMs = 700);
  // "<game folder>/sound/<name>.mp3" through the shell's sound player.
  void playSound(const std::string& name = "shoot", std::optional<double> delayMs = std::nullopt);
  // "<game folder>/images/<name>.png", size in source pixels (scaled), at (x, y).
  engine::DisplayObjectPtr newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name, double width,
                                        double height, double x = 0, double y = 0, double alpha = 1,
                                        double rotation = 0);
  engine::DisplayObjectPtr newText(const engine::DisplayObjectPtr& parent, const std::string& text, double x, double y,
                                   const std::string& font, double size);

  // The package's asset folder ("game_quorrel").
  std::string gameFolder() const;

 private:
  // The firework a screen shows now; the screen holds it until the next one replaces it.
  using HeldFirework = std::shared_ptr<engine::DisplayObjectPtr>;
  void nextFirework(const std::weak_ptr<engine::DisplayObject>& screen, bool hadParent, double shortestMs,
                    double longestMs, const HeldFirework& held, bool first);
};

}  // namespace quorrel
