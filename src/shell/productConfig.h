// The product configuration: identity and service ids (projectInfo), behaviour settings (cfg)
// and visual settings (visualCfg). Each product's public values are in its config module; its
// secrets (SDK and analytics keys, the integrity salts and key halves) come from the product
// settings file config/<product>.json in the resource tree and are never logged.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/buildFlags.h"

namespace shell {

struct ProjectInfo {
  std::string vemmoId, projectName, androidId, itunesId, buildVersion;
  int internalVersion = 1;
  std::string shareUrl, parseAppId, parseApiKey, facebookId, oneSignalId, pushGoogleProjectNo;
  std::string applovinSdkKey;
  std::string fyberIdAndroid, fyberSecurityTokenAndroid, fyberIdiOS, fyberSecurityTokeniOS;
  std::string generalDispenseURL, levelDispenseURL, coinsDispenseURL;
  std::string gameAnalyticsIdiOS, gameAnalyticsSecretKeyiOS;
  std::string gameAnalyticsIdAndroid, gameAnalyticsSecretKeyAndroid;
  std::string appsFlyerId;
};

struct HashFieldEntry {
  std::string category, field;
  bool isActive = true;
  std::string saltBefore, saltAfter, hashKeyPartOne, hashKeyPartTwo;
};

// Optional fields are read with their default by the reader.
struct Cfg {
  std::optional<std::string> databaseName;
  std::optional<std::vector<std::string>> activeTrackers;
  std::optional<std::vector<std::string>> detailTrackers;
  std::map<std::string, std::string> adProviders;
  std::optional<std::map<std::string, HashFieldEntry>> fieldsToHash;
  std::optional<std::string> defaultSaltBefore, defaultSaltAfter, defaultHashKeyPartOne, defaultHashKeyPartTwo;
  std::optional<int> showRatingAfterTries;
  std::optional<std::vector<std::string>> activeLanguages;
  std::optional<int> localNotificationsToSchedule;
};

struct VisualCfg {
  std::map<std::string, std::string> fonts;
  std::string screenTransitionColor = "#1a1a1a";
};

// The integrity guard's own fallbacks: the texts used when the product names none, and the
// single entry guarding "score_score" when the product has no guarded-field table.
struct BuiltinHashSettings {
  HashFieldEntry defaults;
  HashFieldEntry scoreScore{"score", "score", true, "", "", "", ""};
};

struct ProductConfig {
  ProjectInfo projectInfo;
  Cfg cfg;
  VisualCfg visualCfg;
  BuiltinHashSettings builtinHash;
};

// The product modules, by name ("game_quorrel_pies_config", ...).
ProductConfig game_quorrel_pies_config();
ProductConfig game_quorrel_dotGrid_config();
ProductConfig game_skarrow_regular_config();

// The public values of the configuration the flags name (no resource tree needed).
ProductConfig builtinProductConfig(const BuildFlags& flags);
// The configuration the flags name, with the secrets of config/<module name>.json under
// `resourceDir` laid over it. A settings file that is missing, is not a JSON object, holds a
// field of the wrong type or leaves a guarded field without its integrity texts is reported in
// `problem` (naming the file and the fault) and none of it is used: the secrets stay empty.
ProductConfig loadProductConfig(const BuildFlags& flags, const std::string& resourceDir,
                                std::string* problem = nullptr);
std::string productConfigName(const BuildFlags& flags);
// The guarded-field table in force: the product's (or, when it has none, the built-in entry for
// "score_score"), each text taken from the entry, else the product's default, else the built-in
// default.
std::map<std::string, HashFieldEntry> guardedFieldTable(const ProductConfig& product);

}  // namespace shell
