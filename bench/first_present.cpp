// Start-up to the first presented frame as a whole process, for timing from outside with
// farm-bench (loading, linking and the window included): `bench_first_present game DIR` starts
// the shipped product in a 1080 × 1920 window with the documents folder DIR and exits at its
// first present (the splash, while the rest of start-up would go on behind it), with the
// product's own options (sound on, the window's icon);
// `bench_first_present bare` opens a bare SDL window of the same size with an accelerated
// renderer, presents one cleared frame and exits.
//
//   xvfb-run -a -s "-screen 0 1200x2000x24" farm-bench -n 30
//     --vs 'build/release/bench/bench_first_present bare' -- build/release/bench/bench_first_present game /tmp/DIR
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/app/windowLoop.h"
#include "games/registerGames.h"
#include "shell/shell.h"
#include "shell/splashScreenManager.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

int bare() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, 0);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 0x1a, 0x1a, 0x1a, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  std::_Exit(0);
}

int game(const std::string& documents) {
  shell::BuildFlags flags{true, "quorrel", "pies", false};
  engine::RuntimeOptions o;
  o.headless = false;
  o.virtualTime = false;
  o.pixelWidth = kWidth, o.pixelHeight = kHeight;
  o.documentsDir = documents;
  o.resourceDir = ZV_RESOURCE_DIR;
  o.withAudio = true;
  engine::Runtime runtime(o);
  engine::WindowOptions w;
  w.width = kWidth, w.height = kHeight;
  w.iconPicture = "images/icon_" + flags.gameId + "_" + flags.gameMode + ".png";
  w.preloadPicture = shell::SplashScreenManager::imageName(flags);
  engine::WindowLoop loop;
  std::string error;
  if (!loop.open(runtime, w, error)) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  runtime.onPresentedNow = [] { std::_Exit(0); };
  shell::Shell app(runtime, flags, shell::loadProductConfig(flags, o.resourceDir), games::linkedGamePackages());
  app.start();
  return 2;  // never presented
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "bare") == 0) return bare();
  if (argc >= 3 && std::strcmp(argv[1], "game") == 0) return game(argv[2]);
  std::fprintf(stderr, "usage: %s bare | game DOCUMENTS_DIR\n", argv[0]);
  return 2;
}
