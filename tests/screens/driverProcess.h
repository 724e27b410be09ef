// Runs the real executable headless on the scripted driver, either on a script file or fed line
// by line through its standard input (so a test can choose its next tap from the last dump),
// and reads back what it wrote: dumps, the data file and the log (its standard output).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace scenario {

using Json = nlohmann::json;

struct RunOptions {
  std::string documents;       // the documents folder (kept between runs for a second start)
  std::string workDir;         // dumps and screenshots named without a folder land here
  long long now = 1767268800;  // 2026-01-01 12:00 UTC
  unsigned long long seed = 4242;
  std::string window;  // "WxH" in pixels; empty: the default
  std::string binary;  // empty: zolvane of this build
};

// The executable of this build.
std::string zolvaneBinary();
std::string scenarioScript(const std::string& name);

// Runs a script file to its end; returns the exit code. The log is in `logPath`.
int runScript(const RunOptions& options, const std::string& scriptPath, const std::string& logPath);

class DriverProcess {
 public:
  DriverProcess(const RunOptions& options, const std::string& logPath);
  ~DriverProcess();
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;

  // Sends one command and returns once the driver has finished it.
  void command(const std::string& line);
  void wait(double ms) { command("wait " + std::to_string(static_cast<long long>(ms))); }
  void tap(double x, double y);
  // Taps the topmost shown object with that button id or name.
  void press(const std::string& name) { command("press " + name); }
  Json dump();
  void screenshot(const std::string& file) { command("screenshot " + file); }
  // Writes lines to the driver without waiting for them to be done.
  void send(const std::string& lines);
  pid_t pid() const { return pid_; }
  // Ends the run; returns the exit code.
  int finish();
  std::string log() const;

 private:
  RunOptions options_;
  std::string logPath_;
  pid_t pid_ = -1;
  int input_ = -1;
  int sequence_ = 0;
  std::optional<int> exitCode_;
};

std::string readFile(const std::string& path);
Json readJson(const std::string& path);

// Dump helpers: nodes by name or id (depth first, in drawing order).
const Json* findByName(const Json& tree, const std::string& name);
const Json* findById(const Json& tree, const std::string& id);
std::vector<const Json*> findAllByPrefix(const Json& tree, const std::string& prefix);
// Every text shown (visible, not fully transparent along its whole branch).
std::vector<std::string> shownTexts(const Json& tree);
bool hasShownText(const Json& tree, const std::string& text);
// Centre of a node's bounds.
std::pair<double, double> centre(const Json& node);
size_t countOf(const std::string& haystack, const std::string& needle);

}  // namespace scenario
