// What may stand in the documents folder under the names the store writes and reads: a link to
// another file, a FIFO, a folder. None is followed, written through or waited on; what stands at
// the data file's or its previous version's name is set aside, and saving goes on. A checkpoint
// flushes the new file itself before it is renamed into place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "storeHarness.h"

namespace data_test {
namespace {

namespace fs = std::filesystem;

enum class Planted { Link, Fifo, Folder };
enum class Place { Temporary, DataFile, Previous };

struct Case {
  Planted what;
  Place where;
};

std::string describe(const Case& c) {
  const char* what[] = {"link", "fifo", "folder"};
  const char* where[] = {"temporary", "data", "previous"};
  return std::string(what[static_cast<int>(c.what)]) + " at the " + where[static_cast<int>(c.where)] + " name";
}

void plant(Planted what, const std::string& path, const std::string& victim) {
  fs::remove_all(path);
  if (what == Planted::Link) fs::create_symlink(victim, path);
  if (what == Planted::Fifo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  }
  if (what == Planted::Folder) fs::create_directory(path);
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool isRegular(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TEST(HostileFiles, NothingAtTheStoresNamesIsFollowedOrWaitedOn) {
  for (Planted what : {Planted::Link, Planted::Fifo, Planted::Folder}) {
    for (Place where : {Place::Temporary, Place::DataFile, Place::Previous}) {
      const Case c{what, where};
      SCOPED_TRACE(describe(c));
      StoreHarness h;
      h.data->setNumber("score", "level", 4);
      h.data->set("usr", "a", 1);  // a second save: a previous version exists
      auto& docs = h.app.runtime().documents();
      testing_support::TempDir elsewhere;
      const std::string victim = elsewhere.path() + "/precious";
      std::ofstream(victim) << "not the game's";
      const std::string name = where == Place::Temporary  ? docs.nextTemporaryName(h.data->fileName())
                               : where == Place::DataFile ? h.data->fileName()
                                                          : h.data->previousFileName();
      plant(what, docs.path(name), victim);
      h.app.clearLog();

      // The write (and, for the data file, the next start) goes on as if nothing were there.
      h.data->set("usr", "b", 2);
      EXPECT_TRUE(isRegular(h.path()));
      EXPECT_EQ(h.fileJson().value("usr_b", 0), 2);
      EXPECT_EQ(readAll(victim), "not the game's");
      if (where != Place::Temporary) {
        EXPECT_NE(h.app.logText().find("data\tset aside\tunreadable\t" + name + "\tnot a file but a "),
                  std::string::npos)
            << h.app.logText();
      }
      h.restart();
      EXPECT_EQ(h.data->getNumber("score", "level"), 4.0);
      EXPECT_EQ(h.data->getNumber("usr", "b"), 2.0);
      EXPECT_TRUE(h.reports.empty());
    }
  }
}

TEST(HostileFiles, AtStartTheDataFileNamesNoFileItIsSetAsideAndThePreviousVersionLoads) {
  for (Planted what : {Planted::Link, Planted::Fifo, Planted::Folder}) {
    StoreHarness h;
    h.data->setNumber("score", "level", 6);
    h.data->set("usr", "a", 1);
    testing_support::TempDir elsewhere;
    const std::string victim = elsewhere.path() + "/precious";
    std::ofstream(victim) << R"({"score_level": 99})";
    plant(what, h.path(), victim);
    h.restart();  // a FIFO would block a plain open here
    EXPECT_EQ(h.data->getNumber("score", "level"), 6.0) << "the previous version, not the link's target";
    EXPECT_FALSE(h.setAsidePath().empty());
    h.data->set("usr", "c", 3);
    EXPECT_TRUE(isRegular(h.path()));
    EXPECT_EQ(readAll(victim), R"({"score_level": 99})");
  }
}

TEST(HostileFiles, EveryWriteHasATemporaryOfItsOwnAndLeavesNoneBehind) {
  StoreHarness h;
  auto& docs = h.app.runtime().documents();
  const std::string first = docs.nextTemporaryName("cache");
  h.data->set("usr", "a", 1);
  EXPECT_NE(docs.nextTemporaryName("cache"), first);
  // A killed write's leftovers: removed by the folder's one writer, and only regular files.
  std::ofstream(docs.path("cache.tmp-99999-3")) << "{";
  fs::create_directory(docs.path("cache.tmp-99999-4"));
  std::ofstream(docs.path("cache.tmp-notmine")) << "kept";
  EXPECT_EQ(docs.removeLeftoverTemporaries(), 1);
  EXPECT_FALSE(fs::exists(docs.path("cache.tmp-99999-3")));
  EXPECT_TRUE(fs::is_directory(docs.path("cache.tmp-99999-4")));
  EXPECT_TRUE(fs::exists(docs.path("cache.tmp-notmine")));
  for (const auto& entry : fs::directory_iterator(h.app.documentsDir())) {
    const std::string n = entry.path().filename().string();
    EXPECT_TRUE(n.find(".tmp-" + std::to_string(::getpid())) == std::string::npos) << n << " left behind";
  }
}

// A checkpoint's write flushes the new file itself, and does so before the rename puts it in
// place: a power cut after the rename finds the new contents on the disk, not an empty file.
TEST(HostileFiles, ACheckpointFlushesTheFileItselfBeforeTheRename) {
  testing_support::TestApp app;
  app.start();
  app.wait(100);
  auto& docs = app.runtime().documents();
  const std::string target = docs.path(app.shell().data->fileName());
  struct Flush {
    ino_t file;
    ino_t namedThen;
  };
  std::vector<Flush> flushes;
  docs.syncFile = [&](int fd) {
    struct stat of {
    }, named{};
    ::fstat(fd, &of);
    ::lstat(target.c_str(), &named);
    flushes.push_back({of.st_ino, named.st_ino});
    return ::fsync(fd);
  };
  app.shell().data->set("t", "a", 1);
  app.shell().data->checkpoint();
  struct stat now {};
  ASSERT_EQ(::lstat(target.c_str(), &now), 0);
  ASSERT_EQ(flushes.size(), 1u);
  EXPECT_EQ(flushes[0].file, now.st_ino) << "the file flushed is the one now in place";
  EXPECT_NE(flushes[0].namedThen, now.st_ino) << "flushed before the rename";

  // A frame-end write waits for no disk; its sync a few seconds later flushes the same file.
  flushes.clear();
  app.shell().data->set("t", "b", 2);
  app.runtime().stepFrame();
  EXPECT_TRUE(flushes.empty());
  app.wait(shell::Data::kSyncDelayMs + 100);
  ::lstat(target.c_str(), &now);
  ASSERT_EQ(flushes.size(), 1u);
  EXPECT_EQ(flushes[0].file, now.st_ino);
  docs.syncFile = nullptr;
}

}  // namespace
}  // namespace data_test
