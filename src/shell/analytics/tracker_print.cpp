// Development output: every report as log lines on the channel "analytics".
#include "shell/analytics/tracker.h"
#include "shell/utils.h"

namespace shell {

namespace {

// There is no platform branch here: output goes through the shell's log on Android and elsewhere
// alike, and the service bridge is not used.
class PrintTracker final : public Tracker {
 public:
  using Tracker::Tracker;
  void init() override { ctx_.utils.log("analytics", "init"); }
  void trackLevel(double) override { ctx_.utils.log("analytics", "level"); }
  void trackError(const std::string& text) override { ctx_.utils.log("analytics", "error", text); }
  void trackEvent(const EventRecord& r) override {
    ctx_.utils.log("analytics", "event");
    // The table holds the name and whichever optional fields are present. Presence is what counts,
    // so a trackValue of false is still printed, while a record with only a name prints a single
    // field.
    auto t = Table::make();
    if (r.category) (*t)["category"] = *r.category;
    (*t)["name"] = r.name;
    if (r.amount) (*t)["amount"] = *r.amount;
    if (r.value) (*t)["value"] = *r.value;
    if (r.eventtype) (*t)["eventtype"] = *r.eventtype;
    if (r.trackValue) (*t)["trackValue"] = *r.trackValue;
    if (r.token) (*t)["token"] = *r.token;
    if (r.forceReport) (*t)["forceReport"] = *r.forceReport;
    ctx_.utils.print_r(Value(t));
  }
};

}  // namespace

std::unique_ptr<Tracker> makePrintTracker(TrackerContext ctx) { return std::make_unique<PrintTracker>(ctx); }

}  // namespace shell
