// The device viewer's object (device_viewer.h).
#include "viewer/device_viewer.h"

#include <initializer_list>

#include "base/deferred_calls.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "maps/map_index.h"
#include "model/commands/commands.h"
#include "model/interfaces/shell_services.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_values.h"
#include "model/forms/options_model.h"
#include "viewer/options_pages.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "viewer/startup_thread.h"
#include "viewer/viewer_services.h"

namespace {

// Units of the memory fields: 2213 and 2706 count 1024 bytes, 831 thousandths of the bytes.
constexpr unsigned kBytesKb = 1024;
constexpr double kFactorKbIndice = 0.001;
// The map window state a global field reports while a route's points are edited.
constexpr int kEstadoRutaEditadaDeviceViewer = 278;
// Map window states that are not special: the normal one and the two plan states.
constexpr int kEstadoNormalDeviceViewer = 0;
constexpr int kEstadoPlano1DeviceViewer = 24;
constexpr int kEstadoPlano2DeviceViewer = 25;
// Magnitudes whose fields have no alarm entry in the data-field menu (none, text, date).
constexpr int kMagnitudesSinAlarma[] = {0, 10, 15};
// Language texts of the slope and leg-mode entries: {H1128} and {I216}.
constexpr int kTextoPendiente = 1128;
constexpr int kTextoLegMode = 216;
// The progress text of a running road route calculation ("MovingMap").
constexpr int kTextoCalculandoRuta = 130;

// A field's own entries in the data-field menu.
struct TEntradasCampo {
    TEnumCampo campo;
    std::initializer_list<int> comandas;
};
const TEntradasCampo kEntradasCampo[] = {
    {CAMPO_CONTADOR, {COMANDA_CAMPO_RESET, COMANDA_CAMPO_MENU_2466, COMANDA_CAMPO_DISTANCIA}},
    {CAMPO_CONTADOR_TOTAL1, {COMANDA_CAMPO_RESET_TOTAL1, COMANDA_CAMPO_MENU_2466, COMANDA_CAMPO_DISTANCIA_TOTAL1}},
    {CAMPO_CONTADOR_TOTAL2, {COMANDA_CAMPO_RESET_TOTAL2, COMANDA_CAMPO_MENU_2466, COMANDA_CAMPO_DISTANCIA_TOTAL2}},
    {CAMPO_MENU_357, {COMANDA_CAMPO_MENU_251, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_346,
     {COMANDA_CAMPO_MENU_2537, COMANDA_CAMPO_MENU_2466, COMANDA_TRACKLOG_GRABAR, COMANDA_TRACKLOG_PARAR,
      COMANDA_TRACKLOG_PAUSAR}},
    {CAMPO_MENU_342, {COMANDA_CAMPO_MENU_2525, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_344, {COMANDA_CAMPO_MENU_2526, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_72, {COMANDA_CAMPO_MENU_246, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_306, {COMANDA_CAMPO_MENU_2471, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_71, {COMANDA_CAMPO_MENU_245, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_SUBIDA, {COMANDA_CAMPO_MENU_2545, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_BAJADA, {COMANDA_CAMPO_MENU_2456, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_83, {COMANDA_CAMPO_MENU_2474, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_85, {COMANDA_CAMPO_MENU_2475, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_325, {COMANDA_CAMPO_MENU_2546, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_326, {COMANDA_CAMPO_MENU_2547, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_327, {COMANDA_CAMPO_MENU_2548, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_MENU_328, {COMANDA_CAMPO_MENU_2549, COMANDA_CAMPO_MENU_2466}},
    {CAMPO_GRAFICO_PERFIL,
     {COMANDA_ZOOM_PERFIL_XY, COMANDA_ZOOM_PERFIL_X, COMANDA_ZOOM_PERFIL_Y, COMANDA_ZOOM_PERFIL_TOTAL}},
};

bool EsPendiente(TEnumCampo c) {
    return c == CAMPO_PENDIENTE || c == CAMPO_PENDIENTE_2 || c == CAMPO_PENDIENTE_3 || c == CAMPO_PENDIENTE_4;
}

// A folder of the check: trimmed and ended with a separator; empty when the setting names none.
DString CarpetaComprobada(DString carpeta) {
    carpeta.Trim();
    if (carpeta.IsEmpty()) return carpeta;
    const std::string s = carpeta.c_str();
    if (s.back() != '/' && s.back() != '\\') carpeta << "/";
    return carpeta;
}

} // namespace

TVisor_OrvandalDuvari::TVisor_OrvandalDuvari() : TVisor_Orvandal_Comun(nullptr), workspace_(kFicheroWorkspace) {
    SetNombre(TStringNomFitx(IdiomaGPS().gps[kTextoNombre].c_str()));
    TCarpetasConocidas::Set_Path_AppData(workspace_);
    SetVisorRaiz(this);
    contexto_ = std::make_unique<IDC_RazudiRAZ>();
    contexto_->BindWindow(nullptr, this);
    Registra_Servicios_Opciones();
    contexto_->invalidaVentana = [this](bool inmediato) {
        auto& cb = callbacks_device_.invalidate;
        if (cb) cb.funcion(cb.app, inmediato);
    };
}

TVisor_OrvandalDuvari::~TVisor_OrvandalDuvari() {
    // The start-up thread works on this viewer: it is stopped first (its stop waits at most 4 s).
    Libera_Thread_Arranque();
    Desregistra_Servicios_Opciones();
    if (GetVisorRaiz() == this) SetVisorRaiz(nullptr);
}

void TVisor_OrvandalDuvari::SetDatos(TDatos_Orvandal* datos) {
    TVisor_Orvandal_Comun::SetDatos(datos);
    datos_device_ = dynamic_cast<TDatos_Orvandal_Duvari*>(datos);
    if (datos_device_) datos_device_->SetVisor(this);
}

void TVisor_OrvandalDuvari::CambiaTemaUI(const char* tema) {
    auto& cb = callbacks_device_.tema_ui;
    if (cb) cb.funcion(cb.app, tema && *tema ? tema : kTemaPorDefecto);
}

int TVisor_OrvandalDuvari::MemoriaUIEngine() {
    auto& cb = callbacks_device_.memoria_ui;
    return cb ? cb.funcion(cb.app) : 0;
}

bool TVisor_OrvandalDuvari::Ejecuta_Comanda_UI(TCommandOrvandaladv& comanda, bool inmediato) {
    auto& cb = callbacks_device_.ejecuta_comanda;
    if (!cb) return false;
    cb.funcion(cb.app, comanda, inmediato && TThreadZVK::InMainThreadNow());
    return true;
}

void TVisor_OrvandalDuvari::Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) {
    auto& cb = callbacks_device_.datos_modif;
    if (cb) cb.funcion(cb.app, elemento, tipo);
}

int TVisor_OrvandalDuvari::Actu_Rect_Datos(int a, int /*b*/, int c) {
    Actu_Rect_Datos(a != 0, nullptr, c);
    return 0;
}

// The map view's drawing context is not built yet: the request is counted.
void TVisor_OrvandalDuvari::Repinta(int /*a*/, int /*b*/) {
    ++peticiones_repintado_;
    // While the full-processor mode runs the live view step paints anyway.
    if (cpu100_) return;
    contexto_->RepaintView(kRepaintOptionsDefecto.Bytes());
}

// ---- Global fields and the data-field menu -------------------------------------------------------

bool TVisor_OrvandalDuvari::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                      const TParamsRetValCampo& params) {
    valor.texto = "";
    valor.valor = 0.0;
    DString texto;
    switch (int(campo)) {
    case CAMPO_VIEWER_SIN_VALOR:
        return false;
    case CAMPO_VALOR_EXTERNO_1:
    case CAMPO_VALOR_EXTERNO_1 + 1:
    case CAMPO_VALOR_EXTERNO_3: {
        const int v = valores_externos[int(campo) - CAMPO_VALOR_EXTERNO_1];
        valor.SetInteger(v);
        texto << v;
        valor.texto = texto;
        return true;
    }
    case CAMPO_INFO_BALIZA_ACTUAL:
    case CAMPO_VELOCIDAD_BALIZA_ACTUAL: {
        // The viewer's proximity word is cleared when its element dies: a gone waypoint answers nothing.
        TElementoGPS* baliza = ElementoProximidad();
        if (!baliza) return false;
        return baliza->Retorna_Val_Campo_Global2(
            campo == CAMPO_VELOCIDAD_BALIZA_ACTUAL ? CAMPO_VELOCIDAD_BALIZA : CAMPO_INFO_BALIZA_ACTUAL, valor, params);
    }
    case CAMPO_BALIZA_ACTUAL:
        if (!ElementoProximidad()) return false;
        valor.objeto = ElementoProximidad();
        return true;
    case CAMPO_MEMORIA_INDICE_MAPAS: {
        const double kb = (Datos() ? double(Datos()->Indice().MemoriaUsada()) : 0.0) * kFactorKbIndice;
        texto.Dsprintf("%.0f kB", kb);
        valor.SetString(texto.c_str());
        return true;
    }
    case CAMPO_MEMORIA_UI: {
        const int bytes = MemoriaUIEngine();
        texto.Dsprintf("%d Kb", bytes > 0 ? int(unsigned(bytes) / kBytesKb) : 0);
        valor.SetString(texto.c_str());
        return true;
    }
    case CAMPO_MEMORIA: {
        const unsigned kb = ((Datos() ? Datos()->MemoriaUsada() : 0u) + unsigned(sizeof(*this))) / kBytesKb;
        texto.Dsprintf("%u kB", kb);
        valor.SetString(texto.c_str());
        valor.valor = double(kb);
        return true;
    }
    case CAMPO_BLUETOOTH: {
        const int encendido = bool(Config().BluetoothEnabled) ? 1 : 0;
        valor.SetInteger(encendido);
        texto << encendido;
        valor.texto = texto;
        return true;
    }
    case CAMPO_ESTADO_VENTANA_MAPA: {
        // While a route's points are edited the state reads as the route editing's own number.
        const TElementoGPS* editado = ObjetoSeleccionado();
        const bool ruta = EstadoWinMapa() == kEstadoEdicionPuntos && editado && editado->Tipo_Obj() == OBJ_RUTA;
        valor.SetInteger(ruta ? kEstadoRutaEditadaDeviceViewer : EstadoWinMapa());
        return true;
    }
    case CAMPO_PROGRESO_CARGA: {
        // A running road route calculation first; else the start-up's progress while its thread runs;
        // nothing once both have ended.
        float porcentaje = 0.0f;
        const TConsultaCalculoRuta calculo = ConsultaCalculoRuta();
        if (calculo != nullptr && calculo(porcentaje)) {
            valor.SetString(IdiomaGPS().movingmap[kTextoCalculandoRuta].c_str());
            valor.valor = double(porcentaje);
            return true;
        }
        if (!thread_arranque_ || thread_arranque_->Terminado()) return false;
        valor.SetString(thread_arranque_->Monitor().Texto_Proceso(true).c_str());
        valor.valor = double(thread_arranque_->Monitor().Porcentaje());
        return true;
    }
    default:
        break;
    }
    if (Datos() && Datos()->Retorna_Val_Campo(campo, valor, params)) return true;
    return TVisor_Orvandal_Comun::Retorna_Val_Campo_Global2(campo, valor, params);
}

bool TVisor_OrvandalDuvari::Navegando_Ruta_Vista() {
    return EstadoWinMapa() == kEstadoEdicionPuntos;
}

bool TVisor_OrvandalDuvari::Ventana_Mapa_Especial(int /*modo*/) {
    const int estado = EstadoWinMapa();
    return estado != kEstadoNormalDeviceViewer && estado != kEstadoPlano1DeviceViewer &&
           estado != kEstadoPlano2DeviceViewer;
}

int TVisor_OrvandalDuvari::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    TDatos_Orvandal* datos = Datos();
    if (!datos) return hijos.Count();
    TElementoGPS* contenedores[] = {&datos->Mapas(), &datos->Tracks(), &datos->Balizas(),
                                    &datos->POIs(),  &datos->Rutas(),  &datos->Relieves()};
    for (TElementoGPS* c : contenedores)
        hijos.Inserta(c);
    return hijos.Count();
}

void TVisor_OrvandalDuvari::Menu_Contexto_Campo(TVectorComandas& lista, TEnumCampo campo) {
    lista.Anyade_Comanda(COMANDA_CAMPO_CAMBIAR);
    const int magnitud = int(Magnitud_Campo(campo));
    bool con_alarma = true;
    for (int m : kMagnitudesSinAlarma)
        con_alarma &= magnitud != m;
    if (con_alarma) {
        DString id;
        id << int(campo);
        lista.Anyade_Comanda(COMANDA_CAMPO_ALARMA, false, nullptr, id.c_str());
    }
    lista.Anyade_Comanda(COMANDA_SEPARADOR);
    lista.Anyade_Comanda(COMANDA_CAMPO_MENU_240);
    for (const TEntradasCampo& e : kEntradasCampo) {
        if (e.campo != campo) continue;
        for (int c : e.comandas)
            lista.Anyade_Comanda(c);
        return;
    }
    if (EsPendiente(campo))
        lista.Anyade_Comanda(COMANDA_CAMPO_AJUSTE, false, IdiomaGPS().menu[kTextoPendiente].c_str(), "slope");
    else if (campo >= CAMPO_NOMBRE_SEGMENTO && campo <= CAMPO_BAJADA_SEGMENTO) // the current leg's fields
        lista.Anyade_Comanda(COMANDA_CAMPO_AJUSTE, false, IdiomaGPS().vuelos[kTextoLegMode].c_str(), "legmode");
}

// ---- Storage cards, data folders and the map index -----------------------------------------------

void TVisor_OrvandalDuvari::Reindexa_Tras_Tarjeta(int espera_ms) {
    // The card's file system may still be mounting: the check runs later, never blocking the UI thread.
    PostExecuteF(&TVisor_OrvandalDuvari::Tarjeta_Insertada, nullptr, espera_ms);
}

void TVisor_OrvandalDuvari::Tarjeta_Insertada(void*) {
    Comprueba_Carpetas_Datos(false);
    Carga_Indice_Mapas(nullptr, true, 0);
}

void TVisor_OrvandalDuvari::Comprueba_Carpetas_Datos(bool crear) {
    TConfig& c = Config();
    c.Data.Parse(false);
    c.Maps2.Parse(false);
    const DString carpetas[] = {CarpetaComprobada(c.Data.Carpeta(0)), CarpetaComprobada(c.POIs.d_str()),
                                CarpetaComprobada(c.Maps2.Carpeta(0)), CarpetaComprobada(c.SpeedCams.d_str())};
    bool faltan = false;
    for (const DString& f : carpetas)
        faltan |= !f.IsEmpty() && !orvan_platform::IsDirectory(f.c_str());
    if (!faltan) return;

    const char* titulo = IdiomaGPS().gps[kTextoNombre].c_str();
    if (crear) {
        for (const DString& f : carpetas) {
            if (f.IsEmpty() || orvan_platform::IsDirectory(f.c_str())) continue;
            if (!orvan_platform::MakeFolders(f.c_str())) {
                DString linea("The data folder could not be created: ");
                linea << f;
                RegistraComun(linea.c_str(), true);
            }
        }
        // The notice never holds the start: made during the first start-up stage (the splash page's
        // step), it waits for the second, when the map page is up; otherwise for the next turn of the
        // message loop.
        if (etapa_arranque_ == 1)
            aviso_carpetas_pendiente_ = true;
        else
            PostExecuteF(&TVisor_OrvandalDuvari::Aviso_Carpetas_Creadas, nullptr, 0);
        return;
    }
    if (!Datos()) return;
    SetPeticionPendiente(kPeticionCarpetasDatos, nullptr);
    const int boton = Datos()->MessageBox(IdiomaGPS().menu[kTextoPreguntaCarpetas].c_str(), titulo, MENSAJE_SI_NO);
    // An answer given at once (the system's box) is acted on now; the program's page answers through
    // EndMessageBox later.
    if (boton == RESPUESTA_SI || boton == RESPUESTA_NO || boton == RESPUESTA_CANCELAR || boton == RESPUESTA_OK)
        Respuesta_MessageBox(boton);
}

void TVisor_OrvandalDuvari::Aviso_Carpetas_Creadas(void*) {
    if (Datos())
        Datos()->MessageBox(IdiomaGPS().menu[kTextoCarpetasCreadas].c_str(), IdiomaGPS().gps[kTextoNombre].c_str(),
                            MENSAJE_SIMPLE);
}

void TVisor_OrvandalDuvari::Carga_Indice_Mapas(TMonitorProc* monitor, bool forzar, int argumento) {
    if (indice_mapas_cargado_ && !forzar) return;
    if (monitor) {
        Escanea_Indice_Mapas(monitor, argumento);
        indice_mapas_cargado_ = true;
        if (!TMonitorProc::HayStop(monitor)) Notifica(nullptr);
        return;
    }
    // The slow process reads and writes the index under the language loaded now.
    if (auto* indice = Datos() ? dynamic_cast<TIndiceMapas*>(&Datos()->Indice()) : nullptr) indice->PonIdiomaActual();
    DString error;
    ServiciosFachada().Ejecuta_Proceso_Lento(&Proceso_Indice_Mapas, this, error,
                                             IdiomaGPS().mapas[kTextoIndiceMapas].c_str(),
                                             IdiomaGPS().gps[kTextoNombre].c_str());
    indice_mapas_cargado_ = true;
}

bool TVisor_OrvandalDuvari::Proceso_Indice_Mapas(void* visor, DString& /*error*/, TMonitorProc* monitor) {
    static_cast<TVisor_OrvandalDuvari*>(visor)->Escanea_Indice_Mapas(monitor, 1);
    return true;
}

// Loads the map index and scans the map folders when it must (the index's Refresh, engine/maps).
void TVisor_OrvandalDuvari::Escanea_Indice_Mapas(TMonitorProc* /*monitor*/, int /*argumento*/) {
    ++cargas_indice_;
    if (Datos()) Datos()->Indice().Refresh();
}
