// The real executables, run as a player or a test script would run them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/shellRun.h"
#include "support/testApp.h"

namespace {

using testing_support::Outcome;

Outcome run(const std::string& app, const std::string& args, const std::string& script = "") {
  testing_support::TempDir dir;
  std::string scriptPath = dir.path() + "/script.txt";
  if (!script.empty()) std::ofstream(scriptPath) << script;
  std::string cmd = std::string(ZV_BINARY_DIR) + "/src/apps/" + app + " " + args;
  if (!script.empty()) cmd += " --headless --documents " + dir.path() + " --script " + scriptPath;
  return testing_support::shellRun(cmd);
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

}  // namespace

TEST(Executable, HelpVersionAndBadOptions) {
  Outcome help = run("zolvane", "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: zolvane"), std::string::npos);
  Outcome version = run("trevicle", "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_NE(version.output.find("trevicle 1.0"), std::string::npos);
  Outcome bad = run("zolvane", "--no-such-option");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("unknown option: --no-such-option"), std::string::npos);
  EXPECT_NE(bad.output.find("usage: zolvane"), std::string::npos);
}

TEST(Executable, HeadlessScriptScreenshotAndBanner) {
  testing_support::TempDir out;
  std::string png = out.path() + "/shot.png";
  Outcome r =
      run("zolvane", "--test-build --window 640x1136 --now 1767268800 --seed 3", "wait 500\nscreenshot " + png + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("************* THIS IS A TEST BUILD *************"), std::string::npos);
  EXPECT_EQ(pngSize(png), std::make_pair(640, 1136));

  Outcome release = run("zolvane", "--window 320x568", "wait 100\nscreenshot " + png + "\n");
  EXPECT_EQ(release.exitCode, 0);
  EXPECT_EQ(release.output.find("TEST BUILD"), std::string::npos) << "a release build prints nothing";
  EXPECT_EQ(pngSize(png), std::make_pair(320, 568));
}

TEST(Executable, MalformedScriptLineExitsTwoNamingTheLine) {
  Outcome r = run("zolvane", "--test-build", "wait 100\n\n# fine so far\ntap here\nwait 100\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("script line 4"), std::string::npos) << r.output;
}

TEST(Executable, SameSeedAndClockGiveTheSameLog) {
  std::string script = "wait 2000\ntap 160 284\nwait 1000\n";
  Outcome a = run("zolvane", "--test-build --now 1767268800 --seed 9", script);
  Outcome b = run("zolvane", "--test-build --now 1767268800 --seed 9", script);
  EXPECT_EQ(a.exitCode, 0);
  // Temporary folder names differ between the runs; everything else must match.
  auto scrub = [](std::string s) {
    for (size_t at; (at = s.find("zv-test-")) != std::string::npos;) s.replace(at, 14, "DIR");
    return s;
  };
  EXPECT_EQ(scrub(a.output), scrub(b.output));
}

TEST(Executable, NonFiniteNumbersExitTwoNamingTheOptionOrLine) {
  Outcome now = run("zolvane", "--headless --now inf");
  EXPECT_EQ(now.exitCode, 2);
  EXPECT_NE(now.output.find("--now"), std::string::npos) << now.output;
  Outcome huge = run("zolvane", "--headless --now 1e300");
  EXPECT_EQ(huge.exitCode, 2);
  Outcome window = run("zolvane", "--headless --window 16384x16384");
  EXPECT_EQ(window.exitCode, 2);
  EXPECT_NE(window.output.find("--window"), std::string::npos) << window.output;
  Outcome wait = run("zolvane", "--now 1767268800", "wait 100\nwait nan\n");
  EXPECT_EQ(wait.exitCode, 2);
  EXPECT_NE(wait.output.find("script line 2"), std::string::npos) << wait.output;
}

// SIGTERM or SIGINT ends a run the way the end of its script or a closed window does: exit code
// 0 and the data file complete. A headless run gets the signal while its driver waits for the
// next line or runs a day-long wait; a window run while its loop sleeps on a still screen.
TEST(Executable, QuitSignalEndsARunCleanly) {
  const struct {
    const char* name;
    int signal;
    bool window;
  } cases[] = {
      {"headless, waiting for a line", SIGTERM, false},
      {"headless, in a day-long wait", SIGINT, false},
      {"window", SIGTERM, true},
      {"window", SIGINT, true},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    const std::string app = std::string(ZV_BINARY_DIR) + "/src/apps/zolvane";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(toChild[0], 0);
      ::close(toChild[1]);
      if (int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 1);
      if (c.window) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::execl(app.c_str(), app.c_str(), "--test-build", "--window", "160x284", "--documents", dir.path().c_str(),
                static_cast<char*>(nullptr));
      } else {
        ::execl(app.c_str(), app.c_str(), "--headless", "--test-build", "--now", "1767268800", "--seed", "1",
                "--documents", dir.path().c_str(), "--script", "-", static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
    ::close(toChild[0]);
    // Ready: the driver has dumped its screen, or the window's start-up has written the data file.
    const std::string ready = c.window ? dir.path() + "/cache" : dir.path() + "/ready.json";
    if (!c.window) {
      const std::string lines = "wait 500\ndump " + ready + "\n" + (c.signal == SIGINT ? "wait 86400000\n" : "");
      ASSERT_EQ(::write(toChild[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    for (int i = 0; i < 600 && !std::filesystem::exists(ready); ++i) ::usleep(100000);
    ASSERT_TRUE(std::filesystem::exists(ready)) << c.name;
    if (c.window) ::usleep(500000);  // past the first frames, into the loop's sleep
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(toChild[1]);
    ASSERT_TRUE(WIFEXITED(status)) << c.name << ": signal " << c.signal << " ended the run from outside";
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    std::ifstream in(dir.path() + "/cache");
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(file.find("\"usr_launches\":1"), std::string::npos) << c.name << ": " << file;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/cache.tmp")) << c.name;
  }
}
