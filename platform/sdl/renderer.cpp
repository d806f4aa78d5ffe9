// The batched renderer: shaders, atlas pages, the two streamed vertex
// buffers and the commands that draw them.
#include "platform/sdl/renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// Game coordinates, 1024 by 768 with y down, to clip space (screen: scale
// and offset, set for the drawable and its guard band). FLAT marks
// what is the same over a whole quad or sprite; with EXT_gpu_shader4 it is
// not interpolated, which saves the software rasteriser most of its set-up
// of each dot.
const char* quadvertexshader = R"(
uniform vec4 screen;
attribute vec2 position;
attribute vec2 texcoord;
attribute vec4 color;
varying vec2 uv;
FLAT varying vec4 tint;
void main() {
  gl_Position = vec4(position * screen.xy + screen.zw, 0.0, 1.0);
  uv = texcoord;
  tint = color;
}
)";

// The mask blend discards what falls below the cut of 0.5; the other
// blends cut at 0 and so keep everything. SOLID leaves out the texture, for
// commands made only of shapes on the white texel. A page of glyph
// coverage is one alpha channel, read as black: lift makes it white.
const char* quadfragmentshader = R"(
uniform sampler2D picture;
uniform float cut;
uniform float lift;
varying vec2 uv;
FLAT varying vec4 tint;
void main() {
#ifdef SOLID
  vec4 c = tint;
#else
  vec4 c = (texture2D(picture, uv) + vec4(lift, lift, lift, 0.0)) * tint;
#endif
  if (c.a < cut) discard;
  gl_FragColor = c;
}
)";

// A point sprite covers size game pixels, scaled to drawable pixels; its
// texture rectangle is spread over the sprite by gl_PointCoord.
const char* pointvertexshader = R"(
uniform vec4 screen;
uniform float pixelscale;
attribute vec3 position;  // x, y and the side
attribute vec4 rect;
attribute vec4 color;
FLAT varying vec4 uvrect;
FLAT varying vec4 tint;
void main() {
  gl_Position = vec4(position.xy * screen.xy + screen.zw, 0.0, 1.0);
  gl_PointSize = position.z * pixelscale;
  uvrect = rect;
  tint = color;
}
)";

const char* pointfragmentshader = R"(
uniform sampler2D picture;
uniform float cut;
FLAT varying vec4 uvrect;
FLAT varying vec4 tint;
void main() {
#ifdef SOLID
  vec4 c = tint;
#else
  vec4 c = texture2D(picture, mix(uvrect.xy, uvrect.zw, gl_PointCoord)) * tint;
#endif
  if (c.a < cut) discard;
  gl_FragColor = c;
}
)";

// The offscreen picture drawn over the whole viewport, texel for pixel at
// the same size, opaque whatever alpha the drawing left in it.
const char* copyvertexshader = R"(
attribute vec2 position;
varying vec2 uv;
void main() {
  gl_Position = vec4(position, 0.0, 1.0);
  uv = position * 0.5 + 0.5;
}
)";

const char* copyfragmentshader = R"(
uniform sampler2D picture;
varying vec2 uv;
void main() {
  gl_FragColor = vec4(texture2D(picture, uv).rgb, 1.0);
}
)";

const char* const quadattributes[] = {"position", "texcoord", "color"};
const char* const pointattributes[] = {"position", "rect", "color"};
const char* const copyattributes[] = {"position"};

// Keys of backend data in pictures and fonts: the renderer's generation in
// the top byte, so a picture placed by an earlier renderer (a test that
// opens the display twice) is placed again rather than drawn from a stale
// texture; the index in the renderer's tables below it.
unsigned nextgeneration = 0;
constexpr unsigned keyof(unsigned generation, int index) {
  return generation << 24 | static_cast<unsigned>(index);
}

// Glyph pages sample the nearest mip level: text keeps its scale on a
// screen, so it never shows the steps of a changing level, and the
// software rasteriser fills it at about two thirds of the cost.
GLint minfilter(int sampling, bool coverage) {
  bool filtered = sampling & 2, mipmapped = sampling & 4;
  if (mipmapped && filtered) return coverage ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  if (mipmapped) return GL_NEAREST_MIPMAP_NEAREST;
  return filtered ? GL_LINEAR : GL_NEAREST;
}

// Widths tried for a page made to measure.
constexpr int fittedwidths[] = {256, 512, 1024, 2048};

// Runs work(0) to work(count - 1) spread over a few threads, this one
// among them; with no thread to be had, all here.
template <typename job>
void sharework(int count, const job& work) {
  int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  std::atomic<int> next{0};
  auto run = [&] {
    for (int i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < threads; ++t) helpers.emplace_back(run);
  } catch (const std::system_error&) {
    // fewer helpers: the ones made and this thread share the work
  }
  run();
  for (std::thread& h : helpers) h.join();
}

// Largest side of a point sprite, in game pixels: the dots of a burst.
constexpr float largestdot = 64.0f;
// GL drops a point sprite whose centre leaves the viewport, so the viewport
// reaches this far past the screen on every side (the scissor keeps the
// drawing on the screen): a sprite up to largestdot wide is drawn whole
// wherever it shows, and one centred beyond the band cannot show at all.
constexpr float guardband = largestdot / 2;

}  // namespace

// ---- set-up ----

bool renderer::makeprogram(program& p, const char* vertex, const char* fragment,
                           const char* const* attributes, int count, bool solid,
                           std::string& error) {
  auto compile = [&](GLenum type, const char* source) -> GLuint {
    GLuint shader = gl::CreateShader(type);
    const char* header = flatvaryings
                             ? "#version 120\n#extension GL_EXT_gpu_shader4 : require\n#define FLAT flat\n"
                             : "#version 120\n#define FLAT\n";
    const char* sources[3] = {header, solid ? "#define SOLID\n" : "", source};
    gl::ShaderSource(shader, 3, sources, nullptr);
    gl::CompileShader(shader);
    GLint ok = 0;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[512] = {};
      gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
      error = std::string("shader does not compile: ") + log;
      gl::DeleteShader(shader);
      return 0;
    }
    return shader;
  };
  GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    gl::DeleteShader(vs);
    return false;
  }
  p.name = gl::CreateProgram();
  gl::AttachShader(p.name, vs);
  gl::AttachShader(p.name, fs);
  for (int i = 0; i < count; ++i) gl::BindAttribLocation(p.name, i, attributes[i]);
  gl::LinkProgram(p.name);
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(p.name, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    gl::GetProgramInfoLog(p.name, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    return false;
  }
  gl::UseProgram(p.name);
  gl::Uniform1i(gl::GetUniformLocation(p.name, "picture"), 0);
  p.cut = gl::GetUniformLocation(p.name, "cut");
  p.pixelscale = gl::GetUniformLocation(p.name, "pixelscale");
  p.screen = gl::GetUniformLocation(p.name, "screen");
  p.lift = gl::GetUniformLocation(p.name, "lift");
  p.cutvalue = -1.0f;
  p.liftvalue = -1.0f;
  return true;
}

bool renderer::makeprograms(std::string& error) {
  for (int solid = 0; solid < 2; ++solid) {
    if (!makeprogram(programs[quadkind][solid], quadvertexshader, quadfragmentshader,
                     quadattributes, 3, solid, error) ||
        !makeprogram(programs[pointkind][solid], pointvertexshader, pointfragmentshader,
                     pointattributes, 3, solid, error)) {
      return false;
    }
  }
  return makeprogram(copyprogram, copyvertexshader, copyfragmentshader, copyattributes, 1, false,
                     error);
}

bool renderer::create(std::string& error) {
  generation = nextgeneration = nextgeneration % 255 + 1;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  flatvaryings = extensions && std::strstr(extensions, "GL_EXT_gpu_shader4") != nullptr;
  // a driver that names the extension but does not compile it gets the
  // plain shaders
  if (!makeprograms(error) && (!flatvaryings || (flatvaryings = false, !makeprograms(error)))) {
    return false;
  }
  readlimits();
  // a blit into a multisampled window (a driver told to force
  // antialiasing) is an error that would leave the window black
  GLint samplebuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samplebuffers);
  windowblits = samplebuffers == 0;
  GLfloat pointrange[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointrange);
  maxpoint = pointrange[1];

  gl::GenBuffers(1, &quadbuffer);
  gl::GenBuffers(1, &pointbuffer);
  gl::GenBuffers(1, &indexbuffer);
  // quad n is vertices 4n to 4n + 3, drawn as two triangles
  std::vector<GLuint> indices(static_cast<std::size_t>(quadcapacity) * 6);
  for (GLuint q = 0; q < static_cast<GLuint>(quadcapacity); ++q) {
    const GLuint corner[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) indices[q * 6 + i] = q * 4 + corner[i];
  }
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexbuffer);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
  const GLfloat corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  gl::GenBuffers(1, &cornerbuffer);
  gl::BindBuffer(GL_ARRAY_BUFFER, cornerbuffer);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  quads.reserve(static_cast<std::size_t>(quadcapacity) * 4);
  points.reserve(pointcapacity);
  commands.reserve(commandcapacity);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_POINT_SPRITE);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  boundprogram = boundtexture = boundblend = -1;
  drawcalls = 0;
  GLenum fault = glGetError();
  if (fault != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(fault) + " while setting up";
    return false;
  }
  return true;
}

void renderer::destroy() {
  // a driver without framebuffer objects fails before one is made
  if (picture.framebuffer) gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  deletepicture(picture);
  pictureerror.clear();
  for (texture& t : textures) glDeleteTextures(1, &t.name);
  textures.clear();
  fonts.clear();
  if (quadbuffer) gl::DeleteBuffers(1, &quadbuffer);
  if (pointbuffer) gl::DeleteBuffers(1, &pointbuffer);
  if (indexbuffer) gl::DeleteBuffers(1, &indexbuffer);
  if (cornerbuffer) gl::DeleteBuffers(1, &cornerbuffer);
  quadbuffer = pointbuffer = indexbuffer = cornerbuffer = 0;
  for (auto& bykind : programs) {
    for (program& p : bykind) {
      if (p.name) gl::DeleteProgram(p.name);
      p = program{};
    }
  }
  if (copyprogram.name) gl::DeleteProgram(copyprogram.name);
  copyprogram = program{};
  quads.clear();
  points.clear();
  commands.clear();
}

// ---- textures ----

int renderer::newtexture(int width, int height, int sampling, int levels, bool coverage) {
  texture t;
  glGenTextures(1, &t.name);
  t.width = width;
  t.height = height;
  t.sampling = sampling;
  t.coverage = coverage;
  t.levels = levels;
  glBindTexture(GL_TEXTURE_2D, t.name);
  boundtexture = -1;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter(sampling, coverage));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling & 2 ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  GLint inside = coverage ? GL_ALPHA8 : GL_RGBA8;
  GLenum format = coverage ? GL_ALPHA : GL_RGBA;
  for (int level = 0; level < levels; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, inside, std::max(1, width >> level),
                 std::max(1, height >> level), 0, format, GL_UNSIGNED_BYTE, nullptr);
  }
  textures.push_back(std::move(t));
  return static_cast<int>(textures.size()) - 1;
}

// An atlas page keeps a white cell: lines, rectangles and plain dots sample
// it and so join the batch of the pictures around them.
int renderer::newpage(int sampling, int width, int height, bool coverage) {
  int levels = sampling & 4 ? atlas::atlaslevels : 1;
  int tex = newtexture(width, height, sampling, levels, coverage);
  textures[tex].packer = std::make_unique<atlas::shelfpacker>(width, height);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  atlas::pixels cell = atlas::makecell(white, 1, 1, coverage ? 1 : 4);
  int x = 0, y = 0;
  textures[tex].packer->place(cell.width, cell.height, x, y);
  uploadcell(tex, cell, x, y);
  textures[tex].haswhite = true;
  textures[tex].whiteu = (x + atlas::cellpad + 0.5f) / width;
  textures[tex].whitev = (y + atlas::cellpad + 0.5f) / height;
  return tex;
}

// The cell and its mip levels; cells are aligned to the level count, so
// level k of the cell is the rectangle of the page at (x, y) >> k.
void renderer::uploadcell(int tex, const atlas::pixels& cell, int x, int y) {
  int levels = textures[tex].sampling & 4 ? atlas::atlaslevels : 1;
  uploadchain(tex, atlas::mipchain(cell, levels), x, y);
}

void renderer::uploadchain(int tex, const std::vector<atlas::pixels>& chain, int x, int y) {
  texture& t = textures[tex];
  glBindTexture(GL_TEXTURE_2D, t.name);
  boundtexture = -1;
  GLenum format = t.coverage ? GL_ALPHA : GL_RGBA;
  for (int level = 0; level < static_cast<int>(chain.size()); ++level) {
    const atlas::pixels& p = chain[level];
    glTexSubImage2D(GL_TEXTURE_2D, level, x >> level, y >> level, p.width, p.height, format,
                    GL_UNSIGNED_BYTE, p.rgba.data());
  }
}

// A page just large enough for the white cell and these cells, tallest
// first, in the width of least area.
int renderer::fittedpage(int sampling, const std::vector<atlas::pixels>& cells, bool coverage) {
  int bestwidth = pageside(), bestheight = pageside();
  long bestarea = -1;
  for (int width : fittedwidths) {
    if (width > pageside()) break;
    atlas::shelfpacker trial(width, maxtexture);
    int x = 0, y = 0;
    bool fits = trial.place(atlas::cellside(1), atlas::cellside(1), x, y);
    for (const atlas::pixels& c : cells) fits = fits && trial.place(c.width, c.height, x, y);
    long area = static_cast<long>(width) * trial.used();
    if (fits && (bestarea < 0 || area < bestarea)) {
      bestarea = area;
      bestwidth = width;
      bestheight = std::max(trial.used(), atlas::cellalign);
    }
  }
  return newpage(sampling, bestwidth, bestheight, coverage);
}

// The cell in the preferred page when it has room, else the first picture
// page of its sampling that has, else a new page. uv comes in as the
// picture's size and goes out as its rectangle in the page.
bool renderer::placeincell(const std::vector<atlas::pixels>& chain, int sampling, int preferred,
                           int& tex, uvrect& uv) {
  const atlas::pixels& cell = chain.front();
  int x = 0, y = 0;
  tex = -1;
  auto room = [&](int i) {
    texture& t = textures[i];
    return t.picturepage && t.sampling == sampling && t.packer->place(cell.width, cell.height, x, y);
  };
  if (preferred >= 0 && room(preferred)) tex = preferred;
  for (int i = 0; tex < 0 && i < static_cast<int>(textures.size()); ++i) {
    if (room(i)) tex = i;
  }
  if (tex < 0) {
    tex = newpage(sampling, pageside(), pageside());
    textures[tex].picturepage = true;
    if (!textures[tex].packer->place(cell.width, cell.height, x, y)) return false;
  }
  uploadchain(tex, chain, x, y);
  const texture& t = textures[tex];
  float width = uv.u1, height = uv.v1;
  uv.u0 = static_cast<float>(x + atlas::cellpad) / t.width;
  uv.v0 = static_cast<float>(y + atlas::cellpad) / t.height;
  uv.u1 = (x + atlas::cellpad + width) / t.width;
  uv.v1 = (y + atlas::cellpad + height) / t.height;
  return true;
}

namespace {

bool wellformed(const image& pic) {
  return pic.width > 0 && pic.height > 0 &&
         pic.rgba.size() == static_cast<std::size_t>(pic.width) * pic.height * 4;
}

bool fitsatlas(const image& pic, int largestside) {
  return pic.width < largestside && pic.height < largestside;
}

// The atlas cell of a small picture and its mip levels.
std::vector<atlas::pixels> cellchain(const image& pic) {
  int levels = pic.flags & 4 ? atlas::atlaslevels : 1;
  return atlas::mipchain(atlas::makecell(pic.rgba.data(), pic.width, pic.height), levels);
}

// A large picture's mip levels, the first its own pixels, taken from it.
std::vector<atlas::pixels> largechain(image& pic) {
  int levels = pic.flags & 4 ? atlas::fulllevels(pic.width, pic.height) : 1;
  return atlas::mipchain(atlas::pixels{pic.width, pic.height, std::move(pic.rgba)}, levels);
}

// The pixels are in the driver's hands now: the picture lets its own go.
void letgopixels(image& pic) { std::vector<std::uint8_t>().swap(pic.rgba); }

}  // namespace

// A large picture (a wall) in a texture of its own with a full mip chain.
void renderer::placelarge(image& pic, const std::vector<atlas::pixels>& chain) {
  int tex = newtexture(pic.width, pic.height, pic.flags & 6, static_cast<int>(chain.size()));
  uploadchain(tex, chain, 0, 0);
  pic.texture = keyof(generation, tex);
  pic.u0 = pic.v0 = 0.0f;
  pic.u1 = pic.v1 = 1.0f;
  pic.uploaded = true;
}

// Small pictures go into an atlas page of their sampling; large ones (the
// walls) get a texture of their own. A picture the driver cannot hold, or
// one a renderer before this one has already taken the pixels of, is left
// out, as a picture that failed to load.
void renderer::placeimage(image& pic, int preferred, std::vector<atlas::pixels>* made) {
  pic.texture = keyof(generation, nonetexture);
  pic.uploaded = true;
  if (!wellformed(pic)) return;
  if (fitsatlas(pic, largestatlasside)) {
    std::vector<atlas::pixels> chain = made ? std::move(*made) : cellchain(pic);
    int tex = -1;
    uvrect uv{0, 0, static_cast<float>(pic.width), static_cast<float>(pic.height)};
    if (!placeincell(chain, pic.flags & 6, preferred, tex, uv)) return;
    pic.texture = keyof(generation, tex);
    pic.u0 = uv.u0;
    pic.v0 = uv.v0;
    pic.u1 = uv.u1;
    pic.v1 = uv.v1;
  } else if (pic.width <= maxtexture && pic.height <= maxtexture) {
    placelarge(pic, largechain(pic));
  } else {
    return;
  }
  letgopixels(pic);
}

void renderer::sizes(int& drawablew, int& drawableh, int& picturew, int& pictureh) const {
  drawablew = drawablewidth;
  drawableh = drawableheight;
  picturew = picture.width;
  pictureh = picture.height;
}

long renderer::texturebytes() const {
  long bytes = 0;
  for (const texture& t : textures) {
    for (int level = 0; level < t.levels; ++level) {
      bytes += static_cast<long>(std::max(1, t.width >> level)) * std::max(1, t.height >> level) *
               (t.coverage ? 1 : 4);
    }
  }
  return bytes;
}

int renderer::textureof(image& pic) {
  // uploading a cell leaves the batched commands as they are: they never
  // sample the cell
  if (!pic.uploaded || pic.texture >> 24 != generation) placeimage(pic, -1, nullptr);
  return static_cast<int>(pic.texture & 0xFFFFFF);
}

// The small pictures of each sampling share a page made to their measure,
// tallest first so the shelves fill evenly; with large, the large ones follow.
void renderer::placeloaded(const std::vector<std::weak_ptr<image>>& pictures, bool large) {
  std::vector<std::shared_ptr<image>> waiting;
  for (const auto& weak : pictures) {
    auto pic = weak.lock();
    if (pic && (!pic->uploaded || pic->texture >> 24 != generation)) waiting.push_back(pic);
  }
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](const auto& a, const auto& b) { return a->height > b->height; });
  for (int sampling = 0; sampling <= 6; sampling += 2) {
    std::vector<image*> ours;
    std::vector<atlas::pixels> cells;
    for (const auto& pic : waiting) {
      if ((pic->flags & 6) != sampling || !wellformed(*pic) || !fitsatlas(*pic, largestatlasside)) {
        continue;
      }
      ours.push_back(pic.get());
      cells.push_back({atlas::cellside(pic->width), atlas::cellside(pic->height), {}});
    }
    if (ours.empty()) continue;
    // their cells and mip levels made on several threads, then uploaded here
    std::vector<std::vector<atlas::pixels>> chains(ours.size());
    sharework(static_cast<int>(ours.size()), [&](int i) { chains[i] = cellchain(*ours[i]); });
    int page = fittedpage(sampling, cells, false);
    textures[page].picturepage = true;
    for (std::size_t i = 0; i < ours.size(); ++i) placeimage(*ours[i], page, &chains[i]);
  }
  if (!large) return;
  // one at a time, so only one wall's mip levels are held at once
  for (auto& pic : waiting) textureof(*pic);
}

// The glyphs of a font in a page of their own, one channel of coverage,
// each in a padded cell, so text scaled far down still samples smooth mip
// levels.
renderer::fontglyphs& renderer::glyphsof(font& f) {
  if (f.uploaded && f.texture >> 24 == generation) return fonts[f.texture & 0xFFFFFF];
  fontglyphs glyphs;
  struct piece {
    int code;
    std::vector<atlas::pixels> chain;  // the cell and its mip levels
  };
  std::vector<piece> pieces;
  bool wellformed = f.atlaswidth > 0 && f.atlasheight > 0 &&
                    f.atlas.size() == static_cast<std::size_t>(f.atlaswidth) * f.atlasheight;
  for (int c = 0; c < 256 && wellformed; ++c) {
    const glyph& g = f.glyphs[c];
    if (!f.present[c] || g.width <= 0 || g.height <= 0 || g.atlasx < 0 || g.atlasy < 0 ||
        g.atlasx + g.width > f.atlaswidth || g.atlasy + g.height > f.atlasheight) {
      continue;
    }
    pieces.push_back({c, {}});
  }
  // the cells and their mip levels, made on several threads: the first
  // frame waits for them
  sharework(static_cast<int>(pieces.size()), [&](int i) {
    const glyph& g = f.glyphs[pieces[i].code];
    const std::uint8_t* from =
        f.atlas.data() + static_cast<std::size_t>(g.atlasy) * f.atlaswidth + g.atlasx;
    pieces[i].chain = atlas::mipchain(atlas::makecell(from, g.width, g.height, 1, f.atlaswidth),
                                      atlas::atlaslevels);
  });
  std::stable_sort(pieces.begin(), pieces.end(), [](const piece& a, const piece& b) {
    return a.chain.front().height > b.chain.front().height;
  });
  std::vector<atlas::pixels> cells;  // their sizes
  for (const piece& p : pieces) {
    cells.push_back({p.chain.front().width, p.chain.front().height, {}, 1});
  }
  int tex = fittedpage(6, cells, true);
  const int width = textures[tex].width, height = textures[tex].height;
  for (const piece& p : pieces) {
    int x = 0, y = 0;
    const atlas::pixels& cell = p.chain.front();
    if (!textures[tex].packer->place(cell.width, cell.height, x, y)) continue;
    uploadchain(tex, p.chain, x, y);
    const glyph& g = f.glyphs[p.code];
    glyphs.has[p.code] = true;
    glyphs.uv[p.code] = {static_cast<float>(x + atlas::cellpad) / width,
                         static_cast<float>(y + atlas::cellpad) / height,
                         static_cast<float>(x + atlas::cellpad + g.width) / width,
                         static_cast<float>(y + atlas::cellpad + g.height) / height};
  }
  glyphs.texture = tex;
  fonts.push_back(glyphs);
  f.texture = keyof(generation, static_cast<int>(fonts.size()) - 1);
  f.uploaded = true;
  return fonts.back();
}

// Lines and rectangles keep the texture of the batch they follow when it
// has a white texel; otherwise they take the first page that has one.
int renderer::whitetexture() {
  if (!commands.empty() && textures[commands.back().texture].haswhite) {
    return commands.back().texture;
  }
  for (int i = 0; i < static_cast<int>(textures.size()); ++i) {
    if (textures[i].haswhite) return i;
  }
  int tex = newpage(6, pageside(), pageside());
  textures[tex].picturepage = true;
  return tex;
}

// ---- the picture in the drawable ----

// The driver's limits, each held to the cap where a test sets one. A
// limit the driver does not give (0) is taken as the texture's.
void renderer::readlimits() {
  GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  auto capped = [&](GLint limit, int otherwise) {
    int value = limit > 0 ? static_cast<int>(limit) : otherwise;
    return limitcap > 0 ? std::min(value, limitcap) : value;
  };
  maxtexture = capped(texture, 2048);
  maxpicture = std::min(maxtexture, capped(renderbuffer, maxtexture));
  maxviewport[0] = capped(viewport[0], maxtexture);
  maxviewport[1] = capped(viewport[1], maxtexture);
}

namespace {
// Pixels of the guard band about a picture of this size.
int bandof(int width, int height) {
  return static_cast<int>(std::ceil(guardband * std::max(width / 1024.0f, height / 768.0f)));
}
}  // namespace

void renderer::resize(int width, int height) {
  flush();
  drawablewidth = std::max(1, width);
  drawableheight = std::max(1, height);
  float boxscale = std::min(drawablewidth / 1024.0f, drawableheight / 768.0f);
  boxwidth = std::max(1, static_cast<int>(std::lround(1024 * boxscale)));
  boxheight = std::max(1, static_cast<int>(std::lround(768 * boxscale)));
  boxx = (drawablewidth - boxwidth) / 2;
  boxy = (drawableheight - boxheight) / 2;
}

// Whether the driver can draw a picture of this size: a texture, a
// framebuffer and a viewport of it with its guard band.
bool renderer::drawable(int width, int height) const {
  int band = bandof(width, height);
  return width <= maxpicture && height <= maxpicture && width + 2 * band <= maxviewport[0] &&
         height + 2 * band <= maxviewport[1];
}

// The box's own size where the driver can draw it, else the largest 4:3
// size it can.
void renderer::picturesize(int& width, int& height) const {
  width = boxwidth;
  height = boxheight;
  if (drawable(width, height)) return;
  int step = std::min(maxpicture / 4, maxpicture / 3);
  while (step > 1 && !drawable(4 * step, 3 * step)) --step;
  width = 4 * std::max(1, step);
  height = 3 * std::max(1, step);
}

// A picture that cannot be made leaves the one before it, shown scaled.
void renderer::fitpicture() {
  int width = 0, height = 0;
  picturesize(width, height);
  if (picture.framebuffer && picture.width == width && picture.height == height) return;
  makepicture(width, height);
}

bool renderer::haspicture(std::string& error) const {
  if (picture.framebuffer) return true;
  error = pictureerror.empty() ? "no offscreen picture was made" : pictureerror;
  return false;
}

// A new picture in place of the one before it, which it starts as, scaled
// into it (black where there was none).
bool renderer::makepicture(int width, int height) {
  offscreen made;
  made.width = width;
  made.height = height;
  glGenTextures(1, &made.texture);
  glBindTexture(GL_TEXTURE_2D, made.texture);
  boundtexture = -1;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl::GenFramebuffers(1, &made.framebuffer);
  gl::BindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
  // no alpha where the driver can draw into that, as in the window's own
  // buffer; else with alpha, which the copy to the window leaves out
  GLenum status = 0;
  for (GLint format : {GL_RGB8, GL_RGBA8}) {
    made.alpha = format == GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.texture, 0);
    status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) break;
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    deletepicture(made);
    gl::BindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    pictureerror = "the driver cannot draw into a picture of " + std::to_string(width) + " by " +
                   std::to_string(height) + " (framebuffer status " + std::to_string(status) + ")";
    return false;
  }
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (picture.framebuffer) scaleinto(picture, made);
  deletepicture(picture);
  picture = made;
  pictureerror.clear();
  return true;
}

void renderer::deletepicture(offscreen& p) {
  if (p.framebuffer) gl::DeleteFramebuffers(1, &p.framebuffer);
  if (p.texture) glDeleteTextures(1, &p.texture);
  p = offscreen{};
}

// The whole of one picture into the whole of another, filtered, the
// scissor off; the other's framebuffer is left bound.
void renderer::scaleinto(offscreen& from, const offscreen& to) {
  if (useblit && gl::BlitFramebuffer) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
    gl::BlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height,
                        GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
    return;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, to.framebuffer);
  drawpicture(from, 0, 0, to.width, to.height);
}

// Puts the picture on its box of the window's framebuffer, the scissor
// off, and leaves that framebuffer bound. A blit where the driver has one
// (the software rasteriser copies in less than half the time it takes to
// draw the picture there); else the picture is drawn. A picture of
// another size than the box (one the driver could not make larger, or the
// frame of a size change) is filtered as it is scaled.
void renderer::copypicture() {
  bool scaled = picture.width != boxwidth || picture.height != boxheight;
  if (useblit && windowblits && gl::BlitFramebuffer && !picture.alpha) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::BlitFramebuffer(0, 0, picture.width, picture.height, boxx, boxy, boxx + boxwidth,
                        boxy + boxheight, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  drawpicture(picture, boxx, boxy, boxwidth, boxheight);
}

// The picture drawn over a rectangle of the bound framebuffer, opaque,
// blending off; the batch's program, blend, texture and attribute pointers
// are set again at its next draw.
void renderer::drawpicture(offscreen& from, int x, int y, int width, int height) {
  glViewport(x, y, width, height);
  gl::UseProgram(copyprogram.name);
  boundprogram = -1;
  glDisable(GL_BLEND);
  boundblend = -1;
  glBindTexture(GL_TEXTURE_2D, from.texture);
  boundtexture = -1;
  bool smooth = from.width != width || from.height != height;
  if (from.smooth != smooth) {
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    from.smooth = smooth;
  }
  gl::BindBuffer(GL_ARRAY_BUFFER, cornerbuffer);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  gl::EnableVertexAttribArray(0);
  gl::DisableVertexAttribArray(1);
  gl::DisableVertexAttribArray(2);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void renderer::towindow() {
  flush();
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  if (boxwidth != drawablewidth || boxheight != drawableheight) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (picture.framebuffer) copypicture();
}

void renderer::topicture() {
  gl::BindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  applyframe();
}

void renderer::spoilwindow() {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The viewport and the map of game coordinates for the picture: game x
// goes to x * sx in it, game y (downwards) to (768 - y) * sy upwards; the
// viewport adds the guard band. Then the scissor.
void renderer::applyframe() {
  int width = picture.width > 0 ? picture.width : boxwidth;
  int height = picture.height > 0 ? picture.height : boxheight;
  float sx = width / 1024.0f, sy = height / 768.0f;
  int band = bandof(width, height);
  int glwidth = width + 2 * band, glheight = height + 2 * band;
  glViewport(-band, -band, glwidth, glheight);
  screenmap[0] = 2.0f * sx / glwidth;
  screenmap[1] = -2.0f * sy / glheight;
  screenmap[2] = 2.0f * band / glwidth - 1.0f;
  screenmap[3] = 2.0f * (height + band) / glheight - 1.0f;
  pixelscale = sx;
  glEnable(GL_SCISSOR_TEST);
  applyscissor();
}

// The viewport in game pixels, held to the screen, mapped to the picture
// (whose y runs upwards).
void renderer::applyscissor() {
  int width = picture.width > 0 ? picture.width : boxwidth;
  int height = picture.height > 0 ? picture.height : boxheight;
  int left = std::clamp(viewx, 0, 1024), right = std::clamp(viewx + std::max(vieww, 0), 0, 1024);
  int top = std::clamp(viewy, 0, 768), bottom = std::clamp(viewy + std::max(viewh, 0), 0, 768);
  auto mapx = [&](int x) { return static_cast<int>(std::lround(x * width / 1024.0)); };
  auto mapy = [&](int y) { return static_cast<int>(std::lround((768 - y) * height / 768.0)); };
  glScissor(mapx(left), mapy(bottom), mapx(right) - mapx(left), mapy(top) - mapy(bottom));
}

void renderer::setviewport(const drawstate& state) {
  if (state.viewx == viewx && state.viewy == viewy && state.vieww == vieww &&
      state.viewh == viewh) {
    return;
  }
  flush();
  viewx = state.viewx;
  viewy = state.viewy;
  vieww = state.vieww;
  viewh = state.viewh;
  applyscissor();
}

void renderer::clear() {
  flush();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
}

// ---- the batch ----

renderer::blendcode renderer::blendof(int mode) {
  if (mode == MASKBLEND) return maskblend;
  if (mode == ADDITIVEBLEND) return additiveblend;
  return alphablend;
}

// What would leave the picture as it was is not drawn: alpha 0 under the
// alpha and additive blends, alpha below the cut under the mask blend.
bool renderer::visible(const drawstate& state) {
  if (blendof(state.blend) == maskblend) return state.alpha >= 0.5f;
  return state.alpha > 0.0f;
}

void renderer::colorof(const drawstate& state, std::uint8_t color[4]) {
  color[0] = static_cast<std::uint8_t>(std::clamp(state.r, 0, 255));
  color[1] = static_cast<std::uint8_t>(std::clamp(state.g, 0, 255));
  color[2] = static_cast<std::uint8_t>(std::clamp(state.b, 0, 255));
  color[3] = static_cast<std::uint8_t>(std::clamp(state.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Extends the last command when kind, texture and blend match; it stays
// solid while everything in it is.
void renderer::add(kindcode kind, int tex, blendcode blend, bool solid) {
  if (!commands.empty()) {
    command& last = commands.back();
    if (last.kind == kind && last.texture == tex && last.blend == blend) {
      ++last.count;
      last.solid = last.solid && solid;
      return;
    }
  }
  if (static_cast<int>(commands.size()) == commandcapacity) flush();
  int first = kind == quadkind ? static_cast<int>(quads.size() / 4) : static_cast<int>(points.size());
  commands.push_back({kind, tex, blend, first, 1, solid});
  squarerun = 0;
}

// corners: top-left, top-right, bottom-left, bottom-right, x then y
void renderer::pushquad(int tex, blendcode blend, const float corners[8], const uvrect& uv,
                        const std::uint8_t color[4], bool square) {
  if (static_cast<int>(quads.size()) == quadcapacity * 4) flush();
  // the white texel is a texture rectangle of no size
  add(quadkind, tex, blend, uv.u0 == uv.u1 && uv.v0 == uv.v1);
  if (!square) squarerun = 0;
  const float u[4] = {uv.u0, uv.u1, uv.u0, uv.u1};
  const float v[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
  for (int i = 0; i < 4; ++i) {
    quadvertex q{corners[2 * i], corners[2 * i + 1], u[i], v[i], {}};
    std::memcpy(q.color, color, 4);
    quads.push_back(q);
  }
}

// A square small enough for a point sprite.
bool renderer::pointable(float size) const {
  return usepoints && size > 0.0f && size <= largestdot && size * pixelscale <= maxpoint;
}

// An axis-aligned square at its centre. Among quads it stays a quad, so a
// fighter's round balls between its bars cost no draw calls; once pointrun
// squares come in a row (the dots of a burst) they turn into point sprites,
// and the squares after them join those.
void renderer::pushsquare(int tex, blendcode blend, float cx, float cy, float size,
                          const uvrect& uv, const std::uint8_t color[4]) {
  // a dot centred beyond the guard band lies wholly off the screen
  if (size <= largestdot && (cx < -guardband || cx >= 1024 + guardband || cy < -guardband ||
                             cy >= 768 + guardband)) {
    return;
  }
  if (!pointable(size)) {
    float h = size * 0.5f;
    float corners[8] = {cx - h, cy - h, cx + h, cy - h, cx - h, cy + h, cx + h, cy + h};
    pushquad(tex, blend, corners, uv, color);
    return;
  }
  const command* last = commands.empty() ? nullptr : &commands.back();
  if (last && last->kind == pointkind && last->texture == tex && last->blend == blend) {
    if (static_cast<int>(points.size()) == pointcapacity) flush();
    add(pointkind, tex, blend, uv.u0 == uv.u1 && uv.v0 == uv.v1);
    pointvertex p{cx, cy, size, uv.u0, uv.v0, uv.u1, uv.v1, {}};
    std::memcpy(p.color, color, 4);
    points.push_back(p);
    return;
  }
  float h = size * 0.5f;
  float corners[8] = {cx - h, cy - h, cx + h, cy - h, cx - h, cy + h, cx + h, cy + h};
  pushquad(tex, blend, corners, uv, color, true);
  if (++squarerun == pointrun) squarestopoints();
}

// The last squarerun quads become point sprites: centre, side, the texture
// rectangle from the top-left and bottom-right corners, and the colour.
void renderer::squarestopoints() {
  int n = squarerun;
  if (static_cast<int>(points.size()) + n > pointcapacity) return;
  command last = commands.back();
  std::size_t from = quads.size() - static_cast<std::size_t>(n) * 4;
  std::array<quadvertex, pointrun * 4> tail;
  std::copy(quads.begin() + static_cast<std::ptrdiff_t>(from), quads.end(), tail.begin());
  quads.resize(from);
  commands.back().count -= n;
  if (commands.back().count == 0) commands.pop_back();
  for (int i = 0; i < n; ++i) {
    const quadvertex& tl = tail[static_cast<std::size_t>(i) * 4];
    const quadvertex& br = tail[static_cast<std::size_t>(i) * 4 + 3];
    add(pointkind, last.texture, last.blend, tl.u == br.u && tl.v == br.v);
    pointvertex p{(tl.x + br.x) * 0.5f, (tl.y + br.y) * 0.5f, br.x - tl.x, tl.u, tl.v, br.u, br.v,
                  {}};
    std::memcpy(p.color, tl.color, 4);
    points.push_back(p);
  }
  squarerun = 0;
}

void renderer::bindkind(kindcode kind, bool solid) {
  int index = kind * 2 + (solid ? 1 : 0);
  if (boundprogram == index) return;
  bool samebuffer = boundprogram >= 0 && boundprogram / 2 == kind;
  boundprogram = index;
  program& p = programs[kind][solid ? 1 : 0];
  gl::UseProgram(p.name);
  gl::Uniform4fv(p.screen, 1, screenmap);
  if (kind == pointkind) gl::Uniform1f(p.pixelscale, pixelscale);
  if (samebuffer) return;
  if (kind == quadkind) {
    gl::BindBuffer(GL_ARRAY_BUFFER, quadbuffer);
    const GLsizei stride = sizeof(quadvertex);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(quadvertex, x)));
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(quadvertex, u)));
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(quadvertex, color)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
  } else {
    gl::BindBuffer(GL_ARRAY_BUFFER, pointbuffer);
    const GLsizei stride = sizeof(pointvertex);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(pointvertex, x)));
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(pointvertex, u0)));
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(pointvertex, color)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
  }
}

// Mask: an alpha test at 0.5 with blending off. Alpha: source over.
// Additive: the source times its alpha added to what is there.
void renderer::bindblend(blendcode blend) {
  program& p = programs[boundprogram / 2][boundprogram % 2];
  float cut = blend == maskblend ? 0.5f : 0.0f;
  if (p.cutvalue != cut) {
    gl::Uniform1f(p.cut, cut);
    p.cutvalue = cut;
  }
  if (boundblend == blend) return;
  boundblend = blend;
  if (blend == maskblend) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, blend == additiveblend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  }
}

// A page of coverage is lifted to white in the quad program.
void renderer::bindtexture(int tex) {
  program& p = programs[boundprogram / 2][boundprogram % 2];
  float lift = textures[tex].coverage ? 1.0f : 0.0f;
  if (p.lift >= 0 && p.liftvalue != lift) {
    gl::Uniform1f(p.lift, lift);
    p.liftvalue = lift;
  }
  if (boundtexture == tex) return;
  glBindTexture(GL_TEXTURE_2D, textures[tex].name);
  boundtexture = tex;
}

void renderer::flush() {
  squarerun = 0;
  if (commands.empty()) return;
  // the whole batch goes up at once, each buffer orphaned and refilled
  if (!quads.empty()) {
    gl::BindBuffer(GL_ARRAY_BUFFER, quadbuffer);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(quadvertex)),
                   quads.data(), GL_STREAM_DRAW);
  }
  if (!points.empty()) {
    gl::BindBuffer(GL_ARRAY_BUFFER, pointbuffer);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(pointvertex)),
                   points.data(), GL_STREAM_DRAW);
  }
  // the attribute pointers are taken again for the refilled buffers
  boundprogram = -1;
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexbuffer);
  for (const command& c : commands) {
    if (c.texture == nonetexture) continue;
    bindkind(c.kind, c.solid);
    bindblend(c.blend);
    bindtexture(c.texture);
    if (c.kind == quadkind) {
      glDrawElements(GL_TRIANGLES, c.count * 6, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::size_t>(c.first) * 6 * sizeof(GLuint)));
    } else {
      glDrawArrays(GL_POINTS, c.first, c.count);
    }
    ++drawcalls;
  }
  quads.clear();
  points.clear();
  commands.clear();
  squarerun = 0;
}

int renderer::endframe() {
  flush();
  int calls = drawcalls;
  drawcalls = 0;
  return calls;
}

// ---- drawing ----

// The picture's corners about its handle, scaled, turned (y down, so a
// positive angle turns x towards y) and placed at the position. A square
// picture at an even scale and no rotation is a square, which may become
// a point sprite.
void renderer::drawimage(const drawstate& state, image& pic, float x, float y) {
  if (pic.width <= 0 || pic.height <= 0 || !visible(state)) return;
  int tex = textureof(pic);
  if (tex == nonetexture) return;
  setviewport(state);
  std::uint8_t color[4];
  colorof(state, color);
  uvrect uv{pic.u0, pic.v0, pic.u1, pic.v1};
  float sx = state.scalex, sy = state.scaley;
  if (state.rotation == 0.0f && sx == sy && sx > 0.0f && pic.width == pic.height) {
    float size = pic.width * sx;
    float cx = x + (pic.width * 0.5f - pic.handlex) * sx;
    float cy = y + (pic.height * 0.5f - pic.handley) * sy;
    pushsquare(tex, blendof(state.blend), cx, cy, size, uv, color);
    return;
  }
  float left = -pic.handlex * sx, right = (pic.width - pic.handlex) * sx;
  float top = -pic.handley * sy, bottom = (pic.height - pic.handley) * sy;
  float corners[8] = {left, top, right, top, left, bottom, right, bottom};
  float c = 1.0f, s = 0.0f;
  if (state.rotation != 0.0f) {
    float radians = state.rotation * 3.14159265358979f / 180.0f;
    c = std::cos(radians);
    s = std::sin(radians);
  }
  for (int i = 0; i < 4; ++i) {
    float lx = corners[2 * i], ly = corners[2 * i + 1];
    corners[2 * i] = x + lx * c - ly * s;
    corners[2 * i + 1] = y + lx * s + ly * c;
  }
  pushquad(tex, blendof(state.blend), corners, uv, color);
}

void renderer::solidquad(const drawstate& state, const float corners[8]) {
  int tex = whitetexture();
  const texture& t = textures[tex];
  std::uint8_t color[4];
  colorof(state, color);
  pushquad(tex, blendof(state.blend), corners, {t.whiteu, t.whitev, t.whiteu, t.whitev}, color);
}

// A line one pixel wide through the centres of the pixels of its ends,
// reaching half a pixel past each end, so both end pixels are drawn.
void renderer::drawline(const drawstate& state, float x1, float y1, float x2, float y2) {
  if (!visible(state)) return;
  setviewport(state);
  float dx = x2 - x1, dy = y2 - y1;
  float length = std::sqrt(dx * dx + dy * dy);
  float ux = 1.0f, uy = 0.0f;
  if (length > 1e-6f) {
    ux = dx / length;
    uy = dy / length;
  }
  // half a pixel along the line and across it
  float ax = 0.5f * ux, ay = 0.5f * uy, nx = -0.5f * uy, ny = 0.5f * ux;
  float sx = x1 + 0.5f - ax, sy = y1 + 0.5f - ay;
  float ex = x2 + 0.5f + ax, ey = y2 + 0.5f + ay;
  float corners[8] = {sx - nx, sy - ny, ex - nx, ey - ny, sx + nx, sy + ny, ex + nx, ey + ny};
  solidquad(state, corners);
}

void renderer::drawrect(const drawstate& state, float x, float y, float w, float h) {
  if (!visible(state)) return;
  setviewport(state);
  if (w == h && w > 0.0f) {
    int tex = whitetexture();
    const texture& t = textures[tex];
    std::uint8_t color[4];
    colorof(state, color);
    pushsquare(tex, blendof(state.blend), x + w * 0.5f, y + h * 0.5f, w,
               {t.whiteu, t.whitev, t.whiteu, t.whitev}, color);
    return;
  }
  float corners[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
  solidquad(state, corners);
}

// Glyph quads from the pen position, their offsets and advances scaled
// about the text's top-left corner. Bytes the font lacks add nothing, as
// in TextWidth.
void renderer::drawtext(const drawstate& state, font& f, const std::string& text, float x,
                        float y) {
  if (text.empty() || !visible(state)) return;
  fontglyphs& glyphs = glyphsof(f);
  setviewport(state);
  std::uint8_t color[4];
  colorof(state, color);
  float sx = state.scalex, sy = state.scaley;
  float pen = x;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 128 || !f.present[c]) continue;
    const glyph& g = f.glyphs[c];
    if (glyphs.has[c]) {
      float left = pen + g.left * sx, top = y + g.top * sy;
      float right = left + g.width * sx, bottom = top + g.height * sy;
      float corners[8] = {left, top, right, top, left, bottom, right, bottom};
      pushquad(glyphs.texture, blendof(state.blend), corners, glyphs.uv[c], color);
    }
    pen += g.advance * sx;
  }
}

// ---- reading back ----

std::vector<std::uint8_t> renderer::readdrawable(int& width, int& height) {
  towindow();
  width = drawablewidth;
  height = drawableheight;
  std::vector<std::uint8_t> bottomup(static_cast<std::size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomup.data());
  topicture();
  std::vector<std::uint8_t> rgba(bottomup.size());
  std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::memcpy(rgba.data() + y * row, bottomup.data() + (height - 1 - y) * row, row);
  }
  return rgba;
}

// Each game pixel takes the picture's pixel under its centre, opaque as
// the window shows it.
std::vector<std::uint8_t> renderer::readpicture() {
  flush();
  int width = std::max(1, picture.width), height = std::max(1, picture.height);
  std::vector<std::uint8_t> bottomup(static_cast<std::size_t>(width) * height * 4);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomup.data());
  std::vector<std::uint8_t> rgba(1024 * 768 * 4);
  for (int y = 0; y < 768; ++y) {
    int fromtop = std::clamp(static_cast<int>((y + 0.5f) * height / 768.0f), 0, height - 1);
    int row = height - 1 - fromtop;
    for (int x = 0; x < 1024; ++x) {
      int column = std::clamp(static_cast<int>((x + 0.5f) * width / 1024.0f), 0, width - 1);
      std::uint8_t* to = &rgba[(static_cast<std::size_t>(y) * 1024 + x) * 4];
      std::memcpy(to, &bottomup[(static_cast<std::size_t>(row) * width + column) * 4], 3);
      to[3] = 255;
    }
  }
  return rgba;
}

}  // namespace platform
