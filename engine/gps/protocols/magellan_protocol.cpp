// The Magellan protocol (magellan_protocol.h).
//
//   | sentence | direction    | fields after the name                                                 |
//   | PMGNCMD  | to receiver  | command, optional argument; from the receiver "END" or "UNABLE"        |
//   | PMGNCSM  | to receiver  | the checksum text of the sentence acknowledged                        |
//   | PMGNVER  | from receiver| 1 model, 2 software version, 3 description                            |
//   | PMGNWPL  | both         | 1-4 position, 5 altitude, 6 unit, 7 name, 8 comment, 9 symbol code    |
//   | PMGNTRK  | both         | 1-4 position, 5 altitude, 6 unit, 7 hhmmss.ss, 8 "A", 9 name, 10 date  |
//   | PMGNRTE  | both         | 1 sentences, 2 this one, 3 "c", 4 route number, names and symbols     |
// Positions are NMEA coordinates with three decimals of minutes on WGS 84.
#include "gps/protocols/magellan_protocol.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "geodesy/point.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/nmea_toolkit.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "model/interfaces/gps_transfers.h"
#include "model/elements/element_block.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/garmin_symbols.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr int kDatumWGS84 = 0;
constexpr int kDecimales = 3;
// Every minimum here counts the sentence name as word 0, so 8 guarantees words 0 to 7, the last
// being the waypoint's name. The symbol code is word 9, which is why it needs a count of 10.
constexpr int kMinCamposWPL = 8; // words, the name included
constexpr int kMinCamposSimbolo = 10;
constexpr int kMinCamposTRK = 7;
constexpr int kMinCamposRTE = 6;
// Looser than the minimum of each reader on purpose of the receive loops: a PMGNWPL of 3 to 7
// words still reaches Lee_PMGNWPL and raises its error, while a shorter one only counts among the
// other sentences.
constexpr int kMinCamposTransfer = 3;
// Compared with ">", so the sentence must have at least four words and word 3, the description,
// exists.
constexpr int kMinCamposVersion = 3;
// The length of "hhmmss.ss".
constexpr int kMinHora = 9;  // a time field shorter than this is ignored
constexpr int kMinFecha = 6; // a date field shorter than this is ignored
constexpr int kCampoFechaTRK = 10;
constexpr int kAnyoBase = 2000;
// Also catches kSinAltitud, so a waypoint with no altitude is written as 0 and not as -9999.
constexpr float kAltitudMinima = -200.0f;
constexpr double kPiesAMetros = 0.3048;
constexpr float kSinAltitud = -9999.0f;
// Altitudes beyond this many metres either way are damaged fields, read as none given.
constexpr double kAltitudMaxima = 1e6;
constexpr const char* kSimboloDefecto = "ai";
// The time a track point keeps when its sentence gives none: 1962-03-23 23:11:23 UTC.
constexpr int kHoraNula[6] = {1962, 3, 23, 23, 11, 23};

constexpr int kIntentosVersion = 8;
constexpr int kVaciasIdentifica = 2;
constexpr int kEsperaStopMs = 100;
constexpr int kEsperaHandonMs = 200;
constexpr int kEsperaVueltaMs = 200;
constexpr int kEsperaBalizaMs = 500;
constexpr int kEsperaPuntoMs = 100;
constexpr int kUSB = -102;

// The null from a missing text becomes "", so the result can go straight into an error or a
// string.
const char* TextoComm(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// Strips spaces only; tabs and other blanks stay. A text of nothing but spaces gives "".
std::string Recorta(const std::string& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    const size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

// A wait between messages: in slices that a stop ends when a monitor follows the operation, else on the line.
void Espera(TProgresoComm* monitor, int ms) {
    // Both pointers are tested because a progress object can exist without the inner monitor that
    // Sleep needs.
    if (monitor != nullptr && monitor->monitor != nullptr)
        TMonitorProc::Sleep(monitor->monitor, ms);
    else
        TRscombase::Pausa(ms);
}

// Ends a cancelled transfer by throwing, so a caller can tell it from a finished one, which
// returns normally. Whatever was already added to the caller's lists stays there.
[[noreturn]] void Parada() {
    Lanza_ErrorPr(1, TextoComm(kTextoParada), "");
}

// A number in feet when the unit begins with "F"; 0 when it is not a number or lies past any altitude.
double Altitud(const char* valor, const char* unidad) {
    // Text that is not a number gives 0 from strtod. The conversion comes before the range test,
    // so the limit is in metres for both units: "1000" with "F" gives 304.8.
    double a = std::strtod(valor, nullptr);
    if (unidad[0] == 'F' || unidad[0] == 'f') a *= kPiesAMetros;
    // Written as a negated "<=" so that a NaN, which strtod accepts as text, fails the comparison
    // and becomes 0 too; a plain ">" would let it through.
    if (!(std::fabs(a) <= kAltitudMaxima)) a = 0.0;
    return a;
}

// Starts a sentence to be written: word 0 is its name, and the fields must then be pushed in the
// protocol's order, since their position is their only label.
void Inicia(NmeaParserState& s, const char* nombre) {
    Inicia_Sentencia(s, nombre);
    s.palabrasEscribir[0] = nombre;
}

void Palabra(NmeaParserState& s, const char* texto) {
    s.palabrasEscribir.push_back(DString(texto));
}

bool Es(const NmeaParserState& s, const char* nombre) {
    return std::strcmp(s.identificador.c_str(), nombre) == 0;
}

// A symbol code of a route sentence: not a waypoint's name, and a known code or one or two lower-case
// letters.
bool EsSimbolo(const std::string& t, const TBalizasBase& balizas) {
    // The waypoint names are tried first, so a waypoint called "ab" is kept as a route point even
    // though "ab" has the shape of a code. With no such waypoint "ab" is a symbol, while "abc" or
    // "Ab" is one only if the symbol table knows it.
    if (t.empty() || balizas.Busca_Nombre(t.c_str()) >= 0) return false;
    if (!GarminSymbolTable::NameByMagellan(t.c_str()).IsEmpty()) return true;
    if (t.size() > 2) return false;
    for (const char c : t)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// Takes the number the route's name starts with: "12 Norte" gives 12. A name without a leading
// number gives 0 from atoi and, like a negative one, becomes 1.
int NumeroRuta(const TRuta& ruta) {
    const int n = std::atoi(ruta.Nombre().nom_fitx_sinext().c_str());
    return n < 1 ? 1 : n;
}

} // namespace

// ---- Sentences ---------------------------------------------------------------------------------------

void Lee_PMGNWPL(const NmeaParserState& s, TBaliza& baliza) {
    // The raw sentence goes into each error, so the message shows what the receiver sent.
    const char* bruto = s.textoBruto.c_str();
    if (s.NumPalabras() < kMinCamposWPL) Lanza_ErrorPr(1, kErrorMagWPL, bruto);
    if (!Lee_Posicion(s, baliza.punto, s.Palabra(1), s.Palabra(2), s.Palabra(3), s.Palabra(4), kDatumWGS84))
        Lanza_ErrorPr(1, kErrorMagPosicion, bruto);
    // An empty or unreadable altitude becomes 0 here, whereas Lee_PMGNTRK marks it as kSinAltitud.
    baliza.punto.altitude = float(Altitud(s.Palabra(5), s.Palabra(6)));
    baliza.SetSubString(TBaliza::kNombre, s.Palabra(7));
    baliza.SetSubString(TBaliza::kDescripcion, s.Palabra(8));
    // Older or shorter sentences may lack the symbol field; the waypoint then keeps the symbol it
    // was built with.
    if (s.NumPalabras() >= kMinCamposSimbolo)
        baliza.SetSimbolo(GarminSymbolTable::NameByMagellan(s.Palabra(9)).c_str());
}

void Escribe_PMGNWPL(NmeaParserState& s, const TBaliza& baliza) {
    Inicia(s, "PMGNWPL");
    Escribe_Posicion(s, baliza.punto, kDatumWGS84, kDecimales);
    DString t;
    // Whole metres, cut towards zero: 123.9 is written as 123.
    t.itoa(baliza.punto.altitude < kAltitudMinima ? 0 : int(baliza.punto.altitude));
    s.palabrasEscribir.push_back(t);
    Palabra(s, "M");
    s.palabrasEscribir.push_back(Nombre_Campo_NMEA(baliza.Nombre_GPS().c_str()));
    s.palabrasEscribir.push_back(Nombre_Campo_NMEA(baliza.GetSubString(TBaliza::kDescripcion).c_str()));
    s.palabrasEscribir.push_back(GarminSymbolTable::MagellanByName(baliza.GetSubString(TBaliza::kSimbolo).c_str()));
}

void Lee_PMGNTRK(const NmeaParserState& s, TPuntVol& punto) {
    const char* bruto = s.textoBruto.c_str();
    if (s.NumPalabras() < kMinCamposTRK) Lanza_ErrorPr(1, kErrorMagTRK, bruto);
    if (!Lee_Posicion(s, punto.punto, s.Palabra(1), s.Palabra(2), s.Palabra(3), s.Palabra(4), kDatumWGS84))
        Lanza_ErrorPr(1, kErrorMagPosicion, bruto);
    // The "no altitude" mark is set first and replaced only when the value has a non-zero whole
    // part. An empty field, 0 or 0.7 m therefore all leave the point without altitude.
    punto.punto.altitude = kSinAltitud;
    const double altitud = Altitud(s.Palabra(5), s.Palabra(6));
    if (int(altitud) != 0) punto.punto.altitude = float(altitud);
    // The time and the date replace their parts of this default separately: a sentence with a time
    // but no date keeps the day 23 March 1962 with the hour received.
    TTempsUTC t(kHoraNula[0], kHoraNula[1], kHoraNula[2], kHoraNula[3], kHoraNula[4], kHoraNula[5]);
    const std::string hora = s.Palabra(7);
    // "141530.25" splits into 14, 15 and 30.25; the seconds take the rest of the text, so the
    // fraction is kept.
    if (int(hora.size()) >= kMinHora) {
        t.hora = std::atoi(hora.substr(0, 2).c_str());
        t.minuto = std::atoi(hora.substr(2, 2).c_str());
        t.segundos = float(std::strtod(hora.substr(4).c_str(), nullptr));
    }
    if (s.NumPalabras() > kCampoFechaTRK) {
        const std::string fecha = s.Palabra(kCampoFechaTRK);
        if (int(fecha.size()) >= kMinFecha) {
            // Day, month, then year within the 2000s: "050324" becomes 5 March 2024.
            t.dia = std::atoi(fecha.substr(0, 2).c_str());
            t.mes = std::atoi(fecha.substr(2, 2).c_str());
            t.anyo = std::atoi(fecha.substr(4).c_str()) + kAnyoBase;
        }
    }
    punto.tiempo = t.Segs1970();
}

void Escribe_PMGNTRK(NmeaParserState& s, const TPuntVol& punto) {
    Inicia(s, "PMGNTRK");
    Escribe_Posicion(s, punto.punto, kDatumWGS84, kDecimales);
    DString t;
    t.itoa(int(punto.punto.altitude));
    s.palabrasEscribir.push_back(t);
    Palabra(s, "M");
    TTempsUTC hora;
    hora.SetSegs1970(punto.tiempo);
    // Fractions of a second are dropped, and the fixed ".00" brings the field to the nine
    // characters Lee_PMGNTRK requires.
    t.Dsprintf("%02d%02d%02d.00", hora.hora, hora.minuto, int(hora.segundos));
    s.palabrasEscribir.push_back(t);
    Palabra(s, "A");
    // The receiver's own sentences carry the track name before the date: a date written in its place
    // would be read as a name.
    Palabra(s, "");
    t.Dsprintf("%02d%02d%2d", hora.dia, hora.mes, hora.anyo % 100);
    s.palabrasEscribir.push_back(t);
}

// Reads one sentence of a route, which may be split over several; total and numero tell the caller
// which part it is. The sentence names its waypoints without positions, so balizas must already
// hold them.
void Lee_PMGNRTE(const NmeaParserState& s, TRuta& ruta, const TBalizasBase& balizas, int& total, int& numero) {
    const char* bruto = s.textoBruto.c_str();
    if (s.NumPalabras() < kMinCamposRTE) Lanza_ErrorPr(1, kErrorMagRTE, bruto);
    total = std::atoi(s.Palabra(1));
    numero = std::atoi(s.Palabra(2));
    // For other kinds the route is left untouched, but total and numero are already set.
    if (std::strcmp(s.Palabra(3), "c") != 0) return;
    ruta.SetNombre(TStringNomFitx(s.Palabra(4)));
    int primero = 5;
    // Newer receivers put the route's name before the names of its waypoints.
    const std::string quinto = Recorta(s.Palabra(5));
    // Word 5 is taken as the route's name only if it is no known waypoint and word 6 is one. With
    // "Paseo,Casa,ab,Rio" and waypoints Casa and Rio, the route is named Paseo and reading starts
    // at Casa; with "Casa,ab,Rio" it keeps the number from word 4 as its name and starts at word
    // 5.
    if (!quinto.empty() && balizas.Busca_Nombre(quinto.c_str()) < 0 &&
        balizas.Busca_Nombre(Recorta(s.Palabra(6)).c_str()) >= 0) {
        ruta.SetNombre(TStringNomFitx(quinto.c_str()));
        primero = 6;
    }
    for (int i = primero; i < s.NumPalabras(); ++i) {
        const std::string n = Recorta(s.Palabra(i));
        // Skipped before the lookup, since an empty field or a lone "a" would otherwise end the
        // reading with the missing waypoint error.
        if (n.empty() || n == "a") continue;
        const int j = balizas.Busca_Nombre(n.c_str());
        if (j < 0) Lanza_ErrorPr(0, kErrorMagRutaSinBaliza, bruto);
        // The route gets its own copy, because the list it is looked up in is a local of Lee_Rutas
        // and is gone when that returns. The unique_ptr holds the copy until release() hands it
        // over.
        auto copia = std::make_unique<TBaliza>();
        copia->Copia(*balizas.At(j));
        ruta.Inserta(copia.release(), -1, true);
        // The receivers follow each name with its symbol code.
        if (i + 1 < s.NumPalabras() && EsSimbolo(Recorta(s.Palabra(i + 1)), balizas)) ++i;
    }
}

// Writes the whole route as a single sentence, "1 of 1", however many waypoints it has. The name
// follows the number, the layout that Lee_PMGNRTE recognises for newer receivers.
void Escribe_PMGNRTE(NmeaParserState& s, const TRuta& ruta) {
    Inicia(s, "PMGNRTE");
    Palabra(s, "1");
    Palabra(s, "1");
    Palabra(s, "c");
    DString t;
    t.itoa(NumeroRuta(ruta));
    s.palabrasEscribir.push_back(t);
    s.palabrasEscribir.push_back(Nombre_Campo_NMEA(ruta.Nombre().nom_fitx_sinext().c_str()));
    for (int i = 0; i < ruta.Count(); ++i)
        if (const TBaliza* b = ruta.At(i)) {
            // Must be the same name Escribe_PMGNWPL writes, Nombre_GPS passed through
            // Nombre_Campo_NMEA, as the name is the only link between a route and its waypoints.
            s.palabrasEscribir.push_back(Nombre_Campo_NMEA(b->Nombre_GPS().c_str()));
            s.palabrasEscribir.push_back(GarminSymbolTable::MagellanByName(b->GetSubString(TBaliza::kSimbolo).c_str()));
        }
}

// ---- The protocol ----------------------------------------------------------------------------------

TProtocoloMagellan::TProtocoloMagellan() : TProtocolo_Terminal("Magellan", '$', kTimeoutLecturaMs, "MAG") {}

void TProtocoloMagellan::Envia(TPuertoCom* enlace, NmeaParserState& s) {
    DString texto;
    NmeaAppendChecksum(s, texto);
    enlace->Write(texto.c_str(), -1, true);
}

// Sends the command and returns without reading an answer; any reply is left for the caller's next
// Lee. A null argument adds no field, not an empty one.
void TProtocoloMagellan::Orden(TPuertoCom* enlace, const char* orden, const char* argumento) {
    NmeaParserState s;
    Inicia(s, "PMGNCMD");
    Palabra(s, orden);
    if (argumento != nullptr) Palabra(s, argumento);
    Envia(enlace, s);
}

// Echoes the checksum text exactly as received, which tells the receiver which sentence is being
// acknowledged.
void TProtocoloMagellan::Acusa(TPuertoCom* enlace, const NmeaParserState& s) {
    NmeaParserState a;
    Inicia(a, "PMGNCSM");
    a.palabrasEscribir.push_back(s.textoChecksum);
    Envia(enlace, a);
}

// Returns only with a sentence that passed NmeaCheckSentence; a failed read or a failed check is
// thrown. The receive loops therefore need no error tests of their own, and one damaged sentence
// ends the whole transfer.
void TProtocoloMagellan::Lee(TPuertoCom* enlace, NmeaParserState& s, int max_vacias) {
    DString linea;
    TErrorPr error;
    if (!Lee_Linea_NMEA(enlace, linea, error, true, true, max_vacias)) Relanza_ErrorPr(error);
    linea << "\n";
    if (!NmeaCheckSentence(s, linea.c_str(), error)) Relanza_ErrorPr(error);
}

bool TProtocoloMagellan::ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion,
                                  bool insistir, TErrorPr& error) {
    // A missing link or the USB port code is refused before the base class touches it, with error
    // left as it was.
    if (enlace == nullptr || enlace->codigoPuerto == kUSB) return false;
    if (!TProtocolo::ConectaP(monitor, enlace, receptor, operacion, insistir, error)) return false;
    // Raised only once the base class has connected, as it acts on the open line.
    enlace->EscapeFunction(TRscombase::kSubeDTR);
    return true;
}

bool TProtocoloMagellan::Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir,
                                    int, TErrorPr& error) {
    if (enlace == nullptr) return false;
    DString identificacion;
    // Each round sends the three commands and reads up to eight sentences looking for PMGNVER.
    // Another round follows only when insistir is set and none of them was a version; a read error
    // leaves at once through the catch, even when insisting.
    do {
        try {
            // STOP goes first to quiet a receiver that is already sending, and HANDON before
            // VERSION because the answer is then acknowledged with Acusa. The pauses give it time
            // to take each command.
            Orden(enlace, "STOP");
            Espera(monitor, kEsperaStopMs);
            Orden(enlace, "HANDON");
            Espera(monitor, kEsperaHandonMs);
            Orden(enlace, "VERSION");
            for (int i = 0; i < kIntentosVersion && !TProgresoComm::Cancelado(monitor); ++i) {
                NmeaParserState s;
                // Without insistir far fewer empty reads are allowed, so probing a port with no
                // receiver fails sooner.
                Lee(enlace, s, insistir ? kMaxVacias : kVaciasIdentifica);
                if (Es(s, "PMGNVER") && s.NumPalabras() > kMinCamposVersion) {
                    identificacion = s.Palabra(2);
                    identificacion << " " << s.Palabra(3);
                    if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = identificacion;
                    Acusa(enlace, s);
                    return true;
                }
            }
        } catch (const TErrorPr& e) {
            error = e;
            return false;
        }
        Espera(monitor, kEsperaVueltaMs);
    } while (!TProgresoComm::Cancelado(monitor) && insistir);
    if (TProgresoComm::Cancelado(monitor) && identificacion.IsEmpty()) {
        error = TErrorPr(1, TextoComm(kTextoParada), "");
        return false;
    }
    // Reached without insistir when valid sentences arrived but none gave a version: the result is
    // still true, and the receptor's name is not filled in.
    return true;
}

// Asks for the waypoints and appends them until the receiver sends END, the only normal way out.
// UNABLE, too many other sentences, a damaged line or a cancel all throw.
void TProtocoloMagellan::Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Comm_ProgresoInicio(monitor, 100);
    Orden(enlace, "WAYPOINT");
    int otras = 0;
    while (!TProgresoComm::Cancelado(monitor)) {
        NmeaParserState s;
        Lee(enlace, s, kMaxVacias);
        if (Es(s, "PMGNWPL") && s.NumPalabras() >= kMinCamposTransfer) {
            auto b = std::make_unique<TBaliza>();
            Lee_PMGNWPL(s, *b);
            balizas.Inserta(b.release(), -1, true);
            // Acknowledged only after the waypoint is parsed and stored; a sentence that fails to
            // parse throws before this and is never confirmed.
            Acusa(enlace, s);
            Comm_ProgresoPaso(monitor, 0, -1);
        } else if (Es(s, "PMGNCMD") && std::strcmp(s.Palabra(1), "UNABLE") == 0) {
            Lanza_ErrorPr(1, kErrorMagUnable, s.textoBruto.c_str());
        } else if (Es(s, "PMGNCMD") && std::strcmp(s.Palabra(1), "END") == 0) {
            Acusa(enlace, s);
            return;
        } else {
            InformaEstadoComm(monitor, s.textoBruto.c_str());
            // This count is not reset by a good waypoint, so the limit covers the whole transfer,
            // unlike the one in Lee_Tracks.
            if (++otras > kMaxOtrasBalizas) Lanza_ErrorPr(1, kErrorMagSinWPL, "");
        }
    }
    Parada();
}

void TProtocoloMagellan::Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) {
    TBalizas balizas;
    // The waypoints come first because the route sentences only name them; this also means a
    // failure there ends the route transfer before ROUTE is sent.
    Lee_Balizas(monitor, balizas, enlace);
    Orden(enlace, "ROUTE");
    int otras = 0;
    while (!TProgresoComm::Cancelado(monitor)) {
        NmeaParserState s;
        Lee(enlace, s, kMaxVacias);
        if (Es(s, "PMGNRTE") && s.NumPalabras() >= kMinCamposTransfer) {
            auto ruta = std::make_unique<TRuta>();
            int total = 0, numero = 0;
            Lee_PMGNRTE(s, *ruta, balizas, total, numero);
            // Part 1 opens a new route and later parts are joined to the last one: parts 1, 2, 1
            // give two routes, the first made of two sentences. The test for an empty list keeps
            // Ultimo() from being called with nothing there when the first part seen is not number
            // 1.
            if (numero == 1 || rutas.Count() == 0) {
                rutas.Inserta(ruta.release());
            } else {
                rutas.Ultimo()->Absorbe(*ruta);
            }
            Acusa(enlace, s);
            Comm_ProgresoPaso(monitor, 0, -1);
        } else if (Es(s, "PMGNCMD") && std::strcmp(s.Palabra(1), "END") == 0) {
            return;
        } else if (++otras > kMaxOtrasRutas) {
            Lanza_ErrorPr(1, kErrorMagSinRTE, "");
        }
    }
    Parada();
}

void TProtocoloMagellan::Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool) {
    // The caller must supply the track to fill as the first element; its present points are
    // discarded below.
    if (tracks.Count() == 0 || tracks[0] == nullptr) Lanza_ErrorPr(0, "NOP", "");
    TTrack& track = *tracks[0];
    Comm_ProgresoInicio(monitor, -1);
    track.VaciaPuntos();
    track.sin_tiempos = 1;
    // Turns handshaking off for the track, which is why this loop never calls Acusa, unlike those
    // for waypoints and routes.
    Orden(enlace, "HANDOFF");
    Orden(enlace, "TRACK", "2");
    int otras = 0;
    while (!TProgresoComm::Cancelado(monitor)) {
        NmeaParserState s;
        Lee(enlace, s, kMaxVacias);
        if (Es(s, "PMGNTRK") && s.NumPalabras() >= kMinCamposTransfer) {
            TPuntVol punto;
            Lee_PMGNTRK(s, punto);
            // A point is joined to the one before unless their times differ by more than
            // kSaltoSegmento; then the flag is cleared and a new segment starts. fabs makes a jump
            // back in time break the line as well.
            punto.Pon_Flag(kPuntoEnlazado, true);
            {
                // Held while the last point is read and the new one added, so no other thread
                // using this lock can change the track in between; it is released before the
                // progress call.
                TThreadBlockElem bloqueo(&track, true, "Magellan track");
                const int n = track.NumPuntos();
                if (n > 0 && std::fabs(punto.tiempo - track.Punto(n - 1)->tiempo) > kSaltoSegmento)
                    punto.Pon_Flag(kPuntoEnlazado, false);
                track.Anyade_Punto(punto, -1);
            }
            Comm_ProgresoPaso(monitor, 0, track.NumPuntos());
            // Only an unbroken run of other sentences reaches the limit, so a long track with
            // occasional strays still gets through.
            otras = 0;
        } else if (Es(s, "PMGNCMD") && std::strcmp(s.Palabra(1), "END") == 0) {
            return;
        } else if (++otras > kMaxOtrasTrack) {
            Lanza_ErrorPr(1, kErrorMagSinTRK, "");
        }
    }
    Parada();
}

void TProtocoloMagellan::Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) {
    Comm_ProgresoInicio(monitor, balizas.Count());
    for (int i = 0; i < balizas.Count(); ++i) {
        if (const TBaliza* b = balizas.At(i)) {
            NmeaParserState s;
            Escribe_PMGNWPL(s, *b);
            Envia(enlace, s);
            // No acknowledgement is read, so this fixed pause is what paces the receiver: 120
            // waypoints take at least a minute.
            Espera(monitor, kEsperaBalizaMs);
        }
        Comm_ProgresoPaso(monitor, 0, -1);
        // Checked after the wait, which a stop cuts short, so a cancel takes effect before the
        // next waypoint goes out.
        if (TProgresoComm::Cancelado(monitor)) Parada();
    }
}

void TProtocoloMagellan::Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) {
    TBalizas balizas;
    // The waypoints are sent ahead of the route sentence, which refers to them by name. A cancel
    // while they go out throws, and the route sentence is then not sent.
    balizas.Anyade_Copias(ruta);
    Envia_Balizas(monitor, balizas, enlace);
    NmeaParserState s;
    Escribe_PMGNRTE(s, ruta);
    Envia(enlace, s);
    Espera(monitor, kEsperaBalizaMs);
}

void TProtocoloMagellan::Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) {
    for (int t = 0; t < tracks.Count(); ++t) {
        const TTrack* track = tracks[t];
        if (track == nullptr) continue;
        // Progress restarts for each track, with that track's own number of points as its length.
        Comm_ProgresoInicio(monitor, track->NumPuntos());
        for (int i = 0; i < track->NumPuntos(); ++i) {
            NmeaParserState s;
            Escribe_PMGNTRK(s, *track->Punto(i));
            Envia(enlace, s);
            // Shorter than the waypoint pause because tracks are long: 600 points still take about
            // a minute.
            Espera(monitor, kEsperaPuntoMs);
            Comm_ProgresoPaso(monitor, 0, -1);
            if (TProgresoComm::Cancelado(monitor)) Parada();
        }
    }
}

void TProtocoloMagellan::Borra_Tracks(TPuertoCom* enlace) {
    // Only sends the command, as do the two deletions below; no reply is read, so returning does
    // not confirm that anything was deleted.
    Orden(enlace, "DELETE", "TRACK");
}
void TProtocoloMagellan::Borra_Balizas(TPuertoCom* enlace) {
    Orden(enlace, "DELETE", "WAYPOINT");
}
void TProtocoloMagellan::Borra_Rutas(TPuertoCom* enlace) {
    Orden(enlace, "DELETE", "ROUTE");
}

bool TProtocoloMagellan::Capacidad(int consulta) {
    if (consulta >= 1 && consulta <= 11) return true;
    if (consulta == 14 || consulta == 15 || consulta == 19) return true;
    // Tied to the answer for 4, so the two change together; at present both are true.
    if (consulta == 18) return Capacidad(4);
    return false;
}

void TProtocoloMagellan::Lista_Velocidades(VectorS<int>& velocidades, int& defecto) {
    // Static because Inserta takes the address of each value; the loop variable is a reference for
    // the same reason. The default set below must remain one of these.
    static constexpr int kVelocidades[] = {1200, 4800, 9600, 19200, 57600, 115200};
    for (const int& v : kVelocidades)
        velocidades.Inserta(&v);
    defecto = 4800;
}
