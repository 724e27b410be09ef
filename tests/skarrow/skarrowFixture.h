// A test build of the flying game: the real start-up, boards made through the game frame, and
// optionally a resource tree of its own whose level folder holds the test's level files.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "games/skarrow/board.h"
#include "games/skarrow/boardManager.h"
#include "games/skarrow/gameMain.h"
#include "games/skarrow/gameSettings.h"
#include "support/testApp.h"

namespace skarrow_test {

namespace fs = std::filesystem;

// The build's resource tree with the flying game's level folder replaced by the given files
// (file name -> text); every other file is a link into the real tree.
class LevelTree {
 public:
  explicit LevelTree(const std::map<std::string, std::string>& levelFiles) {
    const fs::path real = testing_support::resourceDir();
    const fs::path root = dir_.path();
    for (const auto& entry : fs::directory_iterator(real))
      if (entry.path().filename() != "game_skarrow")
        fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    fs::create_directories(root / "game_skarrow" / "levels");
    for (const auto& entry : fs::directory_iterator(real / "game_skarrow"))
      if (entry.path().filename() != "levels")
        fs::create_directory_symlink(entry.path(), root / "game_skarrow" / entry.path().filename());
    for (const auto& [name, text] : levelFiles) std::ofstream(root / "game_skarrow" / "levels" / name) << text;
  }
  std::string path() const { return dir_.path(); }

 private:
  testing_support::TempDir dir_;
};

// A level document of the given object elements.
inline std::string levelXml(const std::string& objects) {
  return "<?xml version=\"1.0\"?>\n<level><layer name=\"obstacles\">" + objects + "</layer></level>\n";
}

struct AppOptions {
  bool withRenderer = false;
  std::optional<std::string> resourceDir;
  std::optional<uint64_t> seed;
};

class SkarrowApp {
 public:
  explicit SkarrowApp(AppOptions o = {}) {
    testing_support::TestAppOptions options;
    options.flags = {false, "skarrow", "regular", false};
    options.runtime.withRenderer = o.withRenderer;
    options.runtime.pixelWidth = 320;
    options.runtime.pixelHeight = 568;
    if (o.resourceDir) options.runtime.resourceDir = *o.resourceDir;
    if (o.seed) options.runtime.seed = o.seed;
    app = std::make_unique<testing_support::TestApp>(options);
    app->start();
    app->wait(500);
  }

  shell::Shell& shell() { return app->shell(); }
  engine::Runtime& runtime() { return app->runtime(); }
  template <typename T>
  T& module() {
    return *shell().gameIncludeManager->include<T>(T::kName);
  }
  skarrow::GameSettings& settings() { return module<skarrow::GameSettingsModule>().settings; }
  skarrow::GameMain& frame() { return *std::dynamic_pointer_cast<skarrow::GameMain>(shell().game); }

  // A board made by the frame, as a screen would: on the display.
  skarrow::BoardPtr newBoard(const shell::ScreenParams& options = {}) {
    frame().newBoard(options);
    return frame().currentBoard();
  }
  skarrow::BoardPtr startedBoard() {
    auto board = newBoard();
    frame().start();
    return board;
  }
  void wait(double ms) { app->wait(ms); }
  const std::string& log() const { return app->logText(); }

  std::unique_ptr<testing_support::TestApp> app;
};

// Runs frames until the condition holds (at most `ms`); true when it held.
template <typename F>
inline bool waitFor(SkarrowApp& app, double ms, F condition) {
  for (double t = 0; t < ms; t += 1000.0 / 60) {
    if (condition()) return true;
    app.wait(1000.0 / 60);
  }
  return condition();
}

// Finds the first object of a name in a tree.
inline engine::DisplayObjectPtr findNamed(const engine::DisplayObjectPtr& root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name == name) return root;
  for (const auto& child : root->children())
    if (auto found = findNamed(child, name)) return found;
  return nullptr;
}

}  // namespace skarrow_test
