// The profile panel under the map: choosing the element, rendering the cached bitmap, the zoomed window
// around the current mobile and the mobile's marker.
#include "charts/profile_frame.h"

#include <chrono>
#include <cmath>

#include "charts/profile_graph.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "graphics/idc.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "tracks/tracks.h"

namespace {

// IDC::StretchDIBits raster operation: plain copy.
constexpr uint32_t kSrcCopy = 0xCC0020u;
// Above kZoomVentana a part of the element is shown; at or below it, the whole of it.
constexpr float kZoomMaximo = 10.0f, kZoomMinimo = 1.3f, kZoomVentana = 1.5f;
// A graph is rendered again at most once per this many times its own rendering time.
constexpr int64_t kFactorRepintado = 5;

// The steady clock, not the wall clock: Repinta compares differences of these times, and a wall
// clock set back would hold up the rendering.
int64_t RelojSistema() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Shared by all panels and not null, because SetReloj puts the system clock back when it is given
// null; Ahora can call it without a test.
TFrameGraficasInferior::TReloj g_reloj = &RelojSistema;

float SinProgreso(const TDatosMovilMovingMap&) {
    return -1.0f;
}

TFrameGraficasInferior::TProgresoMovil g_progreso = &SinProgreso;

} // namespace

void TFrameGraficasInferior::SetReloj(TReloj reloj) {
    g_reloj = reloj != nullptr ? reloj : &RelojSistema;
}

int64_t TFrameGraficasInferior::Ahora() {
    return g_reloj();
}

void TFrameGraficasInferior::SetProgresoMovil(TProgresoMovil f) {
    g_progreso = f != nullptr ? f : &SinProgreso;
}

// A NaN or infinite answer becomes -1, the value for unknown progress, so that it reaches neither
// the zoom window nor the marker's pixel.
float TFrameGraficasInferior::ProgresoMovil(const TDatosMovilMovingMap& movil) {
    const float p = g_progreso(movil);
    return std::isfinite(p) ? p : -1.0f;
}

// Constructor and destructor are defined here because the header only declares TGraficaPerfil, and
// the unique_ptr needs the complete type to delete it.
TFrameGraficasInferior::TFrameGraficasInferior() = default;
TFrameGraficasInferior::~TFrameGraficasInferior() = default;

TDatosMovilMovingMap* TFrameGraficasInferior::MovilActual() const {
    if (datos == nullptr) return nullptr;
    // A fleet that is not a TControlFlota counts as having no current mobile.
    auto* flota = dynamic_cast<TControlFlota*>(&datos->Flota());
    return flota != nullptr ? flota->MovilActual(true) : nullptr;
}

// Needs elemento set beforehand. The painter keeps the address of ventanaComparacion, so it sees
// later changes to that window; the last argument asks for the compact graph, which has the
// altitude as its one series.
void TFrameGraficasInferior::Nueva_Grafica() {
    grafica.reset();
    if (elemento != nullptr) grafica = std::make_unique<TGraficaPerfil>(elemento, ventanaComparacion, true);
}

// The limit is tested before doubling, so from 1 the steps are 2, 4, 8 and 16: at 8 the test still
// passes, at 16 it refuses.
bool TFrameGraficasInferior::ZoomDins() {
    if (!CanZoomDins()) return false;
    zoom *= 2.0f;
    Pinta_Grafica_Bitmap();
    return true;
}

bool TFrameGraficasInferior::ZoomFora() {
    if (!CanZoomFora()) return false;
    zoom *= 0.5f;
    // Under the window threshold the whole element is shown, so the zoom snaps to 1 and the next
    // doubling starts from there: 3 halves to 1.5 and stays, 2.5 halves to 1.25 and becomes 1.
    if (zoom < kZoomVentana) zoom = 1.0f;
    Pinta_Grafica_Bitmap();
    return true;
}

// Chooses the element anew at each call, unlike Activado, and does not ask whether it has
// altitudes.
bool TFrameGraficasInferior::HayRuta() {
    Recalcula_Ruta_Grafica();
    return elemento != nullptr && datos != nullptr && datos->ContainsElement(elemento);
}

bool TFrameGraficasInferior::Activado() {
    if (elemento == nullptr) Recalcula_Ruta_Grafica();
    // The element is not owned and may have left the data set. The painter holds the same pointer,
    // so both are dropped together.
    if (elemento != nullptr && (datos == nullptr || !datos->ContainsElement(elemento))) {
        elemento = nullptr;
        grafica.reset();
    }
    return elemento != nullptr && elemento->Perfil_Con_Alturas();
}

void TFrameGraficasInferior::Repinta(IDC& dc, const TRectIG& r, bool /*bandera*/, float s) {
    rectPanel = r;
    escala = s;
    rectBitmap = TRectIG(0, 0, r.right - r.left, r.bottom - r.top);
    bool cambio = Recalcula_Ruta_Grafica();
    if (elemento == nullptr || !grafica) return;
    // Limits the share of time spent rendering: if the last one took 40 ms, a change is not
    // rendered until 200 ms after its end. The first rendering and a change of height are not held
    // back.
    if (pintado && cambio && Ahora() < ultimoPintado + kFactorRepintado * duracionPintado) cambio = false;
    // rectBitmap starts at 0, so its bottom is the panel's height. A change of width alone does
    // not render again; the stretched copy absorbs it.
    if (!pintado || bitmap.AHeight() != rectBitmap.bottom || cambio) Pinta_Grafica_Bitmap();
    bool copiado = pintado && bitmap.Es_Ok() && dc.StretchDIBits(rectPanel, bitmap.Rect(), bitmap, kSrcCopy);
    // A red diagonal across the panel shows that there was no bitmap or that the copy failed.
    if (!copiado) {
        dc.SetPen(TColoresIG::F_LtRed(), 1);
        dc.Line(rectPanel.right - 1, rectPanel.bottom - 1, rectPanel.left, rectPanel.top);
    }
    // The marker goes on the panel's context, not into the bitmap, so the mobile can move without
    // a new rendering.
    After_Paint(dc);
}

// Renders the graph into the cached bitmap through the painter's own context. The early returns
// leave pintado and the times untouched, so a failed attempt does not count as a rendering.
void TFrameGraficasInferior::Pinta_Grafica_Bitmap() {
    if (!grafica) return;
    const int w = rectBitmap.right - rectBitmap.left, h = rectBitmap.bottom - rectBitmap.top;
    if (w < 1 || h < 1) return;
    const int64_t inicio = Ahora();
    if (!bitmap.Crea(w, h)) return;
    IDCgraficas& dc = grafica->dc;
    dc.BeginPaint(bitmap);
    dc.screen_scale = escala > 0.0f ? escala : 1.0f;
    grafica->estilo = 3;
    grafica->compacto = compacto;
    // Brush and pen share the background colour, so the rectangle clears the bitmap up to its
    // edges.
    dc.SetBrush(colorFondo);
    dc.SetPen(colorFondo, 1);
    dc.SetBkColor(colorFondo);
    dc.Rectangle(rectBitmap);
    // A compact graph measures its line height with the font it finds selected, so the font must
    // be set before Pinta. The size and the zoom window below are also read by its layout.
    dc.SetFont("Arial", int(escala * 11));
    dc.ancho = w;
    dc.alto = h;
    Calcula_Zooms_Vista();
    TPointIG esquina;
    grafica->Pinta(esquina, true, colorTexto, colorEjes, colorRejilla, colorRelleno, colorFondo, colorLinea);
    const int64_t fin = Ahora();
    duracionPintado = fin - inicio;
    ultimoPintado = fin;
    pintado = true;
    dc.EndPaint();
}

// Turns the zoom into the painter's window. The distances around the mobile become profile indices
// and then the times of those points; the painter turns the times back into distances in
// Calcula_RangoX.
void TFrameGraficasInferior::Calcula_Zooms_Vista() {
    if (!grafica) return;
    // Without a window both ends are in view, so Verifica_Topes cannot ask for another rendering.
    // The negated test also sends a NaN zoom here.
    if (!(zoom > kZoomVentana)) {
        grafica->ventanaX = nullptr;
        alInicio = alFinal = true;
        return;
    }
    TDatosMovilMovingMap* movil = MovilActual();
    posicion = movil != nullptr ? ProgresoMovil(*movil) : kPosicionSinMovil;
    float a = 0, b = 0;
    Ventana_Zoom(longitud, posicion, zoom, a, b, alInicio, alFinal);
    // Cleared first, so that the previous window does not survive when the points have no times;
    // the two bounds are set together or not at all.
    ventanaZoom[0] = ventanaZoom[1] = TTemps64_UTC();
    if (elemento != nullptr && elemento->Num_Puntos_Perfil() > 0) {
        const int n = elemento->Num_Puntos_Perfil();
        auto indice = [&](float d) {
            const int i = elemento->Indice_Perfil_Por_Distancia(d);
            // A negative index is taken as past the end, and one too large is brought back to the
            // last point.
            return i < 0 ? n - 1 : (i >= n ? n - 1 : i);
        };
        TTempsUTC t0, t1;
        elemento->Tiempo_Punto(t0, indice(a));
        elemento->Tiempo_Punto(t1, indice(b));
        if (!t0.Es_Vacio() && !t1.Es_Vacio()) {
            ventanaZoom[0] = TTemps64_UTC(t0.Segs1970());
            ventanaZoom[1] = TTemps64_UTC(t1.Segs1970());
        }
    }
    grafica->ventanaX = ventanaZoom;
}

void TFrameGraficasInferior::Ventana_Zoom(float longitud, float posicion, float zoom, float& a, float& b,
                                          bool& alInicio, bool& alFinal) {
    // Length 10000 and zoom 4 give a half width of 1250. Around 500 that is -750..1750, which the
    // next step pushes to 0..2500, keeping its width and setting alInicio.
    const float mitad = longitud * 0.5f / zoom;
    a = posicion - mitad;
    b = posicion + mitad;
    alInicio = alFinal = false;
    if (a < 0) {
        b -= a;
        a = 0;
        alInicio = true;
    }
    // With the same length and zoom, position 9500 gives 8250..10750, moved back by 750 to
    // 7500..10000. A fraction of a unit may remain beyond the end.
    if (b > longitud) {
        // Moved back by whole distance units only.
        const float d = float(int(b - longitud));
        a -= d;
        b -= d;
        alFinal = true;
    }
}

// True when the marker is in an outer quarter of the panel and the element goes on past that side.
// In a panel 400 wide that means x under 100 or over 300; x counts from the panel's left edge.
bool TFrameGraficasInferior::Verifica_Topes(float x, const TRectIG& r) const {
    const int w = r.right - r.left;
    return (x < float(w / 4) && !alInicio) || (x > float(w - w / 4) && !alFinal);
}

void TFrameGraficasInferior::After_Paint(IDC& dc) {
    // Unknown progress is negative and draws no marker; the negated test stops NaN as well.
    if (!(posicion >= 0.0f)) return;
    TDatosMovilMovingMap* movil = MovilActual();
    if (!grafica || movil == nullptr) return;
    const float x = grafica->Pixel_X(posicion);
    Pinta_Movil(dc, rectPanel, posicion, movil);
    // The bitmap was already copied in this paint, so the window centred again on the mobile
    // appears at the next Repinta.
    if (Verifica_Topes(x, rectPanel)) Pinta_Grafica_Bitmap();
}

void TFrameGraficasInferior::Pinta_Movil(IDC& dc, const TRectIG& r, float pos, TDatosMovilMovingMap* movil) {
    if (!grafica) return;
    // posicion is progress along the navigation target, so it gives no place on the track the
    // mobile is recording.
    if (movil != nullptr && elemento != nullptr && elemento == movil->track_grabacion) return;
    const int x = r.left + int(grafica->Pixel_X(pos));
    // A wide white line under a narrower red one gives the marker a light edge that stands out
    // over the curve and its fill.
    dc.SetPen(TColoresIG::F_White(), 4);
    dc.Line(x, r.top, x, r.bottom);
    dc.SetPen(TColoresIG::F_LtRed(), 2);
    dc.Line(x, r.top, x, r.bottom);
    if (movil != nullptr) {
        TPuntoCoord p;
        movil->Ultima_Posicion(p, 0, false, false);
        if (p.Rellenado()) {
            // Pixel_Y follows the painter's first series, the altitude in the compact graph, so
            // the short bar sits at the mobile's own altitude, which may be off the curve.
            const int y = int(float(r.top) + grafica->Pixel_Y(p.altitude));
            dc.SetPen(TColoresIG::F_White(), 4);
            dc.Line(x - 5, y, x + 5, y);
            dc.SetPen(TColoresIG::F_LtRed(), 2);
            dc.Line(x - 5, y, x + 5, y);
        }
    }
    dc.SetPen(colorFondo, 1);
    dc.SetTextColor(colorTexto);
}

// ---- Track variant ---------------------------------------------------------------------------------

bool TFrameGraficasInferior_Track::Recalcula_Ruta_Grafica() {
    TDatosMovilMovingMap* movil = MovilActual();
    posicion = movil != nullptr ? ProgresoMovil(*movil) : -1.0f;
    TTrackRutaBase* candidato = movil != nullptr ? movil->track_grabacion : nullptr;
    if (candidato == nullptr && datos != nullptr && datos->Tracks().Count() > 0)
        candidato = dynamic_cast<TTrackRutaBase*>(datos->Tracks()[0]);
    const int64_t ahora = Ahora();
    if (candidato == elemento) {
        if (elemento == nullptr) {
            grafica.reset();
            return false;
        }
        // A growing track reports a change when its number of points differs and more than 9 s
        // have passed. puntosTrack is updated only then, so points added earlier stay pending here
        // until the time is up.
        const int n = elemento->Num_Puntos_Perfil();
        if (n != puntosTrack && ahora - ultimaActualizacion > kMsEntreActualizaciones) {
            puntosTrack = n;
            ultimaActualizacion = ahora;
            return true;
        }
        return false;
    }
    elemento = candidato;
    if (elemento != nullptr) {
        longitud = elemento->Longitud_Total();
        // An unusable length becomes 0, which keeps NaN out of Ventana_Zoom.
        if (!std::isfinite(longitud) || longitud < 0) longitud = 0;
        Nueva_Grafica();
        puntosTrack = elemento->Num_Puntos_Perfil();
    } else {
        grafica.reset();
    }
    ultimaActualizacion = ahora;
    return true;
}

// ---- Route variant ---------------------------------------------------------------------------------

bool TFrameGraficasInferior_Ruta::Recalcula_Ruta_Grafica() {
    TDatosMovilMovingMap* movil = MovilActual();
    TTrackRutaBase* candidato = nullptr;
    // The first loaded route stands in only when there is no mobile; a mobile without a target
    // shows no route.
    if (movil != nullptr)
        candidato = movil->objetivo;
    else if (datos != nullptr && datos->Rutas().Count() > 0)
        candidato = dynamic_cast<TTrackRutaBase*>(datos->Rutas()[0]);
    bool resultado = false;
    if (candidato != nullptr) {
        // A route whose points changed is taken as a new one.
        if (candidato == elemento && candidato->Num_Puntos_Perfil() != puntosRuta) elemento = nullptr;
        if (candidato != elemento) {
            elemento = candidato;
            longitud = elemento->Longitud_Total();
            if (!std::isfinite(longitud) || longitud < 0) longitud = 0;
            Nueva_Grafica();
            // Remembered to notice a route edited in place, whose pointer stays the same.
            puntosRuta = elemento->Num_Puntos_Perfil();
            resultado = true;
        }
    } else {
        // The result stays false here, and Repinta stops at the null element before it looks at
        // the bitmap.
        elemento = nullptr;
        longitud = 0;
        grafica.reset();
    }
    if (grafica) posicion = movil != nullptr ? ProgresoMovil(*movil) : -1.0f;
    return resultado;
}
