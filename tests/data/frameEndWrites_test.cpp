// In the running application the data file is written once per frame, at its end, and synced to
// the disk at checkpoints and a few seconds after an unsynced write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/testApp.h"

namespace {

using Json = nlohmann::json;

struct FileState {
  bool exists = false;
  ino_t inode = 0;  // every atomic write renames a new file over the old one
  Json contents;
};

FileState fileState(testing_support::TestApp& app) {
  FileState s;
  const std::string path = app.runtime().documents().path(app.shell().data->fileName());
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.inode = st.st_ino;
  s.contents = Json::parse(app.runtime().documents().read(app.shell().data->fileName()).value_or(""), nullptr, false);
  return s;
}

TEST(FrameEndWrites, ChangesOfOneFrameAreWrittenOnceAtItsEnd) {
  testing_support::TestApp app;
  app.start();
  app.wait(100);
  shell::Data& data = *app.shell().data;
  const FileState before = fileState(app);
  ASSERT_TRUE(before.exists);

  data.set("t", "a", 1);
  data.increment("t", "b");
  data.setBool("t", "c", true);
  EXPECT_TRUE(data.hasPendingWrite());
  EXPECT_EQ(fileState(app).inode, before.inode) << "nothing written before the frame ends";

  app.runtime().stepFrame();
  const FileState after = fileState(app);
  EXPECT_NE(after.inode, before.inode);
  EXPECT_EQ(after.contents.value("t_a", 0), 1);
  EXPECT_EQ(after.contents.value("t_b", 0), 1);
  EXPECT_EQ(after.contents.value("t_c", false), true);
  EXPECT_FALSE(data.hasPendingWrite());

  app.wait(100);
  EXPECT_EQ(fileState(app).inode, after.inode) << "frames without changes write nothing";

  // Switched off, changes stay in memory; the next change after it is on again writes them.
  data.setAutoSave(false);
  data.set("t", "d", 2);
  app.runtime().stepFrame();
  EXPECT_FALSE(fileState(app).contents.contains("t_d"));
  data.setAutoSave(true);
  data.set("t", "e", 3);
  app.runtime().stepFrame();
  EXPECT_EQ(fileState(app).contents.value("t_d", 0), 2);
}

TEST(FrameEndWrites, SyncedAtCheckpointsAndAFewSecondsAfterAWrite) {
  testing_support::TempDir docs;
  testing_support::TestAppOptions o;
  o.documentsDir = docs.path();
  {
    testing_support::TestApp app(o);
    app.start();
    shell::Data& data = *app.shell().data;
    app.wait(shell::Data::kSyncDelayMs + 100);
    EXPECT_FALSE(data.hasUnsyncedWrite()) << "the start-up's writes are synced after a few seconds";

    data.set("t", "a", 1);
    app.runtime().stepFrame();
    EXPECT_TRUE(data.hasUnsyncedWrite());
    app.wait(shell::Data::kSyncDelayMs - 100);
    EXPECT_TRUE(data.hasUnsyncedWrite());
    app.wait(200);
    EXPECT_FALSE(data.hasUnsyncedWrite());

    data.set("t", "b", 2);
    app.runtime().stepFrame();
    app.runtime().systemEvents().suspend();  // a checkpoint
    EXPECT_FALSE(data.hasUnsyncedWrite());
    app.runtime().systemEvents().resume();

    data.set("t", "c", 3);  // the app quits before the frame ends: quitting is a checkpoint
    EXPECT_TRUE(data.hasPendingWrite());
  }
  testing_support::TestApp again(o);
  again.start();
  EXPECT_EQ(again.shell().data->getNumber("t", "c"), 3);
  EXPECT_EQ(again.shell().data->getNumber("t", "b"), 2);
}

// A checkpoint asked for in a frame (a level won or lost) leaves that frame without a write: the
// next frame writes and syncs. A suspend or a quit before it checkpoints at once.
TEST(FrameEndWrites, ACheckpointAskedForComesAtTheEndOfTheNextFrame) {
  testing_support::TempDir docs;
  testing_support::TestAppOptions o;
  o.documentsDir = docs.path();
  {
    testing_support::TestApp app(o);
    app.start();
    shell::Data& data = *app.shell().data;
    app.wait(shell::Data::kSyncDelayMs + 100);
    const FileState before = fileState(app);

    data.set("t", "a", 1);
    data.checkpointSoon();
    app.runtime().stepFrame();
    EXPECT_EQ(fileState(app).inode, before.inode) << "the frame that asked ends without a write";
    EXPECT_TRUE(data.hasPendingWrite());
    app.runtime().stepFrame();
    const FileState after = fileState(app);
    EXPECT_EQ(after.contents.value("t_a", 0), 1);
    EXPECT_FALSE(data.hasPendingWrite());
    EXPECT_FALSE(data.hasUnsyncedWrite());
    EXPECT_FALSE(data.hasCheckpointDue());
    app.wait(100);
    EXPECT_EQ(fileState(app).inode, after.inode) << "one checkpoint, one write";

    data.set("t", "b", 2);
    data.checkpointSoon();
    app.runtime().systemEvents().suspend();
    EXPECT_EQ(fileState(app).contents.value("t_b", 0), 2);
    EXPECT_FALSE(data.hasCheckpointDue()) << "the suspend was the checkpoint";
    app.runtime().systemEvents().resume();

    data.set("t", "c", 3);
    data.checkpointSoon();  // the app quits first
  }
  testing_support::TestApp again(o);
  again.start();
  EXPECT_EQ(again.shell().data->getNumber("t", "c"), 3);
}

}  // namespace

// The rename that puts a new file in place lives in the folder's entries: a checkpoint flushes
// those too, a write at a frame's end leaves them to the system.
TEST(FrameEndWrites, CheckpointsSyncTheFolderAfterTheRename) {
  testing_support::TestApp app;
  app.start();
  app.wait(shell::Data::kSyncDelayMs + 100);
  shell::Data& data = *app.shell().data;
  const engine::Documents& documents = app.runtime().documents();
  const int before = documents.folderSyncs;

  data.set("t", "a", 1);
  app.runtime().stepFrame();
  EXPECT_EQ(documents.folderSyncs, before) << "a frame-end write waits for no disk";

  app.runtime().systemEvents().suspend();  // syncs the file written at the frame's end
  EXPECT_EQ(documents.folderSyncs, before + 1);
  app.runtime().systemEvents().resume();

  data.set("t", "b", 2);
  data.checkpoint();  // a level won or lost: the pending change is written, synced, folder too
  EXPECT_EQ(documents.folderSyncs, before + 2);
  EXPECT_FALSE(data.hasPendingWrite());
  EXPECT_FALSE(data.hasUnsyncedWrite());
}
