// The records one game of the flying game shares between its modules: the board, its blocks
// and their level objects, the plane and the bullets.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/displayObject.h"
#include "games/skarrow/levelImport.h"
#include "games/skarrow/physics.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/gameApi/registryRecords.h"

namespace skarrow {

struct Board;

// An obstacle of a block: a display group with an inner group holding its base shape.
struct LevelObject {
  engine::DisplayObjectPtr group;
  engine::DisplayObjectPtr inner;
  ObjectRecord record;  // shape, wall switch, points and behaviours from the level file
  // After placing.
  double xx = 0, yy = 0;
  double travelStartY = 0, travelFinishY = 0, travelDistance = 0;
  // After physics.
  PhysicsBodyPtr body;
  shell::TransitionRecordPtr transitionDown;
  bool isTriggered = false;
  std::function<void()> triggerChecker;
  shell::TimerRecordPtr forceLoopTimer;
  int backAndForthDirection = 1;
  // A lurch (an applied force) waiting for its trigger is shown: its shape is tinted, and it
  // shakes in the last moments of its wait.
  bool showsLurchTell = false;
  bool removed = false;
};
using LevelObjectPtr = std::shared_ptr<LevelObject>;

struct Block {
  engine::DisplayObjectPtr group;
  std::optional<std::string> levelFile;
  engine::DisplayObjectPtr backGroundGroup;
  engine::DisplayObjectPtr positionListener;
  std::vector<LevelObjectPtr> objects;
  int id = 0;
  bool canRemove = false;
  bool triggeredBackgroundChange = false;
  bool triggeredNextBlock = false;
};
using BlockPtr = std::shared_ptr<Block>;

struct Plane {
  engine::DisplayObjectPtr group;
  engine::DisplayObjectPtr recoilGroup;
  engine::DisplayObjectPtr bodyGroup;
  engine::DisplayObjectPtr image;
  engine::DisplayObjectPtr streamOne, streamTwo;
  double yy = 0;  // resting y of the image
  bool invincible = false;
  bool firstSway = true;
  PhysicsBodyPtr body;
  shell::TransitionRecordPtr recoilOut, recoilBack;
};
using PlanePtr = std::shared_ptr<Plane>;

struct Bullet {
  engine::DisplayObjectPtr group;
  engine::DisplayObjectPtr inner;
  engine::DisplayObjectPtr image;
  engine::DisplayObjectPtr dangerousImage;
  PhysicsBodyPtr body;
  shell::TransitionRecordPtr stretch;
  bool removed = false;
};
using BulletPtr = std::shared_ptr<Bullet>;

struct LevelManagerRecord {
  std::function<void()> spawnLevel;
  int count = 0;
  std::optional<std::string> firstFile;
  bool spawnedFirst = false;
  BlockPtr newestBlock;
};

struct Hud;
struct Shooter;
struct Tutorial;

struct Board : shell::BoardView, std::enable_shared_from_this<Board> {
  engine::DisplayObjectPtr groupObject;
  bool isActive = false;
  bool isRestart = false;
  bool showsTutorial = false;
  engine::DisplayObjectPtr firstBackground;
  engine::DisplayObjectPtr background;
  engine::DisplayObjectPtr speedLines;
  engine::DisplayObjectPtr physicsGroup;
  engine::DisplayObjectPtr touchSurface;
  std::shared_ptr<LevelManagerRecord> boardLevelManager;
  std::vector<BlockPtr> blocks;
  int totalBlocks = 0;
  std::optional<std::string> currentLevelFile;
  PlanePtr plane;
  std::shared_ptr<Shooter> shooter;
  std::vector<BulletPtr> bullets;
  std::shared_ptr<Hud> hud;
  std::shared_ptr<Tutorial> tutorial;
  std::optional<double> finalScore;
  // Start options of a continued game.
  int startLevel = 0;
  std::optional<std::string> firstLevelFile;
  double startScore = 0;
  // Score keeping.
  double scoreStartMs = 0;
  double scoreStartValue = 0;
  bool removed = false;

  engine::DisplayObjectPtr group() const override { return groupObject; }
  bool isDailyPuzzle() const override { return false; }
  int levelId() const override { return totalBlocks; }
  // Still in play on the display.
  bool exists() const { return !removed && groupObject && groupObject->isOnStage(); }
};
using BoardPtr = std::shared_ptr<Board>;

}  // namespace skarrow
