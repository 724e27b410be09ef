// Skarrow: the flying game.
#include "games/skarrow/package.h"
#include "shell/application.h"

// Hands a single game package to the shell's runner, whose result becomes the exit code.
int main(int argc, char** argv) {
  shell::GamePackages packages;
  skarrow::registerPackage(packages);
  return shell::runApplication(argc, argv, {true, "skarrow", "regular", false}, "Skarrow", std::move(packages));
}
