// The three products as a player installs and starts them: each with its own data file in its
// own preference folder, each installable under a prefix and started from anywhere, and each
// stopping with a clear message when its resource tree is missing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/shellRun.h"
#include "support/testApp.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Product {
  std::string name;         // executable and installed resource folder
  std::string displayName;  // preference folder, window title
  std::string appId;        // desktop entry, icons, metainfo
  shell::BuildFlags flags;
  bool hasTutorial;
};

const std::vector<Product>& products() {
  static const std::vector<Product> all = {
      {"zolvane", "Zolvane", "com.vemmo.zolvane", {false, "quorrel", "pies", false}, true},
      {"trevicle", "Trevicle", "com.vemmo.trevicle", {false, "quorrel", "dotGrid", false}, true},
      {"skarrow", "Skarrow", "com.vemmo.skarrow", {false, "skarrow", "regular", false}, false},
  };
  return all;
}

using testing_support::Outcome;

using testing_support::shellRun;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string builtBinary(const std::string& name) { return std::string(ZV_BINARY_DIR) + "/src/apps/" + name; }

// --- Each product its own data file ------------------------------------------------------------

// Runs a product as a player would: no --documents, its home and data folder those of `home`.
Outcome runAsPlayer(const Product& p, const std::string& home, const std::string& script) {
  return shellRun("cd " + quoted(home) + " && printf " + quoted(script) + " | env HOME=" + quoted(home) +
                  " XDG_DATA_HOME=" + quoted(home + "/data") + " " + builtBinary(p.name) +
                  " --headless --test-build --now 1767268800 --seed 5 --script -");
}

fs::path dataFile(const std::string& home, const Product& p) {
  return fs::path(home) / "data" / "Vemmo" / p.displayName / "cache";
}

class SeparateData : public ::testing::TestWithParam<std::array<int, 3>> {};

TEST_P(SeparateData, NoProductReadsOrChangesAnothersFile) {
  testing_support::TempDir home;
  std::map<std::string, std::string> contents;  // each product's file after its own last run
  auto othersUnchanged = [&](const Product& runner) {
    for (const auto& other : products()) {
      if (other.name == runner.name || !contents.count(other.name)) continue;
      EXPECT_EQ(readFile(dataFile(home.path(), other)), contents[other.name])
          << runner.name << " changed the file of " << other.name;
    }
  };

  // First starts, in this order: each its own file, and the puzzle products their tutorial.
  for (int index : GetParam()) {
    const Product& p = products()[index];
    Outcome r = runAsPlayer(p, home.path(), "wait 1500\\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("INTEGRITY CHECK NOT OK"), std::string::npos) << p.name << "\n" << r.output;
    if (p.hasTutorial) {
      EXPECT_NE(r.output.find("onStartTutorial"), std::string::npos) << p.name << "\n" << r.output;
    }
    json data = json::parse(readFile(dataFile(home.path(), p)));
    EXPECT_EQ(data.value("usr_launches", 0), 1) << p.name;
    othersUnchanged(p);

    // Progress of this product, guarded by its own digest, made by its own data store.
    testing_support::TestAppOptions o;
    o.flags = p.flags;
    o.documentsDir = dataFile(home.path(), p).parent_path().string();
    {
      testing_support::TestApp app(o);
      app.start();
      app.shell().data->setIfHigher("score", "level", 3 + index);
    }
    contents[p.name] = readFile(dataFile(home.path(), p));
  }
  EXPECT_EQ(contents.size(), 3u);

  // Second round, same order: every product finds its own progress intact.
  for (int index : GetParam()) {
    const Product& p = products()[index];
    Outcome r = runAsPlayer(p, home.path(), "wait 1500\\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("INTEGRITY CHECK NOT OK"), std::string::npos) << p.name << "\n" << r.output;
    EXPECT_EQ(r.output.find("onStartTutorial"), std::string::npos) << p.name;
    json data = json::parse(readFile(dataFile(home.path(), p)));
    EXPECT_EQ(data.value("usr_launches", 0), 3) << p.name;
    EXPECT_EQ(data.value("score_level", 0), 3 + index) << p.name;
    EXPECT_TRUE(data.contains("ckr_score_level")) << p.name;
    othersUnchanged(p);
    contents[p.name] = readFile(dataFile(home.path(), p));
  }
  EXPECT_FALSE(fs::exists(fs::path(home.path()) / "cache")) << "nothing in the working folder";
}

INSTANTIATE_TEST_SUITE_P(Products, SeparateData,
                         ::testing::Values(std::array{0, 1, 2}, std::array{0, 2, 1}, std::array{1, 0, 2},
                                           std::array{1, 2, 0}, std::array{2, 0, 1}, std::array{2, 1, 0}),
                         [](const auto& info) {
                           std::string name;
                           for (int i : info.param) name += products()[i].name.substr(0, 1);
                           return name;
                         });

// --- Installed under a prefix ------------------------------------------------------------------

// One installation of this build for the whole suite.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new testing_support::TempDir;
    install_ = new Outcome(shellRun(std::string(ZV_CMAKE_COMMAND) + " --install " + quoted(ZV_BINARY_DIR) +
                                    " --prefix " + quoted(prefix_->path())));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete prefix_;
  }
  void SetUp() override { ASSERT_EQ(install_->exitCode, 0) << install_->output; }
  static fs::path prefix() { return prefix_->path(); }

  // Starts an installed product headless from a folder of its own; screenshots land there.
  static Outcome runInstalled(const Product& p, const std::string& workDir, const std::string& script) {
    return shellRun("cd " + quoted(workDir) + " && printf " + quoted(script) + " | " +
                    quoted((prefix() / "bin" / p.name).string()) + " --headless --documents " +
                    quoted(workDir + "/documents") + " --window 360x640 --now 1767268800 --seed 2 --script -");
  }

  static testing_support::TempDir* prefix_;
  static Outcome* install_;
};
testing_support::TempDir* Installed::prefix_ = nullptr;
Outcome* Installed::install_ = nullptr;

std::pair<int, int> pngSize(const fs::path& path) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return {0, 0};
  std::pair<int, int> size{s->w, s->h};
  SDL_FreeSurface(s);
  return size;
}

TEST_F(Installed, EachProductStartsFromAnywhereOnItsOwnTree) {
  for (const auto& p : products()) {
    SCOPED_TRACE(p.name);
    const fs::path share = prefix() / "share";
    EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / p.name));
    EXPECT_TRUE(fs::is_regular_file(share / p.name / "config" /
                                    ("game_" + p.flags.gameId + "_" + p.flags.gameMode + "_config.json")));
    // Only its own product settings (they hold its secrets).
    EXPECT_EQ(std::distance(fs::directory_iterator(share / p.name / "config"), fs::directory_iterator{}), 1);
    EXPECT_TRUE(fs::is_regular_file(share / "applications" / (p.appId + ".desktop")));
    EXPECT_TRUE(fs::is_regular_file(share / "metainfo" / (p.appId + ".metainfo.xml")));
    EXPECT_TRUE(fs::is_regular_file(share / "man" / "man6" / (p.name + ".6.gz")));
    EXPECT_TRUE(fs::is_regular_file(share / "doc" / p.name / "changelog.gz"));
    // The copyright file names the licence of every part that has one of its own.
    const std::string copyright = readFile(share / "doc" / p.name / "copyright");
    std::vector<std::string> licences = {"License: MIT", "License: OFL-1.1", "Paweł Kuna", "Adobe"};
    if (p.flags.gameId == "quorrel") licences.push_back("License: CC-BY-4.0");
    for (const auto& licence : licences) EXPECT_NE(copyright.find(licence), std::string::npos) << licence;
    EXPECT_EQ(copyright.find("@ZV_"), std::string::npos) << "every placeholder filled";
    for (int size : {32, 48, 64, 128, 256, 512}) {
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      EXPECT_EQ(pngSize(share / "icons" / "hicolor" / folder / "apps" / (p.appId + ".png")),
                std::make_pair(size, size));
    }
    // The metadata's release is the version the executable reports.
    Outcome version = shellRun(quoted((prefix() / "bin" / p.name).string()) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    const std::string v = version.output.substr(p.name.size() + 1, version.output.find('\n') - p.name.size() - 1);
    EXPECT_NE(readFile(share / "metainfo" / (p.appId + ".metainfo.xml")).find("version=\"" + v + "\""),
              std::string::npos)
        << v;

    testing_support::TempDir work;
    Outcome r = runInstalled(p, work.path(), "wait 1000\\nscreenshot first.png\\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(pngSize(fs::path(work.path()) / "first.png"), std::make_pair(360, 640));
  }
}

TEST_F(Installed, AMissingOrIncompleteTreeStopsWithItsName) {
  // A copy of the installation, so the other tests keep theirs.
  testing_support::TempDir copy;
  fs::copy(prefix(), copy.path(), fs::copy_options::recursive);
  const fs::path bin = fs::path(copy.path()) / "bin", share = fs::path(copy.path()) / "share";

  fs::remove_all(share / "zolvane");
  Outcome missing = shellRun(quoted((bin / "zolvane").string()) + " --headless");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find((share / "zolvane").string()), std::string::npos) << missing.output;

  fs::remove(share / "trevicle" / "fonts" / "SourceSansPro-Bold.ttf");
  Outcome incomplete = shellRun(quoted((bin / "trevicle").string()) + " --headless");
  EXPECT_EQ(incomplete.exitCode, 1);
  EXPECT_NE(incomplete.output.find((share / "trevicle").string()), std::string::npos) << incomplete.output;
  EXPECT_NE(incomplete.output.find("fonts/SourceSansPro-Bold.ttf"), std::string::npos) << incomplete.output;

  // --resources names a tree of its own; a wrong one is refused the same way.
  Outcome overridden =
      shellRun(quoted((bin / "zolvane").string()) + " --headless --resources " + quoted(copy.path() + "/nowhere"));
  EXPECT_EQ(overridden.exitCode, 1);
  EXPECT_NE(overridden.output.find(copy.path() + "/nowhere"), std::string::npos) << overridden.output;
  Outcome elsewhere =
      shellRun(quoted((bin / "zolvane").string()) + " --headless --documents " + quoted(copy.path() + "/documents") +
               " --resources " + quoted((share / "skarrow").string()));
  EXPECT_EQ(elsewhere.exitCode, 1) << "skarrow's tree lacks zolvane's settings\n" << elsewhere.output;
  EXPECT_NE(elsewhere.output.find("config/game_quorrel_pies_config.json"), std::string::npos) << elsewhere.output;
}

TEST_F(Installed, DesktopEntriesAndMetadataPassTheirValidators) {
  const bool haveDesktopValidator = shellRun("command -v desktop-file-validate").exitCode == 0;
  const bool haveAppstream = shellRun("command -v appstreamcli").exitCode == 0;
  if (!haveDesktopValidator || !haveAppstream) GTEST_SKIP() << "validators missing: run scripts/setup.sh";
  for (const auto& p : products()) {
    const fs::path share = prefix() / "share";
    Outcome desktop =
        shellRun("desktop-file-validate " + quoted((share / "applications" / (p.appId + ".desktop")).string()));
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "") << "no warnings either";
    Outcome meta = shellRun("appstreamcli validate --no-net " +
                            quoted((share / "metainfo" / (p.appId + ".metainfo.xml")).string()));
    EXPECT_EQ(meta.exitCode, 0) << meta.output;
  }
}

// --- Command line ------------------------------------------------------------------------------

TEST(ProductCommandLine, HelpDescribesEveryOptionAndVersionIsTheProducts) {
  Outcome help = shellRun(builtBinary("zolvane") + " --help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--test-build", "--trailer", "--documents DIR", "--resources DIR", "--window WxH", "--fullscreen", "--device",
        "--headless", "--script FILE|-", "--now EPOCH_SECONDS", "--seed N", "--help", "--version"}) {
    // A line of its own: the option, then its description.
    const std::string start = std::string("\n  ") + option + " ";
    size_t at = help.output.find(start);
    ASSERT_NE(at, std::string::npos) << option << "\n" << help.output;
    size_t end = help.output.find('\n', at + 1);
    std::string description = help.output.substr(at + start.size(), end - at - start.size());
    EXPECT_NE(description.find_first_not_of(' '), std::string::npos) << option;
  }
  for (const auto& [name, version] : {std::pair{"zolvane", "1.0"}, {"trevicle", "1.0.1"}, {"skarrow", "1.0"}}) {
    Outcome r = shellRun(builtBinary(name) + " --version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, std::string(name) + " " + version + "\n");
  }
}

}  // namespace
