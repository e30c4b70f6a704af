// The viewer's view commands (viewer.h): zoom steps and fixed ratios, rotation, tilt and height steps,
// the animated turn to a heading, north up, the pointer tools, the 3D and relief switches and night
// vision, the visible rectangle and the data extent, and the dispatch of the view and fitting command
// groups. They act on the map view context (map_view_context.h); nothing happens without one.
// User-interface thread only.
#include <cmath>
#include <cstdlib>

#include "base/dstring.h"
#include "geodesy/projection.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

constexpr double kPiVista = 3.14159265358979323846;
// Default steps of GiraVista: 15 degrees of heading, 5 degrees of tilt or roll.
constexpr float kPasoRumbo = 0.2617994f;
constexpr float kPasoAngulo = 0.0872665f;
// Amounts of 2 and more scale the steps by amount / 300.
constexpr float kDivisorCantidad = 300.0f;
// Height steps: the amount (30 below 1) times this many metres.
constexpr float kFactorAltura = 0.25f;
constexpr int kAlturaDefecto = 30;
// The animated turn's step per beat (radians) and the heading north up turns to.
constexpr float kPasoGiroAnimado = 0.05f;
// NorteArriba counts a heading within 0.01 of zero as north, so the turn to north ends at the edge
// of that band.
constexpr float kRumboNorte = 0.01f;
// EscalaAlMapa takes a second step outside this band of the ratio.
constexpr double kRatioMaximoViewCommands = 1.001;
constexpr double kRatioMinimoViewCommands = 0.995;
// The render modes an empty text cycles through.
constexpr int kModosRender[] = {0, 2, 3, 4, 5};
// Transparency of a map: see-through and opaque.
constexpr int kTransparente = 128;
constexpr int kOpaco = 255;

// The data set's distance for speed zooms (metres); the zoom factor never goes below 0.5.
constexpr double kDistanciaZoomVelocidad = 1.0;
constexpr float kFactorVelocidadMinimo = 0.5f;

// A null pointer and an empty string both count as no argument. The callers test this before atoi
// or atof, which must not be given null.
bool TextoVacio(const char* t) {
    return !t || !*t;
}

} // namespace

// ---- Zoom ---------------------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::ZoomInCmd(const TPointIG* punto, bool mantiene, float factor, float velocidad) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    // The animation is stopped only with mantiene set and a speed under 1. The menu commands pass
    // false and leave it running.
    if (mantiene && velocidad < 1.0f) Para_Animacion();
    // A negative factor means none was given, so the speed supplies it: a speed of 200 gives 1 -
    // 200 / 1000 = 0.8, and 500 or more gives 0.5. Factors below 1 bring the view closer. With no
    // usable speed the factor stays negative and the default step below is taken.
    if (factor < 0.0f && velocidad > 0.0f && std::isfinite(velocidad))
        factor = std::max(kFactorVelocidadMinimo, float(1.0 - double(velocidad) / (kDistanciaZoomVelocidad * 1000.0)));
    // NaN would fail both comparisons below and zoom nothing, so a factor that is not finite
    // becomes the request for the default step.
    if (!std::isfinite(factor)) factor = -1.0f;
    // The anchor point is used in mode 0 only; in the other modes the zoom is asked for without
    // one.
    if (dc->mode != 0) punto = nullptr;
    if (factor < 0.0f)
        dc->ZoomIn(punto);
    else if (factor > 0.0f)
        dc->ZoomAroundPoint(factor, punto, false);
    dc->MarkUserChange(IDC_Orvandal::kCambioZoom);
}

// Mirror of ZoomInCmd: the factor is worked out the same way but applied as its inverse, so a
// speed of 200 gives 0.8 and the view zooms by 1 / 0.8 = 1.25.
void TVisor_Orvandal_Comun::ZoomOutCmd(const TPointIG* punto, bool mantiene, float factor, float velocidad) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    if (mantiene && velocidad < 1.0f) Para_Animacion();
    if (factor < 0.0f && velocidad > 0.0f && std::isfinite(velocidad))
        factor = std::max(kFactorVelocidadMinimo, float(1.0f - velocidad / float(kDistanciaZoomVelocidad * 1000.0)));
    if (!std::isfinite(factor)) factor = 0.0f;
    if (dc->mode != 0) punto = nullptr;
    // Negative, zero and tiny factors all take the default step, which also keeps the division
    // below away from zero.
    if (factor < 1e-6f)
        dc->ZoomOut(punto);
    else
        dc->ZoomAroundPoint(1.0f / factor, punto, false);
    dc->MarkUserChange(IDC_Orvandal::kCambioZoom);
}

void TVisor_Orvandal_Comun::EscalaAlMapa(double ratio) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || !datos_ || !std::isfinite(ratio) || ratio <= 0.0) return;
    const double r = datos_->Mapas().ResolucionMapaActual();
    // Written as a negated comparison so that NaN is refused along with zero, negative and tiny
    // resolutions; infinity needs the second test.
    if (!(r >= 1e-8) || !std::isfinite(r)) return;
    const double objetivo = r * ratio;
    // The scale is read again on the second pass, which corrects what the first zoom left over and
    // is skipped when the result is already inside the band.
    for (int paso = 0; paso < 2; ++paso) {
        const double escala = dc->GetScale();
        if (!(escala > 0.0)) return;
        const double q = objetivo / escala;
        if (paso == 1 && q <= kRatioMaximoViewCommands && q >= kRatioMinimoViewCommands) break;
        // The factor is the inverse of the wanted change of scale: to double the scale, 0.5 is
        // passed.
        dc->ZoomAroundPoint(float(escala / objetivo), nullptr, false);
    }
}

// Gives the scale at which the whole projected rectangle fits the drawing area, by taking the
// larger of the two ratios. A box of 3000 by 1000 in 600 by 400 pixels gives max(5, 2.5) = 5. An
// empty area, a missing projection or a failed one gives a tiny positive number, not zero.
float TVisor_Orvandal_Comun::MetrosPorPixelRect(const TRectCoord& rect, IDC_Orvandal& dc, float minimo) {
    const TRectIG r = dc.GetDrawRect();
    const TProyeccion* proyeccion = dc.GetProyeccion();
    const double w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0.0 || h <= 0.0 || !proyeccion) return 1e-7f;
    TRectIGd caja;
    if (!proyeccion->Proyecta_Rect(rect, caja)) return 1e-7f;
    double ancho = std::fabs(caja.x2 - caja.x1), alto = std::fabs(caja.y2 - caja.y1);
    // Only the width is compared with the minimum, but both sides grow by twice that minimum, so a
    // rectangle around a single point still has a size.
    if (ancho < minimo) {
        ancho += 2.0 * minimo;
        alto += 2.0 * minimo;
    }
    return float(std::max(ancho / w, alto / h));
}

void TVisor_Orvandal_Comun::CentraEnCoordenada(const TPuntoCoord& punto) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    double x, y;
    // The finite check has to come before lround, whose result is unspecified for NaN and
    // infinity.
    if (!dc->GeoToScreenReal(punto, x, y) || !std::isfinite(x) || !std::isfinite(y)) return;
    TRectIG r = dc->GetDrawRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int cx = int(std::lround(x)), cy = int(std::lround(y));
    // The target is the drawing area moved so that the point is in its middle. Right and bottom
    // are built from left and top plus the full size, so odd sizes lose no pixel: a width of 801
    // runs from cx - 400 to cx + 401.
    const TRectIG destino(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    dc->ZoomToRect(destino, true, false, nullptr, true);
}

bool TVisor_Orvandal_Comun::RectanguloVisible(TRectCoord& rect, float margen) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || !datos_) return false;
    // With neither a map nor the placeholder chart the answer is false, which keeps
    // Ajusta_Vista_Rect from taking its quick path.
    if (datos_->Mapas().SinMapas() && !chart_vacia_.activa) return false;
    TRectIG r = dc->GetDrawRect();
    if (margen < 0.99f) {
        // The margin is cut from each side, so it counts twice: 0.75 on a width of 1000 removes
        // 250 left and right and leaves 500. At 0.5 nothing is left, so callers must stay above
        // that.
        const int dx = int(float(1.0f - margen) * float(r.right - r.left));
        const int dy = int(float(1.0f - margen) * float(r.bottom - r.top));
        r.left += dx;
        r.right -= dx;
        r.top += dy;
        r.bottom -= dy;
    }
    TPuntoCoord a, b;
    // Both corners are converted before rect is touched, so a failed conversion leaves the
    // caller's rectangle as it was.
    if (!dc->ScreenToGeo(TPointIG(r.left, r.top), a) || !dc->ScreenToGeo(TPointIG(r.right, r.bottom), b)) return false;
    rect = TRectCoord();
    rect.Incrementa(a);
    rect.Incrementa(b);
    rect.Normaliza();
    return rect.Rellenado();
}

// The rectangle is grown by the data set, not reset here: Actu_Rect_Datos passes a new one and
// then fits the view to the result. Without a data set the context's extent simply becomes what
// the caller passed.
void TVisor_Orvandal_Comun::ActualizaExtension(TRectCoord& rect, bool visibles) {
    if (datos_) datos_->Incre_Extremos(rect, visibles);
    if (IDC_Orvandal* dc = ContextoMapa()) dc->extent = rect;
}

// ---- Rotation, tilt, height ---------------------------------------------------------------------------

void TVisor_Orvandal_Comun::GiraVista(int comanda, int cantidad) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    float rumbo = kPasoRumbo, angulo = kPasoAngulo;
    // Amounts of 1, 0 and -1 (none given) keep the full default steps. From 2 on the amount is a
    // fraction of 300: 150 turns by 7.5 degrees, 300 by the default 15.
    if (cantidad >= 2) {
        rumbo *= float(cantidad) / kDivisorCantidad;
        angulo *= float(cantidad) / kDivisorCantidad;
    }
    switch (comanda) {
    case COMANDA_GIRA_IZQUIERDA:
    case COMANDA_GIRA_IZQUIERDA_2:
        dc->RotateHeading(rumbo);
        dc->MarkUserChange(4);
        break;
    case COMANDA_GIRA_DERECHA:
    case COMANDA_GIRA_DERECHA_2:
        dc->RotateHeading(-rumbo);
        dc->MarkUserChange(4);
        break;
    case COMANDA_INCLINA_MAS:
    case COMANDA_INCLINA_MENOS:
        dc->TiltBy(comanda == COMANDA_INCLINA_MAS ? angulo : -angulo);
        dc->MarkUserChange(8);
        break;
    case COMANDA_ALABEO_MAS:
    case COMANDA_ALABEO_MENOS:
        dc->RollBy(comanda == COMANDA_ALABEO_MAS ? angulo : -angulo);
        dc->MarkUserChange(8);
        break;
    case COMANDA_CAMARA_BAJA:
    case COMANDA_CAMARA_SUBE: {
        // An amount of 40 moves the camera by 10 metres; none given counts as 30 and moves it by
        // 7.5.
        const float h = float(cantidad < 1 ? kAlturaDefecto : cantidad) * kFactorAltura;
        dc->ScrollBy3D(vector3D(0.0, 0.0, comanda == COMANDA_CAMARA_SUBE ? h : -h), false, nullptr);
        dc->EndPan(true);
        break;
    }
    default:
        // An unknown command leaves here, before the closing ZoomBy that the handled ones share.
        return;
    }
    dc->ZoomBy(1.0f, nullptr);
}

void TVisor_Orvandal_Comun::IniciaGiroAnimado(float rumbo) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || !std::isfinite(rumbo)) return;
    // The remainder lies between -pi and pi, so the turn takes the short way round. From heading
    // 6.0 to 0.01 the difference is 5.99 - 6.2832 = -0.2932, and d becomes +0.2932.
    double diferencia = std::remainder(double(dc->heading) - double(rumbo), 2.0 * kPiVista);
    const float d = float(-diferencia);
    // The target is the present heading plus d, not the heading asked for, so it may pass a full
    // turn: the example above ends at 6.2932, not 0.01. That way the step's sign and the target
    // agree. The heading itself is not changed here.
    vista_.SetGiro(d > 0.0f ? kPasoGiroAnimado : -kPasoGiroAnimado, dc->heading + d);
    dc->SetPanning(true);
    EnciendeCPU100();
}

void TVisor_Orvandal_Comun::NorteArriba() {
    IDC_Orvandal* dc = ContextoMapa();
    // Headings near 0 and near a full turn are both north, so 6.28 is not taken as turned. Without
    // a context the view counts as not turned and the setting still switches.
    const bool girado = dc && std::fabs(dc->heading) > 0.01f && std::fabs(dc->heading - float(2.0 * kPiVista)) > 0.01f;
    TConfig& c = Config();
    // Track up goes on only from a view already at north with the setting off. A turned view, or
    // the setting already on, switches it off and starts the turn to north.
    c.TrackUp_MovingMap = (!girado && int(c.TrackUp_MovingMap) == 0) ? 1 : 0;
    if (int(c.TrackUp_MovingMap) == 0) IniciaGiroAnimado(kRumboNorte);
    Actu_Checks();
}

// ---- Pointer tools ------------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Reset_Herramienta() {
    if (IDC_Orvandal* dc = ContextoMapa()) dc->defaultMode = TZoomScrolls::kModoPan;
    Actu_Checks();
}

namespace {

void EligeHerramienta(TVisor_Orvandal_Comun& visor, IDC_Orvandal* dc, int modo) {
    if (!dc) return;
    // Choosing the active tool again drops back to panning. Reset_Herramienta refreshes the checks
    // itself, and Notifica_Herramienta is not called on this path.
    if (dc->defaultMode == modo) {
        visor.Reset_Herramienta();
        return;
    }
    dc->defaultMode = modo;
    visor.Notifica_Herramienta();
    visor.Actu_Checks();
    if (modo == TZoomScrolls::kModoZoomRect) dc->MarkUserChange(3);
}

} // namespace

void TVisor_Orvandal_Comun::HerramientaZoomRect() {
    EligeHerramienta(*this, ContextoMapa(), TZoomScrolls::kModoZoomRect);
}

void TVisor_Orvandal_Comun::HerramientaPan() {
    EligeHerramienta(*this, ContextoMapa(), TZoomScrolls::kModoPan);
}

void TVisor_Orvandal_Comun::HerramientaGiro() {
    EligeHerramienta(*this, ContextoMapa(), TZoomScrolls::kModoRotacion);
}

// ---- Setting switches ---------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::ConmutaAutozoom() {
    TConfig& c = Config();
    // Any value other than 0 counts as on, so afterwards the setting is exactly 0 or 1.
    c.Autozoom_MovingMap = int(c.Autozoom_MovingMap) != 0 ? 0 : 1;
}

void TVisor_Orvandal_Comun::ConmutaSombreado() {
    TConfig& c = Config();
    c.Shading = int(c.Shading) != 0 ? 0 : 1;
    Actu_Checks();
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::ConmutaRelieve(const char* texto) {
    TConfig& c = Config();
    if (TextoVacio(texto))
        c.DrawMapsShadingRelief = !bool(c.DrawMapsShadingRelief);
    else
        c.DrawMapsShadingRelief = std::atoi(texto) != 0;
    // The relief data is released on every call, also when the text asks for the state already
    // set, and before the repaint is requested.
    if (datos_) datos_->Relieves().LiberaDatos();
    Actu_Checks();
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::ModoRender3D(const char* texto) {
    TConfig& c = Config();
    if (TextoVacio(texto)) {
        const int actual = int(c._3DRenderMode);
        // The start value is also the answer for a current mode outside the list: 1 goes to 0,
        // while 2 goes to 3 and 5 wraps round to 0.
        int siguiente = 0;
        const int n = int(sizeof(kModosRender) / sizeof(kModosRender[0]));
        for (int i = 0; i < n; ++i)
            if (kModosRender[i] == actual) siguiente = kModosRender[(i + 1) % n];
        c._3DRenderMode = siguiente;
    } else {
        // A given number is stored as it stands, in the list or not; text without a number reads
        // as 0.
        c._3DRenderMode = std::atoi(texto);
    }
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::ProporcionZ3D(const char* texto) {
    // A proportion has no opposite state to switch to, so an empty text changes nothing here.
    if (TextoVacio(texto)) return;
    const double v = std::atof(texto);
    // atof also reads "inf" and "nan", which must not reach the setting.
    if (!std::isfinite(v)) return;
    Config().Z_Proportion = float(v);
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::VisionNocturna(const char* texto) {
    TConfig& c = Config();
    if (TextoVacio(texto))
        c.Vision_Nocturna = int(c.Vision_Nocturna) != 0 ? 0 : 1;
    else
        c.Vision_Nocturna = std::atoi(texto);
    // The setting is written first, so the symbols, the skin callback and the repaint that follow
    // find the new mode if they read it.
    if (TPasosPosicionViva* pasos = PasosPosicionViva()) pasos->Simbolos_Dia_Noche();
    auto& piel = Callbacks().skin_changed;
    if (piel) piel.funcion(piel.app);
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::ReaplicaVisionNocturna() {
    // An explicit "1" or "0" is passed because an empty text would switch the mode. The symbols,
    // skin and repaint are done again, and a setting such as 3 is stored as 1.
    VisionNocturna(int(Config().Vision_Nocturna) != 0 ? "1" : "0");
}

int TVisor_Orvandal_Comun::ModoVista3D() {
    IDC_Orvandal* dc = ContextoMapa();
    // Without a context the answer is 0, the same as for a view in mode 0.
    return dc ? dc->mode : 0;
}

// ---- Command groups -----------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Vista(TCommandOrvandaladv& r) {
    const char* arg = r.argumento.c_str();
    // Negative, NaN and infinite amounts become -1, which the steps read as none given; fractions
    // are cut, so 45.9 gives 45.
    const int cantidad = r.valor_numero >= 0.0f && std::isfinite(r.valor_numero) ? int(r.valor_numero) : -1;
    switch (r.comanda) {
    case COMANDA_ACERCAR:
    case COMANDA_ACERCAR_2:
        // The negative factor with zero speed selects the default step, and the null point gives
        // no anchor.
        ZoomInCmd(nullptr, false, -1.0f, 0.0f);
        break;
    case COMANDA_ALEJAR:
    case COMANDA_ALEJAR_2:
        ZoomOutCmd(nullptr, false, -1.0f, 0.0f);
        break;
    case COMANDA_HERRAMIENTA_ZOOM:
        HerramientaZoomRect();
        return true;
    case COMANDA_HERRAMIENTA_PAN:
        HerramientaPan();
        return true;
    case COMANDA_HERRAMIENTA_GIRO:
        HerramientaGiro();
        return true;
    case COMANDA_ZOOM_200:
        EscalaAlMapa(2.0);
        break;
    case COMANDA_ZOOM_100:
        EscalaAlMapa(1.0);
        break;
    case COMANDA_ZOOM_50:
        EscalaAlMapa(0.5);
        break;
    case COMANDA_ZOOM_25:
        EscalaAlMapa(0.25);
        break;
    case COMANDA_ZOOM_75:
        EscalaAlMapa(0.75);
        break;
    case COMANDA_MODO_NOCTURNO:
        VisionNocturna(arg);
        return true;
    case COMANDA_VISION_NOCTURNA_REAPLICA:
        ReaplicaVisionNocturna();
        return true;
    case COMANDA_GIRA_IZQUIERDA:
    case COMANDA_GIRA_DERECHA:
    case COMANDA_GIRA_IZQUIERDA_2:
    case COMANDA_GIRA_DERECHA_2:
    case COMANDA_INCLINA_MENOS:
    case COMANDA_INCLINA_MAS:
    case COMANDA_ALABEO_MAS:
    case COMANDA_ALABEO_MENOS:
    case COMANDA_CAMARA_BAJA:
    case COMANDA_CAMARA_SUBE:
        // Cases that return here skip the Repinta_Visor after the switch. Only those that break,
        // the zoom steps and fixed ratios, depend on it, so a new case must choose its exit
        // accordingly.
        GiraVista(r.comanda, cantidad);
        return true;
    case COMANDA_NORTE_ARRIBA:
        NorteArriba();
        return true;
    case COMANDA_AUTOZOOM:
        ConmutaAutozoom();
        return true;
    case COMANDA_SOMBREADO:
        ConmutaSombreado();
        return true;
    case COMANDA_RELIEVE:
        ConmutaRelieve(arg);
        return true;
    case COMANDA_MODO_RENDER_3D:
        ModoRender3D(arg);
        return true;
    case COMANDA_PROPORCION_Z:
        ProporcionZ3D(arg);
        return true;
    default:
        // False says that the command is not in this group and that nothing was done.
        return false;
    }
    Repinta_Visor();
    return true;
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Ajuste(TCommandOrvandaladv& r) {
    const int cantidad = r.valor_numero >= 0.0f && std::isfinite(r.valor_numero) ? int(r.valor_numero) : -1;
    // Tecla_Cursor gets one or two of these arrow key codes: the diagonals pass the vertical key
    // first and the horizontal second, and the straight moves pass 0 as the second.
    constexpr int kArriba = 38, kAbajo = 40, kIzquierda = 37, kDerecha = 39;
    switch (r.comanda) {
    case COMANDA_VER_TODO:
        Ajusta_Vista_Datos(true, true);
        return true;
    case COMANDA_CURSOR_TECLAS:
        Conmuta_Cursor_Teclas();
        return true;
    case COMANDA_CURSOR_ARRIBA:
        Tecla_Cursor(kArriba, 0, cantidad);
        return true;
    case COMANDA_CURSOR_ABAJO:
        Tecla_Cursor(kAbajo, 0, cantidad);
        return true;
    case COMANDA_CURSOR_IZQUIERDA:
        Tecla_Cursor(kIzquierda, 0, cantidad);
        return true;
    case COMANDA_CURSOR_DERECHA:
        Tecla_Cursor(kDerecha, 0, cantidad);
        return true;
    case COMANDA_CURSOR_ARRIBA_IZQUIERDA:
        Tecla_Cursor(kArriba, kIzquierda, cantidad);
        return true;
    case COMANDA_CURSOR_ABAJO_IZQUIERDA:
        Tecla_Cursor(kAbajo, kIzquierda, cantidad);
        return true;
    case COMANDA_CURSOR_ARRIBA_DERECHA:
        Tecla_Cursor(kArriba, kDerecha, cantidad);
        return true;
    case COMANDA_CURSOR_ABAJO_DERECHA:
        Tecla_Cursor(kAbajo, kDerecha, cantidad);
        return true;
    case COMANDA_ZOOM_TRACK_GRABADO:
    case COMANDA_ZOOM_RUTA_PENDIENTE:
    case COMANDA_ZOOM_INICIO:
    case COMANDA_ZOOM_FIN:
        // The four zoom commands share one call, which receives the command number to tell them
        // apart.
        Zoom_Movil_Actual(r.comanda);
        return true;
    default:
        return false;
    }
}
