// SIGTERM and SIGINT as a request to quit: the run ends the way a closed window or the end of
// a script ends it (the data saved, the normal exit code) instead of being cut off. The
// handler only sets a flag and interrupts a blocking read; the loops look at the flag.
#pragma once

namespace engine {

// Replaces whatever handles the two signals (SDL's own included) with ours.
void installQuitSignalHandlers();
bool quitRequested();
// Tests and a new run start without a pending request.
void clearQuitRequest();

}  // namespace engine
