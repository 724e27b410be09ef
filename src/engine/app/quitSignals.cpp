#include "engine/app/quitSignals.h"

#include <csignal>

namespace engine {

namespace {

volatile std::sig_atomic_t quitFlag = 0;

void onQuitSignal(int) { quitFlag = 1; }

}  // namespace

void installQuitSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting for the next script line returns, and the run can end.
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool quitRequested() { return quitFlag != 0; }

void clearQuitRequest() { quitFlag = 0; }

}  // namespace engine
