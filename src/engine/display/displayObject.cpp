/*
 * Keeps the tree of display objects linked and derives sizes, bounds, transforms, hit areas and
 * hashes from it. Apart from a text's measured box no result is cached, so a query reads the
 * current fields and walks children or ancestors. Child boxes from localBounds pass through
 * localTransform into the parent's coordinates, where childrenBounds joins them; contentTransform
 * chains the same steps from an object up to the stage root. A parent's children_ and a child's
 * parent_ must change together, which insert, removeSelf and the destructor see to.
 */
#include "engine/display/displayObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Leaves empty boxes out, since an inverted box with finite edges would otherwise stretch the
// union. A box of zero width or height is not empty and does count.
Bounds unionOf(const Bounds& a, const Bounds& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
}

Bounds emptyBounds() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return {inf, inf, -inf, -inf};
}

// Boxes the four moved corners, so the result stays axis-aligned: 10 × 20 turned by 90 degrees
// becomes 20 × 10. Empty input returns early because its infinities times a zero coefficient would
// give NaN.
Bounds transformed(const Bounds& b, const Affine& t) {
  if (b.empty()) return b;
  Bounds out = emptyBounds();
  const Point corners[4] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}};
  for (const Point& c : corners) {
    Point p = t.apply(c);
    out.xMin = std::min(out.xMin, p.x);
    out.yMin = std::min(out.yMin, p.y);
    out.xMax = std::max(out.xMax, p.x);
    out.yMax = std::max(out.yMax, p.y);
  }
  return out;
}

// Bounds of the children in the group's own coordinates, without the group's anchor offset.
Bounds childrenBounds(const DisplayObject& group) {
  Bounds b = emptyBounds();
  for (const auto& child : group.children()) {
    b = unionOf(b, transformed(child->localBounds(), child->localTransform()));
  }
  return b;
}

// Even-odd rule: counts the edges that a ray from the point towards larger x crosses. For the
// square (0,0) to (10,10) and the point (5,5), the right edge counts and the left does not; one
// crossing means inside.
bool pointInPolygon(const std::vector<Point>& poly, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    // The first comparison also rules out horizontal edges, so the division by b.y - a.y cannot be
    // by zero.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

// A nearly singular transform, such as one with a zero scale, gives the all-zero transform, which
// maps points to (0, 0) instead of dividing by a vanishing determinant.
Affine Affine::inverse() const {
  double det = a * d - b * c;
  if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Children held elsewhere outlive the group, so their raw parent pointer has to be cleared here.
// Their onRemoved hooks do not run.
DisplayObject::~DisplayObject() {
  for (auto& child : children_) child->parent_ = nullptr;
}

bool DisplayObject::insert(const DisplayObjectPtr& child) { return insert(children_.size(), child); }

// Moves the child out of its old parent, if it has one, without running onRemoved. The refusals
// come before the first change, so a false result leaves both parents as they were.
bool DisplayObject::insert(size_t index, const DisplayObjectPtr& child) {
  if (kind != Kind::Group || !child || child.get() == this) return false;
  // An object cannot become its own descendant.
  for (const DisplayObject* p = this; p; p = p->parent_) {
    if (p == child.get()) return false;
  }
  DisplayObjectPtr keep = child;  // survives being taken from its old parent
  if (child->parent_) {
    auto& siblings = child->parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), child);
    if (it != siblings.end()) {
      // The index counts positions before the child is taken out. With children A, B, C, insert(2,
      // A) lowers the index to 1, erases A and inserts it between B and C.
      if (child->parent_ == this && static_cast<size_t>(it - siblings.begin()) < index) --index;
      siblings.erase(it);
    }
  }
  // An index past the end means on top.
  index = std::min(index, children_.size());
  // Uses keep because child may be a reference to the very vector slot that was just erased.
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->parent_ = this;
  return true;
}

void DisplayObject::toFront() {
  if (!parent_) return;
  // The parent's list holds a shared_ptr to this object, so shared_from_this has an owner to share
  // with.
  parent_->insert(shared_from_this());
}

void DisplayObject::toBack() {
  if (!parent_) return;
  parent_->insert(0, shared_from_this());
}

void DisplayObject::removeSelf() {
  if (!parent_) return;
  // The parent may hold the last reference; without this one, the erase below could destroy the
  // object while its method is still running.
  DisplayObjectPtr keep = shared_from_this();
  auto& siblings = parent_->children_;
  auto it = std::find(siblings.begin(), siblings.end(), keep);
  if (it != siblings.end()) siblings.erase(it);
  parent_ = nullptr;
  if (onRemoved) {
    // The hook is moved out and cleared before the call, so it runs once per assignment, and it
    // may set a new onRemoved or insert the object elsewhere, as the object is already detached.
    auto hook = std::move(onRemoved);
    onRemoved = nullptr;
    hook();
  }
}

// Goes through removeSelf, topmost child first, so that the onRemoved hooks run. The list is read
// afresh on each pass because a hook may change it.
void DisplayObject::removeAllChildren() {
  while (!children_.empty()) children_.back()->removeSelf();
}

bool DisplayObject::isOnStage() const {
  const DisplayObject* p = this;
  while (p->parent_) p = p->parent_;
  return p->isStageRoot_;
}

// Groups, polygons and lines take their size from localBounds, while localBounds asks this method
// for the remaining kinds. A kind must stay on one side of that split, or the two would call each
// other without end.
double DisplayObject::localWidth() const {
  switch (kind) {
    case Kind::Circle: return radius * 2;
    case Kind::Text: return measureText(*this).x;
    case Kind::Group:
    case Kind::Polygon:
    case Kind::Line: return localBounds().width();
    default: return width;
  }
}

double DisplayObject::localHeight() const {
  switch (kind) {
    case Kind::Circle: return radius * 2;
    case Kind::Text: return measureText(*this).y;
    case Kind::Group:
    case Kind::Polygon:
    case Kind::Line: return localBounds().height();
    default: return height;
  }
}

Point DisplayObject::anchorOffset() const {
  switch (kind) {
    case Kind::Group: {
      if (!anchorChildren) return {0, 0};
      Bounds b = childrenBounds(*this);
      if (b.empty()) return {0, 0};
      // Shifts the children so that the anchor point of their box lands on the origin: children
      // from 10 to 30 with anchorX 0.5 give -(10 + 10) = -20 and then span -10 to 10.
      return {-(b.xMin + anchorX * b.width()), -(b.yMin + anchorY * b.height())};
    }
    case Kind::Polygon:
    case Kind::Line: {
      // Vertices are given around the origin; the anchor moves their bounding box.
      if (points.empty()) return {0, 0};
      double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
      for (const auto& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      if (kind == Kind::Line) return {0, 0};  // lines are drawn where their points are
      return {-(x0 + anchorX * (x1 - x0)), -(y0 + anchorY * (y1 - y0))};
    }
    default: {
      double w = kind == Kind::Circle ? radius * 2 : kind == Kind::Text ? measureText(*this).x : width;
      double h = kind == Kind::Circle ? radius * 2 : kind == Kind::Text ? measureText(*this).y : height;
      // The unshifted box starts at (0, 0), so a width of 100 gives an x offset of 0 for anchor 0,
      // -50 for 0.5 and -100 for 1.
      return {-anchorX * w, -anchorY * h};
    }
  }
}

Bounds DisplayObject::localBounds() const {
  switch (kind) {
    case Kind::Group: {
      Bounds b = childrenBounds(*this);
      if (b.empty() || !anchorChildren) return b;
      Point o = anchorOffset();
      return {b.xMin + o.x, b.yMin + o.y, b.xMax + o.x, b.yMax + o.y};
    }
    case Kind::Polygon:
    case Kind::Line: {
      if (points.empty()) return emptyBounds();
      Point o = anchorOffset();
      Bounds b = {points[0].x, points[0].y, points[0].x, points[0].y};
      for (const auto& p : points) {
        b.xMin = std::min(b.xMin, p.x), b.xMax = std::max(b.xMax, p.x);
        b.yMin = std::min(b.yMin, p.y), b.yMax = std::max(b.yMax, p.y);
      }
      // A line's box grows by half its stroke on each side. The strokes of other kinds do not
      // enter their bounds.
      double half = kind == Kind::Line ? strokeWidth / 2 : 0;
      return {b.xMin + o.x - half, b.yMin + o.y - half, b.xMax + o.x + half, b.yMax + o.y + half};
    }
    default: {
      Point o = anchorOffset();
      double w = localWidth(), h = localHeight();
      return {o.x, o.y, o.x + w, o.y + h};
    }
  }
}

// With a rotation of 90 and scale 1, the point (1, 0) goes to (0, 1) plus the position, which is
// straight down on screen.
Affine DisplayObject::localTransform() const {
  double r = rotation * kPi / 180.0;
  double cs = std::cos(r), sn = std::sin(r);
  // Scale, then rotate (clockwise on screen, y grows downwards), then move.
  return {cs * xScale, sn * xScale, -sn * yScale, cs * yScale, x, y};
}

// Multiplies ancestors on from the left, so the innermost transform applies first. The object's
// own anchor offset is not included; callers that need it add it, as hitsOwnArea does.
Affine DisplayObject::contentTransform() const {
  Affine t = localTransform();
  for (const DisplayObject* p = parent_; p; p = p->parent_) {
    // The walk ends at the stage root, whose own transform still counts but whose anchor offset
    // does not.
    if (p->isStageRoot_) {
      t = p->localTransform() * t;
      break;
    }
    Point o = p->anchorOffset();
    // A parent's anchor offset moves its children before the parent scales and turns them.
    t = p->localTransform() * Affine{1, 0, 0, 1, o.x, o.y} * t;
  }
  return t;
}

Bounds DisplayObject::contentBounds() const {
  Bounds local = localBounds();
  Affine t = contentTransform();
  if (kind == Kind::Group && anchorChildren) {
    // localBounds already includes the children's anchor offset.
  }
  return transformed(local, t);
}

// Tests in local coordinates, so rotation and scale need no special handling. Kinds other than
// circle and polygon, rounded rectangles and lines included, are hit anywhere in their local
// bounds.
bool DisplayObject::hitsOwnArea(double cx, double cy) const {
  if (kind == Kind::Group) return false;
  Point p = contentToLocal(cx, cy);
  Point o = anchorOffset();
  switch (kind) {
    case Kind::Circle: {
      double dx = p.x - (o.x + radius), dy = p.y - (o.y + radius);
      return dx * dx + dy * dy <= radius * radius;
    }
    case Kind::Polygon: {
      std::vector<Point> moved;
      moved.reserve(points.size());
      for (const auto& v : points) moved.push_back({v.x + o.x, v.y + o.y});
      return moved.size() >= 3 && pointInPolygon(moved, p.x, p.y);
    }
    default: return localBounds().contains(p.x, p.y);
  }
}

namespace {

// 64-bit FNV-1a, fed whole words: the tree is hashed every frame of a window run.
struct StateHasher {
  uint64_t h = 1469598103934665603ull;
  void word(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
  // Hashes the bit pattern, so the smallest change of a value counts; 0.0 and -0.0 differ too.
  void num(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    word(bits);
  }
  // Packs two floats into each word, which relies on Color being exactly four floats.
  void color(const Color& c) {
    uint32_t parts[4];
    std::memcpy(parts, &c, sizeof parts);
    word((static_cast<uint64_t>(parts[0]) << 32) | parts[1]);
    word((static_cast<uint64_t>(parts[2]) << 32) | parts[3]);
  }
  // The length goes first, so that "ab" followed by "c" feeds different words than "a" followed by
  // "bc".
  void str(const std::string& s) {
    word(s.size());
    for (unsigned char ch : s) word(ch);
  }
};

void hashDrawn(StateHasher& h, const DisplayObject& o);

// What `o` shows in its own local space: everything but its own placement (position, turn,
// scale), opacity and blend mode, which apply when that picture is drawn.
void hashShown(StateHasher& h, const DisplayObject& o) {
  h.word(static_cast<uint64_t>(o.kind) + 1);
  h.num(o.anchorX), h.num(o.anchorY);
  if (o.mask) {
    h.str(o.mask->image);
    h.num(o.mask->x), h.num(o.mask->y), h.num(o.mask->xScale), h.num(o.mask->yScale), h.num(o.mask->rotation);
  }
  // A field that comes to affect how a kind is drawn has to be added to its branch, or changing it
  // leaves the hash as it was.
  switch (o.kind) {
    case DisplayObject::Kind::Group:
      h.word(o.anchorChildren);
      h.word(o.children().size());
      for (const auto& child : o.children()) hashDrawn(h, *child);
      return;
    case DisplayObject::Kind::Text:
      h.color(o.fill);
      h.str(o.text), h.str(o.font), h.num(o.fontSize), h.num(o.wrapWidth), h.word(static_cast<uint64_t>(o.align));
      return;
    case DisplayObject::Kind::Image:
      h.color(o.fill);
      h.str(o.image), h.num(o.width), h.num(o.height);
      return;
    default:
      h.color(o.fill), h.color(o.stroke), h.num(o.strokeWidth);
      h.num(o.width), h.num(o.height), h.num(o.cornerRadius), h.num(o.radius);
      h.word(o.points.size());
      for (const Point& p : o.points) h.num(p.x), h.num(p.y);
      return;
  }
}

void hashDrawn(StateHasher& h, const DisplayObject& o) {
  // Written as a negation so that a NaN alpha counts as hidden too. Moving or editing something
  // inside a hidden subtree leaves the hash unchanged.
  if (!o.isVisible || !(o.alpha > 0)) {
    h.word(static_cast<uint64_t>(o.kind) + 1);
    h.word(0xdeadu);  // hidden: nothing below shows
    return;
  }
  h.num(o.x), h.num(o.y), h.num(o.rotation), h.num(o.xScale), h.num(o.yScale), h.num(o.alpha);
  h.word(static_cast<uint64_t>(o.blendMode));
  hashShown(h, o);
}

}  // namespace

uint64_t drawnStateHash(const DisplayObject& root) {
  StateHasher h;
  hashDrawn(h, root);
  return h.h;
}

// Does not look at the visibility of `o` itself, but hidden descendants still hash as hidden,
// since they go through hashDrawn.
uint64_t shownContentHash(const DisplayObject& o) {
  StateHasher h;
  hashShown(h, o);
  return h.h;
}

// Stores its result in mutable fields of the text, so even this const access writes to the object.
Point measureText(const DisplayObject& t) {
  std::string key =
      t.text + '\x1f' + t.font + '\x1f' + std::to_string(t.fontSize) + '\x1f' + std::to_string(t.wrapWidth);
  if (t.measuredKey == key && t.measuredW >= 0) return {t.measuredW, t.measuredH};
  Point size;
  if (t.measurer) {
    size = t.measurer->measure(t);
  } else {
    // Fallback: count code points, not bytes.
    size_t lineLen = 0, longest = 0, lines = 1;
    for (unsigned char c : t.text) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
      if ((c & 0xC0) == 0x80) continue;
      if (c == '\n') {
        ++lines, lineLen = 0;
        continue;
      }
      longest = std::max(longest, ++lineLen);
    }
    double w = longest * t.fontSize * 0.5;
    if (t.wrapWidth > 0 && w > t.wrapWidth) {
      // Estimates wrapping from the longest line: 20 characters at size 10 are 100 wide, so a wrap
      // width of 40 adds 2 lines, giving a box of 40 × 36.
      lines += static_cast<size_t>(w / t.wrapWidth);
      w = t.wrapWidth;
    }
    size = {w, lines * t.fontSize * 1.2};
  }
  t.measuredKey = key;
  t.measuredW = size.x;
  t.measuredH = size.y;
  return size;
}

namespace {
// The object comes back even when the parent refuses it for not being a group; it then has no
// parent. Factories fill in the fields after the insertion.
DisplayObjectPtr make(DisplayObject::Kind kind, const DisplayObjectPtr& parent) {
  auto obj = std::make_shared<DisplayObject>(kind);
  if (parent) parent->insert(obj);
  return obj;
}
}  // namespace

DisplayObjectPtr newGroup(const DisplayObjectPtr& parent) { return make(DisplayObject::Kind::Group, parent); }

DisplayObjectPtr newRect(const DisplayObjectPtr& parent, double x, double y, double w, double h) {
  auto o = make(DisplayObject::Kind::Rect, parent);
  o->x = x, o->y = y, o->width = w, o->height = h;
  return o;
}

DisplayObjectPtr newRoundedRect(const DisplayObjectPtr& parent, double x, double y, double w, double h,
                                double cornerRadius) {
  auto o = make(DisplayObject::Kind::RoundedRect, parent);
  o->x = x, o->y = y, o->width = w, o->height = h, o->cornerRadius = cornerRadius;
  return o;
}

DisplayObjectPtr newCircle(const DisplayObjectPtr& parent, double x, double y, double radius) {
  auto o = make(DisplayObject::Kind::Circle, parent);
  o->x = x, o->y = y, o->radius = radius;
  return o;
}

DisplayObjectPtr newPolygon(const DisplayObjectPtr& parent, double x, double y, std::vector<Point> vertices) {
  auto o = make(DisplayObject::Kind::Polygon, parent);
  o->x = x, o->y = y, o->points = std::move(vertices);
  return o;
}

DisplayObjectPtr newLine(const DisplayObjectPtr& parent, std::vector<Point> points, double strokeWidth) {
  auto o = make(DisplayObject::Kind::Line, parent);
  o->points = std::move(points);
  o->strokeWidth = strokeWidth;
  return o;
}

DisplayObjectPtr newImageRect(const DisplayObjectPtr& parent, const std::string& file, double w, double h) {
  auto o = make(DisplayObject::Kind::Image, parent);
  o->image = file, o->width = w, o->height = h;
  return o;
}

DisplayObjectPtr newText(const TextMeasurerPtr& measurer, const DisplayObjectPtr& parent, const std::string& text,
                         double x, double y, const std::string& font, double size, double wrapWidth, TextAlign align) {
  auto o = make(DisplayObject::Kind::Text, parent);
  o->text = text, o->x = x, o->y = y, o->font = font, o->fontSize = size, o->wrapWidth = wrapWidth;
  o->align = align;
  o->measurer = measurer;
  return o;
}

const char* phaseName(TouchEvent::Phase phase) {
  switch (phase) {
    case TouchEvent::Phase::Began: return "began";
    case TouchEvent::Phase::Moved: return "moved";
    case TouchEvent::Phase::Ended: return "ended";
    case TouchEvent::Phase::Cancelled: return "cancelled";
  }
  return "?";
}

}  // namespace engine
