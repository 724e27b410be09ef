#include "engine/platform/notificationStore.h"

namespace engine {

nlohmann::json NotificationStore::load() const {
  auto text = documents_.read(kFileName);
  if (!text) return nlohmann::json::object();
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return nlohmann::json::object();
  if (!j.contains("pending") || !j["pending"].is_array()) j["pending"] = nlohmann::json::array();
  return j;
}

void NotificationStore::save(const nlohmann::json& all) const {
  documents_.writeAtomic(kFileName, all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

void NotificationStore::cancelAll() {
  nlohmann::json all = load();
  all["pending"] = nlohmann::json::array();
  save(all);
}

nlohmann::json NotificationStore::schedule(double delaySeconds, const nlohmann::json& record) {
  nlohmann::json all = load();
  if (!all.contains("pending")) all["pending"] = nlohmann::json::array();
  int64_t id = all.value("nextId", int64_t{1});
  double now = clock_.wallSeconds();
  nlohmann::json entry = {{"id", id}, {"scheduledAt", now}, {"fireAt", now + delaySeconds}, {"record", record}};
  all["pending"].push_back(entry);
  all["nextId"] = id + 1;
  save(all);
  return entry;
}

std::vector<PendingNotification> NotificationStore::pending() const {
  std::vector<PendingNotification> out;
  nlohmann::json all = load();
  if (!all.contains("pending")) return out;
  for (const auto& e : all["pending"]) {
    if (!e.is_object()) continue;
    PendingNotification n;
    n.id = e.value("id", int64_t{0});
    n.scheduledAt = e.value("scheduledAt", 0.0);
    n.fireAt = e.value("fireAt", 0.0);
    n.record = e.value("record", nlohmann::json::object());
    out.push_back(std::move(n));
  }
  return out;
}

}  // namespace engine
