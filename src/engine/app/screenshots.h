// Where F12 puts its pictures of the screen: the player's pictures folder, each picture under a
// new name (<product>-1.png, -2.png, ...), never over one that is there.
#pragma once

#include <string>

namespace engine {

// The pictures folder as xdg-user-dirs records it (XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), when it is an existing folder
// other than the home folder itself (which the record uses for "none"); otherwise empty.
std::string userPicturesFolder();
// The same from the record's text, `home` standing for $HOME; empty when it names none.
std::string picturesFolderFromUserDirs(const std::string& userDirsText, const std::string& home);

// Claims the first free "<folder>/<prefix>-N.png" (N = 1, 2, ...) by creating it, empty, so that
// no other picture takes that name; returns its path, or empty when no file can be made there.
std::string claimScreenshotPath(const std::string& folder, const std::string& prefix);

}  // namespace engine
