// IDCOpenGL: pens, hatch brushes, polylines (thin lines and wide-line triangle strips) and polygons
// (fans, or ear clipping for concave outlines), see idc_opengl.h.
//
// Wide lines: each point becomes two vertices of a triangle strip, offset half a width across the line
// along the bisector of its two segments (a mitre), or three pairs when the turn is sharp (sine of the
// half angle below 0.86), which bevels the outer corner. Open lines get pointed caps half a width
// beyond their ends. Integer arithmetic rounds as the software path does, so both agree to a pixel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/dib.h"
#include "graphics/idc_opengl.h"
#include "graphics/line_styles.h"

namespace {

// Pen styles that thin the width (soft pens) and that draw wider (masks).
constexpr int kEstiloFino75 = 1236;
constexpr int kEstiloFino25 = 1237;
constexpr int kEstiloAncho1 = 1240;
constexpr int kEstiloAncho3 = 1242;
// Styles 1-12 are patterned; widths above this always take the wide path.
constexpr int kMaxEstiloPatron = 12;
constexpr int kMaxAnchoFino = 6;
// A join whose half-angle sine is at least this gets a mitre, otherwise a bevel.
constexpr double kSenoInglete = 0.86;
// Side of a hatch bitmap.
constexpr int kLadoTrama = 32;

// Polygon vertices go to the driver as 16-bit integers; a polygon reaching beyond this is first cut to the
// square of this half side, which lies far outside any screen, so what shows is drawn as it is.
constexpr double kLado16 = 32000.0;

// One vertex of a polygon being cut: its point and its texture coordinate.
struct TVerticeCorte {
    double x, y, u, v;
};

// Sutherland-Hodgman against the square of half side kLado16: each side in turn keeps the vertices inside it
// and adds where an edge crosses it, with the texture coordinate taken along the edge.
std::vector<TVerticeCorte> CortaAlRango16(std::vector<TVerticeCorte> p) {
    // The result of each side is the input for the next, so after four passes what remains lies
    // inside all of them. An outline wholly beyond one side comes out empty, and the loop stops
    // there.
    for (int lado = 0; lado < 4 && !p.empty(); ++lado) {
        // Signed distance to the side being cut: zero on it, positive towards the centre. For side
        // 1, x = 30000 gives 2000 and x = 34000 gives -2000.
        auto distancia = [lado](const TVerticeCorte& a) {
            switch (lado) {
            case 0:
                return a.x + kLado16;
            case 1:
                return kLado16 - a.x;
            case 2:
                return a.y + kLado16;
            default:
                return kLado16 - a.y;
            }
        };
        std::vector<TVerticeCorte> q;
        for (size_t i = 0; i < p.size(); ++i) {
            const TVerticeCorte& a = p[i];
            // The modulo closes the outline: the last vertex is paired with the first.
            const TVerticeCorte& b = p[(i + 1) % p.size()];
            const double da = distancia(a), db = distancia(b);
            // A vertex exactly on the side counts as inside. If the next one is outside, the
            // crossing falls on the same point and it is added twice; PolygonTriangulated drops
            // such repeats after rounding.
            if (da >= 0) q.push_back(a);
            if ((da >= 0) != (db >= 0)) {
                // The two distances have different signs here, so the divisor cannot be zero. From
                // x = 30000 to 34000 against the right side, t = 2000 / 4000 = 0.5, which puts the
                // new vertex at x = 32000.
                const double t = da / (da - db);
                q.push_back(
                    {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)});
            }
        }
        p = std::move(q);
    }
    return p;
}

// Sign of the cross product of edges a-b and b-c, for vertices stored as x, y, z triples. (0,0),
// (10,0), (10,10) gives 100 and so true; three points in a line give 0 and so false. The
// triangulation takes true as a reflex corner, which holds because PolygonTriangulated settles the
// direction of the outline first.
bool IzquierdaGira(const int16_t* p, int a, int b, int c) {
    // Differences of 16-bit coordinates reach 65535 and their products overflow 32 bits, hence the
    // 64-bit values.
    int64_t ax = p[a * 3], ay = p[a * 3 + 1], bx = p[b * 3], by = p[b * 3 + 1], cx = p[c * 3], cy = p[c * 3 + 1];
    return (bx - ax) * (cy - by) - (by - ay) * (cx - bx) > 0;
}

// Largest integer whose square does not exceed v, and 0 for zero or negative input. The square
// root in double precision can land one off for large v, so the two loops correct it downwards and
// then upwards.
int64_t RaizEntera(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// Length of (dx, dy) as an integer square root; |dx| + |dy| when the square would overflow.
int64_t LongitudEntera(int64_t dx, int64_t dy) {
    // With both components below 2^31 the sum of the squares stays below 2^63. Results are rounded
    // down: (3, 4) gives 5 and (1, 1) gives 1.
    const int64_t lim = int64_t(1) << 31;
    if (std::llabs(dx) >= lim || std::llabs(dy) >= lim) return std::llabs(dx) + std::llabs(dy);
    return RaizEntera(dx * dx + dy * dy);
}

// Unit vector along (x, y). A zero vector stays zero instead of dividing by zero, so callers must
// expect a result without direction.
vector2D Unidad(double x, double y) {
    double l = std::sqrt(x * x + y * y);
    return l > 0 ? vector2D(x / l, y / l) : vector2D(0, 0);
}

} // namespace

// The triangle strip BuildWideLine makes and WideLine draws. Each vertex has two floats in xy and
// one distance along the line in largo, which is why largo gives the vertex count. rgba has four
// bytes per vertex, or is empty when the caller gave no colours per point.
struct IDCOpenGL::TTiraAncha {
    std::vector<float> xy;
    std::vector<uint8_t> rgba;
    std::vector<float> largo;
    bool cerrada = false;
    int Vertices() const { return int(largo.size()); }
};

// ---- Pens and brushes -----------------------------------------------------------------------------------

void IDCOpenGL::SetPen(TColorIG color, int width, int style, TDibIG* pattern, TColorIG second) {
    // Stores the pen for the lines that follow. The pattern is kept as a bare pointer, so the
    // bitmap must outlive its use by Polyline.
    penStyle = style;
    penColor = color;
    penPattern = pattern;
    // A two-colour pen needs a 32-bit grey pattern and a second colour other than the 0xFFFFFFFF
    // marker. It is drawn from a recoloured private copy, so the caller's bitmap stays as it was.
    if (second.col != 0xFFFFFFFFu && pattern && style != 0 && pattern->Bits_Per_Pixel() == 32 &&
        pattern->EsSoloGrises()) {
        // The copy is remade when the pattern's address or either colour differs from the last
        // time; the pixels themselves are not compared.
        if (!cachePattern || cachePatternSource != pattern || cacheColor.col != color.col ||
            cacheSecond.col != second.col) {
            if (!cachePattern) cachePattern = std::make_unique<TDibIG>();
            if (cachePattern->Asigna(*pattern)) {
                cachePattern->SustituyeColoresBN(second, color);
                cachePattern->nombre = "dibStyle_ST2";
                cachePatternSource = pattern;
                cacheColor = color;
                cacheSecond = second;
            } else {
                // With the source cleared, the test below fails and the pen falls back on the
                // caller's own pattern. The next SetPen tries the copy again.
                cachePatternSource = nullptr;
            }
        }
        if (cachePatternSource == pattern) penPattern = cachePattern.get();
    }
    // Above 9 the width is scaled and truncated, so 12 becomes 9 or 3. Up to 9 a fixed 3 or 4 is
    // taken off, so 8 becomes 5 or 4, and the floor of 1 keeps narrow pens from vanishing.
    if (style == kEstiloFino75 || style == kEstiloFino25) {
        if (width > 9)
            width = int(width * (style == kEstiloFino75 ? 0.75 : 0.25));
        else
            width = std::max(1, width - (style == kEstiloFino75 ? 3 : 4));
    }
    // A hatch left on by SetBrushPattern would otherwise still be textured onto the lines.
    EndBrushPattern();
    SetColor(&color);
    SetLineWidth(float(width));
}

// Makes sure the 32 x 32 mask of a hatch exists. The cache goes by the low three bits of the hatch
// number, and the pattern bytes are read just when the slot is built, so one number must keep
// coming with the same bytes.
bool IDCOpenGL::HatchBitmap(int hatch, const uint8_t* pattern) {
    std::unique_ptr<TDibIG>& h = hatches[hatch & 7];
    if (h && h->GetBits()) return true;
    h = std::make_unique<TDibIG>();
    // Top-down rows: row y repeats pattern byte y mod 8, leftmost pixel in the byte's high bit. Set bits
    // let the destination through (mask 255), clear bits are painted in the brush colour.
    if (!h->Crea(kLadoTrama, -kLadoTrama, 8, 0, nullptr, false)) return false;
    // With pattern byte 0x80 in row 0, pixels 0, 8, 16 and 24 of rows 0, 8, 16 and 24 become 255
    // and the rest of those rows 0.
    for (int y = 0; y < kLadoTrama; ++y)
        for (int x = 0; x < kLadoTrama; ++x)
            h->SetPixel(x, y, uint32_t((pattern[y % 8] >> (7 - x % 8)) & 1 ? 255 : 0));
    // The flag makes the upload use the 8-bit pixels as alpha, and makes BindTexture choose the
    // blend in which 255 keeps what is already drawn.
    h->mask = true;
    return true;
}

// Turns a hatch on, or off when pattern is null. If the bitmap or its texture cannot be made, it
// returns with brushPatternActive unchanged. Once on, the texture stays bound until
// EndBrushPattern, SetPen or a call without a pattern.
void IDCOpenGL::SetBrushPattern(const TColorIG* color, const uint8_t* pattern, int hatch) {
    SetColor(color);
    if (!pattern) {
        if (brushPatternActive) {
            DisableTextureAndBlend();
            brushPatternActive = false;
        }
        return;
    }
    if (!HatchBitmap(hatch, pattern)) return;
    SetTextureScale(kLadoTrama, kLadoTrama);
    if (!BindTexture(*hatches[hatch & 7], false, true)) return;
    // Hatch coordinates run in pixels from the polygon's corner and go well past 32, so the
    // texture has to repeat.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // BindTexture sets the current colour to white when it binds a mask, so the brush colour has
    // to be set again after it. Alpha 255 leaves the mask values unscaled.
    if (color) {
        TColorIG c = *color;
        c.SetAlpha(255);
        SetColor(&c);
    }
    brushPatternActive = true;
}

void IDCOpenGL::EndBrushPattern() {
    if (!brushPatternActive) return;
    DisableTextureAndBlend();
    brushPatternActive = false;
}

// ---- Polylines ------------------------------------------------------------------------------------------

void IDCOpenGL::Polyline(const TPointIG* pts, int n, const TColorIG* colours, bool) {
    if (!pts || n < 2) return;
    int width = lineWidth;
    // The product is truncated: 10 becomes 13, 5 becomes 6 and 3 stays 3.
    if (penStyle >= kEstiloAncho1 && penStyle <= kEstiloAncho3) width = int(width * 1.3);
    TDibIG* pattern = penPattern;
    if (!pattern && penStyle > 0) pattern = TStandardIDCStyles::GetInstance().GetStyleBitmap(penStyle, width);
    // A pen alpha of 0 is taken as opaque, so a colour without alpha still draws.
    int alpha = penColor.Alpha() == 0 ? 255 : penColor.Alpha();
    bool unaDim = false, ancha = false, patronado = false;
    if (pattern) {
        patronado = true;
        // A single row of texels varies just along the line, so a thin line can carry it. A
        // pattern with more rows, or one column wide, also varies across and needs the wide strip.
        if (pattern->Width() > 1 && pattern->AHeight() == 1)
            unaDim = true;
        else
            ancha = true;
    } else {
        if (penStyle >= 1 && penStyle <= kMaxEstiloPatron) patronado = true;
        if (penStyle >= kEstiloAncho1 && penStyle <= kEstiloAncho3) ancha = true;
    }
    if (width > kMaxAnchoFino || ancha) {
        WideLine(pts, n, colours, pattern, alpha, width);
        return;
    }
    std::vector<float> xy(size_t(n) * 2);
    std::vector<float> tex;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < n; ++i) {
        // Half a pixel moves each point from the pixel's corner to its centre, so the rasteriser
        // does not have to decide on an edge.
        xy[size_t(i) * 2] = float(pts[i].x) + 0.5f;
        xy[size_t(i) * 2 + 1] = float(pts[i].y) + 0.5f;
    }
    // If the texture cannot be made, the line is still drawn, without pattern, in the current
    // colour.
    if (unaDim && BindTexture(*pattern, false, true)) {
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        SetTextureFilter(false);
        TColorIG c = penColor;
        c.SetAlpha(255);
        SetColor(&c);
        tex.resize(size_t(n) * 2);
        // The distance runs on from point to point, so the pattern does not start again at each
        // corner. Points (0,0), (3,4), (3,14) get 0, 5 and 15; the 0.5 is the middle of the single
        // row.
        int64_t acum = 0;
        for (int i = 0; i < n; ++i) {
            if (i > 0) acum += LongitudEntera(int64_t(pts[i].x) - pts[i - 1].x, int64_t(pts[i].y) - pts[i - 1].y);
            tex[size_t(i) * 2] = float(acum);
            tex[size_t(i) * 2 + 1] = 0.5f;
        }
        // Each texel covers as many pixels as the line is wide: a pattern 16 texels long on a line
        // of width 2 repeats every 32 pixels.
        SetTextureMatrixScale(double(pattern->Width()) * width, 1);
    } else {
        unaDim = false;
    }
    if (colours) {
        rgba.resize(size_t(n) * 4);
        for (int i = 0; i < n; ++i) {
            rgba[size_t(i) * 4] = uint8_t(colours[i].Red());
            rgba[size_t(i) * 4 + 1] = uint8_t(colours[i].Green());
            rgba[size_t(i) * 4 + 2] = uint8_t(colours[i].Blue());
            rgba[size_t(i) * 4 + 3] = uint8_t(alpha);
        }
    }
    // A pattern needs blending even with an opaque pen, because its gaps come from the texture's
    // alpha.
    SetBlend(alpha < 255 || patronado);
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(2, GL_FLOAT, 0, xy.data());
    if (colours) {
        gl->glEnableClientState(GL_COLOR_ARRAY);
        gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba.data());
    }
    if (unaDim) {
        gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl->glTexCoordPointer(2, GL_FLOAT, 0, tex.data());
    }
    gl->glDrawArrays(GL_LINE_STRIP, 0, n);
    // The arrays point into vectors that die on return, so they must be off before any later draw
    // call.
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glDisableClientState(GL_COLOR_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (patronado) {
        SetBlend(false);
        DisableTextureAndBlend();
        SetColor(&penColor);
    } else if (alpha < 255) {
        SetBlend(false);
    }
}

// Turns a polyline into the vertices of one triangle strip. The order is one vertex at the start,
// then for each point one pair (mitre) or three pairs (bevel), then a tip if the line is open. In
// each pair the first vertex lies on the same side of the line throughout; WideLine derives the
// texture coordinate from that. Returns false when fewer than two distinct points remain.
bool IDCOpenGL::BuildWideLine(const TPointIG* pts0, int n0, int width, const TColorIG* colours0, int alpha,
                              TTiraAncha& out) {
    if (n0 < 2 || width < 1) return false;
    // Points too close to the last kept one add nothing but noise to the joins.
    std::vector<TPointIG> pts;
    std::vector<TColorIG> cols;
    pts.reserve(size_t(n0));
    // At width 40, points nearer than 10 to the last kept one are dropped; below width 16 just
    // exact repeats are. Measuring from the last kept point lets a run of tiny steps still produce
    // a point once it adds up.
    const int64_t minimo = width >= 16 ? width / 4 : 1;
    for (int i = 0; i < n0; ++i) {
        if (!pts.empty()) {
            int64_t d = LongitudEntera(int64_t(pts0[i].x) - pts.back().x, int64_t(pts0[i].y) - pts.back().y);
            if (d < minimo) continue;
        }
        pts.push_back(pts0[i]);
        if (colours0) cols.push_back(colours0[i]);
    }
    const int n = int(pts.size());
    if (n < 2) return false;
    // Closed means that first and last kept point coincide. Neighbouring kept points differ, so n
    // is at least 3 here and the accesses to pts[1] and pts[n - 2] below are valid.
    out.cerrada = pts[0].x == pts[size_t(n) - 1].x && pts[0].y == pts[size_t(n) - 1].y;
    out.xy.clear();
    out.rgba.clear();
    out.largo.clear();
    // Worst case: six vertices for each point and two for the tips, at two floats a vertex.
    out.xy.reserve(size_t(n) * 12 + 4);
    out.largo.reserve(size_t(n) * 6 + 2);
    const double hw = width / 2.0;
    double largo = 0;
    auto color = [&](int i) {
        TColorIG c = colours0 ? cols[size_t(i)] : penColor;
        c.SetAlpha(alpha);
        return c;
    };
    // The single place that adds vertices, which keeps xy, rgba and largo in step.
    auto pon = [&](double x, double y, TColorIG c, double l) {
        out.xy.push_back(float(x));
        out.xy.push_back(float(y));
        if (colours0) {
            out.rgba.push_back(uint8_t(c.Red()));
            out.rgba.push_back(uint8_t(c.Green()));
            out.rgba.push_back(uint8_t(c.Blue()));
            out.rgba.push_back(uint8_t(c.Alpha()));
        }
        out.largo.push_back(float(l));
    };
    // Half a width along the segment, for the tip of a cap. The whole width is rounded first and
    // then shifted, and the shift rounds down: width 5 gives 2 to the right but -3 to the left.
    auto cap = [&](int64_t dx, int64_t dy, int64_t len, int64_t& ox, int64_t& oy) {
        ox = oy = 0;
        if (len <= 0) return;
        ox = int64_t(std::lround(double(dx) * width / double(len))) >> 1;
        oy = int64_t(std::lround(double(dy) * width / double(len))) >> 1;
    };
    // Declared outside the loop because the last segment's offset is needed afterwards for the
    // closing tip.
    int64_t ox = 0, oy = 0;
    for (int i = 0; i < n; ++i) {
        const TPointIG& p = pts[size_t(i)];
        // Directions into and out of the point. At the ends of an open line the one segment serves
        // as both, which gives a square cut; a closed line takes the neighbour from the other end,
        // so its first and last joins are equal and meet.
        int64_t inx, iny, outx, outy;
        if (i > 0) {
            inx = int64_t(p.x) - pts[size_t(i) - 1].x;
            iny = int64_t(p.y) - pts[size_t(i) - 1].y;
        } else if (out.cerrada) {
            inx = int64_t(p.x) - pts[size_t(n) - 2].x;
            iny = int64_t(p.y) - pts[size_t(n) - 2].y;
        } else {
            inx = int64_t(pts[1].x) - p.x;
            iny = int64_t(pts[1].y) - p.y;
        }
        if (i < n - 1) {
            outx = int64_t(pts[size_t(i) + 1].x) - p.x;
            outy = int64_t(pts[size_t(i) + 1].y) - p.y;
        } else if (out.cerrada) {
            outx = int64_t(pts[1].x) - p.x;
            outy = int64_t(pts[1].y) - p.y;
        } else {
            outx = inx;
            outy = iny;
        }
        int64_t seg = LongitudEntera(inx, iny);
        if (i > 0) largo += double(seg);
        TColorIG c = color(i);
        cap(inx, iny, seg, ox, oy);
        // A single vertex first puts the pairs at odd and even positions alike for open and closed
        // lines. An open line from (10,20) to the right with width 4 gets its tip at (8,20).
        if (i == 0) {
            if (out.cerrada)
                pon(p.x, p.y, c, largo);
            else
                pon(double(p.x - ox), double(p.y - oy), c, largo);
        }
        // a points back along the line and b forward, both away from the point, so their bisector
        // e points into the turn. s is the signed sine of half the angle between them, and its
        // sign tells which way the line turns.
        vector2D a = Unidad(double(-inx), double(-iny));
        vector2D b = Unidad(double(outx), double(outy));
        vector2D e = Unidad(a.x + b.x, a.y + b.y);
        // On a straight run a and b cancel out, so the perpendicular is used. Going right with
        // width 4, e = (0,1), s = -1, m = -2, and the pair lies 2 pixels below and 2 above the
        // point.
        if (std::hypot(a.x + b.x, a.y + b.y) < 1e-9) e = vector2D(a.y, -a.x);
        double s = a.x * e.y - a.y * e.x;
        double m = 0;
        vector2D J = e;
        if (std::fabs(s) > 0.0001) {
            // Distance along the bisector at which the two edges of the line meet. It grows
            // without bound as the turn sharpens, so it is held to the length of the incoming
            // segment. When the line doubles back on itself s is about 0 and m stays 0.
            m = hw / s;
            if (std::fabs(m) > double(seg) && seg > 0) m = m < 0 ? -double(seg) : double(seg);
            J = vector2D(e.x * m, e.y * m);
        }
        if (std::fabs(s) >= kSenoInglete) {
            pon(p.x - J.x, p.y - J.y, c, largo);
            pon(p.x + J.x, p.y + J.y, c, largo);
        } else {
            const vector2D nin(a.y * hw, -a.x * hw), nout(b.y * hw, -b.x * hw), B(e.x * hw, e.y * hw);
            // The sign of m tells which side the inner corner is on. It takes the second place of
            // each pair here and the first place below, so the sides of the strip do not swap.
            if (m > 0) {
                const double ix = std::trunc(p.x + J.x), iy = std::trunc(p.y + J.y);
                pon(ix + 2 * nin.x, iy + 2 * nin.y, c, largo);
                pon(ix, iy, c, largo);
                pon(p.x - B.x, p.y - B.y, c, largo + hw);
                pon(ix, iy, c, largo + hw);
                pon(ix - 2 * nout.x, iy - 2 * nout.y, c, largo + width);
                pon(p.x + J.x, p.y + J.y, c, largo + width);
            } else {
                // Width 4, going right and then down at (50,50): the inner corner is near (48,52),
                // repeated in all three pairs, and the outer side runs through (48,48), about
                // (51.4,48.6) and (52,52).
                const double ix = std::trunc(p.x - J.x), iy = std::trunc(p.y - J.y);
                pon(ix, iy, c, largo);
                pon(ix - 2 * nin.x, iy - 2 * nin.y, c, largo);
                pon(ix, iy, c, largo + hw);
                // The bisector points inward at either turn, so the outer corner is P - B here too.
                pon(p.x - B.x, p.y - B.y, c, largo + hw);
                pon(ix, iy, c, largo + width);
                pon(ix + 2 * nout.x, iy + 2 * nout.y, c, largo + width);
            }
            largo += 3 * hw;
        }
    }
    // The closing tip lies half a width beyond the last point, along the last segment. A closed
    // line needs none, as its last join repeats the first.
    if (!out.cerrada) {
        const TPointIG& p = pts[size_t(n) - 1];
        pon(double(p.x + ox), double(p.y + oy), color(n - 1), largo);
    }
    return true;
}

// Draws a line as a textured or plain triangle strip. If a pattern cannot be bound, the strip is
// still drawn without texture. Blending, texture and pen colour are put back even when
// BuildWideLine gives nothing.
void IDCOpenGL::WideLine(const TPointIG* pts, int n, const TColorIG* colours, TDibIG* pattern, int alpha, int width) {
    bool conPatron = false;
    if (pattern) {
        SetBlend(true);
        conPatron = BindTexture(*pattern, false, true);
        if (conPatron) {
            // A mask holds just coverage and takes the pen's colour. A coloured pattern is drawn
            // with white, which leaves its own colours as they are.
            TColorIG c = pattern->mask ? penColor : TColorIG(255, 255, 255);
            c.SetAlpha(255);
            SetColor(&c);
            if (pattern->Width() > 1) {
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            }
        }
        // With a pattern, transparency comes from the texture alone. The raised width has to be
        // set before the strip is built, since the texture scale below uses the same value.
        alpha = 255;
        width = std::max(width, 2);
    } else {
        SetBlend(alpha < 255);
        if (alpha < 255) {
            TColorIG c = penColor;
            c.SetAlpha(alpha);
            SetColor(&c);
        }
    }
    TTiraAncha tira;
    if (BuildWideLine(pts, n, width, colours, alpha, tira)) {
        std::vector<float> tex;
        const int nv = tira.Vertices();
        if (conPatron) {
            tex.resize(size_t(nv) * 2);
            for (int i = 0; i < nv; ++i) {
                // Across the line the coordinate is 0 on one side, 2 on the other and 1 in the
                // middle. The single first vertex makes odd positions one side and even ones the
                // other; that vertex and the tip of an open line lie on the centre line.
                float across = (i % 2) ? 2.0f : 0.0f;
                if (i == 0 || (!tira.cerrada && i == nv - 1)) across = 1.0f;
                tex[size_t(i) * 2] = tira.largo[size_t(i)];
                tex[size_t(i) * 2 + 1] = across;
            }
            int ph = std::max(1, pattern->AHeight());
            // Keeps the pattern's proportions: its height is fitted to the line's width and its
            // length grows alike. A 32 x 8 pattern on a line of width 16 repeats every 64 pixels.
            // The 2 matches the range of the coordinate across.
            SetTextureMatrixScale(double(pattern->Width()) * (double(width) / ph), 2);
            SetTextureFilter(false);
        }
        gl->glEnableClientState(GL_VERTEX_ARRAY);
        gl->glVertexPointer(2, GL_FLOAT, 0, tira.xy.data());
        if (colours) {
            gl->glEnableClientState(GL_COLOR_ARRAY);
            gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, tira.rgba.data());
        }
        if (conPatron) {
            gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl->glTexCoordPointer(2, GL_FLOAT, 0, tex.data());
        }
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, nv);
    }
    if (pattern) {
        SetBlend(false);
        DisableTextureAndBlend();
        SetColor(&penColor);
    } else if (alpha < 255) {
        SetBlend(false);
        SetColor(&penColor);
    }
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glDisableClientState(GL_COLOR_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// ---- Polygons -------------------------------------------------------------------------------------------

void IDCOpenGL::DrawTriangle(const int16_t* p, int a, int b, int c, const void* tex, GLenum texType) {
    const int16_t v[9] = {p[a * 3], p[a * 3 + 1], 0, p[b * 3], p[b * 3 + 1], 0, p[c * 3], p[c * 3 + 1], 0};
    if (!tex) {
        DrawTexturedArray(v, GL_SHORT, nullptr, 0, GL_TRIANGLES, 3);
        return;
    }
    if (texType == GL_FLOAT) {
        const float* t = static_cast<const float*>(tex);
        const float tt[6] = {t[a * 2], t[a * 2 + 1], t[b * 2], t[b * 2 + 1], t[c * 2], t[c * 2 + 1]};
        DrawTexturedArray(v, GL_SHORT, tt, GL_FLOAT, GL_TRIANGLES, 3);
    } else {
        const int16_t* t = static_cast<const int16_t*>(tex);
        const int16_t tt[6] = {t[a * 2], t[a * 2 + 1], t[b * 2], t[b * 2 + 1], t[c * 2], t[c * 2 + 1]};
        DrawTexturedArray(v, GL_SHORT, tt, GL_SHORT, GL_TRIANGLES, 3);
    }
}

// Draws the outline and returns 0 if a fan from vertex 0 is enough, 1 if not. Convex corners must
// not be left turns by IzquierdaGira, so the caller has to deliver the outline in that direction.
int IDCOpenGL::TriangulateAndDraw(const int16_t* p, int n, const void* tex, GLenum texType) {
    if (n <= 3) {
        DrawTexturedArray(p, GL_SHORT, tex, texType, GL_TRIANGLE_FAN, n);
        return 0;
    }
    if (n == 4) {
        // A reflex corner at 1 or 3 calls for the diagonal 1-3. A fan from 0 would use 0-2, which
        // runs outside the shape.
        if (IzquierdaGira(p, 0, 1, 2) || IzquierdaGira(p, 2, 3, 0)) {
            DrawTriangle(p, 0, 1, 3, tex, texType);
            DrawTriangle(p, 1, 2, 3, tex, texType);
            return 1;
        }
        // Corner 0 is not tested: if it is the reflex one, the fan already splits along 0-2, which
        // is the right diagonal.
        if (!IzquierdaGira(p, 1, 2, 3)) {
            DrawTexturedArray(p, GL_SHORT, tex, texType, GL_TRIANGLE_FAN, 4);
            return 0;
        }
        DrawTriangle(p, 0, 2, 3, tex, texType);
        DrawTriangle(p, 0, 1, 2, tex, texType);
        return 1;
    }
    // Ear clipping with a bounded walk: a self-crossing outline may have no ear left to find.
    std::vector<uint8_t> quitado(size_t(n), 0);
    int quedan = n, result = 0;
    // Next vertex still in the outline, wrapping round at n. Clipped vertices are just marked, so
    // indices keep matching the points and texture coordinates.
    auto siguiente = [&](int i) {
        for (int k = 1; k <= n; ++k) {
            int j = (i + k) % n;
            if (!quitado[size_t(j)]) return j;
        }
        return i;
    };
    auto mismo = [&](int a, int b) { return p[a * 3] == p[b * 3] && p[a * 3 + 1] == p[b * 3 + 1]; };
    int f = 0;
    int64_t movimientos = 0;
    // Each rejected corner counts as one move and each ear shortens the outline, so the loop must
    // end. If the moves run out, what is left of the outline is not drawn.
    const int64_t maxMov = int64_t(8) * n;
    while (quedan >= 3 && movimientos < maxMov) {
        int m = siguiente(f), l = siguiente(m);
        if (quedan == 3) {
            DrawTriangle(p, f, m, l, tex, texType);
            break;
        }
        bool oreja = true;
        // The candidate ear is m between its neighbours f and l. A reflex m cannot be one; a
        // straight m passes and is clipped as an empty triangle.
        if (IzquierdaGira(p, f, m, l)) {
            oreja = false;
        } else {
            for (int v = siguiente(l); v != f; v = siguiente(v)) {
                // A remaining vertex in or on the triangle blocks the ear, unless it coincides
                // with one of the corners. Such repeats occur where an outline touches itself, and
                // would otherwise block valid ears.
                if (!IzquierdaGira(p, f, m, v) && !IzquierdaGira(p, m, l, v) && !IzquierdaGira(p, l, f, v) &&
                    !mismo(v, f) && !mismo(v, m) && !mismo(v, l)) {
                    oreja = false;
                    break;
                }
            }
        }
        if (oreja) {
            DrawTriangle(p, f, m, l, tex, texType);
            quitado[size_t(m)] = 1;
            --quedan;
        } else {
            // The result stays 0 just when no corner was rejected. Then f stayed at vertex 0 and
            // the triangles drawn were exactly those of the fan.
            result = 1;
            f = siguiente(f);
            ++movimientos;
        }
    }
    return result;
}

// Brings the outline into one direction and the 16-bit range, then draws it. In flags, bits 2-3
// give the direction (0 unknown, 8 to be reversed) and bits 0-1 remember the outcome: 1 for a fan,
// 2 for triangulation. A caller who changes the points must clear bits 0-1, or a concave shape may
// be drawn as a fan.
void IDCOpenGL::PolygonTriangulated(const TPointIG* pts, int n, const void* texCoords, int texType, uint8_t* flags) {
    if (!pts || n < 1) return;
    const uint8_t f = flags ? *flags : 0;
    bool alReves = (f & 0x0C) == 8;
    if ((f & 0x0C) == 0) {
        // Winding not given: ear clipping needs the corners of a convex outline to be right turns, so an
        // outline whose area runs the other way is walked backwards.
        int64_t area2 = 0;
        // Twice the signed area. The square (0,0), (10,0), (10,10), (0,10) gives 200 and is walked
        // backwards.
        for (int i = 0; i < n; ++i) {
            const TPointIG& a = pts[i];
            const TPointIG& b = pts[(i + 1) % n];
            area2 += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
        }
        alReves = area2 > 0;
    }
    GLenum tipo = texType == GL_FLOAT ? GL_FLOAT : GL_SHORT;
    // A brush pattern without texture coordinates of the caller's is laid from the outline's top-left corner.
    const bool patron = brushPatternActive && !texCoords;
    // The vertices in drawing order with their texture coordinates, cut to the 16-bit range when they leave it
    // (a ground area of the 3D view reaches far below the screen under the camera).
    std::vector<TVerticeCorte> vertices(static_cast<size_t>(n));
    bool fuera = false;
    for (int k = 0; k < n; ++k) {
        const int i = alReves ? n - 1 - k : k;
        TVerticeCorte& w = vertices[size_t(k)];
        w = {double(pts[i].x), double(pts[i].y), 0.0, 0.0};
        if (texCoords && tipo == GL_FLOAT) {
            w.u = static_cast<const float*>(texCoords)[i * 2];
            w.v = static_cast<const float*>(texCoords)[i * 2 + 1];
        } else if (texCoords) {
            w.u = static_cast<const int16_t*>(texCoords)[i * 2];
            w.v = static_cast<const int16_t*>(texCoords)[i * 2 + 1];
        }
        fuera = fuera || std::fabs(w.x) > kLado16 || std::fabs(w.y) > kLado16;
    }
    if (fuera) vertices = CortaAlRango16(std::move(vertices));
    // Measured after the cut, so the hatch starts at the corner of what remains of the outline.
    if (patron && !vertices.empty()) {
        double minx = vertices[0].x, miny = vertices[0].y;
        for (const TVerticeCorte& w : vertices) {
            minx = std::min(minx, w.x);
            miny = std::min(miny, w.y);
        }
        for (TVerticeCorte& w : vertices) {
            w.u = w.x - minx;
            w.v = w.y - miny;
        }
        tipo = GL_SHORT;
    }
    const bool con_tc = texCoords || patron;
    std::vector<int16_t> v;
    std::vector<float> tf;
    std::vector<int16_t> ts;
    v.reserve(vertices.size() * 3);
    int m = 0;
    for (const TVerticeCorte& w : vertices) {
        const int16_t x = int16_t(std::lround(w.x)), y = int16_t(std::lround(w.y));
        // Rounding and cutting can leave neighbouring vertices on the same pixel; the repeat is
        // skipped together with its texture coordinate, so the arrays stay parallel.
        if (m > 0 && v[size_t(m - 1) * 3] == x && v[size_t(m - 1) * 3 + 1] == y) continue;
        v.push_back(x);
        v.push_back(y);
        v.push_back(0);
        if (con_tc) {
            if (tipo == GL_FLOAT) {
                tf.push_back(float(w.u));
                tf.push_back(float(w.v));
            } else {
                ts.push_back(int16_t(std::lround(w.u)));
                ts.push_back(int16_t(std::lround(w.v)));
            }
        }
        ++m;
    }
    // Nothing remains when the whole outline lay outside the square.
    if (m < 1) return;
    const void* tc = !con_tc ? nullptr : (tipo == GL_FLOAT ? static_cast<const void*>(tf.data()) : ts.data());
    gl->glDisableClientState(GL_COLOR_ARRAY);
    // An outline already known to be a fan skips the tests. Otherwise the result goes into bits
    // 0-1 and the other bits are kept.
    if ((f & 3) == 1) {
        DrawTexturedArray(v.data(), GL_SHORT, tc, tipo, GL_TRIANGLE_FAN, m);
    } else {
        int r = TriangulateAndDraw(v.data(), m, tc, tipo);
        if (flags) *flags = uint8_t((*flags & ~3u) | uint8_t(r + 1));
    }
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
