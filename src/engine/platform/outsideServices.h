// The analytics services and the store's rating dialog, as the shell calls them. On a phone these
// are native plug-ins; here the outbox versions write each call to the outbox and expect nothing
// back. Callers pass secrets already redacted (see Outbox::redact).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/outbox.h"

namespace engine {

// A call on a named plug-in: the Android bridge ("PluginsVemmo", function, [operation, args…])
// or one service's own plug-in (plug-in name, function, [args…]). Results are ignored.
class AnalyticsBridge {
 public:
  virtual ~AnalyticsBridge() = default;
  virtual void call(const std::string& plugin, const std::string& function, nlohmann::json args) = 0;
};

class OutboxAnalyticsBridge final : public AnalyticsBridge {
 public:
  explicit OutboxAnalyticsBridge(Outbox& outbox) : outbox_(outbox) {}
  void call(const std::string& plugin, const std::string& function, nlohmann::json args) override {
    outbox_.append(plugin, function, std::move(args));
  }

 private:
  Outbox& outbox_;
};

// The platform's rate-this-app dialog.
class RatingDialog {
 public:
  virtual ~RatingDialog() = default;
  virtual void show(const std::string& iOSAppId, const std::vector<std::string>& androidStores) = 0;
};

class OutboxRatingDialog final : public RatingDialog {
 public:
  static constexpr const char* kPluginName = "native.rateApp";
  explicit OutboxRatingDialog(Outbox& outbox) : outbox_(outbox) {}
  void show(const std::string& iOSAppId, const std::vector<std::string>& androidStores) override {
    outbox_.append(kPluginName, "showPopup",
                   nlohmann::json::array({{{"iOSAppId", iOSAppId}, {"supportedAndroidStores", androidStores}}}));
  }

 private:
  Outbox& outbox_;
};

}  // namespace engine
