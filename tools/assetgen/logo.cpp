// The splash logo, 205 by 275, shown on a black screen: a medallion with a
// quill behind a fighter in mid-kick, built of balls and bars like the
// game's own fighters, over the name lettered in the game's font.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "assets.h"
#include "common.h"
#include "paint.h"

namespace assetgen {
namespace {

const vec2 centre{102.5f, 98.0f};
const float outer = 94.0f, inner = 82.0f;

void paintmedallion(canvas& pic) {
  // the dark field inside the ring: crimson at the heart, near black at the rim
  fill(pic, 0, 0, pic.width, 200, [](vec2 p) { return sdcircle(p, centre, inner); },
       [](vec2 p) {
         float r = length(p - centre) / inner;
         float rays = 0.5f + 0.5f * std::sin(std::atan2(p.y - centre.y, p.x - centre.x) * 14.0f);
         colour c = mixc(rgb(120, 18, 22), rgb(22, 6, 10), smoothstep(0.0f, 1.0f, r));
         return c * (0.9f + 0.12f * rays * (1.0f - r));
       });
  // the gold ring, lit from the upper left, with a groove in its middle
  fill(pic, 0, 0, pic.width, 200,
       [](vec2 p) {
         float d = length(p - centre);
         return std::max(d - outer, inner - d);
       },
       [](vec2 p) {
         vec2 o = p - centre;
         float d = length(o);
         float across = (d - inner) / (outer - inner);  // 0 inside edge .. 1 outside edge
         float facing = -(o.x * -0.6f + o.y * -0.8f) / std::max(d, 1.0f);  // -1 toward the light
         float bevel = (across < 0.5f ? 1.0f : -1.0f) * facing;
         float groove = std::exp(-std::pow((across - 0.5f) / 0.08f, 2.0f));
         float v = clamp01(0.72f + 0.3f * bevel - 0.45f * groove);
         colour gold = mixc(rgb(120, 70, 16), rgb(255, 226, 140), v);
         return gold;
       });
}

// The quill: a curved shaft with a vane of barbs, a notch or two, and a nib.
void paintquill(canvas& pic) {
  const vec2 p0{40, 178}, p1{92, 118}, p2{176, 18};
  const int segments = 96;
  vec2 pts[segments + 1];
  for (int k = 0; k <= segments; ++k) {
    float t = static_cast<float>(k) / segments;
    pts[k] = p0 * ((1 - t) * (1 - t)) + p1 * (2 * t * (1 - t)) + p2 * (t * t);
  }
  // nearest point of the shaft: place t along it and signed distance across it
  auto nearest = [&](vec2 p, float& t, float& side) {
    float best = 1e9f;
    for (int k = 0; k < segments; ++k) {
      float h;
      float d = sdcapsule(p, pts[k], pts[k + 1], 0.0f, &h);
      if (d < best) {
        best = d;
        t = (k + h) / segments;
        vec2 dir = pts[k + 1] - pts[k];
        vec2 rel = p - pts[k];
        side = (dir.x * rel.y - dir.y * rel.x) < 0 ? -d : d;
      }
    }
    return best;
  };
  auto halfwidth = [](float t, float side) {
    if (t < 0.2f) return 0.0f;
    float u = (t - 0.2f) / 0.8f;
    float w = 19.0f * std::pow(std::sin(pi * std::pow(u, 0.8f)), 0.7f);
    return side < 0 ? w : w * 0.7f;
  };
  fill(pic, 0, 0, pic.width, 200,
       [&](vec2 p) {
         float t = 0, side = 0;
         float d = nearest(p, t, side);
         float w = halfwidth(t, side);
         // two notches cut into the vane
         float notch = 0;
         if (side < 0) notch = std::exp(-std::pow((t - 0.46f - 0.004f * std::fabs(side)) / 0.008f, 2.0f));
         else notch = std::exp(-std::pow((t - 0.68f - 0.004f * std::fabs(side)) / 0.007f, 2.0f));
         float vane = d - w * (1.0f - 0.9f * notch * smoothstep(2.0f, 6.0f, std::fabs(side)));
         return std::min(vane, d - 1.6f);
       },
       [&](vec2 p) {
         float t = 0, side = 0;
         float d = nearest(p, t, side);
         float w = std::max(1.0f, halfwidth(t, side));
         // barbs sweep back from the shaft toward the nib
         float barbs = 0.5f + 0.5f * std::sin((t * 260.0f + std::fabs(side) * 0.9f));
         float across = clamp01(d / w);
         colour base = mixc(rgb(250, 246, 232), rgb(206, 226, 236), t);
         colour c = base * (0.78f + 0.14f * barbs + 0.12f * (1.0f - across));
         if (d < 1.6f) c = rgb(255, 250, 230);  // the shaft
         return c;
       });
  // the nib: a dark steel point at the lower end
  fill(pic, 20, 160, 60, 200, [&](vec2 p) { return sdcapsule(p, {30, 190}, {42, 176}, 3.2f); },
       [](vec2 p) { return mixc(rgb(200, 206, 214), rgb(70, 76, 86), clamp01((p.x - 30.0f) / 14.0f)); });
}

// A lit ball with a dark outline.
void ball(canvas& pic, vec2 c, float r, colour tint) {
  fill(pic, static_cast<int>(c.x - r - 3), static_cast<int>(c.y - r - 3), static_cast<int>(c.x + r + 4),
       static_cast<int>(c.y + r + 4), [&](vec2 p) { return sdcircle(p, c, r + 1.6f); },
       [](vec2) { return rgb(8, 4, 6); });
  fill(pic, static_cast<int>(c.x - r - 2), static_cast<int>(c.y - r - 2), static_cast<int>(c.x + r + 3),
       static_cast<int>(c.y + r + 3), [&](vec2 p) { return sdcircle(p, c, r); },
       [&](vec2 p) {
         vec2 o = (p - c) * (1.0f / r);
         float r2 = std::min(1.0f, dot(o, o));
         float v = glossy(o.x, o.y, std::sqrt(1.0f - r2), 0.45f, 0.5f, 0.5f, 30.0f);
         return tint * clamp01(v) + colour{0.1f, 0.1f, 0.1f} * std::pow(clamp01(v - 0.9f) * 10.0f, 2.0f);
       });
}

// A lit bar between two points with a dark outline.
void limb(canvas& pic, vec2 a, vec2 b, float r, colour tint) {
  int x0 = static_cast<int>(std::min(a.x, b.x) - r - 3), x1 = static_cast<int>(std::max(a.x, b.x) + r + 4);
  int y0 = static_cast<int>(std::min(a.y, b.y) - r - 3), y1 = static_cast<int>(std::max(a.y, b.y) + r + 4);
  fill(pic, x0, y0, x1, y1, [&](vec2 p) { return sdcapsule(p, a, b, r + 1.6f); }, [](vec2) { return rgb(8, 4, 6); });
  fill(pic, x0, y0, x1, y1, [&](vec2 p) { return sdcapsule(p, a, b, r); },
       [&](vec2 p) {
         float t;
         float d = sdcapsule(p, a, b, 0.0f, &t);
         vec2 q = a + (b - a) * t;
         vec2 o = (p - q) * (1.0f / r);
         (void)d;
         float r2 = std::min(1.0f, dot(o, o));
         float v = glossy(o.x, o.y, std::sqrt(1.0f - r2), 0.5f, 0.45f, 0.35f, 24.0f);
         return tint * clamp01(v);
       });
}

// The fighter in a flying kick, drawn back to front like the game draws one.
void paintfighter(canvas& pic) {
  const colour body = rgb(250, 244, 236), back = rgb(196, 188, 182), glove = rgb(236, 70, 40);
  const vec2 head{74, 56}, neck{82, 72}, chest{88, 84}, hip{100, 112};
  const vec2 bknee{86, 136}, bfoot{100, 156};             // the leg tucked under
  const vec2 fknee{124, 102}, ffoot{152, 82};             // the kicking leg
  const vec2 belbow{104, 92}, bfist{118, 104};            // the arm behind
  const vec2 felbow{70, 94}, ffist{56, 80};               // the guard in front
  limb(pic, chest, belbow, 3.4f, back);
  limb(pic, belbow, bfist, 3.4f, back);
  ball(pic, bfist, 5.6f, glove * 0.8f);
  limb(pic, hip, bknee, 4.0f, back);
  limb(pic, bknee, bfoot, 4.0f, back);
  ball(pic, bfoot, 5.0f, back);
  limb(pic, neck, chest, 4.6f, body);
  limb(pic, chest, hip, 5.6f, body);
  ball(pic, chest, 6.4f, body);
  ball(pic, hip, 6.0f, body);
  limb(pic, hip, fknee, 4.2f, body);
  limb(pic, fknee, ffoot, 4.2f, body);
  ball(pic, fknee, 4.8f, body);
  ball(pic, ffoot, 5.6f, body);
  ball(pic, head, 11.5f, body);
  // the visor across the head, turned along the neck like the game's head
  vec2 up = head - neck;
  up = up * (1.0f / length(up));
  fill(pic, 60, 40, 90, 72,
       [&](vec2 p) {
         vec2 o = p - head;
         float along = o.x * up.x + o.y * up.y;  // toward the top of the head
         float band = std::fabs(along - 3.0f) - 2.6f;
         return std::max(band, sdcircle(p, head, 10.8f));
       },
       [&](vec2 p) {
         vec2 o = (p - head) * (1.0f / 11.5f);
         return rgb(30, 26, 34) + colour{0.5f, 0.5f, 0.5f} * std::pow(clamp01(1.0f - length(o - vec2{-0.4f, -0.2f}) * 1.6f), 3.0f);
       });
  limb(pic, chest, felbow, 3.6f, body);
  limb(pic, felbow, ffist, 3.6f, body);
  ball(pic, ffist, 6.0f, glove);
}

// The name in the game's font: a gold face, a dark outline and a shadow.
void paintname(canvas& pic, const std::string& fontpath) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType did not start");
  FT_Face face;
  if (FT_New_Face(lib, fontpath.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    throw std::runtime_error("cannot read the font " + fontpath);
  }
  const std::string text = "QUILLFRAY";
  const int maxwidth = 186;
  int size = 40, width = 0;
  // the largest size at which the name fits the width
  for (; size > 8; --size) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    width = 0;
    FT_UInt prev = 0;
    for (char ch : text) {
      FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
      if (prev && FT_HAS_KERNING(face)) {
        FT_Vector k;
        FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
        width += static_cast<int>(k.x >> 6);
      }
      if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
      prev = gi;
    }
    if (width <= maxwidth) break;
  }
  const int w = pic.width, h = pic.height;
  std::vector<float> cover(static_cast<std::size_t>(w) * h, 0.0f);
  const int baseline = 238;
  int penx = (w - width) / 2;
  FT_UInt prev = 0;
  int top = baseline, bottom = baseline;
  for (char ch : text) {
    FT_UInt gi = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
    if (prev && FT_HAS_KERNING(face)) {
      FT_Vector k;
      FT_Get_Kerning(face, prev, gi, FT_KERNING_DEFAULT, &k);
      penx += static_cast<int>(k.x >> 6);
    }
    prev = gi;
    if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = face->glyph;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        int x = penx + g->bitmap_left + static_cast<int>(col);
        int y = baseline - g->bitmap_top + static_cast<int>(row);
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        float v = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] / 255.0f;
        cover[static_cast<std::size_t>(y) * w + x] = std::max(cover[static_cast<std::size_t>(y) * w + x], v);
        if (v > 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    penx += static_cast<int>(g->advance.x >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // the outline: the letters grown by two pixels
  auto grown = [&](int x, int y, int radius) {
    float m = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        int xx = x + dx, yy = y + dy;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        float fall = clamp01(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        m = std::max(m, cover[static_cast<std::size_t>(yy) * w + xx] * fall);
      }
    return m;
  };
  for (int y = std::max(0, top - 6); y < std::min(h, bottom + 8); ++y)
    for (int x = 0; x < w; ++x) {
      float shadow = grown(x - 2, y - 3, 2);
      pic.over(x, y, rgb(0, 0, 0), shadow * 0.8f);
      pic.over(x, y, rgb(40, 16, 8), grown(x, y, 2));
      float c = cover[static_cast<std::size_t>(y) * w + x];
      float t = clamp01(static_cast<float>(y - top) / std::max(1, bottom - top));
      // bright at the top, a light band above the middle, deep gold below
      colour gold = mixc(rgb(255, 240, 170), rgb(214, 128, 30), t);
      gold = gold + colour{0.15f, 0.12f, 0.05f} * std::exp(-std::pow((t - 0.3f) / 0.08f, 2.0f));
      pic.over(x, y, gold, c);
    }
}

// A thin gold rule with a diamond in its middle, under the name.
void paintrule(canvas& pic) {
  const float y = 256.5f;
  fill(pic, 0, 245, pic.width, 268,
       [&](vec2 p) {
         float line = std::max(std::fabs(p.y - y) - 0.8f, std::fabs(p.x - 102.5f) - 72.0f);
         float diamond = (std::fabs(p.x - 102.5f) + std::fabs(p.y - y)) - 5.5f;
         return std::min(line, diamond);
       },
       [](vec2 p) {
         float fade = 1.0f - 0.7f * clamp01(std::fabs(p.x - 102.5f) / 72.0f);
         return mixc(rgb(110, 60, 14), rgb(255, 220, 130), fade);
       });
}

}  // namespace

void makelogo(const std::string& gamedir, const std::string& fontpath) {
  canvas pic(205, 275);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) pic.set(x, y, {0, 0, 0}, 1.0f);
  paintmedallion(pic);
  paintquill(pic);
  paintfighter(pic);
  paintname(pic, fontpath);
  paintrule(pic);
  writepng(gamedir + "/images/205275.png", pic);
}

}  // namespace assetgen
