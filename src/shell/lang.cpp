/*
 * Collects the tables of the configured languages at construction, then looks keys up in the
 * current one, falling back to the key itself.
 */
#include "shell/lang.h"

#include "shell/localizations/en.h"
#include "shell/utils.h"

namespace shell {

const std::map<std::string, const Language::Table& (*)()>& Language::tableModules() {
  static const std::map<std::string, const Table& (*)()> modules = {{"en", &localizations::en}};
  return modules;
}

Language::Language(const Cfg& cfg, Utils& utils) : utils_(utils) {
  languageList_ = cfg.activeLanguages ? *cfg.activeLanguages : std::vector<std::string>{"en"};
  // An empty list gives an empty code; no table matches it, so get returns the keys themselves.
  defaultLanguage_ = languageList_.empty() ? std::string() : languageList_.front();
  language_ = defaultLanguage_;
  for (const auto& code : languageList_) {
    auto it = tableModules().find(code);
    if (it == tableModules().end()) {
      utils_.log("language", "no table for", code);
      // The code stays in languageList_, so getList still reports it although set will refuse it.
      continue;
    }
    // Kept by address, not copied, so the table must live as long as this object.
    languages_[code] = &it->second();
  }
}

std::string Language::get(const std::optional<std::string>& key) const {
  if (!key) return " ";
  std::string text = *key;
  auto table = languages_.find(language_);
  if (table != languages_.end()) {
    auto it = table->second->find(*key);
    if (it != table->second->end()) text = it->second;
  }
  if (text == *key) utils_.log("language", "Textkey missing!", *key);
  return text;
}

void Language::set(const std::optional<std::string>& code) {
  if (!code || !languages_.count(*code) || *code == language_) return;
  language_ = *code;
}

}  // namespace shell
