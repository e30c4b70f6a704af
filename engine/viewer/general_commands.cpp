// Commands of the common viewer that the command executors pass on (viewer.h): fitting the view, the map
// heading, the current map's page and opacity, the raster caches and the map order, closing everything,
// property pages, the search results, the point delete, the relief close, new waypoint lists, recent
// files, the track colouring and leg mode, the settings reset, the demonstration data, and the anchor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/program_language.h"
#include "base/program_log.h"
#include "graphics/color_ramp.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "maps/raster_cache.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/camera_flight.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Language texts: {K39} the heading prompt, {E1} the caption, {H421} the title of the kind 59 chooser.
constexpr int kTextoGiroGeneral = 39;
constexpr int kTextoTituloGeneral = 1;
constexpr int kTextoFichero59General = 421;
constexpr int kTipoFichero59General = 59;
// Radians to degrees for the heading's initial text.
constexpr double kRadianesAGradosGeneral = 57.29578;
// The map opacities 335 switches between.
constexpr int32_t kOpacidadMediaGeneral = 128;
constexpr int32_t kOpacidadPlenaGeneral = 255;
// Property page kinds: the navigation preview's own kind, and the plain page.
constexpr TTipoObjetoGPS kTipoVistaPreviaGeneral = TTipoObjetoGPS(77);
constexpr int kModoPropiedadesPreviaGeneral = 8;
constexpr int kModoPropiedadesGeneral = 1;
// Waypoint files of this file kind hold the temporary search results.
constexpr int kFicheroBusquedaGeneral = 3;
// From this leg mode on, "Color_autoLeg_Mode" colours the legs alternately.
constexpr int kModoTramosColorGeneral = 2;
// The symbol of the anchor waypoint.
constexpr const char* kSimboloAnclaGeneral = "anchor";

TCjtoCharts* MapasGeneral(TDatos_Orvandal* datos) {
    return datos ? dynamic_cast<TCjtoCharts*>(&datos->Mapas()) : nullptr;
}

// The newest waypoint file of search results; null when none is loaded.
TBalizas* ResultadosBusquedaGeneral(TDatos_Orvandal* datos) {
    if (!datos) return nullptr;
    TListaFicheros& balizas = datos->Balizas();
    for (int i = balizas.Count() - 1; i >= 0; --i)
        if (auto* l = dynamic_cast<TBalizas*>(balizas[i]); l && l->TipoFicheroLista() == kFicheroBusquedaGeneral)
            return l;
    return nullptr;
}

} // namespace

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_General(TCommandOrvandaladv& r) {
    const char* arg = r.argumento.c_str();
    TElementoGPS* e = r.elemento;
    switch (r.comanda) {
    case COMANDA_VER_TODO:
        Ajusta_Vista_Datos(true, true);
        Actu_Checks();
        return true;
    case COMANDA_GIRAR_MAPA:
        Pide_Giro_Grados();
        return true;
    case COMANDA_PROPIEDADES_MAPA_ACTIVO:
        Propiedades_Mapa_Actual();
        return true;
    case COMANDA_TRANSPARENCIA_MAPA:
        ConmutaTransparenciaMapa();
        return true;
    case COMANDA_MAPA_AL_FONDO_PRIMERO:
        if (TCjtoCharts* mapas = MapasGeneral(Datos())) mapas->RotaMapas();
        Actu_Rect_Datos(false, nullptr, 0);
        return true;
    case COMANDA_VACIAR_CACHE_RASTER:
        VaciaCacheRaster();
        Repinta_Visor();
        return true;
    case COMANDA_CACHE_RASTER_DISCO:
        BorraDiscoCacheRaster();
        return true;
    case COMANDA_CERRAR_TODO:
        Cierra_Todo();
        return true;
    case COMANDA_PROPIEDADES:
    case COMANDA_PROPIEDADES_BALIZA:
    case COMANDA_PROPIEDADES_RELIEVE:
    case COMANDA_PROPIEDADES_1251:
        MuestraPropiedades(e);
        return true;
    case COMANDA_LISTA_BALIZAS_ACTUAL: {
        // The element's waypoint list (a waypoint stands for the list that holds it).
        TElementoGPS* lista = e;
        while (lista && !dynamic_cast<TBalizas*>(lista))
            lista = lista->GetPadre();
        HazListaActual(lista ? lista : e);
        return true;
    }
    case COMANDA_RESULTADOS_BUSQUEDA:
        SeleccionaPrimeroNuevos();
        return true;
    case COMANDA_BORRAR_PUNTO_ACTUAL:
        // The delete itself reports the change and repaints.
        BorraPuntoActual();
        return true;
    case COMANDA_CERRAR_RELIEVE:
        if (e && e->Tipo_Obj() == OBJ_RELIEVE) TVisor_Orvandal_Comun::Cierra_Elemento(e, 1);
        return true;
    case COMANDA_NUEVA_LISTA_BALIZAS:
        Pide_Nombre_Fichero_Balizas();
        return true;
    case COMANDA_ABRIR_FICHERO_59:
        Abre_Dialogo_Fichero(nullptr, kTipoFichero59General, IdiomaGPS().menu[kTextoFichero59General].c_str());
        return true;
    case COMANDA_CONMUTA_AJUSTE:
        Conmuta_Config(arg);
        return true;
    case COMANDA_COLOREAR_TRACK:
    case COMANDA_COLOREAR_TRACK_2:
        Set_Color_Campo(arg);
        return true;
    case COMANDA_MODO_TRAMOS:
        Set_TrackLegMode(arg);
        return true;
    case COMANDA_RESETEAR_MENUS:
        if (auto* device = dynamic_cast<TVisor_OrvandalDuvari*>(this)) device->Reset_Configuracion();
        return true;
    case COMANDA_DATOS_DEMO:
        Lista_Datos_Demo();
        return true;
    default:
        break;
    }
    if (r.comanda >= COMANDA_FICHERO_RECIENTE && r.comanda <= COMANDA_FICHERO_RECIENTE + 9) {
        Abre_Reciente(r.comanda - COMANDA_FICHERO_RECIENTE + 1, arg);
        return true;
    }
    return false;
}

// ---- Property pages ----------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Muestra_Propiedades(TElementoGPS* elemento, bool marca, int tipo) {
    if (!elemento) elemento = ObjetoSeleccionado();
    auto* device = dynamic_cast<TVisor_OrvandalDuvari*>(this);
    if (!elemento || !device || !device->CallbacksDevice().properties) return true;
    int modo = tipo;
    if (elemento->Tipo_Obj() == kTipoVistaPreviaGeneral)
        modo = kModoPropiedadesPreviaGeneral;
    else if (marca)
        modo = kModoPropiedadesGeneral;
    auto& cb = device->CallbacksDevice().properties;
    const int respuesta = cb.funcion(cb.app, elemento, modo, nullptr, nullptr);
    if (modo != kModoPropiedadesPreviaGeneral) SetPeticionPendiente(0, nullptr, nullptr);
    return respuesta != 0;
}

bool TVisor_Orvandal_Comun::SeleccionaPrimeroNuevos() {
    TBalizas* resultados = ResultadosBusquedaGeneral(Datos());
    TBaliza* primera = resultados ? resultados->At(0) : nullptr;
    if (!primera) return false;
    Datos_Modificados(resultados, 0);
    SetObjetoSeleccionado(primera, -1);
    return true;
}

// ---- The map heading, the current map ----------------------------------------------------------------

bool TVisor_Orvandal_Comun::Pide_Giro_Grados() {
    IDC_Orvandal* dc = ContextoMapa();
    DString inicial;
    inicial << (dc ? double(dc->GetHeading()) * kRadianesAGradosGeneral : 0.0);
    return PideTextoModo(kPeticionGiroGrados, nullptr, IdiomaGPS().gps[kTextoTituloGeneral].c_str(),
                         IdiomaGPS().mapas[kTextoGiroGeneral].c_str(), inicial.c_str(), "", kEntradaTexto);
}

void TVisor_Orvandal_Comun::Propiedades_Mapa_Actual() {
    Reset_Herramienta();
    TCjtoCharts* mapas = MapasGeneral(Datos());
    TElementoGPS* mapa = mapas ? mapas->MapaActual() : nullptr;
    if (!mapa) return;
    SetObjetoSeleccionado(mapa, -1);
    Muestra_Propiedades(mapa, true, -1);
}

void TVisor_Orvandal_Comun::ConmutaTransparenciaMapa() {
    TCjtoCharts* mapas = MapasGeneral(Datos());
    auto* mapa = mapas ? dynamic_cast<TMapa*>(mapas->MapaActual()) : nullptr;
    if (!mapa) return;
    mapa->opacidad = mapa->opacidad == kOpacidadMediaGeneral ? kOpacidadPlenaGeneral : kOpacidadMediaGeneral;
    Invalida_Mapa();
    Repinta_Visor();
}

// ---- Track colouring and legs ------------------------------------------------------------------------

TColorVariableParams& TVisor_Orvandal_Comun::RampaTracks() {
    static TColorVariableParams rampa;
    return rampa;
}

void TVisor_Orvandal_Comun::Rango_Colores_Tracks() {
    if (!Datos()) return;
    const int campo = int(Config().Colorear);
    if (campo == -1) return;
    TListaFicheros& tracks = Datos()->Tracks();
    double minimo = std::numeric_limits<double>::infinity();
    double maximo = -std::numeric_limits<double>::infinity();
    const TParamsRetValCampo params;
    for (int i = 0; i < tracks.Count(); ++i) {
        auto* t = dynamic_cast<TTrack*>(tracks[i]);
        if (!t) continue;
        for (int j = 0; j < t->NumPuntos(); ++j) {
            TValCampo valor;
            if (!t->Retorna_Val_Campo_Punto(TEnumCampo(campo), j, valor, params)) continue;
            const double v = valor.AsDouble();
            if (!std::isfinite(v)) continue;
            minimo = std::min(minimo, v);
            maximo = std::max(maximo, v);
        }
    }
    if (!(minimo <= maximo)) return;
    TColorVariableParams& rampa = RampaTracks();
    // The preset by field: speeds and the like blue to red, field 33 red to green, any other the rainbow.
    if (campo == 10 || campo == 31 || campo == 60)
        rampa.SetAzulRojo();
    else if (campo == 33)
        rampa.SetRojoVerde();
    else
        rampa.SetArcoIris();
    // The points are looked up by their stored values, so the range stays in those units.
    rampa.SetRango(minimo, maximo);
}

void TVisor_Orvandal_Comun::Aplica_Colores_Tracks() {
    if (!Datos()) return;
    TConfig& c = Config();
    const bool con_rampa =
        int(c.Colorear) != -1 || (int(c.TrackLegMode2) >= kModoTramosColorGeneral && bool(c.Color_autoLeg_Mode));
    if (con_rampa) Rango_Colores_Tracks();
    TListaFicheros& tracks = Datos()->Tracks();
    for (int i = 0; i < tracks.Count(); ++i) {
        auto* t = dynamic_cast<TTrack*>(tracks[i]);
        if (!t) continue;
        t->rampa_color = con_rampa ? &RampaTracks() : nullptr;
        if (con_rampa) t->Colorea_Puntos(0);
    }
}

void TVisor_Orvandal_Comun::Set_Color_Campo(const char* texto) {
    if (texto && *texto) {
        Config().Colorear = DString(texto).atoi();
        Aplica_Colores_Tracks();
        Repinta_Visor();
    }
    Actu_Rect_Datos(false, nullptr, 0);
}

void TVisor_Orvandal_Comun::Set_TrackLegMode(const char* texto) {
    if (!texto || !*texto) return;
    const int modo = DString(texto).atoi();
    if (modo == int(Config().TrackLegMode2)) return;
    Config().TrackLegMode2 = modo;
    SetObjetoSeleccionado(nullptr, -1);
    SetObjetoSenyalado(nullptr, int64_t(-2));
    Recalcula_Tracks();
    Aplica_Colores_Tracks();
    Actu_Rect_Datos(false, nullptr, 0);
}

// ---- The anchor ---------------------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Pon_Ancla(const TPuntoCoord& punto, bool foco) {
    if (!ancla_) ancla_ = std::make_unique<TBaliza>(nullptr);
    auto* ancla = static_cast<TBaliza*>(ancla_.get());
    ancla->SetSimbolo(kSimboloAnclaGeneral);
    ancla->punto = punto;
    if (!foco) {
        SetElementoFoco(ancla);
        return;
    }
    SetElementoFoco(nullptr);
    EnfocaElemento(ancla, true, -1);
    // Without a camera flight the view goes to the anchor at once.
    if (ElementoFoco() == ancla) CentraEnCoordenada(punto);
    if (IDC_Orvandal* dc = ContextoMapa()) dc->userChanges = 0;
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::Pinta_Ancla(IDCcoord& dc) {
    TElementoGPS* ancla = ancla_.get();
    if (!ancla) return;
    TElementoGPS* foco = ElementoFoco();
    const bool volando = foco && foco == static_cast<TElementoGPS*>(Transicion()) && DestinoTransicion() == ancla;
    if (foco == ancla || volando) ancla->Pinta_Elemento(dc, nullptr, nullptr);
}
