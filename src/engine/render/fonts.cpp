#include "engine/render/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace engine::render {

namespace fs = std::filesystem;

namespace {

const char* const kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

bool isFile(const std::string& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

bool hasFontExtension(const std::string& name) {
  auto ends = [&](const char* ext) {
    size_t n = std::char_traits<char>::length(ext);
    return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
  };
  return ends(".ttf") || ends(".otf") || ends(".TTF") || ends(".OTF");
}

int textWidth(TTF_Font* font, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Length in bytes of the UTF-8 sequence starting with `lead`.
size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

std::vector<std::string> splitParagraphs(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Greedy word wrap of one paragraph at `limit` pixels of `font`.
void wrapParagraph(TTF_Font* font, const std::string& para, int limit, std::vector<std::string>& lines) {
  std::string current;
  size_t pos = 0;
  bool any = false;
  while (pos <= para.size()) {
    size_t sp = para.find(' ', pos);
    std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
    pos = sp == std::string::npos ? para.size() + 1 : sp + 1;
    std::string candidate = current.empty() ? word : current + " " + word;
    if (textWidth(font, candidate) <= limit) {
      current = std::move(candidate);
      continue;
    }
    if (!current.empty()) {
      lines.push_back(current);
      any = true;
      current.clear();
    }
    // The word alone may still be too wide: split it between characters.
    while (textWidth(font, word) > limit) {
      size_t cut = 0, next = 0;
      while (next < word.size()) {
        size_t step = utf8Length(static_cast<unsigned char>(word[next]));
        if (cut > 0 && textWidth(font, word.substr(0, next + step)) > limit) break;
        next += step;
        cut = next;
      }
      if (cut == 0 || cut >= word.size()) break;
      lines.push_back(word.substr(0, cut));
      any = true;
      word.erase(0, cut);
    }
    current = std::move(word);
  }
  if (!current.empty() || !any) lines.push_back(current);
}

void estimate(const DisplayObject& t, TextLayout& out) {
  // The same fixed advance the display layer uses when no font is there.
  out.lines = splitParagraphs(t.text);
  size_t longest = 0;
  for (const auto& line : out.lines) {
    size_t n = 0;
    for (unsigned char c : line) n += (c & 0xC0) != 0x80;
    longest = std::max(longest, n);
  }
  double w = longest * t.fontSize * 0.5;
  size_t lines = out.lines.size();
  if (t.wrapWidth > 0 && w > t.wrapWidth) {
    lines += static_cast<size_t>(w / t.wrapWidth);
    w = t.wrapWidth;
  }
  out.width = w;
  out.height = lines * t.fontSize * 1.2;
}

}  // namespace

FontLibrary::FontLibrary(std::string resourceDir) : resourceDir_(std::move(resourceDir)) {
  // TTF_Init counts its callers, so every library holds its own reference.
  ttfReady_ = TTF_Init() == 0;
}

FontLibrary::~FontLibrary() {
  for (auto& [path, file] : files_) {
    if (file.font) TTF_CloseFont(file.font);
  }
  if (ttfReady_) TTF_Quit();
}

std::shared_ptr<FontLibrary> FontLibrary::shared(const std::string& resourceDir) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<FontLibrary>> libraries;
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(libraries, [](const auto& entry) { return entry.second.expired(); });
  if (auto held = libraries[resourceDir].lock()) return held;
  auto made = std::make_shared<FontLibrary>(resourceDir);
  libraries[resourceDir] = made;
  return made;
}

const std::string& FontLibrary::resolve(const std::string& name, bool* fellBack) {
  auto it = resolved_.find(name);
  if (it == resolved_.end()) {
    std::string root = resourceDir_.empty() ? std::string(".") : resourceDir_;
    std::string found;
    bool missing = false;
    if (!name.empty()) {
      std::vector<std::string> candidates;
      if (hasFontExtension(name)) {
        candidates = {root + "/" + name, root + "/fonts/" + name};
      } else {
        candidates = {root + "/fonts/" + name + ".ttf", root + "/fonts/" + name + ".otf"};
      }
      for (const auto& c : candidates) {
        if (isFile(c)) {
          found = c;
          break;
        }
      }
      missing = found.empty();
    }
    if (found.empty()) {
      std::vector<std::string> inFolder;
      std::error_code ec;
      for (fs::directory_iterator d(root + "/fonts", ec), end; !ec && d != end; d.increment(ec)) {
        if (d->is_regular_file(ec) && hasFontExtension(d->path().filename().string())) {
          inFolder.push_back(d->path().string());
        }
      }
      std::sort(inFolder.begin(), inFolder.end());
      if (!inFolder.empty()) found = inFolder.front();
    }
    if (found.empty()) {
      for (const char* sys : kSystemFonts) {
        if (isFile(sys)) {
          found = sys;
          break;
        }
      }
    }
    it = resolved_.emplace(name, std::make_pair(found, missing)).first;
  }
  if (fellBack) *fellBack = it->second.second;
  return it->second.first;
}

TTF_Font* FontLibrary::open(const std::string& path, int pixelSize) {
  if (!ttfReady_ || path.empty()) return nullptr;
  pixelSize = std::max(1, pixelSize);
  auto it = files_.find(path);
  if (it == files_.end()) {
    if (files_.size() >= kMaxOpenFiles) {
      auto oldest = files_.begin();
      for (auto f = files_.begin(); f != files_.end(); ++f) {
        if (f->second.lastUse < oldest->second.lastUse) oldest = f;
      }
      if (oldest->second.font) TTF_CloseFont(oldest->second.font);
      files_.erase(oldest);
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) SDL_Log("font %s: %s", path.c_str(), TTF_GetError());
    it = files_.emplace(path, OpenFile{font, pixelSize, 0}).first;
  }
  OpenFile& file = it->second;
  file.lastUse = ++uses_;
  if (!file.font) return nullptr;
  if (file.pixelSize != pixelSize) {
    // Opening sets the size the same way, so a face sized again draws as one opened at the size.
    if (TTF_SetFontSize(file.font, pixelSize) != 0) {
      SDL_Log("font %s at %d px: %s", path.c_str(), pixelSize, TTF_GetError());
      TTF_CloseFont(file.font);
      files_.erase(it);  // tried afresh next time
      return nullptr;
    }
    file.pixelSize = pixelSize;
  }
  return file.font;
}

bool layoutText(FontLibrary& fonts, const DisplayObject& t, TextLayout& out) {
  out = TextLayout{};
  TTF_Font* font = fonts.open(fonts.resolve(t.font), static_cast<int>(std::lround(t.fontSize * kMeasureScale)));
  if (!font || t.fontSize <= 0) {
    estimate(t, out);
    return false;
  }
  // The reference font is opened at a rounded size; scale measurements back by the exact ratio.
  double unit = t.fontSize / std::max(1L, std::lround(t.fontSize * kMeasureScale));
  int limit = t.wrapWidth > 0 ? static_cast<int>(std::floor(t.wrapWidth / unit)) : 0;
  for (const auto& para : splitParagraphs(t.text)) {
    if (limit > 0) {
      wrapParagraph(font, para, limit, out.lines);
    } else {
      out.lines.push_back(para);
    }
  }
  int widest = 0;
  for (const auto& line : out.lines) widest = std::max(widest, textWidth(font, line));
  int lines = static_cast<int>(out.lines.size());
  out.width = t.wrapWidth > 0 ? t.wrapWidth : widest * unit;
  out.height = ((lines - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font)) * unit;
  return true;
}

SDL_Surface* rasterizeText(FontLibrary& fonts, const DisplayObject& t, const TextLayout& layout, int pixelSize) {
  TTF_Font* font = fonts.open(fonts.resolve(t.font), pixelSize);
  if (!font || layout.lines.empty()) return nullptr;
  double perUnit = pixelSize / std::max(t.fontSize, 1e-6);
  int skip = TTF_FontLineSkip(font), lineH = TTF_FontHeight(font);
  int n = static_cast<int>(layout.lines.size());
  std::vector<int> widths;
  widths.reserve(layout.lines.size());
  int widest = 0;
  for (const auto& line : layout.lines) {
    widths.push_back(textWidth(font, line));
    widest = std::max(widest, widths.back());
  }
  int w = std::max({1, widest, static_cast<int>(std::ceil(layout.width * perUnit))});
  int h = std::max({1, (n - 1) * skip + lineH, static_cast<int>(std::ceil(layout.height * perUnit))});
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // White everywhere; the glyph coverage goes into the alpha only, so overlapping lines merge.
  SDL_FillRect(out, nullptr, 0x00FFFFFFu);
  const SDL_Color white{255, 255, 255, 255};
  for (int i = 0; i < n; ++i) {
    if (layout.lines[i].empty()) continue;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, layout.lines[i].c_str(), white);
    if (!glyphs) continue;
    SDL_Surface* argb = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? glyphs
                            : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
      int x0 = 0;
      if (t.align == TextAlign::Center) x0 = (w - argb->w) / 2;
      if (t.align == TextAlign::Right) x0 = w - argb->w;
      int y0 = i * skip;
      for (int y = 0; y < argb->h; ++y) {
        int dy = y0 + y;
        if (dy < 0 || dy >= h) continue;
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + dy * out->pitch);
        for (int x = 0; x < argb->w; ++x) {
          int dx = x0 + x;
          if (dx < 0 || dx >= w) continue;
          Uint32 a = src[x] >> 24, old = dst[dx] >> 24;
          if (a > old) dst[dx] = (a << 24) | 0x00FFFFFFu;
        }
      }
      if (argb != glyphs) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(glyphs);
  }
  return out;
}

}  // namespace engine::render
