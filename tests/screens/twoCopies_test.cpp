// Two copies of one product on one documents folder: the second says the game is already running
// and stops without writing a byte (headless, and in a window where a message box says it), and
// the first keeps and saves all of its progress.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "screens/driverProcess.h"
#include "support/shellRun.h"
#include "support/testApp.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Outcome;

Outcome runSecondCopy(const std::string& documents, bool headless) {
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + scenario::zolvaneBinary() +
                    " --test-build --documents '" + documents + "'" +
                    (headless ? " --headless --script /dev/null" : "");
  return testing_support::shellRun(cmd);
}

// Every entry of the folder with its bytes (and its inode, so that a rewrite with the same
// bytes shows too).
std::map<std::string, std::string> folderState(const std::string& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    state[entry.path().filename().string()] = std::to_string(st.st_ino) + ":" + scenario::readFile(entry.path());
  }
  return state;
}

TEST(TwoCopies, TheSecondRefusesAndTheFirstKeepsItsProgress) {
  testing_support::TempDir work;
  scenario::RunOptions o;
  o.documents = work.path() + "/docs";
  o.workDir = work.path();
  scenario::DriverProcess first(o, work.path() + "/first.log");
  first.wait(1500);
  first.tap(160, 284);  // into the tutorial board
  first.wait(500);
  first.command("suspend");  // a checkpoint: everything so far is on the disk
  const auto before = folderState(o.documents);
  ASSERT_TRUE(before.count("cache"));

  for (bool headless : {true, false}) {
    Outcome second = runSecondCopy(o.documents, headless);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("Zolvane is already running"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find(o.documents), std::string::npos) << "names the folder\n" << second.output;
    EXPECT_EQ(second.output.find("THIS IS A TEST BUILD"), std::string::npos) << "stops before the shell starts";
    EXPECT_EQ(folderState(o.documents), before) << "the second copy wrote nothing";
  }

  first.command("resume");
  first.wait(1000);
  scenario::Json held = scenario::readJson(o.documents + "/cache");
  EXPECT_EQ(first.finish(), 0) << first.log();
  scenario::Json after = scenario::readJson(o.documents + "/cache");
  EXPECT_EQ(after.value("usr_launches", 0), 1) << "only the first copy counted a launch";
  for (const auto& [key, value] : held.items()) EXPECT_TRUE(after.contains(key)) << key << " lost";
  EXPECT_EQ(after.value("usr_randomSeed", 0), held.value("usr_randomSeed", -1));
  EXPECT_FALSE(fs::exists(o.documents + "/lock")) << "the lock goes with the copy that held it";

  // With the first gone, a new copy starts.
  Outcome next = runSecondCopy(o.documents, true);
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_EQ(scenario::readJson(o.documents + "/cache").value("usr_launches", 0), 2);
}

}  // namespace
