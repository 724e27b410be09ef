// HMAC-SHA512 and the integrity guard: digest form, tamper cases, the zero rule, inactive entries.
#include <gtest/gtest.h>

#include <random>

#include "engine/platform/digest.h"
#include "engine/platform/sha512.h"
#include "storeHarness.h"

using data_test::Json;
using data_test::StoreHarness;

namespace {
std::string bytes(unsigned char b, size_t n) { return std::string(n, static_cast<char>(b)); }
}  // namespace

TEST(Digest, Rfc4231HmacSha512Vectors) {
  std::string key4;
  for (int i = 1; i <= 25; ++i) key4 += static_cast<char>(i);
  struct Case {
    const char* name;
    std::string key, data, expected;  // expected may be a prefix (the truncated case)
  };
  const Case cases[] = {
      {"1", bytes(0x0b, 20), "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f17"
       "02e696c203a126854"},
      {"2", "Jefe", "what do ya want for nothing?",
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4"
       "b636e070a38bce737"},
      {"3", bytes(0xaa, 20), bytes(0xdd, 50),
       "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39bf3e848279a722c806b485a47e67c807b946a337bee8942"
       "674278859e13292fb"},
      {"4", key4, bytes(0xcd, 50),
       "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3dba91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2"
       "de2adebeb10a298dd"},
      {"5 (truncated to 128 bits)", bytes(0x0c, 20), "Test With Truncation", "415fad6271580a531d4179bc891d87a6"},
      {"6", bytes(0xaa, 131), "Test Using Larger Than Block-Size Key - Hash Key First",
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0ae"
       "c8b915a985d786598"},
      {"7", bytes(0xaa, 131),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446"
       "065c97440fa8c6a58"},
  };
  // The platform's digest (libcrypto on the desktop) and our own (the browser's).
  for (const auto& c : cases) {
    std::string got = engine::hmacSha512Hex(c.key, c.data);
    EXPECT_EQ(got.size(), 128u) << c.name;
    EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.name;
    EXPECT_EQ(engine::hexDigits(engine::hmacSha512(c.key, c.data)), got) << c.name;
  }
  EXPECT_EQ(engine::hmacSha512Hex("", "").size(), 128u);
}

TEST(Digest, OwnSha512MatchesFips180Vectors) {
  struct Case {
    std::string message, expected;
  };
  const Case cases[] = {
      {"",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a8"
       "1a538327af927da3e"},
      {"abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
       "e2a9ac94fa54ca49f"},
      // 896 bits: the padding spills into a second block.
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd265"
       "45e96e55b874be909"},
      {std::string(1000000, 'a'),
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2"
       "e4eadb217ad8cc09b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::hexDigits(engine::sha512(c.message)), c.expected) << c.message.size() << " bytes";
  }
}

// Every length around the block (128 bytes) and padding (112) edges, for keys and messages,
// against the platform's digest: the browser's digests are the desktop's.
TEST(Digest, OwnHmacSha512EqualsPlatformDigestAtEveryEdge) {
  std::mt19937 rng(20261225);
  auto randomText = [&](size_t n) {
    std::string s(n, '\0');
    for (char& ch : s) ch = static_cast<char>(rng() & 0xff);
    return s;
  };
  const size_t keyLengths[] = {0, 1, 20, 64, 111, 112, 127, 128, 129, 200, 256, 300};
  for (size_t keyLength : keyLengths) {
    for (size_t n = 0; n <= 300; n += (n < 100 || (n > 105 && n < 135) || n > 250 ? 1 : 7)) {
      std::string key = randomText(keyLength), message = randomText(n);
      ASSERT_EQ(engine::hexDigits(engine::hmacSha512(key, message)), engine::hmacSha512Hex(key, message))
          << "key " << keyLength << " bytes, message " << n << " bytes";
    }
  }
}

TEST(Integrity, DigestIsSaltedValueUnderJoinedKey) {
  StoreHarness h;
  EXPECT_EQ(h.guard->digest("score", "level", 3), engine::hmacSha512Hex("LvlKeyPartOne0000003LvlKeyPartTwo0000004",
                                                                        "LvlSaltBefore00000013LvlSaltAfter00000002"));
  EXPECT_EQ(h.guard->digest("score", "level", -7), engine::hmacSha512Hex("LvlKeyPartOne0000003LvlKeyPartTwo0000004",
                                                                         "LvlSaltBefore0000001-7LvlSaltAfter00000002"));
  EXPECT_NE(h.guard->digest("score", "level", 3), h.guard->digest("score", "score", 3));  // own texts per entry
  EXPECT_EQ(shell::DataIntegrityManager::valueText(1767268800), "1767268800");
  EXPECT_EQ(shell::DataIntegrityManager::valueText(2.5), "2.5");
  EXPECT_EQ(h.guard->digest("usr", "launches", 3), "");
}

TEST(Integrity, WinStoresDigestAndNextStartPasses) {
  StoreHarness h;
  h.data->setIfHigher("score", "level", 3);
  Json file = h.fileJson();
  EXPECT_EQ(file["score_level"], Json(3));
  ASSERT_TRUE(file["ckr_score_level"].is_string());
  std::string digest = file["ckr_score_level"];
  EXPECT_EQ(digest.size(), 128u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  h.data->set("score", "score", 9);  // set writes no digest
  EXPECT_FALSE(h.data->hasValue("ckr", "score_score"));

  h.app.clearLog();
  h.restart();
  EXPECT_EQ(h.data->getNumber("score", "level"), 3.0);
  // The best score, written without its digest, does not survive the start.
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0].name, "score_score");
  EXPECT_EQ(h.reports[0].value, "9_nil");
  EXPECT_FALSE(h.data->hasValue("score", "score"));
  EXPECT_NE(h.app.logText().find("dataIntegrityManager\tsaved hash ok!"), std::string::npos);
}

TEST(Integrity, FirstStartPassesWithoutWarning) {
  StoreHarness h;
  EXPECT_TRUE(h.data->checkGuardedFields());
  EXPECT_EQ(h.app.logText().find("WARNING! INTEGRITY CHECK NOT OK!"), std::string::npos);
  EXPECT_NE(h.app.logText().find("dataIntegrityManager\tintegrityCheck On start"), std::string::npos);
  EXPECT_NE(h.app.logText().find("dataIntegrityManager\tintegrityCheck\tscore\tlevel\tok?\ttrue"), std::string::npos);
  EXPECT_FALSE(h.fileExists());
  EXPECT_TRUE(h.reports.empty());
}

TEST(Integrity, TamperCases) {
  struct Case {
    const char* what;
    Json level;  // value written into the file over a valid level 3
    bool keepDigest;
    bool survives;
    std::string reportedPrefix;  // value text before "_" in the report
  };
  const Case cases[] = {
      {"edited value", Json(50), true, false, "50"},
      {"digest removed", Json(3), false, false, "3"},
      {"zero without digest", Json(0), false, true, ""},
      {"zero with a stale digest", Json(0), true, true, ""},
      {"untouched", Json(3), true, true, ""},
      {"numeric text of the same value", Json("3"), true, true, ""},
      {"not a number", Json("lots"), true, false, "nil"},
      {"boolean", Json(true), true, false, "nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreHarness h;
    h.data->setNumber("score", "level", 3);
    h.data->set("usr", "launches", 2);
    Json file = h.fileJson();
    const std::string digest = file["ckr_score_level"];
    file["score_level"] = c.level;
    if (!c.keepDigest) file.erase("ckr_score_level");
    h.writeFile(file.dump());
    h.app.clearLog();
    h.restart();

    EXPECT_EQ(h.data->hasValue("score", "level"), c.survives);
    Json after = h.fileJson();
    EXPECT_EQ(after["usr_launches"], Json(2));  // the rest of the file is untouched
    if (c.survives) {
      EXPECT_TRUE(h.reports.empty());
      EXPECT_EQ(h.app.logText().find("WARNING! INTEGRITY CHECK NOT OK!"), std::string::npos);
      continue;
    }
    EXPECT_FALSE(after.contains("score_level"));
    EXPECT_FALSE(after.contains("ckr_score_level"));
    EXPECT_FALSE(h.data->hasValue("ckr", "score_level"));
    ASSERT_EQ(h.reports.size(), 1u);
    EXPECT_EQ(h.reports[0].category, "db_hashError");
    EXPECT_EQ(h.reports[0].name, "score_level");
    EXPECT_EQ(h.reports[0].value, c.reportedPrefix + "_" + (c.keepDigest ? digest : std::string("nil")));
    EXPECT_NE(h.app.logText().find("saved hash not correct!"), std::string::npos);
    EXPECT_NE(h.app.logText().find("WARNING! INTEGRITY CHECK NOT OK!"), std::string::npos);
    EXPECT_NE(h.app.logText().find("emptyHash\tckr\tscore_level"), std::string::npos);
  }
}

TEST(Integrity, InactiveEntryGetsNoDigestAndIsNotChecked) {
  shell::ProductConfig p = data_test::testProduct();
  (*p.cfg.fieldsToHash)["score_level"].isActive = false;
  StoreHarness h(p);
  h.data->setNumber("score", "level", 4);
  EXPECT_FALSE(h.data->hasValue("ckr", "score_level"));
  h.restart();
  EXPECT_EQ(h.data->getNumber("score", "level"), 4.0);
  EXPECT_TRUE(h.reports.empty());
}

TEST(Integrity, BuiltinTableAndDefaultTexts) {
  shell::ProductConfig p = data_test::testProduct();
  p.cfg.fieldsToHash.reset();
  p.builtinHash.scoreScore = {"score", "score", true, "BuiltinSaltBefore001", "", "", "BuiltinKeyPartTwo004"};
  p.builtinHash.defaults = {
      "", "", true, "DefaultSaltBefore001", "DefaultSaltAfter0002", "DefaultKeyPartOne003", "DefaultKeyPartTwo004"};
  p.cfg.defaultSaltAfter = "ProductSaltAfter0002";
  StoreHarness h(p);
  EXPECT_FALSE(h.guard->shouldUseHash("score", "level"));  // only score_score is guarded
  EXPECT_TRUE(h.guard->shouldUseHash("score", "score"));
  // Own text, else the product's default, else the built-in default.
  EXPECT_EQ(h.guard->digest("score", "score", 5), engine::hmacSha512Hex("DefaultKeyPartOne003BuiltinKeyPartTwo004",
                                                                        "BuiltinSaltBefore0015ProductSaltAfter0002"));
}

TEST(Integrity, SecretsNeverReachTheLog) {
  StoreHarness h;
  h.data->setNumber("score", "level", 3);
  Json file = h.fileJson();
  file["score_level"] = 40;
  h.writeFile(file.dump());
  h.restart();
  ASSERT_EQ(h.reports.size(), 1u);
  for (const char* secret : {"LvlSaltBefore0000001", "LvlSaltAfter00000002", "LvlKeyPartOne0000003",
                             "LvlKeyPartTwo0000004", "ScoSaltBefore0000005", "ScoKeyPartOne0000007"}) {
    EXPECT_EQ(h.app.logText().find(secret), std::string::npos) << secret;
  }
}

TEST(Integrity, FileTransformsLeaveTextAlone) {
  StoreHarness h;
  for (const std::string& t : {std::string(), std::string("{\"a\":1}"), std::string("\xff\x00x", 3)}) {
    EXPECT_EQ(h.guard->encrypt(t), t);
    EXPECT_EQ(h.guard->decrypt(t), t);
  }
}
