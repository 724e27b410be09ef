// The daily puzzle calendar: today's puzzle id (1 on the install date), the day key of a puzzle
// (the local noon of its calendar day, as decimal seconds), the completion map persisted under
// "dailyPuzzle"/"puzzleScores", and the screens' pairs of daily buttons, one of which is shown.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/clock.h"
#include "engine/display/displayObject.h"
#include "shell/data.h"
#include "shell/sessionManager.h"
#include "shell/userInfo.h"
#include "shell/utils.h"

namespace shell {

class DailyPuzzleManager {
 public:
  static constexpr const char* kCategory = "dailyPuzzle";
  static constexpr const char* kField = "puzzleScores";

  DailyPuzzleManager(Utils& utils, const engine::Clock& clock, Data& data, UserInfo& userInfo, SessionManager& sessions)
      : utils_(utils), clock_(clock), data_(data), userInfo_(userInfo), sessions_(sessions) {}

  // Loads the completion map and registers the button refresh for new sessions after a resume.
  void init();

  int64_t getCurrentDailyPuzzleId();
  void onCompleteDailyPuzzle(int64_t id);
  bool isDailyPuzzleAvailable();
  bool isDailyPuzzleCompletedForId(int64_t id);
  void addDailyUpdateToggleButton(const std::string& screen, const engine::DisplayObjectPtr& active,
                                  const engine::DisplayObjectPtr& notActive);
  // Shows the right button of every registered pair whose buttons still exist.
  void updateDailyPuzzleStatus();

  // The day key of daily puzzle `id`, and of the calendar day of a moment.
  std::string dayKeyForId(int64_t id);
  static std::string dayKeyForMoment(int64_t epochSeconds);

  const nlohmann::json& completionMap() const { return scores_; }

 private:
  struct TogglePair {
    std::weak_ptr<engine::DisplayObject> active, notActive;
  };
  void refresh(const TogglePair& pair);
  int64_t installMoment();
  // The day key of today's puzzle.
  std::string todayKey();
  bool solvedForKey(const std::string& key) const;

  Utils& utils_;
  const engine::Clock& clock_;
  Data& data_;
  UserInfo& userInfo_;
  SessionManager& sessions_;
  nlohmann::json scores_ = nlohmann::json::object();
  std::map<std::string, TogglePair> toggles_;
};

}  // namespace shell
