#include <gtest/gtest.h>

#include "support/testApp.h"

TEST(StartUp, BuildsLayersAndSplash) {
  testing_support::TestApp app;
  app.start();
  auto& layers = app.shell().layers;
  ASSERT_TRUE(layers.sg && layers.mg && layers.top);
  EXPECT_EQ(layers.mg->parent(), layers.sg.get());
  EXPECT_EQ(layers.sg->children().back(), layers.top);
  EXPECT_NE(app.logText().find("************* THIS IS A TEST BUILD *************"), std::string::npos);
}
