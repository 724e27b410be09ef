// The tables as files: one JSON document of both (read back by fromJson) and the CSV files of
// the flying rows, the deaths and the puzzle rows.
#include <string>

#include "report.h"
#include "text.h"

namespace balance {

namespace {

nlohmann::json summaryJson(const Summary& s) {
  return {{"runs", s.runs},
          {"deaths", s.deaths},
          {"blocks", s.blocks},
          {"deathRate", s.deathRate},
          {"deathLow", s.deathLow},
          {"deathHigh", s.deathHigh},
          {"medianSeconds", s.medianSeconds},
          {"minBlocks", s.minBlocks},
          {"medianBlocks", s.medianBlocks},
          {"maxBlocks", s.maxBlocks},
          {"medianScore", s.medianScore}};
}

Summary summaryFrom(const nlohmann::json& j) {
  Summary s;
  s.runs = j.value("runs", 0);
  s.deaths = j.value("deaths", 0);
  s.blocks = j.value("blocks", 0);
  s.deathRate = j.value("deathRate", 0.0);
  s.deathLow = j.value("deathLow", 0.0);
  s.deathHigh = j.value("deathHigh", 0.0);
  s.medianSeconds = j.value("medianSeconds", 0.0);
  s.minBlocks = j.value("minBlocks", 0);
  s.medianBlocks = j.value("medianBlocks", 0);
  s.maxBlocks = j.value("maxBlocks", 0);
  s.medianScore = j.value("medianScore", 0.0);
  return s;
}

nlohmann::json puzzleJson(const PuzzleSummary& s) {
  return {{"runs", s.runs},
          {"wins", s.wins},
          {"winRate", s.winRate()},
          {"winLow", s.winLow},
          {"winHigh", s.winHigh},
          {"meanScore", s.meanScore},
          {"scoreLow", s.scoreLow},
          {"scoreHigh", s.scoreHigh},
          {"medianRounds", s.medianRounds},
          {"medianScore", s.medianScore}};
}

PuzzleSummary puzzleFrom(const nlohmann::json& j) {
  PuzzleSummary s;
  s.runs = j.value("runs", 0);
  s.wins = j.value("wins", 0);
  s.winLow = j.value("winLow", 0.0);
  s.winHigh = j.value("winHigh", 0.0);
  s.meanScore = j.value("meanScore", 0.0);
  s.scoreLow = j.value("scoreLow", 0.0);
  s.scoreHigh = j.value("scoreHigh", 0.0);
  s.medianRounds = j.value("medianRounds", 0.0);
  s.medianScore = j.value("medianScore", 0.0);
  return s;
}

std::string csvText(std::string text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

nlohmann::json toJson(const std::vector<FlyingRow>& flying, const std::vector<PuzzleRow>& puzzle) {
  nlohmann::json doc = {{"flying", nlohmann::json::array()}, {"puzzle", nlohmann::json::array()}};
  for (const auto& r : flying) {
    nlohmann::json row = {{"file", r.file}, {"tutorial", r.tutorial}, {"deaths", nlohmann::json::array()}};
    for (Flyer f : kFlyers)
      if (r.of(f).runs) row["players"][flyerName(f)] = summaryJson(r.of(f));
    for (const auto& d : r.deaths)
      row["deaths"].push_back({{"player", d.flyer},
                               {"seed", d.seed},
                               {"block", d.block},
                               {"file", d.file},
                               {"obstacle", d.obstacle},
                               {"x", d.x},
                               {"y", d.y},
                               {"vx", d.vx},
                               {"vy", d.vy},
                               {"planeX", d.planeX},
                               {"planeY", d.planeY},
                               {"seconds", d.seconds},
                               {"picture", d.picture}});
    doc["flying"].push_back(row);
  }
  for (const auto& r : puzzle) {
    nlohmann::json row = {{"product", r.product}, {"daily", r.daily}, {"id", r.id}, {"target", r.target}};
    if (r.greedy.runs) row["greedy"] = puzzleJson(r.greedy);
    if (r.random.runs) row["random"] = puzzleJson(r.random);
    if (r.twoPly.runs) {
      row["2-ply"] = puzzleJson(r.twoPly);
      row["2-ply"]["scores"] = r.twoPlyScores;
    }
    doc["puzzle"].push_back(row);
  }
  return doc;
}

void fromJson(const nlohmann::json& doc, std::vector<FlyingRow>& flying, std::vector<PuzzleRow>& puzzle) {
  for (const auto& j : doc.value("flying", nlohmann::json::array())) {
    FlyingRow r;
    r.file = j.value("file", "");
    r.tutorial = j.value("tutorial", false);
    if (j.contains("players"))
      for (const auto& [name, s] : j["players"].items())
        if (auto f = flyerNamed(name)) r.of(*f) = summaryFrom(s);
    for (const auto& d : j.value("deaths", nlohmann::json::array())) {
      Death death;
      death.flyer = d.value("player", "");
      death.seed = d.value("seed", uint64_t{0});
      death.block = d.value("block", 0);
      death.file = d.value("file", "");
      death.obstacle = d.value("obstacle", "");
      death.x = d.value("x", 0.0), death.y = d.value("y", 0.0);
      death.vx = d.value("vx", 0.0), death.vy = d.value("vy", 0.0);
      death.planeX = d.value("planeX", 0.0), death.planeY = d.value("planeY", 0.0);
      death.seconds = d.value("seconds", 0.0);
      death.picture = d.value("picture", "");
      r.deaths.push_back(death);
    }
    flying.push_back(r);
  }
  for (const auto& j : doc.value("puzzle", nlohmann::json::array())) {
    PuzzleRow r;
    r.product = j.value("product", "");
    r.daily = j.value("daily", false);
    r.id = j.value("id", 0);
    r.target = j.value("target", 0.0);
    if (j.contains("greedy")) r.greedy = puzzleFrom(j["greedy"]);
    if (j.contains("random")) r.random = puzzleFrom(j["random"]);
    if (j.contains("2-ply")) {
      r.twoPly = puzzleFrom(j["2-ply"]);
      r.twoPlyScores = j["2-ply"].value("scores", std::vector<double>{});
    }
    puzzle.push_back(r);
  }
}

std::string flyingCsv(const std::vector<FlyingRow>& rows) {
  std::string text = "file,tutorial,player,runs,deaths,blocks,deathRate,deathLow,deathHigh,medianSeconds\n";
  for (const auto& r : rows)
    for (Flyer f : kFlyers) {
      const Summary& s = r.of(f);
      if (!s.runs) continue;
      text += format("%s,%d,%s,%d,%d,%d,%.4f,%.4f,%.4f,%.2f\n", csvText(r.file).c_str(), r.tutorial ? 1 : 0,
                     flyerName(f), s.runs, s.deaths, s.blocks, s.deathRate, s.deathLow, s.deathHigh, s.medianSeconds);
    }
  return text;
}

std::string deathsCsv(const std::vector<FlyingRow>& rows) {
  std::string text = "row,player,seed,block,file,obstacle,x,y,vx,vy,planeX,planeY,seconds,picture\n";
  for (const auto& r : rows)
    for (const auto& d : r.deaths)
      text +=
          format("%s,%s,%d,%d,%s,%s,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.2f,%s\n", csvText(r.file).c_str(), d.flyer.c_str(),
                 static_cast<int>(d.seed), d.block, csvText(d.file).c_str(), csvText(d.obstacle).c_str(), d.x, d.y,
                 d.vx, d.vy, d.planeX, d.planeY, d.seconds, csvText(d.picture).c_str());
  return text;
}

std::string puzzleCsv(const std::vector<PuzzleRow>& rows) {
  std::string text =
      "product,daily,id,target,solver,games,wins,winRate,winLow,winHigh,meanScore,scoreLow,scoreHigh,medianRounds\n";
  for (const auto& r : rows)
    for (const auto& [name, s] : {std::pair<const char*, const PuzzleSummary*>{"greedy", &r.greedy},
                                  {"random", &r.random},
                                  {"2-ply", &r.twoPly}}) {
      if (!s->runs) continue;
      text += format("%s,%d,%d,%.0f,%s,%d,%d,%.4f,%.4f,%.4f,%.2f,%.2f,%.2f,%.1f\n", r.product.c_str(), r.daily ? 1 : 0,
                     r.id, r.target, name, s->runs, s->wins, s->winRate(), s->winLow, s->winHigh, s->meanScore,
                     s->scoreLow, s->scoreHigh, s->medianRounds);
    }
  return text;
}

}  // namespace balance
