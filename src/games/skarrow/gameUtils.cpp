/*
 * Turns short names into the flying game's pictures and sounds by adding the package folder and
 * the file extension, and builds bursts and texts on top of that. The random source, transition
 * registry, sound player and fonts come from the shell host. A burst needs no further call once it
 * is created: its transitions' callbacks fade the particles and clear them away.
 */
#include "games/skarrow/gameUtils.h"

#include "games/skarrow/gameSettings.h"

namespace skarrow {

using engine::Easing;
using engine::Prop;

engine::DisplayObjectPtr GameUtils::createExplosion(const engine::DisplayObjectPtr& parent, const ExplosionOptions& o) {
  const auto& s = settings_;
  auto& random = host_.random();
  auto& tnt = host_.registry();
  const double animationTime = o.animationTime.value_or(s.deathAnimationTime);
  const double inputSize = o.inputSize.value_or(120 * s.planeScale);
  const double yOffset = o.yOffset.value_or(o.xOffset);
  const std::string image = o.customImage.value_or("plane");
  auto group = engine::newGroup(parent);
  group->name = "explosion";
  // Counts the particles still flying. It is shared because the callbacks run after this function
  // has returned; the one that brings it to zero removes the group.
  auto remaining = std::make_shared<int>(o.inputAmount);
  std::weak_ptr<engine::DisplayObject> weakGroup = group;
  for (int i = 1; i <= o.inputAmount; ++i) {
    const double size =
        static_cast<double>(random.range(static_cast<int64_t>(inputSize / 4), static_cast<int64_t>(inputSize)));
    auto particle = newImageRect(group, image, size, size, o.x, o.y, 0);
    particle->blendMode = engine::BlendMode::Add;
    // The offsets are centred on zero: with xOffset 160 the draw runs from 160 to 320, and taking
    // away 240 leaves -80 to 80, so a particle lands within half an offset of the start.
    const double dx = double(random.range(int64_t(o.xOffset), int64_t(2 * o.xOffset))) - 1.5 * o.xOffset;
    const double dy = double(random.range(int64_t(yOffset), int64_t(2 * yOffset))) - 1.5 * yOffset;
    const double rotation = double(random.range(1, 360));
    std::weak_ptr<engine::DisplayObject> weakParticle = particle;
    const std::string n = std::to_string(i);
    // The 10 ms fade-in and this fade-out together last as long as the flight: with an
    // animationTime of 500 the fade-out takes 490.
    const double fadeTime = animationTime - 10;
    tnt.newTransition(
        "explosionAlpha_" + n, particle,
        {.time = 10, .to = {{Prop::Alpha, 1}}, .onComplete = [this, weakParticle, n, fadeTime] {
           if (auto p = weakParticle.lock())
             host_.registry().newTransition("explosionAlphaEnd_" + n, p, {.time = fadeTime, .to = {{Prop::Alpha, 0}}});
         }});
    tnt.newTransition("explosionTransition_" + n, particle,
                      {.time = animationTime,
                       .easing = Easing::OutQuad,
                       .to = {{Prop::X, o.x + dx}, {Prop::Y, o.y + dy}, {Prop::Rotation, rotation}},
                       .onComplete = [weakGroup, weakParticle, remaining] {
                         if (auto p = weakParticle.lock()) p->removeSelf();
                         // The count drops even when the particle is already gone; otherwise the
                         // group would outlive its last particle.
                         if (--*remaining <= 0)
                           if (auto g = weakGroup.lock()) g->removeSelf();
                       }});
  }
  return group;
}

void GameUtils::playSound(const std::string& name, std::optional<double> delayMs) {
  host_.playSound(gameFolder() + "/sound/" + name + ".mp3", delayMs);
}

engine::DisplayObjectPtr GameUtils::newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name,
                                                 double width, double height, double x, double y, double alpha) {
  // Only the size is scaled here; x and y are used as given.
  auto image = engine::newImageRect(parent, gameFolder() + "/images/" + name + ".png",
                                    shell::GameLayout::scaleSize(width), shell::GameLayout::scaleSize(height));
  image->x = x;
  image->y = y;
  image->alpha = alpha;
  return image;
}

engine::DisplayObjectPtr GameUtils::newText(const engine::DisplayObjectPtr& parent, const std::string& text, double x,
                                            double y, const std::string& fontRole, double size) {
  return engine::newText(host_.textMeasurer(), parent, text, x, y, host_.layout().getFont(fontRole), size);
}

}  // namespace skarrow
