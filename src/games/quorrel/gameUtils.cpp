/*
 * Builds short-lived effects from display objects and loads the game's sounds, pictures and texts.
 * A burst makes all its particles at once, and each one's transitions in the host's registry run
 * it to its end; a counter shared by the particles tells the last one to remove the group. A
 * firework screen is a chain of such bursts, where the end of one fade starts the next. The
 * completions look display objects up through weak pointers and test them first, because the
 * player may leave the screen while an effect is running.
 */
#include "games/quorrel/gameUtils.h"

#include <cmath>

namespace quorrel {

namespace {

// A group that was given a parent exists while it still has one; a free group while it is held.
bool stillExists(const engine::DisplayObjectPtr& object, bool hadParent) {
  // A removed group can still be held by someone, so for a group that had a parent the pointer
  // alone proves nothing; the lost parent does.
  return object && (!hadParent || object->parent() != nullptr);
}

}  // namespace

std::string GameUtils::gameFolder() const { return host_.gameFolder(); }

// The group is returned while its particles are still moving, and removes itself later. With an
// inputAmount of 0 the loop makes no particle, so the caller gets an empty group that no
// completion removes.
engine::DisplayObjectPtr GameUtils::createExplosion(const engine::DisplayObjectPtr& parent, const ExplosionOptions& o) {
  auto& random = host_.random();
  auto& tnt = host_.registry();
  auto group = engine::newGroup();
  const bool hadParent = static_cast<bool>(parent);
  if (parent) parent->insert(group);
  const double yOffset = o.yOffset.value_or(o.xOffset);
  // Each particle's completion copies this pointer, so all of them count down the same number.
  auto remaining = std::make_shared<int>(o.inputAmount);
  std::weak_ptr<engine::DisplayObject> weakGroup = group;

  for (int i = 1; i <= o.inputAmount; ++i) {
    engine::DisplayObjectPtr particle;
    if (o.customImage) {
      // The bounds are cut to whole numbers: an inputSize of 6 gives 6 / 4 = 1.5, so sizes run
      // from 1 to 6. newImageRect then scales the result.
      double size =
          static_cast<double>(random.range(static_cast<int64_t>(o.inputSize / 4), static_cast<int64_t>(o.inputSize)));
      particle = newImageRect(group, *o.customImage, size, size);
    } else {
      particle = engine::newCircle(group, 0, 0, o.inputSize / 2);
    }
    // randomColor wins over color; with neither, the particle keeps the fill it was created with.
    if (o.randomColor) {
      particle->fill =
          Rgb{double(random.range(1, 255)), double(random.range(1, 255)), double(random.range(1, 255))}.toColor();
    } else if (o.color) {
      particle->fill = o.color->toColor();
    }
    particle->x = o.x;
    particle->y = o.y;
    particle->alpha = 0;
    // Shifts a range of positive numbers to one centred on 0: an xOffset of 60 draws 60 to 120,
    // and less 90 that is -30 to 30.
    double dx = double(random.range(int64_t(o.xOffset), int64_t(2 * o.xOffset))) - 1.5 * o.xOffset;
    double dy = double(random.range(int64_t(yOffset), int64_t(2 * yOffset))) - 1.5 * yOffset;
    double rotation = double(random.range(1, 360));
    std::weak_ptr<engine::DisplayObject> weakParticle = particle;
    const std::string n = std::to_string(i);
    // The 10 ms fade-in and this fade-out together fill animationTime, so a particle turns
    // invisible as its flight ends. The time has to be above 10 to leave anything for the
    // fade-out.
    const double fadeTime = o.animationTime - 10;

    tnt.newTransition("alphaTransExplosion_" + n, particle,
                      {.time = 10,
                       .to = {{engine::Prop::Alpha, 1}},
                       .onComplete = [this, weakGroup, weakParticle, hadParent, n, fadeTime]() {
                         // The fade-out starts only while the particle is still a child of this
                         // burst's group.
                         auto g = weakGroup.lock();
                         auto p = weakParticle.lock();
                         if (!stillExists(g, hadParent) || !p || p->parent() != g.get()) return;
                         host_.registry().newTransition("alphaTransExplosionEnd_" + n, p,
                                                        {.time = fadeTime, .to = {{engine::Prop::Alpha, 0}}});
                       }});
    tnt.newTransition(
        "transExplosion_" + n, particle,
        {.time = o.animationTime,
         .easing = engine::Easing::OutQuad,
         .to = {{engine::Prop::X, o.x + dx}, {engine::Prop::Y, o.y + dy}, {engine::Prop::Rotation, rotation}},
         .onComplete = [weakGroup, weakParticle, remaining]() {
           if (auto p = weakParticle.lock()) p->removeSelf();
           // The count falls even when the particle is already gone; otherwise one particle
           // removed early would keep the group from ever being removed.
           if (--*remaining <= 0) {
             if (auto g = weakGroup.lock()) g->removeSelf();
           }
         }});
  }
  return group;
}

engine::DisplayObjectPtr GameUtils::newFirework(const engine::DisplayObjectPtr& parent, double x, double y,
                                                double durationMs) {
  return createExplosion(
      parent, {.x = x, .y = y, .animationTime = durationMs, .inputAmount = 30, .inputSize = 6, .randomColor = true});
}

// The holder made here is passed along the whole chain, so one burst at a time is kept in it.
engine::DisplayObjectPtr GameUtils::newFireworkScreen(const engine::DisplayObjectPtr& parent, double shortestMs,
                                                      double longestMs) {
  auto group = engine::newGroup();
  if (parent) parent->insert(group);
  nextFirework(group, static_cast<bool>(parent), shortestMs, longestMs, std::make_shared<engine::DisplayObjectPtr>(),
               true);
  return group;
}

// Each call shows one burst and sets up the call for the next. The screen is passed weakly, so the
// chain does not keep a dropped screen alive.
void GameUtils::nextFirework(const std::weak_ptr<engine::DisplayObject>& weakScreen, bool hadParent, double shortestMs,
                             double longestMs, const HeldFirework& held, bool first) {
  auto screen = weakScreen.lock();
  // The first firework starts at once, even before the screen's parent is shown (the overlay
  // is put on the board last); every later one only while the screen is on the display.
  const bool goesOn = stillExists(screen, hadParent) && (first || !hadParent || screen->isOnStage());
  if (!goesOn) {
    // The chain ends here, so the last burst is let go.
    held->reset();
    return;
  }
  // The previous firework is the screen's only child.
  screen->removeAllChildren();
  auto& random = host_.random();
  double t = double(random.range(int64_t(shortestMs), int64_t(longestMs)));
  double x = double(random.range(1, int64_t(host_.layout().screenWidth())));
  double y = double(random.range(1, int64_t(host_.layout().screenHeight())));
  auto firework = newFirework(screen, x, y, t);
  // The burst removes its own group when its last particle ends, in the very frame this fade
  // ends, and a tween whose target is gone ends without its completion. Held here, the firework
  // outlives its removal until the fade has ended and handed over to the next one; otherwise
  // the chain would stop after the first firework.
  *held = firework;
  host_.registry().newTransition("transOutFirework", firework,
                                 {.time = t,
                                  .to = {{engine::Prop::Alpha, 0}},
                                  .onComplete = [this, weakScreen, hadParent, shortestMs, longestMs, held]() {
                                    // Passing false turns on the display test from the second
                                    // burst onwards.
                                    nextFirework(weakScreen, hadParent, shortestMs, longestMs, held, false);
                                  }});
}

void GameUtils::playSound(const std::string& name, std::optional<double> delayMs) {
  host_.playSound(gameFolder() + "/sound/" + name + ".mp3", delayMs);
}

engine::DisplayObjectPtr GameUtils::newImageRect(const engine::DisplayObjectPtr& parent, const std::string& name,
                                                 double width, double height, double x, double y, double alpha,
                                                 double rotation) {
  auto image = engine::newImageRect(parent, gameFolder() + "/images/" + name + ".png",
                                    shell::GameLayout::scaleSize(width), shell::GameLayout::scaleSize(height));
  image->x = x;
  image->y = y;
  // Keeps the creation position, which stays readable after x and y have been moved.
  image->extra["xx"] = x;
  image->extra["yy"] = y;
  image->alpha = alpha;
  image->rotation = rotation;
  return image;
}

// Unlike the sizes of pictures, the font size is passed on without scaleSize.
engine::DisplayObjectPtr GameUtils::newText(const engine::DisplayObjectPtr& parent, const std::string& text, double x,
                                            double y, const std::string& font, double size) {
  return engine::newText(host_.textMeasurer(), parent, text, x, y, font, size);
}

}  // namespace quorrel
