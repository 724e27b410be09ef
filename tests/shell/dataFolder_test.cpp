// Before the shell touches the player's data: a product settings file that can be read, and a
// folder to keep the data in, found by the XDG rules. Either missing stops the program with
// exit 1 and a message naming what is wrong; nothing is written, least of all into the working
// folder or the root.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/platform/preferenceFolder.h"
#include "shell/productConfig.h"
#include "support/shellRun.h"
#include "support/testApp.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Outcome;

using testing_support::shellRun;

std::string zolvane() { return std::string(ZV_BINARY_DIR) + "/src/apps/zolvane"; }

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- The preference folder --------------------------------------------------------------------

engine::PreferenceEnvironment environment(std::map<std::string, std::string> vars, std::optional<std::string> pw) {
  engine::PreferenceEnvironment e;
  e.variable = [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  e.passwordHome = [pw] { return pw; };
  return e;
}

TEST(PreferenceFolder, FollowsTheXdgRules) {
  const std::optional<std::string> none;
  struct Row {
    const char* what;
    std::map<std::string, std::string> vars;
    std::optional<std::string> passwordHome;
    std::string folder;  // empty: none can be used
  };
  const std::vector<Row> rows = {
      {"XDG_DATA_HOME absolute", {{"XDG_DATA_HOME", "/x/data/"}, {"HOME", "/h"}}, "/p", "/x/data/Vemmo/Zolvane"},
      {"XDG_DATA_HOME empty", {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/p", "/h/.local/share/Vemmo/Zolvane"},
      {"XDG_DATA_HOME relative", {{"XDG_DATA_HOME", "data"}, {"HOME", "/h"}}, "/p", "/h/.local/share/Vemmo/Zolvane"},
      {"both unset", {}, "/p", "/p/.local/share/Vemmo/Zolvane"},
      {"HOME empty", {{"HOME", ""}}, "/p", "/p/.local/share/Vemmo/Zolvane"},
      {"HOME relative", {{"HOME", "home"}, {"XDG_DATA_HOME", "d"}}, "/p", "/p/.local/share/Vemmo/Zolvane"},
      {"HOME the root", {{"HOME", "/"}}, "/p", "/.local/share/Vemmo/Zolvane"},
      {"no home anywhere", {{"XDG_DATA_HOME", ""}}, none, ""},
      {"a relative home in the database", {}, std::string("home"), ""},
  };
  for (const Row& row : rows) {
    engine::PreferenceLookup found =
        engine::preferenceFolder("Vemmo", "Zolvane", environment(row.vars, row.passwordHome));
    EXPECT_EQ(found.folder, row.folder) << row.what;
    EXPECT_EQ(found.problem.empty(), !row.folder.empty()) << row.what << ": " << found.problem;
  }
}

TEST(PreferenceFolder, AFolderThatCannotBeWrittenIsRefusedNamingIt) {
  testing_support::TempDir dir;
  EXPECT_EQ(engine::prepareFolder(dir.path() + "/new/deeper"), "");
  EXPECT_TRUE(fs::is_directory(dir.path() + "/new/deeper"));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/new/deeper")) << "the write test leaves nothing";
  std::ofstream(dir.path() + "/file") << "x";
  std::string problem = engine::prepareFolder(dir.path() + "/file/data");
  EXPECT_NE(problem.find(dir.path() + "/file"), std::string::npos) << problem;
  EXPECT_NE(engine::prepareFolder(dir.path() + "/file").find("is not a folder"), std::string::npos);
  if (::geteuid() != 0) {  // root writes whatever the permissions say
    fs::create_directory(dir.path() + "/locked");
    fs::permissions(dir.path() + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(engine::prepareFolder(dir.path() + "/locked").find("cannot write"), std::string::npos);
    fs::permissions(dir.path() + "/locked", fs::perms::owner_all);
  }
}

// The executable as a player starts it without --documents, in an environment of each kind.
TEST(PreferenceFolder, TheProgramKeepsDataWhereTheRulesSayOrStops) {
  testing_support::TempDir home;
  const std::string file = home.path() + "/a-file";
  std::ofstream(file) << "x";
  struct Row {
    const char* what;
    std::string environment;
    std::string dataFolder;  // empty: the program must stop
  };
  const std::vector<Row> rows = {
      {"XDG_DATA_HOME empty", "HOME=" + home.path() + " XDG_DATA_HOME=", home.path() + "/.local/share/Vemmo/Zolvane"},
      {"XDG_DATA_HOME relative", "HOME=" + home.path() + " XDG_DATA_HOME=rel",
       home.path() + "/.local/share/Vemmo/Zolvane"},
      {"XDG_DATA_HOME unwritable", "HOME=" + home.path() + " XDG_DATA_HOME=" + file, ""},
      {"HOME unwritable", "HOME=" + file + " XDG_DATA_HOME=", ""},
  };
  for (const Row& row : rows) {
    fs::remove_all(home.path() + "/.local");
    fs::remove_all(home.path() + "/work");
    fs::create_directories(home.path() + "/work");
    Outcome r = shellRun("cd '" + home.path() + "/work' && env -u XDG_DATA_HOME " + row.environment +
                         " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + zolvane() +
                         " --headless --test-build --script /dev/null");
    if (row.dataFolder.empty()) {
      EXPECT_EQ(r.exitCode, 1) << row.what << "\n" << r.output;
      EXPECT_NE(r.output.find("progress cannot be kept"), std::string::npos) << row.what << "\n" << r.output;
      EXPECT_EQ(r.output.find("THIS IS A TEST BUILD"), std::string::npos) << row.what;
    } else {
      EXPECT_EQ(r.exitCode, 0) << row.what << "\n" << r.output;
      EXPECT_TRUE(fs::exists(row.dataFolder + "/cache")) << row.what;
    }
    EXPECT_TRUE(fs::is_empty(home.path() + "/work")) << row.what << ": nothing in the working folder";
    EXPECT_FALSE(fs::exists("/Vemmo")) << row.what;
  }
}

// --- The product settings file ----------------------------------------------------------------

// A resource tree that is the build's own but for its settings file.
struct TreeWithSettings {
  explicit TreeWithSettings(const std::string& settings) {
    for (const auto& entry : fs::directory_iterator(testing_support::resourceDir())) {
      if (entry.path().filename() != "config")
        fs::create_symlink(entry.path(), fs::path(dir.path()) / entry.path().filename());
    }
    fs::create_directory(dir.path() + "/config");
    std::ofstream(path()) << settings;
  }
  std::string path() const { return dir.path() + "/config/game_quorrel_pies_config.json"; }
  testing_support::TempDir dir;
};

const std::string kGoodSettings = readAll(testing_support::resourceDir() + "/config/game_quorrel_pies_config.json");

struct Damage {
  const char* what;
  std::string settings;
  std::string fault;  // what the message names beside the file
};

std::vector<Damage> damages() {
  return {
      {"not JSON", "{\"applovinSdkKey\": \"k\",", "not JSON"},
      {"an empty array", "[]", "not a JSON object"},
      {"a number", "7", "not a JSON object"},
      {"a text of the wrong type", R"({"applovinSdkKey": 5})", "applovinSdkKey must be a text"},
      {"a table of the wrong type", R"({"fieldsToHash": []})", "fieldsToHash must be an object"},
      {"an entry's text of the wrong type", R"({"fieldsToHash": {"score_level": {"saltBefore": ["a"]}}})",
       "fieldsToHash.score_level.saltBefore must be a text"},
      {"no integrity texts", R"({"applovinSdkKey": "k"})", "for the guarded field score_"},
  };
}

TEST(ProductSettings, ADamagedFileIsReportedWithItsFault) {
  shell::BuildFlags flags{false, "quorrel", "pies", false};
  for (const Damage& d : damages()) {
    TreeWithSettings tree(d.settings);
    std::string problem;
    shell::ProductConfig c = shell::loadProductConfig(flags, tree.dir.path(), &problem);
    EXPECT_NE(problem.find(tree.path()), std::string::npos) << d.what << ": " << problem;
    EXPECT_NE(problem.find(d.fault), std::string::npos) << d.what << ": " << problem;
    EXPECT_EQ(c.projectInfo.applovinSdkKey, "") << d.what << ": nothing of a damaged file is used";
  }
  TreeWithSettings good(kGoodSettings);
  std::string problem;
  shell::loadProductConfig(flags, good.dir.path(), &problem);
  EXPECT_EQ(problem, "");
}

TEST(ProductSettings, ADamagedFileStopsTheGameBeforeItTouchesTheData) {
  testing_support::TempDir docs;
  {
    testing_support::TestAppOptions o;
    o.documentsDir = docs.path();
    testing_support::TestApp app(o);
    app.start();
    app.shell().data->setIfHigher("score", "level", 7);
  }
  const std::string stored = readAll(docs.path() + "/cache");
  ASSERT_NE(stored.find("\"score_level\":7"), std::string::npos);
  for (const Damage& d : damages()) {
    TreeWithSettings tree(d.settings);
    Outcome r = shellRun("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + zolvane() + " --headless --resources '" +
                         tree.dir.path() + "' --documents '" + docs.path() + "' --script /dev/null");
    EXPECT_EQ(r.exitCode, 1) << d.what << "\n" << r.output;
    EXPECT_NE(r.output.find(tree.path()), std::string::npos) << d.what << "\n" << r.output;
    EXPECT_NE(r.output.find(d.fault), std::string::npos) << d.what << "\n" << r.output;
    EXPECT_EQ(readAll(docs.path() + "/cache"), stored) << d.what << ": the stored level is kept";
  }
  // The right file again: the level is there, its digest good.
  TreeWithSettings good(kGoodSettings);
  Outcome r =
      shellRun("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + zolvane() + " --headless --test-build --resources '" +
               good.dir.path() + "' --documents '" + docs.path() + "' --script /dev/null");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("INTEGRITY CHECK NOT OK"), std::string::npos) << r.output;
  EXPECT_NE(readAll(docs.path() + "/cache").find("\"score_level\":7"), std::string::npos);
}

// A guard without its texts checks nothing rather than take every stored digest for forged.
TEST(ProductSettings, GuardedFieldsAreNeverCheckedAgainstEmptyTexts) {
  testing_support::TempDir docs;
  testing_support::TestAppOptions o;
  o.documentsDir = docs.path();
  {
    testing_support::TestApp app(o);
    app.start();
    app.shell().data->setIfHigher("score", "level", 5);
  }
  shell::ProductConfig empty = shell::game_quorrel_pies_config();  // no secrets laid over it
  testing_support::TestApp app(o);
  shell::DataIntegrityManager guard(*app.shell().utils, empty);
  shell::Data data(app.runtime().documents(), *app.shell().utils, empty.cfg, guard);
  data.init();
  EXPECT_EQ(data.getNumber("score", "level"), 5.0);
  EXPECT_TRUE(data.hasValue("ckr", "score_level"));
  EXPECT_FALSE(guard.shouldUseHash("score", "level"));
  EXPECT_NE(app.logText().find("integrity texts missing"), std::string::npos);
}

}  // namespace
