// Fonts and text layout on SDL_ttf.
//
// Layout (line breaks and the box size) is done once at a fixed reference size, independent of
// the screen, so that measuring a text and drawing it at any device scale agree on the lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/displayObject.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine::render {

// Fonts are opened at this multiple of the content size for measuring.
constexpr int kMeasureScale = 4;

class FontLibrary {
 public:
  explicit FontLibrary(std::string resourceDir);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The one library of the resource tree `resourceDir`, shared by everyone who measures or draws
  // with its fonts while any of them holds it (a font file is then opened once for all).
  static std::shared_ptr<FontLibrary> shared(const std::string& resourceDir);

  // The file a font name draws with: fonts/<name>.ttf under the resource root, else the first
  // font found in that folder, else a system DejaVu Sans; empty when there is no font at all.
  // `fellBack` tells whether the named file itself was missing.
  const std::string& resolve(const std::string& name, bool* fellBack = nullptr);
  // The font file `path` set to `pixelSize`; null when it cannot be opened or sized. Each file
  // is opened once, when a text first needs it, and every size is drawn from that one face (its
  // outlines, metrics and shaping tables are the bulk of an open font; only the glyphs of the
  // size in use are kept). The font is at `pixelSize` until the next call; it stays open until
  // the library closes the least recently used file past a few.
  TTF_Font* open(const std::string& path, int pixelSize);
  static constexpr size_t kMaxOpenFiles = 8;
  size_t openFiles() const { return files_.size(); }

 private:
  struct OpenFile {
    TTF_Font* font = nullptr;
    int pixelSize = 0;
    uint64_t lastUse = 0;
  };
  std::string resourceDir_;
  std::map<std::string, std::pair<std::string, bool>> resolved_;
  std::map<std::string, OpenFile> files_;
  uint64_t uses_ = 0;
  bool ttfReady_ = false;
};

struct TextLayout {
  std::vector<std::string> lines;
  double width = 0, height = 0;  // the text box in content units
};

// Breaks the text into lines (explicit newlines, then words within the wrap width; a word wider
// than the wrap width is split between characters). With a wrap width the box is that wide.
// False when no font can be opened; `out` then holds the fixed-advance estimate.
bool layoutText(FontLibrary& fonts, const DisplayObject& text, TextLayout& out);

// Rasterises the laid-out lines in white at `pixelSize` with the text's alignment; the alpha
// holds the glyph coverage. Null when no font can be opened. The caller frees the surface.
SDL_Surface* rasterizeText(FontLibrary& fonts, const DisplayObject& text, const TextLayout& layout, int pixelSize);

}  // namespace engine::render
