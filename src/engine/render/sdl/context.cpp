#include "engine/render/sdl/context.h"

namespace engine::render::sdl {

SDL_Texture* textureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (t) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return t;
}

std::unique_ptr<Context> softwareContext(int w, int h) {
  auto ctx = std::make_unique<Context>();
  ctx->surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!ctx->surface) {
    SDL_Log("render: cannot make a %dx%d surface: %s", w, h, SDL_GetError());
    return nullptr;
  }
  ctx->renderer = SDL_CreateSoftwareRenderer(ctx->surface);
  if (!ctx->renderer) {
    SDL_Log("render: no software renderer: %s", SDL_GetError());
    return nullptr;
  }
  return ctx;
}

// The window's SDL_Renderer: the GPU backend SDL picks, software when there is none.
SDL_Renderer* windowSdlRenderer(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    SDL_Log("render: no accelerated renderer (%s), drawing in software", SDL_GetError());
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) SDL_Log("render: no renderer: %s", SDL_GetError());
  return r;
}

}  // namespace engine::render::sdl
