// Every call the puzzle game makes into the shell, in one place. Each hook is wired to the
// shell's component when the package loads (gameShellHooks.cpp); a component the shell does not
// have leaves its hook with the fallback written beside it. Tests may replace single hooks.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/display/displayObject.h"
#include "shell/gameIncludeManager.h"
#include "shell/gameInterfaces.h"

namespace shell {
class Shell;
}

namespace quorrel {

struct GameShellHooks {
  // Data store (category, field).
  std::function<void(const std::string&, const std::string&)> dataIncrement;
  std::function<void(const std::string&, const std::string&, double)> dataSetIfHigher;
  std::function<double(const std::string&, const std::string&)> dataGetNumber;
  // A checkpoint of the data file (a level won or lost): written and on the disk.
  std::function<void()> dataCheckpoint;
  // Session counters (category, name).
  std::function<void(const std::string&, const std::string&)> incrementSessionData;
  // User-info counters ("gameStarts", "gameDeaths").
  std::function<void(const std::string&)> incrementUserInfo;
  // Analytics: (category, name, token) and the level report.
  std::function<void(const std::string&, const std::string&, const std::string&)> trackEvent;
  std::function<void(int)> trackLevel;
  // Sound file path (relative to the resources) and optional delay in ms.
  std::function<void(const std::string&, std::optional<double>)> playSound;
  std::function<void(const std::string&)> vibrate;
  std::function<void(const std::string&)> preloadRewardedVideo;  // placement
  std::function<void(const std::string&)> tryRatingPopup;        // origin
  std::function<void(int)> onCompleteDailyPuzzle;                // daily puzzle id
  // Screen changes: (screen, show event, parameters) and, for show, the captured picture.
  std::function<void(const std::string&, const std::string&, const std::optional<shell::ScreenParams>&)> transition;
  std::function<void(const std::string&, const std::string&, const shell::ScreenParams&,
                     const engine::DisplayObjectPtr&)>
      show;
  // Renders the current frame into a picture object of the visible screen's size; null when
  // there is no renderer.
  std::function<engine::DisplayObjectPtr()> captureScreen;
  // The touch blocker.
  std::function<void(const std::string&)> disableTouch;
  std::function<void(const std::string&, double)> enableTouch;
  std::function<void(const engine::DisplayObjectPtr&)> popEffect;
  // Localised text of a key.
  std::function<std::string(const std::string&)> localize;
  // Font name of a font role.
  std::function<std::string(const std::string&)> getFont;
  // The visible screen in content units.
  std::function<double()> screenWidth;
  std::function<double()> screenHeight;
  // Keeps a rectangle covering the visible screen when the screen changes shape.
  std::function<void(const engine::DisplayObjectPtr&)> fillScreenKept;
};

class GameShellHooksModule : public shell::GameModule {
 public:
  static constexpr const char* kName = "gameShellHooks";
  explicit GameShellHooksModule(shell::Shell& shell);
  GameShellHooks hooks;
};

}  // namespace quorrel
