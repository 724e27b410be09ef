// A phone may kill the app at any moment. Whatever the moment, the data file left behind is
// complete: it reads as the store's JSON object, and it holds at least what the previous run
// left (launches and game-event counts never go back).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "screens/driverProcess.h"
#include "support/testApp.h"

namespace scenario {
namespace {

// Start-up, the menu's play button, then taps around the board with short waits.
std::string playScript() {
  std::ostringstream s;
  s << "wait 1000\ntap 160 254\nwait 600\n";
  const int xs[] = {100, 220, 160, 160, 110, 210}, ys[] = {300, 300, 220, 380, 250, 350};
  for (int i = 0; i < 400; ++i) s << "tap " << xs[i % 6] << " " << ys[i % 6] << "\nwait 300\n";
  return s.str();
}

double number(const Json& file, const std::string& key) {
  auto it = file.find(key);
  return it != file.end() && it->is_number() ? it->get<double>() : 0;
}

TEST(KilledDuringPlay, EveryKillLeavesACompleteDataFile) {
  testing_support::TempDir docs, work;
  RunOptions o;
  o.documents = docs.path();
  o.workDir = work.path();
  const std::string script = playScript();
  std::mt19937 moments(20261223);
  std::uniform_int_distribution<int> delayMs(30, 900);
  Json previous = Json::object();
  int written = 0;
  for (int kill = 1; kill <= 25; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    o.seed = static_cast<unsigned long long>(kill);
    {
      DriverProcess driver(o, work.path() + "/log.txt");
      driver.send(script);
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(moments)));
      ASSERT_EQ(::kill(driver.pid(), SIGKILL), 0);
      const int code = driver.finish();
      EXPECT_TRUE(code == 128 + SIGKILL || code == 0) << code;
    }
    const std::string text = readFile(docs.path() + "/cache");
    if (text.empty() && written == 0) continue;  // killed before the first run's first write
    Json file = Json::parse(text, nullptr, false);
    ASSERT_TRUE(file.is_object()) << "an incomplete file: " << text.size() << " bytes";
    ++written;
    for (const auto& [key, value] : previous.items()) {
      if (key.rfind("gameEvent_", 0) == 0 || key == "usr_launches") {
        EXPECT_GE(number(file, key), value.get<double>()) << key << " went back";
      }
    }
    for (const auto& [key, value] : file.items()) {
      if (value.is_number()) previous[key] = value;
    }
  }
  EXPECT_GT(written, 20);
  EXPECT_GT(number(previous, "usr_launches"), 10);
}

}  // namespace
}  // namespace scenario
