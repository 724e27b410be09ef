// Skarrow: the flying game.
#include "games/registerGames.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  games::registerLinkedGames();
  return shell::runApplication(argc, argv, {true, "skarrow", "regular", false}, "Skarrow");
}
