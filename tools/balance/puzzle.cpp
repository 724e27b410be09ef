// The puzzle game under scripted solvers: a release start-up of one product, then boards made by
// the game frame and played through the placement's completion (fill, credit, end the round),
// as a tap or a drop completes it.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

#include "balance.h"
#include "engine/app/runtime.h"
#include "engine/platform/random.h"
#include "games/quorrel/classes/boardManager.h"
#include "games/quorrel/classes/gridInputManager.h"
#include "games/quorrel/classes/gridPieceObject.h"
#include "games/quorrel/classes/gridPieceTypes.h"
#include "games/quorrel/classes/gridTouchManager.h"
#include "games/quorrel/classes/levelScoreManager.h"
#include "games/quorrel/classes/middleGridObject.h"
#include "games/quorrel/classes/sideGridObject.h"
#include "games/quorrel/gameEvent.h"
#include "games/quorrel/gameMain.h"
#include "games/quorrel/gameModes.h"
#include "games/quorrel/gameSettings.h"
#include "games/registerGames.h"
#include "shell/shell.h"

namespace balance {

namespace {

namespace fs = std::filesystem;
using namespace quorrel;

// A game lasts a few dozen rounds; this only stops a solver that never ends.
constexpr int kMaxRounds = 5000;

struct Placement {
  SideGridObjectPtr slot;
  std::vector<int> positions;
};

}  // namespace

struct PuzzleTable::Impl {
  Impl(const std::string& mode, const std::string& resourceDir) {
    std::string pattern = (fs::temp_directory_path() / "zv-balance-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : std::string();
    engine::RuntimeOptions o;
    o.documentsDir = folder;
    o.resourceDir = resourceDir;
    o.seed = 1;
    runtime = std::make_unique<engine::Runtime>(o);
    shell::BuildFlags flags{true, "quorrel", mode, false};
    shell = std::make_unique<shell::Shell>(*runtime, flags, shell::loadProductConfig(flags, resourceDir),
                                           games::linkedGamePackages());
    shell->start();
    // Counters are written to the data file in play; the tables do not need them on disk.
    shell->data->setAutoSave(false);
    holder = engine::newGroup(runtime->stage());
  }
  ~Impl() {
    shell.reset();
    runtime.reset();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
  template <typename T>
  T& module() {
    return *shell->gameIncludeManager->include<T>(T::kName);
  }

  // Every placement the rules allow for the piece in play: a tap into a slot whose free
  // positions take the pattern, or (drag mechanic) a drop anchored on any free cell.
  std::vector<Placement> placements(const Board& board) {
    std::vector<Placement> all;
    const auto& piece = *board.currentMiddleGridObject;
    const auto& s = module<GameSettingsModule>().settings;
    if (s.isDragMechanic.value_or(false)) {
      auto& touch = module<GridTouchManager>();
      for (const auto& slot : board.sideGridObjects)
        for (const auto& anchor : slot->gridPieces) {
          if (!anchor->isAvailable.value_or(false)) continue;
          auto match = touch.highlightPiecesFromFoundPiece(board, piece, anchor, *slot, true);
          if (!match.success) continue;
          Placement p{slot, {}};
          for (const auto& covered : match.pieces) p.positions.push_back(covered->id);
          all.push_back(std::move(p));
        }
      return all;
    }
    auto& input = module<GridInputManager>();
    for (const auto& slot : board.sideGridObjects)
      if (input.canPlaceGridObject(board, piece, *slot))
        all.push_back({slot, std::vector<int>(piece.filledGridPositions.begin(), piece.filledGridPositions.end())});
    return all;
  }

  int filled(const SideGridObject& slot) {
    int n = 0;
    for (const auto& p : slot.gridPieces) n += p->isAvailable == false;
    return n;
  }

  // The free cells of every slot, by slot index and position − 1.
  using Cells = std::vector<std::vector<bool>>;

  Cells freeCells(const Board& board) {
    Cells cells;
    for (const auto& slot : board.sideGridObjects) {
      std::vector<bool> free;
      for (const auto& p : slot->gridPieces) free.push_back(p->isAvailable != false);
      cells.push_back(std::move(free));
    }
    return cells;
  }

  // How many placements a pattern would have on the given cells: by position (tap), or anchored
  // on any free cell of a 3 × 3 grid with its first cell there (drag).
  int fits(const Cells& cells, const PiecePattern& pattern, bool drag) {
    int n = 0;
    for (const auto& slot : cells) {
      if (!drag) {
        bool ok = true;
        for (int position : pattern)
          ok = ok && position >= 1 && position <= static_cast<int>(slot.size()) && slot[position - 1];
        n += ok;
        continue;
      }
      if (pattern.empty()) continue;
      const int first = *std::min_element(pattern.begin(), pattern.end()) - 1;
      for (int anchor = 0; anchor < static_cast<int>(slot.size()); ++anchor) {
        bool ok = true;
        for (int position : pattern) {
          const int col = anchor % 3 + (position - 1) % 3 - first % 3;
          const int row = anchor / 3 + (position - 1) / 3 - first / 3;
          ok = ok && col >= 0 && col < 3 && row >= 0 && row < 3 && slot[row * 3 + col];
        }
        n += ok;
      }
    }
    return n;
  }

  // The greedy solver's order of a placement: whether the preview's piece still fits afterwards,
  // what the round credits, how full the slot gets, and how many places the preview would have.
  std::tuple<int, double, int, int> worth(const Board& board, const Placement& p) {
    const bool drag = module<GameSettingsModule>().settings.isDragMechanic.value_or(false);
    const size_t index = static_cast<size_t>(p.slot->id - 1);
    Cells cells = freeCells(board);
    for (int position : p.positions) cells[index][static_cast<size_t>(position - 1)] = false;
    const int after = filled(*p.slot) + static_cast<int>(p.positions.size());
    const bool full = after == static_cast<int>(p.slot->gridPieces.size());
    double points =
        board.levelMechanic == "collectBlockBreaks" ? (full ? 1 : 0) : static_cast<double>(p.positions.size());
    if (full) {
      std::fill(cells[index].begin(), cells[index].end(), true);
      if (board.levelMechanic != "collectBlockBreaks") points += after;
      for (const auto& n :
           module<SideGridObjectManager>().getNeighborsOfGridObject(board, *p.slot, board.sideGridObjects)) {
        if (board.levelMechanic != "collectBlockBreaks") points += filled(*n);
        auto& neighbour = cells[static_cast<size_t>(n->id - 1)];
        std::fill(neighbour.begin(), neighbour.end(), true);
      }
    }
    const auto& next = board.currentNextMiddleGridObject;
    const int nextPlaces = next ? fits(cells, next->filledGridPositions, drag) : 1;
    return {nextPlaces > 0, points, after, nextPlaces};
  }

  // ---- The two-ply solver's model of the rules ----

  // The neighbours of every slot, by slot index.
  std::vector<std::vector<size_t>> neighbours(const Board& board) {
    std::vector<std::vector<size_t>> all;
    for (const auto& slot : board.sideGridObjects) {
      std::vector<size_t> n;
      for (const auto& other :
           module<SideGridObjectManager>().getNeighborsOfGridObject(board, *slot, board.sideGridObjects))
        n.push_back(static_cast<size_t>(other->id - 1));
      all.push_back(std::move(n));
    }
    return all;
  }

  struct ModelMove {
    size_t slot;
    std::vector<int> positions;
  };

  // Every placement of a pattern on the cells, as `fits` counts them.
  std::vector<ModelMove> modelMoves(const Cells& cells, const PiecePattern& pattern, bool drag) {
    std::vector<ModelMove> moves;
    for (size_t si = 0; si < cells.size(); ++si) {
      const auto& slot = cells[si];
      if (!drag) {
        bool ok = true;
        for (int position : pattern)
          ok = ok && position >= 1 && position <= static_cast<int>(slot.size()) && slot[position - 1];
        if (ok) moves.push_back({si, std::vector<int>(pattern.begin(), pattern.end())});
        continue;
      }
      if (pattern.empty()) continue;
      const int first = *std::min_element(pattern.begin(), pattern.end()) - 1;
      for (int anchor = 0; anchor < static_cast<int>(slot.size()); ++anchor) {
        ModelMove m{si, {}};
        bool ok = true;
        for (int position : pattern) {
          const int col = anchor % 3 + (position - 1) % 3 - first % 3;
          const int row = anchor / 3 + (position - 1) / 3 - first / 3;
          ok = ok && col >= 0 && col < 3 && row >= 0 && row < 3 && slot[row * 3 + col];
          m.positions.push_back(row * 3 + col + 1);
        }
        if (ok) moves.push_back(std::move(m));
      }
    }
    return moves;
  }

  // Plays a move on the cells; the points it scores.
  double apply(Cells& cells, const ModelMove& m, const std::vector<std::vector<size_t>>& near, bool collect) {
    auto& slot = cells[m.slot];
    for (int position : m.positions) slot[static_cast<size_t>(position - 1)] = false;
    double points = collect ? 0 : static_cast<double>(m.positions.size());
    if (std::find(slot.begin(), slot.end(), true) != slot.end()) return points;
    points += collect ? 1 : static_cast<double>(slot.size());
    std::fill(slot.begin(), slot.end(), true);
    for (size_t n : near[m.slot]) {
      auto& other = cells[n];
      if (!collect) points += static_cast<double>(std::count(other.begin(), other.end(), false));
      std::fill(other.begin(), other.end(), true);
    }
    return points;
  }

  // The chance that a piece dealt by the level's weights fits somewhere.
  double fitChance(const Cells& cells, const Board& board, bool drag) {
    const auto& s = module<GameSettingsModule>().settings;
    static const PieceTypes kPieTypes = piePieceTypes();
    const PieceTypes& types = s.pieceTypes ? *s.pieceTypes : kPieTypes;
    double total = 0, fitting = 0;
    for (const auto& [name, patterns] : types) {
      auto it = board.pieceOdds.find(name);
      const double weight = it == board.pieceOdds.end() ? 0 : it->second;
      if (weight <= 0 || patterns.empty()) continue;
      int fit = 0;
      for (const auto& pattern : patterns) fit += fits(cells, pattern, drag) > 0;
      total += weight;
      fitting += weight * fit / static_cast<double>(patterns.size());
    }
    return total > 0 ? fitting / total : 1;
  }

  // The two-ply choice: the placement of the piece in play that, with the best placement of the
  // preview after it, scores most, a lost game weighing as much as many points.
  const Placement* twoPly(const Board& board, const std::vector<Placement>& options) {
    const bool drag = module<GameSettingsModule>().settings.isDragMechanic.value_or(false);
    const bool collect = board.levelMechanic == "collectBlockBreaks";
    const double survival = collect ? 20 : 200;
    const auto near = neighbours(board);
    const Cells cells = freeCells(board);
    const auto& next = board.currentNextMiddleGridObject;
    const Placement* chosen = &options.front();
    double best = -1e18;
    for (const auto& p : options) {
      Cells one = cells;
      const double first = apply(one, {static_cast<size_t>(p.slot->id - 1), p.positions}, near, collect);
      double value;
      if (!next) {
        value = first + survival * fitChance(one, board, drag);
      } else {
        double second = -survival;  // the preview fits nowhere: the game is lost
        for (const auto& m : modelMoves(one, next->filledGridPositions, drag)) {
          Cells two = one;
          const double points = apply(two, m, near, collect);
          second = std::max(second, points + survival * fitChance(two, board, drag));
        }
        value = first + second;
      }
      if (value > best) best = value, chosen = &p;
    }
    return chosen;
  }

  void place(Board& board, const Placement& p) {
    auto& pieces = module<GridPieceObject>();
    auto piece = board.currentMiddleGridObject;
    module<GameEvent>().dispatch("placePiece", board.shared_from_this());
    for (int position : p.positions) pieces.fillGridPiece(board, p.slot->pieceAt(position), piece->objectColor);
    const double count = static_cast<double>(p.positions.size());
    module<LevelScoreManager>().addRoundPointsPerSideGridObject(board, p.slot.get(), count, "placeGridObject");
    module<BoardManager>().endRound(board, piece, p.slot, count);
  }

  std::string folder;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<shell::Shell> shell;
  engine::DisplayObjectPtr holder;
};

PuzzleTable::PuzzleTable(const std::string& mode, const std::string& resourceDir)
    : impl_(new Impl(mode, resourceDir)) {}
PuzzleTable::~PuzzleTable() { delete impl_; }

const char* solverName(Solver solver) {
  switch (solver) {
    case Solver::Greedy: return "greedy";
    case Solver::Random: return "random";
    case Solver::TwoPly: return "2-ply";
  }
  return "?";
}

PuzzleResult PuzzleTable::play(int levelOrDay, bool daily, Solver solver, uint64_t seed, bool untilLost,
                               double scoreCap) {
  auto& m = *impl_;
  // The dealer's running seed decides every piece of the game; games of other seeds or levels
  // start far apart in it.
  m.module<GridPieceTypes>().setRunningSeed(
      static_cast<int64_t>(seed * 1000003 + levelOrDay * 7919 + (daily ? 500009 : 0)));
  m.module<MiddleGridObjectManager>().clearStoredNextPiece();
  engine::Random dice(seed * 2654435761u + static_cast<uint64_t>(levelOrDay));

  shell::ScreenParams params;
  params.levelId = levelOrDay;
  if (daily) params.isDailyPuzzle = true;
  auto board = std::dynamic_pointer_cast<Board>(m.module<GameMain>().newBoard(params));
  m.holder->insert(board->view);

  PuzzleResult r;
  r.target = board->targetPoints;
  // Played on until lost, a game stops at four times its target (at least 400): far past any
  // target worth trying for the level.
  if (untilLost && scoreCap <= 0) scoreCap = std::max(4 * r.target, 400.0);
  if (untilLost) board->targetPoints = 1e12;
  while (board->isActive && r.rounds < kMaxRounds) {
    if (untilLost && board->score.value_or(0) >= scoreCap) break;
    auto options = m.placements(*board);
    if (options.empty()) break;  // the deal found no fit: the board has already lost
    const Placement* chosen = &options.front();
    if (solver == Solver::Random) {
      chosen = &options[static_cast<size_t>(dice.range(0, static_cast<int64_t>(options.size()) - 1))];
    } else if (solver == Solver::TwoPly) {
      chosen = m.twoPly(*board, options);
    } else {
      auto best = m.worth(*board, options.front());
      for (const auto& p : options) {
        auto w = m.worth(*board, p);
        if (w > best) best = w, chosen = &p;
      }
    }
    m.place(*board, *chosen);
    ++r.rounds;
    // One frame between rounds, as in play; the registry is cleared now and then so that the
    // effects of a long game do not pile up.
    m.runtime->stepFrame();
    if (r.rounds % 64 == 0) m.shell->tntManager->clearAllTimersAndTransitions();
  }
  r.score = board->score.value_or(0);
  r.won = r.score >= r.target;
  // Gone before its overlay ends: no screen change follows.
  m.shell->tntManager->clearAllTimersAndTransitions();
  board->view->removeSelf();
  return r;
}

}  // namespace balance
