// Trevicle: the puzzle game in its dot-grid mode.
#include "games/quorrel/package.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  shell::GamePackages packages;
  quorrel::registerPackage(packages);
  return shell::runApplication(argc, argv, {true, "quorrel", "dotGrid", false}, "Trevicle", std::move(packages));
}
