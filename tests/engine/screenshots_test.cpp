// Where F12's pictures go: the pictures folder xdg-user-dirs records, and a new name for each
// picture that never replaces one already there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/screenshots.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "shots-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string path;
};

TEST(ScreenshotFolder, PicturesFolderFromTheUserDirsRecord) {
  struct Case {
    const char* text;
    const char* folder;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
      {"# a comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n  XDG_PICTURES_DIR=\"/data/pics/\"\n", "/data/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/ann/B"},  // the last one counts
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},  // the home folder itself means none
      {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
      {"XDG_PICTURES_DIR=relative\n", ""},           // unquoted
      {"XDG_PICTURES_DIR=\"relative/pics\"\n", ""},  // neither $HOME nor absolute
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", ""},
      {"# XDG_PICTURES_DIR=\"/commented\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::picturesFolderFromUserDirs(c.text, "/home/ann"), c.folder) << c.text;
  }
}

TEST(ScreenshotFolder, EachPictureTakesTheFirstFreeNameAndNoneIsReplaced) {
  Folder folder;
  { std::ofstream(folder.path + "/zolvane-1.png") << "an older picture"; }
  { std::ofstream(folder.path + "/zolvane-3.png") << "another"; }
  EXPECT_EQ(engine::claimScreenshotPath(folder.path, "zolvane"), folder.path + "/zolvane-2.png");
  EXPECT_EQ(engine::claimScreenshotPath(folder.path, "zolvane"), folder.path + "/zolvane-4.png");
  EXPECT_EQ(engine::claimScreenshotPath(folder.path, "skarrow"), folder.path + "/skarrow-1.png");
  std::ifstream kept(folder.path + "/zolvane-1.png");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "an older picture");
  // A folder that is not there yet is made; one that cannot be written gives no name.
  EXPECT_EQ(engine::claimScreenshotPath(folder.path + "/new/sub", "zolvane"), folder.path + "/new/sub/zolvane-1.png");
  { std::ofstream(folder.path + "/file") << "x"; }
  EXPECT_EQ(engine::claimScreenshotPath(folder.path + "/file", "zolvane"), "");
}

}  // namespace
