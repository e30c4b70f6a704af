// The operations of the Garmin protocol (garmin_protocol.h): identification, waypoint, route and track
// transfers, laps, the receiver's clock and the current data.
#include "gps/garmin/garmin_protocol.h"

#include <memory>
#include <thread>

#include "base/program_log.h"
#include "base/time_values.h"
#include "gps/garmin/garmin_records.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr const char* kNombre = "Garmin";
constexpr const char* kNombreCorto = "GAR";
constexpr int kTextoEco = 19;        // "Comunicaciones": the line echoes what it is sent
constexpr int kTextoSinGarmin = 20;  // the receiver does not answer as a Garmin
constexpr int kTextoSilencioso = 62; // gave up on a quiet link
// Saluda gives up on the failure after this many, so on the fourth.
constexpr int kMaxFallosHandshake = 3;
// Bounds one identification, so a receiver that keeps sending packets but no protocol array cannot
// hold the loop for ever.
constexpr int kMaxPaquetesIdentifica = 100;
constexpr int kPausaIdentificaMs = 200;
constexpr int kPausaAbortoMs = 300;
constexpr int kPausaSerieMs = 100;
constexpr int kPausaPuntoMs = 20;
// The third failure within one call of Lee_Record_Track ends the download; the count starts afresh
// with each call.
constexpr int kErroresRecordTrack = 3;
constexpr double k1990 = 631152000.0; // 1990-01-01 00:00:00 UTC in seconds since 1970
// Lap calories are taken as kilocalories: 1000 * 4.186 = 4186 J each.
constexpr double kJuliosPorCaloria = 1000.0 * 4.186;
constexpr int kTipoLinkDefecto = 210;

using garmin::Descripcion_Paquete;
using garmin::TextoComm;

void Registra(const std::string& texto) {
    if (TRegistra* log = TRegistra::GetProgramLog()) log->Escribe(texto.c_str(), true);
}

// A stop by the user travels as an ordinary TErrorPr, so the code in between unwinds as it does
// for a link failure.
[[noreturn]] void Parada(int reintento) {
    Lanza_ErrorPr(reintento, TextoComm(kTextoParada), "");
}

[[noreturn]] void Error_Paquete(const char* detalle, const TPaqueteRx& p) {
    Lanza_ErrorPr(1, TextoComm(garmin::kTextoErrorComm), detalle, Descripcion_Paquete(p).c_str());
}

TPaqueteRx Comando(int numero) {
    return TPaqueteRx::Dos_Bytes(kPidComando, numero);
}

int Cuenta_Registros(const TPaqueteRx& p) {
    if (p.Longitud() < 2) Error_Paquete("Error en el paquete de registros", p);
    // Low byte first: data 44, 1 give 44 + 256 = 300. The range is 0 to 65535, never negative.
    return int(uint16_t(p.datos[0] | (p.datos[1] << 8)));
}

// The zero-terminated text at an offset of a packet; throws when the packet ends first.
std::string Texto_Paquete(const TPaqueteRx& p, size_t desde, size_t& fin) {
    // For the data "ab", 0, "cd", 0 a call from 0 gives "ab" and fin 3, and one from 3 gives "cd"
    // and fin 6, the packet's size. An offset at the end is already an error, so a caller that
    // loops has to test fin first.
    if (desde >= p.datos.size()) Error_Paquete("Error en el texto del paquete", p);
    size_t i = desde;
    while (i < p.datos.size() && p.datos[i] != 0)
        ++i;
    if (i == p.datos.size()) Error_Paquete("Error en el texto del paquete", p);
    fin = i + 1;
    return std::string(p.datos.begin() + long(desde), p.datos.begin() + long(i));
}

// The container's own error for a position that holds nothing, as a protocol error.
[[noreturn]] void Error_Contenedor(int cuenta) {
    try {
        // The helper's error is a plain C string, which handlers for TErrorPr would let through;
        // hence the translation.
        Error_Vectores_DG_x(kVecErrIndex, "q", cuenta, -1, 0, 0);
    } catch (const char* texto) {
        Lanza_ErrorPr(1, texto, "");
    }
}

// The error that ends a track-log download after too many: communications text 1, the last error's own
// text and the packet. A link's errors carry text 1 as their message and what happened (the receiver
// silent, the line gone) as their detail, so the detail goes along, and so does whether the receiver
// answered at all.
TErrorPr Error_Record_Track(const TErrorPr& causa, const TPaqueteRx& p) {
    const char* comm = TextoComm(garmin::kTextoErrorComm);
    std::string texto = causa.mensaje.c_str();
    // This text is already the message of the new error and would otherwise appear again in its
    // detail.
    if (texto == comm) texto.clear();
    if (!causa.detalle.IsEmpty()) texto += (texto.empty() ? "" : " ") + std::string(causa.detalle.c_str());
    TErrorPr e(1, comm, texto.c_str(), Descripcion_Paquete(p).c_str());
    e.sinRespuesta = causa.sinRespuesta;
    return e;
}

// The question of the track upload, answered on the UI thread.
struct TPreguntaModoTrack {
    TTrack* primero = nullptr;
    DString nombre; // the first track's header name; empty: its own
    int flags = 0;
    // 0 means that no answer came; Envia_Tracks then refuses to send.
    int modo = 0;
};

// The engine's answer: send the tracks as they are, the first one under its own name.
void Responde_Modo_Track(void* datos) {
    static_cast<TPreguntaModoTrack*>(datos)->modo = 1;
}

} // namespace

TProtocoloGarmin::TProtocoloGarmin() : TProtocolo(kNombre, kNombreCorto) {}

// Numbers outside 1 to 19 get false. Query 13 is the one whose answer depends on state, through
// consulta13_.
bool TProtocoloGarmin::Capacidad(int consulta) {
    if (consulta >= 1 && consulta <= 8) return true;
    if (consulta >= 9 && consulta <= 12) return false;
    if (consulta == 13) return !consulta13_;
    if (consulta >= 14 && consulta <= 16) return true;
    if (consulta == 17) return false;
    return consulta == 18 || consulta == 19;
}

void TProtocoloGarmin::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    const int v = kVelocidad;
    velocidades.Inserta(&v);
    defecto = kVelocidad;
}

// The acknowledgement carries the id it answers as its two data bytes. The port is purged before
// the write, so the packet being answered must have been read completely by then.
void TProtocoloGarmin::Acusa(TRscombase* puerto, int id) {
    Envia_Paquete(puerto, TPaqueteRx::Dos_Bytes(kPidAck, id), true);
}

// One try and no second read: a missing acknowledgement is thrown at once and the caller decides
// whether it matters. The track upload only logs it.
void TProtocoloGarmin::Envia_Transfer_Complete(TRscombase* puerto, int comando) {
    Envia_Orden(puerto, TPaqueteRx::Dos_Bytes(kPidFinTransferencia, comando), false, 1);
}

// ---- Identification ------------------------------------------------------------------------------

bool TProtocoloGarmin::Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir,
                                  int, TErrorPr& error) {
    // The receiver may have been switched off or exchanged since the last identification, so
    // Pregunta_Datos_Actual has to start the PVT data again.
    pvtIniciado_ = false;
    TDatosReceptor local;
    // Without a `receptor` the exchange fills a local record, which spares the code below its null
    // tests.
    TDatosReceptor& r = receptor != nullptr ? *receptor : local;
    DString& identificacion = r.textos[TDatosReceptor::kNombre];
    identificacion.Vacia();
    if (enlace == nullptr) {
        error = TErrorPr(0, TextoComm(garmin::kTextoErrorComm), "");
        return false;
    }

    // Has to come first: it takes up the acknowledgement of the product request, so the next
    // packet read should be the first with product data.
    if (!Saluda(monitor, enlace, insistir, error)) return false;

    const TPaqueteRx pide(kPidPideProducto, {});
    std::string extra = r.textos[TDatosReceptor::kDetalle].c_str();
    std::string ids;
    std::string serie;
    bool con_caps = false;
    bool defectuoso = false; // a packet that lied about its contents ended the exchange
    TErrorPr error_paquete;
    try {
        TRscombase::Pausa(kPausaIdentificaMs);
        TPaqueteRx p;
        Recibe_Paquete(enlace, p, -1);
        bool otro_visto = false;
        // Each turn handles the packet already in p, normally acknowledges it, and reads the next.
        // The exchange ends with the protocol array, with a failed read after
        // kTimeoutIdentificaMs, or at the packet limit.
        for (int i = 0; i < kMaxPaquetesIdentifica && !con_caps; ++i) {
            ids += std::to_string(p.id) + ",";
            bool acusar = true;
            if (p.id == kPidProductoExtendido) {
                size_t fin = 0;
                extra += Texto_Paquete(p, 0, fin) + "\r\n";
            } else if (p.id == kPidProtocolos) {
                garmin::Lee_Protocol_Array(caps_, p, extra);
                con_caps = true;
            } else if (p.id == kPidProducto) {
                if (p.Longitud() < 4) Error_Paquete("Error en el paquete de producto", p);
                const int producto = p.datos[0] | (p.datos[1] << 8);
                size_t fin = 0;
                // The name starts at byte 4, after the two bytes of the product number and two
                // that are passed over. Texts behind it go to `extra`.
                identificacion << Texto_Paquete(p, 4, fin).c_str();
                // fin is handed over twice, by value as the start and by reference as the result.
                // Each call moves it past one terminator, so the loop comes to an end.
                while (fin < p.datos.size())
                    extra += Texto_Paquete(p, fin, fin) + "\r\n";
                r.modelo = producto;
                producto_ = producto;
                // These values hold for a receiver that sends no protocol array; if one follows,
                // Lee_Protocol_Array writes its entries over them.
                caps_.Caps_Por_Defecto();
                caps_.producto = producto;
            } else if (!otro_visto) {
                // A packet of another kind can belong to a transfer still running, so the first
                // one leads to an abort and a new product request, and one more packet, normally
                // the acknowledgement, is read and dropped. This is done once; later strangers are
                // merely acknowledged.
                otro_visto = true;
                acusar = false;
                Envia_Orden(enlace, Comando(kCmdAborta), true, 3);
                Envia_Paquete(enlace, pide, true);
                TPaqueteRx ignorado;
                TErrorPr e;
                Recibe(enlace, ignorado, e, 0);
                TRscombase::Pausa(kPausaAbortoMs);
            }
            if (acusar) {
                Acusa(enlace, p.id);
                TRscombase::Pausa(kPausaIdentificaMs);
            }
            if (con_caps) break;
            TErrorPr e;
            if (!Recibe(enlace, p, e, kTimeoutIdentificaMs)) break;
        }

        // A receiver that gives no number does not end up in the handler below: Lee_Numero_Serie
        // turns its protocol errors into kSinSerie.
        serie = Lee_Numero_Serie(enlace);
    } catch (const TErrorPr& e) {
        // A packet too short for what it says it holds is a failed try; a silent end is what old
        // receivers without a protocol array do.
        if (e.sinRespuesta == 0 && !con_caps) {
            defectuoso = true;
            error_paquete = e;
        }
    }
    r.textos[TDatosReceptor::kNumeroSerie] = serie.c_str();
    r.textos[TDatosReceptor::kDetalle] = extra.c_str();

    // With the protocol array in hand, a protocol error caught above is ignored and the receiver
    // accepted. Without it a defective packet fails with retry 1, a serial other than kSinSerie
    // fails with retry 0, and the rest pass as receivers of the old kind. Both failures also empty
    // the name.
    if (!con_caps) {
        const std::string texto = "No caps found for Garmin " + ids;
        Registra(texto);
        if (defectuoso) {
            identificacion.Vacia();
            error = error_paquete;
            error.reintento = 1;
            return false;
        }
        if (serie != kSinSerie) {
            identificacion.Vacia();
            error = TErrorPr(0, texto.c_str(), "");
            return false;
        }
    }
    return true;
}

// The product request answered with an acknowledgement: false with the error for an echoing line, one that
// answers but not as a Garmin, a silent one past the tries, a failure while keep-trying is off, or a cancel.
bool TProtocoloGarmin::Saluda(TProgresoComm* monitor, TPuertoCom* enlace, bool insistir, TErrorPr& error) {
    const TPaqueteRx pide(kPidPideProducto, {});
    const TPaqueteRx acuse = TPaqueteRx::Dos_Bytes(kPidAck, kPidPideProducto);
    int fallos = 0;
    while (!TProgresoComm::Cancelado(monitor)) {
        bool fallo = false;
        try {
            TPaqueteRx respuesta;
            Envia_y_Recibe(enlace, pide, respuesta);
            // Tested before the acknowledgement: a packet equal to the request is our own, sent
            // back by the line.
            if (respuesta == pide) {
                error = TErrorPr(0, TextoComm(kTextoEco), Descripcion_Paquete(respuesta).c_str());
                return false;
            }
            if (respuesta == acuse) break;
            fallo = true;
        } catch (const TErrorPr& e) {
            // Without keep-trying the first exception ends the handshake. A well-formed but wrong
            // answer does not come through here and still has its tries.
            if (!insistir) {
                error = e;
                return false;
            }
            if (enlace->estadoConexion != nullptr) {
                *enlace->estadoConexion = 0;
                if (monitor != nullptr && monitor->destino != nullptr)
                    monitor->destino->Post(WM_POSTIEMPOREAL, kTiempoRealFix, enlace->Puerto());
            }
            // Silence counts as a failure on a quiet link; on another it sets the count back to 0,
            // so the wait goes on until an answer or a stop. Of the other errors, those with retry
            // 0 end the handshake at once.
            if (e.sinRespuesta != 0) {
                if (enlace->silencioso)
                    fallo = true;
                else
                    fallos = 0;
            } else if (e.reintento != 0) {
                fallo = true;
            } else {
                error = e;
                return false;
            }
        }
        // A line that answers, but not as a Garmin, ends this identification: the caller (the auto-detection
        // with its other candidates, or the connection's own retries) decides what comes next. Silence is
        // waited out while keep-trying is set and the link is not quiet: the receiver may be switched on.
        if (fallo && ++fallos > kMaxFallosHandshake) {
            InformaEstadoComm(monitor, TextoComm(kTextoSinGarmin));
            error = enlace->silencioso ? TErrorPr(0, TextoComm(kTextoSilencioso), "")
                                       : TErrorPr(1, TextoComm(kTextoSinGarmin), "");
            return false;
        }
    }
    // The break on a good answer leads here too, so a stop during the last exchange wins over the
    // acknowledgement.
    if (TProgresoComm::Cancelado(monitor)) {
        error = TErrorPr(0, TextoComm(kTextoParada), "");
        return false;
    }
    return true;
}

// The receiver's serial number; kSinSerie for a product that has none or a receiver that does not answer it.
std::string TProtocoloGarmin::Lee_Numero_Serie(TPuertoCom* enlace) {
    if (producto_ == kProductoSinSerie) return kSinSerie;
    try {
        // Preamble, command and answer go in this order, and each order waits for its
        // acknowledgement before the next step.
        Envia_Orden(enlace, TPaqueteRx::Dos_Bytes(kPidPreambuloUnidad, 0), false, 1);
        Envia_Orden(enlace, Comando(kCmdUnidad), false, 1);
        TPaqueteRx u;
        Recibe_Paquete(enlace, u, -1);
        if (u.id != kPidUnidad || u.Longitud() < 4) Error_Paquete("Error en la recepcion del numero de serie", u);
        // Low byte first: 21, 205, 91, 7 give 123456789. The casts come before the shifts because
        // a byte of 128 or more moved up 24 places does not fit an int.
        const std::string serie = std::to_string(uint32_t(u.datos[0]) | (uint32_t(u.datos[1]) << 8) |
                                                 (uint32_t(u.datos[2]) << 16) | (uint32_t(u.datos[3]) << 24));
        Acusa(enlace, kPidUnidad);
        return serie;
    } catch (const TErrorPr&) {
        TRscombase::Pausa(kPausaSerieMs);
        return kSinSerie;
    }
}

// ---- Waypoints -----------------------------------------------------------------------------------

void TProtocoloGarmin::Envia_Baliza(TRscombase* puerto, const TBaliza& baliza, int16_t pid) {
    // The record is laid out once, in the receiver's waypoint type, and the same bytes go out on
    // every try.
    TRegistroGarmin registro(caps_.tipoBaliza);
    Escribe_Waypoint_Garmin(registro, baliza);
    for (int intento = 1;; ++intento) {
        try {
            // One attempt per call, so the retries of this loop follow without the pause inside
            // Envia_Orden. After kIntentosEnvio failures the last error goes to the caller.
            Envia_Orden(puerto, TPaqueteRx(pid, registro.bytes), true, 1);
            return;
        } catch (const TErrorPr&) {
            if (intento >= kIntentosEnvio) throw;
        }
    }
}

void TProtocoloGarmin::Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    const int n = balizas.Count();
    Comm_ProgresoInicio(monitor, n);
    // The number of records goes out in two bytes, low first: 300 is sent as 44, 1.
    Envia_Orden(enlace, TPaqueteRx::Dos_Bytes(kPidRegistros, n), false, 1);
    const int16_t pid = caps_.Pid_Wpt_Data();
    for (int i = 0; i < n; ++i) {
        if (const TBaliza* b = balizas.At(i)) Envia_Baliza(enlace, *b, pid);
        // A stop seen after the last waypoint is ignored, since only the closing packet is left to
        // send.
        if (TProgresoComm::Cancelado(monitor) && i != n - 1) Parada(1);
        Comm_ProgresoPaso(monitor, 0, -1);
    }
    Envia_Transfer_Complete(enlace, kCmdTracks);
}

void TProtocoloGarmin::Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Lee_Balizas_Lista(monitor, balizas, enlace);
}

void TProtocoloGarmin::Lee_Balizas_Lista(TProgresoComm* monitor, TBalizas& balizas, TRscombase* puerto) {
    Envia_Orden(puerto, Comando(kCmdBalizas), true, 1);
    for (;;) {
        if (TProgresoComm::Cancelado(monitor)) Parada(0);
        TPaqueteRx p;
        Recibe_Paquete(puerto, p, -1);
        // The count is acknowledged and the packet after it read in the same turn. A count of 0
        // ends the download here, without an acknowledgement.
        if (p.id == kPidRegistros) {
            const int n = Cuenta_Registros(p);
            Comm_ProgresoInicio(monitor, n);
            if (n < 1) return;
            Acusa(puerto, kPidRegistros);
            Recibe_Paquete(puerto, p, -1);
        }
        if (p.id == kPidFinTransferencia) return;
        if (p.id == kPidNak) Lanza_ErrorPr(1, TextoComm(garmin::kTextoNak), Descripcion_Paquete(p).c_str());
        if (p.id != kPidBalizaL001) Error_Paquete("Error en un paquete, Bajar Balizas", p);
        // Until release() the unique_ptr frees the waypoint if parsing or the acknowledgement
        // throws. The acknowledgement comes after the parsing, so a record that could not be read
        // is not confirmed.
        auto baliza = std::make_unique<TBaliza>();
        Lee_Waypoint_Garmin(TRegistroGarmin(caps_.tipoBaliza, p.datos), *baliza);
        Acusa(puerto, kPidBalizaL001);
        balizas.Inserta(baliza.release(), -1, false);
        Comm_ProgresoPaso(monitor, 0, -1);
    }
}

// ---- Routes --------------------------------------------------------------------------------------

void TProtocoloGarmin::Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) {
    const int n = ruta.Count();
    Comm_ProgresoInicio(monitor, n + 1);
    // The header is one of the announced records, hence n + 1.
    Envia_Orden(enlace, TPaqueteRx::Dos_Bytes(kPidRegistros, n + 1), false, 1);
    TRegistroGarmin cabecera(caps_.tipoCabeceraRuta);
    Escribe_Cabecera_Ruta_Garmin(cabecera, ruta);
    Envia_Orden(enlace, TPaqueteRx(kPidCabeceraRuta, cabecera.bytes), false, 1);
    Comm_ProgresoPaso(monitor, 0, -1);
    const int16_t pid = caps_.Pid_Rte_Wpt_Data();
    for (int i = 0; i < n; ++i) {
        if (const TBaliza* b = ruta.At(i)) Envia_Baliza(enlace, *b, pid);
        if (caps_.protocoloRutas == 201) {
            // A201 without any D21x entry leaves tipoLinkRuta at -1, which is no record type; 210
            // is used then.
            TRegistroGarmin link(caps_.tipoLinkRuta >= 0 ? caps_.tipoLinkRuta : kTipoLinkDefecto);
            Escribe_Link_Ruta_Garmin(link);
            Envia_Orden(enlace, TPaqueteRx(kPidLinkRuta, link.bytes), false, 1);
        }
        Comm_ProgresoPaso(monitor, 0, -1);
        if (TProgresoComm::Cancelado(monitor) && i != n - 1) Parada(0);
    }
    Envia_Transfer_Complete(enlace, kCmdTracks);
}

void TProtocoloGarmin::Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) {
    Envia_Orden(enlace, Comando(kCmdRutas), true, 1);
    // The route that waypoints join, null until a header has come. It stays a plain pointer to the
    // object handed to `rutas`.
    TRuta* actual = nullptr;
    for (;;) {
        if (TProgresoComm::Cancelado(monitor)) Parada(0);
        TPaqueteRx p;
        Recibe_Paquete(enlace, p, -1);
        switch (p.id) {
        case kPidFinTransferencia:
            return;
        case kPidRegistros: {
            const int n = Cuenta_Registros(p);
            Comm_ProgresoInicio(monitor, n);
            if (n <= 0) return;
            break;
        }
        case kPidCabeceraRuta: {
            auto ruta = std::make_unique<TRuta>();
            Lee_Cabecera_Ruta_Garmin(TRegistroGarmin(caps_.tipoCabeceraRuta, p.datos), *ruta);
            actual = ruta.get();
            rutas.Inserta(ruta.release());
            break;
        }
        case kPidBalizaRutaL001: {
            // A waypoint ahead of any header has no route to go to and ends the download.
            if (actual == nullptr) Error_Contenedor(rutas.Count());
            auto baliza = std::make_unique<TBaliza>(actual);
            Lee_Waypoint_Garmin(TRegistroGarmin(caps_.tipoBaliza, p.datos), *baliza);
            actual->Anyade_Punto_Ruta(baliza.release());
            break;
        }
        case kPidLinkRuta:
            break; // the link's class and shape are not kept
        default:
            Error_Paquete("Error en Pid al recibir paquete de ruta", p);
        }
        // Count, header, waypoint and link packets come here once they are dealt with, so the
        // acknowledgement follows the parsing. The end of the transfer and a count of 0 have
        // returned before.
        Comm_ProgresoPaso(monitor, 0, -1);
        Acusa(enlace, p.id);
    }
}

// ---- Tracks --------------------------------------------------------------------------------------

void TProtocoloGarmin::Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) {
    int modo = 0;
    TPreguntaModoTrack pregunta;
    // Without a track header type the mode is 1, and with A1006 it is 3, both without a question.
    // For the rest the answer comes from Responde_Modo_Track on the main thread; if that call
    // reports failure, modo stays 0.
    if (caps_.tipoCabeceraTrack < 0) {
        modo = 1;
    } else if (caps_.Con_Curso()) {
        modo = 3;
    } else {
        pregunta.primero = tracks.Count() > 0 ? tracks[0] : nullptr;
        pregunta.flags = caps_.Track_No_302() ? 3 : 0;
        if (Ejecuta_En_Hilo_Principal(this, monitor, Responde_Modo_Track, &pregunta)) modo = pregunta.modo;
    }
    // Nothing sent is not a success: the user would believe the tracks are on the receiver.
    if (modo == 0) Lanza_ErrorPr(0, kErrorSinModoTrack, "");

    for (int t = 0; t < tracks.Count(); ++t) {
        TTrack* track = tracks[t];
        if (track == nullptr) continue;
        const int n = track->NumPuntos();
        Comm_ProgresoInicio(monitor, n + 1);
        Envia_Orden(enlace, TPaqueteRx::Dos_Bytes(kPidRegistros, n + 1), false, 1);
        if (caps_.tipoCabeceraTrack >= 0) {
            TRegistroGarmin cabecera(caps_.tipoCabeceraTrack);
            if (t == 0 && !pregunta.nombre.IsEmpty()) {
                const TStringNomFitx propio = track->Nombre();
                track->SetNombre(TStringNomFitx(pregunta.nombre.c_str()));
                Escribe_Cabecera_Track_Garmin(cabecera, *track, t);
                track->SetNombre(propio);
            } else {
                Escribe_Cabecera_Track_Garmin(cabecera, *track, t);
            }
            Envia_Orden(enlace, TPaqueteRx(kPidCabeceraTrack, cabecera.bytes), false, 1);
        }
        for (int i = 0; i < n; ++i) {
            const TPuntVol* punto = track->Punto(i);
            const TPuntVol* anterior = track->Punto(i - 1);
            TRegistroGarmin registro(caps_.tipoPuntoTrack);
            // A point starts a segment when there is no point before it or that point is not
            // marked as linked to the next. Lee_Record_Track does the reverse on the way down.
            Escribe_Punto_Track_Garmin(registro, *punto, anterior == nullptr || !anterior->Tiene_Flag(kPuntoEnlazado));
            // A point still unacknowledged after kIntentosPuntoTrack tries is left out and the
            // upload goes on with the next; each failed try is logged.
            for (int intento = 0; intento < kIntentosPuntoTrack; ++intento) {
                try {
                    Envia_Orden(enlace, TPaqueteRx(kPidPuntoTrack, registro.bytes), false, 1);
                    break;
                } catch (const TErrorPr&) {
                    TRscombase::Pausa(kPausaPuntoMs);
                    Registra("Reintento Envio Punto track " + std::to_string(intento));
                }
            }
            if (i % 5 == 0) Comm_ProgresoPaso(monitor, 0, i);
            if (TProgresoComm::Cancelado(monitor) && i != n - 1) Parada(0);
            std::this_thread::yield();
        }
        TRscombase::Pausa(kPausaPuntoMs);
        // The points have been sent by now, so a missing acknowledgement is only logged and the
        // next track still goes out.
        try {
            Envia_Transfer_Complete(enlace, kCmdTracks);
        } catch (const TErrorPr&) {
            Registra("Error en Envia_Transfer_Complete");
        }
    }
}

// Returns after one packet it could use, asking again with a NAK until then. In fast mode
// RecibeTrans sends the answer to the packet before and reads the next, so the answer to the
// packet just handled is left to the following call. Otherwise a packet is read first and answered
// in the same turn. In both modes the answer names kPidPuntoTrack, whatever packet came.
void TProtocoloGarmin::Lee_Record_Track(TProgresoComm* monitor, TRscombase* puerto, VectorP<TTrack>& tracks, bool& fin,
                                        bool cabeceras) {
    fin = false;
    // Successive calls continue the last track of the list, which carries the download's state
    // from one call to the next.
    TTrack* actual = tracks.Count() > 0 ? tracks.Ultimo() : nullptr;
    const TPaqueteRx acuse = TPaqueteRx::Dos_Bytes(kPidAck, kPidPuntoTrack);
    const TPaqueteRx nak = TPaqueteRx::Dos_Bytes(kPidNak, kPidPuntoTrack);
    const bool rapido = bool(Config().Comm_Fast_Garmin);
    bool releer = false;
    int errores = 0;
    for (;;) {
        // A receiver that keeps sending other packets must not hold the transfer past a stop.
        if (TProgresoComm::Cancelado(monitor)) return;
        // Declared outside the try so the handlers can name the packet; Lee_Trama may have filled
        // it before throwing.
        TPaqueteRx p;
        bool acusado = false;
        try {
            if (rapido)
                RecibeTrans(puerto, releer ? nak : acuse, p);
            else
                Recibe_Paquete(puerto, p, -1);
            releer = false;
            switch (p.id) {
            case kPidFinTransferencia:
                fin = true;
                return;
            case kPidNak:
                Lanza_ErrorPr(1, TextoComm(garmin::kTextoNak), Descripcion_Paquete(p).c_str());
            case kPidRegistros: {
                const int n = Cuenta_Registros(p);
                Comm_ProgresoInicio(monitor, n);
                if (n <= 0) {
                    fin = true;
                    return;
                }
                break;
            }
            case kPidPuntoTrack: {
                if (!rapido) {
                    // Points are acknowledged before they are parsed, unlike the other packets. If
                    // parsing then fails, acusado keeps a NAK from following the acknowledgement.
                    Envia_Paquete(puerto, acuse, true);
                    acusado = true;
                }
                TPuntVol punto;
                const bool nuevo_tramo = Lee_Punto_Track_Garmin(TRegistroGarmin(caps_.tipoPuntoTrack, p.datos), punto);
                if (actual == nullptr) {
                    actual = new TTrack();
                    tracks.Inserta(actual);
                }
                // A segment break is kept on the point before it, so that point loses its link to
                // the one about to be added.
                if (nuevo_tramo && actual->NumPuntos() > 0)
                    actual->PuntoMod(actual->NumPuntos() - 1)->Pon_Flag(kPuntoEnlazado, false);
                // A time before 1990 is taken as no time, and one such point marks the whole
                // track.
                if (punto.tiempo < k1990) actual->sin_tiempos = 1;
                actual->Anyade_Punto(punto, -1);
                break;
            }
            case kPidCabeceraTrack:
                // Without `cabeceras` a header is passed over and its points join the current
                // track.
                if (!cabeceras) break;
                if (actual == nullptr) {
                    actual = new TTrack();
                    tracks.Inserta(actual);
                } else if (actual->NumPuntos() > 0) {
                    // A header that comes after points opens another track, while a track still
                    // empty is filled in place. sin_tiempos goes back to 0, so points without a
                    // time in the track before do not mark this one.
                    auto nuevo = std::make_unique<TTrack>();
                    nuevo->Copia_Puntos(*actual, 0, 0, false);
                    nuevo->VaciaPuntos();
                    nuevo->sin_tiempos = 0;
                    actual = nuevo.get();
                    tracks.Inserta(nuevo.release());
                }
                Lee_Cabecera_Track_Garmin(TRegistroGarmin(caps_.tipoCabeceraTrack, p.datos), *actual);
                break;
            default:
                // An unexpected packet is refused without counting in errores, so the loop goes on
                // until a usable packet, the error limit or a stop.
                releer = true;
                break;
            }
        } catch (const TErrorPr& e) {
            if (++errores >= kErroresRecordTrack) throw Error_Record_Track(e, p);
            releer = true;
        } catch (...) {
            // Exceptions of other types, such as plain C strings, count towards the same limit and
            // reach the caller as a TErrorPr.
            if (++errores >= kErroresRecordTrack)
                throw Error_Record_Track(TErrorPr(1, "Undefined error in TProtocoloGarmin::Lee_Record_Track", ""), p);
            releer = true;
        }
        // Stands outside the try: a write that fails here leaves the method at once and is not
        // counted.
        if (!rapido && !acusado) Envia_Paquete(puerto, releer ? nak : acuse, true);
        if (!releer) return;
    }
}

void TProtocoloGarmin::Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) {
    Envia_Orden(enlace, Comando(kCmdTracks), true, 1);
    bool fin = false;
    int llamadas = 0;
    // After a stop Lee_Record_Track returns with fin still false, which is how the test further
    // down tells it from a finished transfer.
    while (!fin && !TProgresoComm::Cancelado(monitor)) {
        Lee_Record_Track(monitor, enlace, tracks, fin, cabeceras);
        if (++llamadas % 5 == 0) Comm_ProgresoPaso(monitor, 0, llamadas);
    }
    // Done before the tests below, so tracks received up to a stop are completed as well.
    for (int t = 0; t < tracks.Count(); ++t)
        if (TTrack* track = tracks[t]) {
            track->Interpola_Posiciones();
            track->Recalcula_Tras_Cargar(nullptr);
        }
    // An empty result is an error even when the receiver ended the transfer properly. The test
    // precedes the one for a stop, so a stop before the first track also ends here.
    if (tracks.Count() == 0) Error_Contenedor(0);
    if (!fin) Parada(0);

    if (!caps_.Con_Vueltas()) return;
    Envia_Orden(enlace, Comando(kCmdVueltas), true, 1);
    for (;;) {
        if (TProgresoComm::Cancelado(monitor)) return;
        TPaqueteRx p;
        TErrorPr error;
        // The tracks are already complete, so silence, a link failure or a NAK while reading laps
        // ends the download without an error.
        if (!Recibe(enlace, p, error, 0)) return;
        if (p.id == kPidFinTransferencia) return;
        if (p.id == kPidRegistros) {
            const int n = Cuenta_Registros(p);
            Comm_ProgresoInicio(monitor, n);
            if (n < 1) return;
        } else if (p.id == kPidVuelta) {
            uint32_t inicio = 0;
            uint16_t calorias = 0;
            Lee_Vuelta_Garmin(TRegistroGarmin(kPidVuelta, p.datos), inicio, calorias);
            for (int t = 0; t < tracks.Count(); ++t) {
                TTrack* track = tracks[t];
                if (track == nullptr) continue;
                // The start of a lap divides the track at the point found. Index 0 needs no cut,
                // and below 0 the track is left alone. A lap of 100 calories adds 418600 J.
                const int indice = track->Indice_Por_Tiempo(Tiempo_Desde_Garmin(inicio), false);
                if (indice > 0) track->Divide_Tramo(indice);
                if (indice >= 0) track->escala_color.energia += float(calorias * kJuliosPorCaloria);
            }
        }
    }
}

// ---- Current data and clock ----------------------------------------------------------------------

int TProtocoloGarmin::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int, TErrorPr&,
                                            TProgresoComm* monitor) {
    // The answer goes into the last entry of the list, so an empty list gets one first.
    if (lista.Count() == 0) lista.Inserta(new TDatosGPSActual());
    TDatosGPSActual& d = *lista.Ultimo();
    if (caps_.protocoloPVT > 799) {
        d.protocolo = "PVT";
        if (!pvtIniciado_) {
            Envia_Orden(enlace, Comando(kCmdIniciaPVT), false, 1);
            // Set only after the order was acknowledged: if that throws, the next call tries the
            // start again.
            pvtIniciado_ = true;
        }
        // One satellite or PVT packet is enough to return, and successive calls can update the
        // same entry from either kind. A failed read or a packet with another id counts as a
        // failure.
        for (int fallos = 0;;) {
            TPaqueteRx p;
            TErrorPr error;
            try {
                if (Recibe(enlace, p, error, kTimeoutPVTMs)) {
                    if (p.id == kPidSatelites) {
                        Lee_PVT_Garmin(TRegistroGarmin(kTipoSatelitesGarmin, p.datos), d, relojPVT);
                        return 1;
                    }
                    if (p.id == kPidPVT) {
                        Lee_PVT_Garmin(TRegistroGarmin(caps_.tipoPVT, p.datos), d, relojPVT);
                        return 1;
                    }
                }
            } catch (const TErrorPr&) {
                // a malformed frame or record is one more failed read
            }
            // The first failure sends the start command once more, which revives a receiver that
            // lost it. Its acknowledgement is not waited for; if the next read meets it, that
            // counts as one more failure.
            if (++fallos == 1) {
                try {
                    Envia_Paquete(enlace, Comando(kCmdIniciaPVT), false);
                } catch (const TErrorPr&) {
                }
            }
            if (fallos >= kFallosPVT) {
                // Running out of tries is not an error here: the caller gets its entry marked as
                // having no valid fix.
                d.fixValido = false;
                return 1;
            }
            if (TProgresoComm::Cancelado(monitor)) Parada(0);
        }
    }
    // Set to -1 before the position is asked for, so values from an earlier call do not remain in
    // the same entry.
    d.satelites = -1;
    d.velocidad = -1.0f;
    d.rumbo = -1.0f;
    d.rumboVerdadero = -1.0f;
    TPaqueteRx p;
    // Two exchanges follow one another, position and then date, each an acknowledged order with
    // its answer. Any failure is thrown, so fixValido becomes true only when both records have
    // been parsed.
    Envia_Orden(enlace, Comando(kCmdPosicion), false, 1);
    Recibe_Paquete(enlace, p, -1);
    if (p.id != kPidPosicion) Error_Paquete("Error en el Pid, != L001::Pid_Position_Data", p);
    Lee_Posicion_Garmin(TRegistroGarmin(700, p.datos), d);
    Envia_Orden(enlace, Comando(kCmdFecha), false, 1);
    Recibe_Paquete(enlace, p, -1);
    if (p.id != kPidFecha) Error_Paquete("Error en el Pid, != Pid_Date_Time_Data", p);
    Lee_Fecha_Garmin(TRegistroGarmin(caps_.tipoFecha, p.datos), d.hora);
    d.fixValido = true;
    return 1;
}

void TProtocoloGarmin::Pon_Fecha_Hora(TPuertoCom* enlace, const TTempsUTC& hora) {
    TRegistroGarmin registro(caps_.tipoFecha);
    Escribe_Fecha_Garmin(registro, hora);
    const TPaqueteRx acuse = TPaqueteRx::Dos_Bytes(kPidAck, kPidFecha);
    // A wrong answer is thrown inside the try and so uses up a try just as silence does. After
    // kIntentosEnvio tries the last error goes to the caller.
    for (int intento = 1;; ++intento) {
        try {
            Envia_Paquete(enlace, TPaqueteRx(kPidFecha, registro.bytes), true);
            TPaqueteRx respuesta;
            Recibe_Paquete(enlace, respuesta, -1);
            if (respuesta != acuse) Error_Paquete("No hay respuesta al enviar baliza", respuesta);
            return;
        } catch (const TErrorPr&) {
            if (intento >= kIntentosEnvio) throw;
        }
    }
}
