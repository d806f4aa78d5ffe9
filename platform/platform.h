// The operations the game calls for display, drawing, keyboard, audio,
// files, clock, random numbers and maths. Game code includes only this
// header; the chosen backend (SDL in the game, headless in tests) sits
// behind it. Every operation keeps the name the game uses for it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct image;
struct sound;
struct font;
struct filestream;

// A loaded picture; a picture that failed to load has size 0 and draws nothing.
using picture = std::shared_ptr<image>;
// A loaded sound; one that failed to load never plays.
using soundref = std::shared_ptr<sound>;
// A loaded image font.
using imagefont = std::shared_ptr<font>;
// An open file; empty when opening failed.
using stream = std::shared_ptr<filestream>;
// A sound channel; 0 is no channel.
using channel = int;

// Blend modes for SetBlend.
constexpr int MASKBLEND = 1;      // alpha below 0.5 left out, the rest opaque
constexpr int ALPHABLEND = 3;     // source over
constexpr int ADDITIVEBLEND = 4;  // source added to the picture

// Key codes.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_0 = 48;  // digits 48 to 57
constexpr int KEY_1 = 49;
constexpr int KEY_2 = 50;
constexpr int KEY_3 = 51;
constexpr int KEY_4 = 52;
constexpr int KEY_5 = 53;
constexpr int KEY_6 = 54;
constexpr int KEY_7 = 55;
constexpr int KEY_8 = 56;
constexpr int KEY_9 = 57;
constexpr int KEY_A = 65;  // letters by their capitals, 65 to 90
constexpr int KEY_D = 68;
constexpr int KEY_P = 80;
constexpr int KEY_S = 83;
constexpr int KEY_W = 87;
constexpr int KEY_DELETE = 127;

// ---- display ----
// Opens the display: depth 0 a window, 32 desktop full screen letterboxed;
// the game always sees width by height. Ends the program with status 1 and
// one line on standard error when no display can be opened.
void Graphics(int width, int height, int depth, int hertz, int flags);
// Presents the frame: 1 in step with the display, -1 paced to the hertz of Graphics.
void Flip(int sync);
// Titles the window.
void AppTitle(const std::string& title);
// Hides the mouse pointer over the window.
void HideMouse();

// ---- drawing state ----
// Clears the picture to black.
void Cls();
// Tints every following picture, line, rectangle and text (0 to 255).
void SetColor(int r, int g, int b);
// Alpha of what follows, held to 0..1.
void SetAlpha(float alpha);
// MASKBLEND, ALPHABLEND or ADDITIVEBLEND.
void SetBlend(int mode);
// Scale of pictures (about their handle) and text.
void SetScale(float x, float y);
void GetScale(float& x, float& y);
// Rotation of pictures about their handle, degrees, y downwards.
void SetRotation(float degrees);
// Clips all drawing to a screen rectangle in whole pixels.
void SetViewport(int x, int y, int width, int height);
void GetViewport(int& x, int& y, int& width, int& height);

// ---- drawing ----
// Draws a picture with its handle at x, y.
void DrawImage(const picture& pic, float x, float y, int frame = 0);
// Draws a line, its last pixel included.
void DrawLine(float x1, float y1, float x2, float y2);
// Draws a filled rectangle with its top-left corner at x, y.
void DrawRect(float x, float y, float width, float height);
// Draws text with its top-left corner at x, y, scaled by the current scale.
void DrawText(const std::string& text, float x, float y);

// ---- pictures ----
// Flags of pictures loaded with flags -1: 1 masked, 2 filtered, 4 mip-mapped.
void AutoImageFlags(int flags);
// Loads a PNG or JPEG picture; flags -1 takes AutoImageFlags.
picture LoadImage(const std::string& path, int flags = -1);
// Moves the picture's handle from its top-left corner to its centre.
void MidHandleImage(const picture& pic);
// Unscaled size in pixels; 0 for a picture that failed to load.
int ImageWidth(const picture& pic);
int ImageHeight(const picture& pic);

// ---- text ----
// Rasterises a TrueType font at a pixel size; style 4 smooths it.
imagefont LoadImageFont(const std::string& path, int size, int style);
// Makes the font the one of all text.
void SetImageFont(const imagefont& f);
// Width in whole pixels and height of a text at scale 1, whatever the scale.
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);

// ---- keyboard ----
// 1 while the key is held; consumes nothing.
int KeyDown(int code);
// Presses of the key since its previous KeyHit, which then counts from 0.
int KeyHit(int code);
// Next code from the queue of typed characters; 0 when it is empty.
int GetChar();
// Forgets every pending press, held state and typed character.
void FlushKeys();

// ---- audio ----
// Loads a WAV or Ogg Vorbis file as a sound that plays once.
soundref LoadSound(const std::string& path, int flags = 0);
// A new channel holding the sound, paused.
channel CueSound(const soundref& snd);
// Volume of a channel, 0 to 1.
void SetChannelVolume(channel ch, float volume);
// Starts or resumes a channel.
void ResumeChannel(channel ch);
// Stops a channel for good.
void StopChannel(channel ch);
// False once the channel has played to its end or was stopped.
bool ChannelPlaying(channel ch);

// ---- files (bare names resolve in the program's folder) ----
// Opens a regular file for reading; empty when it cannot be opened.
stream ReadFile(const std::string& path);
// Opens a file for writing; the old contents are replaced whole when the
// stream is closed, and a save that fails leaves them as they were.
stream WriteFile(const std::string& path);
// Creates an empty file where nothing of that name exists; false when it
// cannot be created or something of that name is there already.
bool CreateFile(const std::string& path);
// Reads the bytes up to LF (a zero byte or the end also ends it), CR dropped.
std::string ReadLine(const stream& s);
// Writes the text's bytes and CR LF.
void WriteLine(const stream& s, const std::string& text);
// True when the read position equals the file's size.
bool Eof(const stream& s);
// Closes the file; a written file then replaces the old one.
void CloseStream(const stream& s);

// ---- text and numbers ----
// Decimal text of an integer, a minus sign before a negative value.
std::string String(std::int64_t value);
// Text to integer: white space skipped, optional sign, "$" hexadecimal,
// "%" base 2, else decimal, up to the first other character; overflow wraps.
std::int32_t ToInt(const std::string& text);
std::int64_t ToLong(const std::string& text);
// The text in capitals (ASCII letters).
std::string Upper(const std::string& text);

// ---- clock ----
// The clock in whole milliseconds.
int MilliSecs();
// Sleeps for ms milliseconds.
void Delay(int ms);

// ---- random numbers: one generator for the whole program ----
void SeedRnd(int seed);
// Uniform integer from a to b, both included.
int Rand(int a, int b);
// Uniform real in [a, b).
double Rnd(double a, double b);
// Uniform real in [0, 1).
float RndFloat();

// ---- maths in degrees ----
// ATan2 and Sqr are defined here, so that the physics' millions of calls
// of them a second are compiled in place.
double Sin(double degrees);
double Cos(double degrees);
// Angle of (x, y) in degrees, -180 to 180, in single precision: within a
// unit in the last place of the double-precision angle rounded to float.
// The sign of a zero y is kept (180 and -180 on the negative x axis);
// infinite sides give the angles of their directions, and a side that is
// not a number gives not a number.
inline float ATan2(float y, float x) {
  // atan(t) / t in degrees for t from 0 to 1, as a polynomial in t squared
  // (relative error below 2e-8), highest power first
  constexpr double atanovert[] = {
      0.15849636958763431, -0.90133418117000438, 2.414307990371661,
      -4.2724630997182038, 6.0838782280309521,   -8.1347389198122775,
      11.454498918335911,  -19.098423217967455,  57.295778469649155,
  };
  const double ax = std::fabs(static_cast<double>(x));
  const double ay = std::fabs(static_cast<double>(y));
  // the angle of the smaller side over the larger, 0 to 45 degrees, then
  // moved into its octant
  const double small = ax > ay ? ay : ax;
  const double large = ax > ay ? ax : ay;
  double t = small / large;
  // t is not a number only for two zero sides (the angle 0), two infinite
  // ones (a diagonal) or a side that is not a number (no angle), all rare
  if (__builtin_expect(!(t <= 1.0), 0)) {
    if (std::isnan(ax + ay)) return x + y;
    t = large == 0.0 ? 0.0 : 1.0;
  }
  const double s = t * t;
  double p = 0.0;
  for (double c : atanovert) p = p * s + c;
  double angle = t * p;
  if (ay > ax) angle = 90.0 - angle;
  if (std::signbit(x)) angle = 180.0 - angle;
  return std::copysign(static_cast<float>(angle), y);
}
inline double Sqr(double value) { return std::sqrt(value); }
double Floor(double value);
double Ceil(double value);

// ---- system ----
// True once the system has asked the program to quit (the window closed).
bool AppTerminate();
// Ends the program at once.
[[noreturn]] void End();

}  // namespace platform
