// The scene graph: one object type for groups, shapes, pictures and texts.
//
// Every object has the same transform and paint properties; the kind decides which geometry
// fields apply. A group owns its children (child order is stacking order, last on top). Objects
// are held by shared_ptr; a parent holds its children, a child knows its parent by a raw pointer
// that the parent clears when it lets the child go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

enum class BlendMode { Normal, Add };
enum class TextAlign { Left, Center, Right };

struct Point {
  double x = 0, y = 0;
};

struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  bool empty() const { return xMax < xMin || yMax < yMin; }
  bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// A bitmap mask: the luminance of `image` becomes the alpha of the masked object. One mask pixel
// covers one content unit at scale 1; the mask is centred on the object's origin and moved,
// scaled and turned by its own transform. Outside the picture everything is masked away.
struct Mask {
  std::string image;
  double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
};

struct TouchEvent;
using TouchListener = std::function<bool(const TouchEvent&)>;

class DisplayObject;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// Measures a text's box in content units (the application's one reads the fonts of its resource
// tree). A text keeps the measurer it was made with, so that its size never depends on which
// tree it happens to sit in when someone asks.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual Point measure(const DisplayObject& text) = 0;
};
using TextMeasurerPtr = std::shared_ptr<TextMeasurer>;

// 2-D affine transform: (x', y') = (a x + c y + tx, b x + d y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine operator*(const Affine& o) const;  // this after o
  Affine inverse() const;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  enum class Kind { Group, Rect, RoundedRect, Circle, Polygon, Line, Image, Text };

  explicit DisplayObject(Kind kind) : kind(kind) {}
  virtual ~DisplayObject();
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  const Kind kind;

  // Transform and paint.
  double x = 0, y = 0;
  double rotation = 0;  // degrees, clockwise
  double xScale = 1, yScale = 1;
  double alpha = 1;
  bool isVisible = true;
  bool isHitTestable = false;
  double anchorX = 0.5, anchorY = 0.5;
  Color fill{1, 1, 1, 1};
  Color stroke{1, 1, 1, 1};
  double strokeWidth = 0;
  BlendMode blendMode = BlendMode::Normal;
  std::optional<Mask> mask;

  // Debug label and button id, both carried into the driver's dump; `extra` holds further
  // fields a component wants a tester to see (for example `filled` on a grid piece).
  std::string name;
  std::string id;
  nlohmann::json extra;

  // Geometry. Rect, RoundedRect, Image: width × height. Circle: radius. Polygon and Line:
  // points relative to the object's origin. Text: measured on demand.
  double width = 0, height = 0;
  double cornerRadius = 0;
  double radius = 0;
  std::vector<Point> points;

  // Image.
  std::string image;

  // Text.
  std::string text;
  std::string font;
  double fontSize = 12;
  double wrapWidth = 0;  // 0 = one line
  TextAlign align = TextAlign::Center;
  // Null: the fixed-advance estimate below.
  TextMeasurerPtr measurer;

  // Group.
  bool anchorChildren = false;
  // What the group may show later, placed as its children would be (a round's pieces in the
  // turns the present one does not show): never drawn, hit-tested, hashed or dumped, but readied
  // with the children when a renderer prepares the tree, so that their first showing composes
  // nothing.
  std::vector<DisplayObjectPtr> foreseen;
  const std::vector<DisplayObjectPtr>& children() const { return children_; }
  size_t numChildren() const { return children_.size(); }

  // Tree operations (groups only; on other kinds they do nothing and return false).
  bool insert(const DisplayObjectPtr& child);                // on top
  bool insert(size_t index, const DisplayObjectPtr& child);  // 0 = bottom
  void toFront();
  void toBack();
  // Removes this object from its parent. Safe on objects without a parent.
  void removeSelf();
  DisplayObject* parent() const { return parent_; }
  // Removes every child.
  void removeAllChildren();

  // In a tree whose root is a stage: "still shown".
  bool isOnStage() const;
  void markAsStageRoot() { isStageRoot_ = true; }
  bool isStageRoot() const { return isStageRoot_; }

  // Width and height of the local geometry (before the own scale). Texts are measured,
  // groups give their content size.
  double localWidth() const;
  double localHeight() const;
  // Local bounds in the object's own coordinates, anchors applied (groups: bounds of children).
  Bounds localBounds() const;
  // Bounds in content units (stage coordinates).
  Bounds contentBounds() const;

  // Transform from this object's local coordinates to its parent's.
  Affine localTransform() const;
  // Transform from local coordinates to content coordinates.
  Affine contentTransform() const;
  Point localToContent(double lx, double ly) const { return contentTransform().apply({lx, ly}); }
  Point contentToLocal(double cx, double cy) const { return contentTransform().inverse().apply({cx, cy}); }
  // Offset of the drawn geometry from the origin caused by the anchor (groups with
  // anchorChildren: offset applied to the children).
  Point anchorOffset() const;

  // Touch listeners; called topmost object first, a listener that returns true consumes.
  void addTouchListener(TouchListener listener) { touchListeners_.push_back(std::move(listener)); }
  void clearTouchListeners() { touchListeners_.clear(); }
  bool hasTouchListeners() const { return !touchListeners_.empty(); }
  const std::vector<TouchListener>& touchListeners() const { return touchListeners_; }

  // True when the content point lies on the object's own drawn area (not its children).
  bool hitsOwnArea(double cx, double cy) const;

  // Called when the object leaves its parent (finalize). Used for clean-up hooks.
  std::function<void()> onRemoved;

  // A text's measured size and what it was measured for (text, font, size, wrap width), so that
  // measureText measures again only when one of these changed; -1 before the first measurement.
  mutable double measuredW = -1, measuredH = -1;
  mutable std::string measuredKey;

 private:
  std::vector<DisplayObjectPtr> children_;
  DisplayObject* parent_ = nullptr;
  bool isStageRoot_ = false;
  std::vector<TouchListener> touchListeners_;
};

// The text's box by its own measurer; a text without one is measured by a fixed advance
// (0.5 × size per character, 1.2 × size per line), for trees that never meet a font.
Point measureText(const DisplayObject& text);

// A fingerprint of everything in the tree under `root` that shows on the screen: transforms,
// paint, geometry, pictures, texts, masks and stacking. Hidden subtrees count only as hidden.
// Equal fingerprints draw equal frames, so a frame loop skips drawing while it stays the same.
uint64_t drawnStateHash(const DisplayObject& root);
// The same fingerprint of what `o` shows in its own local space (its mask included), leaving out
// its own position, turn, scale, opacity and blend mode: equal fingerprints are equal pictures of
// the object wherever and however it is drawn, which is what a cached picture of it is keyed by.
uint64_t shownContentHash(const DisplayObject& o);

// Factories (all objects start at (0, 0), anchors 0.5). A given parent gets the object on top.
DisplayObjectPtr newGroup(const DisplayObjectPtr& parent = nullptr);
DisplayObjectPtr newRect(const DisplayObjectPtr& parent, double x, double y, double w, double h);
DisplayObjectPtr newRoundedRect(const DisplayObjectPtr& parent, double x, double y, double w, double h,
                                double cornerRadius);
DisplayObjectPtr newCircle(const DisplayObjectPtr& parent, double x, double y, double radius);
DisplayObjectPtr newPolygon(const DisplayObjectPtr& parent, double x, double y, std::vector<Point> vertices);
DisplayObjectPtr newLine(const DisplayObjectPtr& parent, std::vector<Point> points, double strokeWidth = 1);
DisplayObjectPtr newImageRect(const DisplayObjectPtr& parent, const std::string& file, double w, double h);
DisplayObjectPtr newText(const TextMeasurerPtr& measurer, const DisplayObjectPtr& parent, const std::string& text,
                         double x, double y, const std::string& font, double size, double wrapWidth = 0,
                         TextAlign align = TextAlign::Center);

// The touch event handed to listeners.
struct TouchEvent {
  enum class Phase { Began, Moved, Ended, Cancelled };
  Phase phase = Phase::Began;
  double x = 0, y = 0;
  double xStart = 0, yStart = 0;
  DisplayObject* target = nullptr;  // the object whose listener is called
};

const char* phaseName(TouchEvent::Phase phase);

}  // namespace engine
