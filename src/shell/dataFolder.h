// What must hold before the shell touches the player's data, checked by the program's start:
// a folder the data can be kept in, and this process its only writer (an advisory lock held for
// the life of the documents folder object). When either fails the program says why (on standard
// error, and in a message box when it runs in a window) and stops without writing anything.
#pragma once

#include <optional>
#include <string>

#include "engine/platform/documents.h"

namespace shell {

// Says that the program cannot start and why: "program: message" on standard error, and, in a
// window, a message box titled with the product's name. Returns the exit code, 1.
int refuseToStart(const std::string& program, const std::string& title, const std::string& message, bool inWindow);

// Makes the documents folder ready for this process: there is one, files can be made in it, and
// no other copy of the product writes it (then the leftovers of a killed one are cleared away).
// nullopt to go on; otherwise the exit code after refuseToStart. A file system that cannot lock
// at all is warned about and the start goes on.
std::optional<int> claimDataFolder(engine::Documents& documents, const std::string& program, const std::string& title,
                                   bool inWindow);

}  // namespace shell
