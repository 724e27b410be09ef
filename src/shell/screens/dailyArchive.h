// The archive of past daily puzzles, shown as an overlay over the main menu: one cell per day
// since installation (at most 31), four to a row, under a headline that counts the solved ones.
// A solved day shows its puzzle's picture; an unsolved day is a green disc that opens that day's
// puzzle: the newest listed day for free, every earlier one after a rewarded video.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/ads/rewardedVideoManager.h"
#include "shell/buildFlags.h"
#include "shell/dailyPuzzleManager.h"
#include "shell/gameApi/gameInterfaces.h"
#include "shell/lang.h"
#include "shell/layers.h"
#include "shell/screens/screenManager.h"
#include "shell/tntManager.h"
#include "shell/utils.h"
#include "shell/ux/buttonClass.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class DailyArchive : public ScreenModule {
 public:
  static constexpr int kMaxDays = 31;
  static constexpr int kColumns = 4;
  static constexpr double kPitch = 56;
  static constexpr double kGap = 8;
  static constexpr double kFirstRowY = 84;

  // `game` (the shell's slot of the game frame) gives the pictures of solved days and
  // `gameEvents` hears the day opened; `gameFolder` is the package's resource folder; `screens`
  // closes the archive and opens the day.
  DailyArchive(Utils& utils, const BuildFlags& flags, const Layers& layers, ScreenManager& screens,
               DailyPuzzleManager& dailyPuzzles, RewardedVideoManager& rewardedVideos,
               const std::shared_ptr<GameFrame>& game, const std::shared_ptr<GameEventDispatcher>& gameEvents,
               std::string gameFolder, ButtonClass& buttons, UxUtils& uxUtils, VisualUtils& visualUtils, Language& lang,
               TntManager& tnt)
      : utils_(utils),
        flags_(flags),
        layers_(layers),
        screens_(screens),
        dailyPuzzles_(dailyPuzzles),
        rewardedVideos_(rewardedVideos),
        game_(game),
        gameEvents_(gameEvents),
        gameFolder_(std::move(gameFolder)),
        buttons_(buttons),
        uxUtils_(uxUtils),
        visualUtils_(visualUtils),
        lang_(lang),
        tnt_(tnt) {}

  engine::DisplayObjectPtr create(const ScreenParamsPtr& params, const engine::DisplayObjectPtr& extra) override;
  // Days 1 to this are listed: days since installation + 1, at most 31.
  int listedDays() const;
  // Starts a day's puzzle, after a rewarded video unless `free`.
  void openDay(std::optional<int> dayId, bool free);

 private:
  void open(std::optional<int> dayId);
  std::optional<std::string> levelIcon(int dayId) const;

  Utils& utils_;
  const BuildFlags& flags_;
  const Layers& layers_;
  ScreenManager& screens_;
  DailyPuzzleManager& dailyPuzzles_;
  RewardedVideoManager& rewardedVideos_;
  const std::shared_ptr<GameFrame>& game_;
  const std::shared_ptr<GameEventDispatcher>& gameEvents_;
  const std::string gameFolder_;
  ButtonClass& buttons_;
  UxUtils& uxUtils_;
  VisualUtils& visualUtils_;
  Language& lang_;
  TntManager& tnt_;
};

}  // namespace shell
