// Firebase: events by their lower-cased name with value and amount, levels by number.
#include <cctype>

#include "shell/analytics/tracker.h"
#include "shell/utils.h"

namespace shell {

// The flag remembers whether the previous character was white space, so "Level  Up" with two
// spaces gives "level_up". Nothing is trimmed: " a " gives "_a_".
std::string firebaseEventName(const std::string& name) {
  std::string lower = Utils::makeLowercase(name);
  std::string out;
  bool inSpace = false;
  for (char c : lower) {
    // The cast is needed because isspace is undefined for negative values, which bytes of UTF-8
    // text can be where char is signed.
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!inSpace) out += '_';
      inSpace = true;
    } else {
      out += c;
      inSpace = false;
    }
  }
  return out;
}

namespace {

class FirebaseTracker final : public Tracker {
 public:
  using Tracker::Tracker;

  void init() override {
    if (onAndroid()) bridge("FirebaseFuncs", {"init"});
    // iOS: the plug-in is only loaded.
  }

  void trackLevel(double level) override {
    if (onAndroid()) {
      bridge("FirebaseFuncs", {"level", jsonNumber(level)});
    } else {
      plugin(kPlugin, "level", {jsonNumber(level)});
    }
  }

  void trackError(const std::string& text) override {
    if (onAndroid()) {
      bridge("FirebaseFuncs", {"senderror", text});
    } else {
      plugin(kPlugin, "senderror", {text});
    }
  }

  void trackEvent(const EventRecord& r) override {
    // Only the operation changes with trackValue; name, value and amount are sent either way.
    const char* op = r.trackValue.value_or(false) ? "eventvalue" : "event";
    std::string name = firebaseEventName(r.name);
    std::string value = r.value.value_or("General");
    // A record without an amount counts as 1, unlike the GameAnalytics adapter, which sends 0.
    nlohmann::json amount = jsonNumber(r.amount.value_or(1));
    if (onAndroid()) {
      bridge("FirebaseFuncs", {op, name, value, amount});
    } else {
      plugin(kPlugin, op, {name, value, amount});
    }
  }

 private:
  static constexpr const char* kPlugin = "plugin.firebase";
};

}  // namespace

std::unique_ptr<Tracker> makeFirebaseTracker(TrackerContext ctx) { return std::make_unique<FirebaseTracker>(ctx); }

}  // namespace shell
