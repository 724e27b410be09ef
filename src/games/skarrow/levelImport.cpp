#include "games/skarrow/levelImport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <box2d/b2_settings.h>

#include "games/skarrow/gameSettings.h"
#include "games/skarrow/levelObject.h"
#include "games/skarrow/physics.h"

namespace skarrow {

namespace {

// A number from an attribute or property text; nullopt for anything that does not read whole
// as a finite number.
std::optional<double> readNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text.c_str() || (end && *end != '\0') || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A text that reads whole as a number too large for a double, or as inf or nan: written as a
// number, but one nothing can be built from (unlike a text that is no number at all, which
// counts as absent).
bool isNonFiniteNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  return end != text.c_str() && end && *end == '\0' && !std::isfinite(value);
}

std::optional<double> attributeNumber(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  return readNumber(a.value());
}

// Bounds of what a level can hold: a level is 320 points wide and 1136 high, so these leave
// ample room for anything placed off screen while keeping every value far from where the
// physics engine's single-precision arithmetic (and its assertions) break down.
constexpr double kMaxCoordinate = 20000;  // x, y and polygon corners, either sign
constexpr double kMaxSize = 20000;        // width and height
constexpr double kMaxRotation = 3600;     // degrees, either sign
constexpr double kMaxTime = 600000;       // ms: pulse and back-and-forth times
constexpr double kMaxForce = 1e6;         // torque, force, speed and triggers, either sign
constexpr double kMaxFactor = 1000;       // scale, density, gravity scale, speed factor

// Why one number of an object is unusable; nullopt when it is fine.
std::optional<std::string> outOfBounds(const char* name, double value, double lo, double hi) {
  if (value >= lo && value <= hi) return std::nullopt;
  std::ostringstream why;
  why << name << " " << value << " outside " << lo << " to " << hi;
  return why.str();
}

// What a bad object is called in a log line: its place in the layer and its id or name.
std::string objectLabel(const pugi::xml_node& object, int index) {
  std::string label = "object " + std::to_string(index);
  for (const char* a : {"id", "name"}) {
    if (const char* v = object.attribute(a).value(); *v) return label + " (" + a + " " + v + ")";
  }
  return label;
}

// The level files' texts pass the data store's decoding step; the shipped build stores them
// in the clear, so the step is the identity.
std::string decodeText(std::string text) { return text; }

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Why an object read from a level file cannot be built; nullopt when it can.
std::optional<std::string> objectProblem(const pugi::xml_node& object,
                                         const std::map<std::string, std::string>& properties, const ObjectRecord& o) {
  for (const char* a : {"x", "y", "width", "height", "rotation"}) {
    if (isNonFiniteNumber(object.attribute(a).value())) return std::string(a) + " is not a finite number";
  }
  for (const auto& [name, value] : properties) {
    if (isNonFiniteNumber(value)) return "property " + name + " is not a finite number";
  }
  std::optional<std::string> why;
  auto check = [&](const char* name, std::optional<double> value, double lo, double hi) {
    if (!why && value) why = outOfBounds(name, *value, lo, hi);
  };
  check("x", o.x, -kMaxCoordinate, kMaxCoordinate);
  check("y", o.y, -kMaxCoordinate, kMaxCoordinate);
  check("width", o.width, 0, kMaxSize);
  check("height", o.height, 0, kMaxSize);
  check("rotation", o.rotation, -kMaxRotation, kMaxRotation);
  check("scalePulseFactor", o.scalePulseFactor, 0, kMaxFactor);
  check("scalePulseTime", o.scalePulseTime, 0, kMaxTime);
  check("rotationTorque", o.rotationTorque, -kMaxForce, kMaxForce);
  check("backAndForthForce", o.backAndForthForce, -kMaxForce, kMaxForce);
  check("backAndForthTime", o.backAndForthTime, 0, kMaxTime);
  check("applyForceX", o.applyForceX, -kMaxForce, kMaxForce);
  check("applyForceY", o.applyForceY, -kMaxForce, kMaxForce);
  check("triggerDelay", o.triggerDelay, -kMaxForce, kMaxForce);
  check("customDensity", o.customDensity, 0, kMaxFactor);
  check("customGravityScale", o.customGravityScale, -kMaxFactor, kMaxFactor);
  check("customSpeedFactor", o.customSpeedFactor, 0, kMaxFactor);
  if (why) return why;
  if (o.shape == "polygon") {
    for (double v : o.polygonPoints) {
      if (!std::isfinite(v)) return std::string("polygon corner is not a finite number");
      if (auto bad = outOfBounds("polygon corner", v, -kMaxCoordinate, kMaxCoordinate)) return bad;
    }
    return LevelImport::polygonProblem(o.polygonPoints);
  }
  return std::nullopt;
}

}  // namespace

std::string LevelImport::getLevelDirectory() const {
  const auto& dir = settings_.levelDirectory;
  return dir ? *dir : "levels";
}

bool LevelImport::isPlainFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::string LevelImport::levelPath(const std::string& fileName) const {
  return host_.resourcePath(host_.gameFolder() + "/" + getLevelDirectory() + "/" + fileName);
}

LevelIndex LevelImport::getTotalLevels() {
  LevelIndex index;
  std::string text, error;
  if (!readWholeFile(levelPath("index.txt"), text, error)) return index;
  auto json = nlohmann::json::parse(decodeText(text), nullptr, false);
  if (!json.is_object()) {
    host_.log("game", "Level index is not a JSON object");
    return index;
  }
  for (const auto& [name, inPlay] : json.items()) {
    if (!inPlay.is_boolean() || !inPlay.get<bool>()) continue;
    if (!isPlainFileName(name + ".txt")) {
      host_.log("game", "Level index names a file outside the level folder:", name);
      continue;
    }
    index.files.push_back(name + ".txt");
  }
  index.count = static_cast<int>(index.files.size());
  return index;
}

LevelRecord LevelImport::openLevelFile(const std::string& fileName) {
  const std::string path = levelPath(fileName);
  host_.log("game", path);
  if (!isPlainFileName(fileName)) {
    host_.log("game", "File error: " + fileName + ": not a file of the level folder");
    return {};
  }
  std::string text, error;
  if (!readWholeFile(path, text, error)) {
    host_.log("game", "File error: " + path + ": " + error);
    return {};
  }
  std::vector<std::string> skipped;
  auto record = parseLevelXml(decodeText(text), &skipped);
  if (!record) {
    host_.log("game", "File error: " + path + ": not a level document");
    return {};
  }
  for (const auto& why : skipped) host_.log("game", "Level object skipped:", fileName, why);
  record->levelFile = fileName;
  return *record;
}

std::optional<std::string> LevelImport::polygonProblem(const std::vector<double>& flat) {
  // The body is made of the corners centred on their bounding box.
  return PhysicsWorld::polygonProblem(LevelObjectFactory::centredPolygon(flat));
}

std::optional<LevelRecord> LevelImport::parseLevelXml(const std::string& text, std::vector<std::string>* skipped) {
  pugi::xml_document doc;  // the tree goes with this function
  if (!doc.load_string(text.c_str())) return std::nullopt;
  pugi::xml_node level = doc.child("level");
  if (!level) return std::nullopt;
  LevelRecord record;
  int index = 0;
  for (pugi::xml_node object : level.child("layer").children("object")) {
    ++index;
    std::map<std::string, std::string> properties;
    for (pugi::xml_node property : object.child("properties").children("property"))
      properties[property.attribute("name").value()] = property.attribute("value").value();
    auto has = [&](const char* name) { return properties.count(name) > 0; };
    auto flag = [&](const char* name) { return has(name) && properties[name] == "true"; };
    auto number = [&](const char* name) { return has(name) ? readNumber(properties[name]) : std::nullopt; };

    ObjectRecord o;
    o.x = attributeNumber(object, "x").value_or(0);
    o.y = attributeNumber(object, "y").value_or(0);
    if (auto w = attributeNumber(object, "width")) o.width = std::floor(*w);
    if (auto h = attributeNumber(object, "height")) o.height = std::floor(*h);
    o.rotation = attributeNumber(object, "rotation").value_or(0);
    const std::string shape = object.attribute("shape").value();
    if (shape == "3") o.shape = "circle";
    if (shape == "1") {
      o.shape = "polygon";
      std::string points = object.child("polygon").attribute("points").value();
      for (char& c : points)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = ',';
      std::stringstream parts(points);
      std::string part;
      while (std::getline(parts, part, ',')) {
        if (auto n = readNumber(part)) o.polygonPoints.push_back(*n);
        else if (isNonFiniteNumber(part)) o.polygonPoints.push_back(std::numeric_limits<double>::infinity());
      }
      if (o.polygonPoints.size() % 2) o.polygonPoints.pop_back();
    }
    o.isWall = flag("isWall");
    o.isScalePulse = flag("isScalePulse");
    o.scalePulseFactor = number("scalePulseFactor").value_or(0.5);
    o.scalePulseTime = number("scalePulseTime").value_or(5000);
    o.isRotating = flag("isRotating");
    o.rotationTorque = number("rotationTorque").value_or(100);
    o.isBackAndForth = flag("isBackAndForth");
    o.backAndForthForce = number("backAndForthForce").value_or(100);
    o.backAndForthTime = number("backAndForthTime").value_or(5000);
    o.isApplyForce = flag("isApplyForce");
    o.applyForceX = number("applyForceX");
    o.applyForceY = number("applyForceY");
    if (has("triggerDelay")) o.triggerDelay = number("triggerDelay").value_or(0);
    o.customDensity = number("customDensity");
    o.customGravityScale = number("customGravityScale");
    o.customSpeedFactor = number("customSpeedFactor");
    std::optional<std::string> problem = objectProblem(object, properties, o);
    if (problem) {
      if (skipped) skipped->push_back(objectLabel(object, index) + ": " + *problem);
      continue;
    }
    record.objects.push_back(std::move(o));
  }
  return record;
}

}  // namespace skarrow
