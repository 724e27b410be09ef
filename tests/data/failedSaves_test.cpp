// Saves that fail while the game runs (a full disk, a folder deleted under it): the player is told
// once that progress cannot be saved, the store tries again at growing intervals, and once the
// disk takes writes again everything changed meanwhile reaches the file.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/testApp.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool statusShows(testing_support::TestApp& app, const std::string& text) {
  const auto& status = app.shell().uxUtils->statusMessage();
  if (!status || !status->isOnStage()) return false;
  for (const auto& child : status->children()) {
    if (child->kind == engine::DisplayObject::Kind::Text && child->text == text) return true;
  }
  return false;
}

Json fileJson(testing_support::TestApp& app) {
  return Json::parse(app.runtime().documents().read(app.shell().data->fileName()).value_or(""), nullptr, false);
}

TEST(FailedSaves, AFullDiskIsToldOnceRetriedAndSavingResumes) {
  testing_support::TestApp app;
  app.start();
  app.wait(500);
  auto& data = *app.shell().data;
  auto& docs = app.runtime().documents();
  const std::string told = app.shell().lang->get("data_cannotsave");

  docs.failWritesAfterBytes = 10;
  app.clearLog();
  data.set("t", "a", 1);
  app.runtime().stepFrame();
  EXPECT_TRUE(data.isSavingFailing());
  app.wait(200);
  EXPECT_TRUE(statusShows(app, told)) << "the player sees it";
  // More changes and a minute of retries: nothing more is shown, and the tries are few.
  for (int i = 0; i < 60; ++i) {
    data.increment("t", "b");
    app.wait(1000);
    EXPECT_FALSE(statusShows(app, told) && i > 5) << "shown again after " << i << " s";
  }
  const size_t tries = count(app.logText(), "data\tsave failed\tcache");
  EXPECT_GE(tries, 4u) << "tried again";
  EXPECT_LE(tries, 10u) << "at growing intervals, not every frame";
  EXPECT_FALSE(fileJson(app).contains("t_a"));

  // Space again: the next try writes everything.
  docs.failWritesAfterBytes.reset();
  app.wait(shell::Data::kMaxRetryMs + 100);
  EXPECT_FALSE(data.isSavingFailing());
  EXPECT_NE(app.logText().find("data\tsaving resumed\tcache"), std::string::npos);
  EXPECT_EQ(fileJson(app).value("t_a", 0), 1);
  EXPECT_EQ(fileJson(app).value("t_b", 0), 60);

  // A later failure is told again (a new run of failures).
  docs.failWritesAfterBytes = 0;
  data.set("t", "c", 1);
  app.wait(200);
  EXPECT_TRUE(statusShows(app, told));
  docs.failWritesAfterBytes.reset();
}

TEST(FailedSaves, AFolderDeletedWhileRunningIsMadeAgainAndRelocked) {
  testing_support::TempDir root;
  const std::string folder = root.path() + "/docs";
  engine::Documents docs(folder);
  std::string problem;
  ASSERT_EQ(docs.holdLock(problem), engine::LockOutcome::Held) << problem;
  ASSERT_TRUE(docs.writeAtomic("cache", "{}"));
  fs::remove_all(folder);
  EXPECT_TRUE(docs.writeAtomic("cache", "{\"a\":1}"));
  EXPECT_EQ(*docs.read("cache"), "{\"a\":1}");
  // Locked again: a second copy on the folder is refused.
  engine::Documents second(folder);
  EXPECT_EQ(second.holdLock(problem), engine::LockOutcome::HeldByAnother);
  EXPECT_NE(problem.find(folder), std::string::npos) << problem;
  EXPECT_NE(problem.find(std::to_string(::getpid())), std::string::npos) << "names the holder: " << problem;
}

TEST(FailedSaves, TheGameSavesIntoAFolderMadeAgain) {
  testing_support::TempDir root;
  testing_support::TestAppOptions o;
  o.documentsDir = root.path() + "/docs";
  testing_support::TestApp app(o);
  app.start();
  app.wait(500);
  fs::remove_all(o.documentsDir);
  app.shell().data->set("t", "a", 1);
  app.wait(100);
  EXPECT_EQ(fileJson(app).value("t_a", 0), 1);
  EXPECT_GE(fileJson(app).value("usr_launches", 0), 1) << "the whole store, not just the change";
}

}  // namespace
