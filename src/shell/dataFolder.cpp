#include "shell/dataFolder.h"

#include <SDL.h>

#include <iostream>

#include "engine/platform/preferenceFolder.h"

namespace shell {

int refuseToStart(const std::string& program, const std::string& title, const std::string& message, bool inWindow) {
  std::cerr << program << ": " << message << "\n";
  // Without a display (or a dialog) to show it on, standard error has said it.
  if (inWindow) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
  return 1;
}

std::optional<int> claimDataFolder(engine::Documents& documents, const std::string& program, const std::string& title,
                                   bool inWindow) {
  std::string problem;
  if (documents.folder().empty()) {
    problem = engine::preferenceFolder("Vemmo", title).problem;
  } else {
    problem = engine::prepareFolder(documents.folder());
  }
  if (!problem.empty()) {
    return refuseToStart(program, title, "progress cannot be kept, so " + title + " does not start: " + problem,
                         inWindow);
  }
  switch (documents.holdLock(problem)) {
    case engine::LockOutcome::Held: documents.removeLeftoverTemporaries(); return std::nullopt;
    case engine::LockOutcome::HeldByAnother:
      return refuseToStart(program, title, title + " is already running: " + problem + ".", inWindow);
    case engine::LockOutcome::Failed: break;
  }
  std::cerr << program << ": warning: " << problem << "; nothing stops a second copy from writing the same folder\n";
  return std::nullopt;
}

}  // namespace shell
