// The scripted headless driver: runs the real application on the virtual clock and reads one
// command per line. Coordinates are content units. Every command is finished before the next
// line is read, so a program on the other end of `--script -` can choose its next command from
// the last dump.
//
//   wait MS                run frames (60 per second of virtual time) for MS milliseconds
//   tap X Y                touch began at (X, Y), one frame, touch ended at (X, Y)
//   press NAME             tap at the centre of the content bounds of the topmost shown object
//                          (visible, alpha above 0, and so is every group it lies in) whose
//                          button id or debug name is NAME; none is an error
//   touch PHASE X Y        one touch event: began, moved, ended or cancelled (a point off the
//                          screen is taken at the nearest edge, as a window's mouse is)
//   suspend / resume       the application-suspend / resume events; in between, `wait` moves
//                          only the wall clock and nothing of the application runs
//   clock +S               move the wall clock forward by S seconds (no frames run)
//   screenshot FILE.png    render the current frame to a PNG at the window size
//   dump FILE.json         write the display tree
//   quit                   end the run (also at end of input)
//
// Blank lines and lines starting with '#' are ignored. A malformed command stops the run with
// a message naming the line and exit code 2; so does a number that is not finite, a negative
// time, a wait longer than a day, a coordinate beyond 100,000, a clock moved past the year
// 3000 and a screenshot larger than 8192 pixels on a side. SIGTERM and SIGINT end the run as
// `quit` does.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "engine/app/runtime.h"

namespace engine {

class ScriptDriver {
 public:
  static constexpr double kMaxWaitMs = 86400000;
  static constexpr double kMaxCoordinate = 100000;
  static constexpr int kMaxScreenshotPixels = 8192;

  ScriptDriver(Runtime& runtime, std::ostream& errors) : runtime_(runtime), errors_(errors) {}
  // Runs every command of the stream; returns the process exit code (0, or 2 on a bad line).
  int run(std::istream& script);
  // Runs one line; false when the run must stop (quit or error; exitCode tells which).
  bool runLine(const std::string& line, int lineNumber);
  int exitCode() const { return exitCode_; }

 private:
  bool fail(int lineNumber, const std::string& line, const std::string& why);
  Runtime& runtime_;
  std::ostream& errors_;
  int exitCode_ = 0;
};

}  // namespace engine
