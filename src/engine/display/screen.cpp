/*
 * Computes the fitting scale of the content canvas and picks the image file whose resolution suits
 * it.
 */
#include "engine/display/screen.h"

#include <algorithm>

namespace engine {

double ScreenMetrics::scale() const {
  // The conversions divide by the scale, so a screen without area must not yield 0.
  if (pixelWidth <= 0 || pixelHeight <= 0) return 1;
  return std::min(pixelWidth / kContentWidth, pixelHeight / kContentHeight);
}

std::string resolveImageVariant(const std::string& path, double contentScale,
                                const std::function<bool(const std::string&)>& exists) {
  const char* suffix = contentScale >= 3.3 ? "" : contentScale >= 2.1 ? "@750" : "@640";
  if (*suffix) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      std::string candidate = path.substr(0, dot) + suffix + path.substr(dot);
      if (exists(candidate)) return candidate;
    }
  }
  return path;
}

}  // namespace engine
