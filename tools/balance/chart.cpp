// Charts of the balance tables, drawn into SDL surfaces and written with SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "report.h"

namespace balance {

namespace {

struct Rgb {
  Uint8 r, g, b;
};

constexpr Rgb kBack{255, 255, 255}, kGrid{225, 225, 225}, kAxis{60, 60, 60}, kInk{30, 30, 30};
constexpr Rgb kBlue{40, 100, 200}, kOrange{230, 120, 30}, kGreen{40, 160, 80}, kRed{210, 40, 40}, kGrey{150, 150, 150};

// Digits and a few signs, 3 × 5 pixels, one row per 3 bits.
const std::map<char, std::array<int, 5>>& glyphs() {
  static const std::map<char, std::array<int, 5>> g = {
      {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
      {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
      {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'%', {5, 1, 2, 4, 5}}, {'.', {0, 0, 0, 0, 2}},
      {'-', {0, 0, 7, 0, 0}}, {' ', {0, 0, 0, 0, 0}}};
  return g;
}

class Canvas {
 public:
  Canvas(int w, int h) : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)) {
    if (surface_) rect(0, 0, w, h, kBack);
  }
  ~Canvas() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }

  void rect(int x, int y, int w, int h, Rgb c) {
    if (w <= 0 || h <= 0) return;
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(surface_, &r, SDL_MapRGBA(surface_->format, c.r, c.g, c.b, 255));
  }
  void dot(int x, int y, int size, Rgb c) { rect(x - size / 2, y - size / 2, size, size, c); }
  void line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1) {
    const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
    for (int i = 0; i <= steps; ++i)
      rect(x0 + (x1 - x0) * i / steps - thick / 2, y0 + (y1 - y0) * i / steps - thick / 2, thick, thick, c);
  }
  // Text of digits and signs, `scale` pixels to a glyph pixel, its left edge at x.
  void text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
    for (char ch : s) {
      auto it = glyphs().find(ch);
      if (it != glyphs().end())
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if (it->second[static_cast<size_t>(row)] & (4 >> col))
              rect(x + col * scale, y + row * scale, scale, scale, c);
      x += 4 * scale;
    }
  }
  bool save(const std::string& path) { return IMG_SavePNG(surface_, path.c_str()) == 0; }

 private:
  SDL_Surface* surface_;
};

// A plot area with a value axis from 0 to `top`, and `slots` places along the bottom.
struct Plot {
  int left, topY, w, h, slots;
  double top;
  int x(double slot) const { return left + static_cast<int>((slot + 0.5) * w / slots); }
  int y(double v) const { return topY + h - static_cast<int>(std::clamp(v / top, 0.0, 1.0) * h); }
};

void frame(Canvas& c, const Plot& p, double step, const char* unit) {
  for (double v = 0; v <= p.top + 1e-9; v += step) {
    c.line(p.left, p.y(v), p.left + p.w, p.y(v), kGrid);
    char label[32];
    std::snprintf(label, sizeof label, "%.0f%s", v, unit);
    c.text(4, p.y(v) - 5, label, kInk);
  }
  c.line(p.left, p.topY, p.left, p.topY + p.h, kAxis);
  c.line(p.left, p.topY + p.h, p.left + p.w, p.topY + p.h, kAxis);
}

// A value with its interval.
void interval(Canvas& c, const Plot& p, double slot, double v, double lo, double hi, Rgb colour, int offset = 0) {
  const int x = p.x(slot) + offset;
  c.line(x, p.y(lo), x, p.y(hi), colour);
  c.line(x - 2, p.y(lo), x + 2, p.y(lo), colour);
  c.line(x - 2, p.y(hi), x + 2, p.y(hi), colour);
  c.dot(x, p.y(v), 5, colour);
}

}  // namespace

bool puzzleChart(const std::string& path, const std::vector<PuzzleRow>& rows, const std::string& product,
                 double floor) {
  std::vector<const PuzzleRow*> levels;
  for (const auto& r : rows)
    if (r.product == product && !r.daily) levels.push_back(&r);
  if (levels.empty()) return false;
  const int slots = static_cast<int>(levels.size());
  Canvas c(std::max(480, 60 + slots * 18), 620);
  if (!c.ok()) return false;
  // Above: win rates (2-ply blue, greedy orange) with their intervals and the floor in red.
  Plot rates{50, 20, c.width() - 70, 240, slots, 100};
  frame(c, rates, 20, "%");
  c.line(rates.left, rates.y(100 * floor), rates.left + rates.w, rates.y(100 * floor), kRed);
  // Below: the 2-ply expected score with its interval (blue) and the target (green).
  double top = 50;
  for (const auto* r : levels) top = std::max({top, r->target, r->twoPly.scoreHigh});
  top = std::ceil(top / 100) * 100;
  Plot scores{50, 320, c.width() - 70, 240, slots, top};
  frame(c, scores, top / 5, "");
  for (int i = 0; i < slots; ++i) {
    const PuzzleRow& r = *levels[static_cast<size_t>(i)];
    if (r.twoPly.runs)
      interval(c, rates, i, 100 * r.twoPly.winRate(), 100 * r.twoPly.winLow, 100 * r.twoPly.winHigh, kBlue, -3);
    if (r.greedy.runs)
      interval(c, rates, i, 100 * r.greedy.winRate(), 100 * r.greedy.winLow, 100 * r.greedy.winHigh, kOrange, 3);
    if (r.twoPly.runs) interval(c, scores, i, r.twoPly.meanScore, r.twoPly.scoreLow, r.twoPly.scoreHigh, kBlue);
    c.rect(scores.x(i) - 5, scores.y(r.target) - 1, 11, 3, kGreen);
    if (r.id % 5 == 0 || i == 0) c.text(scores.x(i) - 6, scores.topY + scores.h + 8, std::to_string(r.id), kInk);
  }
  return c.save(path);
}

bool flyingChart(const std::string& path, const std::vector<FlyingRow>& rows) {
  if (rows.empty()) return false;
  const Flyer flyers[] = {Flyer::Idle, Flyer::Random, Flyer::Skilled, Flyer::Perceiving};
  const Rgb colours[] = {kGrey, kOrange, kGreen, kBlue};
  const int slots = static_cast<int>(rows.size());
  Canvas c(std::max(480, 60 + slots * 40), 340);
  if (!c.ok()) return false;
  double top = 0;
  for (const auto& r : rows)
    for (Flyer f : flyers) top = std::max(top, 100 * r.of(f).deathHigh);
  top = std::max(10.0, std::ceil(top / 10) * 10);
  Plot p{50, 20, c.width() - 70, 260, slots, top};
  frame(c, p, top / 5, "%");
  for (int i = 0; i < slots; ++i) {
    const FlyingRow& r = rows[static_cast<size_t>(i)];
    // Each player's deaths per block as a bar with its interval; tutorial files are underlined.
    for (int k = 0; k < 4; ++k) {
      const Summary& s = r.of(flyers[k]);
      if (!s.runs) continue;
      const int x = p.x(i) - 14 + 7 * k;
      c.rect(x, p.y(100 * s.deathRate), 6, p.topY + p.h - p.y(100 * s.deathRate), colours[k]);
      c.line(x + 3, p.y(100 * s.deathLow), x + 3, p.y(100 * s.deathHigh), kInk);
    }
    if (r.tutorial) c.rect(p.x(i) - 15, p.topY + p.h + 4, 30, 3, kGreen);
    c.text(p.x(i) - 6, p.topY + p.h + 14, std::to_string(i + 1), kInk);
  }
  return c.save(path);
}

bool deathHeatMap(const std::string& path, const std::vector<Death>& deaths, int width, int height) {
  // Cells of 8 points; each death adds to the cell of the killing obstacle's centre, and the
  // plane's place is marked.
  constexpr int kCell = 8, kPixels = 2;
  const int cols = width / kCell, rowsN = height / kCell;
  std::vector<int> counts(static_cast<size_t>(cols * rowsN), 0);
  int most = 0;
  for (const auto& d : deaths) {
    const int cx = std::clamp(static_cast<int>(d.x) / kCell, 0, cols - 1);
    const int cy = std::clamp(static_cast<int>(d.y) / kCell, 0, rowsN - 1);
    most = std::max(most, ++counts[static_cast<size_t>(cy * cols + cx)]);
  }
  Canvas c(width * kPixels, height * kPixels);
  if (!c.ok()) return false;
  c.rect(0, 0, c.width(), c.height(), {245, 245, 245});
  for (int y = 0; y < rowsN; ++y)
    for (int x = 0; x < cols; ++x) {
      const int n = counts[static_cast<size_t>(y * cols + x)];
      if (!n) continue;
      const double t = static_cast<double>(n) / most;
      const Rgb colour{255, static_cast<Uint8>(220 * (1 - t)), static_cast<Uint8>(60 * (1 - t))};
      c.rect(x * kCell * kPixels, y * kCell * kPixels, kCell * kPixels, kCell * kPixels, colour);
    }
  for (const auto& d : deaths) {
    c.dot(static_cast<int>(d.planeX) * kPixels, static_cast<int>(d.planeY) * kPixels, 4, kBlue);
  }
  c.text(6, 6, std::to_string(deaths.size()), kInk, 3);
  return c.save(path);
}

}  // namespace balance
