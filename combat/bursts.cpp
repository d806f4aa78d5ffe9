// The ring of 100 bursts of a round: starting a burst at the next entry,
// and moving and drawing the live ones, blood under sparks.
#include "combat/dotburst.h"
#include "shell/game.h"

// Takes the entry at nextburst, live or not, starts it afresh and moves the
// ring on.
void game::startburst(float x, float y, float vx, float vy, int count, int plasma,
                      float spread, int strong, int radius) {
  bursts[nextburst]->init(x, y, vx, vy, count, plasma, spread, this, strong, radius);
  advanceburst();
}

// The next entry of the ring, from 100 back to 1.
void game::advanceburst() {
  nextburst += 1;
  if (nextburst > burstcount) nextburst = 1;
}

void game::handledotbursts(float frame_zoom) {
  // every blood burst first, then every spark burst on top
  for (int i = 1; i <= burstcount; ++i) {
    dotburst& burst = *bursts[i];
    if (burst.active == 1 && burst.plasma == 0) {
      burst.update();
      burst.draw(frame_zoom);
    }
  }
  for (int i = 1; i <= burstcount; ++i) {
    dotburst& burst = *bursts[i];
    if (burst.active == 1 && burst.plasma == 1) {
      burst.update();
      burst.draw(frame_zoom);
    }
  }
}
