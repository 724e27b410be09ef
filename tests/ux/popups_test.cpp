#include <gtest/gtest.h>

#include "shell/ux/popupManager.h"
#include "uxTestSupport.h"

using ux_test::advance;

namespace {

class PopupsTest : public ::testing::Test {
 protected:
  void SetUp() override { ux_test::startSettled(app); }
  shell::PopupManager& popups() { return *app.shell().popupManager; }
  engine::Runtime& rt() { return app.runtime(); }
  testing_support::TestApp app;
};

TEST_F(PopupsTest, BoxedPopupAroundCustomContent) {
  auto content = engine::newRect(nullptr, 0, 0, 100, 50);
  auto popup = popups().showPopup("rate", {"customGroup", content, std::nullopt});
  ASSERT_TRUE(popup->root);
  EXPECT_EQ(rt().stage()->children().back(), popup->root);
  advance(rt(), 400);
  EXPECT_EQ(popup->container->xScale, 1);
  // The white face is content + 20 on each axis; the box sits 36 above the middle.
  auto background = popup->container->children().front();
  auto face = background->children()[1];
  EXPECT_EQ(face->width, 120);
  EXPECT_EQ(face->height, 70);
  EXPECT_EQ(face->cornerRadius, 18);
  EXPECT_EQ(popup->container->x, 160);
  EXPECT_EQ(popup->container->y, 248);
  // The close button on the box's top-right corner closes it, once.
  ASSERT_EQ(popup->content->numChildren(), 2u);
  auto close = popup->content->children()[1];
  EXPECT_EQ(close->x, 120 * 0.5 - 4);
  EXPECT_EQ(close->y, -70 * 0.5 + 4);
  auto b = close->contentBounds();
  app.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  advance(rt(), 250);
  EXPECT_FALSE(popup->root->isOnStage());
  app.shell().popupManager->closePopup(popup);  // gone: nothing happens
}

TEST_F(PopupsTest, PopupWithoutCloseButtonClosesOnlyThroughClosePopup) {
  auto popup = popups().showPopup("general", {"text", nullptr, false});
  advance(rt(), 400);
  EXPECT_EQ(popup->content->numChildren(), 0u);
  app.tap(160, 500);  // the fade plate: nothing
  advance(rt(), 300);
  EXPECT_TRUE(popup->root->isOnStage());
  app.shell().tntManager->clearAllTimersAndTransitions();  // a screen change does not stop it
  popups().closePopup(popup);
  popups().closePopup(popup);
  advance(rt(), 250);
  EXPECT_FALSE(popup->root->isOnStage());
}

TEST_F(PopupsTest, ImagePopupClosesOnATapOutside) {
  auto parent = app.shell().layers.mg;
  auto root = popups().showImagePopup(parent, "tutorial", 1031.4, 964.8);
  EXPECT_EQ(root->parent(), parent.get());
  advance(rt(), 1000);
  EXPECT_EQ(root->alpha, 1);
  auto content = root->children()[1];
  EXPECT_EQ(content->children()[0]->width, 285);  // frame: 265 + 20
  EXPECT_EQ(content->children()[1]->image, "images/large/tutorial.png");
  EXPECT_EQ(content->children()[1]->width, 265);
  EXPECT_EQ(content->children()[1]->height, 248);
  app.tap(160, 540);  // below the picture
  advance(rt(), 250);
  EXPECT_FALSE(root->isOnStage());
}

}  // namespace
