// The level tally's timeline and count-down, and the game-over screen with
// its name entry, drawn one frame per call.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fighters/man.h"
#include "platform/headless/headless.h"
#include "screens/highscore.h"
#include "shell/game.h"
#include "support/harness.h"

using namespace platform;

namespace {

// Every test starts from a fresh headless backend, a new game and fighter 1 at full energy,
// because the screen methods under test read their values from the game's public fields. The drawn
// helper runs one of those methods and presents the frame, and last then searches that same
// presented frame, so a test must call drawn before last.
class screens : public ::testing::Test {
 protected:
  harness::gamefolder folder{harness::assets::none};
  headlessbackend* b = nullptr;
  game g;

  void SetUp() override {
    b = &harness::fresh();
    // The font must be in place before the first draw, since several tests compute the expected x
    // from TextWidth.
    SetImageFont(LoadImageFont(std::string(QF_GAME_DIR) + "/images/font.ttf", 200, 4));
    g.initscores();
    g.men[1] = std::make_unique<man>();
    g.men[1]->maxenergy = 20.0f;
    // Full energy is worth the bonus of 100000 that the first test expects, while half of it is
    // worth a quarter, 25000.
    g.men[1]->energy = 20.0f;
  }

  // The texts one call draws, recorded over one presented frame.
  std::vector<std::string> drawn(void (game::*screen)(int), int t) {
    // The recording window is the single frame about to be presented. Flip moves the frame number
    // on by one, which is why the finished frame is then looked up at frame() - 1.
    b->record(b->frame(), b->frame());
    (g.*screen)(t);
    Flip(1);
    std::vector<std::string> out;
    for (const auto* d : harness::texts(*b->findframe(b->frame() - 1))) out.push_back(d->string);
    return out;
  }

  const drawrecord* last(const std::string& text) {
    return harness::findtext(*b->findframe(b->frame() - 1), text);
  }
};

// Whole strings are compared, so a search for "K" is not satisfied by a longer text that contains
// the letter.
bool has(const std::vector<std::string>& texts, const std::string& text) {
  for (const auto& t : texts) {
    if (t == text) return true;
  }
  return false;
}

TEST_F(screens, TallyRevealsItsRowsOneAfterAnother) {
  g.level = 4;
  g.maxcombo = 7;
  g.levelscore = 3000;
  g.startscore = 1000;
  // The total already includes this level: 1000 at the start, 3000 for combos and 100000 for
  // energy make 104000.
  g.totalscore = 104000;
  struct row {
    int t;
    std::vector<std::string> shown;
  };
  // From t 60 on, one more text appears every 30 frames, and 59 against 60 pins the first step. At
  // 419 the count-down has emptied both scores into the total, and 5000 shows that the final
  // picture holds however long the screen stays up.
  const std::vector<row> rows = {
      {0, {"LEVEL 4 COMPLETED"}},
      {59, {"LEVEL 4 COMPLETED"}},
      {60, {"LEVEL 4 COMPLETED", "MAX COMBO: "}},
      {90, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7"}},
      {120, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: "}},
      {150, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "3000"}},
      {180, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "3000", "ENERGY BONUS: "}},
      {210, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "3000", "ENERGY BONUS: ", "100000"}},
      {240, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "3000", "ENERGY BONUS: ", "100000",
             "TOTAL SCORE: "}},
      {270, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "3000", "ENERGY BONUS: ", "100000",
             "TOTAL SCORE: ", "1000"}},
      {419, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "0", "ENERGY BONUS: ", "0",
             "TOTAL SCORE: ", "104000"}},
      {5000, {"LEVEL 4 COMPLETED", "MAX COMBO: ", "7", "COMBO SCORE: ", "0", "ENERGY BONUS: ", "0",
              "TOTAL SCORE: ", "104000"}},
  };
  // The lists are compared in order, so the drawing order is fixed as well as the texts.
  for (const row& r : rows) EXPECT_EQ(drawn(&game::levelcompleted, r.t), r.shown) << "t " << r.t;
}

TEST_F(screens, TallyCountsDownOver121Frames) {
  g.levelscore = 120000;
  g.men[1]->energy = 10.0f;  // a bonus of 25000
  g.startscore = 1000;
  g.totalscore = 146000;
  struct row {
    int s;
    std::string combo, bonus, total;
  };
  // Between s 300 and 420 the amounts move linearly over 120 steps. At 361, 61 steps are done and
  // 59 are left: the combo shows 120000 * 59 / 120 = 59000, the bonus 12291.67 cut to 12291, and
  // the total 1000 + 145000 * 61 / 120 = 74708.33 cut to 74708.
  for (const row& r : std::vector<row>{{299, "120000", "25000", "1000"},
                                       {300, "120000", "25000", "1000"},
                                       {360, "60000", "12500", "73500"},
                                       {361, "59000", "12291", "74708"},
                                       {420, "0", "0", "146000"},
                                       {421, "0", "0", "146000"}}) {
    // The table counts frames from 1 while the method takes t from 0, hence the minus one.
    auto texts = drawn(&game::levelcompleted, r.s - 1);
    // The heading is followed by four pairs of label and value, so the values sit at the even
    // indexes 2, 4, 6 and 8. The size is asserted first because the lines below index without a
    // check.
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[4], r.combo) << r.s;
    EXPECT_EQ(texts[6], r.bonus) << r.s;
    EXPECT_EQ(texts[8], r.total) << r.s;
  }
}

// A float holds every whole number only up to 16777216, so totals near 50 million would expose
// rounding in the count. The shown total may never step back and must end exactly on 50200000, the
// start plus 100000 each for combos and energy.
TEST_F(screens, TallyCountsLargeTotalsSteadily) {
  g.startscore = 50000000;
  g.totalscore = 50200000;
  g.levelscore = 100000;
  g.men[1]->energy = 20.0f;
  int64 previous = 0;
  for (int s = 300; s <= 420; ++s) {
    auto texts = drawn(&game::levelcompleted, s - 1);
    int64 shown = ToLong(texts[8]);
    EXPECT_GE(shown, previous) << s;
    // The first comparison with previous proves nothing, as previous starts at 0, so this bound
    // catches a bad first frame. It leaves 1000 of slack below the starting score.
    EXPECT_GE(shown, 49999000);
    EXPECT_LE(shown, 50200000);
    previous = shown;
  }
  EXPECT_EQ(previous, 50200000);
}

TEST_F(screens, TallyPlacesItsTextsAndDropsPresses) {
  g.level = 12;
  keyboard::press(KEY_ENTER);
  keyboard::type('a');
  // At t 300 all the rows are on screen, and this one call must also swallow the press and the
  // character queued above, so that they can't reach a later screen.
  drawn(&game::levelcompleted, 300);
  EXPECT_EQ(KeyHit(KEY_ENTER), 0);
  EXPECT_EQ(GetChar(), 0);
  const drawrecord* heading = last("LEVEL 12 COMPLETED");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->y, 50);
  EXPECT_EQ(heading->state.scalex, 0.525f);
  // The scaled width is cut to a whole number before it is halved, but the halving keeps its
  // fraction: a width of 401 would give x 311.5.
  EXPECT_EQ(heading->x, (1024 - static_cast<int>(TextWidth("LEVEL 12 COMPLETED") * 0.525f)) / 2.0f);
  EXPECT_EQ(heading->state.r, g.colors[1][1]);
  const drawrecord* label = last("TOTAL SCORE: ");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->x, 100);
  EXPECT_EQ(label->y, 540);
  EXPECT_EQ(label->state.scalex, 0.375f);
  float x = 0, y = 0;
  // The scale has to be back at 1 after the call, or the next thing drawn would inherit the
  // tally's text size.
  GetScale(x, y);
  EXPECT_EQ(x, 1.0f);
}

TEST_F(screens, GameOverTakesOneCharacterAFrameFromT3) {
  g.totalscore = 1000;
  // typed during the fight: dropped in the first three frames
  for (int c : {'q', 'r', 's'}) keyboard::type(c);
  drawn(&game::gameover, 0);
  keyboard::type('z');
  drawn(&game::gameover, 1);
  drawn(&game::gameover, 2);
  EXPECT_EQ(g.name, "");
  for (int c : {'a', 'b', 'c'}) keyboard::type(c);
  // Three characters are waiting but one call takes just one, so b and c stay queued for the
  // frames at t 4 and 5. Letters are stored in upper case.
  drawn(&game::gameover, 3);
  EXPECT_EQ(g.name, "A");
  drawn(&game::gameover, 4);
  drawn(&game::gameover, 5);
  EXPECT_EQ(g.name, "ABC");
  // Backspace then "x" replaces the last character
  keyboard::type(KEY_BACKSPACE);
  drawn(&game::gameover, 6);
  EXPECT_EQ(g.name, "AB");
  // namelength is one more than the number of characters, so "AB" goes with 3 and an empty name
  // with 1.
  EXPECT_EQ(g.namelength, 3);
  keyboard::type('x');
  drawn(&game::gameover, 7);
  EXPECT_EQ(g.name, "ABX");
  // refused characters change nothing and do not end the entry
  for (int c : std::vector<int>{'"', '`', '~', 200, KEY_ENTER}) {
    keyboard::type(c);
    drawn(&game::gameover, 8);
    EXPECT_EQ(g.name, "ABX") << c;
  }
  keyboard::type('!');
  drawn(&game::gameover, 9);
  EXPECT_EQ(g.name, "ABX!");
}

TEST_F(screens, GameOverNameHoldsFifteenAndEmptyBackspaceDoesNothing) {
  keyboard::type(KEY_DELETE);
  drawn(&game::gameover, 3);
  EXPECT_EQ(g.namelength, 1);
  // The letters a to t are offered, and the last five, p to t, find the name full at fifteen and
  // are dropped.
  for (int i = 0; i < 20; ++i) {
    keyboard::type('a' + i);
    drawn(&game::gameover, 4 + i);
  }
  EXPECT_EQ(g.name, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(g.namelength, 16);
  // Delete removes the last character just as Backspace does, and a full name can still be
  // shortened.
  keyboard::type(KEY_DELETE);
  drawn(&game::gameover, 30);
  EXPECT_EQ(g.name, "ABCDEFGHIJKLMN");
}

TEST_F(screens, GameOverShowsThePromptOnlyForAPlaceInTheTable) {
  struct row {
    int64 total;
    int64 twentieth;
    bool prompt;
  };
  // A place needs a score strictly above the lowest one, as 500 against 500 fails and 501 passes.
  // It must also be positive, since -5 beats -10 and still gets no prompt. The last row needs more
  // than 32 bits.
  for (row r : std::vector<row>{{0, 0, false}, {1000, 0, true}, {500, 500, false}, {501, 500, true},
                                {-5, -10, false}, {5000000000LL, 4999999999LL, true}}) {
    // All entries get the same score, so the lowest is known without relying on the order of the
    // table.
    for (auto& e : g.highscores) e->score = r.twentieth;
    g.totalscore = r.total;
    // With the length back at 1 the typed k counts as the first character again, so the name
    // expected is "K" and not a string that grows from row to row.
    g.namelength = 1;
    keyboard::type('k');
    auto early = drawn(&game::gameover, 59);
    EXPECT_EQ(early, std::vector<std::string>{"GAME OVER"});
    auto texts = drawn(&game::gameover, 120);
    EXPECT_TRUE(has(texts, "SCORE: " + String(r.total))) << r.total;
    EXPECT_EQ(has(texts, "ENTER YOUR NAME:"), r.prompt) << r.total;
    EXPECT_EQ(has(texts, "K"), r.prompt) << r.total;
    // Going back from 120 to 119 hides the prompt again, so what is shown depends on the t passed
    // in and not on earlier calls.
    auto before = drawn(&game::gameover, 119);
    EXPECT_FALSE(has(before, "ENTER YOUR NAME:"));
  }
}

TEST_F(screens, GameOverPlacesItsTexts) {
  g.totalscore = 12345;
  // By t 200 the title, the score and the prompt are all visible, so one frame is enough to check
  // the three.
  drawn(&game::gameover, 200);
  const drawrecord* title = last("GAME OVER");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->y, 20);
  EXPECT_EQ(title->state.scalex, 0.975f);
  EXPECT_EQ(title->x, (1024 - static_cast<int>(TextWidth("GAME OVER") * 0.975f)) / 2.0f);
  const drawrecord* score = last("SCORE: 12345");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->y, 200);
  EXPECT_EQ(score->state.scalex, 0.6f);
  const drawrecord* prompt = last("ENTER YOUR NAME:");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->y, 450);
  EXPECT_EQ(prompt->state.scalex, 0.3f);
}

TEST_F(screens, TheNameCarriesOverToTheNextGame) {
  g.totalscore = 100;
  for (int c : {'j', 'o'}) keyboard::type(c);
  // Three calls for two typed characters: the last one finds nothing waiting and must leave the
  // name alone.
  for (int t = 3; t < 6; ++t) drawn(&game::gameover, t);
  EXPECT_EQ(g.name, "JO");
  game& same = g;
  same.totalscore = 200;
  // The call at t 0 begins a second game-over screen on the same game object, and it must not
  // clear the name left by the first.
  drawn(&game::gameover, 0);
  EXPECT_EQ(same.name, "JO");
  keyboard::type(KEY_BACKSPACE);
  drawn(&game::gameover, 3);
  EXPECT_EQ(same.name, "J");
}

TEST_F(screens, ScoreTablesRevealOneEntryEveryFiveFrames) {
  g.highscores.front()->name = "ALICE";
  g.highscores.front()->score = 1234;
  // Nothing is drawn at t 0, the heading comes at 1, and entry n appears at t 5n + 1: the first at
  // 6, the twentieth at 101.
  EXPECT_TRUE(drawn(&game::showhighscores, 0).empty());
  EXPECT_EQ(drawn(&game::showhighscores, 1), std::vector<std::string>{"HIGH SCORES"});
  EXPECT_EQ(drawn(&game::showhighscores, 5), std::vector<std::string>{"HIGH SCORES"});
  EXPECT_EQ(drawn(&game::showhighscores, 6), (std::vector<std::string>{"HIGH SCORES", "1 : ALICE", "1234"}));
  auto all = drawn(&game::showhighscores, 101);
  // One heading and two texts for each of 20 entries make 41. Entry n has its name at index 2n -
  // 1, so the tenth is at 19 and the twentieth at 39.
  ASSERT_EQ(all.size(), 41u);
  EXPECT_EQ(all[19], "10: NOBODY");
  EXPECT_EQ(all[39], "20: NOBODY");
  const drawrecord* score = last("1234");
  ASSERT_NE(score, nullptr);
  // Scores are aligned on their right edge at x 754, so a longer number starts further left.
  EXPECT_EQ(score->x, 754 - static_cast<int>(TextWidth("1234") * 0.15f));
  EXPECT_EQ(score->y, 130);
  const drawrecord* twentieth = last("20: NOBODY");
  ASSERT_NE(twentieth, nullptr);
  EXPECT_EQ(twentieth->x, 270);
  // The rows are 30 apart: 130 + 19 * 30 = 700.
  EXPECT_EQ(twentieth->y, 700);
  EXPECT_EQ(twentieth->state.scalex, 0.15f);
}

}  // namespace
