// Helpers for the services tests: apps in the simulator or as a device, the outbox's lines, and
// a scoped time zone.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/outbox.h"
#include "support/scopedTimeZone.h"
#include "support/testApp.h"

namespace services_test {

using Json = nlohmann::json;

inline testing_support::TestAppOptions deviceOptions(const std::string& platform = "Linux") {
  testing_support::TestAppOptions o;
  o.runtime.device = true;
  o.runtime.platformName = platform;
  return o;
}

inline std::vector<Json> outbox(testing_support::TestApp& app) {
  return engine::Outbox::readAll(app.runtime().documents());
}

// The outbox lines written after `from` lines, optionally only those of one plug-in.
inline std::vector<Json> outboxSince(testing_support::TestApp& app, size_t from,
                                     const std::optional<std::string>& plugin = std::nullopt) {
  std::vector<Json> all = outbox(app), out;
  for (size_t i = from; i < all.size(); ++i) {
    if (!plugin || all[i]["plugin"] == *plugin) out.push_back(all[i]);
  }
  return out;
}

inline bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

using testing_support::ScopedTimeZone;

}  // namespace services_test
