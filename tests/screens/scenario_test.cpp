// Scenarios on the real executable: the headless driver plays the shipped game from a fresh
// install, and the dumps, the data file (documents/cache) and the log are checked. Scripts
// live in tests/scenarios/; the plays that must react to the dealt pieces feed the driver line
// by line and choose each tap from the last dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "screens/driverProcess.h"
#include "support/testApp.h"

namespace {

namespace fs = std::filesystem;
using scenario::DriverProcess;
using scenario::Json;

class Scenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(scenario::zolvaneBinary())) << scenario::zolvaneBinary();
    options.documents = tmp.path() + "/documents";
    options.workDir = tmp.path() + "/work";
    fs::create_directories(options.documents);
    fs::create_directories(options.workDir);
  }

  // Runs a script of tests/scenarios; returns its log.
  std::string run(const std::string& script, int expectedExit = 0) {
    const std::string logPath = options.workDir + "/" + script + ".log";
    EXPECT_EQ(scenario::runScript(options, scenario::scenarioScript(script), logPath), expectedExit) << script;
    return scenario::readFile(logPath);
  }
  Json work(const std::string& file) { return scenario::readJson(options.workDir + "/" + file); }
  Json dataFile() { return scenario::readJson(options.documents + "/cache"); }
  // A first start that does nothing, so that the next start is an ordinary one.
  void install() { run("firstStart.txt"); }

  testing_support::TempDir tmp;
  scenario::RunOptions options;
};

// The board as the dump shows it: the piece to place, the preview, and per side slot (ids 1 to
// 6 around the ring) the positions already filled.
struct BoardState {
  std::set<int> piece, next;
  struct Slot {
    double x = 0, y = 0;
    std::set<int> filled;
  };
  std::vector<Slot> slots;
};

int positionOf(const Json& node, const std::string& prefix) {
  return std::stoi(node["name"].get<std::string>().substr(prefix.size()));
}

std::set<int> piecePositions(const Json* piece) {
  std::set<int> out;
  if (piece) {
    for (const Json* p : scenario::findAllByPrefix(*piece, "gridPiece_")) out.insert(positionOf(*p, "gridPiece_"));
  }
  return out;
}

std::optional<BoardState> readBoard(const Json& dump) {
  BoardState state;
  state.piece = piecePositions(scenario::findByName(dump, "middleGridObject"));
  state.next = piecePositions(scenario::findByName(dump, "nextMiddleGridObject"));
  for (const Json* s : scenario::findAllByPrefix(dump, "sideGridObject_")) {
    BoardState::Slot slot;
    std::tie(slot.x, slot.y) = scenario::centre(*s);
    for (const Json* p : scenario::findAllByPrefix(*s, "gridPiece_")) {
      if (p->value("filled", false)) slot.filled.insert(positionOf(*p, "gridPiece_"));
    }
    state.slots.push_back(slot);
  }
  if (state.piece.empty() || state.slots.size() != 6) return std::nullopt;
  return state;
}

using Slots = std::vector<std::set<int>>;

bool fits(const std::set<int>& slot, const std::set<int>& piece) {
  for (int p : piece)
    if (slot.count(p)) return false;
  return true;
}

// Places the piece; a slot that becomes full is emptied and its two neighbours are cleared.
// Returns the number of slots emptied (0 or 1).
int place(Slots& slots, size_t i, const std::set<int>& piece) {
  slots[i].insert(piece.begin(), piece.end());
  if (slots[i].size() < 6) return 0;
  const size_t n = slots.size();
  slots[i].clear();
  slots[(i + 1) % n].clear();
  slots[(i + n - 1) % n].clear();
  return 1;
}

// How many of the pie pieces (every single slice, pair and triple of neighbouring slices) fit
// somewhere: the more, the safer the board.
int mobility(const Slots& slots) {
  int count = 0;
  for (const auto& slot : slots) {
    for (int size = 1; size <= 3; ++size) {
      for (int first = 1; first <= 6; ++first) {
        std::set<int> piece;
        for (int k = 0; k < size; ++k) piece.insert((first - 1 + k) % 6 + 1);
        count += fits(slot, piece);
      }
    }
  }
  return count;
}

// To win, put the piece into the fitting slot that holds the most slices, so that slots fill and
// empty (clearing their neighbours) as often as possible; to lose, never let a slot fill and
// crowd the board.
std::optional<std::pair<double, double>> chooseSlot(const BoardState& board, bool toWin) {
  Slots slots;
  for (const auto& s : board.slots) slots.push_back(s.filled);
  std::optional<size_t> best;
  double bestValue = -1e9;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!fits(slots[i], board.piece)) continue;
    Slots after = slots;
    const int emptied = place(after, i, board.piece);
    const double value =
        toWin ? 1000.0 * emptied + static_cast<double>(slots[i].size()) : (emptied ? -1000 : -mobility(after));
    if (value > bestValue) bestValue = value, best = i;
  }
  if (!best) return std::nullopt;
  return std::make_pair(board.slots[*best].x, board.slots[*best].y);
}

// Places pieces until the log shows `until` (or `orUntil`) one more time. Returns the moves made, or -1 when
// the steps ran out first.
int play(DriverProcess& driver, bool toWin, const std::string& until, int maxSteps = 200,
         const std::string& orUntil = "") {
  int moves = 0;
  const std::string first = driver.log();
  const size_t seen = scenario::countOf(first, until);
  const size_t seenOr = orUntil.empty() ? 0 : scenario::countOf(first, orUntil);
  for (int step = 0; step < maxSteps; ++step) {
    const std::string log = driver.log();
    if (scenario::countOf(log, until) > seen) return moves;
    if (!orUntil.empty() && scenario::countOf(log, orUntil) > seenOr) return moves;
    Json dump = driver.dump();
    // The rating prompt comes up on the fourth game started; the player gives it one star.
    if (const Json* popup = scenario::findByName(dump, "popup_ratePopup")) {
      if (scenario::findByName(*popup, "rateStar_1")) {
        driver.wait(500);
        driver.press("rateStar_1");
        driver.wait(500);
        continue;
      }
    }
    auto board = readBoard(dump);
    auto target = board ? chooseSlot(*board, toWin) : std::nullopt;
    if (!target) {
      driver.wait(500);
      continue;
    }
    driver.tap(target->first, target->second);
    driver.wait(700);
    ++moves;
  }
  const std::string log = driver.log();
  if (const char* keep = std::getenv("ZV_SCENARIO_FAILED_LOG")) {
    std::ofstream(keep) << log;
  }
  Json last = driver.dump();
  ADD_FAILURE() << "never saw " << until << " after " << moves << " moves; "
                << scenario::findAllByPrefix(last, "sideGridObject_").size() << " side slots, piece "
                << piecePositions(scenario::findByName(last, "middleGridObject")).size() << "; log ends:\n"
                << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  return -1;
}

int scoreShown(const Json& dump) {
  const Json* text = scenario::findByName(dump, "scoreText");
  return text ? std::stoi(text->value("text", "0")) : -1;
}

TEST_F(Scenario, FirstStartPlaysTheTutorialToAWinAndTheNextStartShowsLevel2) {
  {
    DriverProcess driver(options, options.workDir + "/first.log");
    driver.wait(1000);
    Json start = driver.dump();
    EXPECT_TRUE(scenario::findByName(start, "board"));
    EXPECT_TRUE(scenario::findByName(start, "tutorialGroup"));
    EXPECT_FALSE(scenario::findByName(start, "mainMenu"));
    EXPECT_TRUE(scenario::findById(start, "pause"));
    ASSERT_GE(play(driver, true, "gameEvent\twin\n"), 0) << "no win";
    driver.wait(1500);
    Json next = driver.dump();
    EXPECT_TRUE(scenario::findByName(next, "board"));
    EXPECT_FALSE(scenario::findByName(next, "tutorialGroup"));
    EXPECT_EQ(scoreShown(next), 0);
    EXPECT_EQ(driver.finish(), 0);
    const std::string log = driver.log();
    EXPECT_NE(log.find("screens\tCreating\tgameScreen\tonStartTutorial\n"), std::string::npos);
    EXPECT_EQ(log.find("screens\tCreating\tmainMenu"), std::string::npos);
    EXPECT_NE(log.find("screens\tCreating\tgameScreen\tonWin\n"), std::string::npos);
    EXPECT_NE(log.find("screens\tWARNING! Created screen twice\tgameScreen\tonWin\n"), std::string::npos);
    EXPECT_NE(log.find("level to start\t2\n"), std::string::npos);
  }
  EXPECT_EQ(dataFile().value("score_level", 0.0), 1);

  const std::string log = run("secondStart.txt");
  Json menu = work("menu.json");
  EXPECT_TRUE(scenario::findByName(menu, "mainMenu"));
  EXPECT_TRUE(scenario::hasShownText(menu, "current level: 2"));
  EXPECT_NE(log.find("screens\tCreating\tmainMenu\tonStart\n"), std::string::npos);
  EXPECT_EQ(log.find("onStartTutorial"), std::string::npos);
}

TEST_F(Scenario, PauseMenuKeepsRestartsAndGoesHome) {
  install();
  const std::string log = run("pauseMenu.txt");
  Json level = work("level.json");
  ASSERT_TRUE(scenario::findByName(level, "board"));

  Json paused = work("paused.json");
  const Json* overlay = scenario::findByName(paused, "overlay_pauseMenu");
  ASSERT_TRUE(overlay);
  for (const char* text : {"paused!", "restart level", "keep playing", "main menu", "sound on"}) {
    EXPECT_TRUE(scenario::hasShownText(*overlay, text)) << text;
  }
  for (auto [id, x, y] : {std::tuple{"restartGame", 114.0, 210.0}, {"unPause", 206.0, 210.0}, {"home", 114.0, 302.0}}) {
    const Json* b = scenario::findById(*overlay, id);
    ASSERT_TRUE(b) << id;
    EXPECT_DOUBLE_EQ((*b)["x"].get<double>(), x) << id;
    EXPECT_DOUBLE_EQ((*b)["y"].get<double>(), y) << id;
  }
  EXPECT_TRUE(scenario::findByName(paused, "board"));  // the board stays under the overlay

  Json unpaused = work("unpaused.json");
  EXPECT_FALSE(scenario::findByName(unpaused, "overlay_pauseMenu"));
  EXPECT_TRUE(scenario::findByName(unpaused, "board"));

  Json restarted = work("restarted.json");
  EXPECT_TRUE(scenario::findByName(restarted, "board"));
  EXPECT_FALSE(scenario::findByName(restarted, "overlay_pauseMenu"));

  Json home = work("home.json");
  EXPECT_TRUE(scenario::findByName(home, "mainMenu"));
  EXPECT_FALSE(scenario::findByName(home, "board"));
  EXPECT_FALSE(scenario::findByName(home, "overlay_pauseMenu"));

  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tplayFromMainMenu\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tCreating overlay\tpauseMenu\tgameScreen\n"), std::string::npos);
  EXPECT_EQ(scenario::countOf(log, "gameEvent\tpause\n"), 3u);
  EXPECT_EQ(scenario::countOf(log, "gameEvent\tunpause\n"), 1u);
  EXPECT_NE(log.find("gameEvent\tpauseRestart\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tpauseMenuRestart\n"), std::string::npos);
  EXPECT_NE(log.find("gameEvent\tgoHome\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tCreating\tmainMenu\tpauseMenu\n"), std::string::npos);
  Json data = dataFile();
  EXPECT_EQ(data.value("gameEvent_pause", 0.0), 3);
  EXPECT_EQ(data.value("gameEvent_goHome", 0.0), 1);
}

TEST_F(Scenario, ALossCountsDownTenToZeroAndRestartsTheLevelAt11s) {
  install();
  DriverProcess driver(options, options.workDir + "/loss.log");
  driver.wait(1000);
  driver.press("play");
  driver.wait(1000);
  ASSERT_GE(play(driver, false, "gameEvent\tdieAnimation\n"), 0);
  // Close to the moment the screen appears, so that the reads below fall inside each second.
  for (int i = 0; i < 100 && driver.log().find("Created screen!\tgameOver") == std::string::npos; ++i) driver.wait(50);
  Json shown = driver.dump();
  ASSERT_TRUE(scenario::findByName(shown, "gameOver"));
  EXPECT_TRUE(scenario::hasShownText(shown, "keep playing?"));
  EXPECT_TRUE(scenario::hasShownText(shown, "continue!"));
  EXPECT_FALSE(scenario::hasShownText(shown, "no thanks\u2026"));  // not before 2 s
  const Json* countDown = scenario::findByName(shown, "countDown");
  ASSERT_TRUE(countDown);
  EXPECT_DOUBLE_EQ((*countDown)["y"].get<double>(), 210);

  // Read the number once a second.
  std::vector<std::string> numbers;
  for (int second = 0; second <= 10; ++second) {
    Json d = driver.dump();
    const Json* number = scenario::findByName(d, "countDownNumber");
    ASSERT_TRUE(number) << second;
    numbers.push_back(number->at("children").back().value("text", ""));
    driver.wait(1000);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  driver.wait(500);
  Json after = driver.dump();
  EXPECT_FALSE(scenario::findByName(after, "gameOver"));
  EXPECT_TRUE(scenario::findByName(after, "board"));
  EXPECT_EQ(scoreShown(after), 0);
  EXPECT_EQ(driver.finish(), 0);
  const std::string log = driver.log();
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tforceGoBackGameOver\n"), std::string::npos);
  EXPECT_NE(log.find("touch\tdisabled\tdieEvent\n"), std::string::npos);
}

TEST_F(Scenario, ContinueAfterAWatchedVideoResumesWithTheScoreAndASecondLossStartsAfresh) {
  install();
  DriverProcess driver(options, options.workDir + "/continue.log");
  driver.wait(1000);
  driver.press("play");
  driver.wait(1000);
  // Play to the loss; the overlay leaves the board (and its score) shown.
  ASSERT_GE(play(driver, false, "gameEvent\tdieAnimation\n"), 0);
  const int lostScore = scoreShown(driver.dump());
  ASSERT_GE(lostScore, 0);
  driver.wait(3000);
  ASSERT_TRUE(scenario::findByName(driver.dump(), "gameOver"));
  driver.press("keepPlaying");  // continue!
  driver.wait(500);
  Json loading = driver.dump();
  EXPECT_TRUE(scenario::findByName(loading, "countDown"));
  // The test provider loads in 2 to 4 s and its video completes itself after 5 s.
  driver.wait(11000);
  Json resumed = driver.dump();
  ASSERT_TRUE(scenario::findByName(resumed, "board"));
  EXPECT_FALSE(scenario::findByName(resumed, "gameOver"));
  EXPECT_EQ(scoreShown(resumed), lostScore);
  std::string log = driver.log();
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tkeepPlaying_watched\n"), std::string::npos);
  EXPECT_NE(log.find("gameEvent\trestart\n"), std::string::npos);

  ASSERT_GE(play(driver, false, "gameEvent\tdie\n"), 0);
  driver.wait(2000);
  Json fresh = driver.dump();
  EXPECT_TRUE(scenario::findByName(fresh, "board"));
  EXPECT_FALSE(scenario::findByName(fresh, "gameOver"));
  EXPECT_EQ(scoreShown(fresh), 0);
  EXPECT_EQ(driver.finish(), 0);
  log = driver.log();
  EXPECT_EQ(scenario::countOf(log, "screens\tCreating\tgameOver"), 1u);
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tonDeath\n"), std::string::npos);
  EXPECT_EQ(dataFile().value("usr_rewardedWatched", 0.0), 1);
}

TEST_F(Scenario, DailyPuzzleWonFromTheMenuThenTheGreyButtonSaysSo) {
  // The dealt pieces follow from the clock; on this morning the first attempt is won.
  options.now = 1767269400;
  install();
  DriverProcess driver(options, options.workDir + "/daily.log");
  driver.wait(1000);
  Json menu = driver.dump();
  const Json* daily = scenario::findById(menu, "dailyPuzzle");
  const Json* grey = scenario::findById(menu, "dailyPuzzleNotAvailable");
  ASSERT_TRUE(daily && grey);
  EXPECT_EQ((*daily)["alpha"], 1);
  EXPECT_EQ((*grey)["alpha"], 0);
  EXPECT_TRUE(scenario::hasShownText(*daily, "1"));  // the badge
  // A player who loses gives up ("no thanks…" leads a daily puzzle back to the menu) and
  // tries again: the puzzle stays available until it is won.
  bool won = false;
  for (int attempt = 0; attempt < 6 && !won; ++attempt) {
    driver.press("dailyPuzzle");
    driver.wait(1000);
    const size_t wins = scenario::countOf(driver.log(), "gameEvent\twin\n");
    ASSERT_GE(play(driver, true, "gameEvent\tdieAnimation\n", 200, "gameEvent\twin\n"), 0);
    won = scenario::countOf(driver.log(), "gameEvent\twin\n") > wins;
    if (!won) {
      driver.wait(4500);
      driver.press("backToMainMenu");  // no thanks…
      driver.wait(1000);
      ASSERT_TRUE(scenario::findByName(driver.dump(), "mainMenu"));
    }
  }
  ASSERT_TRUE(won);
  driver.wait(1500);
  Json back = driver.dump();
  ASSERT_TRUE(scenario::findByName(back, "mainMenu"));
  daily = scenario::findById(back, "dailyPuzzle");
  grey = scenario::findById(back, "dailyPuzzleNotAvailable");
  EXPECT_EQ((*daily)["alpha"], 0);
  EXPECT_EQ((*grey)["alpha"], 1);
  EXPECT_TRUE(scenario::hasShownText(back, "current level: 1"));  // a daily puzzle is not a level

  driver.press("dailyPuzzleNotAvailable");
  driver.wait(500);
  Json status = driver.dump();
  EXPECT_TRUE(scenario::hasShownText(status, "Today's puzzle has already been completed! Come back tomorrow!"));
  EXPECT_TRUE(scenario::findByName(status, "mainMenu"));

  // The archive shows the solved day with its picture.
  driver.wait(3000);
  ASSERT_TRUE(scenario::findById(status, "dailyArchive"));
  driver.press("dailyArchive");
  driver.wait(1500);
  Json archive = driver.dump();
  const Json* day1 = scenario::findByName(archive, "dayCell_1");
  ASSERT_TRUE(day1);
  EXPECT_EQ(day1->value("solved", false), true);
  EXPECT_EQ(day1->value("image", ""), "game_quorrel/images/dailypuzzlesPies/1f92a.png");
  EXPECT_TRUE(scenario::hasShownText(archive, "Daily Puzzles (1/1)"));
  EXPECT_EQ(driver.finish(), 0);
  const std::string log = driver.log();
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tplayDailyPuzzleFromMainMenu\n"), std::string::npos);
  EXPECT_NE(log.find("gameEvent\tcompletedDailyPuzzle\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tCreating\tmainMenu\tonWinDailyPuzzle\n"), std::string::npos);
  Json data = dataFile();
  ASSERT_TRUE(data.contains("dailyPuzzle_puzzleScores"));
  EXPECT_EQ(data["dailyPuzzle_puzzleScores"].size(), 1u);
  EXPECT_FALSE(data.contains("score_level"));
}

std::vector<const Json*> dayCells(const Json& dump) { return scenario::findAllByPrefix(dump, "dayCell_"); }

TEST_F(Scenario, ArchiveListsTheDaysSinceInstallUpTo31) {
  install();
  const std::string log = run("dailyArchive.txt");

  Json day1 = work("archiveDay1.json");
  ASSERT_EQ(dayCells(day1).size(), 1u);
  EXPECT_EQ(dayCells(day1)[0]->value("free", false), true);
  EXPECT_TRUE(scenario::hasShownText(day1, "Daily Puzzles (0/1)"));
  EXPECT_TRUE(scenario::findByName(work("archiveDay1Backdrop.json"), "overlay_dailyArchive"));
  EXPECT_FALSE(scenario::findByName(work("archiveClosed.json"), "overlay_dailyArchive"));

  Json day4 = work("archiveDay4.json");
  auto cells = dayCells(day4);
  ASSERT_EQ(cells.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cells[i]->value("free", false), i == 3) << i;
    EXPECT_DOUBLE_EQ((*cells[i])["x"].get<double>(), 76 + 56.0 * i);
    EXPECT_DOUBLE_EQ((*cells[i])["y"].get<double>(), 84);
  }
  EXPECT_TRUE(scenario::hasShownText(day4, "Daily Puzzles (0/4)"));

  Json day41 = work("archiveDay41.json");
  cells = dayCells(day41);
  ASSERT_EQ(cells.size(), 31u);
  EXPECT_EQ(cells.back()->value("name", ""), "dayCell_31");
  EXPECT_TRUE(cells.back()->value("free", false));
  EXPECT_DOUBLE_EQ((*cells.back())["x"].get<double>(), 188);
  EXPECT_DOUBLE_EQ((*cells.back())["y"].get<double>(), 476);
  EXPECT_TRUE(scenario::hasShownText(day41, "Daily Puzzles (0/31)"));

  Json opened = work("archiveOpened.json");
  EXPECT_TRUE(scenario::findByName(opened, "board"));
  EXPECT_FALSE(scenario::findByName(opened, "overlay_dailyArchive"));
  EXPECT_NE(log.find("gameEvent\tplayDailyPuzzleArchive\n"), std::string::npos);
  EXPECT_NE(log.find("screens\tCreating\tgameScreen\tplayDailyPuzzleArchive\n"), std::string::npos);
  EXPECT_NE(log.find("game\tnew game!\tlevel to force\t31\n"), std::string::npos);
  EXPECT_EQ(scenario::countOf(log, "screens\tCreating overlay\tdailyArchive\tmainMenu\n"), 3u);
}

}  // namespace
