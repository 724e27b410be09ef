// The whole game under a stream of the player's input: the real shell and game package of one of
// the three products, headless on the virtual clock, given taps, touches in every phase, suspend
// and resume, clock jumps (forward and back) and waits, through the scripted driver's commands.
// Besides the sanitizers it checks that no error escaped a listener, and that what the game held
// when it quit is what the data file holds, whole and passing its integrity check.
//
// Input: the first byte chooses the product, the build (release or development) and how the
// start finds the documents folder (a first start, a second start, or a player with a stored
// level given by the second byte); then three bytes per event (kind, two arguments).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/runtime.h"
#include "engine/app/scriptDriver.h"
#include "games/registerGames.h"
#include "shell/data.h"
#include "shell/dataIntegrityManager.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMaxEvents = 96;
constexpr double kMaxWaitMs = 120000;  // of virtual time per input

const shell::BuildFlags kProducts[] = {
    {true, "quorrel", "pies", false},
    {true, "quorrel", "dotGrid", false},
    {true, "skarrow", "regular", false},
};

std::string resourceDir() {
  if (const char* env = std::getenv("ZV_RESOURCES")) return env;
  return ZV_DEFAULT_RESOURCE_DIR;
}

const fs::path& documentsFolder() {
  static const fs::path folder = [] {
    // A temporary folder that was asked for (the fuzzing script's, removed with its run), else
    // memory when the machine has it: checkpoints sync, and a disk would set the pace.
    std::error_code ec;
    fs::path base =
        !std::getenv("TMPDIR") && fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("zv-fuzz-touch-" + std::to_string(::getpid()));
  }();
  return folder;
}

void removeDocuments() {
  std::error_code ec;
  fs::remove_all(documentsFolder(), ec);
}

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "touchStream: %s\n", what.c_str());
  std::abort();
}

// One application over the fuzzing folder, as the program makes it.
struct App {
  explicit App(const shell::BuildFlags& flags) {
    engine::RuntimeOptions o;
    o.documentsDir = documentsFolder().string();
    o.resourceDir = resourceDir();
    o.preferenceApplication = shell::builtinProductConfig(flags).projectInfo.projectName;
    o.seed = 7;
    runtime = std::make_unique<engine::Runtime>(o);
    runtime->systemEvents().onUnhandledError([](const std::string& what) { finding("unhandled error: " + what); });
    std::string problem;
    shell::ProductConfig product = shell::loadProductConfig(flags, o.resourceDir, &problem);
    if (!problem.empty()) finding(problem);
    shell = std::make_unique<shell::Shell>(*runtime, flags, product, games::linkedGamePackages());
    // ZV_TOUCH_LOG=1 shows a development build's log lines (to see what an input reaches).
    if (std::getenv("ZV_TOUCH_LOG")) shell->utils->print = [](const std::string& t) { std::fputs(t.c_str(), stderr); };
    else shell->utils->print = [](const std::string&) {};
    shell->utils->printNow = shell->utils->print;
    shell->start();
  }
  ~App() {
    shell.reset();
    runtime.reset();
  }
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Shell> shell;
};

// The driver line one event stands for; empty for an event run directly (a clock moved back).
std::string eventLine(App& app, uint8_t kind, uint8_t a, uint8_t b, double& waited) {
  // Slightly beyond the content area on every side: taps in the letter-box bands too.
  const double x = -20 + a * (360.0 / 255), y = -40 + b * (648.0 / 255);
  auto at = [&] { return std::to_string(x) + " " + std::to_string(y); };
  switch (kind % 10) {
    case 0:
    case 1:
    case 2: return "tap " + at();
    case 3: return "touch began " + at();
    case 4: return "touch moved " + at();
    case 5: return "touch ended " + at();
    case 6: return "touch cancelled " + at();
    case 7: {
      double ms = 16.0 * (a + 256 * (b % 4));
      if (waited + ms > kMaxWaitMs) ms = std::max(0.0, kMaxWaitMs - waited);
      waited += ms;
      return "wait " + std::to_string(static_cast<long long>(ms));
    }
    case 8: return a % 2 ? "resume" : "suspend";
    default: {
      static const double kJumps[] = {30, 301, 3600, 86401, 3 * 86400, -2 * 86400};
      double seconds = kJumps[a % 6];
      if (seconds >= 0) return "clock +" + std::to_string(static_cast<long long>(seconds));
      app.runtime->virtualClock()->jumpWall(seconds);  // the driver only moves it forward
      return {};
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The folder's name is made first, so that it is still there when the clean-up runs at exit.
  static const bool cleanUp = [] { return !documentsFolder().empty() && std::atexit(removeDocuments) == 0; }();
  (void)cleanUp;
  if (size < 1) return 0;
  removeDocuments();
  fs::create_directories(documentsFolder());

  shell::BuildFlags flags = kProducts[data[0] % 3];
  flags.releaseBuild = (data[0] / 3) % 2 == 0;
  const int start = (data[0] / 6) % 3;
  size_t at = 1;
  if (start > 0) {
    // An earlier launch: the start after it finds a data file (and, with a byte, progress).
    App earlier(flags);
    if (start == 2 && at < size) earlier.shell->data->setIfHigher("score", "level", 1 + data[at++] % 60);
  }

  shell::Data::Json held;
  {
    App app(flags);
    std::ostringstream errors;
    engine::ScriptDriver driver(*app.runtime, errors);
    double waited = 0;
    int line = 0;
    for (int events = 0; events < kMaxEvents && at + 3 <= size; ++events, at += 3) {
      std::string command = eventLine(app, data[at], data[at + 1], data[at + 2], waited);
      if (!command.empty() && !driver.runLine(command, ++line)) finding("driver refused: " + errors.str());
    }
    driver.runLine("wait 500", ++line);
    held = app.shell->data->loadedData();
  }

  // The quit was a checkpoint: the file holds exactly what the game held, and its guarded
  // fields pass their check.
  engine::Runtime runtime([] {
    engine::RuntimeOptions o;
    o.documentsDir = documentsFolder().string();
    o.seed = 1;
    return o;
  }());
  shell::Utils utils(flags, runtime.clock(), runtime.random(), runtime.environment());
  utils.print = [](const std::string&) {};
  shell::ProductConfig product = shell::loadProductConfig(flags, resourceDir());
  shell::DataIntegrityManager guard(utils, product);
  guard.trackEventWithDelay = [](const std::string&, const std::string&, const std::string&) {};
  shell::Data stored(runtime.documents(), utils, product.cfg, guard);
  stored.load();
  if (stored.loadedData() != held) {
    finding("the data file differs from what the game held:\n" + stored.loadedData().dump() + "\n" + held.dump());
  }
  if (!stored.checkGuardedFields()) finding("the data file fails its integrity check: " + held.dump());
  return 0;
}
