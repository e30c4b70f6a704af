// The data set's GPS transfer commands (sending waypoints, tracks and routes, identifying the receiver),
// the switch of a position source and the mailing of a file. The viewer calls them on the user-interface
// thread; the transfers themselves run as the GPS input subsystem's jobs (gps_transfers.h), which read
// the lists handed to them only while they are called.
#include "model/interfaces/gps_transfers.h"

#include <mutex>

#include "base/program_language.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Texts: "DezorOZI" 1 (the caption of errors and questions) and 4 (the receiver's identity); "Balizas"
// 1 (no waypoint to send); "Comunicaciones" 45/46 (several tracks: ask, and told not to send) and
// 14/15 (the same for routes).
constexpr int kTextoCaption = 1;
constexpr int kTextoCaptionIdentidad = 4;
constexpr int kTextoSinBalizas = 1;
constexpr int kTextoVariosTracks = 45;
constexpr int kTextoTracksNo = 46;
constexpr int kTextoVariasRutas = 14;
constexpr int kTextoRutasNo = 15;

constexpr const char* kAsuntoMail = "Orvandal Files";

TCreadorTrabajosGPS g_creador_trabajos = nullptr;

struct TMailRegistrado {
    std::mutex cerrojo;
    TFuncEnviaMail funcion = nullptr;
    void* contexto = nullptr;
};
TMailRegistrado& Mail() {
    static TMailRegistrado mail;
    return mail;
}

const char* Caption() {
    return IdiomaGPS().gps[kTextoCaption].c_str();
}

// A transfer with no GPS input loaded to run it: the user is told; answers 0 (nothing done).
int Sin_Trabajos_GPS(TDatos_Orvandal& datos) {
    datos.MessageBox(kErrorSinTrabajosGPS, Caption(), MENSAJE_ERROR);
    return 0;
}

} // namespace

void RegistraCreadorTrabajosGPS(TCreadorTrabajosGPS creador) {
    g_creador_trabajos = creador;
}
TCreadorTrabajosGPS CreadorTrabajosGPS() {
    return g_creador_trabajos;
}

void SetEnviaMail(TFuncEnviaMail funcion, void* contexto) {
    std::lock_guard<std::mutex> l(Mail().cerrojo);
    Mail().funcion = funcion;
    Mail().contexto = contexto;
}

bool Envia_Mail(const char* para, const char* copia, const char* oculta, const char* asunto, const char* cuerpo,
                const char* adjunto, DString& error, int flags) {
    TFuncEnviaMail funcion;
    void* contexto;
    {
        std::lock_guard<std::mutex> l(Mail().cerrojo);
        funcion = Mail().funcion;
        contexto = Mail().contexto;
    }
    if (funcion == nullptr) {
        error = kErrorSinMail;
        return false;
    }
    const auto t = [](const char* s) { return s != nullptr ? s : ""; };
    error = "";
    if (funcion(contexto, t(para), t(copia), t(oculta), t(asunto), t(cuerpo), t(adjunto), error, flags)) return true;
    if (error.strlen() == 0) error = kErrorSinMail;
    return false;
}

TTrabajosGPS* TDatos_Orvandal::TrabajosGPS() {
    if (!trabajos_gps_ && g_creador_trabajos != nullptr) trabajos_gps_ = g_creador_trabajos(this);
    return trabajos_gps_.get();
}

int TDatos_Orvandal::Envia_Balizas_GPS() {
    // The first visible list, else the first one (a new default list when there is none).
    TElementoGPS* lista = nullptr;
    for (int i = 0; i < Balizas().Count() && lista == nullptr; ++i)
        if (Balizas()[i]->TieneFlag(TElementoGPS::kFlagVisible)) lista = Balizas()[i];
    if (lista == nullptr) lista = Balizas().Count() > 0 ? Balizas()[0] : GetBalizasActual();
    if (lista == nullptr || lista->TieneHijos() < 1)
        return MessageBox(IdiomaGPS().balizas[kTextoSinBalizas].c_str(), Caption(), MENSAJE_ERROR);
    TTrabajosGPS* trabajos = TrabajosGPS();
    if (trabajos == nullptr) return Sin_Trabajos_GPS(*this);
    return trabajos->EnviaWaypoints(lista, 0);
}

int TDatos_Orvandal::Envia_Tracks_GPS() {
    TVectorElementosGPS tracks(10, 10, false);
    CollectTracks(tracks);
    if (tracks.Count() == 0) return 0;
    TTrabajosGPS* trabajos = TrabajosGPS();
    if (trabajos == nullptr) return Sin_Trabajos_GPS(*this);
    if (tracks.Count() > 1) {
        const int r =
            MessageBox(IdiomaGPS().comm[kTextoVariosTracks].c_str(), Caption(), MENSAJE_PREGUNTA_SI_NO_CANCELAR);
        if (r == RESPUESTA_CANCELAR) return 0;
        if (r == RESPUESTA_NO) {
            MessageBox(IdiomaGPS().comm[kTextoTracksNo].c_str(), Caption(), MENSAJE_INFORMACION);
            return 0;
        }
    }
    return trabajos->EnviaTracks(tracks);
}

int TDatos_Orvandal::Envia_Rutas_GPS() {
    TVectorElementosGPS rutas(10, 10, false);
    CollectElementsOfType(rutas, OBJ_RUTA);
    if (rutas.Count() == 0) return 0;
    if (rutas.Count() == 1) return Envia_Ruta_GPS(rutas[0]);
    if (TrabajosGPS() == nullptr) return Sin_Trabajos_GPS(*this);
    const int r = MessageBox(IdiomaGPS().comm[kTextoVariasRutas].c_str(), Caption(), MENSAJE_PREGUNTA_SI_NO_CANCELAR);
    if (r == RESPUESTA_CANCELAR) return 0;
    if (r == RESPUESTA_NO) {
        MessageBox(IdiomaGPS().comm[kTextoRutasNo].c_str(), Caption(), MENSAJE_INFORMACION);
        return 0;
    }
    int resultado = 0;
    for (int i = 0; i < rutas.Count(); ++i)
        resultado = Envia_Ruta_GPS(rutas[i]);
    return resultado;
}

int TDatos_Orvandal::Envia_Ruta_GPS(TElementoGPS* ruta) {
    if (ruta == nullptr) return 0;
    TTrabajosGPS* trabajos = TrabajosGPS();
    if (trabajos == nullptr) return Sin_Trabajos_GPS(*this);
    return trabajos->EnviaRutas(ruta, trabajos->RutaConPuntos());
}

int TDatos_Orvandal::Identifica_GPS() {
    TTrabajosGPS* trabajos = TrabajosGPS();
    if (trabajos == nullptr) return Sin_Trabajos_GPS(*this);
    TDatosReceptor datos;
    if (trabajos->Identifica(datos) == 0) return 0;
    DString texto = datos.textos[TDatosReceptor::kNombre];
    texto << "\r\n SN:" << datos.textos[TDatosReceptor::kNumeroSerie].c_str() << "\r\n"
          << datos.textos[TDatosReceptor::kDetalle].c_str() << "\r\n"
          << datos.textos[TDatosReceptor::kDetalle2].c_str();
    MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoCaptionIdentidad].c_str(), MENSAJE_SIMPLE);
    return 0;
}

bool TDatos_Orvandal::Envia_Por_Mail(const char* fichero) {
    DString error;
    const bool enviado = Envia_Mail("", "", "", kAsuntoMail, "", fichero != nullptr ? fichero : "", error, 0);
    if (!enviado) MessageBox(error.c_str(), Caption(), MENSAJE_ERROR);
    return enviado;
}

void TDatos_Orvandal::Conmuta_Movil(int opciones_fuente, bool inicia, IDCcoord* opciones_parada, bool sin_comprobar,
                                    int tipo) {
    TControlFlotaBase& flota = Flota();
    if (flota.FuenteActiva(tipo)) {
        flota.ParaFuente(tipo, opciones_parada);
        return;
    }
    if (inicia && !sin_comprobar) {
        TTrabajosGPS* trabajos = TrabajosGPS();
        if (trabajos != nullptr && trabajos->CompruebaGPS(tipo) == 0) {
            flota.ParaFuente(tipo, opciones_parada);
            return;
        }
    }
    flota.ActivaFuente(tipo, EventoGPS(), opciones_fuente, inicia);
}
