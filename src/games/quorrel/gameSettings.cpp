#include "games/quorrel/gameSettings.h"

namespace quorrel {

std::string GameSettings::pieceColor(const std::optional<std::string>& type) const {
  if (type) {
    auto it = pieceColors.find(*type);
    if (it != pieceColors.end()) return it->second;
  }
  return "#ffffff";
}

GridObjectKind gridObjectKindOf(std::string_view type) {
  if (type == "rings") return GridObjectKind::Rings;
  if (type == "pies") return GridObjectKind::Pies;
  if (type == "squares") return GridObjectKind::Squares;
  if (type == "dotGrid") return GridObjectKind::DotGrid;
  return GridObjectKind::Other;
}

}  // namespace quorrel
