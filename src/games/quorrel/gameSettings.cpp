#include "games/quorrel/gameSettings.h"

namespace quorrel {

std::string GameSettings::pieceColor(const std::optional<std::string>& type) const {
  if (type) {
    auto it = pieceColors.find(*type);
    if (it != pieceColors.end()) return it->second;
  }
  return "#ffffff";
}

}  // namespace quorrel
