#include "games/skarrow/levelImport.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "games/skarrow/gameSettings.h"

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

std::optional<double> attributeNumber(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  return readNumber(a.value());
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

}  // namespace

std::string LevelImport::getLevelDirectory() const {
  const auto& dir = get<GameSettingsModule>().settings.levelDirectory;
  return dir ? *dir : "levels";
}

bool LevelImport::isPlainFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::string LevelImport::levelPath(const std::string& fileName) const {
  return shell_.runtime.resourcePath(shell_.gameIncludeManager->getGameFolder() + "/" + getLevelDirectory() + "/" +
                                     fileName);
}

LevelIndex LevelImport::getTotalLevels() {
  LevelIndex index;
  std::string text, error;
  if (!readWholeFile(levelPath("index.txt"), text, error)) return index;
  auto json = nlohmann::json::parse(decodeText(text), nullptr, false);
  if (!json.is_object()) {
    shell_.log("game", "Level index is not a JSON object");
    return index;
  }
  for (const auto& [name, inPlay] : json.items()) {
    if (!inPlay.is_boolean() || !inPlay.get<bool>()) continue;
    if (!isPlainFileName(name + ".txt")) {
      shell_.log("game", "Level index names a file outside the level folder:", name);
      continue;
    }
    index.files.push_back(name + ".txt");
  }
  index.count = static_cast<int>(index.files.size());
  return index;
}

LevelRecord LevelImport::openLevelFile(const std::string& fileName) {
  const std::string path = levelPath(fileName);
  shell_.log("game", path);
  if (!isPlainFileName(fileName)) {
    shell_.log("game", "File error: " + fileName + ": not a file of the level folder");
    return {};
  }
  std::string text, error;
  if (!readWholeFile(path, text, error)) {
    shell_.log("game", "File error: " + path + ": " + error);
    return {};
  }
  auto record = parseLevelXml(decodeText(text));
  if (!record) {
    shell_.log("game", "File error: " + path + ": not a level document");
    return {};
  }
  record->levelFile = fileName;
  return *record;
}

std::optional<LevelRecord> LevelImport::parseLevelXml(const std::string& text) {
  pugi::xml_document doc;  // the tree goes with this function
  if (!doc.load_string(text.c_str())) return std::nullopt;
  pugi::xml_node level = doc.child("level");
  if (!level) return std::nullopt;
  LevelRecord record;
  for (pugi::xml_node object : level.child("layer").children("object")) {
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
      while (std::getline(parts, part, ','))
        if (auto n = readNumber(part)) o.polygonPoints.push_back(*n);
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
    record.objects.push_back(std::move(o));
  }
  return record;
}

}  // namespace skarrow
