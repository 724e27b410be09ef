// The development provider of the simulator: a load succeeds 2,001-4,000 ms later, and a shown
// video is a full-screen fake with a progress curtain and a countdown badge that turns into a
// close "X" at 4 s. It ends on the "X" (skipped), on a tap anywhere else (clicked) or by itself
// at 5 s (watched); only the first ending counts.
#pragma once

#include <map>
#include <string>

#include "engine/anim/clock.h"
#include "engine/anim/scheduler.h"
#include "engine/display/displayObject.h"
#include "engine/platform/random.h"
#include "shell/ads/adProvider.h"
#include "shell/tntManager.h"
#include "shell/utils.h"
#include "shell/ux/uxUtils.h"
#include "shell/ux/visualUtils.h"

namespace shell {

class AdManager;

class ProviderTestads final : public AdProvider {
 public:
  static constexpr const char* kName = "testAds";
  static constexpr double kVideoMs = 5000;
  static constexpr double kCountdownStepMs = 1000;

  // `random` draws the load delay, `clock` and `scheduler` run the curtain tween (a plain engine
  // tween); the video's texts are measured as `visualUtils` measures them; `ads` receives the
  // outcomes.
  ProviderTestads(Utils& utils, engine::Clock& clock, engine::Scheduler& scheduler, engine::Random& random,
                  TntManager& tnt, UxUtils& uxUtils, const VisualUtils& visualUtils, AdManager& ads)
      : utils_(utils),
        clock_(clock),
        scheduler_(scheduler),
        random_(random),
        tnt_(tnt),
        uxUtils_(uxUtils),
        visualUtils_(visualUtils),
        ads_(ads) {}
  ~ProviderTestads() override;

  void init() override;
  void load(const std::string& adKind, const std::string& placement) override;
  bool isLoaded(const std::string& adKind, const std::string& placement) override;
  void show(const std::string& adKind, const std::string& placement) override;

  // Development hook: marks a kind loaded at once (no network, no wait).
  void setLoaded(const std::string& adKind, bool loaded) { loaded_[adKind] = loaded; }
  const engine::DisplayObjectPtr& video() const { return video_; }
  const engine::DisplayObjectPtr& badge() const { return badge_; }

 private:
  void end(const std::string& adKind, const std::string& placement, const std::string& reason,
           const std::string& status);

  Utils& utils_;
  engine::Clock& clock_;
  engine::Scheduler& scheduler_;
  engine::Random& random_;
  TntManager& tnt_;
  UxUtils& uxUtils_;
  const VisualUtils& visualUtils_;
  AdManager& ads_;
  std::map<std::string, bool> loaded_;
  engine::DisplayObjectPtr video_, badge_, badgeText_;
  TimerRecordPtr countdownTimer_, closeTimer_;
  bool ended_ = true;
  bool closable_ = false;
  int countdown_ = 3;
};

}  // namespace shell
