// The compass control (see compass.h): its three forms and its paced repaint.
//
// Angles: the heading h turns the rose by a = -h (radians, screen y downwards), brought into -pi ... pi once
// so that the tape shifts the short way round (350 degrees shifts it by +10 columns, not by -350).
#include "app/elements/compass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/elements/gadget_drawing.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "model/fields/field_ids.h"

using gadgets::DrawPart;
using gadgets::DrawRotated;

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;
constexpr int kTamanyoLetra = 18;
// Letters of a small rose: the font made this much smaller and the radius this much larger.
constexpr int kRadioPequenyo = 25, kMenosLetra = 6, kMasRadio = 4;
// The arrow of a vector image takes this part of the rose.
constexpr float kFlechaVectorial = 0.9f;
// Target directions below this mean "no target".
constexpr double kSinDestino = -360.0;
constexpr uint32_t kBlanco = 0xFFFFFF, kRojo = 0x0000FF; // Windows byte order

// One turn is added or taken off at most, so the input has to lie within three half turns either
// way. Paint's fmod keeps it inside one full turn: heading 350 arrives as -350 degrees and leaves
// as +10.
float EnRango(float a) {
    if (a > kPiF) a -= 2 * kPiF;
    if (a < -kPiF) a += 2 * kPiF;
    return a;
}

} // namespace

TUserControlCompass::TUserControlCompass(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolCompass") {
    font.size = font.sizeNumber = kTamanyoLetra;
    font.bold = true;
    timerInterval = kIntervalo;
}

bool TUserControlCompass::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                               const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // The element's own resource context comes first and the engine's cache is the fallback. With
    // neither, the bitmaps stay null and Paint draws none of the three forms.
    TPDAUIEngineResourceCache* cache = ResourceContext();
    if (!cache && engine) cache = &engine->resources;
    if (cache) {
        image = "commonCompas";
        imageBitmap = cache->GetBitmap("commonCompas");
        tapeBackground = cache->GetBitmap("commonCompas2Background");
        tapeMarker = cache->GetBitmap("commonCompas2Foreground");
        tapeOverlay = cache->GetBitmap("commonCompas2Foreground2");
        arrow = cache->GetBitmap("commonCompasArrow1");
        dialFace = cache->GetBitmap("commonCompas3Background");
        dialNeedle = cache->GetBitmap("commonCompas3Foreground");
    }
    // The base Load runs after the constructor set the interval, so a zero found here gets the
    // default again before the timer starts. OnTimer also multiplies by this value to measure
    // elapsed time.
    if (timerInterval == 0) timerInterval = kIntervalo;
    StartTimer();
    return true;
}

double TUserControlCompass::Heading() {
    TValCampo v;
    app.ReadGlobalField(CAMPO_RUMBO_GPS_2, v);
    return gadgets::Finite(v.valor);
}

void TUserControlCompass::OnTimer(uint32_t, uint32_t) {
    // Leaving before the tick is counted keeps lastHeading as it was, so a turn made while another
    // page is on top is noticed on the first tick after the return.
    if (!engine || !GetPage() || engine->TopPage() != GetPage()) return;
    const int heading = gadgets::ToInt(Heading());
    ++ticksSincePaint;
    // Subtracting in 64 bits keeps two extreme int headings from overflowing.
    const int64_t turn = std::llabs(int64_t(heading) - int64_t(lastHeading));
    // At 50 ms a steady heading repaints on the 16th tick, since 15 * 50 = 750 is not above the
    // limit and 800 is. Only Paint clears the counter, so the request repeats each tick until the
    // painting happens.
    if (turn > kGiroMinimo || int64_t(ticksSincePaint) * int64_t(timerInterval) > kRepintadoMaximo) RequestRepaint();
    // Stored on every tick, so the next comparison is with the previous tick and not with the last
    // painting. A slow turn of 1 degree per tick stays under the threshold and is shown by the
    // time limit.
    lastHeading = heading;
}

void TUserControlCompass::Paint(IDC& dc, int x, int y) {
    TUserControlOrvan::Paint(dc, x, y);
    if (width <= 0 || height <= 0) return;
    const TRectIG c = gadgets::ContentBox(*this, x, y);
    const double h = Heading();
    lastHeading = gadgets::ToInt(h);
    ticksSincePaint = 0;
    // The heading's turn within one revolution (fmod keeps huge values exact enough and finite).
    const float angle = float(-std::fmod(h, 360.0) * std::numbers::pi / 180.0);
    const float s = widgets::SkinScale();
    // The first form whose conditions hold wins: the rose needs the height and a drawable image,
    // the dial needs both its bitmaps, and the tape comes last. The tape takes its turn in
    // degrees, the other two in radians.
    if (float(height) > kAltoRosa * s && imageBitmap && widgets::Drawable(*imageBitmap)) {
        PaintRose(dc, c, angle);
    } else if (dialFace && dialNeedle) {
        PaintDial(dc, c, angle);
    } else if (tapeBackground) {
        PaintTape(dc, c, -std::fmod(h, 360.0));
    }
}

void TUserControlCompass::Letter(IDC& dc, const char* text, int px, int py, TColorIG colour, bool bordered) {
    if (!engine) return;
    // The border flag goes into a copy, so the element's own font keeps its setting between
    // letters.
    TPDAUIEngineFontDescriptor f = font;
    f.bordered = bordered;
    const DString t(text);
    const TSizeIG size = engine->MeasureText(f, t, 1024, 0);
    // The right edge is the left edge plus the full measured width, so halving an odd width loses
    // no pixel: a width of 11 runs from px - 5 to px + 6.
    TRectIG box(px - size.cx / 2, py - font.size / 2, px - size.cx / 2 + size.cx, py - font.size / 2 + size.cy);
    engine->DrawText(dc, f, colour, nullptr, t, box, 0, 1);
}

void TUserControlCompass::PaintRose(IDC& dc, TRectIG c, float angle) {
    const int inset = int(2 * widgets::SkinScale());
    c = TRectIG(c.left + inset, c.top + inset, c.right - inset, c.bottom - inset);
    const int d = std::min(c.right - c.left, c.bottom - c.top);
    if (d <= 0) return;
    const int cx = (c.left + c.right) / 2;
    int cy = (c.top + c.bottom) / 2;
    // The square is fixed before cy may move down a pixel below, so that shift affects the letters
    // only and not the rose or the arrow.
    const TRectIG q(cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
    const float a = EnRango(angle);
    const int sizeBefore = font.size;
    int r = d / 2 - font.size / 2;
    // With d = 60 and font size 18 the radius is 30 - 9 = 21, below 25, so the font drops to 12
    // and the radius grows to 25. The member itself is changed because Letter reads it, hence the
    // restore after the letters.
    if (r < kRadioPequenyo) {
        font.size -= kMenosLetra;
        r += kMasRadio;
    } else {
        cy += 1;
    }
    DrawRotated(dc, q, *imageBitmap, a);
    if (!NewStyleSkin() && font.size > 0) {
        // Angle 0 points right and, with y downwards, grows clockwise, so north sits at a - pi/2.
        // At heading 90, a is -pi/2 and N lands on the left of the rose.
        auto punto = [&](float theta, int& px, int& py) {
            px = int(float(cx) + float(r) * std::cos(theta));
            py = int(float(cy) + float(r) * std::sin(theta));
        };
        int px, py;
        punto(a - kPiF / 2, px, py);
        // The white bordered N goes first and the red one without border over it. The other order
        // would hide the red.
        Letter(dc, "N", px, py, TColorIG(kBlanco), true);
        Letter(dc, "N", px, py, TColorIG(kRojo), false);
        const TColorIG fg = foreground[kStateNormal];
        punto(a - kPiF, px, py);
        Letter(dc, "W", px, py, fg, true);
        punto(a, px, py);
        Letter(dc, "E", px, py, fg, true);
        punto(a + kPiF / 2, px, py);
        Letter(dc, "S", px, py, fg, true);
    }
    font.size = sizeBefore;
    if (arrow && widgets::Drawable(*arrow)) {
        // A vector arrow follows the rose's size, while a pixel bitmap keeps its own width times
        // the skin scale.
        const int side = arrow->es_Vect() ? int(kFlechaVectorial * float(d))
                                          : int(float(gadgets::BitmapWidth(*arrow)) * widgets::SkinScale());
        TValCampo target;
        app.ReadGlobalField(CAMPO_RUMBO_OBJETIVO, target);
        if (std::isfinite(target.valor) && target.valor >= kSinDestino && side > 0) {
            const int qx = (q.left + q.right) / 2, qy = (q.top + q.bottom) / 2;
            const TRectIG dst(qx - side / 2, qy - side / 2, qx - side / 2 + side, qy - side / 2 + side);
            DrawRotated(dc, dst, *arrow, float(std::fmod(target.valor, 360.0) * std::numbers::pi / 180.0));
        }
    }
}

void TUserControlCompass::PaintDial(IDC& dc, const TRectIG& c, float angle) {
    const float s = widgets::SkinScale();
    const int w = int(float(gadgets::BitmapWidth(*dialFace)) * s);
    const int h = int(float(gadgets::BitmapHeight(*dialFace)) * s);
    const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
    TRectIG r(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    const int excess = h - (c.bottom - c.top);
    // The excess comes off all four sides, so the dial stays centred: 100 pixels square in a
    // content height of 80 gives 20 per side and is drawn 60 square. A rectangle used up by this
    // is dropped by the next test.
    if (excess > 0) r = TRectIG(r.left + excess, r.top + excess, r.right - excess, r.bottom - excess);
    if (r.right <= r.left || r.bottom <= r.top) return;
    DrawPart(dc, r, TRectIG(0, 0, gadgets::BitmapWidth(*dialFace), gadgets::BitmapHeight(*dialFace)), *dialFace);
    DrawRotated(dc, r, *dialNeedle, angle);
}

void TUserControlCompass::PaintTape(IDC& dc, const TRectIG& c, double turn) {
    const float s = widgets::SkinScale();
    const int stripW = int(kTiraAncho * s);
    const int stripH = int(kTiraAlto * s);
    // Past this test the scale is above zero, which the divisions by s below rely on.
    if (stripW <= 0 || stripH <= 0) return;
    const int cw = c.right - c.left;
    const int ch = c.bottom - c.top;
    // The window: 360 s wide, centred, limited to the content's edges.
    const int wLeft = c.left + (cw - stripW) / 2;
    const int wTop = c.top + int(float(ch - float(gadgets::BitmapHeight(*tapeBackground)) * s) / 2);
    // In a content 200 wide at scale 1, wLeft lies 80 pixels outside the left edge and the window
    // becomes the content itself. The strip is still placed from wLeft, so cutting does not move
    // its scale.
    const int left = std::max(wLeft, c.left);
    const int right = std::min(wLeft + stripW, c.right);
    if (right <= left) return;
    // The turn in degrees brought into -180 ... 180 (in degrees, so that whole degrees shift whole columns).
    if (turn > 180.0) turn -= 360.0;
    if (turn < -180.0) turn += 360.0;
    // At scale 1 heading 90 gives turn -90 and shift -90: columns 90 to 360 fill the window from
    // its left edge, and columns 0 to 90 fill the gap at the right. Column 270 is then in the
    // middle, where heading 0 has column 180.
    const int shift = int(double(stripW) * turn / 360.0);
    const int dLeft = wLeft + shift;
    const int dRight = dLeft + stripW;
    // The shifted strip cut to the window, its source columns cut alike.
    const int drawLeft = std::max(dLeft, left);
    const int drawRight = std::min(dRight, right);
    if (drawRight > drawLeft) {
        // Pixels cut from the screen side become columns through the scale: at scale 2, a cut of
        // 20 pixels skips 10 columns.
        const int srcLeft = int(float(drawLeft - dLeft) / s);
        const int srcRight = kTiraAncho - int(float(dRight - drawRight) / s);
        DrawPart(dc, TRectIG(drawLeft, wTop, drawRight, wTop + stripH), TRectIG(srcLeft, 0, srcRight, kTiraAlto),
                 *tapeBackground);
    }
    // The tape wraps: a gap at the right end shows the strip's first columns, at the left end its last.
    if (dRight < right) {
        const int gap = right - std::max(dRight, left);
        const int cols = std::min(kTiraAncho, int(float(gap) / s));
        DrawPart(dc, TRectIG(right - gap, wTop, right, wTop + stripH), TRectIG(0, 0, cols, kTiraAlto), *tapeBackground);
    }
    if (dLeft > left) {
        const int gap = std::min(dLeft, right) - left;
        const int cols = std::min(kTiraAncho, int(float(gap) / s));
        DrawPart(dc, TRectIG(left, wTop, left + gap, wTop + stripH),
                 TRectIG(kTiraAncho - cols, 0, kTiraAncho, kTiraAlto), *tapeBackground);
    }
    const int middle = (left + right) / 2;
    if (tapeMarker) {
        // Half the strip is 180 columns, so the marker's column 180 falls on the window's middle
        // whatever the heading. Drawn after the tape, it lies on top.
        const int mLeft = middle - int(180 * s);
        DrawPart(dc, TRectIG(mLeft, wTop, mLeft + stripW, wTop + stripH), TRectIG(0, 0, kTiraAncho, kTiraAlto),
                 *tapeMarker);
    }
    if (tapeOverlay && cw > stripW) {
        const int oLeft = (c.left + c.right) / 2 - int(180 * s);
        const int oTop = wTop + 1;
        if (c.bottom > oTop)
            DrawPart(dc, TRectIG(oLeft, oTop, oLeft + stripW, c.bottom), TRectIG(0, 0, kTiraAncho, kTiraAlto),
                     *tapeOverlay);
    }
}
