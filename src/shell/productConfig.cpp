#include "shell/productConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace shell {

namespace {

using nlohmann::json;

void readText(const json& j, const char* key, std::string& into) {
  if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
}

void readOptionalText(const json& j, const char* key, std::optional<std::string>& into) {
  if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
}

// Lays the settings file's secrets over the product's public values.
void applySettings(const json& j, ProductConfig& c) {
  ProjectInfo& p = c.projectInfo;
  for (auto [key, field] : std::initializer_list<std::pair<const char*, std::string*>>{
           {"applovinSdkKey", &p.applovinSdkKey},
           {"gameAnalyticsIdiOS", &p.gameAnalyticsIdiOS},
           {"gameAnalyticsSecretKeyiOS", &p.gameAnalyticsSecretKeyiOS},
           {"gameAnalyticsIdAndroid", &p.gameAnalyticsIdAndroid},
           {"gameAnalyticsSecretKeyAndroid", &p.gameAnalyticsSecretKeyAndroid},
           {"appsFlyerId", &p.appsFlyerId},
           {"fyberSecurityTokenAndroid", &p.fyberSecurityTokenAndroid},
           {"fyberSecurityTokeniOS", &p.fyberSecurityTokeniOS},
           {"parseApiKey", &p.parseApiKey},
       }) {
    readText(j, key, *field);
  }
  readOptionalText(j, "defaultSaltBefore", c.cfg.defaultSaltBefore);
  readOptionalText(j, "defaultSaltAfter", c.cfg.defaultSaltAfter);
  readOptionalText(j, "defaultHashKeyPartOne", c.cfg.defaultHashKeyPartOne);
  readOptionalText(j, "defaultHashKeyPartTwo", c.cfg.defaultHashKeyPartTwo);
  auto readTexts = [](const json& e, HashFieldEntry& entry) {
    readText(e, "saltBefore", entry.saltBefore);
    readText(e, "saltAfter", entry.saltAfter);
    readText(e, "hashKeyPartOne", entry.hashKeyPartOne);
    readText(e, "hashKeyPartTwo", entry.hashKeyPartTwo);
  };
  if (auto it = j.find("builtinHashDefaults"); it != j.end() && it->is_object()) readTexts(*it, c.builtinHash.defaults);
  if (auto it = j.find("builtinHashScoreScore"); it != j.end() && it->is_object()) {
    readTexts(*it, c.builtinHash.scoreScore);
  }
  if (auto it = j.find("fieldsToHash"); it != j.end() && it->is_object() && c.cfg.fieldsToHash) {
    for (auto& [key, entry] : *c.cfg.fieldsToHash) {
      auto e = it->find(key);
      if (e == it->end() || !e->is_object()) continue;
      readTexts(*e, entry);
    }
  }
}

ProductConfig quorrelBase() {
  ProductConfig c;
  ProjectInfo& p = c.projectInfo;
  p.vemmoId = "q217";
  p.projectName = "Zolvane";
  p.androidId = "com.vemmo.zolvane";
  p.itunesId = "0";
  p.buildVersion = "1.0";
  p.internalVersion = 2;
  p.shareUrl = "https://vemmo.games/zolvane";
  p.parseAppId = "0";
  p.parseApiKey = "0";
  p.facebookId = "481516234200017";
  p.oneSignalId = "0";
  p.pushGoogleProjectNo = "716253849102";
  p.fyberIdAndroid = p.fyberSecurityTokenAndroid = p.fyberIdiOS = p.fyberSecurityTokeniOS = "0";
  p.generalDispenseURL = p.levelDispenseURL = p.coinsDispenseURL = "0";
  p.gameAnalyticsIdiOS = p.gameAnalyticsSecretKeyiOS = "0";

  Cfg& cfg = c.cfg;
  cfg.databaseName = "cache";
  cfg.activeTrackers = std::vector<std::string>{"gameanalytics", "firebase", "applovin", "facebook", "appsflyer"};
  cfg.adProviders = {{"rewardedVideo", "applovin"}};
  cfg.fieldsToHash = std::map<std::string, HashFieldEntry>{
      {"score_score", {"score", "score", true, "", "", "", ""}},
      {"score_level", {"score", "level", true, "", "", "", ""}},
  };
  cfg.showRatingAfterTries = 4;

  c.visualCfg.fonts = {{"light", "SourceSansPro-Regular"},
                       {"normal", "SourceSansPro-Semibold"},
                       {"bold", "SourceSansPro-Bold"},
                       {"black", "SourceSansPro-Black"}};
  c.visualCfg.screenTransitionColor = "#1a1a1a";
  return c;
}

}  // namespace

ProductConfig game_quorrel_pies_config() { return quorrelBase(); }

ProductConfig game_quorrel_dotGrid_config() {
  ProductConfig c = quorrelBase();
  ProjectInfo& p = c.projectInfo;
  p.projectName = "Trevicle";
  p.androidId = "com.vemmo.trevicle";
  p.buildVersion = "1.0.1";
  p.internalVersion = 3;
  p.shareUrl = "https://vemmo.games/trevicle";
  p.vemmoId = "t318";
  p.facebookId = "590627345311128";
  p.pushGoogleProjectNo = "82736451920";
  return c;
}

ProductConfig game_skarrow_regular_config() {
  ProductConfig c = quorrelBase();
  ProjectInfo& p = c.projectInfo;
  p.projectName = "Skarrow";
  p.androidId = "com.vemmo.skarrow";
  p.shareUrl = "https://vemmo.games/skarrow";
  p.vemmoId = "s104";
  p.facebookId = "702938456120394";
  p.pushGoogleProjectNo = "538201947366";
  // No daily puzzle to remind of; the rating prompt waits for more games; screens fade through
  // the sky colour the game starts on.
  c.cfg.showRatingAfterTries = 7;
  c.cfg.localNotificationsToSchedule = 0;
  c.visualCfg.screenTransitionColor = "#60B5DF";
  return c;
}

std::string productConfigName(const BuildFlags& flags) {
  return "game_" + flags.gameId + "_" + flags.gameMode + "_config";
}

ProductConfig builtinProductConfig(const BuildFlags& flags) {
  if (flags.gameId == "quorrel" && flags.gameMode == "dotGrid") return game_quorrel_dotGrid_config();
  if (flags.gameId == "skarrow") return game_skarrow_regular_config();
  return game_quorrel_pies_config();
}

ProductConfig loadProductConfig(const BuildFlags& flags, const std::string& resourceDir, std::string* problem) {
  ProductConfig c = builtinProductConfig(flags);

  std::string path = resourceDir + "/config/" + productConfigName(flags) + ".json";
  std::ifstream in(path);
  if (!in) {
    if (problem) *problem = "product settings file missing: " + path;
    return c;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  json j = json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (problem) *problem = "product settings file is not a JSON object: " + path;
    return c;
  }
  applySettings(j, c);
  return c;
}

}  // namespace shell
