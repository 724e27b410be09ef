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
#include "engine/app/screenshots.h"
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

std::string helpText(const std::string& program, const std::string& product, const std::string& dataFolder) {
  return usageText(program) +
         "\n"
         "  --window WxH          the window's size in pixels (default 375x667)\n"
         "  --fullscreen          start in full screen (F11 switches back and forth)\n"
         "  --documents DIR       keep your progress and settings in DIR instead of " +
         dataFolder +
         "\n"
         "  --resources DIR       read the game's pictures, sounds and levels from DIR instead of\n"
         "                        ../share/" +
         product +
         " beside the program\n"
         "  --seed N              start the random choices from N: the same N deals the same game\n"
         "  --help                show this text\n"
         "  --version             show the game's name and version\n"
         "\n"
         "For testing the game:\n"
         "  --test-build          print what the game does, line by line, as a test build does\n"
         "  --trailer             the mode for recording a trailer (with --test-build)\n"
         "  --device              behave as on a phone or tablet rather than on a desktop\n"
         "  --headless            no window, and a clock that runs only as the script says\n"
         "  --script FILE|-       play the commands in FILE (- reads them from standard input)\n"
         "  --now EPOCH_SECONDS   the clock's start, in seconds since 1970\n"
         "\n"
         "An option's value may also follow an equals sign: --window=750x1334.\n"
         "In the window the mouse is your finger. Escape goes back (it closes a popup, pauses a level);\n"
         "F11 switches full screen; F12 saves a picture of the screen in your pictures folder.\n"
         "Close the window to quit: the game keeps your progress.\n";
}

std::string usageText(const std::string& program) {
  return "usage: " + program +
         " [--window WxH] [--fullscreen] [--documents DIR] [--resources DIR] [--seed N] [--help] [--version]"
         " [--test-build] [--trailer] [--device] [--headless] [--script FILE|-] [--now EPOCH_SECONDS]\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, const BuildFlags& product,
                                            std::string& error) {
  CommandLine cl;
  cl.flags = product;
  for (size_t i = 0; i < args.size(); ++i) {
    // "--option=value" is "--option value".
    std::string a = args[i];
    std::optional<std::string> inlineValue;
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = a.substr(eq + 1);
      a.resize(eq);
    }
    bool valueTaken = false;
    auto value = [&](std::string& out) {
      valueTaken = true;
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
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
    if (inlineValue && !valueTaken) {
      error = "option " + a + " takes no value";
      return std::nullopt;
    }
  }
  if (!cl.scriptPath.empty() && !cl.headless) {
    error = "--script needs --headless";
    return std::nullopt;
  }
  return cl;
}

namespace {

#ifdef __EMSCRIPTEN__
using FrameLoop = engine::BrowserLoop;
#else
using FrameLoop = engine::WindowLoop;
#endif

// What the start-up steps hand on to each other.
struct Launch {
  std::string program;    // the executable's name, for messages
  std::string productId;  // the product's own name: its installed resource folder, its screenshots
  CommandLine cl;
  std::string title;  // the product's name as a player reads it, for message boxes
  ProductConfig builtin;
  std::string resourceDir;
  ProductConfig config;  // the product's settings file, read before anything touches the data
};

// The folder the data goes to by default, as the help names it.
std::string defaultDataFolder(const ProductConfig& builtin) {
#ifdef __EMSCRIPTEN__
  return "the browser's storage";
#else
  return "~/.local/share/Vemmo/" + builtin.projectInfo.projectName;
#endif
}

// Step 1: the command line. An exit code when the program is done (--help, --version, a bad option).
std::optional<int> parseArguments(int argc, char** argv, const BuildFlags& product, const std::string& title,
                                  Launch& launch) {
  launch.title = title;
  launch.productId = lowerCase(title);
  launch.program = argc > 0 ? argv[0] : launch.productId;
  if (size_t slash = launch.program.rfind('/'); slash != std::string::npos) {
    launch.program = launch.program.substr(slash + 1);
  }
  if (launch.program.empty()) launch.program = launch.productId;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  auto cl = parseCommandLine(args, product, error);
  if (!cl) {
    std::cerr << launch.program << ": " << error << "\n" << usageText(launch.program);
    return 2;
  }
  launch.cl = std::move(*cl);
  launch.builtin = builtinProductConfig(launch.cl.flags);
  if (launch.cl.help) {
    std::cout << helpText(launch.program, launch.productId, defaultDataFolder(launch.builtin));
    return 0;
  }
  if (launch.cl.version) {
    std::cout << launch.program << " " << launch.builtin.projectInfo.buildVersion << "\n";
    return 0;
  }
  return std::nullopt;
}

// Step 2: the resource tree and the product settings in it. Without them the game cannot show
// anything or trust its data: it stops before any window opens.
std::optional<int> locateResourceTree(Launch& launch) {
  engine::ResourceLookup resources = engine::locateResources(launch.cl.resourcesDir, launch.productId,
                                                             engine::executableFolder(), ZV_BUILD_RESOURCES_RELATIVE);
  if (resources.folder.empty()) {
    std::cerr << launch.program << ": " << resources.problem << "\n";
    return 1;
  }
  if (std::string missing =
          engine::firstMissingResource(resources.folder, requiredResources(launch.cl.flags, launch.builtin));
      !missing.empty()) {
    std::cerr << launch.program << ": incomplete resource folder " << resources.folder << " (no " << missing << ")\n";
    return 1;
  }
  launch.resourceDir = resources.folder;
  // Secrets the data's digests depend on: without them the game would take every stored level for forged.
  std::string problem;
  launch.config = loadProductConfig(launch.cl.flags, launch.resourceDir, &problem);
  if (!problem.empty()) return refuseToStart(launch.program, launch.title, problem, !launch.cl.headless);
  return std::nullopt;
}

// Step 3: the runtime's options (and, headless, SDL's drivers that need no display nor sound card).
engine::RuntimeOptions runtimeOptions(const Launch& launch) {
  const CommandLine& cl = launch.cl;
  if (cl.headless) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
#ifndef __EMSCRIPTEN__
    // In a browser the page's audio stays: SDL's dummy sound needs a thread, which the browser
    // build has not, and without a mixer no sound would even load.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
  }
  engine::RuntimeOptions ro;
  ro.headless = cl.headless;
  ro.virtualTime = cl.headless;
  if (cl.now) ro.nowEpochSeconds = *cl.now;
  else if (cl.headless) ro.nowEpochSeconds = static_cast<double>(std::time(nullptr));
  ro.seed = cl.seed;
  ro.pixelWidth = cl.windowWidth;
  ro.pixelHeight = cl.windowHeight;
  ro.resourceDir = launch.resourceDir;
  ro.documentsDir = cl.documentsDir;
  // Each product keeps its data under its own name (the shipped one where it always has).
  ro.preferenceApplication = launch.builtin.projectInfo.projectName;
  ro.device = cl.device;
  ro.withAudio = true;
  ro.withRenderer = cl.headless;
  return ro;
}

// Step 4: the window (none when headless). An exit code when it cannot be opened.
std::optional<int> openWindow(const Launch& launch, engine::Runtime& runtime, FrameLoop& window) {
  if (launch.cl.headless) return std::nullopt;
  engine::WindowOptions wo;
  // The splash is the first frame: its picture decodes while the window opens.
  wo.preloadPicture = SplashScreenManager::imageName(launch.cl.flags);
  wo.iconPicture = "images/icon_" + launch.cl.flags.gameId + "_" + launch.cl.flags.gameMode + ".png";
  wo.title = launch.builtin.projectInfo.projectName;
  wo.screenshotPrefix = launch.productId;
  // F12's pictures: the player's pictures folder, or else the documents folder.
  wo.screenshotFolder = engine::userPicturesFolder();
  if (wo.screenshotFolder.empty()) wo.screenshotFolder = runtime.documents().folder();
  wo.width = launch.cl.windowWidth;
  wo.height = launch.cl.windowHeight;
  wo.fullscreen = launch.cl.fullscreen;
  std::string error;
  if (!window.open(runtime, wo, error)) {
    std::cerr << launch.program << ": cannot open a window: " << error << "\n";
    return 1;
  }
  return std::nullopt;
}

// Step 5: the shell, with the product's settings, on its first screen.
std::unique_ptr<Shell> startShell(const Launch& launch, engine::Runtime& runtime, GamePackages packages) {
  auto shell = std::make_unique<Shell>(runtime, launch.cl.flags, launch.config, std::move(packages));
  shell->start();
  return shell;
}

// Step 6: frames until the window closes, or the script's commands until it ends.
int runToEnd(const Launch& launch, engine::Runtime& runtime, FrameLoop& window) {
  if (!launch.cl.headless) return window.run(runtime);
  engine::ScriptDriver driver(runtime, std::cerr);
  const std::string& path = launch.cl.scriptPath;
  if (path.empty()) return 0;
  if (path == "-") return driver.run(std::cin);
  std::ifstream script(path);
  if (!script) {
    std::cerr << launch.program << ": cannot read script " << path << "\n";
    return 2;
  }
  return driver.run(script);
}

}  // namespace

int runApplication(int argc, char** argv, const BuildFlags& product, const std::string& title, GamePackages packages) {
  Launch launch;
  if (auto done = parseArguments(argc, argv, product, title, launch)) return *done;
  if (auto failed = locateResourceTree(launch)) return *failed;
  const engine::RuntimeOptions ro = runtimeOptions(launch);
#ifndef __EMSCRIPTEN__
  // Before SDL starts (it keeps a handler it finds in place), so a signal during the start-up
  // is also honoured: the loop then ends at its first look.
  engine::installQuitSignalHandlers();
#endif
  // On the heap: in a browser the loop outlives this function (see below). The window loop is
  // made first, so that it goes last: the runtime's renderer draws into its window and goes
  // before it (a GL context whose window went first keeps its buffers to the end).
  auto window = std::make_unique<FrameLoop>();
  auto runtime = std::make_unique<engine::Runtime>(ro);
  // One writer per documents folder, and a folder there is to write: else nothing starts.
  if (auto stop = claimDataFolder(runtime->documents(), launch.program, launch.title, !launch.cl.headless))
    return *stop;
  if (auto failed = openWindow(launch, *runtime, *window)) return *failed;
  auto shell = startShell(launch, *runtime, std::move(packages));
#ifdef __EMSCRIPTEN__
  if (!launch.cl.headless) {
    // The browser calls the loop back on every animation frame after this function has gone:
    // the application lives as long as the page.
    engine::Runtime& r = *runtime;
    FrameLoop& w = *window;
    shell.release();
    window.release();
    runtime.release();
    return w.run(r);
  }
#endif
  return runToEnd(launch, *runtime, *window);
}

}  // namespace shell
