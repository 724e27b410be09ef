#include "support/testApp.h"

#include "games/registerGames.h"

#include <unistd.h>

#include <cstdlib>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zv-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string resourceDir() {
  if (const char* env = std::getenv("ZV_RESOURCES")) return env;
  return ZV_RESOURCE_DIR;
}

TestApp::TestApp(TestAppOptions options) {
  if (options.documentsDir.empty()) {
    tempDocs_ = std::make_unique<TempDir>();
    documentsDir_ = tempDocs_->path();
  } else {
    documentsDir_ = options.documentsDir;
  }
  engine::RuntimeOptions ro = options.runtime;
  ro.documentsDir = documentsDir_;
  if (ro.resourceDir.empty()) ro.resourceDir = resourceDir();
  if (!ro.seed) ro.seed = 12345;
  runtime_ = std::make_unique<engine::Runtime>(ro);
  shell::ProductConfig product = shell::loadProductConfig(options.flags, ro.resourceDir);
  shell_ = std::make_unique<shell::Shell>(*runtime_, options.flags, product,
                                          options.packages ? *options.packages : games::linkedGamePackages());
  auto log = log_;
  shell_->utils->print = [log](const std::string& text) { *log += text; };
  shell_->utils->printNow = shell_->utils->print;
}

TestApp::~TestApp() {
  shell_.reset();
  runtime_.reset();
}

void TestApp::wait(double ms) {
  int frames = static_cast<int>(ms / engine::Runtime::kFrameMs + 0.5);
  for (int i = 0; i < frames; ++i) runtime_->stepFrame();
}

void TestApp::tap(double x, double y) {
  runtime_->touch(engine::TouchEvent::Phase::Began, x, y);
  runtime_->stepFrame();
  runtime_->touch(engine::TouchEvent::Phase::Ended, x, y);
}

}  // namespace testing_support
