// The central object of the game: every field in its declared order with its
// value at creation, and every method. The methods are defined in the folder
// of the subsystem that owns them (shell/, fighters/, combat/, arena/,
// screens/, options/).
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "platform/platform.h"

class man;
class ball;
class dotburst;
class highscore;

using int64 = std::int64_t;
template <typename T, std::size_t rows, std::size_t cols>
using table = std::array<std::array<T, cols>, rows>;

// The cap on fighters in one round, the burst pool size and the last row of
// the colour table. The arrays of them count from 1 (entry 0 stays empty),
// so each is one longer.
constexpr int maxfighters = 6;
constexpr int burstcount = 100;
constexpr int colourrows = 11;
// a colour row: red, green and blue in entries 1 to 3 (entry 0 stays empty)
constexpr int colourchannels = 3;

class game {
 public:
  game();
  ~game();
  game(const game&) = delete;
  game& operator=(const game&) = delete;

  int wall = 2;
  platform::channel musicchannel = 0;
  platform::picture quadimage;
  platform::picture ballimage;
  platform::picture headimage;
  platform::soundref blowsound;
  std::array<platform::soundref, 5> music;
  platform::soundref blocksound;
  platform::picture logoimage;
  platform::picture sparkimage;
  platform::picture bloodimage;
  std::array<platform::picture, 10> walls;
  int track = 0;
  int exitcode = 0;
  std::string state = "game";
  int statetime = 0;
  int namelength = 1;
  std::string name;
  std::array<std::string, 30> namechars;
  float zoomx = 0.0f;
  float zoomy = 0.0f;
  float maxx = 0.0f;
  float minx = 0.0f;
  float miny = 0.0f;
  float maxy = 0.0f;
  table<int, 10, 10> hitdelay{};
  table<int, 10, 10> touchdelay{};
  table<int, 10, 10> sparkdelay{};
  float zoom = 0.3f;
  int64 startscore = 0;
  std::array<int, 3> wins{};
  int prefsflag = 0;
  int prefs2 = 0;
  int plasma = 0;
  int fullscreen = 0;
  int slowmotion = 0;
  std::list<std::shared_ptr<highscore>> highscores;
  int maxcombo = 0;
  int level = 0;
  int64 levelscore = 0;
  int64 totalscore = 0;
  int combo = 0;
  int lastframetime = 0;
  int nextburst = 1;
  std::array<std::unique_ptr<dotburst>, burstcount + 1> bursts;
  int playerspeed = 3;
  int flexibility = 3;
  int prefs5 = 1;
  int blowpower = 5;
  int soundvolume = 0;
  int musicvolume = 0;
  int gravity = 0;
  int ailevel = 0;
  int blood = 0;
  float timefactor = 1.0f;
  std::string mode = "1";
  int result = 0;
  int ticks = 0;
  int colorcount = colourrows;
  table<float, colourrows + 1, colourchannels + 1> colorstep{};
  table<int, colourrows + 1, colourchannels + 1> colors{};
  int mancount = maxfighters;
  std::array<std::unique_ptr<man>, maxfighters + 1> men;
  float slowtime = 0.0f;
  std::string scritta;
  int scrittatime = 0;

  // ---- methods, in their declared order ----
  void allgame();                                   // shell/game.cpp
  int closest(man& fighter);                        // fighters/ai.cpp
  void blackscores();                               // screens/scores.cpp
  void updatetotalscore();                          // screens/scores.cpp
  void dobackground3();                             // arena/background.cpp
  void readprefs();                                 // options/prefs.cpp
  void initprefs();                                 // options/prefs.cpp
  void resetoptions();                              // options/prefs.cpp
  void writeprefs();                                // options/prefs.cpp
  void showhighscores(int t);                       // screens/scores.cpp
  int64 worstscore();                               // screens/scores.cpp
  void updatescores(const std::string& newname, int64 score);  // screens/scores.cpp
  void gameover(int t);                             // screens/tally.cpp
  void levelcompleted(int t);                       // screens/tally.cpp
  void initscores();                                // screens/scores.cpp
  void writescores();                               // screens/scores.cpp
  void readscores();                                // screens/scores.cpp
  void FIGHT();                                     // shell/states.cpp
  void doscritta();                                 // combat/announce.cpp
  void updateenergy(int a, int b, int blowcode);    // combat/damage.cpp
  void handledotbursts(float frame_zoom);           // combat/bursts.cpp
  void help();                                      // screens/menus.cpp
  void options();                                   // options/menu.cpp
  int startscreen();                                // screens/menus.cpp
  void initplay();                                  // shell/round.cpp
  void initmusic();                                 // shell/music.cpp
  void continuemusic();                             // shell/music.cpp
  void stopmusic();                                 // shell/music.cpp
  int play();                                       // shell/round.cpp
  void makezoom();                                  // shell/camera.cpp
  void pause();                                     // shell/round.cpp
  void dorallenty();                                // shell/round.cpp
  void changemodes();                               // shell/states.cpp
  void deltatimecount();                            // shell/round.cpp
  void countfps();                                  // shell/round.cpp
  void varycolor();                                 // shell/camera.cpp
  void checkcoll();                                 // combat/contacts.cpp
  void collision(ball& a, ball& b, man& A, man& B); // combat/contacts.cpp
  void moveplayer1();                               // fighters/control.cpp
  void choseplayers();                              // screens/menus.cpp
  void moveplayer2();                               // fighters/control.cpp

  // ---- helpers of our own, grouped by the folder that defines them ----
  // shell/
  void startup();                                   // shell/game.cpp
  void splash();                                    // shell/game.cpp
  void mainmenu();                                  // shell/game.cpp
  void playtype2vs();                               // shell/game.cpp
  void playtypelevels();                            // shell/game.cpp
  void control();                                   // shell/round.cpp
  void knockout();                                  // shell/states.cpp
  void decide(int outcome, const std::string& text);  // shell/states.cpp
  void decidelevel(int firstenemy);                 // shell/states.cpp
  // screens/
  void drawscoretable(int n);                       // screens/scores.cpp
  void sortscores();                                // screens/scores.cpp
  int64 energybonus();                              // screens/scores.cpp
  // combat/
  void startburst(float x, float y, float vx, float vy, int count, int plasma,
                  float spread, int strong, int radius);
  void advanceburst();                              // combat/bursts.cpp
};
