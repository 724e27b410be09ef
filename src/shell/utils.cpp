#include "shell/utils.h"

#include <utf8proc.h>

#include <cstdio>
#include <set>

namespace shell {

Utils::Utils(const BuildFlags& flags, engine::Clock& clock, engine::Random& random,
             const engine::Environment& environment)
    : flags_(flags), clock_(clock), random_(random), environment_(environment) {
  printNow = [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  };
  print = printNow;
  // The running seed: a random whole number from 1 to now, drawn once.
  int64_t now = clock_.wallSecondsWhole();
  runningSeed_ = random_.range(1, now < 1 ? 1 : now);
}

void Utils::emit(const std::vector<std::string>& parts) {
  if (channelPasses(parts.front())) {
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) line += '\t';
      line += parts[i];
    }
    line += '\n';
    if (print) print(line);
  }
  if (addDebugLine) addDebugLine(parts);
}

void Utils::setLogFilter(std::initializer_list<std::string> channels) {
  setLogFilter(std::vector<std::string>(channels));
}

void Utils::setLogFilter(const std::vector<std::string>& channels) {
  if (channels.empty()) {
    filter_.reset();
    return;
  }
  if (!filter_) filter_.emplace();
  for (const auto& c : channels) filter_->insert(c);
}

bool Utils::channelPasses(std::string_view channel) const {
  return !filter_ || filter_->find(channel) != filter_->end();
}

namespace {
void dumpInto(const Value& v, int depth, std::set<Table*>& met, std::string& out) {
  if (!v.isTable()) {
    out += v.typeName();
    out += " \"" + v.toText() + "\"\n";
    return;
  }
  Table* t = v.table().get();
  if (met.count(t)) {
    out += " -- " + v.toText() + "\n";
    return;
  }
  met.insert(t);
  out += v.toText() + " = {\n";
  for (const auto& [key, value] : t->entries) {
    out += std::string(depth + 1, '\t') + "[" + key.toText() + "] => ";
    dumpInto(value, depth + 1, met, out);
  }
  out += std::string(depth, '\t') + "},\n";
}
}  // namespace

std::string Utils::dumpText(const Value& value) {
  std::string out;
  std::set<Table*> met;
  dumpInto(value, 0, met, out);
  return out;
}

void Utils::print_r(const Value& value) {
  if (isRelaseBuild()) return;
  if (print) print(dumpText(value));
}

bool Utils::isAndroid() const { return environment_.platformName == "Android"; }
bool Utils::isSimulator() const { return environment_.isSimulator(); }

std::string Utils::makeLowercase(const std::optional<std::string>& value) {
  if (!value) return " ";
  // Lower every code point by the Unicode lower-case mapping; a byte that is not valid UTF-8
  // is kept as it is (ASCII letters lowered).
  std::string out;
  out.reserve(value->size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(value->data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(value->size());
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t len = utf8proc_iterate(p, left, &cp);
    if (len <= 0) {
      char c = static_cast<char>(*p);
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      ++p, --left;
      continue;
    }
    utf8proc_uint8_t buf[4];
    utf8proc_ssize_t w = utf8proc_encode_char(utf8proc_tolower(cp), buf);
    out.append(reinterpret_cast<char*>(buf), static_cast<size_t>(w));
    p += len;
    left -= len;
  }
  return out;
}

Value Utils::tableCopy(const Value& value) {
  std::map<Table*, TablePtr> copies;
  return tableCopy(value, copies);
}

Value Utils::tableCopy(const Value& value, std::map<Table*, TablePtr>& copies) {
  if (!value.isTable()) return value;
  Table* source = value.table().get();
  if (auto it = copies.find(source); it != copies.end()) return it->second;
  auto copy = Table::make();
  copy->behaviour = source->behaviour;
  copies[source] = copy;  // before the entries, so a table holding itself ends here
  for (const auto& [k, v] : source->entries) {
    copy->entries[tableCopy(k, copies)] = tableCopy(v, copies);
  }
  return copy;
}

std::vector<size_t> Utils::shuffleDraws(size_t count, std::optional<int64_t> seed) {
  std::vector<size_t> draws;
  beginShuffle(seed);
  for (size_t i = count; i >= 2; --i) draws.push_back(static_cast<size_t>(random_.range(1, static_cast<int64_t>(i))));
  endShuffle();
  return draws;
}

void Utils::beginShuffle(std::optional<int64_t> seed) {
  int64_t chosen = seed ? *seed : runningSeed_;
  runningSeed_ += random_.range(1, 100);
  random_.reseed(static_cast<uint64_t>(chosen));
}

void Utils::endShuffle() { random_.reseed(static_cast<uint64_t>(clock_.wallSecondsWhole())); }

}  // namespace shell
