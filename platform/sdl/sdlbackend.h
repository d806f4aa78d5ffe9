// The backend players run: SDL2 with OpenGL, batched drawing, the audio device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {
std::unique_ptr<backend> makesdlbackend();

// GL draw calls of the frame presented last (0 before the first Flip).
int lastframedrawcalls();

// For the window tests and the render benchmark; each acts on the SDL
// backend in use and does nothing without one.
namespace sdltest {
// Sends what is batched and reads the offscreen picture as the game's 1024
// by 768 picture, RGBA, top row first. Call it before the Flip that presents it.
std::vector<std::uint8_t> readpicture();
// The whole drawable, bars included, RGBA, top row first.
std::vector<std::uint8_t> readdrawable(int& width, int& height);
// Waits until GL has finished every command sent so far.
void finish();
// Small unrotated squares as point sprites (the default) or as quads.
void usepoints(bool on);
// The picture put on the window by a blit where the driver has one (the
// default) or drawn there as a textured quad, as where it has none.
void useblit(bool on);
// Flip presents at once, without waiting for the display or the clock.
void unpaced(bool on);
// Stands for a driver that keeps nothing of the window's back buffer: it
// is filled with a loud colour (magenta) when the display opens and after
// every swap.
void keepnothing(bool on);
// Events as SDL would deliver them; scancodes are SDL's (USB usage codes).
void pushkey(int scancode, bool down, bool repeat = false);
void pushtext(const std::string& utf8);
void pushwindowclose();
void pushfocuslost();
// Bytes of every texture the renderer holds, mip levels included.
long texturebytes();
// Stands for a driver whose largest texture, renderbuffer and viewport are
// no larger than largest (0: the driver's own), from the next Graphics.
void caplimits(int largest);
// The drawable's size taken at the last present, and the offscreen picture's.
void sizes(int& drawablew, int& drawableh, int& picturew, int& pictureh);
// Whether a window event has come that the next present takes the size
// of, and the size SDL gives the drawable now.
bool sizepending(int& width, int& height);
// The window's X window, for a test to resize it as a window manager
// would; 0 without one.
unsigned long windowid();
}  // namespace sdltest

}  // namespace platform
