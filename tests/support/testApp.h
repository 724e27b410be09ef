// A fresh application for one test: its own temporary documents folder, the virtual clock, a
// fixed seed, and the Shell built on them. `start()` runs the real start-up.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/runtime.h"
#include "shell/gameIncludeManager.h"
#include "shell/shell.h"

namespace testing_support {

// A temporary folder removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct TestAppOptions {
  shell::BuildFlags flags{false, "quorrel", "pies", false};  // a test build of the shipped game
  engine::RuntimeOptions runtime;                            // documents and resources filled in
  std::string documentsDir;                                  // empty: a fresh temporary folder
  std::optional<shell::GamePackages> packages;               // none: every package the program links
};

class TestApp {
 public:
  explicit TestApp(TestAppOptions options = {});
  ~TestApp();

  engine::Runtime& runtime() { return *runtime_; }
  shell::Shell& shell() { return *shell_; }
  const std::string& documentsDir() const { return documentsDir_; }

  // Runs the real start-up.
  void start() { shell_->start(); }
  // Runs frames for `ms` of virtual time (60 per second).
  void wait(double ms);
  void tap(double x, double y);
  // Everything the log printed since the app was made (test builds print every line).
  const std::string& logText() const { return *log_; }
  void clearLog() { log_->clear(); }

 private:
  std::unique_ptr<TempDir> tempDocs_;
  std::string documentsDir_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<shell::Shell> shell_;
  std::shared_ptr<std::string> log_ = std::make_shared<std::string>();
};

// A module of the loaded game package by the name its class declares.
template <typename T>
T& gameModule(shell::Shell& shell) {
  return *shell.gameIncludeManager->include<T>(T::kName);
}

// The generated resource tree of this build.
std::string resourceDir();

}  // namespace testing_support
