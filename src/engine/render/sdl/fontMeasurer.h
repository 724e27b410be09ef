// Measures texts by laying them out with SDL_ttf, and keeps the layouts, so that the renderer
// draws a text from the layout its measurer made.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/fonts.h"

namespace engine::render::sdl {

// Measures texts by laying them out, and keeps the layouts: the renderer draws a text from the
// layout its measurer made, so a new text is laid out once, not once to measure and once to draw.
class FontMeasurer : public TextMeasurer {
 public:
  explicit FontMeasurer(const std::string& resourceDir) : fonts_(FontLibrary::shared(resourceDir)) {}
  Point measure(const DisplayObject& text) override {
    const TextLayout& layout = layoutOf(text);
    return {layout.width, layout.height};
  }
  // The text's layout, laid out on first use; kept until the next of a bounded number of new
  // layouts empties the cache.
  const TextLayout& layoutOf(const DisplayObject& text) {
    key_.clear();
    key_ += text.text;
    char tail[96];
    std::snprintf(tail, sizeof tail, "\x1f%.6f\x1f%.6f\x1f", text.fontSize, text.wrapWidth);
    key_ += tail;
    key_ += text.font;
    auto it = layouts_.find(key_);
    if (it != layouts_.end()) return it->second;
    if (layouts_.size() >= kKeptLayouts) layouts_.clear();
    TextLayout layout;
    layoutText(*fonts_, text, layout);
    return layouts_.emplace(key_, std::move(layout)).first->second;
  }

 private:
  static constexpr size_t kKeptLayouts = 512;
  std::shared_ptr<FontLibrary> fonts_;
  std::unordered_map<std::string, TextLayout> layouts_;
  std::string key_;
};

}  // namespace engine::render::sdl
