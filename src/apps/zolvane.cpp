// Zolvane: the puzzle game in its pie mode.
#include "games/quorrel/package.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  shell::GamePackages packages;
  quorrel::registerPackage(packages);
  return shell::runApplication(argc, argv, {true, "quorrel", "pies", false}, "Zolvane", std::move(packages));
}
