#include "engine/platform/outbox.h"

#include <fstream>
#include <sstream>

namespace engine {

void Outbox::append(const std::string& plugin, const std::string& call, nlohmann::json args) {
  if (!args.is_array()) args = nlohmann::json::array({std::move(args)});
  nlohmann::json line = {{"plugin", plugin}, {"call", call}, {"args", std::move(args)}};
  // Invalid UTF-8 in a text is replaced rather than thrown about.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::ofstream out(documents_.path(kFileName), std::ios::binary | std::ios::app);
  if (!out) {
    ++failedWrites_;
    return;
  }
  out << text << '\n';
  out.flush();
  if (!out) ++failedWrites_;
}

std::vector<nlohmann::json> Outbox::readAll(const Documents& documents) {
  std::vector<nlohmann::json> lines;
  auto text = documents.read(kFileName);
  if (!text) return lines;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) lines.push_back(std::move(j));
  }
  return lines;
}

std::string Outbox::redact(const std::string& secret) { return "<secret:" + std::to_string(secret.size()) + ">"; }

}  // namespace engine
