// Protocol auto-detection (auto_detect_protocol.h).
#include "gps/protocols/auto_detect_protocol.h"

#include <string>

#include "base/program_language.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/magellan_protocol.h"
#include "gps/protocols/mlr_protocol.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/sirf_protocol.h"
#include "gps/protocols/terminal_protocol.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"
#include "settings/serial_port_table.h"

namespace {

constexpr int kTextoProbando = 12; // "Comunicaciones": trying a protocol (one text argument)
constexpr int kFallosPorCandidato = 3;

// Turns a null text into an empty one, because ConectaP builds a std::string from the result and a
// null pointer there would be undefined behaviour.
const char* TextoCommAutoDetectProtocol(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

} // namespace

// Fills the list as for real time on port 0, which gives three candidates, so it is not empty
// before the first ConectaP.
TProtocoloGlobal::TProtocoloGlobal() : TProtocolo("Auto-Detect", "Auto"), nombreActivo_("Auto") {
    Crea_Candidatos(TProtocolo::kOperacionTiempoReal, 0);
}

// The order of insertion matters, because the link and the settings keep only an index. Index 1 is
// SiRF in real time but MLR in a transfer, so an index means something only together with the
// operation the list was built for.
void TProtocoloGlobal::Crea_Candidatos(int operacion, int puerto) {
    candidatos_.Vacia(true);
    if (operacion == TProtocolo::kOperacionTiempoReal) {
        candidatos_.Inserta(new TProtocoloNMEA());
        candidatos_.Inserta(new TProtocolo_Sirf());
        // Garmin joins the real-time list only on port 0; on other ports that list has two
        // candidates and index 2 does not exist.
        if (puerto == 0) candidatos_.Inserta(new TProtocoloGarmin());
    } else {
        candidatos_.Inserta(new TProtocoloGarmin());
        candidatos_.Inserta(new TProtocoloMLR());
        candidatos_.Inserta(new TProtocoloMagellan());
    }
}

// A null link is handled as index -1, so it raises the same error as an index outside the list.
// Operations forwarded through here therefore need a ConectaP on that link first.
TProtocolo& TProtocoloGlobal::Activo(TPuertoCom* enlace) const {
    const int i = enlace != nullptr ? enlace->protocoloDetectado : -1;
    if (i < 0 || i >= candidatos_.Count() || candidatos_[i] == nullptr)
        Lanza_ErrorPr(0, TProtocoloNoDisponible::kErrorNoDisponible, "");
    return *candidatos_[i];
}

bool TProtocoloGlobal::ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion,
                                bool insistir, TErrorPr& error) {
    if (enlace == nullptr) return false;
    TDatosReceptor local;
    TDatosReceptor& r = receptor != nullptr ? *receptor : local;
    // A reference into the receiver data. The candidates fill it, and the loop below takes a
    // non-empty name as the sign that a receiver was found.
    DString& identificacion = r.textos[TDatosReceptor::kNombre];
    Crea_Candidatos(operacion, enlace->Puerto());
    const int total = candidatos_.Count();
    int indice = int(Config().Last_Autodetect_Protocol);
    // The remembered index may come from a longer list. For example, 2 saved by a transfer is out
    // of range for real time on port 3, which has two candidates, so the search starts at 0.
    if (indice < 0 || indice >= total) indice = 0;
    enlace->protocoloDetectado = indice;
    const int limite = kFallosPorCandidato * total;
    int fallos = 0;
    bool primero = true;
    bool ultima_vuelta = false;
    for (;;) {
        TProtocolo& candidato = *candidatos_[enlace->protocoloDetectado];
        bool ok = false;
        try {
            int velocidad = candidato.Velocidad_Defecto(enlace, 0);
            // A candidate that answers -1 has no rate of its own and is tried at 4800.
            if (velocidad == -1) velocidad = kVelocidadDefecto;
            // The port is touched only when the rate really changes. A refused change is thrown so
            // that the handler below counts it as a failure of this candidate, and the search goes
            // on.
            if (velocidad != enlace->Velocidad() && !enlace->Cambia_Velocidad(velocidad, true))
                throw TXErrorRScom(TXErrorRScom::kErrorAbrir);
            std::string estado;
            if (!insistir && enlace->Puerto() >= 0)
                estado = std::string(TTablaPuertosSerie::Texto_Puerto(enlace->Puerto()).c_str()) + " ";
            std::string formato = TextoCommAutoDetectProtocol(kTextoProbando);
            const size_t lugar = formato.find("%s");
            const std::string nombre = candidato.GetNombre().c_str();
            // The name is put in by plain replacement, so the translated text is never used as a
            // format string. "Trying %s" with the name X gives "Trying X"; a text without the mark
            // gets the name appended.
            if (lugar != std::string::npos)
                formato.replace(lugar, 2, nombre);
            else
                formato += " " + nombre;
            estado += formato;
            InformaEstadoComm(monitor, estado.c_str());
            ok = candidato.ConectaP(monitor, enlace, &r, operacion, insistir, error);
            // A silent link gets one connection attempt: a refusal returns at once, without trying
            // the other candidates or changing the remembered index.
            if (enlace->silencioso && !ok) return false;
            // Identification is asked for only when connecting left the name empty, and its answer
            // then replaces the result of the connection.
            if (identificacion.IsEmpty()) ok = candidato.Identifica(monitor, &r, enlace, false, operacion, error);
        } catch (const TXErrorRScom& e) {
            ok = false;
            if (fallos + 1 > limite) {
                DString texto;
                e.GetText(texto);
                error = TErrorPr(0, texto.c_str(), "");
            }
        } catch (const TErrorPr& e) {
            ok = false;
            if (fallos + 1 > limite) error = e;
        }
        if (ok) {
            fallos = 0;
        } else if (++fallos > limite) {
            return false;
        }
        // The name decides here, not ok: a candidate that connects but gives no name does not end
        // the search.
        if (!identificacion.IsEmpty() || TProgresoComm::Cancelado(monitor)) break;
        // The short circuit holds the index still after the first attempt, so the starting
        // candidate is tried twice. With three candidates and a start at 1, the order is 1, 1, 2
        // and then the wrap to 0.
        if (!primero && ++enlace->protocoloDetectado >= total) {
            enlace->protocoloDetectado = 0;
            fallos = 0;
            if (!insistir) ultima_vuelta = true;
            // Each completed round resets the connection state seen by the owner of the link and
            // posts an event so that the window can refresh it.
            if (enlace->estadoConexion != nullptr) {
                *enlace->estadoConexion = 0;
                if (monitor != nullptr && monitor->destino != nullptr)
                    monitor->destino->Post(WM_POSTIEMPOREAL, kTiempoRealFix, 0);
            }
        }
        primero = false;
        if (ultima_vuelta) break;
    }
    // Checked again because the loop has several exits. A stop wins even over a receiver just
    // found, and then neither the active name nor the remembered index changes.
    if (TProgresoComm::Cancelado(monitor)) {
        error = TErrorPr(0, TextoCommAutoDetectProtocol(kTextoParada), "");
        return false;
    }
    nombreActivo_ = candidatos_[enlace->protocoloDetectado]->GetNombreCorto();
    Config().Last_Autodetect_Protocol = enlace->protocoloDetectado;
    return true;
}

bool TProtocoloGlobal::Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir,
                                  int operacion, TErrorPr& error) {
    return Activo(enlace).Identifica(monitor, receptor, enlace, insistir, operacion, error);
}

// Like the other forwarded operations, it runs on the candidate named by the link's index and
// throws when there is none.
void TProtocoloGlobal::Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) {
    Activo(enlace).Lee_Tracks(monitor, tracks, enlace, cabeceras);
}

void TProtocoloGlobal::Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Activo(enlace).Envia_Balizas(monitor, balizas, enlace);
}

void TProtocoloGlobal::Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) {
    Activo(enlace).Envia_Tracks(monitor, tracks, enlace);
}

void TProtocoloGlobal::Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Activo(enlace).Lee_Balizas(monitor, balizas, enlace);
}

void TProtocoloGlobal::Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) {
    Activo(enlace).Envia_Rutas(monitor, ruta, enlace);
}

void TProtocoloGlobal::Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) {
    Activo(enlace).Lee_Rutas(monitor, rutas, enlace);
}

int TProtocoloGlobal::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado,
                                            TErrorPr& error, TProgresoComm* monitor) {
    return Activo(enlace).Pregunta_Datos_Actual(lista, enlace, reservado, error, monitor);
}

void TProtocoloGlobal::Operacion_Extra(TProgresoComm* monitor, TPuertoCom* enlace) {
    Activo(enlace).Operacion_Extra(monitor, enlace);
}

void TProtocoloGlobal::Borra_Tracks(TPuertoCom* enlace) {
    Activo(enlace).Borra_Tracks(enlace);
}

void TProtocoloGlobal::Pon_Fecha_Hora(TPuertoCom* enlace, const TTempsUTC& hora) {
    Activo(enlace).Pon_Fecha_Hora(enlace, hora);
}

// Does not go through Activo, so it needs no detected protocol; a temporary NMEA object does the
// sending.
bool TProtocoloGlobal::Envia_Posicion(TPuertoCom* enlace, const TDatosGPSActual& datos) {
    TProtocoloNMEA nmea;
    return nmea.Envia_Posicion(enlace, datos);
}

// Unlike the forwarded operations it does not throw: a null link or an index outside the list
// gives -1, the value ConectaP reads as no preferred rate.
int TProtocoloGlobal::Velocidad_Defecto(TPuertoCom* enlace, int operacion) {
    if (enlace == nullptr) return -1;
    const int i = enlace->protocoloDetectado;
    if (i < 0 || i >= candidatos_.Count()) return -1;
    return candidatos_[i]->Velocidad_Defecto(enlace, operacion);
}

// Takes no link, so it cannot ask the protocol detected. The three transfer protocols must all
// agree, or else the base class must offer it.
bool TProtocoloGlobal::Capacidad(int consulta) {
    // What every transfer candidate offers is offered before any receiver is known.
    bool todos = true;
    TProtocoloNoDisponible garmin("Garmin", "GAR"), mlr("MLR", "MLR"), magellan("Magellan", "MAG");
    for (TProtocolo* p :
         {static_cast<TProtocolo*>(&garmin), static_cast<TProtocolo*>(&mlr), static_cast<TProtocolo*>(&magellan)})
        todos = todos && p->Capacidad(consulta);
    return todos || TProtocolo::Capacidad(consulta);
}

// Leaves the list empty and the default at 0, since each candidate brings its own rate; texto3
// carries the explanation instead.
void TProtocoloGlobal::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    velocidades.Vacia(true);
    defecto = 0;
    texto3 = TextoCommAutoDetectProtocol(kTextoVelocidades);
}
