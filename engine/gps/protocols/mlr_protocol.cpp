// The MLR protocols (mlr_protocol.h).
//
// Binary packet (multi-byte numbers big-endian):
//   | 0     | 0x8B, the packet marker                                                         |
//   | 1     | packet number                                                                   |
//   | 2     | type 'T' track, 'W' waypoints, 'R' routes                                       |
//   | 3     | version 1 or 2                                                                  |
//   | 4-5   | "DE" of "DEBUT" (start: "BUT" and 4 ignored bytes follow, 12 for routes),        |
//   |       | "FI" of "FIN" (end: "N" follows), or 0 and the record count (data: the records   |
//   |       | and 4 ignored bytes follow)                                                     |
// Track record, 18 bytes: 0-1 point number, 2-5 seconds since 1980-01-06, 6-9 latitude and 10-13
// longitude (signed, 180/2^31 degree units), 14-16 altitude in decimetres (24 bits, bit 19 the sign),
// 17 satellites in the high nibble, a low nibble of 0 for a point joined to the previous one.
// Waypoint record, 22 bytes: 0-5 name (0x19 a blank), 10-13 latitude, 14-17 longitude, 18-20 altitude.
#include "gps/protocols/mlr_protocol.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "geodesy/point.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "model/elements/element_block.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr uint8_t kMarca = 0x8B;
constexpr int kCabecera = 6;
constexpr int kTimeoutMs = 3000;
constexpr int kCola = 4;                               // bytes after the records of a data packet
constexpr int kExtraInicio = 4;                        // bytes after a start packet
constexpr int kExtraInicioR = 12;                      // the same for routes
constexpr int kMaxBasura = TRscombase::kTamanyoBuffer; // garbage skipped before the first marker at most
// Half a turn, 180 degrees, spans 2^31 units, so a raw 0x20000000 (536870912) gives 45.0 degrees
// and 0xC0000000, read as signed, gives -90.0.
constexpr double kUnidadGrados = 180.0 / 2147483648.0;
constexpr double kInicio1980 = 315964800.0; // 1980-01-06 00:00:00 UTC in seconds since 1970
constexpr int kLargoNombre = 6;
constexpr uint8_t kBlancoMLR = 0x19;
constexpr const char* kDebut = "DEBUT";
constexpr const char* kFinMLR = "FIN";

// The last four hex digits of these fixed sentences are what Frase_PMLR computes: the characters
// of "$PMLR,06,00," add up to 681, which is 02A9. Any edit to a body needs its sum worked out
// again.
constexpr const char* kFraseReinicio = "$PMLR,06,00,02A9\r\n";
constexpr const char* kFraseIdentifica = "$PMLR,26,01,01,0339\r\n";
constexpr const char* kFraseTrack19200 = "$PMLR,24,02,0100,0398\r\n";
constexpr const char* kFraseTrack38400 = "$PMLR,24,02,0101,0399\r\n";
constexpr const char* kFraseBalizas19200 = "$PMLR,24,02,0300,039A\r\n";
constexpr const char* kFraseBalizas38400 = "$PMLR,24,02,0301,039B\r\n";

constexpr int kEsperaDTRMs = 100;
constexpr int kEsperaReinicioMs = 150;
constexpr int kEsperaTrackMs = 200;
constexpr int kEsperaOrdenMs = 100;
constexpr int kEsperaFraseMs = 500;
constexpr int kPasoProgresoTrack = 20;
constexpr int kTotalNmea = 1000;
constexpr int kMaxSinTR = 10;
constexpr int kMaxOtrasIdentifica = 20;
constexpr int kPuntosPorRTE = 5;

// "Comunicaciones" texts.
constexpr int kTextoOtraFrase = 4;
constexpr int kTextoMuchasFrases = 17;
constexpr int kTextoNotaRutas = 36;
constexpr int kTextoBinario = 41;
constexpr int kTextoNotaTracks = 44;
constexpr int kTextoNotaOtras = 47;

const char* TextoCommMlrProtocol(int numero) {
    // A missing text becomes an empty string, so callers can stream it or pass it to an error
    // without a null check.
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// A wait between messages: in slices that a stop ends when a monitor follows the operation, else on the line.
void EsperaMlrProtocol(TProgresoComm* monitor, int ms) {
    // Both the progress object and the monitor inside it must exist before the interruptible sleep
    // can be used.
    if (monitor != nullptr && monitor->monitor != nullptr)
        TMonitorProc::Sleep(monitor->monitor, ms);
    else
        TRscombase::Pausa(ms);
}

// Reads at most n bytes and hands back what came, so a result shorter than n is how callers learn
// of a timeout. A failed read looks the same as silence: an empty string. The length is passed on
// explicitly because binary data may hold zero bytes.
std::string Lee(TRscombase* enlace, int n) {
    if (n <= 0) return std::string();
    DString leido;
    const int r = enlace->Read(kTimeoutMs, leido, n, false);
    return r > 0 ? std::string(leido.c_str(), size_t(r)) : std::string();
}

// Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not
// overflow a signed int; the sign appears only in the final conversion.
int32_t S32(const uint8_t* b) {
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
}

// Altitude in metres of the 24-bit field in decimetres.
float Altitud(const uint8_t* b) {
    // The three bytes are joined high byte first: 00 30 D4 is 12500 decimetres, which is returned
    // as 1250 metres.
    uint32_t v = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[2]);
    if (v & 0x80000u) v |= 0xFF000000u;
    return float(int32_t(v) * 0.1);
}

// Raises the general no-answer text with the specific code as its detail. It never returns, so the
// checks that call it need no else branch.
[[noreturn]] void Error_Cabecera(const char* codigo) {
    Lanza_ErrorPr(1, TextoCommMlrProtocol(kTextoSinRespuesta), codigo);
}

// Ends an operation that the user stopped. The argument is passed on as the first value of the
// error, and callers differ: the NMEA track reader gives 1, the other readers and senders 0.
[[noreturn]] void Parada(int codigo) {
    Lanza_ErrorPr(codigo, TextoCommMlrProtocol(kTextoParada), "");
}

void Informa(TProgresoComm* monitor, const DString& texto) {
    InformaEstadoComm(monitor, texto.c_str());
}

// Trims spaces only, at both ends. Text made of nothing but spaces has no first character to keep
// and returns empty, which also keeps npos out of substr.
std::string RecortaMlrProtocol(const std::string& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

} // namespace

DString TPaqueteMLR::Texto() const {
    // This summary serves as the detail of packet errors. A type still at zero is shown as '?' so
    // that no null character gets into the text.
    DString t;
    t << "npaq=" << int(numero) << " TX=" << (tipo != 0 ? tipo : '?') << " tipoMsg=" << tipoMsg
      << " numdatos=" << int(datos.size());
    return t;
}

// Completes a sentence with the plain 16-bit sum of its characters, not the exclusive-or of
// ordinary NMEA. The sum takes in the '$' and the final comma, so the body must be passed with
// both: "$PMLR,06,00," becomes "$PMLR,06,00,02A9" and a line end.
DString Frase_PMLR(const char* cuerpo) {
    unsigned suma = 0;
    for (const char* p = cuerpo; *p != 0; ++p)
        suma += static_cast<unsigned char>(*p);
    DString t(cuerpo);
    char cs[16];
    std::snprintf(cs, sizeof cs, "%04X\r\n", suma & 0xFFFFu);
    t << cs;
    return t;
}

// Needs a whole 18-byte record, as the offsets are not checked; the packet reader guarantees that
// size. The point number in bytes 0-1 is not used.
void Decodifica_Punto_MLR(const uint8_t* r, TPuntVol& punto) {
    // The count is taken as unsigned, so values above 2^31 seconds stay positive when added to the
    // 1980 start.
    const uint32_t segundos = uint32_t(S32(r + 2));
    punto.tiempo = kInicio1980 + double(segundos);
    // Longitude is the first argument although it comes second in the record, hence offset 10
    // before offset 6.
    punto.punto.De_Doubles(S32(r + 10) * kUnidadGrados, S32(r + 6) * kUnidadGrados);
    punto.punto.altitude = Altitud(r + 14);
    // One byte carries two values: 0x70 means 7 satellites and a point joined to the previous one,
    // 0x71 means 7 satellites and a point that is not joined.
    punto.satelites = int8_t(r[17] >> 4);
    punto.Pon_Flag(kPuntoEnlazado, (r[17] & 0x0F) == 0);
}

void Decodifica_Baliza_MLR(const uint8_t* r, TBaliza& baliza) {
    std::string nombre;
    // The name has no terminator when it fills all six bytes, so the loop stops at the length or
    // at a zero, whichever comes first. "A1" followed by four 0x19 bytes becomes "A1" and four
    // spaces, then "A1" after trimming.
    for (int i = 0; i < kLargoNombre && r[i] != 0; ++i)
        nombre += r[i] == kBlancoMLR ? ' ' : char(r[i]);
    baliza.SetSubString(TBaliza::kNombre, RecortaMlrProtocol(nombre).c_str());
    baliza.punto.De_Doubles(S32(r + 14) * kUnidadGrados, S32(r + 10) * kUnidadGrados);
    baliza.punto.altitude = Altitud(r + 18);
}

// Reads one packet in steps: the six-byte header, then what the header announces, either the rest
// of a marker word or the records. It returns only with a complete packet; anything else throws.
// With resincroniza set, bytes before the marker are skipped, which suits the first packet after a
// speed change; without it, the packet must start exactly at the marker.
void Lee_Paquete_MLR(TRscombase* enlace, TPaqueteMLR& p, bool resincroniza, TProgresoComm* monitor) {
    p = TPaqueteMLR();
    std::string h;
    int basura = 0;
    for (;;) {
        if (TProgresoComm::Cancelado(monitor)) Parada(0);
        h = Lee(enlace, kCabecera);
        // A silent receiver ends the read: nothing would ever come.
        if (h.empty()) Lanza_ErrorPr(1, TextoCommMlrProtocol(kTextoSinRespuesta), " Se han dejado de recibir paquetes");
        // The cast matters: where char is signed, a 0x8B byte is negative and would never equal
        // the marker.
        if (uint8_t(h[0]) != kMarca) {
            if (!resincroniza) Lanza_ErrorPr(1, "Error MLR-1", "");
            // The marker may sit inside the six bytes just read. Found at index 2, four header
            // bytes are already here, so two more are read and the first two dropped, which makes
            // six again.
            const size_t k = h.find(char(kMarca));
            if (k == std::string::npos) {
                // Blocks without a marker are dropped whole and counted, so a line that delivers
                // only noise ends in an error rather than an endless loop.
                basura += int(h.size());
                if (basura > kMaxBasura) Lanza_ErrorPr(1, "Error MLR-1", "");
                continue;
            }
            const std::string mas = Lee(enlace, int(k));
            if (mas.size() < k) Lanza_ErrorPr(1, "Error MLR-2", "");
            h = h.substr(k) + mas;
        }
        // Also catches a short block that was realigned above. Past this point h[1] to h[5] can be
        // read without further checks.
        if (int(h.size()) < kCabecera)
            Lanza_ErrorPr(1, TextoCommMlrProtocol(kTextoSinRespuesta), " Se han dejado de recibir paquetes");
        break;
    }
    p.numero = uint8_t(h[1]);
    p.tipo = h[2];
    p.version = uint8_t(h[3]);
    if (p.tipo != 'T' && p.tipo != 'W' && p.tipo != 'R') {
        DString t("Error MLR-3 (TW car: '");
        t << p.tipo << "')";
        Lanza_ErrorPr(1, t.c_str(), "");
    }
    if (p.version != 1 && p.version != 2) Lanza_ErrorPr(1, "Error MLR-4", "");
    // Confirms a marker word whose first letter the caller has matched and whose second is in
    // h[5]; the rest, "BUT" or "N", is still on the line and is read here. The extra bytes that
    // follow a start packet are left for Espera_Inicio.
    const auto Marca = [&](const char* palabra, int tipo_msg) {
        if (h[5] != palabra[1]) Error_Cabecera("error MLR-7");
        const int resto = int(std::strlen(palabra)) - 2;
        const std::string cola = Lee(enlace, resto);
        if (int(cola.size()) < resto) Error_Cabecera("error MLR-8");
        if (cola != palabra + 2) Error_Cabecera("error MLR-9");
        p.tipoMsg = tipo_msg;
    };
    if (h[4] == kDebut[0]) {
        Marca(kDebut, TPaqueteMLR::kInicio);
        return;
    }
    if (h[4] == kFinMLR[0]) {
        Marca(kFinMLR, TPaqueteMLR::kFin);
        return;
    }
    // Route packets are accepted only as start or end. For tracks and waypoints a zero here
    // announces data, with the record count in the next byte.
    if (p.tipo == 'R' || h[4] != 0) Lanza_ErrorPr(1, "Error MLR-5", p.Texto().c_str());
    const int tamanyo = p.tipo == 'T' ? kTamanyoPuntoMLR : kTamanyoBalizaMLR;
    const int cuenta = uint8_t(h[5]);
    // Ten track points need 10 * 18 + 4 = 184 bytes. The trailing four must be read too, or the
    // next header would not begin at its marker. A count of zero still reads them and gives a data
    // packet with no records.
    const int total = cuenta * tamanyo + kCola;
    std::string datos = Lee(enlace, total);
    // One read may return only part of a long packet, so the remainder gets a second read with its
    // own timeout before the packet is given up.
    if (int(datos.size()) < total) datos += Lee(enlace, total - int(datos.size()));
    if (int(datos.size()) < total) Lanza_ErrorPr(1, "Error MLR-10", p.Texto().c_str());
    for (int i = 0; i < cuenta; ++i) {
        auto d = std::make_unique<TDatoMLR>();
        // The offset moves in whole records and stops at the count, so the four trailing bytes are
        // never copied into a record.
        const auto* b = reinterpret_cast<const uint8_t*>(datos.data()) + size_t(i * tamanyo);
        d->bytes.assign(b, b + tamanyo);
        p.datos.push_back(std::move(d));
    }
    p.tipoMsg = TPaqueteMLR::kDatos;
}

// ---- NMEA mode -------------------------------------------------------------------------------------

TProtocolo_MLR_Nmea::TProtocolo_MLR_Nmea() : TProtocolo_MLR_Nmea("MLR nmea mode", "MLR") {}

TProtocolo_MLR_Nmea::TProtocolo_MLR_Nmea(const char* nombre, const char* nombre_corto)
    : TProtocoloNMEA(nombre, nombre_corto) {}

// Sends the text as given. Checksum and line end must already be in it.
void TProtocolo_MLR_Nmea::Envia_Frase(TPuertoCom* enlace, const char* frase) {
    enlace->Write(frase, -1, true);
}

// Brings both sides back to a known state, at the start of a transfer and again after it, even
// when it failed. The port returns to its normal speed first, because the reset sentence has to go
// out at that speed.
void TProtocolo_MLR_Nmea::Reinicia(TPuertoCom* enlace, TProgresoComm* monitor) {
    const int normal = Velocidad_Defecto(enlace, 0);
    if (enlace->Velocidad() != normal) {
        enlace->Cambia_Velocidad(normal, true);
        enlace->EscapeFunction(TRscombase::kSubeDTR);
        EsperaMlrProtocol(monitor, kEsperaDTRMs);
    }
    Envia_Frase(enlace, kFraseReinicio);
    EsperaMlrProtocol(monitor, kEsperaReinicioMs);
    // Whatever arrived before or during the reset belongs to the earlier state. The buffer and its
    // byte count are cleared together so they keep agreeing.
    enlace->Purge(false);
    enlace->bufferRx.Vacia();
    enlace->bytesRx = 0;
}

// Resets the receiver, asks for its identity and reads sentences until a PMLR one answers.
// Failures, including errors thrown by the calls inside, are returned as false with the reason in
// error; they do not leave as exceptions.
bool TProtocolo_MLR_Nmea::Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace,
                                     bool insistir, int, TErrorPr& error) {
    if (enlace == nullptr) return false;
    try {
        enlace->EscapeFunction(TRscombase::kSubeDTR);
        Reinicia(enlace, monitor);
        Envia_Frase(enlace, kFraseIdentifica);
        int otras = 0;
        bool primera = true;
        while (!TProgresoComm::Cancelado(monitor)) {
            DString linea;
            // Without insistir a single empty read is enough to give up, which makes probing a
            // port quick.
            if (!Lee_Linea_NMEA(enlace, linea, error, primera, true, insistir ? kMaxVacias : 1)) return false;
            primera = false;
            NmeaParserState s;
            linea << "\n";
            if (!NmeaCheckSentence(s, linea.c_str(), error)) return false;
            // Other sentences may still be flowing and are passed over. Their count only changes
            // the text shown, after the twentieth; it does not end the wait.
            if (std::strcmp(s.identificador.c_str(), "PMLR") != 0) {
                InformaEstadoComm(monitor, TextoCommMlrProtocol(++otras <= kMaxOtrasIdentifica ? kTextoOtraFrase
                                                                                               : kTextoMuchasFrases));
                continue;
            }
            if (std::strcmp(s.Palabra(1), "IDGPS") != 0) {
                error = TErrorPr(1, "Error MLR-16", s.textoBruto.c_str());
                return false;
            }
            // Since the type is counted, word n exists only when campos is greater than n. With 5
            // fields, words 1 to 4 are there: textos[2] is filled from word 4, while textos[1],
            // which needs word 5, is left as it was.
            const int campos = s.NumPalabras(); // the type counted
            if (campos < 4) {
                DString t("Error MLR-18 > ");
                t << campos;
                error = TErrorPr(1, t.c_str(), "");
                return false;
            }
            DString id(s.Palabra(3));
            if (campos > 6) id << " " << s.Palabra(6);
            if (campos > 7) id << " " << s.Palabra(7);
            if (receptor != nullptr) {
                receptor->textos[TDatosReceptor::kNombre] = id;
                if (campos > 5) receptor->textos[1] = s.Palabra(5);
                if (campos > 4) {
                    receptor->textos[2] = s.Palabra(4);
                    // A word beginning with the byte 0xFF is treated as no value, so the text is
                    // emptied again. The cast is needed because a signed char would never equal
                    // 0xFF.
                    if (static_cast<unsigned char>(s.Palabra(4)[0]) == 0xFF) receptor->textos[2].Vacia();
                }
            }
            break;
        }
        Reinicia(enlace, monitor);
    } catch (const TErrorPr& e) {
        error = e;
        return false;
    }
    return true;
}

// No end sentence is awaited: the list is complete when a name turns up that is already held. For
// A, B, C, A it returns with three waypoints. The list is emptied first, as old entries would end
// the read too early.
void TProtocolo_MLR_Nmea::Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    balizas.Vacia();
    Comm_ProgresoInicio(monitor, kTotalNmea);
    while (!TProgresoComm::Cancelado(monitor)) {
        DString linea;
        int longitud = 0;
        TErrorPr error;
        if (!Lee_Linea(enlace, linea, longitud, error, true, kMaxVacias, -1)) Relanza_ErrorPr(error);
        NmeaParserState s;
        linea << "\n";
        // Damaged sentences and other types are skipped silently; only a failed line read ends the
        // transfer with an error.
        if (!NmeaCheckSentence(s, linea.c_str(), error) || s.tipo != "WPL") continue;
        auto b = std::make_unique<TBaliza>();
        Lee_WPL_MLR(s, *b);
        if (balizas.Busca_Nombre(b->GetSubString(TBaliza::kNombre).c_str()) >= 0) return;
        balizas.Inserta(b.release(), -1, true);
        Comm_ProgresoPaso(monitor, 0, -1);
    }
    // Reached only when the user stops, since a complete list returns from inside the loop.
    Parada(0);
}

// Track points come as WPL sentences named TR and a number. Joining midway, at TR0153 say, the
// reader passes over everything up to TR0000, then stores points in order until number 0 comes
// round again. The points go into the first track of the list, which must exist.
void TProtocolo_MLR_Nmea::Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool) {
    if (tracks.Count() == 0 || tracks[0] == nullptr) Lanza_ErrorPr(0, "NOP", "");
    TTrack& track = *tracks[0];
    Reinicia(enlace, monitor);
    Comm_ProgresoInicio(monitor, kTotalNmea);
    track.VaciaPuntos();
    InformaEstadoComm(monitor, "Waiting for paquete TR0000");
    bool empezado = false;
    int sin_tr = 0;
    while (!TProgresoComm::Cancelado(monitor)) {
        DString linea;
        int longitud = 0;
        TErrorPr error;
        if (!Lee_Linea(enlace, linea, longitud, error, true, kMaxVacias, -1)) Relanza_ErrorPr(error);
        NmeaParserState s;
        linea << "\n";
        if (!NmeaCheckSentence(s, linea.c_str(), error) || s.tipo != "WPL") continue;
        const std::string palabra = s.Palabra(5);
        if (!empezado) {
            if (palabra.rfind("TR", 0) != 0) {
                // Only WPL sentences that are not track points count here, and only before the
                // start. The eleventh raises the error, with the raw sentence as detail.
                if (++sin_tr > kMaxSinTR) Lanza_ErrorPr(1, "No TR points received.", s.textoBruto.c_str());
                continue;
            }
            if (palabra.rfind("TR0000", 0) != 0) continue;
            empezado = true;
        }
        TPuntVol punto;
        int numero = 0;
        Lee_WPWPL_MLR(s, punto, numero);
        // Number 0 means the start while the track is empty and the end once it has points.
        if (numero == 0 && track.NumPuntos() > 0) return;
        // Numbers run from 0, so with five points stored the next must be 5. A lost or repeated
        // sentence therefore stops the transfer instead of leaving a gap in the track.
        if (numero != track.NumPuntos()) Lanza_ErrorPr(1, "Error en el n\xC3\xBAmero de punto del track", "");
        {
            // The lock covers just the append and not the wait for the next line, so other users
            // of the track are not held up by the serial port.
            TThreadBlockElem bloqueo(&track, true, "MLR track");
            track.Anyade_Punto(punto, -1);
        }
        Comm_ProgresoPaso(monitor, 0, -1);
    }
    Parada(1);
}

void TProtocolo_MLR_Nmea::Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Comm_ProgresoInicio(monitor, balizas.Count());
    for (int i = 0; i < balizas.Count(); ++i) {
        // Empty slots send nothing and cost no wait, but still move the progress forward.
        if (const TBaliza* b = balizas.At(i)) {
            NmeaParserState s;
            Escribe_WPL_MLR(s, *b);
            DString texto;
            NmeaAppendChecksum(s, texto);
            Envia_Frase(enlace, texto.c_str());
            // No reply is read, so this fixed wait is the only pacing between sentences. A hundred
            // waypoints take at least 50 seconds.
            EsperaMlrProtocol(monitor, kEsperaFraseMs);
        }
        Comm_ProgresoPaso(monitor, 0, -1);
        if (TProgresoComm::Cancelado(monitor)) Parada(0);
    }
}

void TProtocolo_MLR_Nmea::Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) {
    const int p = ruta.Count();
    // Rounds up to five points a sentence: 5 points give 1, 6 give 2 and 12 give 3. An empty route
    // still gives 1, because -1 / 5 is 0.
    const int frases = (p - 1) / kPuntosPorRTE + 1;
    TBalizas balizas;
    balizas.Anyade_Copias(ruta);
    // The waypoints go out before the route sentences that refer to them. They are sent from a
    // temporary list of copies, which leaves the route as it is.
    Envia_Balizas(monitor, balizas, enlace);
    Comm_ProgresoInicio(monitor, p + frases);
    for (int j = 0; j < frases; ++j) {
        NmeaParserState s;
        Escribe_RTE_MLR(s, ruta, frases, j);
        DString texto;
        NmeaAppendChecksum(s, texto);
        Envia_Frase(enlace, texto.c_str());
        Comm_ProgresoPaso(monitor, 0, -1);
        EsperaMlrProtocol(monitor, kEsperaFraseMs);
        if (TProgresoComm::Cancelado(monitor)) Parada(0);
    }
}

void TProtocolo_MLR_Nmea::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    const int v = kVelocidadNormal;
    velocidades.Inserta(&v);
    defecto = kVelocidadNormal;
}

bool TProtocolo_MLR_Nmea::Nota_Operacion(int operacion) {
    // Operations 3 and 16 get the track note and 7 the route note; other numbers fall to the
    // general one.
    const int texto = operacion == 3 || operacion == 16 ? kTextoNotaTracks
                      : operacion == 7                  ? kTextoNotaRutas
                                                        : kTextoNotaOtras;
    texto3 = TextoCommMlrProtocol(texto);
    return true;
}

bool TProtocolo_MLR_Nmea::Nota_Operacion2(int operacion) {
    // Only the two track operations have a second note. For the rest, texto3 keeps its earlier
    // value and false is returned.
    if (operacion != 3 && operacion != 16) return false;
    texto3 = TextoCommMlrProtocol(kTextoNotaTracks);
    return true;
}

// ---- Binary mode -----------------------------------------------------------------------------------

TProtocoloMLR::TProtocoloMLR() : TProtocolo_MLR_Nmea("MLR", "MLR") {}

bool TProtocoloMLR::Modelo_Receptor(const TPuertoCom* enlace) const {
    // With no link there is no text to judge by, and the answer is yes. Otherwise the model name
    // may stand anywhere in the receiver's text.
    return enlace == nullptr || std::strstr(enlace->textoReceptor.c_str(), "SP24XC") != nullptr;
}

int TProtocoloMLR::Velocidad_Normalizada(int velocidad) {
    // The binary orders exist for two speeds only, so any other setting, 9600 for instance,
    // becomes 38400.
    return velocidad == 19200 || velocidad == 38400 ? velocidad : 38400;
}

void TProtocoloMLR::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    static constexpr int kVelocidades[] = {19200, 38400};
    for (const int& v : kVelocidades)
        velocidades.Inserta(&v);
    defecto = 38400;
}

// Call it after the order for binary data has been sent, as that sentence must leave at the old
// speed. It moves the port to the new speed, discards what was received until then and returns the
// milliseconds spent, which callers show in status and error texts.
int TProtocoloMLR::Cambia_A_Binario(TPuertoCom* enlace, int velocidad) {
    const uint32_t inicio = GetTickCountAdv();
    if (velocidad != kVelocidadNormal) {
        enlace->Cambia_Velocidad(velocidad, true);
        enlace->EscapeFunction(TRscombase::kSubeDTR);
    }
    enlace->Purge(false);
    enlace->bufferRx.Vacia();
    enlace->bytesRx = 0;
    return int(GetTickCountAdv() - inicio);
}

// The first packet found must be the start packet of the wanted type. Leading noise is skipped,
// but a valid packet of another kind is an error at once, reported with the caller's code and the
// switching time.
void TProtocoloMLR::Espera_Inicio(TPuertoCom* enlace, char tipo, TProgresoComm* monitor, const char* error, int t) {
    TPaqueteMLR p;
    bool primero = true;
    while (!TProgresoComm::Cancelado(monitor)) {
        Lee_Paquete_MLR(enlace, p, primero, monitor);
        primero = false;
        if (p.tipoMsg == TPaqueteMLR::kInicio && p.tipo == tipo) {
            // Removes the bytes that trail the start packet. The next packet is read without
            // resynchronising, so it has to begin exactly at its marker.
            Lee(enlace, tipo == 'R' ? kExtraInicioR : kExtraInicio);
            return;
        }
        DString texto(error);
        texto << " " << t;
        Lanza_ErrorPr(1, texto.c_str(), p.Texto().c_str());
    }
    Parada(0);
}

// The order of steps matters: reset at normal speed, choose the track, send the order, change the
// port's speed, then read from the start packet to the end packet. Points are added to the first
// track of the list without emptying it here.
void TProtocoloMLR::Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool) {
    if (tracks.Count() == 0 || tracks[0] == nullptr) Lanza_ErrorPr(0, "NOP", "");
    TTrack& track = *tracks[0];
    try {
        Reinicia(enlace, monitor);
        EsperaMlrProtocol(monitor, kEsperaTrackMs);
        Comm_ProgresoInicio(monitor, kTotalPuntos);
        if (pistaPedida > 0) {
            DString cuerpo("$PMLR,58,03,");
            // The number varies, so the checksum is computed at run time. Track 3 gives
            // "$PMLR,58,03,3," with a sum of 786, sent as 0312. At zero or below nothing is sent
            // and no track is chosen.
            cuerpo << pistaPedida << ",";
            Envia_Frase(enlace, Frase_PMLR(cuerpo.c_str()).c_str());
            EsperaMlrProtocol(monitor, kEsperaTrackMs);
        }
        // The same value picks the order sentence and the port speed below; if the two differed,
        // the packets would be unreadable.
        const int velocidad = Velocidad_Normalizada(enlace->velocidadConfigurada);
        Envia_Frase(enlace, velocidad == 19200 ? kFraseTrack19200 : kFraseTrack38400);
        EsperaMlrProtocol(monitor, kEsperaOrdenMs);
        enlace->bufferRx.Vacia();
        enlace->bytesRx = 0;
        const int t = Cambia_A_Binario(enlace, velocidad);
        DString estado(TextoCommMlrProtocol(kTextoBinario));
        estado << " (trk) " << t;
        Informa(monitor, estado);
        Espera_Inicio(enlace, 'T', monitor, "Error MLR-11", t);
        for (;;) {
            TPaqueteMLR p;
            // From here packets follow one another without gaps, so a byte other than the marker
            // means lost data and is an error.
            Lee_Paquete_MLR(enlace, p, false, monitor);
            if (p.tipoMsg == TPaqueteMLR::kFin) break;
            if (p.tipoMsg != TPaqueteMLR::kDatos || p.tipo != 'T') Lanza_ErrorPr(1, "Error MLR-12", p.Texto().c_str());
            for (const auto& d : p.datos) {
                TPuntVol punto;
                Decodifica_Punto_MLR(d->bytes.data(), punto);
                {
                    TThreadBlockElem bloqueo(&track, true, "MLR track");
                    track.Anyade_Punto(punto, -1);
                }
                if (track.NumPuntos() % kPasoProgresoTrack == 0) Comm_ProgresoPaso(monitor, 0, track.NumPuntos());
            }
        }
        // A track without points is logged but is not an error.
        if (track.NumPuntos() == 0)
            if (TRegistra* log = TRegistra::GetProgramLog()) log->Escribe("Reading Track from MLR with 0 points", true);
        DString receptor(GetNombre());
        receptor << "  " << enlace->textoReceptor;
        // The times are shifted only when the protocol name, two spaces and the receiver text
        // match the constant exactly. Changing the name or the spacing would silently turn this
        // off.
        if (receptor == kReceptorVolLibre) {
            TThreadBlockElem bloqueo(&track, true, "MLR track");
            for (int i = 0; i < track.NumPuntos(); ++i)
                track.PuntoMod(i)->tiempo += kIncrementoVolLibre;
        }
        Reinicia(enlace, monitor);
        // Comes after the time shift, so that it works on the final times.
        track.Recalcula_Tras_Cargar(nullptr);
    } catch (const TErrorPr&) {
        // The port may still be at the binary speed, so it is reset before the error goes on.
        // Points already added stay in the track.
        Reinicia(enlace, monitor);
        throw;
    }
}

// Same sequence as the binary track read, with its own order and packet type. Unlike the NMEA
// reader, it neither empties the list nor looks for repeated names; the end packet closes the
// transfer.
void TProtocoloMLR::Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    try {
        Reinicia(enlace, monitor);
        Comm_ProgresoInicio(monitor, kTotalBalizas);
        const int velocidad = Velocidad_Normalizada(enlace->velocidadConfigurada);
        Envia_Frase(enlace, velocidad == 19200 ? kFraseBalizas19200 : kFraseBalizas38400);
        EsperaMlrProtocol(monitor, kEsperaOrdenMs);
        enlace->bufferRx.Vacia();
        enlace->bytesRx = 0;
        // Measures from before the speed change until the start packet has arrived, while t covers
        // the speed change alone.
        const uint32_t inicio = GetTickCountAdv();
        const int t = Cambia_A_Binario(enlace, velocidad);
        DString estado(TextoCommMlrProtocol(kTextoBinario));
        estado << " (wpt) " << t;
        Informa(monitor, estado);
        Espera_Inicio(enlace, 'W', monitor, "Error MLR-14", t);
        DString listo("Init ok...");
        listo << int(GetTickCountAdv() - inicio);
        Informa(monitor, listo);
        for (;;) {
            TPaqueteMLR p;
            Lee_Paquete_MLR(enlace, p, false, monitor);
            if (p.tipoMsg == TPaqueteMLR::kFin) break;
            if (p.tipoMsg != TPaqueteMLR::kDatos || p.tipo != 'W') Lanza_ErrorPr(1, "Error MLR-15", p.Texto().c_str());
            for (const auto& d : p.datos) {
                auto b = std::make_unique<TBaliza>();
                Decodifica_Baliza_MLR(d->bytes.data(), *b);
                balizas.Inserta(b.release(), -1, true);
                Comm_ProgresoPaso(monitor, 0, -1);
            }
        }
        Reinicia(enlace, monitor);
    } catch (const TErrorPr&) {
        Reinicia(enlace, monitor);
        throw;
    }
}

void TProtocoloMLR::Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    // Sending has no binary form: the sentences and their pacing are those of the NMEA class, and
    // the check runs only if that finishes without throwing.
    TProtocolo_MLR_Nmea::Envia_Balizas(monitor, balizas, enlace);
    Verifica_Balizas_Enviadas(this, monitor, balizas, enlace);
}

// Reads ordinary NMEA. Waypoints are collected in a local list, against which the route sentences
// are then resolved, so a route depends on the waypoints that arrived before it. A repeated
// waypoint name marks the end.
void TProtocoloMLR::Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) {
    Comm_ProgresoInicio(monitor, kTotalNmea);
    if (monitor != nullptr && monitor->destino != nullptr) monitor->destino->Post(WM_COMM_RUTA_MLR, 0, 0);
    TBalizas balizas;
    bool primera = true;
    while (!TProgresoComm::Cancelado(monitor)) {
        DString linea;
        TErrorPr error;
        if (!Lee_Linea_NMEA(enlace, linea, error, primera, false, kMaxVacias)) Relanza_ErrorPr(error);
        primera = false;
        NmeaParserState s;
        linea << "\n";
        if (!NmeaCheckSentence(s, linea.c_str(), error)) continue;
        if (s.tipo == "WPL") {
            auto b = std::make_unique<TBaliza>();
            Lee_WPL_MLR(s, *b);
            const DString nombre = b->GetSubString(TBaliza::kNombre);
            // Names beginning with TR are track points, which means the receiver is set to send
            // something else; the message asks the user to change its mode.
            if (std::strncmp(nombre.c_str(), "TR", 2) == 0)
                Lanza_ErrorPr(1, "Data not received. Put GPS in mode modo 'WPT+RUTAS'", s.textoBruto.c_str());
            if (balizas.Busca_Nombre(nombre.c_str()) >= 0) break;
            balizas.Inserta(b.release(), -1, true);
            Comm_ProgresoPaso(monitor, 0, -1);
        } else if (s.tipo == "RTE") {
            auto ruta = std::make_unique<TRuta>();
            int total = 0, numero = 0;
            // Sentence number 1 opens a route and later numbers extend the last one: 1, 2, 1 gives
            // two routes, the first built from two sentences. Sentences that yield no points are
            // dropped before this choice.
            Lee_RTE_MLR(s, *ruta, balizas, total, numero);
            if (ruta->Count() == 0) continue;
            // A later sentence with no route to extend starts one.
            if (numero == 1 || rutas.Count() == 0)
                rutas.Inserta(ruta.release());
            else
                rutas.Ultimo()->Absorbe(*ruta);
        }
    }
    // The reset comes before the stop is reported, so a cancelled read also leaves the receiver
    // reset.
    Reinicia(enlace, monitor);
    if (TProgresoComm::Cancelado(monitor)) Parada(0);
}

void TProtocoloMLR::Operacion_Extra(TProgresoComm*, TPuertoCom*) {
    Lanza_ErrorPr(0, "NOP", "");
}
