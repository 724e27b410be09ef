// The real executables, run as a player or a test script would run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "support/testApp.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

Outcome run(const std::string& app, const std::string& args, const std::string& script = "") {
  testing_support::TempDir dir;
  std::string scriptPath = dir.path() + "/script.txt";
  if (!script.empty()) std::ofstream(scriptPath) << script;
  std::string cmd = std::string(ZV_BINARY_DIR) + "/src/apps/" + app + " " + args;
  if (!script.empty()) cmd += " --headless --documents " + dir.path() + " --script " + scriptPath;
  cmd += " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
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
  Outcome r = run("zolvane", "--test-build --window 640x1136 --now 1767268800 --seed 3",
              "wait 500\nscreenshot " + png + "\n");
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
