// Level files and the level index: what is read from them, and what a broken or missing file
// gives.
#include "games/skarrow/levelImport.h"
#include "games/skarrow/levelBlock.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

using skarrow::LevelImport;

// The four objects cover a plain rectangle, a circle, a polygon and an unknown shape number, and
// the record must keep them in document order, since the checks go by index.
TEST(LevelImport, ShapesSizesAndPlacement) {
  auto record = LevelImport::parseLevelXml(levelXml(R"(
    <object x="10.5" y="20" width="50.9" height="30.2"/>
    <object x="0" y="0" width="41" height="41" shape="3" rotation="15"/>
    <object x="5" y="6" shape="1"><polygon points="0,0 40,0  20,30"/></object>
    <object x="1" y="2" width="10" height="10" shape="7"/>)"));
  ASSERT_TRUE(record);
  ASSERT_EQ(record->objects.size(), 4u);
  const auto& rect = record->objects[0];
  EXPECT_EQ(rect.x, 10.5);
  EXPECT_EQ(rect.y, 20);
  // Sizes lose their fraction and are not rounded, so 50.9 gives 50 and 30.2 gives 30. Positions
  // keep theirs: x stays 10.5 above.
  EXPECT_EQ(rect.width, 50);
  EXPECT_EQ(rect.height, 30);
  EXPECT_EQ(rect.rotation, 0);
  EXPECT_FALSE(rect.shape);
  // The shape attribute is a number in the file and a word in the record: 3 becomes circle and 1
  // becomes polygon.
  EXPECT_EQ(record->objects[1].shape, "circle");
  EXPECT_EQ(record->objects[1].rotation, 15);
  EXPECT_EQ(record->objects[2].shape, "polygon");
  // The corners come out as one flat list of x and y in turn. The doubled space before 20,30 in
  // the text must not add an empty corner.
  EXPECT_EQ(record->objects[2].polygonPoints, (std::vector<double>{0, 0, 40, 0, 20, 30}));
  EXPECT_FALSE(record->objects[2].width);
  // Shape 7 stands for nothing known, yet the object is kept with its shape unset, just as if the
  // attribute had been left out.
  EXPECT_FALSE(record->objects[3].shape);
  // The parser sees only text, so it has no file name to fill in. openLevelFile sets the name, and
  // a record from there without one means that the read failed.
  EXPECT_FALSE(record->levelFile);
}

TEST(LevelImport, PropertiesSwitchesAndDefaults) {
  auto record = LevelImport::parseLevelXml(levelXml(R"(
    <object x="0" y="0" width="10" height="10">
      <properties><property name="isScalePulse" value="true"/></properties>
    </object>
    <object x="0" y="0" width="10" height="10">
      <properties>
        <property name="isWall" value="True"/>
        <property name="isRotating" value="1"/>
        <property name="isBackAndForth" value="true"/>
        <property name="backAndForthForce" value="-80"/>
        <property name="triggerDelay" value="0.5"/>
        <property name="customDensity" value="3"/>
        <property name="customSpeedFactor" value="0.7"/>
        <property name="applyForceY" value="12"/>
      </properties>
    </object>)"));
  ASSERT_TRUE(record);
  ASSERT_EQ(record->objects.size(), 2u);
  const auto& one = record->objects[0];
  EXPECT_TRUE(one.isScalePulse);
  // Numbers that belong to a switch get their default whether the switch is on or not:
  // rotationTorque is 100 here although isRotating is never set.
  EXPECT_EQ(one.scalePulseFactor, 0.5);
  EXPECT_EQ(one.scalePulseTime, 5000);
  EXPECT_EQ(one.rotationTorque, 100);
  EXPECT_EQ(one.backAndForthTime, 5000);
  // These three have no default number. Without a property they test false, so code that uses them
  // has to handle their absence.
  EXPECT_FALSE(one.triggerDelay);
  EXPECT_FALSE(one.customDensity);
  EXPECT_FALSE(one.customGravityScale);
  const auto& two = record->objects[1];
  // The capital letter in True and the 1 given for isRotating both leave their switches off.
  EXPECT_FALSE(two.isWall) << "only the exact text true switches on";
  EXPECT_FALSE(two.isRotating);
  EXPECT_TRUE(two.isBackAndForth);
  EXPECT_EQ(two.backAndForthForce, -80);
  EXPECT_EQ(two.triggerDelay, 0.5);
  EXPECT_EQ(two.customDensity, 3);
  EXPECT_EQ(two.customSpeedFactor, 0.7);
  EXPECT_EQ(two.applyForceY, 12);
  // The two force axes are read separately: applyForceY alone does not bring an X value with it.
  EXPECT_FALSE(two.applyForceX);
}

TEST(LevelImport, MalformedDocuments) {
  EXPECT_FALSE(LevelImport::parseLevelXml("<level><layer><object x='1'"));
  EXPECT_FALSE(LevelImport::parseLevelXml("not xml at all"));
  // This text is well-formed XML, so it is the root element's name that makes the parser refuse
  // it.
  EXPECT_FALSE(LevelImport::parseLevelXml("<map><layer/></map>"));
  // A level with nothing in it is still a valid level: the result is a record with no objects, not
  // the null that the broken texts give.
  auto empty = LevelImport::parseLevelXml("<level/>");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->objects.empty());
}

// Values a level author can slip in that no body can be built from: each object is left out
// with its reason, the objects around it stay.
TEST(LevelImport, ObjectsNoBodyCanBeMadeOfAreSkippedWithTheirReason) {
  // Each reason is only a part of the expected message. 1e308 still fits a double, so it reaches
  // the range check and is reported as outside, while 1e400 overflows and is reported as not
  // finite. The property cases give no width or height, and still the property is what must be
  // named.
  const struct {
    const char* object;
    const char* reason;
  } cases[] = {
      {R"(<object x="1e308" y="0" width="10" height="10"/>)", "x 1e+308 outside"},
      {R"(<object x="0" y="-1e308" width="10" height="10"/>)", "y -1e+308 outside"},
      {R"(<object x="0" y="0" width="1e308" height="10"/>)", "width"},
      {R"(<object x="0" y="0" width="10" height="-4"/>)", "height -4 outside"},
      {R"(<object x="0" y="0" width="10" height="10" rotation="1e308"/>)", "rotation"},
      {R"(<object x="inf" y="0" width="10" height="10"/>)", "x is not a finite number"},
      {R"(<object x="0" y="0" width="10" height="1e400"/>)", "height is not a finite number"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 10,10 20,20"/></object>)", "on one line"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 40,0"/></object>)", "polygon of 2 corners"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 1,1 2,0 3,1 4,0 5,1 6,0 7,1 8,0"/></object>)",
       "polygon of 9 corners"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 0.1,0 0,0.1"/></object>)", "closer than half a point"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 20000,0 10000,0.3"/></object>)", "too thin"},
      // A corner on an edge of the hull: single precision cannot wrap these.
      {R"(<object x="0" y="0" shape="1"><polygon points="-5,-50 -3,-50 -1,-50 0,-45 1,-50 2,-50 5,50 -3,-30"/>)"
       R"(</object>)",
       "cannot wrap in a hull"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 nan,0 0,10"/></object>)", "corner is not a finite"},
      {R"(<object x="0" y="0" shape="1"><polygon points="0,0 1e9,0 0,10"/></object>)", "polygon corner 1e+09"},
      {R"(<object x="0" y="0"><properties><property name="customDensity" value="-1"/></properties></object>)",
       "customDensity -1 outside"},
      {R"(<object x="0" y="0"><properties><property name="rotationTorque" value="inf"/></properties></object>)",
       "property rotationTorque is not a finite number"},
      {R"(<object x="0" y="0"><properties><property name="backAndForthTime" value="-5"/></properties></object>)",
       "backAndForthTime"},
      {R"(<object x="0" y="0"><properties><property name="customSpeedFactor" value="1e300"/></properties></object>)",
       "customSpeedFactor"},
  };
  // The bad object stands between a good rectangle and a good polygon, so a parser that stopped at
  // it, or dropped its neighbour as well, would fail the count of two.
  for (const auto& c : cases) {
    // The list is new for every case, so the count of one below cannot include a reason from the
    // case before.
    std::vector<std::string> skipped;
    auto record = LevelImport::parseLevelXml(
        levelXml(std::string(R"(<object x="1" y="2" width="3" height="4"/>)") + c.object +
                 R"(<object x="5" y="6" shape="1"><polygon points="0,0 40,0 20,30"/></object>)"),
        &skipped);
    ASSERT_TRUE(record) << c.object;
    ASSERT_EQ(record->objects.size(), 2u) << c.object;
    EXPECT_EQ(record->objects[0].x, 1);
    // The polygon was third in the text and is now at index 1: a skipped object leaves no gap in
    // the record.
    EXPECT_EQ(record->objects[1].shape, "polygon");
    ASSERT_EQ(skipped.size(), 1u) << c.object;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. Objects are numbered from one in the message, which makes the middle one object 2.
    EXPECT_EQ(skipped[0].rfind("object 2", 0), 0u) << skipped[0];
    EXPECT_NE(skipped[0].find(c.reason), std::string::npos) << skipped[0];
  }
}

TEST(LevelImport, PolygonsTheEngineTakes) {
  // Each list holds x and y in turn, so the last one, with 16 numbers, has eight corners. That is
  // the most allowed, as the nine corners in the skip test are refused. The message dereferences
  // the problem only when the expectation fails, and then there is one to print.
  for (std::vector<double> ok :
       std::vector<std::vector<double>>{{0, 0, 40, 0, 20, 30},               // a triangle
                                        {0, 0, 10, 0, 10, 10, 5, 2, 0, 10},  // concave: the body is its hull
                                        {0, 0, 10, 0, 20, 0, 20, 10},        // collinear corners on a side
                                        {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 3, 9}})  // eight corners
    EXPECT_FALSE(LevelImport::polygonProblem(ok)) << *LevelImport::polygonProblem(ok);
}

TEST(LevelImport, IndexAndFilesOfTheLevelFolder) {
  // Only a plain true lists a level: b is false and d is a string, so both stay out. The last key
  // is true, but its path climbs out of the folder, so it is left out and logged.
  LevelTree tree({{"index.txt", R"({"a": true, "b": false, "c": true, "d": "yes", "../../config/x": true})"},
                  {"a.txt", levelXml(R"(<object x="1" y="2" width="3" height="4"/>)")},
                  {"c.txt", "<level><layer><object"}});
  SkarrowApp app({.resourceDir = tree.path()});
  auto& import = app.module<LevelImport>();
  auto index = import.getTotalLevels();
  EXPECT_EQ(index.count, 2);
  // c.txt is listed although its content is cut off, because a broken level shows up only when it
  // is opened.
  EXPECT_EQ(index.files, (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_NE(app.log().find("outside the level folder"), std::string::npos);

  auto a = import.openLevelFile("a.txt");
  EXPECT_EQ(a.levelFile, "a.txt");
  ASSERT_EQ(a.objects.size(), 1u);

  // A file that does not parse gives an empty record rather than a null, so callers have to look
  // at levelFile to notice the failure.
  auto broken = import.openLevelFile("c.txt");
  EXPECT_FALSE(broken.levelFile);
  EXPECT_TRUE(broken.objects.empty());

  // The log is emptied first, so the error text found below can only come from the missing file.
  app.app->clearLog();
  auto missing = import.openLevelFile("nothere.txt");
  EXPECT_FALSE(missing.levelFile);
  EXPECT_NE(app.log().find("File error: "), std::string::npos);
  EXPECT_NE(app.log().find("No such file or directory"), std::string::npos);

  EXPECT_FALSE(import.openLevelFile("../index.txt").levelFile);
}

TEST(LevelImport, MissingOrBrokenIndexHasNoLevels) {
  {
    // The empty map means that there is no index.txt at all. The inner scope ends this app and its
    // folder before the next pair is made.
    LevelTree tree(std::map<std::string, std::string>{});
    SkarrowApp app({.resourceDir = tree.path()});
    EXPECT_EQ(app.module<LevelImport>().getTotalLevels().count, 0);
  }
  // The text breaks off inside the value of its only entry, and that entry must not be counted.
  LevelTree tree(std::map<std::string, std::string>{{"index.txt", "{\"a\": tru"}});
  SkarrowApp app({.resourceDir = tree.path()});
  EXPECT_EQ(app.module<LevelImport>().getTotalLevels().count, 0);
}

TEST(LevelImport, ShippedLevelsAllReadAndTheTutorialLevelsAreThere) {
  // No resource folder is given, so this reads the levels that come with the game.
  SkarrowApp app;
  auto& import = app.module<LevelImport>();
  auto index = import.getTotalLevels();
  // The lower bound also keeps the loop below from passing over an empty list without checking
  // anything.
  EXPECT_GE(index.count, 10);
  for (const auto& file : index.files) {
    auto record = import.openLevelFile(file);
    EXPECT_EQ(record.levelFile, file);
    EXPECT_FALSE(record.objects.empty()) << file;
  }
  for (const auto& file : app.settings().tutorialLevels) {
    // A tutorial level must be listed in the index as well as open by its name; one that is on
    // disk but not indexed fails here.
    EXPECT_NE(std::find(index.files.begin(), index.files.end(), file), index.files.end()) << file;
    EXPECT_EQ(import.openLevelFile(file).levelFile, file);
  }
}

}  // namespace
}  // namespace skarrow_test
