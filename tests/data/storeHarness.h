// A data store with its integrity guard over a test app's documents folder, without the rest of
// the start-up. `restart()` makes a new guard and store over the same folder, as the next
// launch would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell/data.h"
#include "shell/dataIntegrityManager.h"
#include "support/testApp.h"

namespace data_test {

using Json = nlohmann::json;

// The shipped table with test texts of the same form (20 letters and digits each).
inline shell::ProductConfig testProduct() {
  shell::ProductConfig p = shell::game_quorrel_pies_config();
  auto& table = *p.cfg.fieldsToHash;
  table["score_level"] = {"score",
                          "level",
                          true,
                          "LvlSaltBefore0000001",
                          "LvlSaltAfter00000002",
                          "LvlKeyPartOne0000003",
                          "LvlKeyPartTwo0000004"};
  table["score_score"] = {"score",
                          "score",
                          true,
                          "ScoSaltBefore0000005",
                          "ScoSaltAfter00000006",
                          "ScoKeyPartOne0000007",
                          "ScoKeyPartTwo0000008"};
  return p;
}

struct HashReport {
  std::string category, name, value;
};

class StoreHarness {
 public:
  explicit StoreHarness(shell::ProductConfig product = testProduct(), testing_support::TestAppOptions options = {})
      : app(std::move(options)), product_(std::move(product)) {
    restart();
  }

  // A new guard and store over the same folder; init() loads and checks.
  void restart() {
    data.reset();
    guard = std::make_unique<shell::DataIntegrityManager>(*app.shell().utils, product_);
    guard->trackEventWithDelay = [this](const std::string& c, const std::string& n, const std::string& v) {
      reports.push_back({c, n, v});
    };
    data = std::make_unique<shell::Data>(app.runtime().documents(), *app.shell().utils, product_.cfg, *guard);
    data->init();
  }

  std::string path() { return app.runtime().documents().path(data->fileName()); }
  bool fileExists() { return app.runtime().documents().exists(data->fileName()); }
  std::string fileText() { return app.runtime().documents().read(data->fileName()).value_or(""); }
  Json fileJson() { return Json::parse(fileText(), nullptr, false); }
  // The file set aside as damaged, unreadable or oversized ("cache.<why>-<time>"), or empty
  // when there is none.
  std::string setAsidePath() {
    for (const auto& entry : std::filesystem::directory_iterator(app.documentsDir())) {
      const std::string name = entry.path().filename().string();
      for (const char* why : {".damaged-", ".unreadable-", ".oversized-"})
        if (name.rfind(data->fileName() + why, 0) == 0) return entry.path().string();
    }
    return "";
  }
  // The bytes a load left in the folder: the data file when it was good, else the copy set
  // aside in its place.
  std::string keptBytes() {
    std::string aside = setAsidePath();
    return aside.empty()
               ? fileText()
               : engine::Documents(app.documentsDir()).read(aside.substr(app.documentsDir().size() + 1)).value_or("");
  }
  void writeFile(const std::string& text) {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << text;
  }

  testing_support::TestApp app;
  std::unique_ptr<shell::DataIntegrityManager> guard;
  std::unique_ptr<shell::Data> data;
  std::vector<HashReport> reports;

 private:
  shell::ProductConfig product_;
};

}  // namespace data_test
