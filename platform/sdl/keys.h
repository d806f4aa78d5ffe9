// Physical keys to the game's key codes, and typed text to character codes.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The game's code of a physical key (an SDL scancode), 0 for keys the game
// has no code for. Letters and digits go by their place on a US layout.
int keycodeof(int scancode);

// The character codes of typed UTF-8 text: ASCII 32 to 126 as they are,
// any other character (or a malformed byte) as 128.
std::vector<int> typedcodes(const std::string& utf8);

}  // namespace platform
