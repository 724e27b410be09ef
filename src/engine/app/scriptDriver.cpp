/*
 * Turns a text script into calls on the Runtime, with no window involved. run() feeds lines to
 * runLine(), which splits a line into words, checks them before it touches the runtime, and then
 * acts. Trouble goes through fail(), which sets the exit code that run() returns. A false from
 * runLine() ends the run for `quit` and for errors alike, so only exitCode_ tells them apart.
 */
#include "engine/app/scriptDriver.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/app/dump.h"
#include "engine/app/quitSignals.h"
#include "engine/platform/numberText.h"

namespace engine {

namespace {

// Splits at runs of whitespace, with no quoting: a file name with a space in it counts as two
// words and fails its command's word count.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A finite number written whole ("inf" and "nan" read as numbers too: those are refused).
bool number(const std::string& text, double& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  return parseDouble(std::string_view(begin, static_cast<size_t>(end - begin)), out) && std::isfinite(out);
}

// The limit includes its ends on both sides of zero: -100000 passes, 100000.5 does not. A number
// refused for its size is already in `out`, so use `out` only after true.
bool coordinate(const std::string& text, double& out) {
  return number(text, out) && std::abs(out) <= ScriptDriver::kMaxCoordinate;
}

// The topmost shown object under `o` whose button id or debug name is `name`: later children lie
// above earlier ones and above their parent, and a hidden object hides everything in it.
const DisplayObject* topmostNamed(const DisplayObject& o, const std::string& name) {
  if (!o.isVisible || o.alpha <= 0) return nullptr;
  const auto& children = o.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (const DisplayObject* found = topmostNamed(**it, name)) return found;
  }
  // A match with empty bounds is passed over and the search goes on, because press needs an area
  // to take a centre from.
  if ((o.id == name || o.name == name) && !o.contentBounds().empty()) return &o;
  return nullptr;
}

// No frame follows the end of the touch: what needs a frame to advance waits for a later command
// that steps one.
void tap(Runtime& runtime, double x, double y) {
  runtime.touch(TouchEvent::Phase::Began, x, y);
  runtime.stepFrame();
  runtime.touch(TouchEvent::Phase::Ended, x, y);
}

}  // namespace

bool ScriptDriver::fail(int lineNumber, const std::string& line, const std::string& why) {
  errors_ << "script line " << lineNumber << ": " << why << ": " << line << std::endl;
  exitCode_ = 2;
  return false;
}

bool ScriptDriver::runLine(const std::string& raw, int n) {
  std::string line = raw;
  // Splitting would drop the '\r' as whitespace anyway; removing it here keeps it out of the line
  // fail() prints.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto w = words(line);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  double a = 0, b = 0;
  if (cmd == "wait") {
    // The order matters: the word count guards w[1], and number() fills `a` before its range is
    // compared.
    if (w.size() != 2 || !number(w[1], a) || a < 0 || a > kMaxWaitMs)
      return fail(n, line, "expected: wait MS (0 to " + std::to_string(static_cast<int64_t>(kMaxWaitMs)) + ")");
    // Rounds to the nearest frame: at 60 per second, 100 ms is 6 frames, 9 ms (0.54 of a frame) is
    // one and 8 ms (0.48) is none.
    int64_t frames = static_cast<int64_t>(a / Runtime::kFrameMs + 0.5);
    for (int64_t i = 0; i < frames && !quitRequested(); ++i) runtime_.stepFrame();
  } else if (cmd == "tap") {
    if (w.size() != 3 || !coordinate(w[1], a) || !coordinate(w[2], b)) return fail(n, line, "expected: tap X Y");
    tap(runtime_, a, b);
  } else if (cmd == "press") {
    if (w.size() != 2) return fail(n, line, "expected: press NAME");
    const DisplayObject* target = topmostNamed(*runtime_.stage(), w[1]);
    if (!target) return fail(n, line, "no shown object has that id or name");
    const Bounds bounds = target->contentBounds();
    // The centre is computed before tap() steps a frame, so both touches land on one point even if
    // the object moves or goes away meanwhile.
    tap(runtime_, (bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2);
  } else if (cmd == "touch") {
    static const std::pair<const char*, TouchEvent::Phase> phases[] = {{"began", TouchEvent::Phase::Began},
                                                                       {"moved", TouchEvent::Phase::Moved},
                                                                       {"ended", TouchEvent::Phase::Ended},
                                                                       {"cancelled", TouchEvent::Phase::Cancelled}};
    if (w.size() != 4 || !coordinate(w[2], a) || !coordinate(w[3], b))
      return fail(n, line, "expected: touch PHASE X Y");
    const TouchEvent::Phase* phase = nullptr;
    // `p` refers to the element in the static table, so its address outlives the loop; a copy
    // would leave `phase` dangling.
    for (const auto& [name, p] : phases) {
      if (w[1] == name) phase = &p;
    }
    if (!phase) return fail(n, line, "unknown touch phase");
    runtime_.touch(*phase, a, b);
  } else if (cmd == "suspend" || cmd == "resume") {
    if (w.size() != 1) return fail(n, line, "expected no arguments");
    if (cmd == "suspend") runtime_.systemEvents().suspend();
    else runtime_.systemEvents().resume();
  } else if (cmd == "clock") {
    // The sign is tested again after the '+' because "+-5" reaches the parser as "-5".
    if (w.size() != 2 || w[1][0] != '+' || !number(w[1], a) || a < 0) return fail(n, line, "expected: clock +S");
    if (!runtime_.virtualClock()) return fail(n, line, "clock needs the virtual clock");
    if (runtime_.clock().wallSeconds() + a > Clock::kMaxWallSeconds)
      return fail(n, line, "clock would pass the year 3000");
    runtime_.virtualClock()->jumpWall(a);
  } else if (cmd == "screenshot") {
    if (w.size() != 2) return fail(n, line, "expected: screenshot FILE.png");
    if (runtime_.screen().pixelWidth > kMaxScreenshotPixels || runtime_.screen().pixelHeight > kMaxScreenshotPixels)
      return fail(n, line, "screenshot larger than " + std::to_string(kMaxScreenshotPixels) + " pixels on a side");
    if (!runtime_.screenshot(w[1])) return fail(n, line, "screenshot could not be written");
  } else if (cmd == "dump") {
    if (w.size() != 2) return fail(n, line, "expected: dump FILE.json");
    std::ofstream out(w[1]);
    out << dumpTree(*runtime_.stage()).dump(1) << "\n";
    out.close();
    // One test after close() covers a failed open, write or final flush, since the stream keeps
    // its error state.
    if (!out) return fail(n, line, "dump could not be written");
  } else if (cmd == "quit") {
    return false;
  } else {
    return fail(n, line, "unknown command");
  }
  return true;
}

// Blank and comment lines count too, so `n` matches the line number in an editor.
int ScriptDriver::run(std::istream& script) {
  std::string line;
  int n = 0;
  // A quit signal ends the run as `quit` does; it also interrupts a read waiting for a line.
  while (!quitRequested() && std::getline(script, line)) {
    if (!runLine(line, ++n)) break;
  }
  return exitCode_;
}

}  // namespace engine
