// The batched 2D renderer over OpenGL 2.1 with GLSL 1.20 shaders. Quads go
// into one streamed vertex buffer drawn with a quad index buffer made once;
// long runs of small unrotated squares (the dots of sparks and blood) go
// into a second one drawn as point sprites, one vertex each, which the
// software rasteriser sets up at a fraction of the cost of two triangles.
// A new draw call opens only when the kind, the texture or the blend
// changes, and the batch is sent on a viewport change, a clear and at the
// end of a frame. Every frame is drawn into an offscreen picture of the
// size the window shows it at (or the largest the driver can draw, scaled
// up), put on the window at each present: the window's back buffer is
// undefined after a swap, so a frame that is presented again without being
// drawn (the pause) must not depend on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/atlas.h"
#include "platform/sdl/gl.h"

namespace platform {

class renderer {
 public:
  // Makes the shaders and buffers in the current context; false with the
  // reason when the context cannot run them.
  bool create(std::string& error);
  // Frees every GL object; the context must still be current.
  void destroy();

  // Places the pictures loaded so far: the small ones in atlas pages made
  // to their measure, and with large the large ones (the walls) in textures
  // of their own. A placed picture keeps no pixels of its own.
  void placeloaded(const std::vector<std::weak_ptr<image>>& pictures, bool large);

  // The drawable's size: the 1024 by 768 picture is scaled by one factor to
  // fit it, centred, with black bars. The offscreen picture keeps its size
  // until fitpicture, so a frame under way keeps what it drew.
  void resize(int drawablewidth, int drawableheight);
  // Makes the offscreen picture at the size the box wants, or the largest
  // 4:3 size the driver can draw where that is too large for it (scaled up
  // into the box). It starts as the picture before it scaled into it,
  // black where there was none.
  void fitpicture();
  // Whether there is an offscreen picture to draw into; false with the
  // reason when the driver could make none.
  bool haspicture(std::string& error) const;

  // Puts the picture on the window's back buffer, the bars black, and
  // leaves the window's framebuffer bound for the swap.
  void towindow();
  // Drawing goes on into the picture.
  void topicture();
  // Fills the window's back buffer with one loud colour: what a driver
  // that keeps nothing after a swap may hand back (for the tests).
  void spoilwindow();

  void clear();
  void drawimage(const drawstate& state, image& pic, float x, float y);
  void drawline(const drawstate& state, float x1, float y1, float x2, float y2);
  void drawrect(const drawstate& state, float x, float y, float w, float h);
  void drawtext(const drawstate& state, font& f, const std::string& text, float x, float y);

  // Sends the batch to GL.
  void flush();
  // Ends a frame: flushes and returns the frame's draw calls, counting anew.
  int endframe();

  // The picture as 1024 by 768 RGBA, top row first, from the offscreen picture.
  std::vector<std::uint8_t> readpicture();
  // The whole drawable, bars included, RGBA, top row first: the picture
  // put on the window's back buffer and read from there.
  std::vector<std::uint8_t> readdrawable(int& width, int& height);

  // Bytes of every texture of pictures and fonts, mip levels included.
  long texturebytes() const;
  // The sizes in use, in pixels: the drawable's and the offscreen picture's.
  void sizes(int& drawablew, int& drawableh, int& picturew, int& pictureh) const;

  // Stands for a driver whose largest texture, renderbuffer and viewport are
  // no larger than this (0: the driver's own), from the next create.
  int limitcap = 0;

  // Small unrotated squares as point sprites (false: every square a quad).
  bool usepoints = true;
  // The picture put on the window by a blit where the driver has one
  // (false: always drawn there, as without one).
  bool useblit = true;

 private:
  enum kindcode { quadkind, pointkind };
  enum blendcode { maskblend, alphablend, additiveblend };

  struct quadvertex {
    float x, y, u, v;
    std::uint8_t color[4];
  };
  struct pointvertex {
    float x, y, size;
    float u0, v0, u1, v1;
    std::uint8_t color[4];
  };
  struct command {
    kindcode kind;
    int texture;
    blendcode blend;
    int first, count;
    bool solid;  // only lines, rectangles and plain dots: no texture needed
  };
  struct uvrect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  // A GL texture: an atlas page or a picture's own.
  struct texture {
    GLuint name = 0;
    int width = 0, height = 0;
    int sampling = 0;  // image flags 2 filtered | 4 mip-mapped
    bool haswhite = false;
    float whiteu = 0, whitev = 0;  // a white texel
    std::unique_ptr<atlas::shelfpacker> packer;  // atlas pages only
    bool picturepage = false;  // a page of pictures (not of a font's glyphs)
    bool coverage = false;     // one channel, white of that coverage
    int levels = 1;
  };
  struct fontglyphs {
    int texture = -1;
    bool has[256] = {};
    uvrect uv[256];
  };
  struct program {
    GLuint name = 0;
    GLint cut = -1, pixelscale = -1, screen = -1, lift = -1;
    float cutvalue = -1.0f, liftvalue = -1.0f;
  };

  static constexpr int nonetexture = 0xFFFFFF;
  static constexpr int quadcapacity = 65536;
  static constexpr int pointcapacity = 65536;
  static constexpr int commandcapacity = 4096;
  // squares in a row after which they go on as point sprites
  static constexpr int pointrun = 16;
  static constexpr int pagesize = 2048;
  // pictures this wide or high (the walls) get a texture of their own
  static constexpr int largestatlasside = 512;
  int pageside() const { return std::min(pagesize, maxtexture); }

  // The offscreen picture: a texture and the framebuffer that draws into it.
  struct offscreen {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;
    bool alpha = false;  // it has an alpha channel, which the window must not get
    bool smooth = false;  // sampled with linear filtering
  };

  bool makeprograms(std::string& error);
  void readlimits();
  bool drawable(int width, int height) const;
  void picturesize(int& width, int& height) const;
  bool makepicture(int width, int height);
  void deletepicture(offscreen& p);
  void scaleinto(offscreen& from, const offscreen& to);
  void copypicture();
  void drawpicture(offscreen& from, int x, int y, int width, int height);
  void applyframe();
  bool makeprogram(program& p, const char* vertex, const char* fragment,
                   const char* const* attributes, int count, bool solid, std::string& error);
  int newtexture(int width, int height, int sampling, int levels, bool coverage = false);
  int newpage(int sampling, int width, int height, bool coverage = false);
  int fittedpage(int sampling, const std::vector<atlas::pixels>& cells, bool coverage);
  bool placeincell(const std::vector<atlas::pixels>& chain, int sampling, int preferred, int& tex,
                   uvrect& uv);
  void placelarge(image& pic, const std::vector<atlas::pixels>& chain);
  void uploadcell(int tex, const atlas::pixels& cell, int x, int y);
  void uploadchain(int tex, const std::vector<atlas::pixels>& chain, int x, int y);
  void placeimage(image& pic, int preferred, std::vector<atlas::pixels>* made);
  int textureof(image& pic);
  fontglyphs& glyphsof(font& f);
  int whitetexture();
  void setviewport(const drawstate& state);
  void applyscissor();
  void add(kindcode kind, int tex, blendcode blend, bool solid);
  void pushquad(int tex, blendcode blend, const float corners[8], const uvrect& uv,
                const std::uint8_t color[4], bool square = false);
  void pushsquare(int tex, blendcode blend, float cx, float cy, float size, const uvrect& uv,
                  const std::uint8_t color[4]);
  void squarestopoints();
  bool pointable(float size) const;
  void solidquad(const drawstate& state, const float corners[8]);
  static blendcode blendof(int mode);
  static bool visible(const drawstate& state);
  static void colorof(const drawstate& state, std::uint8_t color[4]);
  void bindkind(kindcode kind, bool solid);
  void bindblend(blendcode blend);
  void bindtexture(int tex);

  unsigned generation = 0;
  bool flatvaryings = false;  // EXT_gpu_shader4: flat varyings in GLSL 1.20
  std::vector<texture> textures;
  std::vector<fontglyphs> fonts;
  // by kind, then plain (0) or solid (1)
  program programs[2][2];
  program copyprogram;  // draws the offscreen picture pixel for pixel
  GLuint quadbuffer = 0, pointbuffer = 0, indexbuffer = 0;
  GLuint cornerbuffer = 0;  // the corners of clip space, for the copy
  bool windowblits = true;  // the window's framebuffer can take a blit
  offscreen picture;
  std::string pictureerror;
  std::vector<quadvertex> quads;
  std::vector<pointvertex> points;
  std::vector<command> commands;
  int squarerun = 0;  // squares at the end of the last quad command
  int maxtexture = 2048;
  // the offscreen picture's limits: the smaller of the largest texture and
  // renderbuffer, and the largest viewport (which takes the guard band too)
  int maxpicture = 2048;
  int maxviewport[2] = {2048, 2048};
  float maxpoint = 1.0f;  // largest point sprite, in drawable pixels

  // the letterboxed picture in the drawable
  int drawablewidth = 1024, drawableheight = 768;
  int boxx = 0, boxy = 0, boxwidth = 1024, boxheight = 768;
  float screenmap[4] = {1.0f / 512, -1.0f / 384, -1.0f, 1.0f};  // game to clip space
  float pixelscale = 1.0f;  // picture pixels of a game pixel
  // the game's viewport, in 1024 by 768 coordinates
  int viewx = 0, viewy = 0, vieww = 1024, viewh = 768;

  // GL state as last set
  int boundprogram = -1, boundtexture = -1, boundblend = -1;
  int drawcalls = 0;
};

}  // namespace platform
