// Screen metrics: the 320 × 568 content canvas letter-boxed onto a screen of any pixel size.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct ScreenMetrics {
  static constexpr double kContentWidth = 320;
  static constexpr double kContentHeight = 568;

  int pixelWidth = 320;
  int pixelHeight = 568;

  // Pixels per content unit: the whole canvas always fits.
  double scale() const;
  // The whole screen in content units (at least the canvas on both axes).
  double actualContentWidth() const { return pixelWidth / scale(); }
  double actualContentHeight() const { return pixelHeight / scale(); }
  double gutterLeft() const { return (actualContentWidth() - kContentWidth) * 0.5; }
  double gutterTop() const { return (actualContentHeight() - kContentHeight) * 0.5; }
  // Content point -> screen pixel.
  double toPixelX(double cx) const { return (cx + gutterLeft()) * scale(); }
  double toPixelY(double cy) const { return (cy + gutterTop()) * scale(); }
  // Screen pixel -> content point.
  double toContentX(double px) const { return px / scale() - gutterLeft(); }
  double toContentY(double py) const { return py / scale() - gutterTop(); }
};

// Picks the image variant for a content scale: "@640" below 2.1, "@750" below 3.3, the plain
// file above. `exists` answers whether a candidate file is there; the plain file is the fallback.
std::string resolveImageVariant(const std::string& path, double contentScale,
                                const std::function<bool(const std::string&)>& exists);

}  // namespace engine
