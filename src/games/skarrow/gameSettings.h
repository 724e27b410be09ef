// The settings record every module of the flying game reads; the mode record is laid over it
// when the package loads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/gameApi/gameModule.h"

namespace skarrow {

// The initial values hold until a mode record overwrites some of them. Times are in milliseconds,
// and several pass through the speed manager before use.
struct GameSettings {
  // Development switches.
  bool debugMode = false;
  bool loopDebugLevel = false;
  bool godMode = false;
  bool smallMode = false;
  bool speedCheckMode = false;
  bool showLevelTitles = false;
  // Read only when debugMode is on as well.
  bool forceTutorial = false;
  std::optional<std::string> debugLevel;

  // Compared with "less than", so the tutorial appears for recorded starts 0 to 6.
  int timesToShowTutorial = 7;
  std::vector<std::string> tutorialLevels = {"m_001_easy.txt",      "d_015_easyone.txt",  "d_016_easytwo.txt",
                                             "d_017_easythree.txt", "d_018_easyfour.txt", "d_019_easyfive.txt"};
  // The "regular" mode sets this to false, so the default does not last past loading.
  bool bulletKills = true;

  // Levels and scrolling.
  double levelWidth = 320;
  double levelHeight = 1136;
  // Half of levelHeight.
  double levelPaddingBefore = 568;
  double screenTransitionTime = 4750;
  double speedFactor = 1;
  double baseGravity = 3;

  // Bullets.
  double bulletScale = 0.25;
  double bulletSpeed = 1250;
  double bulletRotationTime = 50;
  // Delays both the turn and the stretch, so the two begin together.
  double bulletRotationTimeDelay = 10;
  double bulletShootAnimationTime = 700;
  // The spring back after sticking takes twice this long.
  double bulletStickAnimationTime = 500;
  double bulletDensity = 0.05;

  // Plane.
  double planeScale = 0.6;
  double planeAnimationTime = 750;
  double planePopAnimationTime = 80;
  // The wait between the fatal hit and the "die" event, after which the board is removed.
  double deathAnimationTime = 1000;

  std::vector<std::string> backgroundColors = {"#3C6EAB", "#8CCAC4", "#ED8C41", "#E96B1C", "#185BAA",
                                               "#34A2E1", "#0081AF", "#00ABE7", "#2DC7FF", "#EF476F",
                                               "#06D6A0", "#118AB2", "#073B4C"};
  std::string startColor = "#60B5DF";
  std::optional<std::string> levelDirectory = std::string("levels");

  // Fields only a mode record brings.
  std::optional<std::string> modeId;
  // Empty until a mode is applied; "regular" sets it to "shoot".
  std::optional<std::string> onTouchFunction;
  bool lockYPos = false;
  double lockYShotPosThreshold = 410;
  bool acceptDirectShotsAboveLockedYPos = false;
  bool bulletDeactivatedOutsideScreen = false;
};

// Holds the one record that the mode manager writes into, which is why settings is public and not
// const.
class GameSettingsModule : public shell::GameModule {
 public:
  static constexpr const char* kName = "gameSettings";
  GameSettings settings;
};

}  // namespace skarrow
