// A game suspended mid-flight (a minimised window, a hidden browser page, the driver's suspend):
// nothing of the world moves while it is away, and it goes on from where it stood.
#include <nlohmann/json.hpp>

#include "engine/app/dump.h"
#include "games/skarrow/scoreManager.h"
#include "games/skarrow/shooterObject.h"
#include "skarrowFixture.h"

namespace skarrow_test {
namespace {

// Everything of the game that moves: the board's display tree, where the physics bodies are,
// the blocks spawned and the score.
std::string world(SkarrowApp& app, const skarrow::Board& board) {
  nlohmann::json out;
  out["tree"] = engine::dumpTree(*board.groupObject);
  auto body = [](const skarrow::PhysicsBodyPtr& b) {
    if (!b || !b->body) return nlohmann::json();
    const b2Vec2 p = b->body->GetPosition();
    return nlohmann::json{p.x, p.y, b->body->GetAngle()};
  };
  out["plane"] = body(board.plane->body);
  for (const auto& bullet : board.bullets) out["bullets"].push_back(body(bullet->body));
  for (const auto& block : board.blocks)
    for (const auto& object : block->objects) out["objects"].push_back(body(object->body));
  out["blocks"] = board.totalBlocks;
  out["score"] = app.module<skarrow::ScoreManager>().getCurrentScore(board);
  out["active"] = board.isActive;
  return out.dump();
}

TEST(Suspend, NoWorldTimePassesWhileTheGameIsAway) {
  SkarrowApp app;
  app.settings().timesToShowTutorial = 0;
  auto board = app.startedBoard();
  app.wait(3000);
  board->shooter->shoot({160, 100});
  app.wait(100);  // a bullet on its way up
  ASSERT_TRUE(board->isActive);
  ASSERT_FALSE(board->bullets.empty());
  auto& scores = app.module<skarrow::ScoreManager>();
  const double score = scores.getCurrentScore(*board);
  ASSERT_GT(score, 25);
  const std::string before = world(app, *board);

  app.runtime().systemEvents().suspend();
  app.wait(5000);
  EXPECT_EQ(world(app, *board), before) << "the world moved while the game was away";
  app.runtime().systemEvents().resume();
  EXPECT_EQ(world(app, *board), before) << "the resume leapt over the time away";

  app.wait(1000);
  EXPECT_NE(world(app, *board), before) << "and after it the game goes on";
  if (board->isActive) {
    EXPECT_NEAR(scores.getCurrentScore(*board), score + 10, 1);
  }
}

}  // namespace
}  // namespace skarrow_test
