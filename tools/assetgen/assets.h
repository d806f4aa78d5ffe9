// The makers of the game's files; each writes its files into the game folder
// given to it (the folder that holds images/, sounds/ and music/).
#pragma once

#include <string>

namespace assetgen {

// images/ballimage280.png, images/headimage.png, images/quad280.png
void makefighterpictures(const std::string& gamedir);
// images/spark.png, images/bloodimage.png
void makeburstpictures(const std::string& gamedir);
// images/205275.png, lettered with the TrueType font at fontpath
void makelogo(const std::string& gamedir, const std::string& fontpath);
// images/walls/<n>.jpg, n = 0 to 9
void makewall(const std::string& gamedir, int n);
// sounds/blow.wav, sounds/block.wav
void makesounds(const std::string& gamedir);
// music/tt<n>.ogg, n = 1 to 4
void maketrack(const std::string& gamedir, int n);

}  // namespace assetgen
