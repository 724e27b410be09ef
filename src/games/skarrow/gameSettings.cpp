#include "games/skarrow/gameSettings.h"
