// The plane, its shots and what they hit: aiming, the bullets' turn, harmless bullets that knock
// obstacles loose and stick to them, and what kills the plane.
#include <algorithm>
#include <cmath>

#include "games/skarrow/boardManager.h"
#include "games/skarrow/physics.h"
#include "games/skarrow/planeObject.h"
#include "games/skarrow/playerController.h"
#include "games/skarrow/shooterObject.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

// Both levels hold the same objects, so a test knows what its block contains whichever of the two
// the game picks.
std::map<std::string, std::string> twoLevels(const std::string& objects) {
  return {{"index.txt", R"({"a": true, "b": true})"}, {"a.txt", levelXml(objects)}, {"b.txt", levelXml(objects)}};
}

// Fires a bullet, makes it dangerous and parks it, still, on the plane.
auto dropDangerousBulletOnPlane(skarrow::Board& board) {
  // The board must be active: otherwise no bullet is made, and taking the last one of an empty
  // list is undefined.
  board.shooter->shoot({160, 100});
  auto bullet = board.bullets.back();
  bullet->body->isDangerous = true;
  // Without this the bullet would go on flying up from its shot and leave the plane before the
  // contact is seen.
  bullet->body->setLinearVelocity(0, 0);
  bullet->group->x = 160;
  bullet->group->y = 434;
  return bullet;
}

// Y grows downward, so a low touch has a large y. Anything beyond 410 is brought back to 410 and x
// is left alone: 300, 411 becomes 300, 410, while 410 itself and everything above it pass
// unchanged.
TEST(Shooting, LowShotsAreRaisedToTheLockedHeight) {
  SkarrowApp app;
  auto& controller = app.module<skarrow::PlayerController>();
  struct Case {
    double x, y, ex, ey;
  } cases[] = {{60, 500, 60, 410}, {60, 200, 60, 200}, {300, 411, 300, 410}, {10, 410, 10, 410}};
  for (const auto& c : cases) {
    auto target = controller.shotTarget(c.x, c.y);
    EXPECT_EQ(target.x, c.ex);
    EXPECT_EQ(target.y, c.ey) << c.x << "," << c.y;
  }
}

TEST(Shooting, ATouchFiresABulletThatTurnsToItsDirection) {
  SkarrowApp app;
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(1500);
  struct Case {
    double x, y;
    // The expected direction of the turn: none for a shot straight up from the plane at x 160,
    // positive to the right and negative to the left.
    int sign;
  } cases[] = {{160, 100, 0}, {300, 300, 1}, {20, 300, -1}};
  for (const auto& c : cases) {
    // The shot goes through a real tap here, not a direct call to the shooter, so the touch
    // handling is covered too.
    app.app->tap(c.x, c.y);
    ASSERT_FALSE(board->bullets.empty());
    auto bullet = board->bullets.back();
    app.wait(100);
    const double r = bullet->group->rotation;
    if (c.sign == 0) {
      EXPECT_NEAR(r, 0, 0.01);
    } else if (c.sign > 0) {
      EXPECT_GT(r, 10);
    } else {
      EXPECT_LT(r, -10);
    }
  }
  // Each search starts one character after the last find, so no event is counted twice. The line
  // break in the pattern keeps longer event names that begin with shoot from matching.
  size_t shots = 0;
  for (size_t at = app.log().find("gameEvent\tshoot\n"); at != std::string::npos;
       at = app.log().find("gameEvent\tshoot\n", at + 1))
    ++shots;
  EXPECT_EQ(shots, 3u);
  EXPECT_EQ(app.shell().data->getNumber("gameEvent", "shoot"), 3);
  // A bullet fired straight up flies up at the bullet speed, slowed by its damping.
  auto up = board->bullets.front();
  EXPECT_NEAR(up->group->x, 160, 0.5);
  EXPECT_LT(up->group->y, 300);
}

TEST(Shooting, NoShotsWhileTheBoardIsNotActive) {
  SkarrowApp app;
  auto board = app.newBoard();
  app.app->tap(160, 200);
  // The tap and the direct call must both be refused, so the shooter itself has to check the board
  // and cannot leave that to the touch handling.
  board->shooter->shoot({160, 200});
  EXPECT_TRUE(board->bullets.empty());
  app.frame().start();
  app.wait(500);
  app.module<skarrow::BoardManager>().die(*board, *board->plane);
  // A dead board refuses shots just as one that has not started does.
  board->shooter->shoot({160, 200});
  EXPECT_TRUE(board->bullets.empty());
}

TEST(Shooting, AHarmlessBulletKnocksTheObstacleLooseAndSticksToIt) {
  LevelTree tree(twoLevels(R"(<object x="120" y="900" width="80" height="40">
      <properties><property name="customGravityScale" value="2"/></properties></object>)"));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  auto obstacle = board->blocks.at(0)->objects.at(0);
  // The obstacle spans x 120 to 200, so a shot straight up along 160 is bound to meet it once it
  // has come down into view.
  ASSERT_TRUE(waitFor(app, 20000, [&] { return obstacle->group->y > 150; }));
  const double x = obstacle->group->x;
  board->shooter->shoot({160, 100});
  auto bullet = board->bullets.back();
  // A fresh bullet is harmless and its first hit turns it dangerous, so this flag is the sign that
  // the contact has happened.
  ASSERT_TRUE(waitFor(app, 1000, [&] { return bullet->body->isDangerous == true; }));
  // One hit changes three things on the obstacle: its downward track is cancelled, its still mark
  // is cleared, and its gravity scale goes to the 2 set in the level.
  EXPECT_TRUE(obstacle->transitionDown->transition->cancelled);
  EXPECT_FALSE(obstacle->body->isStill);
  EXPECT_FLOAT_EQ(obstacle->body->body->GetGravityScale(), 2);
  EXPECT_NE(app.log().find("gameEvent\tbulletHit"), std::string::npos);
  // Box2D does not allow a joint to be made inside a contact callback, so the pin may come a
  // little after the hit.
  app.wait(50);
  EXPECT_NE(bullet->body->body->GetJointList(), nullptr) << "pinned to the obstacle";
  EXPECT_NEAR(obstacle->group->x, x, 0.01) << "a harmless bullet does not push";
  // Pinned: it travels with the obstacle as it falls.
  const double gap = bullet->group->y - obstacle->group->y;
  app.wait(500);
  EXPECT_GT(obstacle->group->y, 150);
  EXPECT_NEAR(bullet->group->y - obstacle->group->y, gap, 1.0);
}

TEST(Shooting, ADangerousBulletIsNotStoppedAgainButStillKnocksAnObstacleLoose) {
  LevelTree tree(twoLevels(R"(<object x="20" y="900" width="60" height="40"/>)"));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  auto obstacle = board->blocks.at(0)->objects.at(0);
  ASSERT_TRUE(waitFor(app, 20000, [&] { return obstacle->group->y > 150; }));
  // The obstacle spans x 20 to 80, so this shot along x 160 misses it, and the bullet can be moved
  // under it by hand before it has hit anything.
  board->shooter->shoot({160, 100});
  auto bullet = board->bullets.back();
  app.wait(50);
  // Already dangerous (it hit something before), flying up through the obstacle.
  bullet->body->isDangerous = true;
  bullet->group->x = 50;
  bullet->group->y = obstacle->group->y + 60;
  // Negative y is up, so the bullet flies from 60 below the obstacle's centre straight into it.
  bullet->body->setLinearVelocity(0, -900);
  ASSERT_TRUE(waitFor(app, 500, [&] { return obstacle->transitionDown->transition->cancelled; }))
      << "knocked loose by its own rule";
  // A hit by a harmless bullet clears this mark, as the test above shows. Here the obstacle comes
  // loose but keeps it, and that is what stops it from loosening others.
  EXPECT_TRUE(obstacle->body->isStill) << "only a bullet's own hit clears the mark";
  app.wait(50);
  EXPECT_EQ(bullet->body->body->GetJointList(), nullptr) << "not pinned";
  EXPECT_NE(bullet->body->linearVelocity().y, 0) << "not stopped";
}

TEST(Shooting, AnObstacleKnockedLooseByAnotherKnocksNothingLooseItself) {
  // A, hit by a bullet, falls onto B; B, knocked loose by A, falls onto C; C stays on its track.
  LevelTree tree(twoLevels(R"(<object x="20" y="900" width="60" height="40"/>
      <object x="130" y="900" width="60" height="40"/><object x="240" y="900" width="60" height="40"/>)"));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  // Loose obstacles may fall onto the plane, and a death would end the game before the chain has
  // been followed to its end.
  board->plane->invincible = true;
  const auto& objects = board->blocks.at(0)->objects;
  auto a = objects.at(0), b = objects.at(1), c = objects.at(2);
  ASSERT_TRUE(waitFor(app, 20000, [&] { return a->group->y > 150; }));
  a->body->isStill = false;  // what a bullet's hit does
  a->group->x = b->group->x;
  // Both obstacles are 40 high, so centres 30 apart overlap by 10 and the contact is certain.
  a->group->y = b->group->y - 30;
  ASSERT_TRUE(waitFor(app, 500, [&] { return b->transitionDown->transition->cancelled; }));
  EXPECT_FLOAT_EQ(b->body->body->GetGravityScale(), 1) << "B falls";
  EXPECT_TRUE(b->body->isStill) << "only a bullet clears the mark";

  b->group->x = c->group->x;
  b->group->y = c->group->y - 30;
  // Nothing should happen to C, so there is no event to wait for, only a fixed time in which a
  // wrong reaction would show.
  app.wait(200);
  EXPECT_FALSE(c->transitionDown->transition->cancelled) << "the chain stopped at B";
  EXPECT_FLOAT_EQ(c->body->body->GetGravityScale(), 0);
  EXPECT_TRUE(c->body->isStill);
}

TEST(Shooting, WithBulletsThatKillADangerousBulletEndsTheGame) {
  SkarrowApp app;
  app.settings().timesToShowTutorial = 0;
  // The setting is off in the other tests here, where the same bullet dropped on the plane does
  // nothing. It is set before the board is started.
  app.settings().bulletKills = true;
  auto board = app.startedBoard();
  app.wait(1500);
  auto bullet = dropDangerousBulletOnPlane(*board);
  app.wait(50);
  EXPECT_FALSE(board->isActive);
}

TEST(Shooting, ObstaclesKillThePlaneButBulletsAndInvincibilityDoNot) {
  LevelTree tree(twoLevels(R"(<object x="130" y="900" width="60" height="40"/>)"));
  {
    SkarrowApp app({.resourceDir = tree.path()});
    app.settings().timesToShowTutorial = 0;
    auto board = app.startedBoard();
    app.wait(17);
    board->plane->invincible = true;
    auto obstacle = board->blocks.at(0)->objects.at(0);
    // The plane is at about y 434, so an obstacle at 480 has already come down through it.
    ASSERT_TRUE(waitFor(app, 20000, [&] { return obstacle->group->y > 480; }));
    EXPECT_TRUE(board->isActive) << "invincible";
  }
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(17);
  // A dangerous bullet dropped onto the plane is ignored while bullets do not kill.
  auto bullet = dropDangerousBulletOnPlane(*board);
  app.wait(50);
  // This proves that the bullet really lies on the plane; otherwise the board could stay active
  // just because they never met.
  EXPECT_NEAR(bullet->group->y, 434, 5) << "on the plane";
  app.wait(50);
  EXPECT_TRUE(board->isActive);
  auto obstacle = board->blocks.at(0)->objects.at(0);
  EXPECT_TRUE(waitFor(app, 20000, [&] { return !board->isActive; }));
  // A death by the bullet would have come within the first tenth of a second, with a score of 0.
  // No such line in the log means the plane lived until the obstacle arrived.
  EXPECT_EQ(app.log().find("Score\t0\t"), std::string::npos) << "not the bullet";
  // The obstacle's centre is still above the plane's when the game ends, so its lower edge is
  // enough to kill.
  EXPECT_LT(obstacle->group->y, 434);
  EXPECT_NE(app.log().find("game\tGame over!"), std::string::npos);
}

TEST(Shooting, AWallInThePlanesColumnKillsItAndOneBesideItDoesNot) {
  const std::string wall = R"(<properties><property name="isWall" value="true"/></properties>)";
  struct Case {
    const char* name;
    std::string objects;
    bool dies;
  };
  // The first two cases differ only in the wall property. The side walls cover x 0 to 35 and 285
  // to 320, which leaves the plane's column at 160 free.
  const Case cases[] = {
      {"a wall in the column", R"(<object x="130" y="900" width="60" height="40">)" + wall + "</object>", true},
      {"the same block, not a wall", R"(<object x="130" y="900" width="60" height="40"/>)", true},
      {"walls at the sides",
       R"(<object x="0" y="0" width="35" height="1136">)" + wall +
           R"(</object><object x="285" y="0" width="35" height="1136">)" + wall + "</object>",
       false},
  };
  // Only the first two cases have a death to time. A slot stays empty if its plane survives, so
  // both are checked before they are read.
  std::optional<double> deathMs[2];
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    LevelTree tree(twoLevels(cases[i].objects));
    SkarrowApp app({.resourceDir = tree.path()});
    app.settings().timesToShowTutorial = 0;
    auto board = app.startedBoard();
    const double start = app.runtime().now();
    // One block takes about 14 s to pass the plane.
    const bool died = waitFor(app, 16000, [&] { return !board->isActive; });
    EXPECT_EQ(died, cases[i].dies);
    if (died && i < 2) deathMs[i] = app.runtime().now() - start;
  }
  // The wall kills where the block does: it meets the plane at the same moment.
  ASSERT_TRUE(deathMs[0] && deathMs[1]);
  // The 50 ms allow for about three frames of difference, so a wall that killed from a distance or
  // only later would fail.
  EXPECT_NEAR(*deathMs[0], *deathMs[1], 50);
}

TEST(Shooting, ANewBulletPassesThroughAStuckOne) {
  LevelTree tree(twoLevels(""));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(1500);
  // A dangerous bullet held still in the path of the next shot, as one stuck to an obstacle is.
  board->shooter->shoot({160, 100});
  auto stuck = board->bullets.back();
  stuck->body->isDangerous = true;
  // Without gravity the bullet hangs where it is put, so any movement found at the end must come
  // from the second bullet.
  stuck->body->setGravityScale(0);
  stuck->body->setLinearVelocity(0, 0);
  stuck->group->x = 160;
  stuck->group->y = 300;
  app.wait(17);
  board->shooter->shoot({160, 100});
  auto next = board->bullets.back();
  // The parked bullet is at y 300, so once the new one is above 250 the two have crossed.
  ASSERT_TRUE(waitFor(app, 500, [&] { return next->group->y < 250; }));
  EXPECT_EQ(next->body->isDangerous, false) << "no hit";
  EXPECT_LT(next->body->linearVelocity().y, -500) << "no ricochet";
  EXPECT_NEAR(stuck->group->x, 160, 0.01);
  EXPECT_NEAR(stuck->group->y, 300, 0.01);
}

TEST(Shooting, BulletsFiredUpwardAreFreedSoManyTapsLeaveFewBodies) {
  LevelTree tree(twoLevels(""));
  SkarrowApp app({.resourceDir = tree.path()});
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(1500);
  auto& world = app.module<skarrow::PhysicsModule>().world;
  // Bodies that were there before the first shot are subtracted later, so that the limit is about
  // the bullets alone.
  const size_t before = world.bodyCount();
  size_t most = 0;
  for (int tap = 0; tap < 400; ++tap) {
    board->shooter->shoot({160, 100});
    app.wait(100);
    // The peak is taken after every shot, because a count at the end alone would miss a pile-up
    // that had already cleared.
    most = std::max(most, world.bodyCount());
  }
  ASSERT_TRUE(board->isActive);
  // A bullet takes about 1.5 s to climb a screen height above the top: about 15 live at once.
  EXPECT_LT(most - before, 30u);
  EXPECT_LT(board->bullets.size(), 30u);
  // Three seconds are twice the climb of about 1.5, so even the last bullet has had time to go.
  app.wait(3000);
  EXPECT_TRUE(board->bullets.empty());
}

}  // namespace
}  // namespace skarrow_test
