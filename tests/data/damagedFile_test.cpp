// Damaged, unreadable and oversized data files: never destroyed, set aside before anything is
// written, the previous good version loaded in their place, and only without one an empty store.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "games/quorrel/gameMain.h"
#include "storeHarness.h"

namespace data_test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Files of the documents folder whose name starts with the prefix.
std::vector<fs::path> filesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

std::string nested(int depth) {
  return "{\"usr_launches\":4,\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Each of these loads as an empty store when there is no previous version; the file itself is
// kept, byte for byte, under a name that says why (the virtual clock gives the time).
TEST(DamagedDataFile, SetAsideBeforeTheFirstSaveAndTheStoreStartsEmpty) {
  const struct {
    const char* name;
    std::string contents;
    const char* why;
  } cases[] = {
      {"truncated", R"({"score_level":7,"usr_launches":10,"usr_instal)", "damaged"},
      {"zero bytes", "", "damaged"},
      {"garbage", "\x89PNG\r\n\x1a\n\x01 not a data file", "damaged"},
      {"UTF-16", std::string("\xff\xfe{\0\"\0a\0\"\0:\0001\0}\0", 16), "damaged"},
      {"one bad byte", "{\"usr_launches\":10,\"score_level\"\x01 7}", "damaged"},
      {"not an object", "[1,2,3]", "damaged"},
      {"50,000 nested arrays", nested(50000), "damaged"},
      {"just past the nesting bound", nested(shell::Data::kMaxDepth), "damaged"},
      {"larger than the size bound", "{\"big\":\"" + std::string(shell::Data::kMaxFileBytes, 'x') + "\"}", "oversized"},
  };
  for (const auto& c : cases) {
    StoreHarness h;
    h.writeFile(c.contents);
    h.app.clearLog();
    h.restart();
    EXPECT_TRUE(h.data->loadedData().empty()) << c.name;
    // The next change writes a new file; the old one is still there beside it.
    h.data->increment("usr", "launches");
    EXPECT_EQ(h.fileJson(), Json::parse(R"({"usr_launches":1})")) << c.name;
    auto aside = filesStartingWith(h.app.documentsDir(), std::string("cache.") + c.why + "-20260101T120000Z");
    ASSERT_EQ(aside.size(), 1u) << c.name;
    EXPECT_TRUE(readAll(aside[0]) == c.contents) << c.name;
    EXPECT_NE(h.app.logText().find(std::string("data\tset aside\t") + c.why + "\tcache"), std::string::npos)
        << c.name << "\n"
        << h.app.logText();
    EXPECT_NE(h.app.logText().find("no previous version: starting empty"), std::string::npos) << c.name;
  }
}

TEST(DamagedDataFile, NestingUpToTheBoundStillLoads) {
  StoreHarness h;
  h.writeFile(nested(shell::Data::kMaxDepth - 1));
  h.restart();
  EXPECT_EQ(h.data->getNumber("usr", "launches"), 4);
  EXPECT_TRUE(filesStartingWith(h.app.documentsDir(), "cache.damaged").empty());
  // A value nested deeper than the bound is never stored, so no save can recurse without end.
  Json deep = Json::array();
  for (int i = 0; i < 100000; ++i) deep = Json::array({std::move(deep)});
  h.data->set("x", "deep", std::move(deep));
  EXPECT_FALSE(h.data->hasValue("x", "deep"));
}

TEST(DamagedDataFile, TruncatedFileFallsBackToThePreviousGoodVersion) {
  StoreHarness h;
  h.data->setIfHigher("score", "level", 6);
  h.data->increment("usr", "launches", 9);
  h.data->setIfHigher("score", "level", 7);  // the save before this one is kept as the previous version
  EXPECT_TRUE(fs::exists(h.app.runtime().documents().path("cache.previous")));
  const std::string whole = h.fileText();
  h.writeFile(whole.substr(0, whole.size() / 2));
  h.app.clearLog();
  h.restart();
  // One change is lost (the one the damaged file held), the progress before it is back, and its
  // digest with it: the guard keeps the restored level.
  EXPECT_EQ(h.data->getNumber("score", "level"), 6);
  EXPECT_EQ(h.data->getNumber("usr", "launches"), 9);
  EXPECT_TRUE(h.reports.empty());
  EXPECT_NE(h.app.logText().find("data\trestored the previous version\tcache.previous"), std::string::npos)
      << h.app.logText();
  EXPECT_EQ(filesStartingWith(h.app.documentsDir(), "cache.damaged-").size(), 1u);
  h.data->increment("usr", "launches");
  h.restart();
  EXPECT_EQ(h.data->getNumber("usr", "launches"), 10);
}

TEST(DamagedDataFile, TamperedFieldOfThePreviousVersionIsStillRemoved) {
  StoreHarness h;
  h.data->setIfHigher("score", "level", 3);
  h.data->increment("usr", "launches");
  Json previous = h.fileJson();
  previous["score_level"] = 50;  // edited without its digest
  std::ofstream(h.app.runtime().documents().path("cache.previous"), std::ios::trunc) << previous.dump();
  h.writeFile("{\"score_level\":");
  h.restart();
  EXPECT_FALSE(h.data->hasValue("score", "level"));
  EXPECT_FALSE(h.data->hasValue("ckr", "score_level"));
  EXPECT_EQ(h.data->getNumber("usr", "launches"), 1);
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0].name, "score_level");
}

TEST(DamagedDataFile, DamagedPreviousVersionIsSetAsideToo) {
  StoreHarness h;
  h.writeFile("{oops");
  std::ofstream(h.app.runtime().documents().path("cache.previous")) << "[also broken";
  h.restart();
  EXPECT_TRUE(h.data->loadedData().empty());
  EXPECT_EQ(filesStartingWith(h.app.documentsDir(), "cache.damaged-").size(), 1u);
  EXPECT_EQ(filesStartingWith(h.app.documentsDir(), "cache.previous.damaged-").size(), 1u);
}

// When the damaged file cannot be moved aside (here every name it could take is already used),
// it is never written over: saves are held back for the run and the file stays byte for byte.
TEST(DamagedDataFile, FileThatCannotBeSetAsideIsNeverWrittenOver) {
  StoreHarness h;
  const std::string damaged = R"({"score_level":7,"usr_launches":10,"usr_ins)";
  h.writeFile(damaged);
  const std::string base = h.app.documentsDir() + "/cache.damaged-20260101T120000Z";
  std::ofstream(base) << "taken";
  for (int n = 2; n < 100; ++n) std::ofstream(base + "-" + std::to_string(n)) << "taken";
  h.app.clearLog();
  h.restart();
  EXPECT_TRUE(h.data->loadedData().empty());
  EXPECT_NE(h.app.logText().find("data\tcould not set aside\tdamaged\tcache"), std::string::npos) << h.app.logText();
  EXPECT_NE(h.app.logText().find("data\tsaves held back to keep\tcache"), std::string::npos);
  h.data->increment("usr", "launches");
  EXPECT_FALSE(h.data->save());
  EXPECT_EQ(h.fileText(), damaged);
}

// A file the player's user cannot read (a folder in its place reads the same way to root, who
// can read any file): kept, not written over.
TEST(DamagedDataFile, UnreadableFileIsSetAsideNotDestroyed) {
  StoreHarness h;
  h.data->increment("usr", "launches", 5);
  const std::string path = h.path();
  const std::string before = h.fileText();
  bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    fs::remove(path);
    fs::create_directory(path);
    std::ofstream(path + "/inside") << "kept";
  } else {
    ::chmod(path.c_str(), 0);
  }
  h.app.clearLog();
  h.restart();
  EXPECT_NE(h.app.logText().find("data\tset aside\tunreadable\tcache"), std::string::npos) << h.app.logText();
  h.data->increment("usr", "launches");
  EXPECT_EQ(h.fileJson(), Json::parse(R"({"usr_launches":1})"));
  auto aside = filesStartingWith(h.app.documentsDir(), "cache.unreadable-");
  ASSERT_EQ(aside.size(), 1u);
  if (asRoot) {
    EXPECT_EQ(readAll(aside[0] / "inside"), "kept");
  } else {
    ::chmod(aside[0].c_str(), 0644);
    EXPECT_EQ(readAll(aside[0]), before);
  }
}

// Numbers an edited or damaged file may hold are brought into range where they are read: the
// start-up, the install-day count, the daily puzzle and the next level all stay defined (the
// test build checks every conversion from floating point).
TEST(ExtremeStoredNumbers, StartAndPlayStayDefined) {
  for (double extreme : {1e52, 1e300, -1e300, 2.1e8}) {
    testing_support::TempDir docs;
    testing_support::TestAppOptions o;
    o.documentsDir = docs.path();
    {
      testing_support::TestApp app(o);
      app.start();
      auto& d = *app.shell().data;
      d.set("usr", "installedTime", extreme);
      d.set("usr", "launches", extreme);
      d.set("usr", "rateShowTries", extreme);
      d.set("usr", "rewardedWatched", extreme);
      d.setNumber("score", "level", extreme);  // with its digest: the guard keeps it
    }
    testing_support::TestApp app(o);
    app.start();
    app.wait(500);
    auto& user = *app.shell().userInfo;
    EXPECT_EQ(user.isFirstStart(), extreme < 0) << extreme;
    int64_t days = user.getDaysSinceInstall();
    if (extreme < 10000) {
      EXPECT_EQ(days, 0) << "nothing plausible installed: counted from today";
    } else if (extreme > shell::Data::kMaxStoredTime) {
      EXPECT_LT(days, 0) << "installed in the year 3000";
    }
    app.shell().dailyPuzzleManager->getCurrentDailyPuzzleId();
    app.shell().ratePopupManager->tryRatingPopup("test");
    auto frame = std::dynamic_pointer_cast<quorrel::GameMain>(app.shell().game);
    ASSERT_TRUE(frame);
    app.clearLog();
    frame->newBoard({});
    const double expected = std::clamp(extreme, 0.0, quorrel::GameMain::kMaxLevel) + 1;
    EXPECT_NE(app.logText().find("level to start\t" + shell::numberText(expected)), std::string::npos)
        << extreme << "\n"
        << app.logText();
    app.wait(500);
  }
}

}  // namespace
}  // namespace data_test
