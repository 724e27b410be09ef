// The data store: conversion rules, flat keys, auto-save, the file format and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "storeHarness.h"

using data_test::Json;
using data_test::StoreHarness;

namespace {

// An empty optional clears the field, so a value left by the previous table row cannot leak into a
// row that means "absent".
void seed(StoreHarness& h, const std::optional<Json>& value) {
  if (value) h.data->set("t", "f", *value);
  else h.data->emptyField("t", "f");
}

}  // namespace

// With no file yet, the typed getters give a default (0, an empty map, false), while `get` and
// `hasValue` still report the field as absent. Code that must tell a missing level from level 0
// has to use one of those two.
TEST(DataStore, FirstStartReadsDefaults) {
  StoreHarness h;
  EXPECT_FALSE(h.fileExists());  // nothing written before the first change
  EXPECT_EQ(h.data->getNumber("score", "level"), 0.0);
  EXPECT_FALSE(h.data->hasValue("score", "level"));
  EXPECT_EQ(h.data->getJson("dailyPuzzle", "puzzleScores"), Json::object());
  EXPECT_FALSE(h.data->getBool("settings_sound", "active"));
  EXPECT_EQ(h.data->get("score", "level"), std::nullopt);
}

// Three outcomes are kept apart: absent reads as 0, a usable value as its number, and a present
// but unusable value as nullopt. Text counts only when the whole of it is a finite number, so
// "12abc" gives nullopt and not 12, and booleans are not turned into 1 or 0.
TEST(DataStore, GetNumberConversions) {
  struct Case {
    const char* what;
    std::optional<Json> stored;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"absent", std::nullopt, 0.0},
      {"number", Json(7), 7.0},
      {"real", Json(2.5), 2.5},
      {"numeric text", Json("12"), 12.0},
      {"text with blanks", Json("  -3.5 "), -3.5},
      {"exponent text", Json("1e3"), 1000.0},
      {"hex text", Json("0x10"), 16.0},
      {"non-numeric text", Json("12abc"), std::nullopt},
      {"empty text", Json(""), std::nullopt},
      {"inf text", Json("inf"), std::nullopt},
      {"nan text", Json("nan"), std::nullopt},
      {"boolean true", Json(true), std::nullopt},
      {"boolean false", Json(false), std::nullopt},
      {"map", Json::object({{"a", 1}}), std::nullopt},
      {"empty map", Json::object(), std::nullopt},
      {"list", Json::array({1}), std::nullopt},
  };
  StoreHarness h;
  for (const auto& c : cases) {
    seed(h, c.stored);
    EXPECT_EQ(h.data->getNumber("t", "f"), c.expected) << c.what;
  }
}

// `setNumber` stores the converted number or leaves the field absent; it does not keep what was
// there before when the new value is unusable.
TEST(DataStore, SetNumberConvertsOrEmpties) {
  struct Case {
    const char* what;
    Json given;
    std::optional<Json> stored;  // nullopt: absent afterwards
  };
  const Case cases[] = {
      {"whole number", Json(3), Json(3)},
      {"whole real stored without a fraction", Json(4.0), Json(4)},
      {"real", Json(0.25), Json(0.25)},
      {"numeric text", Json("12"), Json(12)},
      {"non-numeric text", Json("x"), std::nullopt},
      {"boolean", Json(true), std::nullopt},
      {"null", Json(nullptr), std::nullopt},
      {"map", Json::object({{"a", 1}}), std::nullopt},
  };
  StoreHarness h;
  for (const auto& c : cases) {
    // The old value has to be present first, otherwise a refused value that left the field alone
    // would look the same as one that emptied it.
    h.data->set("t", "f", "previous");
    h.data->setNumber("t", "f", c.given);
    EXPECT_EQ(h.data->get("t", "f"), c.stored) << c.what;
    // The file is checked too, because auto-save must carry the removal as well as the new value
    // before `setNumber` returns.
    EXPECT_EQ(h.fileJson().contains("t_f"), c.stored.has_value()) << c.what;
  }
  // Json compares 4 and 4.0 as equal, so the table above cannot show which form was stored. Only
  // the raw text tells `4` from `4.0`.
  h.data->setNumber("t", "f", 4.0);
  EXPECT_EQ(h.fileText(), R"({"t_f":4})");  // whole numbers without a decimal point
}

// Only the boolean true and the exact text "true" count as true. Reading and writing follow the
// same rule, so each row checks both directions with one expected value.
TEST(DataStore, BoolConversions) {
  struct Case {
    const char* what;
    Json value;
    bool asBool;  // getBool of the stored value, and what setBool stores for it
  };
  const Case cases[] = {
      {"true", Json(true), true},     {"text true", Json("true"), true},  {"false", Json(false), false},
      {"number 1", Json(1), false},   {"text TRUE", Json("TRUE"), false}, {"text yes", Json("yes"), false},
      {"null", Json(nullptr), false}, {"map", Json::object(), false},
  };
  StoreHarness h;
  for (const auto& c : cases) {
    // For the null row this empties the field, so `getBool` reads an absent one there, while
    // `setBool` below still stores a real false for the same input.
    h.data->set("t", "stored", c.value);
    EXPECT_EQ(h.data->getBool("t", "stored"), c.asBool) << c.what;
    h.data->setBool("t", "set", c.value);
    EXPECT_EQ(h.data->get("t", "set"), Json(c.asBool)) << c.what;  // always a real boolean
  }
  EXPECT_FALSE(h.data->getBool("t", "never"));
}

// A missing argument stands for 1 in all three operations: an absent field becomes 1 whether it is
// incremented, raised or set as new. They differ in how they see the old value. `increment` and
// `setIfHigher` work past a non-number (true incremented by 2 gives 2), while `setNumberIfNew`
// asks only whether something is present, so it keeps 0 and even false.
TEST(DataStore, CompositeOperations) {
  enum Op { Increment, SetIfHigher, SetNumberIfNew };
  struct Case {
    const char* what;
    Op op;
    std::optional<Json> before;
    std::optional<double> argument;
    Json after;
  };
  const Case cases[] = {
      {"increment absent, no amount", Increment, std::nullopt, std::nullopt, Json(1)},
      {"increment absent by 5", Increment, std::nullopt, 5.0, Json(5)},
      {"increment 3 by 2", Increment, Json(3), 2.0, Json(5)},
      {"increment 3 by -4", Increment, Json(3), -4.0, Json(-1)},
      {"increment numeric text", Increment, Json("3"), std::nullopt, Json(4)},
      {"increment a non-number counts from 0", Increment, Json(true), 2.0, Json(2)},
      {"setIfHigher 4 over 7 keeps 7", SetIfHigher, Json(7), 4.0, Json(7)},
      {"setIfHigher 9 over 7 stores 9", SetIfHigher, Json(7), 9.0, Json(9)},
      {"setIfHigher equal keeps", SetIfHigher, Json(7), 7.0, Json(7)},
      {"setIfHigher absent, no value", SetIfHigher, std::nullopt, std::nullopt, Json(1)},
      {"setIfHigher absent with 4", SetIfHigher, std::nullopt, 4.0, Json(4)},
      {"setIfHigher over 0", SetIfHigher, Json(0), std::nullopt, Json(1)},
      {"setIfHigher over a non-number", SetIfHigher, Json("x"), 2.0, Json(2)},
      {"setNumberIfNew absent, no value", SetNumberIfNew, std::nullopt, std::nullopt, Json(1)},
      {"setNumberIfNew absent with 8", SetNumberIfNew, std::nullopt, 8.0, Json(8)},
      {"setNumberIfNew present keeps", SetNumberIfNew, Json(3), 8.0, Json(3)},
      {"setNumberIfNew keeps a present 0", SetNumberIfNew, Json(0), 8.0, Json(0)},
      {"setNumberIfNew keeps a present false", SetNumberIfNew, Json(false), 8.0, Json(false)},
  };
  StoreHarness h;
  for (const auto& c : cases) {
    // Each row starts from its own "before" value, since the store is shared and the previous
    // row's result is still in the field.
    seed(h, c.before);
    switch (c.op) {
      case Increment: h.data->increment("t", "f", c.argument); break;
      case SetIfHigher: h.data->setIfHigher("t", "f", c.argument); break;
      case SetNumberIfNew: h.data->setNumberIfNew("t", "f", c.argument); break;
    }
    EXPECT_EQ(h.data->get("t", "f"), c.after) << c.what;
    EXPECT_EQ(h.fileJson()["t_f"], c.after) << c.what;  // saved when it returns
  }
}

TEST(DataStore, HasValueAndEmptyField) {
  StoreHarness h;
  // These values are falsy or empty yet present: `hasValue` goes by presence, not by content.
  for (const Json& v : {Json(false), Json(0), Json::object(), Json("")}) {
    h.data->set("t", "f", v);
    EXPECT_TRUE(h.data->hasValue("t", "f")) << v.dump();
    h.data->emptyField("t", "f");
    EXPECT_FALSE(h.data->hasValue("t", "f")) << v.dump();
    EXPECT_FALSE(h.fileJson().contains("t_f"));
  }
  h.data->set("t", "f", nullptr);  // storing null is emptying
  EXPECT_FALSE(h.data->hasValue("t", "f"));
}

// The category and the name are joined by one underscore with no escaping, so ("x_y", "z") and
// ("x", "y_z") are the same field, x_y_z. A new category or name containing an underscore can
// therefore overwrite an existing field.
TEST(DataStore, KeysAreFlatSoJoinedTextsCollide) {
  StoreHarness h;
  EXPECT_EQ(shell::Data::getFieldName("score", "level"), "score_level");
  EXPECT_EQ(shell::Data::getFieldName(12, 3.5), "12_3.5");
  EXPECT_EQ(shell::Data::getFieldName("gameEvent", 7), "gameEvent_7");
  h.data->setNumber("x_y", "z", 5);
  EXPECT_EQ(h.data->getNumber("x", "y_z"), 5.0);
  // The second spelling replaces the number 5 with text, and the file ends up with one entry, not
  // two.
  h.data->set("x", "y_z", "changed");
  EXPECT_EQ(h.data->get("x_y", "z"), Json("changed"));
  EXPECT_EQ(h.fileText(), R"({"x_y_z":"changed"})");
}

TEST(DataStore, JsonFieldsAndEmptyArraysAsMaps) {
  StoreHarness h;
  h.data->setJson("dailyPuzzle", "puzzleScores", Json{{"1767268800", 1}});
  h.restart();
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(h.data->getJson("dailyPuzzle", "puzzleScores"), (Json{{"1767268800", 1}}));

  h.writeFile(R"({"dailyPuzzle_puzzleScores": [], "m_x": {"inner": []}, "n_x": 3, "gone_x": null})");
  // The store reads the file only when it is initialised, so text written behind its back shows up
  // after a restart. Empty lists become empty maps at every depth tried here, at the top and
  // inside "m_x".
  h.restart();
  EXPECT_EQ(h.data->getJson("dailyPuzzle", "puzzleScores"), Json::object());
  EXPECT_EQ(h.data->getJson("m", "x"), (Json{{"inner", Json::object()}}));
  EXPECT_EQ(h.data->getJson("n", "x"), Json::object());  // not a map: an empty one
  EXPECT_FALSE(h.data->hasValue("gone", "x"));           // null counts as absent
}

TEST(DataStore, AutoSaveOffAndOnAcrossRestart) {
  // Off, one change, restart: lost.
  {
    StoreHarness h;
    h.data->setNumber("a", "b", 1);
    h.data->setAutoSave(false);
    h.data->setNumber("a", "b", 2);
    h.data->increment("c", "d");
    // Only the change made before auto-save went off is in the file; the 2 and the increment live
    // in memory alone.
    EXPECT_EQ(h.fileJson(), (Json{{"a_b", 1}}));
    h.restart();
    EXPECT_EQ(h.data->getNumber("a", "b"), 1.0);
    EXPECT_FALSE(h.data->hasValue("c", "d"));
  }
  // Off, one change, on again (no save by itself), one more change: both survive.
  {
    StoreHarness h;
    h.data->setAutoSave(false);
    h.data->setNumber("a", "b", 2);
    h.data->setAutoSave(true);
    EXPECT_FALSE(h.fileExists());
    // A save writes the whole of the loaded data, not just the field that changed, so this one
    // also carries the earlier `a_b`.
    h.data->setBool("e", "f", true);
    h.restart();
    EXPECT_EQ(h.data->getNumber("a", "b"), 2.0);
    EXPECT_TRUE(h.data->getBool("e", "f"));
  }
  // Off, then an explicit save writes everything.
  {
    StoreHarness h;
    h.data->setAutoSave(false);
    h.data->set("a", "b", "x");
    // An explicit save ignores the auto-save switch, which is still off here.
    EXPECT_TRUE(h.data->save());
    h.restart();
    EXPECT_EQ(h.data->get("a", "b"), Json("x"));
  }
}

// `emptyLoadedData` clears memory only. The next change then writes that nearly empty memory over
// the file, so both earlier fields are gone from disk as well.
TEST(DataStore, EmptyLoadedDataKeepsFileUntilNextChange) {
  StoreHarness h;
  h.data->setNumber("usr", "launches", 4);
  h.data->set("usr", "lastLaunch", 100000);
  h.data->emptyLoadedData();
  EXPECT_FALSE(h.data->hasValue("usr", "launches"));
  EXPECT_EQ(h.fileJson().size(), 2u);
  h.data->set("k", "v", 1);
  EXPECT_EQ(h.fileJson(), (Json{{"k_v", 1}}));
}

TEST(DataStore, DamagedFileLoadsEmptyAndIsOnlyReplacedByAChange) {
  const char* texts[] = {"[]", "[1, 2", "", "null", "42", "\"text\"", "{\"a\":1", "\xff\xfe{}", "{\"a\":1}garbage"};
  for (const char* text : texts) {
    StoreHarness h;
    h.writeFile(text);
    h.restart();
    EXPECT_TRUE(h.data->loadedData().empty()) << text;
    EXPECT_EQ(h.keptBytes(), text) << "loading must not write, and a damaged file is kept aside";
    // "[]" is the one text that is not set aside: it is valid and stands for an empty map. The
    // other eight are moved away under a new name.
    EXPECT_EQ(h.setAsidePath().empty(), std::string(text) == "[]") << text;
    // Counting restarts from nothing, so the result is 1 and the new file holds no trace of the
    // damaged one.
    h.data->increment("usr", "launches");
    EXPECT_EQ(h.fileJson(), (Json{{"usr_launches", 1}})) << text;
  }
}

TEST(DataStore, DeeplyNestedFileLoadsEmptyWithoutCrashing) {
  StoreHarness h;
  h.writeFile(std::string(100000, '['));
  h.restart();
  EXPECT_TRUE(h.data->loadedData().empty());
  // Nesting past the bound counts as damage; up to it the file loads.
  h.writeFile("{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}");
  // The 5000 lists are properly closed, so the nesting alone makes this file count as damaged.
  h.restart();
  EXPECT_TRUE(h.data->loadedData().empty());
  // The outer object takes up one level itself, so this many lists inside it reach exactly
  // `kMaxDepth`.
  const int deepest = shell::Data::kMaxDepth - 1;
  h.writeFile("{\"a\":" + std::string(deepest, '[') + std::string(deepest, ']') + "}");
  h.restart();
  EXPECT_TRUE(h.data->loadedData().contains("a"));
}

TEST(DataStore, FailedSaveLeavesPreviousFileAndNextSaveWritesEverything) {
  StoreHarness h;
  h.data->setNumber("score", "level", 3);
  // The long name makes the file far larger than the 10 bytes allowed below, so the write is sure
  // to stop part-way.
  h.data->set("usr", "name", std::string(200, 'n'));
  const std::string before = h.fileText();
  auto& docs = h.app.runtime().documents();

  // A full disk part-way through the write.
  docs.failWritesAfterBytes = 10;
  // The increment stays in memory although its save fails, and later saves pick it up from there.
  h.data->increment("usr", "launches");
  EXPECT_EQ(h.fileText(), before);
  EXPECT_NE(h.app.logText().find("data\tsave failed\tcache"), std::string::npos);
  // The old file is complete: a restart sees it.
  {
    // This harness has a folder of its own, and the write limit set on `docs` does not apply to
    // it.
    StoreHarness other;  // a second reader of the same bytes
    other.writeFile(h.fileText());
    other.restart();
    EXPECT_EQ(other.data->getNumber("score", "level"), 3.0);
    EXPECT_FALSE(other.data->hasValue("usr", "launches"));
  }
  // Still full, and not a byte of the next change goes in either.
  docs.failWritesAfterBytes = 0;
  h.data->set("usr", "other", true);
  EXPECT_EQ(h.fileText(), before);
  docs.failWritesAfterBytes.reset();

  // Writable again: the next save carries every change made meanwhile.
  h.data->set("usr", "last", 1);
  h.restart();
  // This count was made while the disk was full and reached the file only with the last change.
  EXPECT_EQ(h.data->getNumber("usr", "launches"), 1.0);
  EXPECT_TRUE(h.data->getBool("usr", "other"));
  EXPECT_EQ(h.data->getNumber("score", "level"), 3.0);
  EXPECT_EQ(h.data->getNumber("usr", "last"), 1.0);
  EXPECT_TRUE(h.reports.empty());  // the digest of score_level was saved with it
}

TEST(DataStore, FileNameFollowsProduct) {
  shell::ProductConfig p = data_test::testProduct();
  // The name has to be cleared before the harness is built, because the constructor already
  // creates and loads the store from this configuration. Without a name the file is called "temp".
  p.cfg.databaseName.reset();
  StoreHarness h(p);
  h.data->set("a", "b", 1);
  EXPECT_EQ(h.data->fileName(), "temp");
  EXPECT_TRUE(h.app.runtime().documents().exists("temp"));
}

namespace data_test {
namespace {

TEST(DataStore, ACountWithoutAWriteReachesTheFileWithTheNextChange) {
  StoreHarness h;
  h.data->set("usr", "a", 1);
  const std::string before = h.fileText();
  h.data->incrementWithoutWrite("gameEvent", "grabPiece");
  h.data->incrementWithoutWrite("gameEvent", "grabPiece", 2);
  // Memory is up to date at once: 1 by default plus 2 gives 3, though the file has not been
  // touched.
  EXPECT_EQ(h.data->getNumber("gameEvent", "grabPiece"), 3.0);
  EXPECT_EQ(h.fileText(), before) << "no write of its own";
  // Counting this way must not leave auto-save switched off, or the next `set` would not be
  // written.
  EXPECT_TRUE(h.data->isAutoSaveOn());
  h.data->set("usr", "b", 1);
  EXPECT_EQ(h.fileJson().value("gameEvent_grabPiece", 0), 3);
  // Counted last before a checkpoint (a quit, a suspend): the checkpoint writes it.
  h.data->incrementWithoutWrite("gameEvent", "grabPiece");
  // With no further change to carry the fourth count, the checkpoint has to write it.
  h.data->checkpoint();
  EXPECT_EQ(h.fileJson().value("gameEvent_grabPiece", 0), 4);
}

}  // namespace
}  // namespace data_test
