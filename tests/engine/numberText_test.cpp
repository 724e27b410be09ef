#include <gtest/gtest.h>

#include "engine/platform/numberText.h"

using engine::parseDouble;

TEST(NumberText, ReadsAWholeDecimalNumberLikeFromChars) {
  const std::pair<const char*, double> good[] = {
      {"0", 0}, {"1.5", 1.5}, {"-2", -2}, {"1e3", 1000}, {"1767268800", 1767268800}, {".25", 0.25}, {"7.", 7}};
  for (const auto& [text, expected] : good) {
    double v = -99;
    EXPECT_TRUE(parseDouble(text, v)) << text;
    EXPECT_DOUBLE_EQ(v, expected) << text;
  }
  const char* bad[] = {"", "-", "+1", " 1", "1 ", "\t1", "0x10", "-0X1", "1.5x", "--1", "-+1", "1e999", "e3", "1,5"};
  for (const char* text : bad) {
    double v = 42;
    EXPECT_FALSE(parseDouble(text, v)) << text;
    EXPECT_EQ(v, 42) << "left untouched on failure: " << text;
  }
}
