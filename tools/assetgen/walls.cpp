// The ten wall pictures, one per level of the ten-level cycle. Each is a
// surface described over one 512 by 512 tile, periodic in both directions
// (its noise and patterns repeat every tile), as an albedo, a height in
// pixels and a gloss; lighting from the height field gives it relief.
// The game loads the pictures masked, so pure black would turn transparent:
// every picture is lifted off black, and checked after compression.
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "assets.h"
#include "common.h"
#include "noise.h"

namespace assetgen {
namespace {

constexpr int tile = 512;
constexpr float tilef = 512.0f;

struct surface {
  colour albedo;
  float height = 0;  // pixels
  float gloss = 0;   // strength of the specular highlight
};

using design = std::function<surface(float x, float y)>;

float fractf(float v) { return v - std::floor(v); }
// Positive modulo for floats.
float modf1(float v, float m) { return v - std::floor(v / m) * m; }

// Distance from a point inside a box of w by h at (lx, ly) to the box's border.
float insetdist(float lx, float ly, float w, float h) {
  return std::min(std::min(lx, w - lx), std::min(ly, h - ly));
}

// ---- 0: red brick in running bond ----
design brick() {
  return [n = tilednoise(11)](float x, float y) {
    const float bw = 128, bh = 64, mortar = 3.0f;
    float u = x / tilef, v = y / tilef;
    float yy = y + 20.0f;  // the seams of the tile fall inside bricks
    int row = static_cast<int>(std::floor(yy / bh));
    float xx = x + 40.0f + (wrap(row, 2) ? bw * 0.5f : 0.0f);
    int col = static_cast<int>(std::floor(xx / bw));
    float lx = modf1(xx, bw), ly = modf1(yy, bh);
    int rid = wrap(row, 8), cid = wrap(col, 4);
    // chipped edges: the border wanders a little
    float d = insetdist(lx, ly, bw, bh) - mortar + 1.6f * n.fbm(u, v, 32, 32, 3);
    float h1 = hashf(cid, rid, 1), h2 = hashf(cid, rid, 2), h3 = hashf(cid, rid, 3);
    colour base = mixc(rgb(158, 66, 44), rgb(122, 48, 34), h1);
    if (h2 < 0.18f) base = base * 0.78f;                                   // overfired
    if (h2 > 0.86f) base = mixc(base, rgb(170, 96, 60), 0.5f);             // pale
    float grain = n.fbm(u, v, 64, 64, 3) * 0.10f + n.fbm(u + h3, v, 16, 16, 2) * 0.08f;
    colour brickc = base * (1.0f + grain);
    float grime = 0.88f + 0.12f * n.fbm(u, v, 4, 4, 3);
    float m = smoothstep(-0.8f, 0.8f, d);
    colour mortarc = rgb(150, 144, 132) * (0.85f + 0.15f * n.fbm(u, v, 128, 128, 2));
    surface s;
    s.albedo = mixc(mortarc, brickc, m) * grime;
    s.height = 4.0f * smoothstep(-0.5f, 3.0f, d) + 0.6f * n.fbm(u, v, 64, 64, 2);
    s.gloss = 0.03f;
    return s;
  };
}

// ---- 1: rough stone blocks ----
design stone() {
  return [n = tilednoise(21)](float x, float y) {
    const int cells = 5;
    const float cellpx = tilef / cells;
    float u = x / tilef + 0.013f, v = y / tilef + 0.021f;
    // a little warp so the borders are not straight
    float wu = u + 0.012f * n.fbm(u, v, 8, 8, 3), wv = v + 0.012f * n.fbm(u + 0.5f, v, 8, 8, 3);
    cellhit c = cellular(wu, wv, cells, 77u, 0.7f);
    float edge = c.edge * cellpx;
    float h1 = hashf(c.cellx, c.celly, 5), h2 = hashf(c.cellx, c.celly, 6);
    colour base = mixc(rgb(126, 124, 118), rgb(104, 108, 114), h1);
    base = mixc(base, rgb(132, 118, 98), h2 * 0.5f);
    float grain = 0.12f * n.fbm(u, v, 16, 16, 5) + 0.06f * n.fbm(u, v, 128, 128, 2);
    float m = smoothstep(1.5f, 3.5f, edge);
    colour gap = rgb(64, 60, 56) * (0.9f + 0.2f * n.fbm(u, v, 64, 64, 2));
    surface s;
    s.albedo = mixc(gap, base * (1.0f + grain), m);
    s.height = 7.0f * std::sqrt(smoothstep(1.5f, 22.0f, edge)) + 3.0f * n.fbm(u, v, 8, 8, 4);
    s.gloss = 0.04f;
    return s;
  };
}

// ---- 2: wooden planks ----
design planks() {
  return [n = tilednoise(31)](float x, float y) {
    const float pw = 64;
    float u = x / tilef, v = y / tilef;
    float xx = x + 20.0f;
    int plank = wrap(static_cast<int>(std::floor(xx / pw)), 8);
    float lx = modf1(xx, pw);
    // each plank is two boards butted at its own height
    float joint = hashf(plank, 0, 9) * tilef;
    float ly = modf1(y - joint, tilef);
    int board = plank * 2 + (ly < tilef * 0.5f ? 0 : 1);
    float seamy = std::min(std::min(ly, tilef - ly), std::fabs(ly - tilef * 0.5f));
    float hb = hashf(board, 0, 4);
    // grain: stretched noise along the board bends rings of tree growth
    float warp = 14.0f * n.fbm(u + hb, v, 4, 1, 4) + 3.0f * n.fbm(u, v + hb, 32, 4, 2);
    float ring = fractf((lx + warp + hb * 40.0f) / 7.0f);
    float grainline = smoothstep(0.0f, 0.18f, ring) * smoothstep(1.0f, 0.55f, ring);
    float streak = n.fbm(u + hb, v, 64, 2, 3);
    colour light = mixc(rgb(168, 116, 70), rgb(150, 100, 58), hashf(board, 1, 4));
    colour dark = rgb(104, 64, 36);
    colour wood = mixc(dark, light, 0.45f + 0.55f * grainline) * (1.0f + 0.10f * streak);
    float d = std::min(std::min(lx, pw - lx), seamy) - 1.5f;
    // two nails at each end of a board
    float nail = 1e9f;
    for (float nx : {12.0f, pw - 12.0f})
      for (float ny : {10.0f, tilef * 0.5f - 10.0f, tilef * 0.5f + 10.0f, tilef - 10.0f})
        nail = std::min(nail, std::hypot(lx - nx, ly - ny));
    surface s;
    float m = smoothstep(-0.7f, 0.7f, d);
    s.albedo = mixc(rgb(40, 26, 18), wood, m);
    float nm = smoothstep(3.2f, 2.4f, nail);
    s.albedo = mixc(s.albedo, rgb(70, 70, 74), nm);
    s.height = 3.0f * smoothstep(-0.5f, 4.0f, d) + 0.8f * grainline + 0.6f * nm;
    s.gloss = 0.06f + 0.2f * nm;
    return s;
  };
}

// ---- 3: riveted steel plates ----
design plates() {
  return [n = tilednoise(41)](float x, float y) {
    const float pw = 256;
    float u = x / tilef, v = y / tilef;
    float xx = x + 64.0f, yy = y + 64.0f;
    int px = wrap(static_cast<int>(std::floor(xx / pw)), 2), py = wrap(static_cast<int>(std::floor(yy / pw)), 2);
    float lx = modf1(xx, pw), ly = modf1(yy, pw);
    float d = insetdist(lx, ly, pw, pw) - 1.5f;
    float hp = hashf(px, py, 3);
    // brushed: streaks that run along x
    float brush = 0.06f * n.fbm(u, v, 2, 256, 2) + 0.04f * n.fbm(u, v, 16, 64, 3);
    colour steel = mixc(rgb(128, 136, 146), rgb(112, 118, 124), hp) * (1.0f + brush);
    // dirt and rust gather along the seams and round the rivets
    float stain = clamp01(0.5f + 0.9f * n.fbm(u, v, 4, 4, 5));
    float nearseam = smoothstep(40.0f, 0.0f, d);
    float rust = smoothstep(0.55f, 0.9f, stain * (0.6f + 0.6f * nearseam));
    steel = mixc(steel, rgb(120, 72, 42) * (0.85f + 0.3f * n.fbm(u, v, 64, 64, 2)), rust * 0.8f);
    // rivets along the border, 32 apart, 14 in from the edge
    float rivet = 1e9f;
    float inset = 14.0f;
    auto along = [&](float t) { return modf1(t - 16.0f, 32.0f) - 16.0f; };
    if (lx < inset + 8 || lx > pw - inset - 8) {
      float cx = lx < pw * 0.5f ? inset : pw - inset;
      rivet = std::min(rivet, std::hypot(lx - cx, along(ly)));
    }
    if (ly < inset + 8 || ly > pw - inset - 8) {
      float cy = ly < pw * 0.5f ? inset : pw - inset;
      rivet = std::min(rivet, std::hypot(along(lx), ly - cy));
    }
    const float rr = 5.0f;
    float dome = rivet < rr ? std::sqrt(1.0f - (rivet / rr) * (rivet / rr)) : 0.0f;
    surface s;
    s.albedo = mixc(rgb(50, 52, 56), steel, smoothstep(-0.7f, 0.7f, d));
    s.albedo = mixc(s.albedo, rgb(140, 146, 152), smoothstep(rr + 0.5f, rr - 0.5f, rivet) * (1.0f - rust * 0.5f));
    s.height = 2.5f * smoothstep(-0.5f, 3.0f, d) + 3.5f * dome + 0.3f * n.fbm(u, v, 32, 32, 2);
    s.gloss = 0.35f * (1.0f - rust);
    return s;
  };
}

// ---- 4: glazed ceramic tiles ----
design tiles() {
  return [n = tilednoise(51)](float x, float y) {
    const float tw = 64, grout = 2.0f;
    float u = x / tilef, v = y / tilef;
    float xx = x + 24.0f, yy = y + 24.0f;
    int tx = wrap(static_cast<int>(std::floor(xx / tw)), 8), ty = wrap(static_cast<int>(std::floor(yy / tw)), 8);
    float lx = modf1(xx, tw), ly = modf1(yy, tw);
    float d = insetdist(lx, ly, tw, tw) - grout;
    float h = hashf(tx, ty, 8);
    colour glaze = ((tx + ty) & 1) ? rgb(56, 128, 140) : rgb(70, 146, 152);
    glaze = glaze * (0.88f + 0.2f * h);
    if (hashf(tx, ty, 9) < 0.12f) glaze = rgb(200, 196, 176) * (0.9f + 0.1f * h);  // a few cream tiles
    // a faint cloud in the glaze, and grime that darkens toward the floor of each tile
    glaze = glaze * (1.0f + 0.06f * n.fbm(u + h, v, 16, 16, 3));
    glaze = glaze * (1.0f - 0.12f * smoothstep(0.3f, 1.0f, 0.5f + 0.5f * n.fbm(u, v, 4, 4, 4)));
    colour groutc = rgb(120, 116, 104) * (0.8f + 0.25f * n.fbm(u, v, 128, 128, 2));
    surface s;
    float m = smoothstep(-0.7f, 0.7f, d);
    s.albedo = mixc(groutc, glaze, m);
    // a soft cushion: flat top, rounded border
    s.height = 3.0f * smoothstep(-0.5f, 6.0f, d);
    s.gloss = 0.55f * m;
    return s;
  };
}

// ---- 5: cast concrete panels ----
design concrete() {
  return [n = tilednoise(61)](float x, float y) {
    const float pw = 256;
    float u = x / tilef, v = y / tilef;
    float xx = x + 100.0f, yy = y + 90.0f;
    float lx = modf1(xx, pw), ly = modf1(yy, pw);
    float seam = insetdist(lx, ly, pw, pw) - 1.0f;
    float mott = 0.10f * n.fbm(u, v, 8, 8, 6);
    // water streaks running down the face
    float streak = 0.5f + 0.5f * n.fbm(u, v, 24, 2, 3);
    colour c = rgb(142, 139, 132) * (1.0f + mott) * (1.0f - 0.14f * smoothstep(0.5f, 0.9f, streak));
    // pores: small pits
    cellhit pore = cellular(u, v, 96, 91u);
    float pit = smoothstep(0.16f, 0.05f, pore.f1) * (hashf(pore.cellx, pore.celly, 3) < 0.35f ? 1.0f : 0.0f);
    // form-tie holes, four to a panel
    float hole = 1e9f;
    for (float hx : {64.0f, 192.0f})
      for (float hy : {64.0f, 192.0f}) hole = std::min(hole, std::hypot(lx - hx, ly - hy));
    surface s;
    s.albedo = c * (1.0f - 0.35f * pit);
    s.albedo = mixc(rgb(58, 56, 54), s.albedo, smoothstep(-0.6f, 0.6f, seam));
    float hm = smoothstep(6.5f, 5.5f, hole);
    s.albedo = mixc(s.albedo, rgb(48, 46, 44), hm);
    s.albedo = mixc(s.albedo, s.albedo * 0.8f, smoothstep(11.0f, 6.5f, hole) * (1.0f - hm));
    s.height = 1.5f * smoothstep(-0.5f, 2.0f, seam) - 1.2f * pit - 2.5f * hm + 1.2f * n.fbm(u, v, 16, 16, 4);
    s.gloss = 0.02f;
    return s;
  };
}

// ---- 6: hexagonal armour panels ----
design hexes() {
  return [n = tilednoise(71)](float x, float y) {
    // 7 columns and 8 rows of pointy-top hexagons over the tile, in units of
    // the hexagon's side: columns sqrt(3) apart, rows 1.5 apart
    const int cols = 7, rows = 8;
    const float s3 = std::sqrt(3.0f);
    float u = x / tilef, v = y / tilef;
    float hx = (x + 10.0f) / tilef * cols * s3, hy = (y + 30.0f) / tilef * rows * 1.5f;
    int r0 = static_cast<int>(std::floor(hy / 1.5f));
    float best = 1e9f, second = 1e9f;
    int bc = 0, br = 0;
    float bx = 0, by = 0, sx = 0, sy = 0;
    for (int r = r0 - 1; r <= r0 + 1; ++r) {
      float shift = wrap(r, 2) ? s3 * 0.5f : 0.0f;
      int c0 = static_cast<int>(std::floor((hx - shift) / s3));
      for (int c = c0 - 1; c <= c0 + 1; ++c) {
        float cx = c * s3 + shift + s3 * 0.5f, cy = r * 1.5f + 0.75f;
        float d = std::hypot(hx - cx, hy - cy);
        if (d < best) {
          second = best;
          sx = bx;
          sy = by;
          best = d;
          bx = cx;
          by = cy;
          bc = c;
          br = r;
        } else if (d < second) {
          second = d;
          sx = cx;
          sy = cy;
        }
      }
    }
    float apart = std::hypot(sx - bx, sy - by);
    // distance to the border with the nearest neighbour, in pixels (side ~ 42 px)
    float edge = (second * second - best * best) / (2.0f * apart) * 42.0f;
    int cid = wrap(bc, cols), rid = wrap(br, rows);
    float h = hashf(cid, rid, 12);
    colour plate = mixc(rgb(70, 80, 92), rgb(92, 100, 108), h) * (1.0f + 0.08f * n.fbm(u, v, 32, 32, 3));
    float centre = best * 42.0f;
    surface s;
    // some panels carry a vent of slots, some a bolt in the middle
    float detail = 0;
    if (h < 0.3f) {
      float ly = (hy - by) * 42.0f;
      float slot = std::fabs(modf1(ly + 3.0f, 7.0f) - 3.5f);
      detail = smoothstep(1.8f, 1.0f, slot) * smoothstep(20.0f, 17.0f, centre) * smoothstep(14.0f, 12.0f, std::fabs((hx - bx) * 42.0f));
    }
    float bolt = (h > 0.75f) ? smoothstep(5.5f, 4.5f, centre) : 0.0f;
    float m = smoothstep(1.0f, 2.5f, edge);
    s.albedo = mixc(rgb(150, 176, 170), plate, m);  // light seams
    s.albedo = mixc(s.albedo, rgb(36, 40, 46), detail);
    s.albedo = mixc(s.albedo, rgb(150, 156, 160), bolt);
    s.height = 3.0f * smoothstep(1.0f, 7.0f, edge) - 1.5f * detail + 2.0f * bolt;
    s.gloss = 0.25f * m;
    return s;
  };
}

// ---- 7: layered sandstone ----
design sandstone() {
  return [n = tilednoise(81)](float x, float y) {
    const int layers = 22;
    const float lh = tilef / layers;
    float u = x / tilef, v = y / tilef;
    float yy = y + 9.0f + 22.0f * n.fbm(u, v, 2, 2, 4) + 4.0f * n.fbm(u, v, 16, 16, 2);
    int layer = wrap(static_cast<int>(std::floor(yy / lh)), layers);
    float ly = modf1(yy, lh);
    float h = hashf(layer, 0, 14), hard = hashf(layer, 0, 15);
    static const colour palette[] = {rgb(196, 150, 98), rgb(178, 120, 76), rgb(206, 170, 120),
                                     rgb(160, 100, 64), rgb(188, 140, 90)};
    colour c = palette[static_cast<int>(h * 5) % 5];
    c = c * (1.0f + 0.10f * n.fbm(u + h, v, 32, 8, 4) + 0.05f * n.fbm(u, v, 128, 128, 1));
    // soft layers wear back at their borders, hard ones stand out
    float border = std::min(ly, lh - ly);
    float erosion = (1.0f - hard) * smoothstep(8.0f, 0.0f, border);
    cellhit pit = cellular(u, v, 40, 17u);
    float hole = smoothstep(0.22f, 0.12f, pit.f1) * (hashf(pit.cellx, pit.celly, 2) < 0.2f ? 1.0f : 0.0f);
    surface s;
    s.albedo = c * (1.0f - 0.25f * erosion) * (1.0f - 0.3f * hole);
    s.height = 3.0f * hard - 3.0f * erosion - 2.0f * hole + 1.5f * n.fbm(u, v, 16, 16, 4);
    s.gloss = 0.02f;
    return s;
  };
}

// ---- 8: corrugated iron, rusting ----
design corrugated() {
  return [n = tilednoise(91)](float x, float y) {
    float u = x / tilef, v = y / tilef;
    // 16 waves across the tile; sheets lap every 256 rows
    float wave = std::sin(2.0f * pi * (x + 8.0f) / 32.0f);
    float yy = modf1(y + 100.0f, 256.0f);
    float lap = std::min(yy, 256.0f - yy);
    float rustmask = 0.5f + 0.7f * n.fbm(u, v, 4, 4, 5) + 0.35f * n.fbm(u, v, 32, 3, 3);
    rustmask += 0.4f * smoothstep(24.0f, 0.0f, lap);  // rust runs from the laps
    float rust = smoothstep(0.55f, 0.85f, rustmask);
    colour zinc = rgb(146, 150, 150) * (1.0f + 0.06f * n.fbm(u, v, 64, 64, 2));
    colour rustc = mixc(rgb(136, 70, 34), rgb(92, 48, 28), clamp01(0.5f + n.fbm(u, v, 32, 32, 3)));
    // bolts along the lap on every second crest
    float bolt = 1e9f;
    float bx = modf1(x + 8.0f - 8.0f, 64.0f) - 32.0f;
    if (lap < 12.0f) bolt = std::hypot(bx, std::min(std::fabs(yy - 6.0f), std::fabs(yy - 250.0f)));
    surface s;
    s.albedo = mixc(zinc, rustc, rust);
    s.albedo = mixc(s.albedo, rgb(58, 50, 44), smoothstep(1.5f, 0.5f, lap));
    float bm = smoothstep(3.5f, 2.5f, bolt);
    s.albedo = mixc(s.albedo, rgb(120, 110, 100), bm);
    s.height = 4.0f * wave + 1.0f * smoothstep(2.0f, 0.0f, lap) + 1.5f * bm + 0.5f * rust * n.fbm(u, v, 64, 64, 2);
    s.gloss = 0.3f * (1.0f - rust);
    return s;
  };
}

// ---- 9: green marble slabs ----
design marble() {
  return [n = tilednoise(101)](float x, float y) {
    const float pw = 256;
    float u = x / tilef, v = y / tilef;
    float xx = x + 50.0f, yy = y + 70.0f;
    int px = wrap(static_cast<int>(std::floor(xx / pw)), 2), py = wrap(static_cast<int>(std::floor(yy / pw)), 2);
    float lx = modf1(xx, pw), ly = modf1(yy, pw);
    float d = insetdist(lx, ly, pw, pw) - 1.5f;
    // each slab is cut from another place of the stone
    float ou = hashf(px, py, 1), ov = hashf(px, py, 2);
    float su = u + ou, sv = v + ov;
    float warp = n.fbm(su, sv, 2, 2, 5);
    float vein = std::fabs(n.fbm(su + 0.3f * warp, sv - 0.2f * warp, 3, 3, 5));
    float thin = smoothstep(0.045f, 0.0f, vein);
    float haze = smoothstep(0.2f, 0.0f, vein);
    colour c = mixc(rgb(28, 72, 56), rgb(52, 98, 78), clamp01(0.5f + 0.8f * n.fbm(su, sv, 6, 6, 4)));
    c = mixc(c, rgb(120, 150, 130), haze * 0.35f);
    c = mixc(c, rgb(214, 222, 206), thin * 0.85f);
    surface s;
    float m = smoothstep(-0.6f, 0.6f, d);
    s.albedo = mixc(rgb(30, 36, 32), c, m);
    s.height = 2.0f * smoothstep(-0.5f, 2.5f, d);
    s.gloss = 0.6f * m;
    return s;
  };
}

// Lights the surface from the upper left: the normal comes from the height
// field's slope, a flat face keeps its albedo, and glossy ones get a highlight.
canvas render(const design& f) {
  canvas pic(tile, tile);
  const float lx = -0.45f, ly = -0.62f, lz = 0.64f;
  float hx = lx, hy = ly, hz = lz + 1.0f;
  float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  for (int y = 0; y < tile; ++y)
    for (int x = 0; x < tile; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      surface s = f(px, py);
      float sx = f(px + 1.0f, py).height - s.height;
      float sy = f(px, py + 1.0f).height - s.height;
      float nx = -sx, ny = -sy, nz = 1.0f;
      float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= nl;
      ny /= nl;
      nz /= nl;
      float lambert = std::max(0.0f, nx * lx + ny * ly + nz * lz) / lz;
      float light = 0.25f + 0.75f * std::min(1.6f, lambert);
      float spec = s.gloss * std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 40.0f);
      colour c = s.albedo * light + colour{spec, spec, spec};
      pic.set(x, y, {clamp01(c.r), clamp01(c.g), clamp01(c.b)}, 1.0f);
    }
  return pic;
}

}  // namespace

void makewall(const std::string& gamedir, int n) {
  static const std::function<design()> designs[10] = {brick, stone, planks, plates, tiles,
                                                      concrete, hexes, sandstone, corrugated, marble};
  const canvas pic = render(designs[n]());
  const std::string path = gamedir + "/images/walls/" + std::to_string(n) + ".jpg";
  // the darkest values are raised to lift and the rest scaled to fit; if the
  // compression still dips a channel under 8, a higher lift is tried
  for (int lift = 20; lift <= 60; lift += 10) {
    canvas lifted = pic;
    for (std::size_t i = 0; i < lifted.px.size(); ++i)
      if (i % 4 != 3) lifted.px[i] = lift / 255.0f + (1.0f - lift / 255.0f) * lifted.px[i];
    writejpeg(path, lifted, 90);
    if (jpegminimum(path) >= 8) return;
  }
  throw std::runtime_error(path + ": compression keeps dark pixels near black");
}

}  // namespace assetgen
