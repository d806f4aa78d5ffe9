// The four music tracks, played one after the other, round after round.
#include "shell/game.h"

using namespace platform;

// The next track from its beginning, at the music volume; volume 0 plays
// nothing and keeps the track number.
void game::initmusic() {
  if (musicvolume <= 0) return;
  track = track >= 4 ? 1 : track + 1;
  musicchannel = CueSound(music[track]);
  SetChannelVolume(musicchannel, musicvolume / 10.0f);
  ResumeChannel(musicchannel);
}

// A track that has ended is followed by the next one.
void game::continuemusic() {
  if (musicvolume <= 0 || musicchannel == 0) return;
  if (ChannelPlaying(musicchannel)) return;
  StopChannel(musicchannel);
  initmusic();
}

void game::stopmusic() {
  if (musicchannel != 0) StopChannel(musicchannel);
}
