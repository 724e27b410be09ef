#include "shell/productConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace shell {

namespace {

using nlohmann::json;

// Reads the settings file's fields into the record, and remembers the first field that holds
// the wrong type: a settings file that says something other than it should is not guessed at.
class SettingsReader {
 public:
  explicit SettingsReader(std::string& fault) : fault_(fault) {}

  void text(const json& j, const std::string& where, const char* key, std::string& into) {
    std::optional<std::string> value;
    optionalText(j, where, key, value);
    if (value) into = *value;
  }
  void optionalText(const json& j, const std::string& where, const char* key, std::optional<std::string>& into) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string()) return fail(where + key, "a text");
    into = it->get<std::string>();
  }
  // The member as an object; null when absent or (a fault) not an object.
  const json* object(const json& j, const std::string& where, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_object()) {
      fail(where + key, "an object");
      return nullptr;
    }
    return &*it;
  }

 private:
  void fail(const std::string& field, const char* form) {
    if (fault_.empty()) fault_ = field + " must be " + form;
  }
  std::string& fault_;
};

// Lays the settings file's secrets over the product's public values; `fault` names the first
// field of the wrong type.
void applySettings(const json& j, ProductConfig& c, std::string& fault) {
  SettingsReader read(fault);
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
    read.text(j, "", key, *field);
  }
  read.optionalText(j, "", "defaultSaltBefore", c.cfg.defaultSaltBefore);
  read.optionalText(j, "", "defaultSaltAfter", c.cfg.defaultSaltAfter);
  read.optionalText(j, "", "defaultHashKeyPartOne", c.cfg.defaultHashKeyPartOne);
  read.optionalText(j, "", "defaultHashKeyPartTwo", c.cfg.defaultHashKeyPartTwo);
  auto readTexts = [&read](const json& e, const std::string& where, HashFieldEntry& entry) {
    read.text(e, where, "saltBefore", entry.saltBefore);
    read.text(e, where, "saltAfter", entry.saltAfter);
    read.text(e, where, "hashKeyPartOne", entry.hashKeyPartOne);
    read.text(e, where, "hashKeyPartTwo", entry.hashKeyPartTwo);
  };
  if (const json* e = read.object(j, "", "builtinHashDefaults"))
    readTexts(*e, "builtinHashDefaults.", c.builtinHash.defaults);
  if (const json* e = read.object(j, "", "builtinHashScoreScore")) {
    readTexts(*e, "builtinHashScoreScore.", c.builtinHash.scoreScore);
  }
  if (const json* table = read.object(j, "", "fieldsToHash"); table && c.cfg.fieldsToHash) {
    for (auto& [key, entry] : *c.cfg.fieldsToHash) {
      if (const json* e = read.object(*table, "fieldsToHash.", key.c_str()))
        readTexts(*e, "fieldsToHash." + key + ".", entry);
    }
  }
}

// An entry's own text, else the product's default, else the built-in default. An empty text
// counts as not given.
std::string pick(const std::string& own, const std::optional<std::string>& productDefault, const std::string& builtin) {
  if (!own.empty()) return own;
  if (productDefault && !productDefault->empty()) return *productDefault;
  return builtin;
}

// Names the first text an active guarded field lacks; empty when none lacks one.
std::string missingIntegrityText(const ProductConfig& c) {
  for (const auto& [key, e] : guardedFieldTable(c)) {
    if (!e.isActive) continue;
    for (auto [name, text] :
         std::initializer_list<std::pair<const char*, const std::string*>>{{"saltBefore", &e.saltBefore},
                                                                           {"saltAfter", &e.saltAfter},
                                                                           {"hashKeyPartOne", &e.hashKeyPartOne},
                                                                           {"hashKeyPartTwo", &e.hashKeyPartTwo}}) {
      if (text->empty()) return "no " + std::string(name) + " for the guarded field " + key;
    }
  }
  return {};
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

std::map<std::string, HashFieldEntry> guardedFieldTable(const ProductConfig& product) {
  const Cfg& cfg = product.cfg;
  const HashFieldEntry& builtin = product.builtinHash.defaults;
  std::map<std::string, HashFieldEntry> table =
      cfg.fieldsToHash ? *cfg.fieldsToHash
                       : std::map<std::string, HashFieldEntry>{{"score_score", product.builtinHash.scoreScore}};
  for (auto& [key, e] : table) {
    e.saltBefore = pick(e.saltBefore, cfg.defaultSaltBefore, builtin.saltBefore);
    e.saltAfter = pick(e.saltAfter, cfg.defaultSaltAfter, builtin.saltAfter);
    e.hashKeyPartOne = pick(e.hashKeyPartOne, cfg.defaultHashKeyPartOne, builtin.hashKeyPartOne);
    e.hashKeyPartTwo = pick(e.hashKeyPartTwo, cfg.defaultHashKeyPartTwo, builtin.hashKeyPartTwo);
  }
  return table;
}

ProductConfig loadProductConfig(const BuildFlags& flags, const std::string& resourceDir, std::string* problem) {
  ProductConfig c = builtinProductConfig(flags);
  std::string fault;
  auto report = [&](const std::string& path, const std::string& what) {
    if (problem) *problem = "cannot use the product settings file " + path + ": " + what;
  };

  std::string path = resourceDir + "/config/" + productConfigName(flags) + ".json";
  std::ifstream in(path);
  if (!in) {
    if (problem) *problem = "product settings file missing: " + path;
    return c;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  json j;
  try {
    j = json::parse(ss.str());
  } catch (const json::exception& e) {
    // The parser's message names the place ("syntax error while parsing value - ... at line 2, column 5").
    report(path, std::string("not JSON (") + e.what() + ")");
    return c;
  }
  if (!j.is_object()) {
    report(path, std::string("not a JSON object (it holds ") + (j.is_array() ? "an array" : j.type_name()) + ")");
    return c;
  }
  ProductConfig read = c;
  applySettings(j, read, fault);
  if (fault.empty()) fault = missingIntegrityText(read);
  if (!fault.empty()) {
    report(path, fault);
    return c;
  }
  return read;
}

}  // namespace shell
