// Level colour themes: every settings colour drawn on a board is turned in hue by an angle that
// depends on the board's theme (its level id, or the daily puzzle id).
#pragma once

#include <string>
#include <string_view>

#include "engine/display/displayObject.h"
#include "shell/gameApi/gameModule.h"

namespace quorrel {

struct Board;

// A colour list: red, green and blue on the 0–255 scale (fractions allowed), opacity 0–1.
struct Rgb {
  double r = 255, g = 255, b = 255, a = 1;
  bool operator==(const Rgb&) const = default;
  engine::Color toColor() const { return {float(r / 255), float(g / 255), float(b / 255), float(a)}; }
};

// "#rrggbb" to a colour list; anything without six hexadecimal digits gives white.
Rgb hexToRgb(std::string_view hex);

// Hue turn of a colour by degrees (saturation and lightness kept), 0–255 out, not rounded.
Rgb turnHue(const Rgb& color, double degrees);

class ColorThemeManager : public shell::GameModule {
 public:
  static constexpr const char* kName = "classes.colorThemeManager";

  // 0 for theme 1, otherwise 25 degrees per theme step (wrapped by the hue turn).
  static double hueOffset(int themeId);
  Rgb getColorFromHex(const Board& board, std::string_view hex) const;
};

}  // namespace quorrel
