// The level tables and the generated resource tree: every file the games load by name exists,
// loads with the libraries the engine uses, and has the shape the code relies on.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "games/quorrel/classes/dailyPuzzleLevelInfo.h"
#include "games/quorrel/classes/levelInfo.h"

namespace fs = std::filesystem;
using quorrel::LevelEntry;

namespace {

// Both roots are compiled in through macros, so the tests find their files whatever directory they
// are run from, provided the macros hold absolute paths.
const fs::path kResources = ZV_RESOURCE_DIR;
const fs::path kSource = ZV_SOURCE_DIR;

// Drops the weights and keeps only the piece types, so a table row can be compared as a whole set:
// a missing type and a surplus type both make the comparison fail.
std::set<std::string> keysOf(const std::map<std::string, int>& odds) {
  std::set<std::string> keys;
  for (const auto& [k, v] : odds) keys.insert(k);
  return keys;
}

// The array is taken by reference so that its length N is deduced; passed as a plain pointer it
// would have no end to iterate to. The set sorts the names, so their order in the list does not
// matter.
template <size_t N>
std::set<std::string> namesOf(const char* const (&names)[N]) {
  return {std::begin(names), std::end(names)};
}

// Reads the weights in the order the caller gives, because the map itself iterates alphabetically.
// The row must have its pieceOdds set, as it is dereferenced unchecked; a name the map lacks makes
// at() throw, which fails the test.
std::vector<int> weights(const LevelEntry& e, std::initializer_list<const char*> order) {
  std::vector<int> out;
  for (const char* k : order) out.push_back(e.pieceOdds->at(k));
  return out;
}

// Lower-case hex groups joined by single hyphens: "2764" and "1f1fa-1f1f2" match, while "1F609",
// "2764-" and an empty name do not.
const std::regex kIconName("^[0-9a-f]+(-[0-9a-f]+)*$");

// Every pictograph any table names, with the table it came from.
std::vector<std::pair<std::string, std::string>> allTableIcons() {
  std::vector<std::pair<std::string, std::string>> icons;
  // Rows without an icon are skipped, so the dot-grid levels can be passed in like the others and
  // simply add nothing.
  auto add = [&](const quorrel::LevelTable& t, const std::string& what) {
    for (const auto& [id, e] : t)
      if (e.levelIcon) icons.emplace_back(*e.levelIcon, what + " " + std::to_string(id));
  };
  add(quorrel::levelInfoPies(), "pie level");
  add(quorrel::levelInfoDotGrid(), "dot-grid level");
  add(quorrel::dailyPuzzleLevelInfoPies().days, "pie daily");
  add(quorrel::dailyPuzzleLevelInfoDotGrid().days, "dot-grid daily");
  // The default entry is kept beside the days map, not in it, so the loop in add never meets it
  // and it has to be appended by hand.
  if (const auto& d = quorrel::dailyPuzzleLevelInfoDotGrid().defaultEntry; d && d->levelIcon)
    icons.emplace_back(*d->levelIcon, "dot-grid daily default");
  return icons;
}

// Width and height from a PNG's IHDR chunk; {0, 0} when the file is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
  // type, 4 of width and 4 of height. A missing or shorter file fails the read and gives {0, 0}.
  std::array<unsigned char, 24> h{};
  if (!f.read(reinterpret_cast<char*>(h.data()), h.size())) return {0, 0};
  static constexpr unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(std::begin(kSig), std::end(kSig), h.begin())) return {0, 0};
  if (std::string(h.begin() + 12, h.begin() + 16) != "IHDR") return {0, 0};
  // PNG stores its numbers with the high byte first. The casts come before the shifts because a
  // byte of 0x80 or more would otherwise be shifted into the sign bit of an int. The bytes 00 00
  // 01 14 give 1 * 256 + 20 = 276.
  auto be = [&](int i) { return uint32_t(h[i]) << 24 | uint32_t(h[i + 1]) << 16 | uint32_t(h[i + 2]) << 8 | h[i + 3]; };
  return {be(16), be(20)};
}

// A picture decoded to RGBA by SDL_image, the loader the engine uses.
struct Picture {
  // Stays null when the file cannot be loaded or converted. The methods below dereference it
  // unchecked, so a test must assert s before calling them.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s{nullptr, SDL_FreeSurface};
  explicit Picture(const fs::path& p) {
    if (SDL_Surface* raw = IMG_Load(p.c_str())) {
      // The conversion makes a second surface, so the loaded one is still freed on the next line.
      // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which is what at()
      // relies on.
      s.reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
      SDL_FreeSurface(raw);
    }
  }
  int w() const { return s->w; }
  int h() const { return s->h; }
  SDL_Color at(int x, int y) const {
    // Rows are pitch bytes apart, which may be more than w * 4 because of padding. Nothing checks
    // the range: x and y must lie inside the picture.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    const uint8_t* px = row + x * 4;
    return {px[0], px[1], px[2], px[3]};
  }
  // Luminance (0..255) at polar coordinates around the centre: angle in degrees clockwise from
  // 12 o'clock, radius as a fraction of half the width.
  int lumaAtClock(double degrees, double radius) const {
    // With the angle measured from the top, sine moves right and cosine moves up, hence the minus
    // for y. On a 920-pixel square, 330 degrees at radius 0.6 gives r = 276 and a point near x
    // 322, y 221, in the upper left. A radius of 1.0 at 90 degrees would land one column outside,
    // so callers stay below it.
    const double t = degrees * std::numbers::pi / 180.0, r = radius * w() / 2.0;
    const SDL_Color c = at(int(w() / 2.0 + r * std::sin(t)), int(h() / 2.0 - r * std::cos(t)));
    // The weights add up to 1000, so pure white gives 255 and black 0. Alpha plays no part, so a
    // transparent pixel counts by its stored colour.
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
  }
};

}  // namespace

// ---- Level tables -------------------------------------------------------------------------------

TEST(LevelTables, PieLevelsAreNumberedFromOneWithCompleteRows) {
  const auto& t = quorrel::levelInfoPies();
  // Fatal on purpose: the lookups of levels 8, 9 and 11 further down would throw on a shorter
  // table.
  ASSERT_GE(t.size(), 12u) << "the pie table continues past level 11";
  int expected = 1;
  for (const auto& [level, e] : t) {
    SCOPED_TRACE("pie level " + std::to_string(level));
    // The table iterates in ascending order, so a running counter finds holes. With levels 1, 2,
    // 4, 5 the counter stands at 3 when 4 arrives, and the rows after the hole are reported too.
    EXPECT_EQ(level, expected++) << "levels must run 1, 2, 3, ... without holes";
    // The lines below dereference these three fields, so a row lacking one ends the test here.
    ASSERT_TRUE(e.levelIcon && e.targetPoints && e.pieceOdds);
    EXPECT_TRUE(std::regex_match(*e.levelIcon, kIconName)) << *e.levelIcon;
    EXPECT_GT(*e.targetPoints, 0);
    EXPECT_EQ(keysOf(*e.pieceOdds), namesOf(quorrel::kPiePieceTypes));
    for (const auto& [type, w] : *e.pieceOdds) EXPECT_GE(w, 0) << type;
  }
  const LevelEntry& one = t.at(1);
  EXPECT_EQ(*one.targetPoints, 35);
  EXPECT_EQ(one.pieceOdds->at("triple"), 0);
  EXPECT_EQ(one.pieceOdds->at("double"), 1);
  // Uneven targets: level 9 drops back after level 8, and so do some authored levels.
  EXPECT_EQ(*t.at(8).targetPoints, 225);
  EXPECT_EQ(*t.at(9).targetPoints, 175);
  // Counts the levels from 12 on whose target is below that of the level before; level 12 is
  // compared with level 11. At least one such drop must remain, so smoothing the targets into a
  // steady rise fails the test.
  int drops = 0;
  for (int level = 12; level <= int(t.size()); ++level)
    drops += *t.at(level).targetPoints < *t.at(level - 1).targetPoints;
  EXPECT_GT(drops, 0);
  // Compares only the last level with level 11, which leaves room for the drops in between.
  EXPECT_GT(*t.rbegin()->second.targetPoints, *t.at(11).targetPoints) << "targets rise overall";
}

TEST(LevelTables, DotGridLevelsHaveNoIconsAndTheSixDotGridTypes) {
  const auto& t = quorrel::levelInfoDotGrid();
  ASSERT_EQ(t.size(), 8u);
  for (const auto& [level, e] : t) {
    SCOPED_TRACE("dot-grid level " + std::to_string(level));
    EXPECT_FALSE(e.levelIcon);
    ASSERT_TRUE(e.targetPoints && e.pieceOdds);
    EXPECT_EQ(keysOf(*e.pieceOdds), namesOf(quorrel::kDotGridPieceTypes));
  }
  EXPECT_EQ(*t.at(1).targetPoints, 60);
  // Pins the whole last row, so swapping two weights is caught even though the set of types would
  // still match.
  EXPECT_EQ(weights(t.at(8), {"single", "double", "triple", "four", "smallcorner", "longcorner"}),
            (std::vector<int>{5, 10, 7, 5, 11, 9}));
}

TEST(LevelTables, PieDailyPuzzlesCoverDaysOneToThirtyOneWithinTheirRanges) {
  const auto& t = quorrel::dailyPuzzleLevelInfoPies();
  // Without a default entry there is nothing to stand in for a missing day, so each of the 31 days
  // needs a complete row of its own.
  EXPECT_FALSE(t.defaultEntry);
  ASSERT_EQ(t.days.size(), 31u);
  // Indexed from zero while days count from one: targets[0] is day 1.
  const std::vector<int> targets = {3, 3, 4, 3, 4, 3, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4,
                                    4, 5, 4, 5, 5, 4, 5, 4, 5, 4, 5, 5, 4, 5, 5};
  for (int day = 1; day <= 31; ++day) {
    SCOPED_TRACE("pie daily " + std::to_string(day));
    const LevelEntry& e = t.days.at(day);
    ASSERT_TRUE(e.levelIcon && e.targetPoints && e.pieceOdds);
    EXPECT_EQ(*e.targetPoints, targets[day - 1]);
    EXPECT_EQ(keysOf(*e.pieceOdds), namesOf(quorrel::kPiePieceTypes));
    // Adds up the six singles, the double and the triple. Day 1 gives 12 + 12 + 13 + 13 + 13 + 14
    // + 12 + 3 = 92; day 26 gives 104, exactly the upper limit, so raising any of its weights
    // alone breaks the range.
    int sum = 0;
    for (const char* single : {"topRight", "right", "bottomRight", "topLeft", "left", "bottomLeft"}) {
      EXPECT_GE(e.pieceOdds->at(single), 9) << single;
      EXPECT_LE(e.pieceOdds->at(single), 15) << single;
    }
    const int left = e.pieceOdds->at("left");
    // Held to a tighter range than the other singles, which may go from 9 to 15.
    EXPECT_TRUE(left == 12 || left == 13) << left;
    EXPECT_GE(e.pieceOdds->at("double"), 12);
    EXPECT_LE(e.pieceOdds->at("double"), 22);
    EXPECT_GE(e.pieceOdds->at("triple"), 3);
    EXPECT_LE(e.pieceOdds->at("triple"), 8);
    for (const auto& [type, w] : *e.pieceOdds) sum += w;
    EXPECT_GE(sum, 85);
    EXPECT_LE(sum, 104);
  }
  const auto order = {"topRight", "right", "bottomRight", "topLeft", "left", "bottomLeft", "double", "triple"};
  EXPECT_EQ(weights(t.days.at(1), order), (std::vector<int>{12, 12, 13, 13, 13, 14, 12, 3}));
  EXPECT_EQ(weights(t.days.at(26), order), (std::vector<int>{11, 15, 12, 13, 13, 10, 22, 8}));
  EXPECT_EQ(*t.days.at(2).levelIcon, "1f1fa-1f1f2");
  EXPECT_EQ(*t.days.at(4).levelIcon, "2764");
  EXPECT_EQ(*t.days.at(23).levelIcon, "2615");
}

TEST(LevelTables, DotGridDailyPuzzlesFallBackOnTheirDefaultEntry) {
  const auto& t = quorrel::dailyPuzzleLevelInfoDotGrid();
  ASSERT_TRUE(t.defaultEntry);
  EXPECT_EQ(*t.defaultEntry->levelIcon, "1f928");
  EXPECT_EQ(*t.defaultEntry->targetPoints, 3);
  ASSERT_TRUE(t.defaultEntry->pieceOdds);
  EXPECT_EQ(keysOf(*t.defaultEntry->pieceOdds), namesOf(quorrel::kDotGridPieceTypes));
  ASSERT_EQ(t.days.size(), 31u);
  const std::vector<int> targets = {3, 3, 4, 3, 4, 3, 4, 5, 3, 4, 3, 5, 3, 5, 4, 3,
                                    4, 5, 4, 3, 5, 4, 3, 5, 4, 5, 3, 5, 4, 5, 4};
  // The days that carry weights of their own. The check below works both ways: a listed day
  // without pieceOdds fails, and so does an unlisted day that has them.
  const std::set<int> ownWeights = {1, 2, 3, 4, 8, 10, 11, 13, 14};
  for (int day = 1; day <= 31; ++day) {
    SCOPED_TRACE("dot-grid daily " + std::to_string(day));
    const LevelEntry& e = t.days.at(day);
    ASSERT_TRUE(e.levelIcon && e.targetPoints);
    EXPECT_EQ(*e.targetPoints, targets[day - 1]);
    EXPECT_EQ(bool(e.pieceOdds), ownWeights.count(day) == 1);
    if (e.pieceOdds) {
      EXPECT_EQ(keysOf(*e.pieceOdds), namesOf(quorrel::kDotGridPieceTypes));
    }
    // The first eleven days share their pictographs with the pie levels of the same number, so
    // changing an icon in one table means changing it in the other.
    if (day <= 11) {
      EXPECT_EQ(*e.levelIcon, *quorrel::levelInfoPies().at(day).levelIcon);
    }
  }
  EXPECT_EQ(*t.days.at(12).levelIcon, "1f628");
  EXPECT_EQ(*t.days.at(13).levelIcon, "1f61c");
  EXPECT_EQ(*t.days.at(31).levelIcon, "1f60e");
}

TEST(LevelTables, ModeSelectsTheVariant) {
  using quorrel::gridObjectKindOf;
  // Compares addresses, not contents: the selector has to hand out the very table object, and
  // returning an equal copy would fail. Only "dotGrid" leads to the dot-grid tables here; other
  // names, the empty one included, get the pies.
  EXPECT_EQ(&quorrel::levelInfoFor(gridObjectKindOf("dotGrid")), &quorrel::levelInfoDotGrid());
  EXPECT_EQ(&quorrel::dailyPuzzleLevelInfoFor(gridObjectKindOf("dotGrid")), &quorrel::dailyPuzzleLevelInfoDotGrid());
  for (const char* other : {"pies", "rings", "squares", ""}) {
    EXPECT_EQ(&quorrel::levelInfoFor(gridObjectKindOf(other)), &quorrel::levelInfoPies()) << other;
    EXPECT_EQ(&quorrel::dailyPuzzleLevelInfoFor(gridObjectKindOf(other)), &quorrel::dailyPuzzleLevelInfoPies())
        << other;
  }
}

// ---- The generated resource tree ----------------------------------------------------------------

class ResourceTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG);
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    Mix_Init(MIX_INIT_MP3);
    // Failing to open a device is remembered instead of failing the suite, so the tests that need
    // no sound still run on a machine without one.
    audioOpen_ = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  }
  // Undoes the setup in reverse: the device is closed before the mixer shuts down, and SDL itself
  // goes last because the other libraries sit on top of it.
  static void TearDownTestSuite() {
    if (audioOpen_) Mix_CloseAudio();
    Mix_Quit();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  static inline bool audioOpen_ = false;
};

TEST_F(ResourceTree, EveryTablePictographIsInBothFoldersAtSlotResolution) {
  const auto icons = allTableIcons();
  ASSERT_FALSE(icons.empty());
  for (const auto& [icon, where] : icons) {
    for (const char* folder : {"dailypuzzles", "dailypuzzlesPies"}) {
      const fs::path p = kResources / "game_quorrel/images" / folder / (icon + ".png");
      // Reads only the header, which keeps the check of many files cheap. A bad file comes back as
      // 0 by 0, which passes w == h but not the minimum of 276, so one condition covers missing,
      // damaged, oblong and too small.
      const auto [w, h] = pngSize(p);
      EXPECT_TRUE(w == h && w >= 276) << p << " (" << where << ") is missing, not a PNG, or " << w << "x" << h
                                      << " instead of a square of >= 276 px";
    }
  }
}

TEST_F(ResourceTree, EveryNamedPictureExistsWithItsAspectRatio) {
  struct Expected {
    std::string path;
    double aspect;      // width / height of the source size the code draws it at
    uint32_t minWidth;  // enough pixels for its largest use on a 3x screen
  };
  std::vector<Expected> pictures = {
      {"images/splashscreen_quorrel_pies.png", 0.75, 960},
      {"images/splashscreen_quorrel_dotGrid.png", 0.75, 960},
      {"images/splashscreen_skarrow_regular.png", 0.75, 960},
      {"images/large/logo_quorrel_pies.png", 600.0 / 400.0, 462},
      {"images/large/logo_quorrel_dotGrid.png", 600.0 / 400.0, 462},
      {"images/large/logo_skarrow_regular.png", 600.0 / 400.0, 462},
      {"images/large/tutorialhand.png", 1.0, 246},
      {"images/large/tutorial.png", 1031.4 / 964.8, 795},
      {"images/large/misc/rate_star.png", 1.0, 114},
      {"images/large/misc/mask.png", 1.0, 640},
      {"game_quorrel/images/pieceMask.png", 1.0, 920},
      {"game_quorrel/images/pieceMaskIndicator.png", 1.0, 920},
      {"game_skarrow/images/plane.png", 320.0 / 380.0, 147},
      {"game_skarrow/images/plane_stream.png", 1.0, 222},
      {"game_skarrow/images/bullet.png", 160.0 / 320.0, 30},
      {"game_skarrow/images/bullet_dangerous.png", 160.0 / 320.0, 30},
  };
  // Every button id of the screens, and the two pictures of the sound toggle.
  for (const char* id : {"play", "toggleSound", "toggleSound_on", "toggleSound_off", "dailyPuzzle",
                         "dailyPuzzleNotAvailable", "dailyArchive", "closeDailyArchive", "pause", "unPause",
                         "restartGame", "home", "keepPlaying", "backToMainMenu", "showTutorial"})
    pictures.push_back({std::string("images/large/icons/icon_") + id + ".png", 1.0, 238});
  for (const auto& e : pictures) {
    const auto [w, h] = pngSize(kResources / e.path);
    // Leaves the loop body before the division by h, and goes on with the next picture so that one
    // run lists all the missing ones.
    if (w == 0) {
      ADD_FAILURE() << "missing or not a PNG: " << e.path;
      continue;
    }
    // The tolerance is half a percent of the ratio itself. For 0.75 that is 0.00375: at a width of
    // 960, a height of 1286 still passes (0.7465) and 1287 does not (0.7459).
    EXPECT_NEAR(double(w) / h, e.aspect, e.aspect * 0.005) << e.path << " is " << w << "x" << h;
    EXPECT_GE(w, e.minWidth) << e.path;
  }
}

TEST_F(ResourceTree, SliceMasksShowTheSixthBetweenTenAndTwelveAndFitTheSlotAtOneTenth) {
  for (const char* name : {"pieceMask", "pieceMaskIndicator"}) {
    SCOPED_TRACE(name);
    Picture m(kResources / "game_quorrel/images" / (std::string(name) + ".png"));
    ASSERT_TRUE(m.s);
    // At mask scale 0.1 the picture spans the 92-unit slot (a little border is allowed).
    EXPECT_GE(m.w() * 0.1, 92.0);
    // Together with the line above, this allows widths from 920 pixels (92.0) to 940 (94.0).
    EXPECT_LE(m.w() * 0.1, 94.0);
    // 11 o'clock (330 degrees) is inside the slice; the middles of the five other sixths are not.
    EXPECT_GT(m.lumaAtClock(330, 0.6), 200);
    EXPECT_GT(m.lumaAtClock(330, 0.95), 200) << "the slice reaches the slot's rim";
    // The middles of the sixths lie 60 degrees apart starting at 30; 330 is left out because it is
    // the visible one.
    for (double other : {30.0, 90.0, 150.0, 210.0, 270.0}) EXPECT_LT(m.lumaAtClock(other, 0.6), 30) << other;
    EXPECT_LT(m.at(2, 2).r, 30) << "outside the disc is black";
  }
  // The plain mask leaves only a hairline between neighbouring slices.
  Picture m(kResources / "game_quorrel/images/pieceMask.png");
  ASSERT_TRUE(m.s);
  // The visible sixth runs from 300 to 360 degrees, so 302 and 358 probe two degrees inside its
  // two edges. The indicator mask is not held to this.
  EXPECT_GT(m.lumaAtClock(302, 0.6), 200);
  EXPECT_GT(m.lumaAtClock(358, 0.6), 200);
}

TEST_F(ResourceTree, CountdownMaskIsADiscThatCoversTheCountdownAtAQuarter) {
  Picture m(kResources / "images/large/misc/mask.png");
  ASSERT_TRUE(m.s);
  for (double clock : {0.0, 90.0, 180.0, 270.0}) {
    // At radius 0 the angle has no effect, so this is the centre pixel each time; the next line is
    // the one that walks round the rim.
    EXPECT_GT(m.lumaAtClock(clock, 0.0), 200);
    EXPECT_GT(m.lumaAtClock(clock, 0.95), 200) << clock;
  }
  EXPECT_LT(m.at(1, 1).r, 30);
  EXPECT_LT(m.at(m.w() - 2, m.h() - 2).r, 30);
  // With a tolerance of one unit, the mask may be 636 to 644 pixels wide; 640 gives exactly 160.
  EXPECT_NEAR(m.w() * 0.25, 160.0, 1.0) << "a quarter of the mask spans the 160-unit countdown";
}

TEST_F(ResourceTree, ButtonIconsAreWhiteOnTransparent) {
  // Walks the folder instead of a list, so a newly added icon is checked without touching this
  // test, and anything in the folder that is not a loadable picture fails it.
  for (const auto& entry : fs::directory_iterator(kResources / "images/large/icons")) {
    SCOPED_TRACE(entry.path().filename().string());
    Picture p(entry.path());
    ASSERT_TRUE(p.s);
    int opaque = 0, coloured = 0;
    // Looks at every second pixel in both directions, a quarter of the picture, so the minimum of
    // 100 below counts samples and stands for roughly 400 real pixels.
    for (int y = 0; y < p.h(); y += 2)
      for (int x = 0; x < p.w(); x += 2) {
        const SDL_Color c = p.at(x, y);
        // Transparent pixels and soft edges are left out, since the colour stored under them says
        // little about what is seen. Of the rest, one channel below 235 is enough to count as
        // coloured.
        if (c.a < 200) continue;
        ++opaque;
        coloured += (c.r < 235 || c.g < 235 || c.b < 235);
      }
    EXPECT_GT(opaque, 100) << "the icon draws something";
    EXPECT_EQ(coloured, 0);
    EXPECT_LT(p.at(0, 0).a, 10) << "the background is transparent";
  }
}

TEST_F(ResourceTree, FontsAreTheFourSourceSansProWeights) {
  const std::vector<std::pair<std::string, std::string>> fonts = {{"SourceSansPro-Regular", "Regular"},
                                                                  {"SourceSansPro-Semibold", "Semibold"},
                                                                  {"SourceSansPro-Bold", "Bold"},
                                                                  {"SourceSansPro-Black", "Black"}};
  for (const auto& [name, style] : fonts) {
    const fs::path p = kResources / "fonts" / (name + ".ttf");
    TTF_Font* f = TTF_OpenFont(p.c_str(), 24);
    ASSERT_NE(f, nullptr) << p << ": " << TTF_GetError();
    // The names belong to the open font, so they are compared before it is closed.
    EXPECT_STREQ(TTF_FontFaceFamilyName(f), "Source Sans Pro") << name;
    EXPECT_STREQ(TTF_FontFaceStyleName(f), style.c_str()) << name;
    TTF_CloseFont(f);
  }
}

TEST_F(ResourceTree, EverySoundIsAShortMp3ThatDecodes) {
  const std::vector<std::string> sounds = {
      "game_quorrel/sound/tap.mp3",
      "game_quorrel/sound/16_swish_transition_subtle2.mp3",
      "game_quorrel/sound/5_letter_connect7.mp3",
      "game_quorrel/sound/9_level_complete.mp3",
      "game_quorrel/sound/7_wrong_word_3.mp3",
      "game_quorrel/sound/3_sec1.mp3",
      "game_quorrel/sound/09menuclick04.mp3",
      "game_quorrel/sound/shoot.mp3",  // the package's default sound name
      "game_skarrow/sound/shoot.mp3",
      "game_skarrow/sound/WB_SwitchLevels.mp3",
      "game_skarrow/sound/x_swooosh.mp3",
      "game_skarrow/sound/16_swish_transition_subtle.mp3",
      "sound.mp3",  // the daily reminder's notification sound
  };
  for (const auto& rel : sounds) {
    SCOPED_TRACE(rel);
    const fs::path p = kResources / rel;
    ASSERT_TRUE(fs::is_regular_file(p)) << "missing";
    std::ifstream f(p, std::ios::binary);
    // Zero-filled so that a file shorter than three bytes matches neither signature.
    std::array<unsigned char, 3> head{};
    f.read(reinterpret_cast<char*>(head.data()), head.size());
    const bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    // An MPEG frame starts with eleven set bits: a full 0xff and the top three bits of the next
    // byte. 0xfb & 0xe0 is 0xe0 and passes; 0xd8 & 0xe0 is 0xc0 and does not.
    const bool frameSync = head[0] == 0xff && (head[1] & 0xe0) == 0xe0;
    EXPECT_TRUE(id3 || frameSync) << "not an MP3 stream";
    if (!audioOpen_) continue;  // no audio device at all: the header check is what we can do
    // Needs the open device, because the mixer decodes the whole file and converts it to the
    // device's format.
    Mix_Chunk* chunk = Mix_LoadWAV(p.c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The length has to be worked out from what the device really uses, which can differ from what
    // was requested and from the file's own rate. At 44100 Hz, two channels and 16 bits a second
    // takes 176400 bytes, so a chunk of 88200 bytes lasts 0.5 s.
    Mix_QuerySpec(&freq, &format, &channels);
    const double seconds = double(chunk->alen) / (freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
    EXPECT_GT(seconds, 0.03);
    EXPECT_LT(seconds, 2.0) << "effects are short";
    Mix_FreeChunk(chunk);
  }
}

TEST_F(ResourceTree, ProductSettingsAreCopiedFromTheirExamples) {
  const fs::path dir = kSource / "assets/config";
  if (!fs::exists(dir)) GTEST_SKIP() << "no product settings examples yet";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string suffix = ".example.json";
    // The size test comes first because the subtraction after it would wrap round for a shorter
    // name; it also drops a file named just like the suffix. What remains maps foo.example.json to
    // foo.json.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const fs::path copy = kResources / "config" / (name.substr(0, name.size() - suffix.size()) + ".json");
    // Reads raw bytes, so a changed line ending or space counts as a difference. A file that
    // cannot be opened reads as empty, which is why the copy's existence is asserted before the
    // comparison.
    auto slurp = [](const fs::path& p) {
      std::ifstream f(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(f), {});
    };
    ASSERT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(slurp(copy), slurp(entry.path())) << copy;
  }
}

// The build refuses a level table whose icon has no Twemoji picture, and says which icon it is.
TEST(LevelIconCheck, FailsNamingAnIconWithoutPicture) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("zv_level_icons_" + std::to_string(::getpid()));
  fs::create_directories(dir / "svg");
  // Each temporary stream closes at the end of its statement, so the files are complete on disk
  // before cmake reads them. This is the only picture there is: good.cpp names just this icon,
  // bad.cpp also one without a file.
  std::ofstream(dir / "svg/1f609.svg") << "<svg/>";
  std::ofstream(dir / "good.cpp") << "{1, {.levelIcon = \"1f609\", .targetPoints = 35}},\n";
  std::ofstream(dir / "bad.cpp") << "{1, {.levelIcon = \"1f609\"}},\n{2, {.levelIcon = \"1f9ff9\"}},\n";
  auto run = [&](const std::string& table, std::string& output) {
    // Runs the script on its own with -P, without configuring a project. Standard error is merged
    // into the pipe because cmake writes its errors there, and the quotes allow for spaces in the
    // paths.
    const std::string cmd = "cmake -DTABLES=\"" + (dir / table).string() + "\" -DTWEMOJI_DIR=\"" +
                            (dir / "svg").string() + "\" -P \"" + (kSource / "cmake/LevelIcons.cmake").string() +
                            "\" 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) output += buf;
    // This is the wait status, not the plain exit code, so it is only good for comparing with 0. A
    // shell that finds no cmake also gives a nonzero value; the searches in the output below are
    // what tie the failure to the icon.
    return pclose(pipe);
  };
  std::string good, bad;
  EXPECT_EQ(run("good.cpp", good), 0) << good;
  EXPECT_NE(good.find("1f609"), std::string::npos) << good;
  EXPECT_NE(run("bad.cpp", bad), 0) << bad;
  EXPECT_NE(bad.find("\"1f9ff9\""), std::string::npos) << bad;
  EXPECT_NE(bad.find("bad.cpp"), std::string::npos) << bad;
  // Reached even after a failed check, since the checks above do not end the test.
  fs::remove_all(dir);
}
