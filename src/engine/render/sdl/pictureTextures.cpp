/*
 * Resolves an image name to a texture in two cached steps: name and content scale to a variant
 * file, then file to a texture of the given context. While a decoder is still at work nothing is
 * cached for the file, so a later call asks the store again. The tree walks use the same store to
 * get decoding under way early.
 */
#include "engine/render/sdl/pictureTextures.h"

namespace engine::render::sdl {

namespace {

PictureTexture textureFor(PictureStore& store, const Frame& f, Context& ctx, const std::string& file) {
  auto it = ctx.textures.find(file);
  if (it != ctx.textures.end()) {
    it->second.lastUsed = f.number;
    if (auto c = store.captures.find(file); c != store.captures.end()) c->second.lastUsed = f.number;
    return {it->second.texture, false};
  }
  const PictureSurface s = store.surfaceFor(f, file);
  if (s.pending) return {nullptr, true};
  SDL_Texture* t = s.surface ? textureFromSurface(ctx.renderer, s.surface) : nullptr;
  // A null texture is kept too, so an unreadable file is not asked for again while this entry
  // stays.
  ctx.textures.emplace(file, HeldTexture(t, f.number));
  // Must follow the texture's creation, since the store may free the pixels here.
  if (t && !isCapture(file) && !ctx.surface) store.uploaded(file);
  return {t, false};
}

}  // namespace

PictureTexture imageTexture(PictureStore& store, const Frame& f, Context& ctx, const std::string& name,
                            double contentScale) {
  auto it = ctx.images.find(name);
  if (it == ctx.images.end()) it = ctx.images.emplace(name, ImageSlot{}).first;
  ImageSlot& slot = it->second;
  // The variant lookup can touch the disk, so it runs again only when the scale changes, say from
  // 1 to 2.
  if (slot.scale != contentScale) {
    slot.file = isCapture(name) ? name : store.variantFile(name, contentScale);
    slot.scale = contentScale;
  }
  return textureFor(store, f, ctx, slot.file);
}

bool picturesPending(PictureStore& store, const Frame& f, Context& ctx, const DisplayObject& o, double contentScale) {
  bool pending = o.kind == DisplayObject::Kind::Image && !o.image.empty() &&
                 imageTexture(store, f, ctx, o.image, contentScale).pending;
  // The call stands left of the `||` so that a pending sibling does not short-circuit it and leave
  // this child's decoding unstarted.
  for (const auto& child : o.children()) pending = picturesPending(store, f, ctx, *child, contentScale) || pending;
  return pending;
}

void requestPictures(PictureStore& store, const Frame& f, const DisplayObject& o, double contentScale) {
  if (o.kind == DisplayObject::Kind::Image && !o.image.empty() && !isCapture(o.image)) {
    const std::string file = store.variantFile(o.image, contentScale);
    // The result is dropped: the job stays in the store until the picture is drawn.
    if (!store.known(file)) store.finishedDecoding(f, file, false);
  }
  if (o.mask && !o.mask->image.empty() && !isCapture(o.mask->image) && !store.lumas.count(o.mask->image) &&
      !store.known(o.mask->image)) {
    store.finishedDecoding(f, o.mask->image, true);
  }
  for (const auto& child : o.children()) requestPictures(store, f, *child, contentScale);
}

}  // namespace engine::render::sdl
