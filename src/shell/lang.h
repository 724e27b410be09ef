// Localisation: the tables of the product's languages, loaded at start-up, and the text of a key
// in the current language. A key without a text shows as itself and is logged.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/productConfig.h"

namespace shell {

class Utils;

class Language {
 public:
  using Table = std::map<std::string, std::string>;

  // Loads the table of every code in the product's language list (default {"en"}), in order.
  Language(const Cfg& cfg, Utils& utils);

  // The text of the key; the key itself when there is none (logged); " " without a key.
  std::string get(const std::optional<std::string>& key) const;
  // Switches to a loaded language other than the current one; anything else is ignored.
  void set(const std::optional<std::string>& code);
  const std::vector<std::string>& getList() const { return languageList_; }
  void init() { set("en"); }

  const std::string& language() const { return language_; }
  const std::string& defaultLanguage() const { return defaultLanguage_; }

  // The table modules this build carries, by language code.
  static const std::map<std::string, const Table& (*)()>& tableModules();

 private:
  Utils& utils_;
  std::vector<std::string> languageList_;
  std::string defaultLanguage_;
  std::string language_;
  std::map<std::string, const Table*> languages_;
};

}  // namespace shell
