#include "engine/app/scriptDriver.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/app/dump.h"
#include "engine/platform/numberText.h"

namespace engine {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool number(const std::string& text, double& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  return parseDouble(std::string_view(begin, static_cast<size_t>(end - begin)), out);
}

}  // namespace

bool ScriptDriver::fail(int lineNumber, const std::string& line, const std::string& why) {
  errors_ << "script line " << lineNumber << ": " << why << ": " << line << std::endl;
  exitCode_ = 2;
  return false;
}

bool ScriptDriver::runLine(const std::string& raw, int n) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto w = words(line);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  double a = 0, b = 0;
  if (cmd == "wait") {
    if (w.size() != 2 || !number(w[1], a) || a < 0) return fail(n, line, "expected: wait MS");
    int frames = static_cast<int>(a / Runtime::kFrameMs + 0.5);
    for (int i = 0; i < frames; ++i) runtime_.stepFrame();
  } else if (cmd == "tap") {
    if (w.size() != 3 || !number(w[1], a) || !number(w[2], b)) return fail(n, line, "expected: tap X Y");
    runtime_.touch(TouchEvent::Phase::Began, a, b);
    runtime_.stepFrame();
    runtime_.touch(TouchEvent::Phase::Ended, a, b);
  } else if (cmd == "touch") {
    static const std::pair<const char*, TouchEvent::Phase> phases[] = {
        {"began", TouchEvent::Phase::Began},
        {"moved", TouchEvent::Phase::Moved},
        {"ended", TouchEvent::Phase::Ended},
        {"cancelled", TouchEvent::Phase::Cancelled}};
    if (w.size() != 4 || !number(w[2], a) || !number(w[3], b)) return fail(n, line, "expected: touch PHASE X Y");
    const TouchEvent::Phase* phase = nullptr;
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
    if (w.size() != 2 || w[1][0] != '+' || !number(w[1], a) || a < 0) return fail(n, line, "expected: clock +S");
    if (!runtime_.virtualClock()) return fail(n, line, "clock needs the virtual clock");
    runtime_.virtualClock()->jumpWall(a);
  } else if (cmd == "screenshot") {
    if (w.size() != 2) return fail(n, line, "expected: screenshot FILE.png");
    if (!runtime_.screenshot(w[1])) return fail(n, line, "screenshot could not be written");
  } else if (cmd == "dump") {
    if (w.size() != 2) return fail(n, line, "expected: dump FILE.json");
    std::ofstream out(w[1]);
    out << dumpTree(*runtime_.stage()).dump(1) << "\n";
    out.close();
    if (!out) return fail(n, line, "dump could not be written");
  } else if (cmd == "quit") {
    return false;
  } else {
    return fail(n, line, "unknown command");
  }
  return true;
}

int ScriptDriver::run(std::istream& script) {
  std::string line;
  int n = 0;
  while (std::getline(script, line)) {
    if (!runLine(line, ++n)) break;
  }
  return exitCode_;
}

}  // namespace engine
