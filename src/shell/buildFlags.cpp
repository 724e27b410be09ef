#include "shell/buildFlags.h"
