// Driver lines against a bare runtime on the virtual clock: the parser of every command and
// what a command that passes does with its numbers. Files a line would write go to one fixed
// scratch name, and long waits are cut short so a run stays fast.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/app/runtime.h"
#include "engine/app/scriptDriver.h"

namespace {

namespace fs = std::filesystem;

std::string scratch() {
  static const std::string path =
      (fs::temp_directory_path() / ("zv-fuzz-driver-" + std::to_string(::getpid()) + ".out")).string();
  return path;
}

std::string documentsFolder() {
  static const std::string path =
      (fs::temp_directory_path() / ("zv-fuzz-driver-docs-" + std::to_string(::getpid()))).string();
  return path;
}

// What a run wrote goes with the process (libFuzzer and the replay both end through exit).
void removeScratch() {
  std::error_code ec;
  fs::remove(scratch(), ec);
  fs::remove_all(documentsFolder(), ec);
}

// The line as the harness runs it: a path argument becomes the scratch file, and a wait the
// driver would run for over a second runs for one second; anything else is run as written.
std::string tame(const std::string& line) {
  std::istringstream in(line);
  std::string command, argument;
  in >> command >> argument;
  if (command == "screenshot" || command == "dump") return command + " " + scratch();
  if (command == "wait") {
    double ms = std::strtod(argument.c_str(), nullptr);
    if (ms > 1000 && ms <= engine::ScriptDriver::kMaxWaitMs) return "wait 1000";
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Runtime runtime([] {
    // The names are made first, so that they are still there when the clean-up runs.
    scratch();
    documentsFolder();
    std::atexit(removeScratch);
    engine::RuntimeOptions o;
    o.documentsDir = documentsFolder();
    o.seed = 1;
    o.pixelWidth = 64;
    o.pixelHeight = 96;
    return o;
  }());
  std::ostringstream errors;
  engine::ScriptDriver driver(runtime, errors);
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  int n = 0;
  while (std::getline(lines, line) && n < 16) {
    if (!driver.runLine(tame(line), ++n)) break;
  }
  return 0;
}
