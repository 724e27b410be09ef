/*
 * Maps a configured service name to its adapter and answers the platform question on which
 * adapters choose between bridge and plug-in.
 */
#include "shell/analytics/tracker.h"

#include "shell/utils.h"

namespace shell {

bool Tracker::onAndroid() const { return ctx_.utils.isAndroid(); }

// Names match exactly, case included: "Firebase" gives null, so callers must check the result.
std::unique_ptr<Tracker> createTracker(const std::string& name, TrackerContext ctx) {
  if (name == "gameanalytics") return makeGameAnalyticsTracker(ctx);
  if (name == "firebase") return makeFirebaseTracker(ctx);
  if (name == "applovin") return makeApplovinTracker(ctx);
  if (name == "facebook") return makeFacebookTracker(ctx);
  if (name == "appsflyer") return makeAppsflyerTracker(ctx);
  if (name == "print") return makePrintTracker(ctx);
  return nullptr;
}

}  // namespace shell
