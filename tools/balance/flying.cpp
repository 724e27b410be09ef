// The flying game under scripted players: a release start-up of the product on the virtual
// clock, a board made and started as the play button does, and one touch decision per frame.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "balance.h"
#include "engine/app/runtime.h"
#include "engine/platform/random.h"
#include "games/registerGames.h"
#include "games/skarrow/board.h"
#include "games/skarrow/gameMain.h"
#include "games/skarrow/gameSettings.h"
#include "games/skarrow/levelImport.h"
#include "games/skarrow/scoreManager.h"
#include "shell/shell.h"

namespace balance {

namespace {

namespace fs = std::filesystem;

// A documents folder of its own for every run, so no run sees another's data.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zv-balance-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct FlyingApp {
  FlyingApp(const std::string& resourceDir, uint64_t seed, int w, int h, bool withRenderer = false) {
    engine::RuntimeOptions o;
    o.documentsDir = folder.path();
    o.resourceDir = resourceDir;
    o.seed = seed;
    o.pixelWidth = w;
    o.pixelHeight = h;
    o.withRenderer = withRenderer;
    runtime = std::make_unique<engine::Runtime>(o);
    shell::BuildFlags flags{true, "skarrow", "regular", false};
    shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, resourceDir),
                                           games::linkedGamePackages());
    shell->start();
    // Counters are written to the data file in play; the tables do not need them on disk.
    shell->data->setAutoSave(false);
    wait(500);
  }
  void wait(double ms) {
    for (double t = 0; t < ms; t += engine::Runtime::kFrameMs) runtime->stepFrame();
  }
  template <typename T>
  T& module() {
    return *shell->gameIncludeManager->include<T>(T::kName);
  }
  ScratchFolder folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Shell> shell;
};

// The plane's body spans about 19 points either side of its centre and 23 above and below it.
constexpr double kPlaneHalfWidth = 19;
constexpr double kPlaneHalfHeight = 23;
// Bullets leave at 1250 points per second and slow down with a damping of 1 per second: after t
// seconds they have flown 1250 (1 - e^-t) points.
double flightSeconds(double distance) { return -std::log(1 - std::min(distance, 1200.0) / 1250); }
// The world scrolls 2272 points in 19 s.
constexpr double kScrollSpeed = 2272.0 / 19.0;

// How far a skilled player's touch may land from the point aimed at, in points.
constexpr double kAimError = 10;

struct Shot {
  double x, y;
};

// Whether the segment from a to b passes through the box grown by `pad`.
bool segmentHitsBox(Shot a, Shot b, const engine::Bounds& box, double pad) {
  double t0 = 0, t1 = 1;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double p[2] = {a.x, a.y};
  const double lo[2] = {box.xMin - pad, box.yMin - pad};
  const double hi[2] = {box.xMax + pad, box.yMax + pad};
  for (int i = 0; i < 2; ++i) {
    if (std::abs(d[i]) < 1e-9) {
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
      continue;
    }
    double u0 = (lo[i] - p[i]) / d[i], u1 = (hi[i] - p[i]) / d[i];
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    if (t0 > t1) return false;
  }
  return true;
}

bool live(const skarrow::LevelObjectPtr& o) { return o && !o->removed && o->body && o->body->alive() && o->group; }

// The skilled player: an obstacle that moves across the plane's column, or that is waiting to
// start a behaviour, is shot while it is beside the column, so that it stops and falls beside the
// plane. An obstacle in the column, or one already knocked loose, is left alone; a shot whose
// path another obstacle blocks is not taken.
std::optional<Shot> skilledShot(const skarrow::Board& board, double nowMs) {
  const double px = board.plane->group->x;
  const double noseY = board.plane->group->y - kPlaneHalfHeight;
  const Shot nose{px, noseY};
  const double columnLeft = px - kPlaneHalfWidth - 14, columnRight = px + kPlaneHalfWidth + 14;
  std::optional<Shot> best;
  double bestY = -1e9;
  for (const auto& block : board.blocks) {
    for (const auto& o : block->objects) {
      if (!live(o) || o->record.isWall || !o->body->isStill) continue;
      const engine::Bounds b = o->group->contentBounds();
      if (b.yMin < 30 || b.yMin > noseY - 40) continue;
      const double vx = o->body->linearVelocity().x;
      const bool sweeping = std::abs(vx) > 1;
      const bool waiting = o->triggerChecker && !o->isTriggered;
      if (!sweeping && !waiting) continue;
      const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
      const double t = flightSeconds(std::hypot(cx - px, cy - noseY)) + 2.0 / 60;
      // A sweeper turns round when its loop timer is due.
      double dx = vx * t;
      if (sweeping && o->forceLoopTimer && o->forceLoopTimer->timer && o->forceLoopTimer->timer->active()) {
        const double turn = std::max(0.0, (o->forceLoopTimer->timer->due - nowMs) / 1000);
        if (turn < t) dx = vx * turn - vx * (t - turn);
      }
      const double dy = kScrollSpeed * t;
      if (b.xMax + dx > columnLeft && b.xMin + dx < columnRight) continue;
      const Shot aim{cx + dx, cy + dy};
      if (aim.y > noseY - 30) continue;
      bool blocked = false;
      for (const auto& other : board.blocks)
        for (const auto& p : other->objects)
          if (p != o && live(p) && segmentHitsBox(nose, aim, p->group->contentBounds(), 6)) blocked = true;
      if (blocked) continue;
      if (cy > bestY) {
        bestY = cy;
        best = aim;
      }
    }
  }
  return best;
}

}  // namespace

const char* flyerName(Flyer flyer) {
  switch (flyer) {
    case Flyer::Idle: return "idle";
    case Flyer::Random: return "random";
    case Flyer::Skilled: return "skilled";
  }
  return "?";
}

FlyingLevels flyingLevels(const std::string& resourceDir) {
  FlyingApp app(resourceDir, 1, 320, 568);
  FlyingLevels levels;
  levels.files = app.module<skarrow::LevelImport>().getTotalLevels().files;
  levels.tutorial = app.module<skarrow::GameSettingsModule>().settings.tutorialLevels;
  return levels;
}

FlightResult fly(const FlightOptions& options) {
  const bool pictures = !options.picturePrefix.empty();
  FlyingApp app(options.resourceDir, options.seed, options.pixelWidth, options.pixelHeight, pictures);
  auto& settings = app.module<skarrow::GameSettingsModule>().settings;
  if (options.levelFile) {
    settings.debugMode = true;
    settings.debugLevel = *options.levelFile;
    settings.loopDebugLevel = true;
    settings.timesToShowTutorial = 0;
  }
  auto& frame = *std::dynamic_pointer_cast<skarrow::GameMain>(app.shell->game);
  frame.newBoard({});
  auto board = frame.currentBoard();
  frame.start();

  engine::Random dice(options.seed * 2654435761u + 17);
  const double frameMs = engine::Runtime::kFrameMs;
  const int maxFrames = static_cast<int>(options.capSeconds * 1000 / frameMs);
  double lastShotMs = -1e9, cooldownMs = 150;
  int frames = 0;
  for (; frames < maxFrames && board->isActive; ++frames) {
    const double now = frames * frameMs;
    if (pictures && frames > 0 && frames % static_cast<int>(options.pictureEverySeconds * 60) == 0)
      app.runtime->screenshot(options.picturePrefix + "-" + std::to_string(frames / 60) + "s.png");
    std::optional<Shot> shot;
    if (options.giveUpSeconds && now >= *options.giveUpSeconds * 1000) {
      app.runtime->stepFrame();
      continue;
    }
    if (options.flyer == Flyer::Random) {
      // About two taps a second, anywhere on the screen.
      if (dice.unit() < frameMs / 500) shot = Shot{dice.unit() * 320, dice.unit() * 568};
    } else if (options.flyer == Flyer::Skilled && now - lastShotMs >= cooldownMs && board->plane) {
      // A human's reactions: now and then a frame goes by unnoticed, and shots come unevenly.
      if (dice.unit() < 0.7) shot = skilledShot(*board, app.runtime->now());
      if (shot) {
        // ... and a finger is not exact.
        shot->x += (dice.unit() - 0.5) * 2 * kAimError;
        shot->y += (dice.unit() - 0.5) * 2 * kAimError;
        cooldownMs = 150 + 150 * dice.unit();
      }
    }
    if (shot) {
      lastShotMs = now;
      app.runtime->touch(engine::TouchEvent::Phase::Began, shot->x, shot->y);
    }
    app.runtime->stepFrame();
    if (shot) app.runtime->touch(engine::TouchEvent::Phase::Ended, shot->x, shot->y);
  }
  FlightResult r;
  r.capped = board->isActive;
  if (pictures && !r.capped) {
    app.wait(1500);
    app.runtime->screenshot(options.picturePrefix + "-end.png");
  }
  r.seconds = frames * frameMs / 1000;
  r.blocks = board->totalBlocks;
  r.score = app.module<skarrow::ScoreManager>().getCurrentScore(*board);
  return r;
}

}  // namespace balance
