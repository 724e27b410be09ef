// The flying game's effects toolbox: bursts of picture particles, the package's sounds by
// name, and game pictures and texts.
#pragma once

#include <optional>
#include <string>

#include "games/skarrow/gameContext.h"

namespace skarrow {

struct ExplosionOptions {
  double x = 0, y = 0;
  std::optional<double> animationTime;  // deathAnimationTime when absent
  int inputAmount = 20;
  std::optional<double> inputSize;  // source size; 120 × planeScale when absent
  double xOffset = 160;
  std::optional<double> yOffset;           // xOffset when absent
  std::optional<std::string> customImage;  // "plane" when absent
};

class GameUtils : public PackageModule {
 public:
  static constexpr const char* kName = "gameUtils";
  using PackageModule::PackageModule;

  // Particles drawn with additive blending fly out, fade and remove themselves; the group goes
  // with the last one.
  engine::DisplayObjectPtr createExplosion(const engine::DisplayObjectPtr& parent, const ExplosionOptions& options);
  // "<game folder>/sound/<name>.mp3" through the shell's sound player.
  void playSound(const std::string& name = "shoot", std::optional<double> delayMs = std::nullopt);
  // "<game folder>/images/<name>.png", size in source pixels (scaled), at (x, y).
  engine::DisplayObjectPtr newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name, double width,
                                        double height, double x = 0, double y = 0, double alpha = 1);
  engine::DisplayObjectPtr newText(const engine::DisplayObjectPtr& parent, const std::string& text, double x, double y,
                                   const std::string& fontRole, double size);
  std::string gameFolder() const { return host_.gameFolder(); }
};

}  // namespace skarrow
