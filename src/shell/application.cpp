#include "shell/application.h"

#include <SDL.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <type_traits>

#include "engine/app/browserLoop.h"
#include "engine/app/quitSignals.h"
#include "engine/app/runtime.h"
#include "engine/app/scriptDriver.h"
#include "engine/app/windowLoop.h"
#include "engine/platform/numberText.h"
#include "engine/platform/resourceTree.h"
#include "engine/render/renderer.h"
#include "shell/dataFolder.h"
#include "shell/shell.h"
#include "shell/splashScreenManager.h"

namespace shell {

namespace {

// A window (and so every screenshot) larger than this on a side is refused.
constexpr int kMaxWindowPixels = 8192;

// A number written whole; for reals only a finite one ("inf" and "nan" read as numbers too).
template <typename T>
bool parseNumber(const std::string& s, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    double value = 0;
    if (!engine::parseDouble(s, value) || !std::isfinite(value)) return false;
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
  return parseNumber(s.substr(0, x), w) && parseNumber(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxWindowPixels &&
         h <= kMaxWindowPixels;
}

std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<std::string> requiredResources(const BuildFlags& flags, const ProductConfig& config) {
  const std::string product = flags.gameId + "_" + flags.gameMode;
  std::vector<std::string> files = {
      "config/" + productConfigName(flags) + ".json",
      "images/splashscreen_" + product + ".png",
      "images/large/logo_" + product + ".png",
  };
  for (const auto& [role, font] : config.visualCfg.fonts) files.push_back("fonts/" + font + ".ttf");
  return files;
}

std::string helpText(const std::string& program, const std::string& product) {
  return usageText(program) +
         "  --test-build          development build: log lines on standard output\n"
         "  --trailer             trailer-recording mode (development builds only)\n"
         "  --documents DIR       documents folder (player data); default: the product's own preference folder\n"
         "  --resources DIR       resource tree; default: ../share/" +
         product +
         " beside the executable, or the build's\n"
         "  --window WxH          window size in pixels (default 375x667)\n"
         "  --fullscreen          full-screen window (F11 toggles it)\n"
         "  --device              report a device instead of the simulator\n"
         "  --headless            no window; virtual clock; use with --script\n"
         "  --script FILE|-       driver script (one command per line; - reads standard input)\n"
         "  --now EPOCH_SECONDS   start of the virtual wall clock\n"
         "  --seed N              initial seed of the random generator\n"
         "  --help                this text\n"
         "  --version             the product's name and version\n";
}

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
        error = "bad window size for --window (WxH, 1 to " + std::to_string(kMaxWindowPixels) + " pixels a side): " + v;
        return std::nullopt;
      }
    } else if (a == "--now") {
      double now = 0;
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, now) || now < 0 || now > engine::Clock::kMaxWallSeconds) {
        error = "bad time for --now (whole seconds since 1970 up to the year 3000): " + v;
        return std::nullopt;
      }
      cl.now = now;
    } else if (a == "--seed") {
      uint64_t seed = 0;
      if (!value(v)) return std::nullopt;
      if (!parseNumber(v, seed)) {
        error = "bad seed for --seed (a whole number from 0): " + v;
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

int runApplication(int argc, char** argv, const BuildFlags& product, const std::string& title, GamePackages packages) {
  // The product's own name: its executable, its installed resource folder, its screenshots.
  const std::string productId = lowerCase(title);
  std::string program = argc > 0 ? argv[0] : productId;
  if (size_t slash = program.rfind('/'); slash != std::string::npos) program = program.substr(slash + 1);
  if (program.empty()) program = productId;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  auto cl = parseCommandLine(args, product, error);
  if (!cl) {
    std::cerr << program << ": " << error << "\n" << usageText(program);
    return 2;
  }
  const ProductConfig builtin = builtinProductConfig(cl->flags);
  if (cl->help) {
    std::cout << helpText(program, productId);
    return 0;
  }
  if (cl->version) {
    std::cout << program << " " << builtin.projectInfo.buildVersion << "\n";
    return 0;
  }

  // Without its resource tree the game cannot show anything: stop before any window opens.
  engine::ResourceLookup resources = engine::locateResources(cl->resourcesDir, productId, engine::executableFolder(),
                                                             ZV_BUILD_DIR, ZV_DEFAULT_RESOURCE_DIR);
  if (resources.folder.empty()) {
    std::cerr << program << ": " << resources.problem << "\n";
    return 1;
  }
  if (std::string missing = engine::firstMissingResource(resources.folder, requiredResources(cl->flags, builtin));
      !missing.empty()) {
    std::cerr << program << ": incomplete resource folder " << resources.folder << " (no " << missing << ")\n";
    return 1;
  }
  // Secrets the data's digests depend on: without them the game would take every stored level for forged.
  std::string problem;
  ProductConfig config = loadProductConfig(cl->flags, resources.folder, &problem);
  if (!problem.empty()) return refuseToStart(program, title, problem, !cl->headless);
  if (cl->headless) {
    // No display and no sound card needed.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
#ifndef __EMSCRIPTEN__
    // In a browser the page's audio stays: SDL's dummy sound needs a thread, which the browser
    // build has not, and without a mixer no sound would even load.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
  }

  engine::RuntimeOptions ro;
  ro.headless = cl->headless;
  ro.virtualTime = cl->headless;
  if (cl->now) ro.nowEpochSeconds = *cl->now;
  else if (cl->headless) ro.nowEpochSeconds = static_cast<double>(std::time(nullptr));
  ro.seed = cl->seed;
  ro.pixelWidth = cl->windowWidth;
  ro.pixelHeight = cl->windowHeight;
  ro.resourceDir = resources.folder;
  ro.documentsDir = cl->documentsDir;
  // Each product keeps its data under its own name (the shipped one where it always has).
  ro.preferenceApplication = builtin.projectInfo.projectName;
  ro.device = cl->device;
  ro.withAudio = true;
  ro.withRenderer = cl->headless;
#ifndef __EMSCRIPTEN__
  // Before SDL starts (it keeps a handler it finds in place), so a signal during the start-up
  // is also honoured: the loop then ends at its first look.
  engine::installQuitSignalHandlers();
#endif
  // On the heap: in a browser the loop outlives this function (see below).
  auto runtimeOwner = std::make_unique<engine::Runtime>(ro);
  engine::Runtime& runtime = *runtimeOwner;
  // One writer per documents folder, and a folder there is to write: else nothing starts.
  if (auto stop = claimDataFolder(runtime.documents(), program, title, !cl->headless)) return *stop;

#ifdef __EMSCRIPTEN__
  auto windowOwner = std::make_unique<engine::BrowserLoop>();
#else
  auto windowOwner = std::make_unique<engine::WindowLoop>();
#endif
  auto& window = *windowOwner;
  if (!cl->headless) {
    engine::WindowOptions wo;
    // The splash is the first frame: its picture decodes while the window opens.
    wo.preloadPicture = SplashScreenManager::imageName(cl->flags);
    wo.title = builtin.projectInfo.projectName;
    wo.screenshotPrefix = productId;
    wo.width = cl->windowWidth;
    wo.height = cl->windowHeight;
    wo.fullscreen = cl->fullscreen;
    if (!window.open(runtime, wo, error)) {
      std::cerr << program << ": cannot open a window: " << error << "\n";
      return 1;
    }
  }

  auto shellOwner = std::make_unique<Shell>(runtime, cl->flags, config, std::move(packages));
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
