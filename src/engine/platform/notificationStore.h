// Local notifications as a device keeps them: a store of pending notifications of this app,
// kept as a JSON file in the documents folder. The desktop simulator does not use it (the
// reminders put a do-nothing substitute in its place there).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/clock.h"
#include "engine/platform/documents.h"

namespace engine {

struct PendingNotification {
  int64_t id = 0;
  double scheduledAt = 0;  // wall seconds when it was scheduled
  double fireAt = 0;       // wall seconds when it is due
  nlohmann::json record;   // alert, badge, sound, ...
};

class NotificationFacility {
 public:
  virtual ~NotificationFacility() = default;
  // Cancels every pending notification of the app.
  virtual void cancelAll() = 0;
  // Schedules one `delaySeconds` from now; returns the record as stored (empty when nothing
  // is kept).
  virtual nlohmann::json schedule(double delaySeconds, const nlohmann::json& record) = 0;
};

class NotificationStore final : public NotificationFacility {
 public:
  static constexpr const char* kFileName = "notifications.json";

  NotificationStore(const Documents& documents, const Clock& clock) : documents_(documents), clock_(clock) {}

  void cancelAll() override;
  nlohmann::json schedule(double delaySeconds, const nlohmann::json& record) override;
  // The pending notifications in order of scheduling; an unreadable file counts as none.
  std::vector<PendingNotification> pending() const;

 private:
  nlohmann::json load() const;
  void save(const nlohmann::json& all) const;

  const Documents& documents_;
  const Clock& clock_;
};

// The simulator's substitute: scheduling returns an empty record, cancelling does nothing.
class NoNotifications final : public NotificationFacility {
 public:
  void cancelAll() override {}
  nlohmann::json schedule(double, const nlohmann::json&) override { return nlohmann::json::object(); }
};

}  // namespace engine
