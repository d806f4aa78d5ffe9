// The arena background and the tiling of a scaled picture it uses.
#pragma once

#include "platform/platform.h"

// Tiles a picture at the given scale over the screen rectangle (x, y, w, h),
// the grid of tiles anchored on the screen point (ox, oy) and clipped to the
// rectangle. Draws nothing when the rectangle is empty or the picture has no
// size; leaves the scale and the viewport as it found them.
void mytile(const platform::picture& image, float x, float y, float w, float h, float ox,
            float oy, float scale);
