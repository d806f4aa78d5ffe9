// The arena background read back from the headless backend's recorded
// frame: the tiling of a scaled picture, the four wall strips round the
// arena, the depth grid's layers, colours and bounds, and the drawing state
// left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arena/background.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "shell/helpers.h"

namespace {

using platform::drawrecord;

// Checks the arena background by drawing into a headless backend and comparing the recorded draw
// calls with values worked out by hand. The fixture sets up a game with a known arena, camera,
// wall and grid colour; each test may change these, then runs its drawing through drawn(), which
// captures one frame. The list that comes back is filtered by kind, or reduced to viewports,
// before it is compared. Drawing state set before drawn() stays in force during it, which lets
// tests check that the background puts it back.
struct rect {
  int x, y, w, h;
  bool operator==(const rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Lets a failed comparison print the four numbers of a rectangle instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const rect& r) {
  return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// The viewport stored with the draw call itself, so later changes of the viewport do not affect
// it.
rect viewof(const drawrecord& d) { return {d.state.viewx, d.state.viewy, d.state.vieww, d.state.viewh}; }

// A picture with a name and a size but no pixels set: the tests compare positions and states, and
// the path identifies the picture in the recorded calls.
platform::picture picture(const std::string& path, int w, int h) {
  auto p = std::make_shared<platform::image>();
  p->path = path;
  p->width = w;
  p->height = h;
  return p;
}

class background : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the headless backend is in use before the
  // game object g is constructed.
  background() : screen(platform::useheadless()) {
    // the arena of level 1: x within +-768, y within +-576
    g.minx = -768.0f;
    g.maxx = 768.0f;
    g.miny = -576.0f;
    g.maxy = 576.0f;
    // With zoom 1 and the camera at 0 the arena reaches from -256 to 1280 across and from -192 to
    // 960 down, beyond the 1024 by 768 screen on all sides.
    g.zoom = 1.0f;
    g.zoomx = 0.0f;
    g.zoomy = 0.0f;
    // Must match the index of the picture stored below, or the strips would have no wall to draw.
    g.wall = 4;
    g.walls[4] = picture("wall", 256, 256);
    // Channels count from 1. Full white makes a line's recorded colour depend on its depth alone.
    for (int c = 1; c <= 3; c++) g.colors[3][c] = 255;
  }

  // Records just the current frame: its number is taken before drawing, and Flip closes it so that
  // it can be looked up. The calls are returned as a copy; a frame that is not found gives an
  // empty list.
  std::vector<drawrecord> drawn(const std::function<void()>& draw) {
    const int frame = screen.frame();
    screen.record(frame, frame);
    draw();
    platform::Flip(1);
    const platform::framerecord* f = screen.findframe(frame);
    return f ? f->draws : std::vector<drawrecord>{};
  }

  // Keeps the order of drawing, which the layer test and the uses of back() for the nearest line
  // depend on.
  std::vector<drawrecord> only(const std::vector<drawrecord>& draws, drawrecord::kindcode kind) {
    std::vector<drawrecord> some;
    for (const drawrecord& d : draws) {
      if (d.kind == kind) some.push_back(d);
    }
    return some;
  }

  // The viewports of the wall strips, in the order they were tiled.
  std::vector<rect> strips(const std::vector<drawrecord>& draws) {
    std::vector<rect> v;
    for (const drawrecord& d : only(draws, drawrecord::picture)) {
      // Merges only neighbouring equal viewports, so a strip tiled in two separate runs would show
      // up twice and fail the comparison.
      if (v.empty() || !(v.back() == viewof(d))) v.push_back(viewof(d));
    }
    return v;
  }

  platform::headlessbackend& screen;
  game g;
};

}  // namespace

TEST_F(background, MytileCoversTheRectangleFromTheLastGridPointBeforeIt) {
  platform::SetScale(0.7f, 0.3f);
  platform::SetViewport(1, 2, 3, 4);
  const std::vector<drawrecord> draws =
      drawn([] { mytile(picture("tile", 64, 64), 10, 10, 100, 50, 0, 0, 1.0f); });
  // Columns run outside and rows inside. Across, ceil(100 / 64) + 1 = 3 tiles from x 0; down,
  // ceil(50 / 64) + 1 = 2 from y 0. The extra tile makes up for the part lying before the
  // rectangle's start at 10.
  const float want[][2] = {{0, 0}, {0, 64}, {64, 0}, {64, 64}, {128, 0}, {128, 64}};
  ASSERT_EQ(draws.size(), 6u);
  for (std::size_t i = 0; i < 6; i++) {
    EXPECT_EQ(draws[i].x, want[i][0]) << i;
    EXPECT_EQ(draws[i].y, want[i][1]) << i;
    EXPECT_EQ(viewof(draws[i]), (rect{10, 10, 100, 50})) << i;
    EXPECT_EQ(draws[i].state.scalex, 1.0f);
    EXPECT_EQ(draws[i].state.scaley, 1.0f);
  }
  // The odd scale and viewport set at the start must be back, which values equal to the defaults
  // could not show.
  const platform::drawstate& now = platform::currentdrawing();
  EXPECT_EQ((rect{now.viewx, now.viewy, now.vieww, now.viewh}), (rect{1, 2, 3, 4}));
  EXPECT_EQ(now.scalex, 0.7f);
  EXPECT_EQ(now.scaley, 0.3f);
}

TEST_F(background, MytileScalesItsTilesAndAnchorsThemOnThePoint) {
  // 100-pixel picture at scale 0.5: tiles 50 apart through (30, -20)
  const std::vector<drawrecord> draws =
      drawn([] { mytile(picture("tile", 100, 100), 0.5f, 0.5f, 120.9f, 40, 30, -20, 0.5f); });
  // The last grid point at or before 0.5 is 30 - 50 = -20 across and -20 down. Columns therefore
  // stand at -20, 30, 80 and 130, rows at -20 and 30, and the last draw is the column at 130.
  ASSERT_EQ(draws.size(), 4u * 2u);  // nx = ceil(120.9 / 50) = 3, ny = 1, plus one each
  EXPECT_EQ(draws[0].x, -20.0f);
  EXPECT_EQ(draws[0].y, -20.0f);
  EXPECT_EQ(draws[1].y, 30.0f);
  EXPECT_EQ(draws[7].x, 130.0f);
  EXPECT_EQ(draws[0].state.scalex, 0.5f);
  EXPECT_EQ(viewof(draws[0]), (rect{0, 0, 120, 40}));  // truncated
}

// A size or scale of 0 gives a tile spacing of 0, from which no tile count can be worked out.
// These cases must return without drawing and with the caller's viewport and scale in place.
TEST_F(background, MytileDrawsNothingForAnEmptyRectangleOrAPictureOfNoSize) {
  struct tilecase {
    const char* name;
    int pw, ph;
    float w, h, scale;
  } cases[] = {
      {"no width", 64, 64, 0, 50, 1},      {"negative height", 64, 64, 100, -5, 1},
      {"picture of size 0", 0, 0, 100, 50, 1}, {"picture of no height", 64, 0, 100, 50, 1},
      {"scale 0", 64, 64, 100, 50, 0},
  };
  for (const tilecase& c : cases) {
    platform::SetScale(0.7f, 0.3f);
    platform::SetViewport(1, 2, 3, 4);
    const std::vector<drawrecord> draws =
        drawn([&] { mytile(picture("tile", c.pw, c.ph), 10, 10, c.w, c.h, 0, 0, c.scale); });
    EXPECT_TRUE(draws.empty()) << c.name;
    const platform::drawstate& now = platform::currentdrawing();
    EXPECT_EQ((rect{now.viewx, now.viewy, now.vieww, now.viewh}), (rect{1, 2, 3, 4})) << c.name;
    EXPECT_EQ(now.scalex, 0.7f) << c.name;
  }
  // no picture at all
  EXPECT_TRUE(drawn([] { mytile(nullptr, 10, 10, 100, 50, 0, 0, 1.0f); }).empty());
}

TEST_F(background, TheWallSurroundsTheArenaInFourStripsBelowRightAboveLeft) {
  // The edges are rounded: 512 - 768 * 0.4 = 204.8 gives 205, and 384 + 576 * 0.4 = 614.4 gives
  // 614.
  g.zoom = 0.4f;  // L 205, T 154, R 819, B 614
  const std::vector<drawrecord> draws = drawn([&] { g.dobackground3(); });
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].kind, drawrecord::clear);
  // The right and left strips take the full screen height and so cover the corners; the other two
  // span just the arena's width, 819 - 205 = 614. The strips below and right have fixed depths of
  // 384 and 512.
  const std::vector<rect> want = {
      {205, 614, 614, 384}, {819, 0, 512, 768}, {205, 0, 614, 154}, {0, 0, 205, 768}};
  EXPECT_EQ(strips(draws), want);
  for (const drawrecord& d : only(draws, drawrecord::picture)) {
    ASSERT_EQ(d.path, "wall");
    ASSERT_EQ(d.state.blend, platform::MASKBLEND);
    ASSERT_EQ(d.state.r, 112);
    ASSERT_EQ(d.state.g, 112);
    ASSERT_EQ(d.state.b, 112);
    // The wall is drawn at half the zoom, 0.4 / 2.
    ASSERT_EQ(d.state.scalex, 0.2f);
  }
}

TEST_F(background, StripsBeyondTheScreenEdgesAreSkipped) {
  // zoom 1: L = -256 and T = -192, so the left and top strips are empty
  const std::vector<drawrecord> draws = drawn([&] { g.dobackground3(); });
  // Being empty is what drops a strip: the left width would be -256 and the top height -192. The
  // strips below and right keep their fixed positive depths and are tiled even though y 960 and x
  // 1280 lie past the screen.
  const std::vector<rect> want = {{-256, 960, 1536, 384}, {1280, 0, 512, 768}};
  EXPECT_EQ(strips(draws), want);
}

TEST_F(background, TheWallIsFixedInTheWorld) {
  auto first = [&] {
    for (const drawrecord& d : drawn([&] { g.dobackground3(); })) {
      if (d.kind == drawrecord::picture) return d;
    }
    return drawrecord{};
  };
  g.zoom = 0.5f;  // a wall pixel covers a quarter of a screen pixel
  const drawrecord before = first();
  g.zoomx = 1.0f;
  const drawrecord after = first();
  EXPECT_EQ(after.state.scalex, 0.25f);
  // One world unit at zoom 0.5 moves the wall half a pixel. Tiles repeat every 256 * 0.25 = 64
  // pixels, so the first tile may jump by a whole tile; adding 64 before the remainder turns -63.5
  // into 0.5 as well.
  EXPECT_FLOAT_EQ(std::fmod(before.x - after.x + 64.0f, 64.0f), 0.5f);
}

TEST_F(background, GridLayersGoFromDarkAndDeepToTheNearestAtHalfTheZoom) {
  const std::vector<drawrecord> lines = only(drawn([&] { g.dobackground3(); }), drawrecord::line);
  ASSERT_FALSE(lines.empty());
  // layer 0 at zoom 1 has z = 0.5: 255 * 1.5 * 0.5 = 191.25
  const drawrecord& nearest = lines.back();
  EXPECT_EQ(nearest.state.r, 191);
  EXPECT_EQ(nearest.state.g, 191);
  EXPECT_EQ(nearest.state.b, 191);
  // Deep layers come first and dark, so nearer and brighter lines paint over them; the loop below
  // checks that brightness never falls along the way.
  EXPECT_LT(lines.front().state.r, 60);
  for (std::size_t i = 1; i < lines.size(); i++) {
    ASSERT_GE(lines[i].state.r, lines[i - 1].state.r) << i;
    ASSERT_EQ(lines[i].state.blend, platform::MASKBLEND);
  }
  // the grid row's own colour drives each channel
  g.colors[3][1] = 100;
  g.colors[3][2] = 0;
  const drawrecord tinted = only(drawn([&] { g.dobackground3(); }), drawrecord::line).back();
  // The nearest layer's factor is 1.5 * 0.5 = 0.75, so 100 becomes 75, 0 stays 0 and the untouched
  // blue is still 191.
  EXPECT_EQ(tinted.state.r, 75);
  EXPECT_EQ(tinted.state.g, 0);
  EXPECT_EQ(tinted.state.b, 191);
}

TEST_F(background, GridLinesSpanTheArenaAndStayInsideItAndTheScreen) {
  // At zoom 1 the arena is larger than the screen and the screen limits count; at 0.4 and 0.25 it
  // fits inside, so the arena's edges do.
  for (float zoom : {1.0f, 0.4f, 0.25f}) {
    g.zoom = zoom;
    const int L = helpers::round(zoomarizex(g.minx, 0, zoom));
    const int R = helpers::round(zoomarizex(g.maxx, 0, zoom));
    const int T = helpers::round(zoomarizey(g.miny, 0, zoom));
    const int B = helpers::round(zoomarizey(g.maxy, 0, zoom));
    int vertical = 0, horizontal = 0;
    for (const drawrecord& d : only(drawn([&] { g.dobackground3(); }), drawrecord::line)) {
      // A line that is not a full-height vertical must pass as a full-width horizontal, so a
      // slanted or shortened line fails below. Screen limits are strict, while arena limits
      // include the edge.
      if (d.x == d.x2 && d.y == T && d.y2 == B) {
        vertical++;
        EXPECT_TRUE(d.x > 0 && d.x < 1024 && d.x >= L && d.x <= R) << zoom << ": " << d.x;
      } else {
        horizontal++;
        EXPECT_EQ(d.x, L);
        EXPECT_EQ(d.x2, R);
        EXPECT_EQ(d.y, d.y2);
        EXPECT_TRUE(d.y > 0 && d.y < 768 && d.y >= T && d.y <= B) << zoom << ": " << d.y;
      }
    }
    EXPECT_GT(vertical, 0) << zoom;
    EXPECT_GT(horizontal, 0) << zoom;
  }
}

TEST_F(background, AGridLineExactlyOnTheArenaEdgeIsDrawn) {
  // Camera at x -1036: L = 512 + (-768 + 1036) = 780, and layer 0 (z 0.5)
  // puts the line at world x -500 on 512 + 536 * 0.5 = 780 too.
  g.zoomx = -1036.0f;
  int onedge = 0;
  for (const drawrecord& d : only(drawn([&] { g.dobackground3(); }), drawrecord::line)) {
    // Red 191 picks out layer 0, so a deeper line that happens to fall on x 780 is not counted.
    onedge += d.x == 780.0f && d.x2 == 780.0f && d.state.r == 191;
  }
  EXPECT_EQ(onedge, 1);
}

TEST_F(background, TheBackgroundLeavesTheAlphaBlendTheScaleAndTheViewport) {
  platform::SetScale(0.7f, 0.3f);
  // Values unlike any the background sets itself, so a state that was merely reset would be
  // noticed.
  platform::SetViewport(1, 2, 1000, 700);
  drawn([&] { g.dobackground3(); });
  const platform::drawstate& now = platform::currentdrawing();
  EXPECT_EQ(now.blend, platform::ALPHABLEND);
  EXPECT_EQ(now.scalex, 0.7f);
  EXPECT_EQ(now.scaley, 0.3f);
  EXPECT_EQ((rect{now.viewx, now.viewy, now.vieww, now.viewh}), (rect{1, 2, 1000, 700}));
}

TEST_F(background, AWallThatFailedToLoadLeavesTheGridAlone) {
  // A size of 0 by 0 makes the tiling return early, and the grid must still be drawn.
  g.walls[4] = picture("wall", 0, 0);
  const std::vector<drawrecord> draws = drawn([&] { g.dobackground3(); });
  EXPECT_TRUE(only(draws, drawrecord::picture).empty());
  EXPECT_FALSE(only(draws, drawrecord::line).empty());
}
