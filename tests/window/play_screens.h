// What the player must see on each screen, as tests of a screenshot: the
// places of titles and items, text present in a band, a fighter's pixels.
// They look for what a screen shows and no other screen does, never for
// exact pixels: the colour table drifts, fighters move, text is smoothed.
#pragma once

#include <initializer_list>
#include <string>

#include "play_harness.h"

namespace playtest {
namespace looks {

// The title "QUILLFRAY" at y 20: text in the band y 20 to 170, centred.
bool titled(const shot& s);
// The logo at (409, 196) and the line of small text at y 500; no title.
bool splash(const shot& s);
// Title and five items at scale 0.45 from y 180, four of them grey,
// nothing below y 620.
bool startscreen(const shot& s);
// Start screen with a given item selected, 1 PLAY to 5 QUIT: that item's
// band has no grey, the others have.
bool startselected(const shot& s, int item);
// Title and twelve rows at scale 0.1875 from y 210, eleven of them grey.
bool optionsmenu(const shot& s);
// The options menu with row 1 GRAVITY .. 12 RESET OPTIONS selected.
bool optionselected(const shot& s, int row);
// No title; the three game types at y 260, 340 and 420, two of them grey.
bool gametype(const shot& s);
// The game-type screen with a given type selected, 1 to 3.
bool gametypeselected(const shot& s, int item);
// Title, the two key lines and eleven rule lines down to y 700.
bool help(const shot& s);
// "HIGH SCORES" at y 20, entries from x 270 and y 130, scores right-aligned
// to 754, nothing left of them.
bool scores(const shot& s);

// A round: the arena with fighter 1's light grey balls in it.
bool round(const shot& s);
// The announcement of a round, stretched across x 100 to 924 about y 384.
bool announcement(const shot& s);
// The level tally over the round: "LEVEL n COMPLETED" at y 50 and rows.
bool tally(const shot& s);
// "GAME OVER" at y 20, scale 0.975, and the score below it.
bool gameover(const shot& s);
// The typed name at y 542 under "ENTER YOUR NAME:" at y 450.
bool nameshown(const shot& s);
// The in-round high-score table: "HIGH SCORES" at y 20 and entries.
bool roundscores(const shot& s);

// The arena is a dark box, its wall picture tiled round it: whether a band
// along one edge of the screen (50 pixels deep, clear of the texts of the
// screens drawn over a round) shows the wall, or the inside of the arena.
enum class edge { left, right, top, bottom };
double litshare(const shot& s, edge e);
bool wallat(const shot& s, edge e);
bool openat(const shot& s, edge e);

// Fighter 1's pixels (balls tinted 175, 175, 175), lines of the grid left
// out: how many and their centre.
struct spot {
  int pixels = 0;
  double x = 0, y = 0;
};
spot player1(const shot& s);
// Player 2's pixels in a co-op round (balls tinted white).
spot player2coop(const shot& s);

// Pixels of the box in the colour of the text of the heading band: the
// screens drawn over a round draw all their texts in one colour.
int sametext(const shot& s, box heading, box where);
// The in-round score table down to entry n (1 to 20).
bool roundscoresto(const shot& s, int entry);

// One line of what a test saw, for its failure messages.
std::string describe(const shot& s);

}  // namespace looks

// ---- steps a player takes; each fails the test and gives false when the
// screen it leads to does not come ----

// Starts the program and waits through the splash screen to the start screen.
bool tostartscreen(session& s);
// On the start screen: Down to item 1 PLAY .. 5 QUIT, each press seen
// before the next, then Enter.
bool choose(session& s, int item);
// On the game-type screen: Down to 1 "1 PLAYER", 2 "2 PLAYERS VS" or
// 3 "2 PLAYERS CO-OP", each press seen before the next, then Enter; the
// screen goes.
bool choosetype(session& s, int item);
// At the start of a round of type 1 or 2coop, while its level is announced:
// the hidden key pair 7+3 wins it, and Enter leaves the level tally for the
// next round.
bool winlevel(session& s);
// In a round: P, and the picture standing still for half a second.
bool pauseround(session& s);
// On the start screen: Escape, and the program ends with status 0.
bool endbyescape(session& s);
// In a round: keys held until the screen shows the wall along the edges
// `walls` and the arena's inside along the edges `open`.
bool steerto(session& s, std::initializer_list<const char*> keys,
             std::initializer_list<looks::edge> walls, std::initializer_list<looks::edge> open,
             const char* what);

}  // namespace playtest
