// The one-time rating prompt: its threshold across runs, the answers and the store dialog.
#include <gtest/gtest.h>

#include "servicesHarness.h"
#include "shell/ratePopupManager.h"

using namespace services_test;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::TestAppOptions;

namespace {

// The bounds are read at the moment of the tap, so an object that is still growing or moving has
// to settle first; callers wait for that.
void tapCentre(TestApp& app, const engine::DisplayObjectPtr& o) {
  engine::Bounds b = o->contentBounds();
  app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

// The search resumes one character after each match, so overlapping matches count separately: "aa"
// is found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Three apps share one documents folder, so each start reads what the one before it stored. Tries
// 1 and 2 fall in the first run, 3 and 4 in the second, and the third run finds the prompt already
// used up.
TEST(RatePopup, ShownAtTheFourthLevelStartOnlyOnceAcrossRuns) {
  TempDir docs;
  TestAppOptions o;
  o.documentsDir = docs.path();
  {
    TestApp app(o);
    app.start();
    auto& rate = *app.shell().ratePopupManager;
    EXPECT_EQ(rate.threshold(), 4);
    // The first start opens the tutorial board, whose start is itself a try; make it two.
    while (app.shell().userInfo->getNumber("rateShowTries").value_or(0) < 2) rate.tryRatingPopup("gameScreen");
    EXPECT_EQ(rate.popup(), nullptr);
  }
  TestApp app(o);  // the tries count across runs
  app.start();
  auto& rate = *app.shell().ratePopupManager;
  rate.tryRatingPopup("gameScreen");
  EXPECT_EQ(rate.popup(), nullptr);
  // Try 3 of 4 is the single refusal. A try made by this run's own start would add a second one
  // and bring the prompt up too early.
  EXPECT_EQ(count(app.logText(), "ratePopup\tfailedShowing\tgameScreen\tnotEnoughTries\n"), 1u);
  rate.tryRatingPopup("gameScreen");
  ASSERT_NE(rate.popup(), nullptr);
  EXPECT_TRUE(rate.popup()->root->isOnStage());
  // The threshold is inclusive: the fourth try meets a threshold of 4 and shows. Both log lines
  // are matched as one string, so nothing may be logged between the check and the show.
  EXPECT_TRUE(contains(app.logText(), "ratePopup\tshouldShowAfterTries\t4\t4\nratePopup\tshow\tgameScreen\n"));
  // The flag is set by showing, not by answering, which is why a prompt closed without an answer
  // never returns.
  EXPECT_TRUE(app.shell().userInfo->getBool("rateShown"));
  rate.tryRatingPopup("gameScreen");
  EXPECT_TRUE(contains(app.logText(), "ratePopup\tfailedShowing\tgameScreen\thasAlreadyShown\n"));
  EXPECT_EQ(app.shell().userInfo->getNumber("rateShowTries"), 4) << "no try counted once shown";

  // Closed without an answer (the app ends): never again. The first run's last frame ends
  // before the next run starts, as two runs of one app do; its end writes the data file.
  app.wait(17);
  TestApp again(o);
  again.start();
  again.shell().ratePopupManager->tryRatingPopup();
  EXPECT_EQ(again.shell().ratePopupManager->popup(), nullptr);
  EXPECT_TRUE(contains(again.logText(), "ratePopup\tfailedShowing\tgeneral\thasAlreadyShown\n"));
}

struct StarCase {
  int stars;
  bool good;
};

class RateAnswer : public ::testing::TestWithParam<StarCase> {};

// Calling showRatePopup directly passes by the count of tries, so each case needs no earlier runs.
TEST_P(RateAnswer, RecordsTheStarsAndOpensTheStoreOnlyForFourOrFive) {
  const StarCase c = GetParam();
  TestApp app;
  app.start();
  auto& rate = *app.shell().ratePopupManager;
  rate.showRatePopup("gameScreen");
  app.wait(1500);  // the stars have grown in
  auto star = rate.star(c.stars);
  ASSERT_NE(star, nullptr);
  // Opacity rises by a fifth per star: star 1 ends at 0.2, star 3 at 0.6, star 5 at 1.
  EXPECT_NEAR(star->alpha, 0.2 * c.stars, 1e-9);
  // Cleared here so that the counts below cover the answer alone.
  app.clearLog();
  tapCentre(app, star);
  // The second tap goes to a star with another number, 5 after 1 to 4 and 1 after 5, so an
  // accepted second answer would change the stored rating as well as add a log line.
  tapCentre(app, rate.star(c.stars == 5 ? 1 : 5));  // a second, quick tap: ignored
  app.wait(400);

  const std::string& log = app.logText();
  EXPECT_TRUE(contains(log, c.good ? "ratePopup\tgoodRating\n" : "ratePopup\tbadRating\n"));
  EXPECT_TRUE(contains(log, c.good ? "[name] => string \"rated_good\"" : "[name] => string \"rated_bad\""));
  EXPECT_TRUE(contains(log, "[name] => string \"rated\""));
  EXPECT_TRUE(contains(log, "[value] => string \"" + std::to_string(c.stars) + "\""));
  EXPECT_EQ(count(log, "ratePopup\trating\t"), 1u);
  EXPECT_TRUE(contains(log, "ratePopup\trating\t" + std::to_string(c.stars) + "\tgameScreen\n"));
  EXPECT_EQ(app.shell().userInfo->getNumber("ratedRating"), c.stars);
  // A low answer still stores its number in ratedRating, but hasRated becomes true only for 4 or
  // 5.
  EXPECT_EQ(app.shell().userInfo->getBool("hasRated"), c.good);
  EXPECT_FALSE(rate.popup()->root->isOnStage()) << "closed after the answer";

  std::vector<Json> dialog = outboxSince(app, 0, engine::OutboxRatingDialog::kPluginName);
  if (c.good) {
    ASSERT_EQ(dialog.size(), 1u);
    EXPECT_EQ(dialog[0]["args"][0]["iOSAppId"], app.shell().product.projectInfo.itunesId);
    EXPECT_EQ(dialog[0]["args"][0]["supportedAndroidStores"], Json::array({"google", "amazon"}));
  } else {
    EXPECT_TRUE(dialog.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Stars, RateAnswer,
                         ::testing::Values(StarCase{1, false}, StarCase{2, false}, StarCase{3, false},
                                           StarCase{4, true}, StarCase{5, true}));

TEST(RatePopup, TheBoxIsCentred36UnitsAboveTheMiddleWithItsCloseButtonOnTheCorner) {
  TestApp app;
  app.start();
  auto& rate = *app.shell().ratePopupManager;
  rate.showRatePopup("test");
  app.wait(600);  // grown in
  ASSERT_NE(rate.popup(), nullptr);
  const auto& container = rate.popup()->container;
  const auto& face = container->children().front()->children().back();  // the background's white face
  const engine::Bounds box = face->contentBounds();
  EXPECT_NEAR((box.xMin + box.xMax) / 2, 160, 0.01);
  // With the box 36 units above the middle, the middle lies at 248 + 36 = 284.
  EXPECT_NEAR((box.yMin + box.yMax) / 2, 248, 0.01);
  EXPECT_NEAR(box.xMin, 320 - box.xMax, 0.01) << "equal margins left and right";

  // The close button is found by its place as the last child of the content; anything added after
  // it would be measured instead.
  const engine::DisplayObjectPtr close = rate.popup()->content->children().back();
  const engine::Bounds c = close->contentBounds();
  EXPECT_NEAR((c.xMin + c.xMax) / 2, box.xMax - 4, 0.01);
  EXPECT_NEAR((c.yMin + c.yMax) / 2, box.yMin + 4, 0.01);
}

}  // namespace
