// The device viewer's options pages (device_viewer.h): the options model read from "options.qxml" and
// handed out by section, the settings whose change needs more than a store (compared when the page
// closes), the menu refresh flag, the language change and the settings reset; and the options model's
// services (TServiciosOpciones) that the viewer fills while it lives. User-interface thread.
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "graphics/color_ramp.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/interfaces/shell_services.h"
#include "model/interfaces/option_services.h"
#include "model/forms/options_model.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/track_categories.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_services.h"
#include "viewer/options_pages.h"

namespace {

// The settings compared when an options page closes, in the order of the copies.
struct TAjusteVigilado {
    const char* seccion;
    const char* clave;
};
constexpr TAjusteVigilado kVigilados[] = {
    {"Coordenadas", "Datum"},
    {"General", "num_idioma"},
    {"General", "voice"},
    {"General", "Advanced_Level"},
    {"Directorios", "Maps2"},
    {"Directorios", "Data"},
    {"Windows", "WindowsMaximizeMode"},
    {"Windows", "WindowsScale3"},
    {"Windows", "BacklightSaveBatsTimer"},
    {"DEM", "Sombreado_Todo_DEM"},
    {"DEM", "Salto_Color_Todo_DEM"},
    {"DEM", "Pintar_Curvas_Nivel_DEM"},
    {"Colores", "Hypsometric_Colors"},
    {"TiempoReal", "AskReRoutingAtStart"},
    {"TiempoReal", "Metodo_Energia_Estimada"},
    {"TiempoReal", "Show_Current_Track_In_Map"},
    {"TiempoReal", "Profile"},
    {"TiempoReal", "Vehicle_Type"},
    {"TiempoReal", "AutoRouting"},
    {"Tracks", "TrackLegMode2"},
    {"Tracks", "TrackLegDistanceInterval"},
    {"Tracks", "TrackLegTimeInterval"},
    {"Tracks", "TrackLegChangeAlarm"},
    {"Tracks", "TrackLegChangeAlarmFitx"},
};
constexpr int kNumVigilados = int(sizeof(kVigilados) / sizeof(kVigilados[0]));

// The section command 1013 opens without a name.
constexpr const char* kSeccionGPS = "GPS";
// The section of a new profile's page.
constexpr const char* kSeccionPerfilNuevo = "create_profile_template";
// The fleet's position source kind of the GPS link.
constexpr int kFuenteGPSOptionsPages = 0;
// Language texts: {H772} the language change's progress, {H547} take gps.default?, {E1} the caption.
constexpr int kTextoCambioIdioma = 772;
constexpr int kTextoDefectos = 547;
constexpr int kTextoTituloOptionsPages = 1;
// {E245} "Not available": the text of the viewer options (kinds 104 and 106), which this viewer has not.
constexpr int kTextoNoDisponible = 245;
// The settings file's defaults file looked for in the first data folder.
constexpr const char* kFicheroDefectos = "gps.default";

// The start-up step that asks whether to continue the last navigation: put in front of the step list when
// the question is switched on (unless there), every occurrence removed when it is switched off.
constexpr const char* kPasoContinuarOpciones = "stepShowContinueOrNewNavigation";

void Actualiza_Pasos_Inicio_Opciones(bool pregunta) {
    TConfig& c = Config();
    std::string pasos = c.UIPageInitialSteps6.d_str().c_str();
    const std::string paso = kPasoContinuarOpciones;
    if (pregunta) {
        if (pasos.find(paso) != std::string::npos) return;
        pasos = paso + "," + pasos;
    } else {
        for (const std::string& quita : {paso + ",", paso})
            for (size_t i; (i = pasos.find(quita)) != std::string::npos;)
                pasos.erase(i, quita.size());
    }
    c.UIPageInitialSteps6 = pasos.c_str();
}

DString ValorAjuste(const TAjusteVigilado& a) {
    DString v;
    Config().GetValorStr(a.seccion, a.clave, v);
    return v;
}

struct TCambioIdioma {
    int idioma;
};

bool Proceso_Cambio_Idioma(void* valor, DString& /*error*/, TMonitorProc* /*monitor*/) {
    IdiomaGPS().Cambia_Idioma_Configurado(static_cast<TCambioIdioma*>(valor)->idioma);
    return true;
}

} // namespace

bool TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Modifica_Config(TElementoGPS* /*visor*/, const char* seccion,
                                                                     const char* clave, const char* texto) {
    return visor_->SetValorConfig(seccion, clave, texto);
}

void TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Reinicia_GPS(TElementoGPS* /*visor*/) {
    visor_->Marca_Reinicio_GPS();
}

void TVisor_OrvandalDuvari::Marca_Reinicio_GPS() {
    if (opciones_) opciones_->reinicio_gps = true;
}

void TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Aviso_Reinicio_Programa(TElementoGPS* /*visor*/) {
    visor_->Aviso_Reinicio_Programa();
}

void TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Ejecuta_Comanda(TElementoGPS* /*visor*/, int comanda,
                                                                     const char* argumento) {
    TCommandOrvandaladv r(comanda, argumento);
    if (!visor_->Ejecuta_Comanda(r)) visor_->Ejecuta_Comanda_Elemento(r);
}

void TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Texto_Opcion_Visor(TElementoGPS* /*visor*/, int /*tipo*/,
                                                                        TValCampo& valor) {
    valor.texto = IdiomaGPS().gps[kTextoNoDisponible].c_str();
}

bool TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Nombre_IGC_Ejemplo(DString& nombre) {
    // The file a flight logged on 23 March 2002 at 12:45:32 UTC gets: its short IGC name where the recordings
    // are named so ("Default_Naming_Track" 2), else its long one; the first flight of the day.
    constexpr int kNombradoIGCCorto = 2;
    constexpr int kPrimerVuelo = 1;
    TTrack vuelo;
    TPuntVol punto;
    punto.tiempo = TTempsUTC(2002, 3, 23, 12, 45, 32).Segs1970();
    vuelo.Anyade_Punto(punto, -1, true);
    nombre = int(Config().Default_Naming_Track) == kNombradoIGCCorto ? vuelo.Nombre_IGC_Corto(kPrimerVuelo)
                                                                     : vuelo.Nombre_IGC_Largo(kPrimerVuelo);
    nombre << ".IGC";
    return true;
}

bool TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Nombre_Valor_Campo(TEnumCampo campo, int valor, DString& texto) {
    const int c = int(campo);
    if (c < kPrimeraCategoria || c > kUltimaCategoria) return false;
    TCategoriaTrack categoria;
    categoria.Asigna(c, valor, true);
    categoria.A_String(texto, false);
    return true;
}

bool TVisor_OrvandalDuvari::TServiciosOpcionesVisor::Valores_Campo(TEnumCampo campo, VectorP<TValCampo>& lista) {
    const int c = int(campo);
    if (c < kPrimeraCategoria || c > kUltimaCategoria) return false;
    TCategoriaTrack::Lista_Valores(c, lista);
    return true;
}

void TVisor_OrvandalDuvari::Registra_Servicios_Opciones() {
    servicios_opciones_ = std::make_unique<TServiciosOpcionesVisor>(this);
    SetServiciosOpciones(servicios_opciones_.get());
}

void TVisor_OrvandalDuvari::Desregistra_Servicios_Opciones() {
    if (&ServiciosOpciones() == servicios_opciones_.get()) SetServiciosOpciones(nullptr);
    opciones_.reset();
}

TElementoGPS* TVisor_OrvandalDuvari::ModeloOpciones() const {
    return opciones_.get();
}

TElementoGPS* TVisor_OrvandalDuvari::GetConfigManager(DString& error, int comanda, const char* seccion) {
    const bool nuevo = !opciones_;
    if (nuevo) opciones_ = std::make_unique<TConfigManagerMain>(this);
    std::string nombre = seccion ? seccion : "";
    if (comanda == COMANDA_IDIOMA) {
        opciones_->Crea_Seleccion_Idioma();
    } else if (comanda != 0 && nuevo) {
        ++lecturas_opciones_;
        if (!opciones_->LeeXML(error)) {
            opciones_.reset();
            return nullptr;
        }
    }
    if (nombre.empty() && comanda == COMANDA_AJUSTES_GPS) nombre = kSeccionGPS;
    TElementoGPS* resultado = opciones_.get();
    if (!nombre.empty()) {
        resultado = opciones_->Busca_Seccion(nombre.c_str());
        if (!resultado) {
            error = "Section ";
            error << nombre.c_str() << " not found in options.qxml";
            opciones_.reset();
            return nullptr;
        }
    }
    copias_opciones_.clear();
    for (const TAjusteVigilado& a : kVigilados)
        copias_opciones_.push_back(ValorAjuste(a));
    opciones_->reinicio_gps = false;
    SetPeticionPendiente(nombre == kSeccionPerfilNuevo ? kPeticionPerfilNuevo : kPeticionOpciones, nullptr);
    return resultado;
}

bool TVisor_OrvandalDuvari::RefreshMenu() {
    const bool r = refresca_menu_;
    refresca_menu_ = false;
    return r;
}

void TVisor_OrvandalDuvari::Cambios_Opciones() {
    if (int(copias_opciones_.size()) != kNumVigilados) return;
    auto cambio = [this](const char* clave) {
        for (int i = 0; i < kNumVigilados; ++i)
            if (std::strcmp(kVigilados[i].clave, clave) == 0)
                return !(ValorAjuste(kVigilados[i]) == copias_opciones_[size_t(i)]);
        return false;
    };
    auto anterior = [this](const char* clave) {
        for (int i = 0; i < kNumVigilados; ++i)
            if (std::strcmp(kVigilados[i].clave, clave) == 0) return copias_opciones_[size_t(i)];
        return DString();
    };
    TConfig& c = Config();
    if (cambio("Datum") && Datos()) Datos()->Cambia_Datums_Todo(std::atoi(anterior("Datum").c_str()), int(c.Datum));
    if (cambio("num_idioma") || cambio("voice")) Cambia_Idioma(int(c.num_idioma));
    if (cambio("WindowsMaximizeMode")) {
        auto& cb = callbacks_device_.actu_screen;
        if (cb) cb.funcion(cb.app);
    }
    if (cambio("WindowsScale3")) {
        TCommandOrvandaladv r(COMANDA_ESCALA_INTERFAZ);
        Ejecuta_Comanda_UI(r, true);
    }
    // GPS settings the page marked as needing a restart, while the GPS link runs: it is stopped and the
    // moving map toggled, which starts it again with the new settings.
    if (opciones_ && opciones_->reinicio_gps && Datos() && Datos()->Flota().FuenteActiva(kFuenteGPSOptionsPages)) {
        ParaGPS(false);
        Set_MovingMap(-1, false);
    }
    // The relief is drawn again from its files with the new shading, colour steps, contours or ramp.
    const bool colores = cambio("Hypsometric_Colors");
    if (colores) ColoresHipsometricos().Carga_Config();
    if ((colores || cambio("Sombreado_Todo_DEM") || cambio("Salto_Color_Todo_DEM") ||
         cambio("Pintar_Curvas_Nivel_DEM")) &&
        Datos())
        Datos()->Relieves().LiberaDatos();
    if (cambio("Show_Current_Track_In_Map") && Datos()) {
        TControlFlotaBase& flota = Datos()->Flota();
        if (TElementoGPS* log = flota.TrackDeMovil(flota.MovilActual()))
            log->PonFlag(TElementoGPS::kFlagVisible, bool(c.Show_Current_Track_In_Map));
    }
    // The start-up step that asks whether to continue the last navigation follows the setting.
    if (cambio("AskReRoutingAtStart")) Actualiza_Pasos_Inicio_Opciones(bool(c.AskReRoutingAtStart));
    // Lap settings: the current mobile arms its lap and training alarms anew.
    if ((cambio("TrackLegMode2") || cambio("TrackLegDistanceInterval") || cambio("TrackLegTimeInterval") ||
         cambio("TrackLegChangeAlarm") || cambio("TrackLegChangeAlarmFitx")) &&
        Datos())
        Datos()->Flota().ReiniciaAlarmasEntrenamiento();
    if (cambio("Advanced_Level")) refresca_menu_ = true;
    if (cambio("Metodo_Energia_Estimada")) Recalcula_Tracks();
    if (cambio("BacklightSaveBatsTimer")) {
        TCommandOrvandaladv r(COMANDA_HW_RETROILUMINACION);
        Ejecuta_Comanda(r);
    }
    if (cambio("Profile")) c.ProfileId = int(c.Profile);
    // Automatic routing switched on or off: the skin and maps of the mode, and the navigation taken up
    // again, as command 2542 does.
    if (cambio("AutoRouting")) Cambia_Modo_OnRoad();
    if (cambio("Vehicle_Type")) vehiculo_cambiado_ = true;
    if (cambio("Maps2") || cambio("Data")) Cambios_Carpetas_Opciones(cambio("Maps2"), cambio("Data"));
    copias_opciones_.clear();
}

void TVisor_OrvandalDuvari::Cambia_Idioma(int idioma) {
    TCambioIdioma cambio{idioma};
    DString error;
    // The process replaces the language's texts while its progress page shows the titles: copies of them.
    const DString titulo(IdiomaGPS().menu[kTextoCambioIdioma]);
    const DString subtitulo(IdiomaGPS().gps[kTextoTituloOptionsPages]);
    ServiciosFachada().Ejecuta_Proceso_Lento(&Proceso_Cambio_Idioma, &cambio, error, titulo.c_str(), subtitulo.c_str());
    SetObjetoSeleccionado(nullptr, -1, false);
    // The options model holds the old texts: it is read again at its next use.
    opciones_.reset();
    copias_opciones_.clear();
    if (TComprobacionVoz comprobacion = ComprobacionVoz()) comprobacion();
    Datos_Modificados(nullptr, 0);
    auto& cb = Callbacks().language_changed;
    if (cb) cb.funcion(cb.app);
    TCommandOrvandaladv lista_mapas(COMANDA_RECARGAR_MAPAS);
    Ejecuta_Comanda(lista_mapas);
    if (Datos()) {
        DString mensaje;
        if (TElementoGPS* actual = Datos()->Balizas().FicheroActual(mensaje)) Cierra_Elemento(actual, 0);
    }
    Recarga_Perfiles();
}

void TVisor_OrvandalDuvari::Reset_Configuracion() {
    opciones_.reset();
    copias_opciones_.clear();
    TConfig& c = Config();
    DString defectos;
    c.Data.Parse(false);
    DString carpeta = c.Data.Carpeta(0);
    if (int(c.Advanced_Level) != 0 && !carpeta.IsEmpty() && carpeta.c_str()[0] == '/') {
        if (carpeta.Ultimo_Caracter() != '/') carpeta << "/";
        DString fichero(carpeta);
        fichero << kFicheroDefectos;
        if (TFitxUtils::Existe_Fichero(TStringNomFitx(fichero.c_str())) && Datos() &&
            Datos()->MessageBox(IdiomaGPS().menu[kTextoDefectos].c_str(),
                                IdiomaGPS().gps[kTextoTituloOptionsPages].c_str(), MENSAJE_SI_NO) == RESPUESTA_SI)
            defectos = fichero;
    }
    c.ResetToDefaults(defectos);
    InitDefaultProfiles(true);
    DString modo;
    modo << int(c.Preferred_3Dmode);
    Aplica_Modo_3D(modo.c_str(), false);
}
