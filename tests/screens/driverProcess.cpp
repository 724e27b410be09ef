/*
 * Starts the game executable as a child process with its output redirected to a log, then reads
 * back what it left on disk. A one-off run passes a script path and waits for the exit; an
 * interactive run passes "-" as the script and keeps the write end of a pipe to the child's
 * standard input. Commands are synchronised through marker files in the work directory, numbered
 * by a counter that also names the dumps. The find functions return pointers into the parsed dump,
 * so that tree must outlive them.
 */
#include "screens/driverProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace scenario {

namespace fs = std::filesystem;

std::string zolvaneBinary() { return std::string(ZV_BINARY_DIR) + "/src/apps/zolvane"; }
std::string scenarioScript(const std::string& name) { return std::string(ZV_SOURCE_DIR) + "/tests/scenarios/" + name; }

namespace {

std::vector<std::string> arguments(const RunOptions& o, const std::string& script) {
  std::vector<std::string> args = {o.binary.empty() ? zolvaneBinary() : o.binary,
                                   "--headless",
                                   "--test-build",
                                   "--documents",
                                   o.documents,
                                   "--now",
                                   std::to_string(o.now),
                                   "--seed",
                                   std::to_string(o.seed),
                                   "--script",
                                   script};
  if (!o.window.empty()) {
    args.push_back("--window");
    args.push_back(o.window);
  }
  return args;
}

// Starts the program in `workDir` with stdout (and stderr) into the log; stdin from `input`.
pid_t spawn(const std::vector<std::string>& args, const std::string& workDir, const std::string& logPath, int input) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (input >= 0) dup2(input, 0);
  // Opened before chdir, so a relative log path resolves as it does for the parent, which later
  // reads the same path. O_TRUNC drops the log of an earlier start.
  int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log >= 0) {
    // Both descriptors share one file offset, so error output lands among the normal output
    // instead of overwriting it.
    dup2(log, 1);
    dup2(log, 2);
  }
  // _exit ends the forked child without running the parent's exit handlers or flushing its copied
  // stdio buffers.
  if (chdir(workDir.c_str()) != 0) _exit(126);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

int waitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // Death by a signal maps to 128 plus its number: SIGKILL (9) gives 137, which the kill test
  // accepts.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int runScript(const RunOptions& options, const std::string& scriptPath, const std::string& logPath) {
  return waitFor(spawn(arguments(options, scriptPath), options.workDir, logPath, -1));
}

DriverProcess::DriverProcess(const RunOptions& options, const std::string& logPath)
    : options_(options), logPath_(logPath) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = spawn(arguments(options_, "-"), options_.workDir, logPath_, fds[0]);
  // The child holds its own copy of the read end. With this one closed, a write can fail once the
  // child is gone.
  close(fds[0]);
  input_ = fds[1];
  // Such a write then returns an error, which command and send turn into exceptions, rather than
  // ending the whole test process.
  signal(SIGPIPE, SIG_IGN);
}

DriverProcess::~DriverProcess() {
  if (!exitCode_) finish();
}

void DriverProcess::command(const std::string& line) {
  // The driver reads the next line only after the previous command is done: a marker dump
  // after the command appears only once the command has finished.
  const std::string marker = options_.workDir + "/.marker_" + std::to_string(++sequence_);
  const std::string text = line + "\ndump " + marker + "\n";
  if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("driver is gone (" + line + ")");
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(marker)) {
    int status = 0;
    // A match here reaps the child, so its status must be stored now: finish could not wait for it
    // a second time.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      throw std::runtime_error("driver ended during: " + line);
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("driver timed out: " + line);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  fs::remove(marker);
}

void DriverProcess::send(const std::string& lines) {
  if (write(input_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
    throw std::runtime_error("driver is gone");
  }
}

void DriverProcess::tap(double x, double y) {
  std::ostringstream s;
  s << "tap " << x << " " << y;
  command(s.str());
}

Json DriverProcess::dump() {
  // command increments sequence_ before using it: at 4, this names dump_5.json, paired with
  // .marker_5. The marker is requested after the dump, so the file is complete when read.
  const std::string file = options_.workDir + "/dump_" + std::to_string(sequence_ + 1) + ".json";
  command("dump " + file);
  Json tree = readJson(file);
  fs::remove(file);
  return tree;
}

int DriverProcess::finish() {
  if (exitCode_) return *exitCode_;
  if (input_ >= 0) {
    // The size passed below leaves out the terminating null. The result is ignored because the
    // child may already have been killed.
    const char quit[] = "quit\n";
    (void)!write(input_, quit, sizeof quit - 1);
    close(input_);
    input_ = -1;
  }
  exitCode_ = waitFor(pid_);
  return *exitCode_;
}

std::string DriverProcess::log() const { return readFile(logPath_); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Json readJson(const std::string& path) {
  std::string text = readFile(path);
  if (text.empty()) return Json();
  // With exceptions off, malformed text gives a discarded value. Like the null for an empty file,
  // it is no object, so the searches find nothing in it.
  return Json::parse(text, nullptr, false);
}

namespace {

void collect(const Json& node, const std::function<bool(const Json&)>& match, std::vector<const Json*>& out) {
  if (!node.is_object()) return;
  if (match(node)) out.push_back(&node);
  if (auto it = node.find("children"); it != node.end()) {
    for (const auto& child : *it) collect(child, match, out);
  }
}

void texts(const Json& node, double alpha, std::vector<std::string>& out) {
  if (!node.is_object() || !node.value("visible", true)) return;
  // Opacity multiplies down the branch: 0.5 inside 0.5 is 0.25 and still counts as shown, while a
  // 0 hides everything below it.
  alpha *= node.value("alpha", 1.0);
  if (alpha <= 0) return;
  if (node.contains("text")) out.push_back(node["text"].get<std::string>());
  if (auto it = node.find("children"); it != node.end()) {
    for (const auto& child : *it) texts(child, alpha, out);
  }
}

}  // namespace

const Json* findByName(const Json& tree, const std::string& name) {
  std::vector<const Json*> out;
  collect(
      tree, [&](const Json& n) { return n.value("name", "") == name; }, out);
  return out.empty() ? nullptr : out.front();
}

const Json* findById(const Json& tree, const std::string& id) {
  std::vector<const Json*> out;
  collect(
      tree, [&](const Json& n) { return n.value("id", "") == id; }, out);
  return out.empty() ? nullptr : out.front();
}

std::vector<const Json*> findAllByPrefix(const Json& tree, const std::string& prefix) {
  std::vector<const Json*> out;
  collect(
      tree, [&](const Json& n) { return n.value("name", "").rfind(prefix, 0) == 0; }, out);
  return out;
}

std::vector<std::string> shownTexts(const Json& tree) {
  std::vector<std::string> out;
  texts(tree, 1, out);
  return out;
}

bool hasShownText(const Json& tree, const std::string& text) {
  for (const auto& t : shownTexts(tree))
    if (t == text) return true;
  return false;
}

std::pair<double, double> centre(const Json& node) {
  // The node must have bounds with all four numbers, since a const lookup cannot add a missing
  // key. An xMin of 100 and xMax of 140 give 120.
  const Json& b = node["bounds"];
  return {(b["xMin"].get<double>() + b["xMax"].get<double>()) / 2,
          (b["yMin"].get<double>() + b["yMax"].get<double>()) / 2};
}

size_t countOf(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // Stepping by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace scenario
