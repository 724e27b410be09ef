// Stand-ins for the outside plug-ins that no desktop can reach (the ad network, the analytics
// services, the store's rating dialog). Every call is appended as one JSON line to outbox.jsonl
// in the documents folder: {"plugin": …, "call": …, "args": […]}, what would have been sent.
// Appending never blocks on anything but the local file and never throws; a failed write is
// counted and otherwise ignored, as a fire-and-forget network call would be.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/documents.h"

namespace engine {

class Outbox {
 public:
  static constexpr const char* kFileName = "outbox.jsonl";

  explicit Outbox(const Documents& documents) : documents_(documents) {}

  void append(const std::string& plugin, const std::string& call, nlohmann::json args = nlohmann::json::array());
  size_t failedWrites() const { return failedWrites_; }

  // Every line written so far (malformed lines are skipped). For tests and tools.
  static std::vector<nlohmann::json> readAll(const Documents& documents);

  // A key or token that the call needs but that must never reach a file or a log: it is
  // written as "<secret:N>" (N = its length), so that a reader sees that a value of the right
  // form was handed over, and nothing more.
  static std::string redact(const std::string& secret);

 private:
  const Documents& documents_;
  size_t failedWrites_ = 0;
};

}  // namespace engine
