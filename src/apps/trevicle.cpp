// Trevicle: the puzzle game in its dot-grid mode.
#include "games/registerGames.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  games::registerLinkedGames();
  return shell::runApplication(argc, argv, {true, "quorrel", "dotGrid", false}, "Trevicle");
}
