// The device viewer's painting of the map view in timed stages, its real-time message handler and the
// full-processor mode (see device_viewer.h). User-interface thread only.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "graphics/rasterizer16.h"
#include "graphics/vector_math.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "vectormaps/geocode_list.h"
#include "viewer/camera_flight.h"
#include "viewer/device_viewer.h"
#include "waypoints/photos.h"
#include "waypoints/waypoint_list.h"

namespace {

// The timed view step: the tilt advances by its speed times this per millisecond (radians), the turn by its
// step times this; a tilt faster than the end speed stops at the maximum going up and at 0 going down; a
// turn ends on its target once the rest is within the step and this margin (radians).
constexpr float kMsInclinacionDevicePaint = 0.001f;
constexpr float kMsGiroDevicePaint = 0.01f;
constexpr float kVelocidadFinInclinacionDevicePaint = 0.01f;
constexpr float kHolguraGiroDevicePaint = 0.005f;
// Paint stage letters in the order of the slow-paint line, with the stage each stands for.
struct TLetraEtapa {
    int etapa;
    const char* prefijo;
};
constexpr TLetraEtapa kOrdenLog[] = {{1, "SlowPaints s"}, {2, ",m"}, {3, ",t"}, {4, ",r"}, {6, ",i"},
                                     {7, ",d"},           {5, ",w"}, {8, ",t"}, {9, ",m"}, {10, ",n"}};
// The prototype mode's value of the map request's number whose default is 255.
constexpr int32_t kNumeroProto = 7;
// The fleet's list of the user's saved destinations.
constexpr int kListaMisDestinos = 0;
// The pointer map point: a light red cross of size 10, pen 2.
constexpr TColorIG kRojoClaro(255, 128, 128);
constexpr int kLadoCruzPuntero = 10;
constexpr int kPlumaPuntero = 2;
// The map message: 200 pixels wide, text measured with compute-rectangle and word-break, drawn with
// word-break; yellow background, frame (210, 210, 10) with radius 5.
constexpr int kAnchoMensaje = 200;
constexpr int kFlagsMedida = 0x410;
constexpr int kFlagsTexto = 16;
constexpr TColorIG kAmarillo(255, 255, 0);
constexpr TColorIG kMarcoMensaje(210, 210, 10);
constexpr int kRadioMensaje = 5;
// The line test paints this many times in each rasterizer mode.
constexpr int kRepeticionesTestLineas = 100;
// The text background mode that leaves the background as it is.
constexpr int kFondoTransparente = 1;

// Swaps the drawing surfaces of two contexts for its life: every way out swaps them back.
class TIntercambioSuperficies {
public:
    TIntercambioSuperficies(IDC& propio, IDC& destino) : propio_(propio), destino_(destino) {
        propio_.Swap(destino_, true, true);
    }
    ~TIntercambioSuperficies() { propio_.Swap(destino_, false, true); }
    TIntercambioSuperficies(const TIntercambioSuperficies&) = delete;
    TIntercambioSuperficies& operator=(const TIntercambioSuperficies&) = delete;

private:
    IDC& propio_;
    IDC& destino_;
};

// Puts the clip a surface had back on its drawing once the view has painted on it (the view's own clip goes
// with the surface's rasterizer while they are swapped).
class TRecorteDestino {
public:
    explicit TRecorteDestino(IDC& destino) : destino_(destino) { recortado_ = destino.GetClipRect(recorte_); }
    ~TRecorteDestino() {
        if (!recortado_) return;
        destino_.PushClipRect(recorte_);
        destino_.PopClipRect();
    }
    TRecorteDestino(const TRecorteDestino&) = delete;
    TRecorteDestino& operator=(const TRecorteDestino&) = delete;
    // The clip in force on the surface; false without one.
    bool Recorte(TRectIG& r) const {
        r = recorte_;
        return recortado_;
    }

private:
    IDC& destino_;
    TRectIG recorte_;
    bool recortado_ = false;
};

// While the view paints on a borrowed surface with a rectangle of its own (a map gadget smaller than the
// window), it draws only inside that rectangle and the surface's clip: the page around it stays as painted.
class TRecorteVista {
public:
    TRecorteVista(IDC& propio, const TRectIG* rect, const TRecorteDestino& destino) : propio_(propio) {
        if (!rect) return;
        activo_ = true;
        propio_.ClearClipRect();
        TRectIG fuera;
        if (destino.Recorte(fuera)) propio_.PushClipRect(fuera);
        propio_.PushClipRect(*rect);
    }
    ~TRecorteVista() {
        if (activo_) propio_.ClearClipRect();
    }
    TRecorteVista(const TRecorteVista&) = delete;
    TRecorteVista& operator=(const TRecorteVista&) = delete;

private:
    IDC& propio_;
    bool activo_ = false;
};

} // namespace

void TVisor_OrvandalDuvari::Marca_Etapa(int etapa) {
    const uint32_t ahora = GetTickCountAdv() - inicio_pintado_;
    etapas_[etapa - 1] = ahora - marca_etapa_;
    marca_etapa_ = ahora;
}

int TVisor_OrvandalDuvari::RepintateI(IDC& destino, const TRectIG* rect, bool panning) {
    IDC_RazudiRAZ& dc = *contexto_;
    inicio_pintado_ = GetTickCountAdv();
    marca_etapa_ = 0;
    for (uint32_t& e : etapas_)
        e = 0;
    if (rect) {
        dc.fixedRect = *rect;
        dc.fixedRectOn = true;
        dc.viewRect = *rect;
    }
    if (encuadre_pendiente_.activo && dc.fixedRectOn) {
        encuadre_pendiente_.activo = false;
        TPuntoCoord centro;
        float escala = 0.0f;
        if (dc.GetCentreAndScale(centro, escala) && escala == encuadre_pendiente_.escala &&
            centro.lon == encuadre_pendiente_.centro.lon && centro.lat == encuadre_pendiente_.centro.lat)
            Encuadra_Rect_Datos(encuadre_pendiente_.rect, encuadre_pendiente_.margen);
    }
    const float escala_pantalla = destino.screen_scale;
    {
        TRecorteDestino recorte_destino(destino);
        TIntercambioSuperficies intercambio(dc, destino);
        TRecorteVista recorte(dc, rect, recorte_destino);
        dc.screen_scale = escala_pantalla;
        if (test_lineas) {
            test_lineas = false;
            const int32_t modo = TRasterizerZVK16s::debug_ForcLineNoPol;
            TRasterizerZVK16s::debug_ForcLineNoPol = 2;
            TCronometro sin_poligonos;
            for (int i = 0; i < kRepeticionesTestLineas; ++i)
                Pinta_Vista(false);
            const double t1 = sin_poligonos.TiempoPasado().Segundos() * 1000.0;
            TRasterizerZVK16s::debug_ForcLineNoPol = 1;
            TCronometro con_poligonos;
            for (int i = 0; i < kRepeticionesTestLineas; ++i)
                Pinta_Vista(false);
            const double t2 = con_poligonos.TiempoPasado().Segundos() * 1000.0;
            TRasterizerZVK16s::debug_ForcLineNoPol = modo;
            DString texto("Test lines with polygons?\r\n ");
            texto << "no polygons: t= " << t1 << "\r\n"
                  << "si polygons: t= " << t2 << "\r\n";
            if (Datos()) Datos()->MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoNombre].c_str(), MENSAJE_SIMPLE);
            return 0;
        }
        texto_estado = "";
        Pinta_Vista(panning);
        dc.End3DPass();
    }
    Marca_Etapa(10);
    if (marca_etapa_ > kPinturaLentaMs) {
        DString linea;
        for (const TLetraEtapa& l : kOrdenLog)
            linea << l.prefijo << int(etapas_[l.etapa - 1]);
        linea << "\n";
        RegistraComun(linea.c_str(), true);
    }
    return 0;
}

void TVisor_OrvandalDuvari::Pinta_Vista(bool panning) {
    IDC_RazudiRAZ& dc = *contexto_;
    const uint32_t inicio = GetTickCountAdv();
    if (cpu100_) {
        bool repinta = false;
        PasoVivo(repinta);
    }
    const bool estaba_panning = dc.IDCcoord::IsPanning();
    if (panning) dc.SetPanning(true);
    if (dc.altServer) {
        peticion_redibujo = false;
        dc.lineas3D = 0;
    }
    pintado = true;
    const TRectIG cliente = dc.GetClientRectV();
    apaisado_ = cliente.Height() < cliente.Width();
    // Without a projection nothing is painted: the screen keeps what it shows.
    if (!dc.GetProyeccion()) {
        if (panning) dc.SetPanning(estaba_panning);
        return;
    }
    // The 3D camera's refresh (the view follows the followed element first), then the whole context takes
    // the map background colour before anything is drawn.
    Refresca_Vista_3D();
    BorraFondo();
    PintaCielo();
    if (dc.mode == 2 && dc.Get3D()) dc.Begin3DPass(-0.0f, true);
    Pinta_Contenido();
    if (DatosDevice()) {
        dc.PaintOverlay(int(Config().Vision_Nocturna) != 0 ? TColoresIG::F_White() : TColoresIG::F_Black());
        // The key cursor goes over everything of the map, under the message box, whose text stays readable.
        CursorTeclas().Pinta(dc);
        if (EstadoWinMapa() == 0) Pinta_Mensaje_Mapa();
        dc.End3DPass();
        if (TElementoGPS* capturado = Capturado()) capturado->Pinta_Drag(dc, TPointIG(0, 0), -1, 0);
    }
    duracion_ultimo_pintado = GetTickCountAdv() - inicio;
    if (dc.mode == 2) dc.End3DPass();
    texto_estado = "";
    if (panning) dc.SetPanning(estaba_panning);
    if (peticion_redibujo) EnciendeCPU100();
}

int TVisor_OrvandalDuvari::Pinta_Contenido() {
    IDC_RazudiRAZ& dc = *contexto_;
    const uint32_t inicio = GetTickCountAdv();
    dc.altServer = this;
    // The live view shows the map at once and a wide view's relief when its cells are read.
    TRelieve::TLecturaEnFondo relieve_en_fondo;
    try {
        if (DatosDevice()) Pinta_Capas();
        // Where the user put the pointer down while picking an address.
        if (PuntoMapaPuntero().Rellenado()) {
            TPointIG p;
            if (dc.GeoToScreen(PuntoMapaPuntero(), p)) {
                dc.SetPen(kRojoClaro, kPlumaPuntero);
                dc.Cruz(p, kLadoCruzPuntero);
            }
        }
        if (DatosDevice() && pintado && EstadoWinMapa() != kEstadoBuscaDireccion)
            DatosDevice()->Flota().PintaMoviles(dc);
    } catch (const std::exception& e) {
        // The rest of the view still paints; each distinct failure is logged once.
        const std::string texto = e.what();
        if (std::find(errores_contenido_.begin(), errores_contenido_.end(), texto) == errores_contenido_.end()) {
            errores_contenido_.push_back(texto);
            DString linea("Pinta_Contenido: ");
            linea << texto.c_str();
            RegistraComun(linea.c_str(), true);
        }
    }
    const uint32_t duracion = GetTickCountAdv() - inicio;
    duracion_contenido = duracion;
    tick_ultimo_pintado = GetTickCountAdv();
    if (!dc.IsPanning()) pintado_lento = duracion > kContenidoLentoMs;
    if (int(Config().Modo_Proto) != 0) pintado_lento = false;
    return 0;
}

void TVisor_OrvandalDuvari::Pinta_Capas() {
    IDC_RazudiRAZ& dc = *contexto_;
    TDatos_Orvandal_Duvari& datos = *DatosDevice();
    Marca_Etapa(1);
    TParamsPintaMapas params;
    params.flag1 = false;
    params.flag2 = true;
    params.numero1 = 0;
    params.flags3[0] = false;
    params.flags3[1] = !dc.IsPanning();
    if (int(Config().Modo_Proto) != 0) params.numero4 = kNumeroProto;
    dc.antialias_lineas = bool(Config().AntiAliasing);
    const bool muestra_balizas =
        !(PeticionPendiente() == kPeticionVistaGeneral && !bool(Config().Show_Waypoints_At_Overview));
    // The user's waypoints come before the map's names: their icons take their places first, and a name of
    // the map that would run under one is left out, as a name that would cover another name is.
    if (muestra_balizas)
        for (int i = 0; i < datos.Balizas().Count(); ++i)
            if (auto* f = dynamic_cast<TBalizas*>(datos.Balizas()[i])) f->Reserva_Iconos(dc);
    datos.Mapas().Pinta_Mapas(dc, params);
    datos.Pinta_Marcos_Mapas(dc);
    Marca_Etapa(2);
    // The data elements: the loaded tracks (each skips itself when out of view; a mobile's track only
    // when it is the current mobile's, if so chosen), the routes, then whatever else the data set lists
    // for drawing.
    Prepara_Pinta_Tracks(dc, nullptr, 0);
    Pinta_Rutas(dc);
    for (int i = 0; i < datos.TracksRutas().Count(); ++i)
        if (TElementoGPS* e = datos.TracksRutas()[i]) e->Pinta_Elemento(dc, nullptr, nullptr);
    Marca_Etapa(3);
    // Nothing of the view's own goes over the routes: the navigated route is drawn with the data elements.
    Marca_Etapa(4);
    // No POI file is ever loaded into the data set's POI collection: there is nothing to draw.
    Marca_Etapa(6);
    if (TListaGeoCodes* destinos = datos.Flota().GetListaFavoritos(kListaMisDestinos)) destinos->Pinta(dc);
    Marca_Etapa(7);
    if (muestra_balizas) {
        // Every waypoint file paints its waypoints (a hidden one nothing).
        for (int i = 0; i < datos.Balizas().Count(); ++i)
            if (TElementoGPS* e = datos.Balizas()[i]) e->Pinta_Elemento(dc, nullptr, nullptr);
        for (int i = 0; i < datos.Elementos().Count(); ++i)
            if (TElementoGPS* e = datos.Elementos()[i]) e->Pinta_Elemento(dc, nullptr, nullptr);
    }
    Marca_Etapa(5);
    if (auto* fotos = dynamic_cast<TCjtoFotos*>(datos.Fotos())) fotos->Pinta_Fotos(dc);
    Marca_Etapa(8);
    Pinta_Ancla(dc);
    Marca_Etapa(9);
    // The view's own marks (the key cursor, the message box) go over the mobiles too: Pinta_Vista draws them.
}

bool TVisor_OrvandalDuvari::MensajeMapaVisible() {
    if (TextoClick().IsEmpty() || contexto_->mode == 2) return false;
    return GetTickCountAdv() - TiempoClick() <= kDuracionMensajeMapaMs;
}

void TVisor_OrvandalDuvari::Pinta_Mensaje_Mapa() {
    mensaje_pintado_ = false;
    if (!MensajeMapaVisible()) return;
    IDC_RazudiRAZ& dc = *contexto_;
    TPointIG p;
    if (!dc.GeoToScreen(PuntoClick(), p)) return;
    const DString& mensaje = TextoClick();
    mensaje_pintado_ = true;
    const int lado = int(float(kAnchoMensaje) * float(Config().UIWindowsScale));
    TRectIG r(p.x, p.y, p.x + lado, p.y + lado);
    dc.SetBkMode(kFondoTransparente);
    dc.SetTextColor(TColoresIG::F_Black());
    dc.DrawTextA(mensaje, r, kFlagsMedida);
    const TRectIG texto = r;
    TRectIG fondo(r.left - 2, r.top - 1, r.right + 2, r.bottom + 1);
    dc.SetBrush(kAmarillo);
    dc.SetPen(kAmarillo, 1);
    dc.Rectangle(fondo);
    fondo = TRectIG(fondo.left - 1, fondo.top - 1, fondo.right + 1, fondo.bottom + 1);
    dc.SetPen(kMarcoMensaje, 1);
    dc.Rectangle_Arrodonit_Vacio(fondo, kRadioMensaje);
    TRectIG t = texto;
    dc.DrawTextA(mensaje, t, kFlagsTexto);
}

// ---- Real-time messages and the full-processor mode ---------------------------------------------------

void TVisor_OrvandalDuvari::MarcaComanda(const TTempsUTC* cuando) {
    comanda_vista_ = true;
    if (cuando)
        tiempo_comanda_ = *cuando;
    else
        tiempo_comanda_.Set_Ahora();
}

int TVisor_OrvandalDuvari::MsgTiempoReal(int tipo, intptr_t parametro) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    if (comanda_vista_ && ahora.Segs1970() > tiempo_comanda_.Segs1970() + kComandaVistaSegundos) comanda_vista_ = false;
    bool repinta = false;
    PasoVivo(repinta);
    return TVisor_Orvandal_Comun::MsgTiempoReal(tipo, parametro);
}

void TVisor_OrvandalDuvari::Msg_Timer_Play() {
    Ciclo_Ahorro_GPS();
    // A relief whose cells the cache's thread reads shows once they are there.
    if (TRelieve::PinturasPendientes() > 0) contexto_->RepaintView(kRepaintOptionsDefecto.Bytes());
    // A map message that has run out leaves the map.
    if (mensaje_pintado_ && !MensajeMapaVisible()) {
        mensaje_pintado_ = false;
        contexto_->RepaintView(kRepaintOptionsDefecto.Bytes());
    }
    if (!cpu100_) return;
    if (GetTickCountAdv() - tick_ultimo_pintado > kPausaTimerPlayMs) {
        bool repinta = false;
        PasoVivo(repinta);
    }
    Repinta(1, 0);
    if (Datos() == nullptr) return;
    TControlFlotaBase& flota = Datos()->Flota();
    TElementoGPS* movil = flota.MovilActual();
    TPuntoCoord punto;
    float rumbo = 0.0f;
    int fuente = -1;
    if (movil != nullptr && flota.AnimacionActiva() && flota.FixMovil(movil, punto, rumbo, fuente) &&
        fuente == kFuenteReplayMovil)
        NuevoPuntoGPS(movil, true, false);
}

bool TVisor_OrvandalDuvari::Ventana_Visible() {
    auto& cb = Callbacks().app_visible;
    return cb ? cb.funcion(cb.app) : true;
}

bool TVisor_OrvandalDuvari::EnciendeCPU100() {
    fin_cpu100_ = 0;
    if (!cpu100_) {
        cpu100_ = true;
        tick_paso_vivo_ = GetTickCountAdv();
        auto& cb = callbacks_device_.cpu100;
        if (cb) cb.funcion(cb.app, true);
    }
    return true;
}

void TVisor_OrvandalDuvari::ApagaCPU100(uint32_t ms) {
    if (ms > 0) {
        if (fin_cpu100_ == 0) {
            fin_cpu100_ = GetTickCountAdv() + ms;
            if (fin_cpu100_ == 0) fin_cpu100_ = 1;
        }
    } else {
        fin_cpu100_ = 0;
        const bool estaba = cpu100_;
        cpu100_ = false;
        auto& cb = callbacks_device_.cpu100;
        if (estaba && cb) cb.funcion(cb.app, false);
    }
    // A replay that is set (the data set's replayed element) outlives the mode: paused, it holds its place
    // and plays on when resumed.
    if (Datos() && Datos()->GetAnimationTrack() == nullptr) Datos()->Flota().ParaAnimaciones();
}

void TVisor_OrvandalDuvari::PasoVivo(bool& repinta) {
    const uint32_t ahora = GetTickCountAdv();
    if (fin_cpu100_ != 0 && int32_t(ahora - fin_cpu100_) >= 0) {
        fin_cpu100_ = 0;
        cpu100_ = false;
        auto& cb = callbacks_device_.cpu100;
        if (cb) cb.funcion(cb.app, false);
        return;
    }
    const uint32_t transcurrido = ahora - tick_paso_vivo_;
    if (int32_t(transcurrido) < 1) return;
    tick_paso_vivo_ = ahora;
    if (Paso_Vista_Temporizado(transcurrido, repinta))
        EnciendeCPU100();
    else if (cpu100_)
        ApagaCPU100(kApagaCPU100Ms);
}

bool TVisor_OrvandalDuvari::Paso_Vista_Temporizado(uint32_t transcurrido, bool& repinta) {
    IDC_RazudiRAZ& dc = *contexto_;
    const uint32_t ahora = GetTickCountAdv();
    // The tilt of entering or leaving a 3D view and the animated turn, stepped by the elapsed time.
    const bool inclina = std::fabs(velocidad_inclinacion) > kSinInclinacion;
    const bool gira = std::fabs(PasoGiro()) > kSinInclinacion;
    bool moviendo = inclina || gira;
    motivos_movimiento_ = (inclina ? kMovimientoInclinacion : 0u) | (gira ? kMovimientoGiro : 0u);
    if (moviendo) {
        const float e = float(transcurrido);
        dc.pitch += velocidad_inclinacion * kMsInclinacionDevicePaint * e;
        const float paso = PasoGiro() * kMsGiroDevicePaint * e;
        dc.SetHeading(dc.heading + paso);
        if (velocidad_inclinacion > kVelocidadFinInclinacionDevicePaint && dc.pitch > Inclinacion_Maxima()) {
            dc.pitch = Inclinacion_Maxima();
            velocidad_inclinacion = 0.0f;
            dc.RefreshView();
            dc.SetPanning(false);
            Actu_Checks();
            moviendo = false;
        } else if (velocidad_inclinacion < -kVelocidadFinInclinacionDevicePaint && dc.pitch < 0.0f) {
            dc.pitch = 0.0f;
            velocidad_inclinacion = 0.0f;
            dc.SetPanning(false);
            dc.Exit3D(true);
            Actu_Checks();
            moviendo = false;
        }
        if (gira) {
            const float objetivo = RumboObjetivo();
            const float resto = AngleDifference(dc.heading, objetivo);
            if (!(std::fabs(paso) < std::fabs(resto) - kHolguraGiroDevicePaint)) {
                if (dc.heading != objetivo) dc.SetHeading(objetivo);
                FinGiro();
                dc.SetPanning(false);
                if (int(Config().TrackUp_MovingMap) == 0) Actu_Checks();
                moviendo = false;
            }
        }
        dc.UpdateCamera();
        repinta = true;
    }
    if (dc.flinging) {
        dc.FlingStep(ahora, duracion_ultimo_pintado);
        if (dc.flinging) {
            repinta = true;
            moviendo = true;
            motivos_movimiento_ |= kMovimientoLanzado;
        }
    }
    // A camera flight: on its arrival the view counts as refitted and the scale is told on.
    if (Transicion() != nullptr && Transicion()->Activo()) {
        repinta = true;
        if (Paso_Transicion()) {
            moviendo = true;
            motivos_movimiento_ |= kMovimientoVuelo;
        } else {
            dc.OnScaleChanged(dc.GetScale());
            Actu_Checks();
        }
    }
    if (dc.IsAnimating()) {
        dc.AnimationStep();
        repinta = true;
        moviendo = true;
        motivos_movimiento_ |= kMovimientoAnimacion;
    }
    // The replay's synchronisation, the shown position between fixes and the replay mobiles' advance.
    if (Paso_Reproduccion(transcurrido, repinta)) {
        moviendo = true;
        motivos_movimiento_ |= kMovimientoReproduccion;
    }
    if (ComandaRepetida() != -1) {
        Repite_Comanda();
        motivos_movimiento_ |= kMovimientoComanda;
        return true;
    }
    return moviendo;
}
