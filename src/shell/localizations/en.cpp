#include "shell/localizations/en.h"

namespace shell::localizations {

// "…" is the single ellipsis character and "’" the right single quotation mark; the texts that
// use three full stops or the straight apostrophe keep those.
const std::map<std::string, std::string>& en() {
  static const std::map<std::string, std::string> table = {
      {"buttontext_play", "play!"},
      {"buttontext_showTutorial", "tutorial"},
      {"buttontext_toggleSound", "sound"},
      {"buttontext_toggleSound_on", "sound on"},
      {"buttontext_toggleSound_off", "sound off"},
      {"buttontext_keepPlaying", "continue!"},
      {"buttontext_backToMainMenu", "no thanks\u2026"},
      {"headline_keepPlaying", "keep playing?"},
      {"headline_gotScore", "score"},
      {"headline_bestScore", "best"},
      {"tutorial_text", "press anywhere to shoot!"},
      {"ads_rewardedVideoErrorText", "No video found! Please try again later..."},
      {"ratepoup_howwouldyourate", "Quick question! How would you rate this game?"},
      {"next_piece", "next piece"},
      {"levelcomplete_row_1", "level"},
      {"levelcomplete_row_2", "complete!"},
      {"levelfail_row_1", "level"},
      {"levelfail_row_2", "failed\u2026"},
      {"headline_currentlevel", "current level"},
      {"headline_paused", "paused!"},
      {"buttontext_home", "main menu"},
      {"buttontext_restartGame", "restart level"},
      {"buttontext_unPause", "keep playing"},
      {"buttontext_dailyPuzzle", "daily puzzle"},
      {"buttontext_dailyPuzzleNotAvailable", "daily puzzle"},
      {"dailypuzzle_alreadycompleted", "Today's puzzle has already been completed! Come back tomorrow!"},
      {"dailyPuzzle_archive", "Daily Puzzles"},
      {"dailypuzzlearchive_onfailvideo", "Could not load video, please try again later!"},
      {"data_cannotsave", "Your progress cannot be saved right now!"},
      // Daily reminders.
      {"dailynotification_1", "Hey...the Daily Puzzle is waiting! Go solve it!"},
      {"dailynotification_2", "Psst! The Daily Puzzle is ready for you!"},
      {"dailynotification_3", "This just in\u2026the Daily Puzzle has arrived!"},
      {"dailynotification_4", "Got a few minutes? Go solve the Daily Puzzle and train your brain!"},
      {"dailynotification_5", "Daily Puzzles are a terrific way to start your day! Fun to play and boost your IQ!"},
      {"dailynotification_6", "The Daily Puzzle needs your attention! Solve it now!"},
      {"dailynotification_7", "Hey you! The Daily Puzzle is waiting to be solved!"},
      {"dailynotification_8", "Ready to test your skills?! Solve the Daily Puzzle!"},
      {"dailynotification_9", "It\u2019s time for the Daily Puzzle!"},
      {"dailynotification_10", "Make a good day even better by solving the Daily Puzzle!"},
      {"dailynotification_11", "Ready for some fun puzzle action? Solve the Daily Puzzle!"},
      {"dailynotification_12", "Got a minute or two? Do you very best to solve the Daily Puzzle!"},
      {"dailynotification_13", "Don\u2019t just sit there! Wake up your mind with the Daily Puzzle!"},
      {"dailynotification_14", "Need a break? Solve the Daily Puzzle\u2026"},
      {"dailynotification_15", "Time to exercise your brain! The Daily Puzzle is here!"},
      {"dailynotification_16", "We know you love a challenge! Stretch that brain with the Daily Puzzle!"},
      {"dailynotification_17", "You look bored! Get your mind moving by solving the Daily Puzzle!"},
      {"dailynotification_18", "\u20263\u20262\u20261\u2026The Daily Puzzle is HERE!"},
      {"dailynotification_19", "Another day, another Daily Puzzle!"},
      {"dailynotification_20", "Train your brain! Let\u2019s solve the Daily Puzzle!"},
  };
  return table;
}

}  // namespace shell::localizations
