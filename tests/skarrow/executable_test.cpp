// The real skarrow executable on the scripted driver: a player who never shoots dies in the
// first block and comes back to a menu showing the score, and two runs with the same seed and
// start time give the same log and the same data file.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RunResult {
  int exitCode = -1;
  std::string log;
  std::string data;
  std::string dump;
};

RunResult runOnce(const std::string& script) {
  testing_support::TempDir dir;
  const std::string scriptPath = dir.path() + "/play.txt";
  std::ofstream(scriptPath) << script;
  fs::create_directories(dir.path() + "/docs");
  const std::string command = std::string("cd '") + dir.path() + "' && '" + ZV_BINARY_DIR +
                              "/src/apps/skarrow' --headless --test-build --seed 77 --now 1767268800 --window 320x568 "
                              "--resources '" +
                              testing_support::resourceDir() + "' --documents '" + dir.path() + "/docs' --script '" +
                              scriptPath + "' > '" + dir.path() + "/log.txt' 2>&1";
  RunResult run;
  run.exitCode = std::system(command.c_str());
  run.log = readAll(dir.path() + "/log.txt");
  for (const auto& entry : fs::directory_iterator(dir.path() + "/docs"))
    if (entry.is_regular_file() && entry.path().filename() != "outbox.jsonl")
      run.data += readAll(entry.path().string());
  run.dump = readAll(dir.path() + "/menu.json");
  return run;
}

TEST(SkarrowExecutable, AnIdlePlayerDiesAndTheMenuShowsTheScoreTheSameEveryRun) {
  const std::string script =
      "wait 1000\n"
      "tap 160 254\n"  // play
      "wait 20000\n"
      "dump menu.json\n";
  RunResult first = runOnce(script);
  ASSERT_EQ(first.exitCode, 0) << first.log;
  EXPECT_NE(first.log.find("gameEvent\tstart\n"), std::string::npos);
  const auto over = first.log.find("game\tGame over!\n");
  ASSERT_NE(over, std::string::npos) << first.log;
  EXPECT_NE(first.log.find("screens\tCreating\tmainMenu\tonDeath", over), std::string::npos);
  EXPECT_EQ(first.log.find("gameOver\tshown"), std::string::npos) << "no second chance in the first block";
  EXPECT_NE(first.dump.find("\"scoreValue\""), std::string::npos);
  EXPECT_NE(first.dump.find("\"board\""), std::string::npos) << "a fresh board behind the menu";

  RunResult second = runOnce(script);
  EXPECT_EQ(second.log, first.log);
  EXPECT_EQ(second.dump, first.dump);
  EXPECT_FALSE(first.data.empty());
  EXPECT_EQ(second.data, first.data);
}

}  // namespace
}  // namespace skarrow_test
