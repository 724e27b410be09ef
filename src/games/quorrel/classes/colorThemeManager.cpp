/*
 * Gives a settings colour the hue of a board's theme. getColorFromHex parses the hex text, takes
 * the turn angle from the board's theme id and passes both to turnHue, which goes through HSL and
 * back; opacity is carried across and greys come out unchanged. Nothing is stored between calls.
 */
#include "games/quorrel/classes/colorThemeManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "games/quorrel/board.h"

namespace quorrel {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

double hueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

Rgb hexToRgb(std::string_view hex) {
  std::string digits;
  for (char c : hex)
    if (c != '#') digits.push_back(c);
  // Digits past the sixth are ignored, so eight-digit text loses its last pair and opacity stays
  // 1.
  if (digits.size() < 6) return {};
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigit(digits[i]);
    if (v[i] < 0) return {};
  }
  return {double(v[0] * 16 + v[1]), double(v[2] * 16 + v[3]), double(v[4] * 16 + v[5]), 1};
}

Rgb turnHue(const Rgb& color, double degrees) {
  // RGB to HSL.
  double r = color.r / 255, g = color.g / 255, b = color.b / 255;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  if (mx != mn) {
    double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
  }
  h = std::fmod(h + degrees, 360.0);
  // fmod keeps the sign of its input, so a negative result needs one more full circle: 10 - 30
  // gives -20, then 340.
  if (h < 0) h += 360;
  // HSL back to RGB.
  if (s == 0) return {l * 255, l * 255, l * 255, color.a};
  double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  double p = 2 * l - q;
  double hk = h / 360;
  return {hueToChannel(p, q, hk + 1.0 / 3) * 255, hueToChannel(p, q, hk) * 255, hueToChannel(p, q, hk - 1.0 / 3) * 255,
          color.a};
}

// Theme 2 turns by 50 degrees and theme 15 by 375, which has the same effect as 15.
double ColorThemeManager::hueOffset(int themeId) { return themeId == 1 ? 0 : 25.0 * themeId; }

Rgb ColorThemeManager::getColorFromHex(const Board& board, std::string_view hex) const {
  return turnHue(hexToRgb(hex), hueOffset(board.themeId));
}

}  // namespace quorrel
