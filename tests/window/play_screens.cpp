// The screens as the player sees them. Places come from the layout of each
// screen: a text drawn at y with scale k has its capitals from about
// y + 43k to y + 186k (the font's ascent and cap height at size 200).
#include "play_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

namespace playtest {
namespace looks {

namespace {

bool near(int value, int low, int high) { return value >= low && value <= high; }

bool centred(const box& b, int slack = 16) {
  return !b.empty() && std::abs((b.left + b.right) / 2 - shot::width / 2) <= slack;
}

// Text of one flat colour in the band whose capitals start between top and
// top + slack and which is centred on the screen.
bool headline(const shot& s, box band, int top, int minpixels) {
  shot::flat t = s.text(band);
  return t.pixels >= minpixels && centred(t.where) && near(t.where.top, top - 8, top + 12);
}

// The band of a menu item drawn at y with scale k.
box itemband(int y, double k) {
  return {0, y + static_cast<int>(35 * k), shot::width, y + static_cast<int>(190 * k)};
}

bool player1colour(color c) {
  int low = std::min({c[0], c[1], c[2]}), high = std::max({c[0], c[1], c[2]});
  // the wall is tinted 112 and the computer fighters 65: neither comes this
  // bright (the shades of co-op's white player 2 do, so not for co-op)
  return high - low <= 12 && low >= 118 && high <= 182;
}

bool player2colour(color c) {
  int low = std::min({c[0], c[1], c[2]}), high = std::max({c[0], c[1], c[2]});
  return high - low <= 12 && low >= 200;
}

// The pixels of the colour whose neighbours two pixels away have it too.
spot eroded(const shot& s, bool (*colour)(color)) {
  spot found;
  if (s.empty()) return found;
  std::vector<char> mask(static_cast<std::size_t>(shot::width) * shot::height, 0);
  for (int y = 0; y < shot::height; ++y) {
    for (int x = 0; x < shot::width; ++x) mask[y * shot::width + x] = colour(s.at(x, y));
  }
  // the balls are discs many pixels wide, the grid's lines one pixel
  auto on = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < shot::width && y < shot::height && mask[y * shot::width + x];
  };
  double sx = 0, sy = 0;
  for (int y = 0; y < shot::height; ++y) {
    for (int x = 0; x < shot::width; ++x) {
      if (on(x, y) && on(x - 2, y) && on(x + 2, y) && on(x, y - 2) && on(x, y + 2)) {
        ++found.pixels;
        sx += x;
        sy += y;
      }
    }
  }
  if (found.pixels > 0) {
    found.x = sx / found.pixels;
    found.y = sy / found.pixels;
  }
  return found;
}

box edgeband(edge e) {
  switch (e) {
    case edge::left: return {0, 170, 50, shot::height};
    case edge::right: return {shot::width - 50, 170, shot::width, shot::height};
    case edge::top: return {100, 0, shot::width - 100, 50};
    case edge::bottom: return {100, shot::height - 50, shot::width - 100, shot::height};
  }
  return {};
}

}  // namespace

// The wall picture (tinted 112) is lit almost everywhere; the arena's
// inside is black but for lines one pixel wide and the fighters.
double litshare(const shot& s, edge e) {
  box b = edgeband(e);
  return static_cast<double>(s.litcount(b)) / (b.width() * b.height());
}
bool wallat(const shot& s, edge e) { return litshare(s, e) > 0.6; }
bool openat(const shot& s, edge e) { return litshare(s, e) < 0.3; }

bool titled(const shot& s) { return headline(s, {0, 20, shot::width, 170}, 46, 8000); }

bool splash(const shot& s) {
  return s.litcount({409, 196, 614, 471}) > 20000 && s.litcount({380, 495, 644, 550}) > 300 &&
         s.litcount({0, 0, shot::width, 190}) < 10 &&
         s.litcount({0, 560, shot::width, shot::height}) < 10;
}

// Four of the five items grey, whichever is selected.
bool startscreen(const shot& s) {
  if (!titled(s) || s.litcount({0, 620, shot::width, shot::height}) >= 10) return false;
  int grey = 0;
  for (int i = 0; i < 5; ++i) grey += s.greycount(itemband(180 + 80 * i, 0.45)) > 800 ? 1 : 0;
  return grey >= 4;
}

bool startselected(const shot& s, int item) {
  if (!startscreen(s)) return false;
  for (int i = 1; i <= 5; ++i) {
    int grey = s.greycount(itemband(180 + 80 * (i - 1), 0.45));
    if (i == item ? grey > 50 : grey < 800) return false;
  }
  return true;
}

bool optionselected(const shot& s, int row) {
  if (!optionsmenu(s)) return false;
  for (int i = 1; i <= 12; ++i) {
    int grey = s.greycount(itemband(170 + 40 * i, 0.1875));
    if (i == row ? grey > 30 : grey < 200) return false;
  }
  return true;
}

bool gametypeselected(const shot& s, int item) {
  if (!gametype(s)) return false;
  for (int i = 1; i <= 3; ++i) {
    int grey = s.greycount(itemband(260 + 80 * (i - 1), 0.3));
    if (i == item ? grey > 50 : grey < 800) return false;
  }
  return true;
}

// Eleven of the twelve rows grey.
bool optionsmenu(const shot& s) {
  if (!titled(s) || s.litcount({0, 700, shot::width, shot::height}) >= 10) return false;
  int grey = 0;
  for (int row = 1; row <= 12; ++row) {
    grey += s.greycount(itemband(170 + 40 * row, 0.1875)) > 200 ? 1 : 0;
  }
  return grey >= 11;
}

// Two of the three items grey.
bool gametype(const shot& s) {
  if (s.litcount({0, 0, shot::width, 240}) >= 10 ||
      s.litcount({0, 520, shot::width, shot::height}) >= 10) {
    return false;
  }
  int grey = 0;
  for (int i = 0; i < 3; ++i) grey += s.greycount(itemband(260 + 80 * i, 0.3)) > 1000 ? 1 : 0;
  return grey >= 2;
}

bool help(const shot& s) {
  return titled(s) && s.litcount({60, 185, 200, 225}) > 200 &&
         s.litcount({0, 700, shot::width, 730}) > 1000 &&
         s.litcount({0, 735, shot::width, shot::height}) < 10 && s.greycount(wholescreen) < 50;
}

bool scores(const shot& s) {
  return headline(s, {0, 20, shot::width, 128}, 43, 8000) &&
         s.litcount({265, 130, 430, 165}) > 200 && s.litcount({735, 130, 760, 165}) > 30 &&
         s.litcount({0, 125, 260, shot::height}) < 10;
}

bool round(const shot& s) {
  return player1(s).pixels > 150 && !titled(s) && s.greycount(wholescreen) < 500;
}

bool announcement(const shot& s) {
  shot::flat t = s.text({100, 300, 924, 470});
  return t.pixels > 6000 && t.where.left < 320 && t.where.right > 704;
}

// The three headings over a round share a band: "LEVEL n COMPLETED" at y 50
// and 0.525 ends near y 148, "GAME OVER" at y 20 and 0.975 near y 201, and
// the entries below "HIGH SCORES" (y 20, 0.525) have the same colour.
bool tally(const shot& s) {
  shot::flat t = s.text({0, 30, shot::width, 215});
  return t.pixels > 12000 && centred(t.where) && near(t.where.top, 62, 85) &&
         near(t.where.bottom, 135, 170);
}

bool gameover(const shot& s) {
  shot::flat t = s.text({0, 30, shot::width, 215});
  return t.pixels > 25000 && centred(t.where) && near(t.where.top, 52, 75) &&
         near(t.where.bottom, 185, 215);
}

bool nameshown(const shot& s) {
  box heading{0, 30, shot::width, 215};
  return gameover(s) && sametext(s, heading, {0, 455, shot::width, 515}) > 1000 &&
         sametext(s, heading, {0, 560, shot::width, 670}) > 2500;
}

bool roundscores(const shot& s) { return headline(s, {0, 30, shot::width, 128}, 43, 8000); }

int sametext(const shot& s, box heading, box where) {
  shot::flat t = s.text(heading);
  if (t.pixels == 0) return 0;
  color want = t.value;
  return s.count(where, [want](color c) { return c == want; });
}

bool roundscoresto(const shot& s, int entry) {
  int top = 100 + 30 * entry;
  return roundscores(s) &&
         sametext(s, {0, 30, shot::width, 128}, {265, top + 4, 760, top + 30}) > 150;
}

spot player1(const shot& s) { return eroded(s, player1colour); }
spot player2coop(const shot& s) { return eroded(s, player2colour); }

std::string describe(const shot& s) {
  std::ostringstream out;
  auto flat = [&](const char* what, box b) {
    shot::flat t = s.text(b);
    out << what << " " << t.pixels << "px (" << t.value[0] << "," << t.value[1] << "," << t.value[2]
        << ") at " << t.where.left << "," << t.where.top << "-" << t.where.right << ","
        << t.where.bottom << "; ";
  };
  flat("top", {0, 20, shot::width, 170});
  flat("heading", {0, 30, shot::width, 215});
  flat("middle", {100, 300, 924, 470});
  flat("name", {0, 560, shot::width, 670});
  spot p = player1(s);
  out << "player 1 " << p.pixels << "px at " << static_cast<int>(p.x) << ","
      << static_cast<int>(p.y) << "; grey " << s.greycount(wholescreen) << "; lit "
      << s.litcount(wholescreen) << "; edges lit " << litshare(s, edge::left) << " "
      << litshare(s, edge::right) << " " << litshare(s, edge::top) << " "
      << litshare(s, edge::bottom);
  return out.str();
}

}  // namespace looks

bool tostartscreen(session& s) {
  if (!s.start()) return false;
  // the splash lasts two seconds: a test held up for longer may see the
  // start screen first
  if (!s.waitfor(
          "the first screen (the splash or the start screen)",
          [](const shot& x) { return looks::splash(x) || looks::startscreen(x); }, windowms)) {
    return false;
  }
  return s.waitfor("the start screen", looks::startscreen);
}

namespace {

// Down pressed until the item shows selected, one press a frame at the
// most: the menus count presses of a key made within one frame as one.
bool downto(session& s, int item, const char* what, bool (*selected)(const shot&, int)) {
  for (int i = 2; i <= item; ++i) {
    s.press("Down");
    if (!s.waitfor(what, [selected, i](const shot& x) { return selected(x, i); })) return false;
  }
  return true;
}

}  // namespace

bool choose(session& s, int item) {
  if (!s.waitfor("the start screen with PLAY selected",
                 [](const shot& x) { return looks::startselected(x, 1); }) ||
      !downto(s, item, "the start screen's item", looks::startselected)) {
    return false;
  }
  s.press("Return");
  return true;
}

bool choosetype(session& s, int item) {
  if (!s.waitfor("the game-type screen", looks::gametype) ||
      !s.waitfor("the game-type screen with 1 PLAYER selected",
                 [](const shot& x) { return looks::gametypeselected(x, 1); }) ||
      !downto(s, item, "the game type", looks::gametypeselected)) {
    return false;
  }
  s.press("Return");
  return s.waitfor("the game-type screen to go", [](const shot& x) { return !looks::gametype(x); });
}

bool winlevel(session& s) {
  // the level's announcement shows from the round's second frame: a new round
  if (!s.waitfor("the level announcement", looks::announcement)) return false;
  // 7+3 held until the tally: "  YOU WIN!  " shows for 100 frames first,
  // and the keys held on change nothing in a round already won
  return s.holduntil({"7", "3"}, "the level tally", looks::tally) &&
         s.holduntil({"Return"}, "the tally to go", [](const shot& x) { return !looks::tally(x); });
}

bool pauseround(session& s) {
  s.press("p");
  // a round at play changes its picture every frame, the colours shimmer
  // and the fighters move: alike for half a second, it stands paused
  shot since;
  auto began = steady::now();
  return s.waitfor("the round to stand still after P", [&](const shot& x) {
    if (since.empty() || x.changed(since, wholescreen) != 0) {
      since = x;
      began = steady::now();
      return false;
    }
    return msince(began) >= 500;
  });
}

bool endbyescape(session& s) {
  s.press("Escape");
  std::optional<int> status = s.waitexit("the end of the program after Escape on the start screen");
  EXPECT_EQ(status, std::optional<int>(0)) << "it wrote: " << s.output();
  return status == std::optional<int>(0);
}

bool steerto(session& s, std::initializer_list<const char*> keys,
             std::initializer_list<looks::edge> walls, std::initializer_list<looks::edge> open,
             const char* what) {
  std::vector<looks::edge> wall(walls), inside(open);
  return s.holduntil(keys, what, [wall, inside](const shot& x) {
    for (looks::edge e : wall) {
      if (!looks::wallat(x, e)) return false;
    }
    for (looks::edge e : inside) {
      if (!looks::openat(x, e)) return false;
    }
    return true;
  });
}

}  // namespace playtest
