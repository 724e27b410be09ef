// The English texts, by key.
#pragma once

#include <map>
#include <string>

namespace shell::localizations {

const std::map<std::string, std::string>& en();

}  // namespace shell::localizations
