// Layout on the letter-boxed screen: margins, the visible screen and its gutters, the artwork
// scale, edge alignment, colour notations and font roles. Every answer comes from the engine's
// screen metrics (read on every call), constants or the product's visual settings. The one
// state kept is the list of placements that depend on the screen's shape, run again when the
// screen changes size (a resized window, a full-screen switch, a rotated tablet).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/displayObject.h"
#include "engine/display/screen.h"
#include "shell/productConfig.h"

namespace shell {

// Red, green, blue in 0–255 and an optional opacity in 0–1.
using ColorList = std::vector<double>;

class VisualUtils {
 public:
  static constexpr double kMarginTop = 20;
  static constexpr double kMarginLeft = 20;
  static constexpr double kScaleFactor = 0.25723472668;

  // `screen` and `textMeasurer` are the runtime's, which outlives every manager.
  VisualUtils(const engine::ScreenMetrics& screen, const engine::TextMeasurerPtr& textMeasurer,
              const VisualCfg& visualCfg)
      : screen_(screen), textMeasurer_(textMeasurer), visualCfg_(visualCfg) {}

  double getMarginTop() const { return kMarginTop; }
  double getMarginLeft() const { return kMarginLeft; }
  // The visible screen in content units.
  // What texts made for the screen are measured with: the fonts the screen is drawn with.
  const engine::TextMeasurerPtr& textMeasurer() const { return textMeasurer_; }
  double screenWidth() const { return screen_.actualContentWidth(); }
  double screenHeight() const { return screen_.actualContentHeight(); }
  // The design canvas.
  double contentWidth() const { return engine::ScreenMetrics::kContentWidth; }
  double contentHeight() const { return engine::ScreenMetrics::kContentHeight; }
  double contentWidthWithMargin() const { return contentWidth() - 2 * kMarginLeft; }
  double contentHeightWithMargin() const { return contentHeight() - 2 * kMarginTop; }
  double getScreenGutterX() const { return screenWidth() - contentWidth(); }
  double getScreenGutterY() const { return screenHeight() - contentHeight(); }
  double getScreenGutterLeft() const { return getScreenGutterX() * 0.5; }
  double getScreenGutterTop() const { return getScreenGutterY() * 0.5; }
  double centerX() const { return contentWidth() * 0.5; }
  double centerY() const { return contentHeight() * 0.5; }
  double scaleFactor() const { return kScaleFactor; }

  // Source-artwork pixels to content units, always rounded down; an absent size is 0.
  static double scaleSize(std::optional<double> size);

  // Rotation in degrees that turns the first object's upward direction towards the second.
  static double angleBetweenObjects(const engine::DisplayObject& first, const engine::DisplayObject& second);

  // Puts a shown object at the canvas centre.
  void centerObject(const engine::DisplayObjectPtr& object) const;

  // Places an object against an edge of the visible screen ("left", "right", "center";
  // "top", "bottom", "center"; anything else leaves that axis alone), 20 units inside unless
  // the margin is dropped. The half sizes replace half of the object's width or height. Unless
  // keepAnchor is set, an aligned axis is first re-anchored to the centre of the bounds.
  void align(const engine::DisplayObjectPtr& object, std::string_view horizontal, std::string_view vertical = {},
             bool noHorizontalMargin = false, bool noVerticalMargin = false, double xOffset = 0, double yOffset = 0,
             std::optional<double> halfWidth = std::nullopt, std::optional<double> halfHeight = std::nullopt,
             bool keepAnchor = false) const;

  // Runs `place` again after every change of the screen's size for as long as `owner` lives
  // and is shown; the caller has already placed it for the current shape.
  void keepPlaced(const engine::DisplayObjectPtr& owner, std::function<void()> place);
  // `align` now and after every change of the screen's size.
  void alignKept(const engine::DisplayObjectPtr& object, std::string_view horizontal, std::string_view vertical = {});
  // Sizes a rectangle to the visible screen (times `factor`), centred on the canvas, now and
  // after every change of the screen's size.
  void fillScreenKept(const engine::DisplayObjectPtr& rect, double factor = 1);
  // Runs the kept placements of the objects still shown, in the order they were made; forgets
  // those whose object is gone.
  void relayout();

  // "#rrggbb" (the "#" optional, any case) to 0–255, or to 0–1 when normalised. Characters
  // after the sixth digit are ignored; a text without six hexadecimal digits gives white.
  static std::array<double, 3> hexToColor(std::optional<std::string_view> hex = std::nullopt, bool normalised = false);

  // Fill or stroke from a colour list (the opacity element is taken as it is, default 1).
  static void setColor(const engine::DisplayObjectPtr& object, const ColorList& color);
  static void setStrokeColor(const engine::DisplayObjectPtr& object, const ColorList& color);
  static void setHexColor(const engine::DisplayObjectPtr& object, std::string_view hex);

  // The font name of a role ("light", "normal", "bold", "black"); empty for a role the product
  // does not name, which leaves the text on the platform's default font.
  std::string getFont(std::string_view role = "normal") const;

 private:
  const engine::ScreenMetrics& screen_;
  const engine::TextMeasurerPtr& textMeasurer_;
  const VisualCfg& visualCfg_;
  struct Placement {
    std::weak_ptr<engine::DisplayObject> owner;
    std::function<void()> place;
  };
  std::vector<Placement> placements_;
};

}  // namespace shell
