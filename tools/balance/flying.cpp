// The flying game under scripted players: a release start-up of the product on the virtual
// clock, a board made and started as the play button does, and one touch decision per frame.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>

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
    // The game reseeds the generator from the wall clock after every shuffle (the level bag's
    // too), so a seed alone would give every run the same files in the same order: each seed
    // starts the virtual clock at a time of its own.
    o.nowEpochSeconds = clockStartFor(seed);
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

// ---- The perceiving player ----
//
// It sees only what is drawn: the obstacles' outlines on the screen and their colours (black
// walls, white blocks, tinted blocks about to lurch). It reads no timer, no body and no mark of
// the game; how an obstacle moves it works out from what it saw a moment ago. It acts on what it
// saw a reaction time before, and its finger lands with an error.

constexpr double kScreenW = 320, kScreenH = 568;

struct Sighting {
  double ms;
  engine::Bounds box;
  engine::Color fill;
};

class Perceiver {
 public:
  explicit Perceiver(uint64_t seed) : dice_(seed * 7919 + 3) {}

  // What the screen shows this frame.
  void look(const skarrow::Board& board, double nowMs) {
    std::map<const void*, bool> seen;
    for (const auto& block : board.blocks)
      for (const auto& o : block->objects) {
        if (!o || o->removed || !o->group || !o->group->isOnStage()) continue;
        const engine::Bounds b = o->group->contentBounds();
        if (b.yMax < 0 || b.yMin > kScreenH || b.xMax < 0 || b.xMin > kScreenW) continue;
        engine::Color fill{1, 1, 1, 1};
        if (o->inner && !o->inner->children().empty()) fill = o->inner->children().front()->fill;
        auto& track = tracks_[o.get()];
        track.push_back({nowMs, b, fill});
        while (!track.empty() && track.front().ms < nowMs - 1000) track.pop_front();
        seen[o.get()] = true;
      }
    std::erase_if(tracks_, [&](const auto& t) { return !seen.count(t.first); });
  }

  std::optional<Shot> decide(const skarrow::Board& board, double nowMs) {
    if (!board.plane || !board.plane->group) return std::nullopt;
    if (nowMs - lastShotMs_ < cooldownMs_) return std::nullopt;
    if (dice_.unit() > 0.8) return std::nullopt;  // a frame not looked at
    const double reaction = 180 + 120 * dice_.unit();
    const double seenAt = nowMs - reaction;
    // The plane's place is drawn too; it hardly moves.
    const double px = board.plane->group->x;
    const double noseY = board.plane->group->y - kPlaneHalfHeight;
    const Shot nose{px, noseY};
    const double columnLeft = px - kPlaneHalfWidth - 12, columnRight = px + kPlaneHalfWidth + 12;
    struct Seen {
      engine::Bounds box;
      double vx, vy;
      bool wall, tinted;
    };
    std::vector<Seen> scene;
    for (const auto& [key, track] : tracks_) {
      // The sighting of a reaction time ago, and one a tenth of a second before it.
      const Sighting* then = nullptr;
      const Sighting* before = nullptr;
      for (const auto& s : track) {
        if (s.ms <= seenAt) then = &s;
        if (s.ms <= seenAt - 100) before = &s;
      }
      if (!then || !before || then->ms - before->ms < 50) continue;
      const double dt = (then->ms - before->ms) / 1000;
      Seen s{then->box, (then->box.xMin + then->box.xMax - before->box.xMin - before->box.xMax) / 2 / dt,
             (then->box.yMin + then->box.yMax - before->box.yMin - before->box.yMax) / 2 / dt,
             then->fill.r < 0.2f && then->fill.g < 0.2f && then->fill.b < 0.2f,
             then->fill.b < 0.9f && then->fill.r > 0.5f};
      scene.push_back(s);
    }
    std::optional<Shot> best;
    double bestY = -1e9;
    for (const auto& o : scene) {
      if (o.wall) continue;
      // Falling or thrown about: already loose, nothing a shot changes.
      if (std::abs(o.vy - kScrollSpeed) > 30) continue;
      const bool sweeping = std::abs(o.vx) > 8;
      if (!sweeping && !o.tinted) continue;
      const engine::Bounds& b = o.box;
      if (b.yMin < 20 || b.yMax > noseY - 50) continue;
      const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
      // Where it will be when the bullet gets there, from the motion seen.
      const double ahead = reaction / 1000 + flightSeconds(std::hypot(cx - px, cy - noseY));
      const double dx = o.vx * ahead, dy = o.vy * ahead;
      // It stops where the bullet meets it: not in the column, with room for a turn round unseen.
      // Moving away from the column, only a turn round just then would bring it back.
      const bool away = (o.vx > 0) == (cx > px);
      const double room = (away ? 0.1 : 0.3) * std::abs(o.vx);
      if (b.xMax + dx + room > columnLeft && b.xMin + dx - room < columnRight) continue;
      if (b.xMax > columnLeft && b.xMin < columnRight) continue;
      const Shot aim{cx + dx, cy + dy};
      if (aim.y > noseY - 40) continue;
      bool blocked = false;
      for (const auto& p : scene)
        if (&p != &o && segmentHitsBox(nose, aim, p.box, 6)) blocked = true;
      if (blocked) continue;
      if (cy > bestY) bestY = cy, best = aim;
    }
    if (!best) return std::nullopt;
    // A finger is not exact: about 8 points either way.
    best->x += gauss() * 8;
    best->y += gauss() * 8;
    lastShotMs_ = nowMs;
    cooldownMs_ = 250 + 150 * dice_.unit();
    return best;
  }

 private:
  double gauss() {
    const double u = std::max(1e-9, dice_.unit()), v = dice_.unit();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
  }
  engine::Random dice_;
  std::map<const void*, std::deque<Sighting>> tracks_;
  double lastShotMs_ = -1e9, cooldownMs_ = 0;
};

std::string describe(const skarrow::LevelObject& o) {
  const auto& r = o.record;
  std::string text = r.shape.value_or("rect") + " " + std::to_string(static_cast<int>(r.width.value_or(100))) + "x" +
                     std::to_string(static_cast<int>(r.height.value_or(100)));
  if (r.isWall) text += " wall";
  if (r.isBackAndForth) text += " sweeper";
  if (r.isApplyForce) text += " lurcher";
  if (r.isRotating) text += " rotor";
  if (r.isScalePulse) text += " pulser";
  if (o.body && !o.body->isStill) text += " (hit)";
  return text;
}

}  // namespace

double clockStartFor(uint64_t seed) { return 1767268800.0 + 3607.0 * static_cast<double>(seed); }

const char* flyerName(Flyer flyer) {
  switch (flyer) {
    case Flyer::Idle: return "idle";
    case Flyer::Random: return "random";
    case Flyer::Skilled: return "skilled";
    case Flyer::Perceiving: return "perceiving";
  }
  return "?";
}

std::optional<Flyer> flyerNamed(const std::string& name) {
  for (Flyer f : kFlyers)
    if (name == flyerName(f)) return f;
  return std::nullopt;
}

FlyingLevels flyingLevels(const std::string& resourceDir) {
  FlyingApp app(resourceDir, 1, 320, 568);
  FlyingLevels levels;
  levels.files = app.module<skarrow::LevelImport>().getTotalLevels().files;
  levels.tutorial = app.module<skarrow::GameSettingsModule>().settings.tutorialLevels;
  return levels;
}

namespace {

// Where every obstacle was drawn a frame ago, for the speed it had when it killed.
using Places = std::map<const skarrow::LevelObject*, engine::Point>;

// From now on a collision that ends the game is recorded as the flight's death: the obstacle,
// its place and its speed as drawn. `frames`, `lastPlace` and `r` are the flight's own, read at
// the collision.
void recordDeath(const std::shared_ptr<skarrow::Board>& board, const FlightOptions& options, const int& frames,
                 const Places& lastPlace, FlightResult& r) {
  if (!board->plane || !board->plane->body) return;
  auto original = board->plane->body->onCollision;
  board->plane->body->onCollision = [&board, &options, &frames, &lastPlace, &r, original](skarrow::PhysicsBody& other,
                                                                                          engine::Point contact) {
    const bool wasActive = board->isActive;
    if (original) original(other, contact);
    if (!wasActive || board->isActive || r.death) return;
    Death d;
    d.flyer = flyerName(options.flyer);
    d.seed = options.seed;
    d.seconds = frames * engine::Runtime::kFrameMs / 1000;
    d.planeX = board->plane->group->x;
    d.planeY = board->plane->group->y;
    d.x = contact.x, d.y = contact.y;
    d.obstacle = "unknown body";
    for (const auto& block : board->blocks)
      for (const auto& o : block->objects) {
        if (!o->body || o->body.get() != &other) continue;
        d.file = block->levelFile.value_or("");
        d.block = block->id;
        d.obstacle = describe(*o);
        d.x = o->group->x, d.y = o->group->y;
        auto was = lastPlace.find(o.get());
        if (was != lastPlace.end()) {
          const double dt = engine::Runtime::kFrameMs / 1000;
          d.vx = (o->group->x - was->second.x) / dt;
          d.vy = (o->group->y - was->second.y) / dt;
        }
      }
    r.death = d;
  };
}

// How the flight's player chooses its taps, frame by frame.
class Player {
 public:
  explicit Player(const FlightOptions& options)
      : options_(options), dice_(options.seed * 2654435761u + 17), perceiver_(options.seed) {}

  // The tap of the frame at `now` (the flight's time) if any; `gameNowMs` is the game's clock.
  std::optional<Shot> shotAt(const skarrow::Board& board, double now, double gameNowMs) {
    const double frameMs = engine::Runtime::kFrameMs;
    std::optional<Shot> shot;
    const bool gaveUp = options_.giveUpSeconds && now >= *options_.giveUpSeconds * 1000;
    if (options_.flyer == Flyer::Perceiving) {
      perceiver_.look(board, now);
      if (!gaveUp) shot = perceiver_.decide(board, now);
    } else if (gaveUp) {
    } else if (options_.flyer == Flyer::Random) {
      // About two taps a second, anywhere on the screen.
      if (dice_.unit() < frameMs / 500) shot = Shot{dice_.unit() * 320, dice_.unit() * 568};
    } else if (options_.flyer == Flyer::Skilled && now - lastShotMs_ >= cooldownMs_ && board.plane) {
      // A human's reactions: now and then a frame goes by unnoticed, and shots come unevenly.
      if (dice_.unit() < 0.7) shot = skilledShot(board, gameNowMs);
      if (shot) {
        // ... and a finger is not exact.
        shot->x += (dice_.unit() - 0.5) * 2 * kAimError;
        shot->y += (dice_.unit() - 0.5) * 2 * kAimError;
        cooldownMs_ = 150 + 150 * dice_.unit();
      }
    }
    if (shot) lastShotMs_ = now;
    return shot;
  }

 private:
  const FlightOptions& options_;
  engine::Random dice_;
  Perceiver perceiver_;
  double lastShotMs_ = -1e9, cooldownMs_ = 150;
};

// The screen at the moment of death, before the flash and the burst have grown, into the death
// pictures' folder; the death keeps the picture's path (none when it could not be written).
void takeDeathPicture(FlyingApp& app, const FlightOptions& options, Death& death) {
  std::string name = death.file.empty() ? "game" : death.file;
  if (name.ends_with(".txt")) name.resize(name.size() - 4);
  death.picture = options.deathPictureFolder + "/" + (options.levelFile ? name : "game-" + name) + "-" +
                  flyerName(options.flyer) + "-seed" + std::to_string(options.seed) + "-death.png";
  if (!app.runtime->screenshot(death.picture)) death.picture.clear();
}

}  // namespace

FlightResult fly(const FlightOptions& options) {
  const bool pictures = !options.picturePrefix.empty() || !options.deathPictureFolder.empty();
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

  FlightResult r;
  Places lastPlace;
  int frames = 0;
  recordDeath(board, options, frames, lastPlace, r);

  Player player(options);
  const double frameMs = engine::Runtime::kFrameMs;
  const int maxFrames = static_cast<int>(options.capSeconds * 1000 / frameMs);
  int lastBlocks = 0;
  for (; frames < maxFrames && board->isActive; ++frames) {
    const double now = frames * frameMs;
    if (!options.picturePrefix.empty() && frames > 0 &&
        frames % static_cast<int>(options.pictureEverySeconds * 60) == 0)
      app.runtime->screenshot(options.picturePrefix + "-" + std::to_string(frames / 60) + "s.png");
    if (board->totalBlocks != lastBlocks) {
      lastBlocks = board->totalBlocks;
      r.files.push_back(board->currentLevelFile.value_or(""));
    }
    lastPlace.clear();
    for (const auto& block : board->blocks)
      for (const auto& o : block->objects)
        if (o->group) lastPlace[o.get()] = {o->group->x, o->group->y};
    const std::optional<Shot> shot = player.shotAt(*board, now, app.runtime->now());
    if (shot) app.runtime->touch(engine::TouchEvent::Phase::Began, shot->x, shot->y);
    app.runtime->stepFrame();
    if (shot) app.runtime->touch(engine::TouchEvent::Phase::Ended, shot->x, shot->y);
    if (r.death && r.death->picture.empty() && !options.deathPictureFolder.empty())
      takeDeathPicture(app, options, *r.death);
  }
  r.capped = board->isActive;
  r.seconds = frames * frameMs / 1000;
  r.blocks = board->totalBlocks;
  r.score = app.module<skarrow::ScoreManager>().getCurrentScore(*board);
  return r;
}

}  // namespace balance
