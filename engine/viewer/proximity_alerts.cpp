// The proximity part's alerts around the position (viewer_proximity.h): the single-waypoint alert, announced
// once per waypoint, and the multi-waypoint proximity with its entry and exit events; both can mirror the
// waypoints in range into "SARVIK_WPT_ACTUAL.wpt" for other programs. Run for each processed fix of the
// current mobile, on the user-interface thread.
//
// An alert: the text is the speed limit (code x 10 km/h) and, unless the waypoint's list is a radar
// list, its name; the alarm sound ("Nombre_Fitx_Alarma_Radar" for radars, else "Nombre_Fitx_Alarma2")
// is queued; the over-speed test decides the media's sequence value; a container with small pictures
// that was not played yet offers its media once (asked first under "AskForPlayAttached").
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/elements/attachments.h"
#include "model/fields/sound_queue.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/viewer.h"
#include "viewer/viewer_proximity.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Metres added to every waypoint's alarm radius by the searches here.
constexpr float kMargenAlarma = 0.0f;
// Km/h per metre per second.
constexpr float kKmhPorMs = 3.6f;
// Attachment kinds the alert looks at: small pictures (the media of an alert), videos and sounds (asked).
constexpr int kAdjuntoImagenPequenya = ADJ_IMAGEN_PEQUENYA;
// Media modes and sequence values of the player.
constexpr int kModoRadar = 11;
constexpr int kModoBaliza = 2;
constexpr int kSecuenciaSobrevelocidad = -2;
constexpr int kSecuenciaPreguntada = -4;
constexpr int kSecuenciaNormal = -1;
// The removal of a waypoint's media through the program's player.
constexpr int kModoQuitaMedios = -1;
// The file that holds the question before playing.
constexpr const char* kFicheroPregunta = "autoplay.txt";
constexpr const char* kSeccionTituloProximityAlerts = "DezorOZI";
constexpr const char* kLogEntra = "TVisor_Orvandal_Comun::Entra_Proximidad_Moving_Map ";
constexpr const char* kLogSale = "TVisor_Orvandal_Comun::Sale_Proximidad_Moving_Map ";

TBaliza* ComoBaliza(TElementoGPS* e) {
    return e != nullptr && e->Tipo_Obj() == OBJ_BALIZA ? static_cast<TBaliza*>(e) : nullptr;
}

// The waypoint's container of attachments, else its list's; and whether its list is a radar list.
TContenedor* Contenedor(TElementoGPS* baliza, bool& radar) {
    radar = false;
    if (baliza == nullptr) return nullptr;
    TContenedor* propio = baliza->GetContenedor(0);
    TElementoGPS* padre = baliza->GetPadre();
    TContenedor* del_padre = nullptr;
    if (padre != nullptr) {
        del_padre = padre->GetContenedor(0);
        radar = padre->IsRadar();
    }
    return propio != nullptr ? propio : del_padre;
}

DString NombreBaliza(TElementoGPS* baliza) {
    const TBaliza* b = ComoBaliza(baliza);
    return b != nullptr ? b->GetSubString(TBaliza::kNombre) : DString(baliza ? baliza->Nombre().c_str() : "");
}

bool HayTipo(const TContenedor& c, int tipo) {
    for (int i = 0; i < c.Count(); ++i)
        if (c[i] != nullptr && c[i]->TipoEfectivo() == tipo) return true;
    return false;
}

// The question text: the program folder's autoplay.txt; empty when it cannot be read.
DString TextoPregunta() {
    TStringNomFitx fichero(kFicheroPregunta);
    TCarpetasConocidas::Set_Path_Exe(fichero);
    DString texto;
    std::string contenido;
    if (FILE* f = std::fopen(fichero.c_str(), "rb")) {
        char buf[4096];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        contenido.assign(buf, n);
    }
    texto = contenido.c_str();
    return texto;
}

} // namespace

bool TProximidadVisor::Sobrevelocidad(int codigo, float velocidad_ms, float margen_kmh) {
    if (codigo == 0 || margen_kmh < 0.0f || !(velocidad_ms >= 0.0f)) return false;
    return velocidad_ms * kKmhPorMs + margen_kmh <= float(codigo * 10);
}

DString TProximidadVisor::Texto_Alerta(int codigo, bool radar, const char* nombre) {
    DString texto;
    if (codigo != 0) texto << codigo * 10;
    if (!radar && nombre != nullptr) {
        if (!texto.IsEmpty() && *nombre != '\0') texto << " ";
        texto << nombre;
    }
    return texto;
}

TStringNomFitx TProximidadVisor::Fichero_Sonido_Alarma(bool radar) {
    TstringConfig& ajuste = radar ? Config().Nombre_Fitx_Alarma_Radar : Config().Nombre_Fitx_Alarma2;
    TStringNomFitx fichero(ajuste.c_str());
    if (fichero.strlen() == 0 || !fichero.es_extension("WAV") || TFitxUtils::Existe_Fichero(fichero)) return fichero;
    const DString nombre = fichero.nom_fitx_ext();
    TStringNomFitx en_programa(nombre.c_str());
    TCarpetasConocidas::Set_Path_ExeD(en_programa, "symbols/sounds");
    TStringNomFitx en_datos;
    if (Config().Data.Numero() > 0) en_datos.Set_Path_y_Fitx(Config().Data.Carpeta(0).c_str(), nombre.c_str());
    for (const TStringNomFitx* f : {&en_programa, &en_datos}) {
        if (f->strlen() == 0 || !TFitxUtils::Existe_Fichero(*f)) continue;
        ajuste = f->c_str();
        return *f;
    }
    return fichero;
}

void TProximidadVisor::Reproduce_Adjuntos(TElementoGPS* contenedor, int modo, int secuencia, const char* texto) {
    DString linea("Reproduce_Adjuntos: no media player (mode ");
    linea << modo << ", sequence " << secuencia << ") " << (texto ? texto : "") << " "
          << (contenedor ? contenedor->Nombre().c_str() : "");
    RegistraComun(linea.c_str(), true);
}

void TProximidadVisor::Espejo_Balizas(const std::vector<TElementoGPS*>& balizas) {
    TStringNomFitx fichero(kFicheroBalizasActuales);
    TCarpetasConocidas::Set_Path_AppData(fichero);
    std::vector<TBaliza*> copiables;
    for (TElementoGPS* e : balizas)
        if (TBaliza* b = ComoBaliza(e)) copiables.push_back(b);
    if (copiables.empty()) {
        if (TFitxUtils::Existe_Fichero(fichero)) TFitxUtils::Delete_File(fichero);
        return;
    }
    TBalizas lista;
    for (TBaliza* b : copiables) {
        auto* copia = new TBaliza(&lista);
        copia->Copia(*b);
        lista.Inserta(copia, -1, false);
    }
    DString error;
    if (!lista.GuardaWpt(fichero, error, nullptr)) {
        DString linea("SaveNearWaypoints: ");
        linea << error.c_str();
        RegistraComun(linea.c_str(), true);
    }
}

bool TProximidadVisor::Alerta_Baliza(TElementoGPS* movil, TElementoGPS* baliza) {
    bool radar = false;
    TContenedor* contenedor = Contenedor(baliza, radar);
    if (bool(Config().SaveNearWaypoints) && contenedor == nullptr) return false;
    const TBaliza* b = ComoBaliza(baliza);
    const int codigo = b != nullptr ? b->Velocidad() : 0;
    const DString nombre = NombreBaliza(baliza);
    const DString texto = Texto_Alerta(codigo, radar, nombre.c_str());
    if (bool(Config().WakeUpScreenAtWPT) && visor_.Callbacks().wake_up)
        visor_.Callbacks().wake_up.funcion(visor_.Callbacks().wake_up.app);
    visor_.SonidoAlarma(radar);
    const float velocidad = visor_.Datos() != nullptr ? visor_.Datos()->Flota().VelocidadMovil(movil) : -1.0f;
    const bool sobrevelocidad = Sobrevelocidad(codigo, velocidad, float(Config().SpeedAlertRadar));
    if (contenedor != nullptr && !contenedor->reproducido && HayTipo(*contenedor, kAdjuntoImagenPequenya)) {
        bool preguntada = false;
        if (bool(Config().AskForPlayAttached) &&
            (HayTipo(*contenedor, ADJ_VIDEO) || HayTipo(*contenedor, ADJ_SONIDO))) {
            preguntada = true;
            const char* titulo = Texto_Idioma_Seccion(kSeccionTituloProximityAlerts, 1);
            const int respuesta =
                visor_.Datos() != nullptr
                    ? visor_.Datos()->MessageBox(TextoPregunta().c_str(), titulo ? titulo : "", MENSAJE_PREGUNTA_SI_NO)
                    : 0;
            if (respuesta != RESPUESTA_SI) {
                contenedor->reproducido = true;
                return true;
            }
        }
        const int secuencia =
            sobrevelocidad ? kSecuenciaSobrevelocidad : (preguntada ? kSecuenciaPreguntada : kSecuenciaNormal);
        visor_.Reproduce_Adjuntos(contenedor, radar ? kModoRadar : kModoBaliza, secuencia, texto.c_str(), !radar);
        if (preguntada) contenedor->reproducido = true;
    }
    return true;
}

void TProximidadVisor::Aviso_Waypoint_Moving_Map(const TPuntoCoord& fix, TElementoGPS* movil) {
    if (visor_.Datos() == nullptr || !fix.Rellenado()) return;
    float distancia = 0.0f;
    TElementoGPS* baliza = visor_.Datos()->Baliza_Alarma_En(fix, kMargenAlarma, distancia);
    TElementoGPS* anterior = visor_.ElementoProximidad();
    if (baliza == anterior) return;
    if (bool(Config().SaveNearWaypoints)) {
        std::vector<TElementoGPS*> una;
        if (baliza != nullptr) una.push_back(baliza);
        Espejo_Balizas(una);
    }
    auto& encola = visor_.Callbacks().attachment;
    if (baliza != nullptr) {
        Alerta_Baliza(movil, baliza);
    } else if (anterior != nullptr) {
        if (encola) {
            TStringNomFitx vacio;
            encola.funcion(encola.app, nullptr, vacio, NombreBaliza(anterior).c_str(), kModoQuitaMedios);
        } else {
            visor_.Limpia_Visor_Fotos();
            visor_.Limpia_Visor_Textos();
            visor_.Para_Medios();
        }
    }
    if (encola && anterior != nullptr) {
        bool radar = false;
        if (TContenedor* c = Contenedor(anterior, radar)) {
            TStringNomFitx vacio;
            encola.funcion(encola.app, c, vacio, NombreBaliza(anterior).c_str(), kModoQuitaMedios);
        }
    }
    visor_.SetElementoProximidad(baliza);
}

void TProximidadVisor::Actu_Proximidad_Moving_Map(const TPuntoCoord& fix, TElementoGPS* movil) {
    if (visor_.Datos() == nullptr || !fix.Rellenado()) return;
    float distancia = 0.0f;
    TVectorElementosGPS encontrados(5, 5, false);
    visor_.Datos()->Balizas_Alarma_En(fix, kMargenAlarma, distancia, encontrados);
    std::vector<TElementoGPS*> nueva;
    for (int i = 0; i < encontrados.Count(); ++i)
        if (encontrados[i] != nullptr) nueva.push_back(encontrados[i]);
    if (bool(Config().SaveNearWaypoints)) Espejo_Balizas(nueva);
    const std::vector<TElementoGPS*> antes = visor_.ListaProximidad();
    for (TElementoGPS* b : nueva)
        if (std::find(antes.begin(), antes.end(), b) == antes.end()) Entra_Proximidad_Moving_Map(movil, b);
    for (TElementoGPS* b : antes)
        if (std::find(nueva.begin(), nueva.end(), b) == nueva.end()) Sale_Proximidad_Moving_Map(b);
    visor_.SetListaProximidad(nueva);
}

int TProximidadVisor::Entra_Proximidad_Moving_Map(TElementoGPS* movil, TElementoGPS* baliza) {
    // The waypoint comes from this fix's search; one that died since is no longer in any list.
    if (baliza == nullptr) return 0;
    RegistraComun((std::string(kLogEntra) + NombreBaliza(baliza).c_str()).c_str(), true);
    Alerta_Baliza(movil, baliza);
    return 1;
}

int TProximidadVisor::Sale_Proximidad_Moving_Map(TElementoGPS* baliza) {
    // A waypoint deleted since the last fix has been taken out of the list as it died.
    const std::vector<TElementoGPS*>& en_rango = visor_.ListaProximidad();
    if (baliza == nullptr || std::find(en_rango.begin(), en_rango.end(), baliza) == en_rango.end()) return 0;
    RegistraComun((std::string(kLogSale) + NombreBaliza(baliza).c_str()).c_str(), true);
    auto& encola = visor_.Callbacks().attachment;
    if (encola) {
        bool radar = false;
        TContenedor* c = Contenedor(baliza, radar);
        if (c == nullptr) return 1;
        TStringNomFitx vacio;
        encola.funcion(encola.app, c, vacio, NombreBaliza(baliza).c_str(), kModoQuitaMedios);
    } else {
        visor_.Limpia_Visor_Fotos();
        visor_.Limpia_Visor_Textos();
        visor_.Para_Medios();
    }
    return 1;
}
