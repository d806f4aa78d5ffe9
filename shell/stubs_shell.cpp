// Placeholder bodies until this folder's real code lands; each is replaced
// by the file that owns it.
#include "shell/game.h"
#include "shell/helpers.h"
#include "fighters/man.h"
#include "combat/dotburst.h"
#include "screens/highscore.h"

// Gives the game's methods and helpers bodies that do nothing, so callers link and run without
// effects; no call changes any state. Value helpers return a fixed result or hand their first
// argument back.
void game::allgame() {}
void game::FIGHT() {}
void game::initplay() {}
void game::initmusic() {}
void game::continuemusic() {}
void game::stopmusic() {}
// 3 is the exit code of a round left with Escape, so a caller sees neither a win (1) nor a loss
// (2).
int game::play() { return 3; }
void game::makezoom() {}
void game::pause() {}
void game::dorallenty() {}
void game::changemodes() {}
void game::deltatimecount() {}
void game::countfps() {}
void game::varycolor() {}
void man::deadupdate() {}
void game::startup() {}
void game::splash() {}
void game::mainmenu() {}
void game::playtype2vs() {}
void game::playtypelevels() {}
int intpower(int, int) { return 1; }
float normalize(float a) { return a; }
float normalize2(float a) { return a; }
namespace helpers { int round(float v) { return static_cast<int>(v); } }
// Camera and zoom are ignored, so a world position comes back as the screen position: 100 stays
// 100.
float zoomarizex(float x, float, float) { return x; }
float zoomarizey(float y, float, float) { return y; }
void cleargetchar() {}
std::string converttochar(int) { return "nope"; }
void Checkappleq() {}
game::game() {}
game::~game() = default;
