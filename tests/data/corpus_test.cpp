// Every file of the JSON parsing test suite used as the data file: it loads without a crash,
// whatever is not a JSON object loads as an empty store, loading never writes (a damaged file
// is kept aside byte for byte), and the next change replaces the file with valid JSON. Our own fixtures cover the same
// when the shared test data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storeHarness.h"

namespace fs = std::filesystem;
using data_test::Json;
using data_test::StoreHarness;

namespace {

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool looksLikeObject(const std::string& text) {
  auto it =
      std::find_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r'; });
  return it != text.end() && *it == '{';
}

enum class Expect { Accept, Reject, Either };

// Loads `bytes` as the data file and checks what must hold for any input.
void checkFile(const std::string& label, const std::string& bytes, Expect expect) {
  SCOPED_TRACE(label);
  StoreHarness h;
  h.writeFile(bytes);
  h.restart();
  EXPECT_EQ(h.keptBytes(), bytes) << "loading must not write the file, nor lose a damaged one";
  const Json loaded = h.data->loadedData();
  ASSERT_TRUE(loaded.is_object());
  if (expect == Expect::Reject || !looksLikeObject(bytes)) {
    EXPECT_TRUE(loaded.empty());
  }

  h.data->increment("probe", "change");
  Json written = Json::parse(h.fileText(), nullptr, false);
  ASSERT_FALSE(written.is_discarded()) << "the next change must write valid JSON";
  ASSERT_TRUE(written.is_object());
  EXPECT_EQ(written["probe_change"], Json(1));
  if (expect == Expect::Accept && looksLikeObject(bytes)) {
    // A valid object keeps every member that holds a value.
    Json original = Json::parse(bytes);
    for (auto& [name, value] : original.items()) {
      if (value.is_null()) continue;
      EXPECT_TRUE(written.contains(name)) << name;
    }
  }
}

}  // namespace

TEST(DataFileCorpus, JsonTestSuiteParsingFiles) {
  const fs::path dir = fs::path(ZV_SOURCE_DIR) / ".." / "shared" / "testdata" / "JSONTestSuite" / "test_parsing";
  if (!fs::is_directory(dir)) {
    GTEST_SKIP() << "JSONTestSuite not found at " << dir.string() << " (../shared/testdata is absent on this machine)";
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    Expect expect = name.starts_with("y_") ? Expect::Accept : name.starts_with("n_") ? Expect::Reject : Expect::Either;
    checkFile(name, readBytes(entry.path()), expect);
    ++files;
  }
  EXPECT_GT(files, 300);
}

TEST(DataFileCorpus, OwnFixtures) {
  const fs::path dir = fs::path(ZV_SOURCE_DIR) / "tests" / "data" / "fixtures";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    Expect expect = name == "object_with_null.json" ? Expect::Accept : Expect::Reject;
    checkFile(name, readBytes(entry.path()), expect);
    ++files;
  }
  EXPECT_GE(files, 8);

  StoreHarness h;
  h.writeFile(readBytes(dir / "object_with_null.json"));
  h.restart();
  EXPECT_EQ(h.data->getNumber("usr", "launches"), 3.0);
  EXPECT_FALSE(h.data->hasValue("gone", ""));
  EXPECT_EQ(h.data->getJson("dailyPuzzle", "puzzleScores"), Json::object());
}
