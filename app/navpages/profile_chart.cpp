// The profile chart control (see profile_chart.h): following the engine's track, painting, zooming and the
// gestures.
#include "app/navpages/profile_chart.h"

#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/navpages/map_controls_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/text/font_manager.h"
#include "geodesy/units.h"
#include "graphics/idc.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"

namespace {

constexpr char kColorFondo[] = "chart.background";
constexpr char kTextoSinTrack[] = "{H865}";
// Font sizes handed to the chart: its labels and its titles.
constexpr int kFuenteEtiquetas = 12, kFuenteTitulos = 14;
// A paint result that asks for another paint soon.
constexpr int kRepintar = 1;
// The page (lower case) and skin (part of the name) whose zoom buttons sit closer together.
constexpr char kPaginaDatos[] = "pagepolivalentdata";
constexpr char kPaginaDatos3[] = "pagepolivalentdata3";
constexpr char kSkinCompacta[] = "zunda";
constexpr int kMargenCompacto = -16;
// The reset button's left edge on new-style skins.
constexpr int kIzquierdaReset = 30;

// Returns the track a field refers to, or null when the field cannot be read, holds no object or
// holds another kind of element. The untyped pointer has to become an element first, as
// dynamic_cast cannot start from void.
TTrackRutaBase* TrackCampo(TSarvikApp& app, int field) {
    TValCampo v;
    if (!ServiciosControlesMapa().Campo(app, field, v, false) || !v.objeto) return nullptr;
    return dynamic_cast<TTrackRutaBase*>(static_cast<TElementoGPS*>(v.objeto));
}

// Appends to the text instead of replacing it, which lets the caller chain two axes. A magnitude
// without a unit gives empty brackets.
void Eje(int field, DString& out) {
    const TEnumTipoMagnitudes mag = Magnitud_Campo(TEnumCampo(field));
    DString nombre;
    Unidades().Nombre_Mag(mag, nombre);
    const char* unidad = Unidades().Nombre_Unidad_Mag(mag);
    out << nombre.c_str() << "(" << (unidad ? unidad : "") << ")";
}

} // namespace

// Joins distance and altitude in the form "name(unit)/name(unit)", with names and units taken from
// the current unit settings at each call.
DString TextoEjesGrafico() {
    DString texto;
    Eje(CAMPO_DISTANCIA_RECORRIDA, texto);
    texto << "/";
    Eje(CAMPO_ALTITUD, texto);
    return texto;
}

// A fixed track switches off the following of other tracks for the control's whole life. A chart
// passed in is only borrowed and must outlive the control, whose destructor may still use it;
// without one the control makes and owns its own.
TUserControlGraficas_2011B::TUserControlGraficas_2011B(TSarvikApp& app, TTrackRutaBase* fixed, int mode, int label,
                                                       TGraficas_2011B* shared)
    : TUserControlOrvan(app, "usercontrolGraficas_2011B"), sarvik(app), track(fixed), fixedTrack(fixed != nullptr),
      viewMode(mode), axisLabel(label) {
    if (!shared) {
        ownedChart = std::make_unique<TGraficas_2011B>();
        shared = ownedChart.get();
        shared->setViewMode(mode);
    }
    chart = shared;
    const int eje = Config().Graficas_Zooming_Axis;
    zoomAxis = eje;
    font.size = 18;
    font.bold = true;
    flex = 1;
    isFocusable = 1;
}

TUserControlGraficas_2011B::~TUserControlGraficas_2011B() {
    // A borrowed chart lives on, so in view mode 1 its zoom is put back for its other users; an
    // owned chart goes away with the control.
    if (!ownedChart && chart && viewMode == 1) {
        chart->resetZoom(true);
        chart->resetZoom(true);
    }
}

int64_t TUserControlGraficas_2011B::Now() const {
    return engine ? engine->GetTime() : 0;
}

// Hands the control's fonts, background and view mode to the chart. The fonts are made once, at
// the first call with an engine; the rest is set again each time, as a borrowed chart may carry
// another control's values.
void TUserControlGraficas_2011B::ApplyLook() {
    if (engine && !fontsMade) {
        const char* face = engine->skin.fontName.c_str();
        fontLabels.Create(face, kFuenteEtiquetas, 1.0f, false, 1.0f, false);
        fontTitles.Create(face, kFuenteTitulos, 1.0f, true, 1.0f, false);
        fontsMade = true;
    }
    if (fontsMade) chart->setFont(fontLabels, fontTitles);
    chart->setBGColor(background[kStateNormal].colour);
    chart->setViewMode(viewMode);
}

bool TUserControlGraficas_2011B::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                      const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    TColorIG fondo;
    // The theme's colour replaces the background of each state, and only when the theme defines
    // it. This precedes ApplyLook, which passes the normal state's colour on to the chart.
    if (engine && engine->skin.themeRules.GetStockColor(kColorFondo, fondo))
        for (TPDAUIEngineBackground& b : background)
            b.colour = fondo;
    btnGraficasZoomIn = Bind("btnGraficasZoomIn");
    btnGraficasZoomOut = Bind("btnGraficasZoomOut");
    btnGraficasZoomReset = Bind("btnGraficasZoomReset");
    ApplyLook();
    if (track && ownedChart) chart->addVuelo(track, VectorP<TBaliza>(), VectorS<int>(), false);
    // The reset button starts hidden and appears with the first single zoom step or drag.
    Show(btnGraficasZoomReset, false);
    if (viewMode == 0) {
        Show(btnGraficasZoomIn, false);
        Show(btnGraficasZoomOut, false);
    }
    bool valid = false;
    double time = -1.0, cursor = -1.0;
    // Picks the first track to show already at load; the cursor and time it returns are not used
    // here.
    SyncTrack(valid, time, cursor);
    if (page && engine) {
        DString nombre = page->id;
        nombre.A_Minusculas();
        const bool apaisado = engine->skin.width > engine->skin.height;
        // The page name was lowered first because the comparison is exact. The plain data page
        // needs both the named skin and a landscape screen, the other one a new-style skin in
        // either orientation.
        const bool compacta = (nombre == kPaginaDatos && engine->skin.name.strstri(kSkinCompacta) >= 0 && apaisado) ||
                              (nombre == kPaginaDatos3 && NewStyleSkin());
        if (compacta) {
            for (TPDAUIEngineElement* b : {btnGraficasZoomIn, btnGraficasZoomOut})
                if (b) b->margin.topPixels = b->margin.topWritten = kMargenCompacto;
            if (btnGraficasZoomOut && btnGraficasZoomOut->parent)
                btnGraficasZoomOut->parent->margin.bottomPixels = btnGraficasZoomOut->parent->margin.bottomWritten =
                    kMargenCompacto;
        }
    }
    for (TPDAUIEngineElement* b : {btnGraficasZoomIn, btnGraficasZoomOut, btnGraficasZoomReset})
        if (b) b->timerInterval = kIntervaloBotones;
    return true;
}

// The control's track and the chart's current one must change together, since painting passes the
// former to the latter.
void TUserControlGraficas_2011B::ShowTrack(TTrackRutaBase* shown) {
    track = shown;
    chart->setActualTrack(shown);
    ApplyLook();
}

// Chooses the track to show and reports the positions for the slider. The flag covers the distance
// cursor only; the animation time stays -1 unless an animation runs.
void TUserControlGraficas_2011B::SyncTrack(bool& valid, double& animationTime, double& cursor) {
    valid = false;
    animationTime = -1.0;
    cursor = -1.0;
    if (!engine) return;
    bool animando = false;
    double tiempo = -1.0;
    TElementoGPS* animado = ServiciosControlesMapa().PistaAnimacion(sarvik, animando, tiempo);
    if (animando) animationTime = tiempo;
    TTrackRutaBase* a = TrackCampo(sarvik, CAMPO_ELEMENTO_OBJETIVO);
    TValCampo v;
    if (ServiciosControlesMapa().Campo(sarvik, CAMPO_DISTANCIA_HECHA, v, false) && std::isfinite(v.valor)) {
        cursor = v.valor;
        valid = true;
    }
    TTrackRutaBase* b = TrackCampo(sarvik, CAMPO_TRACK_GRABACION);
    // Placed after the outputs are filled, so a control with a fixed track still gets its cursor
    // and time but never changes track.
    if (fixedTrack) return;
    if (!animando) {
        // Without an animation the target track comes first and the recording track is used only
        // when there is no target. If neither exists, the track shown last stays.
        if (a && a != track) {
            ShowTrack(a);
        } else if (!a && b) {
            // A recording already on show may have gained points, so its data is updated in place
            // without switching track.
            if (b != track)
                ShowTrack(b);
            else
                chart->updateTrackData(track);
        }
    } else {
        auto* pista = dynamic_cast<TTrackRutaBase*>(animado);
        // An animated element that is not a track leaves the chart as it is.
        if (pista && pista != track) ShowTrack(pista);
    }
}

// Takes two kinds of value: an axis choice is kept for later zoom steps, while 3, 4 and 5 go to
// the chart as zoom modes, 3 after a full zoom. Other values are ignored.
void TUserControlGraficas_2011B::SetZoomAxis(int kind) {
    if (kind >= kEjesAmbos && kind <= kEjeVertical) {
        zoomAxis = kind;
    } else if (kind == 3) {
        ZoomFull();
        chart->setZoomMode(3);
    } else if (kind == 4 || kind == 5) {
        chart->setZoomMode(kind);
    }
}

void TUserControlGraficas_2011B::SetState(const GraficasState& state) {
    chart->setState(state);
    // A full zoom still waiting would be carried out by the next Paint and wipe out the state just
    // set.
    fullZoomPending = false;
}

// Idle means no track, or a last paint result above 1. Results 0 and 1 count as active, so a chart
// asking for another paint is not hidden.
bool TUserControlGraficas_2011B::IsIdle() const {
    return !(track && lastPaintResult <= kRepintar);
}

// A negative step zooms in, a positive one out. For both axes the vertical part is divided by the
// width-to-height ratio: on a 400 by 200 chart a step of -10 gives -10 and -5. A zero height uses
// ratio 1, and a zero width passes the step undivided.
void TUserControlGraficas_2011B::ZoomStep(float v) {
    const float h = float(chart->getHeight());
    const float r = h != 0.0f ? float(chart->getWidth()) / h : 1.0f;
    switch (zoomAxis) {
    case kEjesAmbos:
        chart->setZoom(v, r != 0.0f ? v / r : v, false, -1, -1);
        break;
    case kEjeHorizontal:
        chart->setZoom(v, 0.0f, false, -1, -1);
        break;
    case kEjeVertical:
        chart->setZoom(0.0f, v, false, -1, -1);
        break;
    default:
        break;
    }
}

// Kind 1 starts a continuous zoom that Paint carries on, kind 2 ends it, and any other value does
// one fixed step.
void TUserControlGraficas_2011B::ZoomIn(int kind) {
    if (kind == 1) {
        zoomDirection = 1;
        // Paint measures elapsed time from here; without it the first step would include all the
        // time since the previous zoom.
        lastZoomTick = Now();
    } else if (kind == 2) {
        zoomDirection = 0;
    } else {
        ZoomStep(-float(kPasoClic));
        Show(btnGraficasZoomReset, true);
        RequestRelayout();
    }
}

// Mirrors ZoomIn with the opposite sign; both share one direction field, so starting one replaces
// the other.
void TUserControlGraficas_2011B::ZoomOut(int kind) {
    if (kind == 1) {
        zoomDirection = -1;
        lastZoomTick = Now();
    } else if (kind == 2) {
        zoomDirection = 0;
    } else {
        ZoomStep(float(kPasoClic));
        Show(btnGraficasZoomReset, true);
        RequestRelayout();
    }
}

// Differs from ZoomFull only in the flag passed to the chart; both hide the reset button, as there
// is no step or drag left to undo.
void TUserControlGraficas_2011B::ResetZoom() {
    chart->resetZoom(false);
    Show(btnGraficasZoomReset, false);
    RequestRelayout();
}

void TUserControlGraficas_2011B::ZoomFull() {
    chart->resetZoom(true);
    Show(btnGraficasZoomReset, false);
    RequestRelayout();
}

// Advances a running zoom, places the buttons, brings the track up to date and draws the chart or
// a notice. It also stores the rectangle the mouse methods need, so they rely on an earlier paint.
void TUserControlGraficas_2011B::Paint(IDC& dc, int x, int y) {
    if (zoomDirection != 0) {
        const int64_t now = Now();
        const int64_t dt = now - lastZoomTick;
        lastZoomTick = now;
        // The step grows with the time since the last paint, which keeps the zoom speed
        // independent of how often painting happens. Zooming in with 50 ticks elapsed gives -1 *
        // 50 / 10 = -5.
        ZoomStep(-float(zoomDirection) * float(dt) / 10.0f);
    }
    const int w = GetWidth(), h = GetHeight();
    // Kept in the drawing surface's coordinates; the mouse methods add its left and top to their
    // own positions before asking the chart.
    chartRect = TRectIG(x + left, y + top, x + left + w, y + top + h);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const TRectIG content(chartRect.left + b.LeftWidth() + padding.leftPixels,
                          chartRect.top + b.TopWidth() + padding.topPixels,
                          chartRect.right - b.RightWidth() - padding.rightPixels,
                          chartRect.bottom - b.BottomWidth() - padding.bottomPixels);
    if (axisLabel && page)
        if (TPDAUIEngineElement* etiqueta = page->FindByNumber(axisLabel)) etiqueta->label = TextoEjesGrafico();
    if (viewMode == 0)
        for (TPDAUIEngineElement* boton : {btnGraficasZoomIn, btnGraficasZoomOut, btnGraficasZoomReset})
            Show(boton, false);
    // The buttons are placed anew at each paint because they depend on the height: at 300 the zoom
    // buttons sit at 100 and 200 and the reset button at 150.
    if (NewStyleSkin()) {
        if (btnGraficasZoomIn) btnGraficasZoomIn->top = h / 3;
        if (btnGraficasZoomOut) btnGraficasZoomOut->top = 2 * (h / 3);
        if (btnGraficasZoomReset) {
            btnGraficasZoomReset->top = h / 2;
            btnGraficasZoomReset->left = kIzquierdaReset;
        }
    }
    const int state = ChooseState(false);
    if (w > 0 && h > 0) {
        TRectIG inner = chartRect;
        TPDAUIEngineBorder::DeflateRect(inner, border[state]);
        background[state].Paint(dc, inner, -1);
        border[state].Paint(dc, chartRect);
    }
    bool valid = false;
    double time = -1.0, cursor = -1.0;
    // Done before the track test so that a newly chosen track is already drawn in this paint.
    SyncTrack(valid, time, cursor);
    if (track) {
        const float escalaAntes = dc.screen_scale;
        // The chart draws with the skin's scale; the surface's own scale is restored afterwards
        // because later drawing shares it.
        if (engine) dc.screen_scale = engine->skin.scale;
        // The position is the distance done when there is one, otherwise the animation time. The
        // last argument tells the chart which of the two it receives.
        chart->setDeslizador(track, valid ? cursor : time, !valid);
        TValCampo extra;
        const bool hayExtra = ServiciosControlesMapa().Campo(sarvik, CAMPO_DISTANCIA_HECHA_SIMULACION, extra, false) &&
                              std::isfinite(extra.valor);
        // Called even without a finite value, then with the identifier -1, so the chart is told at
        // each paint whether the extra mark applies.
        chart->updateAdditionalDeslizador(true, hayExtra ? extra.valor : 0.0, hayExtra ? kIdMarcaExtra : -1,
                                          TColorIG(kColorMarcaExtra));
        chart->setViewMode(viewMode);
        // Border and padding can use up the whole area; the chart is then not painted and the
        // result is 0, which IsIdle counts as active.
        lastPaintResult = content.right > content.left && content.bottom > content.top ? chart->Pinta(dc, content) : 0;
        dc.screen_scale = escalaAntes;
        if (lastPaintResult == kRepintar) RequestRepaint();
        // The child elements are painted after the chart so that the buttons lie on top of it.
        if (viewMode == 1 || viewMode == 2)
            for (int i = 0; i < children.Count(); ++i)
                if (children[i]->visible) children[i]->Paint(dc, x + left, y + top);
    } else if (engine && content.right > content.left && content.bottom > content.top) {
        // Without a track the area is filled first, so the centred notice does not land on an
        // earlier drawing.
        dc.SetPen(background[kStateNormal].colour, 1);
        dc.SetBrush(background[kStateNormal].colour);
        dc.Rectangle(content);
        TRectIG r = content;
        engine->DrawText(dc, font, foreground[kStateNormal], nullptr, engine->TranslateText(kTextoSinTrack), r,
                         kTextCentre | kTextVCentre | kTextWordBreak, -1);
    }
    // Carried out after drawing, so this paint still shows the earlier zoom and the full one
    // appears with the next.
    if (fullZoomPending) {
        ZoomFull();
        fullZoomPending = false;
    }
}

// Turns a position inside the control into surface coordinates and asks the chart for the point
// there. A -1 in one of the four coordinates is enough to make the point invalid.
TPuntoGraf TUserControlGraficas_2011B::PointAt(int x, int y, bool& valid) const {
    TPuntoGraf p = chart->findPuntoCoords(x + chartRect.left, y + chartRect.top, false);
    valid = p.x1 != -1.0f && p.y1 != -1.0f && p.x2 != -1.0f && p.y2 != -1.0f;
    return p;
}

// Remembers the button and two positions: the press point, for telling a tap from a drag on
// release, and the last point, for the steps of a drag. View mode 0 takes no part in gestures but
// still returns 1.
int TUserControlGraficas_2011B::OnMouseDown(int x, int y, int pressed_, int, int) {
    if (viewMode == 0) return 1;
    lastX = pressX = x;
    lastY = pressY = y;
    button = pressed_;
    moved = false;
    pressed = 1;
    if (button == kBotonIzquierdo) {
        bool valid = false;
        const TPuntoGraf p = PointAt(x, y, valid);
        chart->activaHint(p, valid);
    } else if (button == kBotonCentral) {
        // Start and end are set to the same point, so the selection is empty until the pointer
        // moves.
        chart->setSelIniPos(x + chartRect.left, y + chartRect.top);
        chart->setSelFinPos(x + chartRect.left, y + chartRect.top);
        chart->setPintaSelect(true);
    }
    RequestRepaint();
    return 1;
}

// Hover marking needs the pointer inside the control, but a drag already begun goes on outside it.
int TUserControlGraficas_2011B::OnMouseMove(int x, int y, int, int, int) {
    if (viewMode == 0) return 1;
    if (x >= 0 && y >= 0 && x < width && y < height) {
        chart->setPintaBolita(true);
        chart->setActualCoords(x + chartRect.left, y + chartRect.top);
        chart->resaltaWP(true);
    }
    if (pressed) {
        if (button == kBotonIzquierdo) {
            // The chart expects the distance since the previous event, not since the press: from
            // 100 to 104 moves it by 4. That is why the last position is updated at the end.
            chart->setMove(x - lastX, y - lastY);
            Show(btnGraficasZoomReset, true);
        } else if (button == kBotonDerecho) {
            // Left and down give positive values, which zoom out as in ZoomStep: a drag from (100,
            // 50) to (90, 60) passes 10 and 10.
            chart->setZoom(float(lastX - x), float(y - lastY), false, -1, -1);
            Show(btnGraficasZoomReset, true);
        } else if (button == kBotonCentral) {
            chart->setSelFinPos(x + chartRect.left, y + chartRect.top);
        }
    }
    lastX = x;
    lastY = y;
    moved = true;
    RequestRelayout();
    RequestRepaint();
    return 1;
}

// Ends the gesture by the button remembered at the press, not by the one reported here.
void TUserControlGraficas_2011B::OnMouseUp(int x, int y, int, bool& handled) {
    handled = true;
    if (viewMode == 0) return;
    pressed = 0;
    if (button == kBotonIzquierdo) {
        // A left release counts as a tap only if both offsets stay under the tolerance; a longer
        // movement was a drag and sets no pivot.
        if (std::abs(x - pressX) < kToleranciaToque && std::abs(y - pressY) < kToleranciaToque) {
            bool valid = false;
            const TPuntoGraf p = PointAt(x, y, valid);
            chart->activaPivot(p, valid);
        }
        chart->setPintaBolita(false);
    } else if (button == kBotonCentral) {
        chart->setPintaBolita(false);
        // The middle button has no tolerance: a release on the exact press point resets the zoom,
        // and one pixel of movement already zooms to the selection.
        if (x == pressX && y == pressY) {
            chart->setPintaSelect(false);
            chart->resetZoom(false);
        } else {
            chart->setSelFinPos(x + chartRect.left, y + chartRect.top);
            chart->setPintaSelect(false);
            chart->zoomToSelection();
        }
    } else {
        chart->setPintaBolita(false);
    }
    // Clearing the button keeps a later release without a press from being taken for a left or
    // middle gesture.
    button = -1;
    moved = false;
    RequestRepaint();
}

void TUserControlGraficas_2011B::OnMouseLeave(int, int, int) {
    chart->mouseLeave();
    RequestRepaint();
}

void TUserControlGraficas_2011B::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "zoomIn") {
        // The press value selects between starting, ending and a single step, so one command name
        // serves both holding and clicking.
        ZoomIn(command.fromPress);
    } else if (n == "zoomOut") {
        ZoomOut(command.fromPress);
    } else if (n == "zoomReset") {
        ResetZoom();
    } else if (n == "zoomFull") {
        ZoomFull();
    } else {
        TUserControlOrvan::OnCommand(command);
    }
}
