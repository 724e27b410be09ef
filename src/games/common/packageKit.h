// What every game package is built from: the base of its modules, the table that makes them by
// name, the frame, the mode records and the mode manager, and the event dispatcher's fixed order.
// Each package instantiates these with its own board, settings and mode records, under its own
// module names; all of it reaches the shell only through the game host.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "shell/gameApi/gameHost.h"
#include "shell/gameApi/gameInterfaces.h"

namespace games {

// A package whose table lacks a module another one needs, or a module that uses a reference
// before the package is linked, is built wrong: it stops at once, naming the module.
[[noreturn]] inline void missingModule(const char* name) {
  std::fprintf(stderr, "game package: no module \"%s\"\n", name);
  std::abort();
}
[[noreturn]] inline void unlinkedModule(const char* name) {
  std::fprintf(stderr, "game package: module \"%s\" used before the package was linked\n", name);
  std::abort();
}

// A module of the package by its declared name, made on its first request.
template <typename T>
T& packageModule(shell::GameHost& host) {
  auto module = std::dynamic_pointer_cast<T>(host.module(T::kName));
  if (!module) missingModule(T::kName);
  return *module;
}

// A module's reference to another module of its package, resolved once by the owner's link()
// when the whole package is made (the modules refer to each other in circles, so a constructor
// cannot take them).
template <typename T>
class ModuleRef {
 public:
  T& operator*() const { return *get(); }
  T* operator->() const { return get(); }
  void bind(shell::GameHost& host) { module_ = &packageModule<T>(host); }

 private:
  // Used before its owner was linked (from a constructor): a fault of the package's code.
  T* get() const {
    if (!module_) unlinkedModule(T::kName);
    return module_;
  }
  T* module_ = nullptr;
};

// What a module that refers to others offers: link() resolves its references; it is called once,
// when every module of the package is made.
class Linked {
 public:
  virtual ~Linked() = default;
  virtual void link() {}
};

// Base of every module of a package: keeps the host; link() resolves the module's references.
class PackageModule : public shell::GameModule, public Linked {
 public:
  explicit PackageModule(shell::GameHost& host) : host_(host) {}
  shell::GameHost& host() const { return host_; }

 protected:
  template <typename... T>
  void resolve(ModuleRef<T>&... refs) {
    (refs.bind(host_), ...);
  }
  shell::GameHost& host_;
};

// Makes one module; modules that need nothing of the shell are made without the host.
using ModuleMaker = std::function<std::shared_ptr<shell::GameModule>(shell::GameHost&)>;

template <typename T>
std::pair<const std::string, ModuleMaker> entry() {
  return {T::kName, [](shell::GameHost& host) -> std::shared_ptr<shell::GameModule> {
            if constexpr (std::is_constructible_v<T, shell::GameHost&>) return std::make_shared<T>(host);
            else return std::make_shared<T>();
          }};
}

// A package's modules by name. The frame loads the whole package as soon as it is made, so
// that the modules it loads can already find it.
template <typename Frame>
class ModuleTable {
 public:
  ModuleTable(std::initializer_list<std::pair<const std::string, ModuleMaker>> makers) : makers_(makers) {}

  std::shared_ptr<shell::GameModule> make(const std::string& name, shell::GameHost& host) const {
    auto it = makers_.find(name);
    if (it == makers_.end()) return nullptr;
    auto module = it->second(host);
    if (auto frame = std::dynamic_pointer_cast<Frame>(module)) {
      frame->load();
      frame->linkModules();
    }
    return module;
  }

 private:
  std::map<std::string, ModuleMaker> makers_;
};

// Adds a package to a program's game packages under its folder name.
template <typename Frame>
void addPackage(shell::GamePackages& packages, const std::string& folder, ModuleTable<Frame> table) {
  auto shared = std::make_shared<const ModuleTable<Frame>>(std::move(table));
  packages.add(folder, [shared](const std::string& name, shell::GameHost& host) { return shared->make(name, host); });
}

// The game frame `gameMain`: keeps the current board of type Board.
template <typename Board>
class Frame : public shell::GameFrame {
 public:
  static constexpr const char* kName = "gameMain";
  explicit Frame(shell::GameHost& host) : host_(host) {}

  // Loads every module of the package in the package's order; the module table calls it right
  // after construction, and then links the modules it loaded.
  virtual void load() = 0;
  void linkModules() {
    for (const auto& module : loaded_)
      if (auto* linked = dynamic_cast<Linked*>(module.get())) linked->link();
    link();
  }
  // The frame's own references, resolved after the modules'.
  virtual void link() {}
  shell::BoardPtr getCurrentBoard() override { return current_; }
  const std::shared_ptr<Board>& currentBoard() const { return current_; }

 protected:
  // Makes the named modules in this order (a name the package does not have is skipped).
  void include(std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (auto module = host_.module(name)) loaded_.push_back(std::move(module));
  }
  shell::GameHost& host_;
  std::shared_ptr<Board> current_;

 private:
  std::vector<std::shared_ptr<shell::GameModule>> loaded_;
};

// The mode records `gameModes`: each field a record names is written over the settings.
template <typename Record>
class ModeTable : public shell::GameModule {
 public:
  static constexpr const char* kName = "gameModes";
  // The record of a mode, or null for a name without one.
  const Record* find(const std::string& mode) const {
    auto it = modes.find(mode);
    return it == modes.end() ? nullptr : &it->second;
  }
  std::map<std::string, Record> modes;
};

// `gameModeManager`: applies a mode by laying its record over the loaded settings.
template <typename SettingsModule, typename Modes>
class ModeManager : public PackageModule {
 public:
  static constexpr const char* kName = "gameModeManager";
  // The settings and the mode records are made before the mode manager.
  explicit ModeManager(shell::GameHost& host)
      : PackageModule(host), modes_(packageModule<Modes>(host)), settings_(packageModule<SettingsModule>(host)) {}

  // Records the mode (absent = "regular") and lays its record over the loaded settings. A second
  // call keeps the fields of the first mode that the second does not name.
  void set(const std::optional<std::string>& mode) {
    mode_ = mode.value_or("regular");
    if (const auto* record = modes_.find(mode_)) record->applyTo(settings_.settings);
  }
  const std::string& get() const { return mode_; }

 private:
  const Modes& modes_;
  SettingsModule& settings_;
  std::string mode_ = "regular";
};

// The game event dispatcher `gameEvent`. Every event is logged, counted in the data store and in
// the session, turned into the game's own effects and then, where the game says so, reported to
// analytics and made a checkpoint of the data file (at the end of the next frame: the frame of a
// won or lost level is busy enough), in that order. `Extra` is what the game's
// effects read of the record the shell hands on.
template <typename Board, typename Extra = shell::ScreenParams>
class EventDispatcher : public shell::GameEventDispatcher, public Linked {
 public:
  static constexpr const char* kName = "gameEvent";
  explicit EventDispatcher(shell::GameHost& host) : host_(host) {}

  void dispatch(const std::string& name, const shell::BoardPtr& board = nullptr,
                const shell::ScreenParams* extra = nullptr) override {
    dispatchGame(name, dynamic_cast<Board*>(board.get()), extraOf(extra));
  }

  void dispatchGame(const std::string& name, Board* board, const Extra* extra = nullptr) {
    host_.log("gameEvent", name);
    auto& data = host_.data();
    if (isFrequent(name)) {
      // Such events come many a second: the counter changes without a write of the data file.
      data.incrementWithoutWrite("gameEvent", name);
    } else {
      data.increment("gameEvent", name);
    }
    host_.incrementSessionData("gameEvent", name);
    ownEffects(name, board, extra);
    if (isReported(name))
      host_.analytics().trackEvent(
          {.category = "gameEvent", .name = name, .token = shell::GameHost::makeLowercase("game_" + name)});
    if (isCheckpoint(name)) host_.data().checkpointSoon();
  }

 protected:
  virtual const Extra* extraOf(const shell::ScreenParams* params) const = 0;
  virtual void ownEffects(const std::string& name, Board* board, const Extra* extra) = 0;
  // Reported to analytics.
  virtual bool isReported(const std::string& name) const = 0;
  // A moment after which the data file must be on the disk (a level won or lost).
  virtual bool isCheckpoint(const std::string& name) const = 0;
  virtual bool isFrequent(const std::string&) const { return false; }

  shell::GameHost& host_;
};

}  // namespace games
