#include "shell/application.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <type_traits>

#include "engine/app/browserLoop.h"
#include "engine/app/runtime.h"
#include "engine/app/scriptDriver.h"
#include "engine/app/windowLoop.h"
#include "engine/platform/numberText.h"
#include "engine/render/renderer.h"
#include "shell/shell.h"

namespace shell {

namespace {

template <typename T>
bool parseNumber(const std::string& s, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    double value = 0;
    if (!engine::parseDouble(s, value)) return false;
    out = static_cast<T>(value);
    return true;
  } else {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  }
}

bool parseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return parseNumber(s.substr(0, x), w) && parseNumber(s.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 &&
         h <= 16384;
}

}  // namespace

std::string usageText(const std::string& program) {
  return "usage: " + program +
         " [--test-build] [--trailer] [--documents DIR] [--resources DIR] [--window WxH] [--fullscreen]"
         " [--device] [--headless] [--script FILE|-] [--now EPOCH_SECONDS] [--seed N] [--help] [--version]\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, const BuildFlags& product,
                                            std::string& error) {
  CommandLine cl;
  cl.flags = product;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--test-build") cl.flags.releaseBuild = false;
    else if (a == "--trailer") cl.flags.trailerMode = true;
    else if (a == "--fullscreen") cl.fullscreen = true;
    else if (a == "--device") cl.device = true;
    else if (a == "--headless") cl.headless = true;
    else if (a == "--help" || a == "-h") cl.help = true;
    else if (a == "--version") cl.version = true;
    else if (a == "--documents") {
      if (!value(cl.documentsDir)) return std::nullopt;
    } else if (a == "--resources") {
      if (!value(cl.resourcesDir)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(cl.scriptPath)) return std::nullopt;
    } else if (a == "--window") {
      if (!value(v)) return std::nullopt;
      if (!parseSize(v, cl.windowWidth, cl.windowHeight)) {
        error = "bad window size: " + v;
        return std::nullopt;
      }
    } else if (a == "--now") {
      double now = 0;
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, now) || now < 0) {
        error = "bad time: " + v;
        return std::nullopt;
      }
      cl.now = now;
    } else if (a == "--seed") {
      uint64_t seed = 0;
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, seed)) {
        error = "bad seed: " + v;
        return std::nullopt;
      }
      cl.seed = seed;
    } else {
      error = "unknown option: " + a;
      return std::nullopt;
    }
  }
  if (!cl.scriptPath.empty() && !cl.headless) {
    error = "--script needs --headless";
    return std::nullopt;
  }
  return cl;
}

int runApplication(int argc, char** argv, const BuildFlags& product, const std::string& title) {
  std::string program = argc > 0 ? argv[0] : title;
  if (size_t slash = program.rfind('/'); slash != std::string::npos) program = program.substr(slash + 1);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  auto cl = parseCommandLine(args, product, error);
  if (!cl) {
    std::cerr << program << ": " << error << "\n" << usageText(program);
    return 2;
  }
  if (cl->help) {
    std::cout << usageText(program);
    return 0;
  }
  if (cl->version) {
    std::cout << program << " " << ZV_VERSION << "\n";
    return 0;
  }
  if (cl->headless) {
    // No display and no sound card needed.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  engine::RuntimeOptions ro;
  ro.headless = cl->headless;
  ro.virtualTime = cl->headless;
  if (cl->now) ro.nowEpochSeconds = *cl->now;
  else if (cl->headless) ro.nowEpochSeconds = static_cast<double>(std::time(nullptr));
  ro.seed = cl->seed;
  ro.pixelWidth = cl->windowWidth;
  ro.pixelHeight = cl->windowHeight;
  ro.resourceDir = cl->resourcesDir.empty() ? ZV_DEFAULT_RESOURCE_DIR : cl->resourcesDir;
  ro.documentsDir = cl->documentsDir;
  ro.device = cl->device;
  ro.withAudio = true;
  ro.withRenderer = cl->headless;
  engine::render::installTextMeasurer(ro.resourceDir);
  // On the heap: in a browser the loop outlives this function (see below).
  auto runtimeOwner = std::make_unique<engine::Runtime>(ro);
  engine::Runtime& runtime = *runtimeOwner;

#ifdef __EMSCRIPTEN__
  auto windowOwner = std::make_unique<engine::BrowserLoop>();
#else
  auto windowOwner = std::make_unique<engine::WindowLoop>();
#endif
  auto& window = *windowOwner;
  if (!cl->headless) {
    engine::WindowOptions wo;
    wo.title = title;
    wo.width = cl->windowWidth;
    wo.height = cl->windowHeight;
    wo.fullscreen = cl->fullscreen;
    if (!window.open(runtime, wo, error)) {
      std::cerr << program << ": cannot open a window: " << error << "\n";
      return 1;
    }
  }

  std::string problem;
  ProductConfig config = loadProductConfig(cl->flags, ro.resourceDir, &problem);
  if (!problem.empty() && !cl->flags.releaseBuild) std::cerr << program << ": " << problem << "\n";
  auto shellOwner = std::make_unique<Shell>(runtime, cl->flags, config);
  shellOwner->start();

#ifdef __EMSCRIPTEN__
  if (!cl->headless) {
    // The browser calls the loop back on every animation frame after this function has gone:
    // the application lives as long as the page.
    shellOwner.release();
    windowOwner.release();
    runtimeOwner.release();
    return window.run(runtime);
  }
#else
  if (!cl->headless) return window.run(runtime);
#endif
  engine::ScriptDriver driver(runtime, std::cerr);
  if (cl->scriptPath.empty()) return 0;
  if (cl->scriptPath == "-") return driver.run(std::cin);
  std::ifstream script(cl->scriptPath);
  if (!script) {
    std::cerr << program << ": cannot read script " << cl->scriptPath << "\n";
    return 2;
  }
  return driver.run(script);
}

}  // namespace shell
