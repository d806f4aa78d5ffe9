// The screens of the main menu loop as a player sees them: the start
// screen, the choice of game type, help, scores and the way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fighters/ball.h"
#include "platform/headless/headless.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// Whole runs of the program with the splash skipped: the start screen's
// first frame is frame 2. The keys of frame f arrive as frame f - 1 is
// presented: a screen that begins at frame f drops them, frame f's Up and
// Down see them, and frame f - 1's Enter, Space and Escape tests see them.
class menus : public ::testing::Test {
 protected:
  harness::gamefolder folder;
  headlessbackend* b = nullptr;
  std::unique_ptr<game> g = std::make_unique<game>();
  std::vector<colour> rows1, rows2;  // colour rows 1 and 2 at each present

  void SetUp() override {
    b = &harness::fresh();
    harness::skipsplash(*b);
    b->onpresent = [this](int) {
      rows1.push_back({0, g->colors[1][1], g->colors[1][2], g->colors[1][3]});
      rows2.push_back({0, g->colors[2][1], g->colors[2][2], g->colors[2][3]});
    };
  }

  const framerecord& frame(int n) {
    const framerecord* f = b->findframe(n);
    if (f == nullptr) throw std::runtime_error("frame " + std::to_string(n) + " not recorded");
    return *f;
  }
};

TEST_F(menus, StartScreenDrawsTheTitleAndFiveItems) {
  b->record(2, 4);
  b->tap(3, KEY_DOWN);
  b->tap(5, KEY_ESCAPE);
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(b->frame(), 5);
  struct item {
    std::string text;
    float y;
  };
  const std::vector<item> items = {{"PLAY", 180}, {"OPTIONS", 260}, {"CONTROLS", 340}, {"SCORES", 420}, {"QUIT", 500}};
  for (int n : {2, 4}) {
    const framerecord& f = frame(n);
    ASSERT_EQ(f.draws.front().kind, drawrecord::clear);
    auto texts = harness::texts(f);
    ASSERT_EQ(texts.size(), 6u);
    const drawrecord& title = *texts[0];
    EXPECT_EQ(title.string, "QUILLFRAY");
    EXPECT_EQ(title.y, 20);
    EXPECT_EQ(title.state.scalex, 0.6075f);
    EXPECT_EQ(title.state.scaley, 0.6075f);
    EXPECT_EQ(title.x, (1024 - TextWidth("QUILLFRAY") * 0.6075f) / 2);
    colour row1 = rows1[static_cast<std::size_t>(n)];
    EXPECT_EQ((colour{0, title.state.r, title.state.g, title.state.b}), row1);
    // PLAY is selected in frame 2; the Down of frame 3 shows from frame 4
    int selected = n == 2 ? 0 : 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const drawrecord& d = *texts[i + 1];
      EXPECT_EQ(d.string, items[i].text);
      EXPECT_EQ(d.y, items[i].y);
      EXPECT_EQ(d.state.scalex, 0.45f);
      EXPECT_EQ(d.x, (1024 - TextWidth(items[i].text) * 0.45f) / 2);
      colour c{0, d.state.r, d.state.g, d.state.b};
      if (static_cast<int>(i) == selected) {
        EXPECT_EQ(c, rows2[static_cast<std::size_t>(n)]) << n << " " << i;
      } else {
        EXPECT_EQ(c, (colour{0, 100, 100, 100})) << n << " " << i;
      }
    }
  }
  // the first screen's title fades in from black, two steps a frame
  EXPECT_EQ(rows1[2], (colour{0, 2, 2, 2}));
}

TEST_F(menus, UpOnPlaySelectsQuit) {
  b->tap(3, KEY_UP);
  b->tap(4, KEY_ENTER);
  EXPECT_EQ(harness::runallgame(*g), harness::ending::returned);
}

TEST_F(menus, UpAndDownTogetherLeaveTheSelection) {
  b->tap(3, KEY_UP);
  b->tap(3, KEY_DOWN);
  b->tap(4, KEY_UP);  // QUIT
  b->tap(5, KEY_SPACE);
  EXPECT_EQ(harness::runallgame(*g), harness::ending::returned);
  EXPECT_EQ(b->frame(), 5);
}

TEST_F(menus, DownAndEnterInOneFrameOpenOptions) {
  b->record(4, 4);
  // both taken by frame 3: Down in its move, Enter in its choice
  b->tap(3, KEY_DOWN);
  b->tap(4, KEY_ENTER);
  b->tap(6, KEY_ESCAPE);   // leaves the options menu in its frame 5
  b->record(6, 6);
  b->tap(8, KEY_ESCAPE);   // ends the program from the start screen
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(b->frame(), 8);
  EXPECT_NE(harness::findtext(frame(4), "GRAVITY  1"), nullptr);
  // back on the start screen with PLAY selected
  const framerecord& back = frame(6);
  const drawrecord* play = harness::findtext(back, "PLAY");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ((colour{0, play->state.r, play->state.g, play->state.b}), rows2[6]);
  EXPECT_EQ(harness::findtext(back, "GRAVITY  1"), nullptr);
}

TEST_F(menus, EscapeEndsTheProgramAlsoWithEnterInTheSameFrame) {
  b->tap(3, KEY_ESCAPE);
  b->tap(3, KEY_ENTER);
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(b->frame(), 3);
}

TEST_F(menus, GameTypeIgnoresTheEnterThatChosePlayAndEscapeGoesBack) {
  b->record(3, 12);
  b->tap(3, KEY_ENTER);    // PLAY; the game-type screen begins at frame 3
  b->tap(10, KEY_ESCAPE);  // goback in its frame 9
  b->tap(12, KEY_ESCAPE);  // the start screen again, frames 10 and 11
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  EXPECT_EQ(g->mode, "goback");
  EXPECT_EQ(b->frame(), 12);
  for (int n = 3; n <= 9; ++n) {
    auto texts = harness::texts(frame(n));
    ASSERT_EQ(texts.size(), 3u) << n;
    const std::vector<std::pair<std::string, float>> items = {
        {"1 PLAYER", 260}, {"2 PLAYERS VS", 340}, {"2 PLAYERS CO-OP", 420}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(texts[i]->string, items[i].first);
      EXPECT_EQ(texts[i]->y, items[i].second);
      EXPECT_EQ(texts[i]->state.scalex, 0.3f);
      EXPECT_EQ(texts[i]->x, (1024 - TextWidth(items[i].first) * 0.3f) / 2);
    }
  }
  EXPECT_NE(harness::findtext(frame(10), "QUILLFRAY"), nullptr);
}

TEST_F(menus, GameTypeChoicesWrapAndEscapeDecidesOverEnter) {
  struct row {
    std::vector<int> moves;
    bool escape;
    std::string mode;
  };
  for (const row& r : std::vector<row>{{{}, false, "1"},
                                       {{KEY_DOWN}, false, "2vs"},
                                       {{KEY_UP}, false, "2coop"},
                                       {{KEY_DOWN, KEY_DOWN, KEY_DOWN}, false, "1"},
                                       {{KEY_DOWN}, true, "goback"}}) {
    b = &harness::fresh();
    harness::skipsplash(*b);
    g = std::make_unique<game>();
    b->tap(3, KEY_ENTER);
    // the screen begins at frame 3 and drops what came with it
    int f = 4;
    for (int key : r.moves) b->tap(f++, key);
    b->tap(f + 1, KEY_ENTER);
    if (r.escape) b->tap(f + 1, KEY_ESCAPE);
    // stop the program once the choice is made: a round or the start screen shows
    b->onpresent = [this](int n) {
      if (g->mode != "1" || g->ticks > 0 || n > 100) requestquit();
    };
    harness::runallgame(*g);
    EXPECT_EQ(g->mode, r.mode);
  }
}

TEST_F(menus, HelpShowsItsLinesUntilEnterSpaceOrEscape) {
  for (int key : {KEY_ENTER, KEY_SPACE, KEY_ESCAPE}) {
    b = &harness::fresh();
    harness::skipsplash(*b);
    g = std::make_unique<game>();
    b->tap(3, KEY_DOWN);
    b->tap(4, KEY_DOWN);
    b->tap(5, KEY_ENTER);  // CONTROLS; help begins at frame 5
    b->record(5, 5);
    b->tap(8, key);
    b->record(8, 8);
    b->tap(10, KEY_ESCAPE);
    EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
    auto texts = harness::texts(frame(5));
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts[0]->string, "QUILLFRAY");
    EXPECT_EQ(texts[1]->string, "PLAYER 1: ARROW KEYS   PLAYER 2: W,A,S,D");
    EXPECT_EQ(texts[1]->y, 175);
    EXPECT_EQ(texts[2]->string, "PAUSE: P          QUIT: ESC");
    EXPECT_EQ(texts[3]->state.scalex, 0.15f);
    for (int i = 4; i < 15; ++i) {
      EXPECT_EQ(texts[static_cast<std::size_t>(i)]->y, 400 + 30 * (i - 4));
      EXPECT_EQ(texts[static_cast<std::size_t>(i)]->state.scalex, 0.105f);
    }
    EXPECT_EQ(texts[14]->string, "IT IS A GOOD IDEA TO TRY TO HIT YOUR OPPONENT'S HEAD WITH YOUR LEGS");
    EXPECT_NE(harness::findtext(frame(8), "PLAY"), nullptr) << key;
  }
}

TEST_F(menus, ScoresLeaveAfterOneFrameShowingOnlyTheHeading) {
  b->tap(3, KEY_UP);
  b->tap(4, KEY_UP);
  b->tap(5, KEY_ENTER);  // SCORES begins at frame 5
  b->record(5, 5);
  b->tap(6, KEY_SPACE);  // left in its first frame
  b->record(6, 6);
  b->tap(8, KEY_ESCAPE);
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  auto texts = harness::texts(frame(5));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->string, "HIGH SCORES");
  EXPECT_EQ(texts[0]->y, 20);
  EXPECT_NE(harness::findtext(frame(6), "QUIT"), nullptr);
}

TEST_F(menus, ScoresRevealTheTableOneEntryEveryFiveFrames) {
  b->tap(3, KEY_UP);
  b->tap(4, KEY_UP);
  b->tap(5, KEY_ENTER);
  b->record(5, 111);
  b->tap(112, KEY_ESCAPE);
  b->tap(114, KEY_ESCAPE);
  EXPECT_EQ(harness::runallgame(*g), harness::ending::ended);
  // frame 5 + k is the screen's frame n = k + 1
  EXPECT_EQ(harness::texts(frame(9)).size(), 1u);
  EXPECT_EQ(harness::texts(frame(10)).size(), 3u);
  EXPECT_EQ(harness::texts(frame(104)).size(), 39u);
  EXPECT_EQ(harness::texts(frame(105)).size(), 41u);
  EXPECT_NE(harness::findtext(frame(105), "20: NOBODY"), nullptr);
}

}  // namespace
