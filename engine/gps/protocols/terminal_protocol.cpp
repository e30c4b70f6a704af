// The terminal protocol's connection, line and sentence readers, the decoding of NMEA sentences into GPS
// state records and the reading of the current data (terminal_protocol.h).
#include "gps/protocols/terminal_protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/serial_link.h"
#include "model/dataset/gps_events.h"
#include "settings/config.h"

namespace {

// Atomic so that the switch can be turned on one thread while the readers test it on another
// without a lock.
std::atomic<bool> g_registro_nmea{false};

// Connection: each wait for bytes reads this long; the silence between these bounds (the 4th to 6th
// empty read) marks the connecting reader's word as without data.
constexpr int kLecturaConexionMs = 300;
constexpr int kSilencioAvisoDesde = 701;
constexpr int kSilencioAvisoHasta = 1699;
// Sentence reader: bytes per read, the read time-outs with and without waiting, the cost counted for
// each system read beyond the first of one read, and the waited time that ends a read without waiting.
constexpr int kBytesLecturaFrase = 1000;
constexpr int kEsperaLecturaMs = 100;
constexpr int kSinEsperaLecturaMs = 1;
constexpr int kCosteLlamadaExtra = 10000;
constexpr int kEsperaAgotada = 2999;
// Line reader: reads of fewer bytes than this are followed at once by a second one.
constexpr int kLecturaCorta = 100;
// Stands in for a max_bytes below 1, such as the -1 that Lee_Linea_NMEA passes.
constexpr int kBytesLineaDefecto = 1000;
// Auxiliary input: sentences taken per poll.
constexpr int kMaxFrasesAuxiliares = 100;
// GSA sentences closer than this belong to one group; a longer GSA text is started again.
constexpr uint32_t kIntervaloGSA = 300;
// A receiver of several systems sends one GSA a system (GPS, GLONASS, Galileo, BeiDou, QZSS ...), each up
// to about 80 characters: the text holds a burst of them.
constexpr int kMaxTextoGSA = 1000;
// A satellite group never longer than this: a receiver that never completes one cannot grow it.
constexpr int kMaxGrupoSatelites = 8192;
// Word 0 is the sentence name, words 1 and 2 the modes and words 3 to 14 the twelve satellite
// numbers, so PDOP, HDOP and VDOP are words 15, 16 and 17.
constexpr int kPalabraPDOP = 15;
constexpr int kPalabraVDOP = 17;
// Sentences without position after which a GSV shows the satellites without a fix.
constexpr int kNoPosicionSinFix = 10;
constexpr int kChipGlonass = 4;

// A text number the language does not have gives an empty string, so the error objects built from
// it never receive a null pointer.
const char* TextoCommTerminalProtocol(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

void RegistraTerminal(const char* texto, bool sello = true) {
    if (TRegistra* log = TRegistra::GetProgramLog()) log->Escribe(texto, sello);
}

std::string Bytes(const DString& d) {
    return std::string(d.c_str(), size_t(d.strlen()));
}

// The n bytes a read brought; a zero byte, never part of a text sentence, is dropped so that the texts
// holding the bytes keep what follows it.
std::string Bytes(const DString& d, int n) {
    // A negative count is taken as 0; converted to size_t as it is, it would ask for a huge
    // string.
    std::string b(d.c_str(), size_t(n > 0 ? n : 0));
    b.erase(std::remove(b.begin(), b.end(), '\0'), b.end());
    return b;
}

void PonBytes(DString& d, const std::string& s) {
    d.Vacia();
    if (!s.empty()) d.memcat(0, s.data(), int(s.size()));
}

// The sentence of the buffer: "$" ... LF of the first LF that follows a "$", started by the last "$"
// before that LF. npos when there is none.
size_t BuscaFrase(const std::string& b, size_t& fin) {
    const size_t primero = b.find('$');
    if (primero == std::string::npos) return std::string::npos;
    fin = b.find('\n', primero);
    if (fin == std::string::npos) return std::string::npos;
    // The search runs backwards from the LF so that a sentence cut short by the start of another
    // is skipped. In "x$GPG$GPRMC,1" plus LF the first "$" is at 1 and the LF at 13, and the
    // answer is 5. It always finds one, because primero lies before fin.
    return b.rfind('$', fin);
}

} // namespace

void SetRegistroNMEA(bool activo) {
    g_registro_nmea = activo;
}

bool RegistroNMEA() {
    return g_registro_nmea;
}

// Static, so all the protocol objects share one count and the cap on logged lines holds for the
// whole process; atomic because their readers may run on different threads.
std::atomic<int32_t> TProtocolo_Terminal::registrosSinMensaje_{0};

TProtocolo_Terminal::TProtocolo_Terminal(const char* nombre, char inicio, int32_t timeout_lectura,
                                         const char* nombre_corto)
    : TProtocolo(nombre, nombre_corto), timeoutLectura(timeout_lectura), caracterInicio(inicio) {}

// ---- Connection ------------------------------------------------------------------------------------

bool TProtocolo_Terminal::ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor*, int operacion,
                                   bool insistir, TErrorPr& error) {
    // A null link fails without filling the error.
    if (enlace == nullptr) return false;
    enlace->bufferRx.Vacia();
    enlace->bytesRx = 0;
    // For these operations the connection is accepted with an empty buffer, without waiting for
    // the device to send anything.
    if (operacion == 1 || operacion == 3 || operacion == 6 || operacion == 15) return true;
    RegistraTerminal("TerminalProtocol: Waiting for bytes");
    int silencio = 0;
    // The number of the step under way. The catch-all handler below appends it to its message, so
    // it must be set before the work it stands for.
    int paso = 1;
    for (;;) {
        try {
            paso = 1;
            enlace->bufferRx.Vacia();
            enlace->bytesRx = 0;
            paso = 2;
            enlace->EscapeFunction(TRscombase::kSubeDTR);
            paso = 3;
            DString leido;
            const int n = enlace->Read(kLecturaConexionMs, leido, -1, true);
            std::string bytes = Bytes(leido, n);
            paso = 4;
            if (RegistroNMEA())
                RegistraTerminal(bytes.empty() ? "No bytes received!" : std::string(bytes).c_str(), false);
            paso = 5;
            if (bytes.empty()) {
                // silencio still holds the time before this read: 0, 300 and 600 are too early,
                // 900, 1200 and 1500 fall inside the bounds, and 1800 is past them. The notice is
                // therefore sent at most three times in one connection.
                if (silencio >= kSilencioAvisoDesde && silencio <= kSilencioAvisoHasta &&
                    enlace->estadoConexion != nullptr) {
                    *enlace->estadoConexion = 0;
                    if (monitor != nullptr && monitor->destino != nullptr)
                        monitor->destino->Post(WM_POSTIEMPOREAL, kTiempoRealFix, intptr_t(enlace->Puerto()));
                }
                silencio += kLecturaConexionMs;
            } else if (caracterInicio != 0) {
                // With a start character, what precedes it is cut off, so the buffer opens on a
                // sentence. Without one in the read, fewer than kLimiteNoNmea bytes are thrown
                // away as line noise or a sentence's tail, and the loop goes on as if nothing had
                // come. A longer read sets the error but keeps its bytes, which ends the loop, so
                // the method can return true with the error filled.
                const size_t inicio = bytes.find(caracterInicio);
                if (inicio == std::string::npos) {
                    if (int(bytes.size()) >= kLimiteNoNmea)
                        error = TErrorPr(0, kErrorNoNmea, bytes.c_str());
                    else
                        bytes.clear();
                } else {
                    bytes.erase(0, inicio);
                }
            }
            // The bytes that proved the connection stay in the link's buffer, where Lee_Linea and
            // Lee_Sentencia look before they read the port, so the first sentence is not lost.
            PonBytes(enlace->bufferRx, bytes);
            enlace->bytesRx = int32_t(bytes.size());
        } catch (const TXErrorRScom&) {
            error = TErrorPr(0, TextoCommTerminalProtocol(kTextoErrorLectura), "");
            RegistraTerminal(error.mensaje.c_str());
            return false;
        } catch (...) {
            DString texto(kErrorConexionTerminal);
            texto << paso;
            RegistraTerminal(texto.c_str());
            error = TErrorPr(0, texto.c_str(), "");
            return false;
        }
        if (enlace->bytesRx > 0) break;
        // Without insistir there is a single attempt; with it, only bytes, a cancel or an
        // exception end the wait.
        if (TProgresoComm::Cancelado(monitor) || !insistir) break;
    }
    // Asked again after the loop, so a cancel wins even when bytes came in the same pass.
    if (TProgresoComm::Cancelado(monitor)) {
        error = TErrorPr(0, TextoCommTerminalProtocol(kTextoParada), "");
        return false;
    }
    RegistraTerminal("Terminal Protocol: Bytes received!");
    return true;
}

// ---- Lines and sentences ---------------------------------------------------------------------------

bool TProtocolo_Terminal::Lee_Linea(TRscombase* enlace, DString& texto, int& longitud, TErrorPr& error,
                                    bool avisa_silencio, int max_vacias, int max_bytes) {
    if (max_bytes < 1) max_bytes = kBytesLineaDefecto;
    // What an earlier call left over is used first. When it already holds a whole line the port is
    // not read, and neither lecturas nor lineas moves.
    std::string t = Bytes(enlace->bufferRx);
    size_t fin = t.find(finLinea);
    if (fin == std::string::npos) {
        std::string nuevos;
        int vacias = 0;
        for (;;) {
            DString leido;
            const int n = enlace->Read(timeoutLectura, leido, max_bytes, true, finLinea);
            if (n > 0) {
                nuevos = Bytes(leido, n);
                // A short read is followed by a second one unless it already ended the line.
                if (n < kLecturaCorta && nuevos.find(finLinea) == std::string::npos) {
                    // One extra read gives a line cut by the time-out the chance to arrive whole.
                    // There is no third: whatever the two brought is what gets cut below.
                    DString mas;
                    nuevos += Bytes(mas, enlace->Read(timeoutLectura, mas, max_bytes, true, finLinea));
                }
                break;
            }
            // The test follows the read, so a max_vacias of 0 still reads once, just as 1 does.
            if (++vacias >= max_vacias) break;
        }
        // This return comes before bufferRx is rewritten, so the start of a line already held
        // there is not discarded here.
        if (nuevos.empty() && avisa_silencio) {
            error = TErrorPr(1, TextoCommTerminalProtocol(kTextoSinRespuesta), " Se han dejado de recibir paquetes");
            return false;
        }
        ++lecturas;
        t += nuevos;
        fin = t.find(finLinea);
        if (fin != std::string::npos)
            ++lineas;
        else
            fin = t.empty() ? 0 : t.size() - 1;
    }
    // Bytes after the line end wait for the next call. With "ab", CR, LF, "cd" the LF is at 3:
    // "cd" goes back to the buffer and texto gets "ab" with its CR, since only finLinea itself is
    // cut.
    PonBytes(enlace->bufferRx, fin < t.size() ? t.substr(fin + 1) : std::string());
    enlace->bytesRx = enlace->bufferRx.strlen();
    t.resize(fin);
    PonBytes(texto, t);
    longitud = int(t.size());
    return true;
}

bool TProtocolo_Terminal::Lee_Linea_NMEA(TRscombase* enlace, DString& texto, TErrorPr& error, bool reintenta,
                                         bool avisa_silencio, int max_vacias) {
    int longitud = 0;
    // The -1 selects the default read size in Lee_Linea.
    if (!Lee_Linea(enlace, texto, longitud, error, avisa_silencio, max_vacias, -1)) return false;
    if (reintenta && std::strchr(texto.c_str(), '$') == nullptr &&
        !Lee_Linea(enlace, texto, longitud, error, avisa_silencio, max_vacias, -1))
        return false;
    if (Config().Comm_Register_All) RegistraTerminal(texto.c_str());
    return true;
}

// The buffer is searched before the port, so several sentences that came in one read are handed
// out one per call without waiting. tiempo_recepcion is added to, not set: the caller must start
// it at 0.
int TProtocolo_Terminal::Lee_Sentencia(TRscombase* enlace, DString& frase, bool espera, int32_t& tiempo_recepcion,
                                       TErrorPr& error) {
    std::string b = Bytes(enlace->bufferRx);
    const int limite = int(Config().Comm_NNEA_Timeout);
    const int tiempo_lectura = espera ? kEsperaLecturaMs : kSinEsperaLecturaMs;
    // The buffer never grows past the link's size: a device sending bytes without line ends is cut off.
    const size_t maximo = size_t(enlace->tamanyoBuffer > 0 ? enlace->tamanyoBuffer : TRscombase::kTamanyoBuffer);
    int esperado = 0;
    size_t fin = 0;
    size_t inicio = BuscaFrase(b, fin);
    while (inicio == std::string::npos && esperado < limite && b.size() < maximo) {
        DString leido;
        const int64_t t0 = int64_t(GetTickCountAdv());
        const int n = enlace->Read(tiempo_lectura, leido, kBytesLecturaFrase, false, '\n');
        // The subtraction is done in 32 unsigned bits so that it survives the tick counter's wrap:
        // from 0xFFFFFFF0 to 0x10 it gives 32.
        const int transcurrido = int(uint32_t(GetTickCountAdv()) - uint32_t(t0));
        // A read that took three system calls adds 20000 to the reception time on top of the
        // measured milliseconds; esperado does not include this cost.
        const int extra = enlace->llamadasLectura > 1 ? (enlace->llamadasLectura - 1) * kCosteLlamadaExtra : 0;
        tiempo_recepcion += transcurrido + extra;
        // Each pass counts at least the read's time-out, even if the read came back sooner.
        // Otherwise a port that answers at once with nothing would keep the loop turning without
        // getting nearer to the limit.
        esperado += transcurrido > tiempo_lectura ? transcurrido : tiempo_lectura;
        if (n > 0) {
            b += Bytes(leido, n);
            // Arriving bytes restart the wait only while fewer than kLimiteNoNmea are held. Beyond
            // that the time runs on, so a device that keeps sending something other than sentences
            // still reaches the limit.
            if (espera && b.size() < size_t(kLimiteNoNmea)) esperado = 0;
        }
        if (!espera) esperado = kEsperaAgotada;
        // The whole buffer is searched again, because a sentence may be split between two reads.
        inicio = BuscaFrase(b, fin);
    }
    if (inicio != std::string::npos) {
        PonBytes(frase, b.substr(inicio, fin - inicio + 1));
        PonBytes(enlace->bufferRx, b.substr(fin + 1));
        enlace->bytesRx = enlace->bufferRx.strlen();
        // The LF lies after the "$", so its position is at least 1; callers rely on this and take
        // anything below 1 as no sentence.
        return int(fin);
    }
    frase.Vacia();
    // Without espera an empty result is normal and the error is left untouched.
    if (espera) {
        if (b.size() <= size_t(kLimiteNoNmea)) {
            // The virtual port is tested first, so it does not use up the count. fetch_add gives
            // the value before adding: 0 to 99 are logged, which makes 100 lines, and from then on
            // the error carries only its retry, without text.
            if (enlace->Puerto() == TRscombase::kPuertoVirtual ||
                registrosSinMensaje_.fetch_add(1) >= kMaxRegistrosSinMensaje) {
                error = TErrorPr();
                error.reintento = 1;
            } else {
                RegistraTerminal(kErrorSinMensajeNmea);
                error = TErrorPr(1, kErrorSinMensajeNmea, "");
            }
        } else {
            DString texto(kErrorNoNmea);
            texto << " " << b.c_str();
            RegistraTerminal(texto.c_str());
            const std::string detalle = b + "@";
            error = TErrorPr(0, kErrorNoNmea, detalle.c_str());
        }
    }
    // No sentence can start before the last "$" any more: what precedes it is dropped, and a buffer
    // that reached the link's size is emptied.
    const size_t ultimo = b.rfind('$');
    // A sentence cut by the time-out, such as "$GPGGA,12", stays here and is completed by the next
    // call.
    b = ultimo == std::string::npos || b.size() >= maximo ? std::string() : b.substr(ultimo);
    PonBytes(enlace->bufferRx, b);
    enlace->bytesRx = enlace->bufferRx.strlen();
    return -1;
}

// ---- Decoding --------------------------------------------------------------------------------------

void TProtocolo_Terminal::Aplica_Profundidad(TDatosGPSActual& datos) const {
    // A negative depth means that no DBT sentence has given one, and the altitude from the
    // position sentence stands. Otherwise the depth replaces it.
    if (profundidad < 0.0) return;
    datos.posicion.altitude = float(profundidad);
    datos.profundidad = float(profundidad);
}

bool TProtocolo_Terminal::Anyade_GSV(const NmeaParserState& s, uint32_t ahora) {
    if (s.NumPalabras() <= 3) return false;
    const int total = std::atoi(s.Palabra(1));
    const int numero = std::atoi(s.Palabra(2));
    // The talker: the two letters before the sentence name ("GL" of "GLGSV").
    const DString talker = s.identificador.strlen() > 3 ? s.identificador.SubString(0, 2) : DString();
    // A group starts with its first sentence and takes the next ones of its talker in order: a lost
    // sentence drops the group rather than mix two systems' groups or show half of one.
    if (numero <= 1) {
        grupoSatelites.Vacia();
        grupoTalker_ = talker;
        grupoNumero_ = 0;
    }
    // After sentence 1 of a group only number 2 of the same talker fits. If 3 comes instead, the
    // group is dropped and grupoNumero_ becomes -1. The rest of that group is then refused too,
    // since only a sentence numbered 1 can start again.
    if (numero != grupoNumero_ + 1 || talker != grupoTalker_ || grupoSatelites.strlen() > kMaxGrupoSatelites) {
        grupoSatelites.Vacia();
        grupoNumero_ = -1;
        return false;
    }
    grupoNumero_ = numero;
    grupoSatelites << "$" << s.textoBruto;
    if (numero < total) return false;
    auto g = std::find_if(gruposTalker.begin(), gruposTalker.end(),
                          [&](const TGrupoTalker& t) { return t.talker == talker; });
    if (g == gruposTalker.end()) {
        // When the list is full, the talker that entered it first makes room; a talker that
        // completes a new group keeps its old place.
        if (gruposTalker.size() >= kMaxTalkers) gruposTalker.erase(gruposTalker.begin());
        gruposTalker.push_back({talker, DString(), 0});
        // push_back may move the elements, so the iterator is taken anew.
        g = gruposTalker.end() - 1;
    }
    g->frases = grupoSatelites;
    g->tick = ahora;
    grupoSatelites.Vacia();
    grupoNumero_ = -1;
    return true;
}

DString TProtocolo_Terminal::Frases_Grupos(uint32_t ahora) {
    // Unsigned subtraction keeps the age right over a tick wrap. A group completed at 1000 is
    // dropped at 2600, being 1600 ms old, while the one just completed has age 0 and always stays.
    std::erase_if(gruposTalker, [ahora](const TGrupoTalker& g) { return ahora - g.tick > kVidaGrupoMs; });
    DString frases;
    for (const TGrupoTalker& g : gruposTalker)
        frases << g.frases.c_str();
    return frases;
}

// There are three outcomes: true when the reader has something to pass on, false with no_posicion
// raised, and false without raising it. The last is used for a GGA or RMC that was not accepted
// and for types such as DBT, HDT and GSA, which therefore do not bring the caller nearer to giving
// up.
bool TProtocolo_Terminal::Trata_Sentencia_NMEA(const char* frase, TDatosGPSActual& datos, int& no_posicion,
                                               DString& ultimo_tipo, const TConfigPuerto* ajustes, TErrorPr& error) {
    NmeaParserState s;
    if (!NmeaCheckSentence(s, frase, error)) return false;
    if (RegistroNMEA()) {
        DString linea(frase);
        // The log is written before the checksum can reject the sentence, so damaged ones show up
        // there, marked.
        if (!s.checksumValido) linea << "ChecksumError!";
        RegistraTerminal(linea.c_str(), false);
    }
    if (!s.checksumValido && Config().Use_Checksum_NMEA) return false;
    // A sentence name in this setting makes it the only accepted source among GGA, RMC and GLL;
    // empty accepts all three. GGAM does not consult it.
    const DString solo = Config().Comanda_NMEA_MovingMap.d_str();
    auto elegida = [&solo](const char* tipo) { return solo.IsEmpty() || solo == tipo; };
    const DString& tipo = s.tipo;
    auto sin_posicion = [&]() {
        ++no_posicion;
        ultimo_tipo = tipo;
        return false;
    };
    if (tipo == "GGA" && elegida("GGA")) {
        const bool ok = Lee_GGA(s, datos, ajustes);
        if (ok) {
            // Must follow the decoding, or the sentence's own altitude could replace the depth.
            Aplica_Profundidad(datos);
            // Once GGA or RMC has given a position, GLL is ignored. It stays so until
            // Pregunta_Datos_Actual gives up for lack of positions and allows it again.
            gllPermitido = false;
            datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        }
        return ok;
    }
    if (tipo == "RMC" && elegida("RMC")) {
        const bool ok = Lee_RMC(s, datos, ajustes);
        if (ok) {
            Aplica_Profundidad(datos);
            gllPermitido = false;
            datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        }
        return ok;
    }
    // A GLL that is not allowed or not chosen falls through to the last line and counts as a
    // sentence without position.
    if (tipo == "GLL" && gllPermitido && elegida("GLL")) {
        Lee_GLL(s, datos, ajustes);
        Aplica_Profundidad(datos);
        datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        return true;
    }
    if (tipo == "GGAM") {
        Lee_GGAM(s, datos, ajustes);
        Aplica_Profundidad(datos);
        gllPermitido = false;
        datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        return true;
    }
    if (tipo == "VTG") {
        Lee_VTG(s, datos);
        return sin_posicion();
    }
    if (tipo == "VWR" || tipo == "VWT") {
        Lee_Viento(s, datos);
        return sin_posicion();
    }
    if (tipo == "MTW") {
        Lee_MTW(s, datos);
        return sin_posicion();
    }
    if (tipo == "VHW") {
        Lee_VHW(s, datos);
        return sin_posicion();
    }
    if (tipo == "DBT") {
        // The depth is kept in the protocol object, not just in this record, so that
        // Aplica_Profundidad can put it into the positions that follow.
        if (Lee_DBT(s, datos)) profundidad = datos.profundidad;
        ultimo_tipo = tipo;
        return false;
    }
    if (tipo == "HDT") {
        // The flag takes the decoder's result, so an HDT that cannot be read also clears an
        // earlier presence.
        datos.presencias[TDatosGPSActual::kPresRumboVerdadero] = Lee_HDT(s, datos);
        ultimo_tipo = tipo;
        return false;
    }
    if (tipo == "WPL" && wplComoFix) {
        Lee_WPL_Fijo(s, datos, ajustes);
        datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        return true;
    }
    if (tipo == "GSV") {
        const uint32_t ahora = GetTickCountAdv();
        // With the GLONASS chip setting the sky is shown once the GLONASS group has come.
        const bool ultimo_del_chip = int(Config().ChipGPS) != kChipGlonass || s.identificador == "GLGSV";
        // Anyade_GSV stands first in the condition because it must run for every GSV: with the
        // order swapped, the groups of the other talkers would not be collected under the GLONASS
        // setting.
        if (Anyade_GSV(s, ahora) && ultimo_del_chip) datos.frasesSatelites = Frases_Grupos(ahora);
        // From the 11th sentence without position on, a GSV is reported as received with the fix
        // marked invalid, so the satellites can be shown while the receiver still has no position.
        if (no_posicion > kNoPosicionSinFix) {
            datos.fixValido = false;
            datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
            return true;
        }
        ultimo_tipo = tipo;
        return false;
    }
    if (tipo == "GSA") {
        const uint32_t ahora = GetTickCountAdv();
        // ultimoGSA moves with each GSA, so the interval is measured between neighbours and not
        // from the start of the burst: sentences at 0, 200 and 400 ms stay together, and one at
        // 700 starts a new text.
        if (ahora - ultimoGSA >= kIntervaloGSA || datos.frasesGSA.strlen() > kMaxTextoGSA) datos.frasesGSA.Vacia();
        ultimoGSA = ahora;
        datos.frasesGSA << "$" << s.textoBruto;
        NmeaParserState gsa;
        gsa.cuerpo_ = datos.frasesGSA.c_str();
        gsa.Separa();
        // The whole collected text is split, but the words are counted from its start, so PDOP and
        // VDOP come from the first GSA of the burst. Word 17 exists only from 18 words on.
        if (gsa.NumPalabras() >= kPalabraVDOP + 1) {
            datos.pdop = float(std::atof(gsa.Palabra(kPalabraPDOP)));
            datos.vdop = float(std::atof(gsa.Palabra(kPalabraVDOP)));
        }
        ultimo_tipo = tipo;
        return false;
    }
    if (tipo == "D") {
        const bool ok = Lee_Instrumento_D(s, datos);
        if (ok) datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        return ok;
    }
    if (tipo == "d" || tipo == "VABD") {
        const bool ok = tipo == "d" ? Lee_Instrumento_d(s, datos) : Lee_VABD(s, datos);
        if (ok) {
            datos.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
            return true;
        }
        ultimo_tipo = tipo;
        return false;
    }
    // Unknown types end here, as do position sentences that the conditions above turned away.
    return sin_posicion();
}

// ---- Current data ----------------------------------------------------------------------------------

int TProtocolo_Terminal::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int,
                                               TErrorPr& error, TProgresoComm* monitor) {
    if (enlace == nullptr || lista.Count() == 0) return 0;
    // The newest record is filled in place, so values from sentences that return false stay in it
    // and accompany the next position.
    TDatosGPSActual& datos = *lista.Ultimo();
    datos.protocolo = GetNombreCorto();
    int no_posicion = 0;
    const int maximo = int(Config().Num_Mensajes_NMEA_Error);
    do {
        DString frase;
        int32_t tiempo = 0;
        if (Lee_Sentencia(enlace, frase, true, tiempo, error) < 1) return 0;
        datos.tiempoRecepcion = tiempo;
        // The result is kept rather than returned at once, so that the auxiliary input is still
        // read and the sentence still forwarded in the cycle that brings a position.
        const bool recibido =
            Trata_Sentencia_NMEA(frase.c_str(), datos, no_posicion, ultimoTipo, &enlace->ajustes, error);
        if (enlace->auxEntrada) {
            for (int i = 0; i < kMaxFrasesAuxiliares; ++i) {
                DString aux;
                TErrorPr descartado;
                int32_t t = 0;
                // The auxiliary input is read without waiting and left at the first miss, so it
                // does not hold up the main receiver.
                if (Lee_Sentencia(enlace->auxEntrada.get(), aux, false, t, descartado) < 1) break;
                // The answer is ignored, so an auxiliary sentence does not end the loop by itself.
                // It does write to the same record and can raise no_posicion.
                Trata_Sentencia_NMEA(aux.c_str(), datos, no_posicion, ultimoTipo, &enlace->ajustes, descartado);
            }
        }
        // The main sentence is passed on with its LF, whether or not it was decoded.
        if (enlace->auxSalida) enlace->auxSalida->Write(frase.c_str(), frase.strlen(), false);
        if (recibido) return 1;
    } while (no_posicion < maximo && !TProgresoComm::Cancelado(monitor));
    if (TProgresoComm::Cancelado(monitor)) {
        error = TErrorPr(1, TextoCommTerminalProtocol(kTextoParada), "");
        return 0;
    }
    // The receiver may send GLL as its only position: the ones ignored so far were counted as
    // without position, and the next call will accept them.
    gllPermitido = true;
    datos.estadoEnlace = TDatosGPSActual::kEnlaceSinDatos;
    error = TErrorPr(1, kErrorSinPosicionNmea, "");
    return 0;
}
