// The NMEA receiver protocol: the NMEA test that identifies a receiver, and the sentences it writes to
// one (positions, tracks replayed as positions, waypoints) (terminal_protocol.h).
#include <cstring>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/serial_link.h"
#include "gps/protocols/terminal_protocol.h"
#include "model/interfaces/gps_transfers.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// Detects an NMEA receiver by listening to its sentences, and sends positions, tracks and
// waypoints to one as sentences of its own. Reading runs from the serial link through
// NmeaCheckSentence to NmeaParseDispatch; writing runs from a builder through Escribe_Frase, which
// adds the checksum and hands the text to the port. A track is replayed point by point through
// Envia_Posicion with a pause after each sent point, so it looks like live positions. Parser
// states and GPS records are locals, so no decoded data passes from one call to the next.
constexpr int kTimeoutLecturaNmeaMs = 500;
constexpr const char* kNombreNmea = "NMEA";

// A text that is not found becomes "", so callers can pass the result on without a null test.
const char* TextoCommNmeaProtocol(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

void Registra(const char* texto) {
    if (TRegistra* log = TRegistra::GetProgramLog()) log->Escribe(texto, true);
}

// Expects finished words in s; "$", checksum and CR LF are added here, so builders must leave them
// out.
void Escribe_Frase(TPuertoCom* enlace, const NmeaParserState& s) {
    DString salida;
    NmeaAppendChecksum(s, salida);
    enlace->Write(salida.c_str(), salida.strlen(), true);
}

} // namespace

TProtocoloNMEA::TProtocoloNMEA() : TProtocoloNMEA(kNombreNmea, kNombreNmea) {}

TProtocoloNMEA::TProtocoloNMEA(const char* nombre, const char* nombre_corto)
    : TProtocolo_Terminal(nombre, '$', kTimeoutLecturaNmeaMs, nombre_corto) {}

// With insistir the receiver is taken as NMEA without touching the port, even when the link is
// null. Otherwise sentences are read until one proves the protocol, the reading fails, too many
// prove nothing, or the user cancels.
bool TProtocoloNMEA::Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir,
                                int, TErrorPr& error) {
    if (insistir) {
        Registra("Not Trying NMEA protocol... ");
        if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = kNombreNmea;
        return true;
    }
    if (enlace == nullptr) return false;
    enlace->Purge(true);
    Registra("Trying NMEA protocol...");
    DString anterior;
    int otras = 0;
    while (!TProgresoComm::Cancelado(monitor)) {
        DString frase;
        int32_t tiempo = 0;
        if (Lee_Sentencia(enlace, frase, true, tiempo, error) < 1) return false;
        NmeaParserState s;
        if (!NmeaCheckSentence(s, frase.c_str(), error)) return false;
        TDatosGPSActual prueba;
        const int posicion = NmeaParseDispatch(s, prueba, &enlace->ajustes, anterior.c_str());
        // GSV (satellites in view) counts although the dispatch answers 0 for it: a receiver
        // without a fix can send it before it has a position.
        if (posicion > 0 || s.tipo == "GSV") {
            if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = kNombreNmea;
            Registra("NMEA protocol detected!");
            return true;
        }
        anterior = s.tipo;
        // Well-formed sentences that prove nothing are tolerated up to this count, so a device
        // sending only other types cannot hold the loop forever.
        if (++otras >= kFallosIdentifica) {
            error = TErrorPr(1, kErrorFraseNmea, "");
            return false;
        }
    }
    error = TErrorPr(1, TextoCommNmeaProtocol(kTextoParada), "");
    return false;
}

bool TProtocoloNMEA::Envia_Posicion(TPuertoCom* enlace, const TDatosGPSActual& datos) {
    NmeaParserState s;
    // A record with an identifier goes out as GGAM. RMC follows because GGA carries no date and
    // RMC does.
    NmeaBuildGgaRmc(s, datos.identificador.IsEmpty() ? "GGA" : "GGAM", datos, kDecimales);
    Escribe_Frase(enlace, s);
    // The state can be reused because builders start with Inicia_Sentencia, which clears the
    // earlier words.
    NmeaBuildGgaRmc(s, "RMC", datos, kDecimales);
    Escribe_Frase(enlace, s);
    return true;
}

void TProtocoloNMEA::Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) {
    for (int t = 0; t < tracks.Count(); ++t) {
        const TTrack* track = tracks[t];
        if (track == nullptr) continue;
        Comm_ProgresoInicio(monitor, track->NumPuntos());
        for (int i = 0; i < track->NumPuntos(); ++i) {
            const TPuntVol* punto = track->Punto(i);
            // Skipped points also skip the pause, so they take no time in the replay.
            if (punto == nullptr || !punto->Tiene_Flag(kPuntoValido)) continue;
            TDatosGPSActual datos;
            datos.posicion = punto->punto;
            track->Tiempo_Punto(datos.hora, i);
            datos.fixValido = true;
            Envia_Posicion(enlace, datos);
            if (!Comm_ProgresoPaso(monitor, 0, i)) return;
            TMonitorProc::Sleep(monitor != nullptr ? monitor->monitor : nullptr, kPausaPuntoMs);
            if (TProgresoComm::Cancelado(monitor)) return;
        }
    }
}

void TProtocoloNMEA::Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Comm_ProgresoInicio(monitor, balizas.Count());
    for (int i = 0; i < balizas.Count(); ++i) {
        const TBaliza* b = balizas.At(i);
        if (b == nullptr) continue;
        NmeaParserState s;
        Escribe_WPL(s, *b);
        Escribe_Frase(enlace, s);
        TMonitorProc::Sleep(monitor != nullptr ? monitor->monitor : nullptr, kPausaBalizaMs);
        // Stopping throws here, while Envia_Tracks simply returns.
        if (!Comm_ProgresoPaso(monitor, 0, -1) || TProgresoComm::Cancelado(monitor))
            Lanza_ErrorPr(0, TextoCommNmeaProtocol(kTextoParada), "");
    }
}

void TProtocoloNMEA::Envia_Rutas(TProgresoComm*, TRuta&, TPuertoCom*) {
    Lanza_ErrorPr(0, "NOP", "");
}

bool TProtocoloNMEA::Capacidad(int consulta) {
    if (consulta == 4 || consulta == 7) return true;
    return TProtocolo::Capacidad(consulta);
}

void TProtocoloNMEA::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    static constexpr int kVelocidades[] = {4800, 9600, 19200, 38400, 57600, 115200};
    for (const int v : kVelocidades)
        velocidades.Inserta(&v);
    // 4800 baud, the standard NMEA 0183 rate.
    defecto = kVelocidades[0];
}
