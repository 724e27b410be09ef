// Level files and their index. The index ("index.txt" in the level folder) is a JSON object of
// level name -> in play; a level file is an XML document whose layer lists the obstacles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "games/skarrow/gameContext.h"

namespace skarrow {

// One obstacle as the level file describes it.
struct ObjectRecord {
  double x = 0, y = 0;                  // left and top edge in level coordinates
  std::optional<double> width, height;  // whole points
  double rotation = 0;
  std::optional<std::string> shape;   // "circle", "polygon"; absent: a rectangle
  std::vector<double> polygonPoints;  // x1, y1, x2, y2, ...

  bool isWall = false;
  bool isScalePulse = false;
  double scalePulseFactor = 0.5;
  double scalePulseTime = 5000;
  bool isRotating = false;
  double rotationTorque = 100;
  bool isBackAndForth = false;
  double backAndForthForce = 100;
  double backAndForthTime = 5000;
  bool isApplyForce = false;
  std::optional<double> applyForceX, applyForceY;
  std::optional<double> triggerDelay;
  std::optional<double> customDensity;
  std::optional<double> customGravityScale;
  std::optional<double> customSpeedFactor;
};

struct LevelRecord {
  std::vector<ObjectRecord> objects;
  std::optional<std::string> levelFile;
};

struct LevelIndex {
  int count = 0;
  std::vector<std::string> files;  // "<name>.txt" of every level in play
};

class LevelImport : public PackageModule {
 public:
  static constexpr const char* kName = "levelImport";
  using PackageModule::PackageModule;

  LevelIndex getTotalLevels();
  // The record of a level file of the level folder; an empty record (no objects, no file name)
  // when the file cannot be read or is not a level document.
  LevelRecord openLevelFile(const std::string& fileName);
  // The record of a level document, without its file name; nullopt when the text is not XML.
  // An object with a value the game cannot use (a number that is not finite or out of bounds,
  // a polygon that is not 3 to 8 corners enclosing an area) is left out; each one left out
  // adds a line to `skipped` naming the object and why.
  static std::optional<LevelRecord> parseLevelXml(const std::string& text, std::vector<std::string>* skipped = nullptr);
  // Why the physics engine could not take these polygon corners (x1, y1, x2, y2, ... in
  // points) as a body; nullopt when it can.
  static std::optional<std::string> polygonProblem(const std::vector<double>& flat);
  std::string getLevelDirectory() const;

  // A level file name names a file inside the level folder: no folders, no "..".
  static bool isPlainFileName(const std::string& name);

 private:
  std::string levelPath(const std::string& fileName) const;
};

}  // namespace skarrow
