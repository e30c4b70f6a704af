// The IGC flight-log reader.
//
// Layout read (one record a line, CR LF or LF; the first letter names the record):
//   A<mmm><id>[|ext]                 logger: "AXOV"/"AXXX" then the identification text
//   H<s><ccc>...:<value>             header; "DTE" dates the fixes: HFDTE[DATE:]DDMMYY[,NN]
//   I<nn>{<ffll><ccc>}               fix extensions: columns ff-ll of each B record hold code ccc
//                                    (">NN": the NN-th "LXOV FIELD:" line of the file)
//   B HHMMSS DDMMmmm[NS] DDDMMmmm[EW] V PPPPP GGGGG [extensions]
//     0 1     7         15            24 25   30    35
//   time UTC; latitude degrees and thousandths of minutes; longitude likewise; validity (A: 3D fix);
//   pressure and GNSS altitudes in metres ("-" in the first digit when negative)
//   C...                             task declaration (igc_tasks.h): the track's declared task
//   L<text>                          comments; ours begin "LXOV" (older files "RADOREZOD" in place
//                                    of "LXOV     "): before the first fix they describe the track,
//                                    after a fix that fix
//   G<text>                          security record; everything before the first G is what it signs
// A fix whose time of day lies before the previous fix's passed midnight: a day is added.
// The GNSS altitude is taken unless it is 0 (loggers without GNSS altitude write 00000), then the
// pressure altitude. Points are brought from WGS 84 (datum 0) to the working datum.
#include "tracks/igc_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/zip_utils.h"
#include "model/elements/attachments.h"
#include "model/interfaces/exchange_points.h"
#include "model/fields/field_catalogue.h"
#include "platform/file_system.h"
#include "tracks/igc_tasks.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"
#include "tracks/route.h"

namespace {

constexpr size_t kLargoB = 35; // a B record up to the GNSS altitude
constexpr size_t kLargoEntradaI = 7;
constexpr int kMilesimasPorGrado = 60000; // thousandths of a minute in a degree
constexpr double kDia = 86400.0;
constexpr int kTextoCancelado = 81; // language text of section "DezorOZI"

constexpr const char* kErrorSinFecha = "Record HFDTE is necesary in the file to select a date";
constexpr const char* kErrorPuntos = "Error reading IGC points";
constexpr const char* kLogModificado = "Detected modified Orvandal IGC file ";

// Our L records. Both spellings are read where older files carry them.
constexpr const char* kCampo = "LXOV FIELD";
constexpr const char* kNumPuntos = "LXOV POINTSCOUNT";
constexpr const char* kResumen = "LXOV COORDBOX";
constexpr size_t kLargoPrefijoPunto = 12;     // "LXOV     TRX" and "RADOREZODTRX"
constexpr size_t kLargoPrefijoNumPuntos = 17; // "LXOV POINTSCOUNT:"
constexpr size_t kLargoPrefijoResumen = 14;   // "LXOV COORDBOX:"
// A point count above this reserves nothing; below it, no more room than the bytes left can fill with
// B records (a record and its line end).
constexpr int64_t kMaxPuntosReserva = 10000000;

bool Empieza(const std::string& l, const char* prefijo) {
    return l.compare(0, std::char_traits<char>::length(prefijo), prefijo) == 0;
}

std::string Recorta(const std::string& t) {
    size_t a = 0, z = t.size();
    while (a < z && (t[a] == ' ' || t[a] == '\t'))
        ++a;
    while (z > a && (t[z - 1] == ' ' || t[z - 1] == '\t'))
        --z;
    return t.substr(a, z - a);
}

// The text after the first ':' (empty without one).
std::string TrasDosPuntos(const std::string& l) {
    const size_t p = l.find(':');
    return p == std::string::npos ? std::string() : l.substr(p + 1);
}

std::vector<std::string> Palabras(const std::string& t, char sep) {
    std::vector<std::string> w;
    size_t desde = 0;
    for (;;) {
        const size_t p = t.find(sep, desde);
        w.push_back(t.substr(desde, p == std::string::npos ? std::string::npos : p - desde));
        if (p == std::string::npos) break;
        desde = p + 1;
    }
    return w;
}

int Entero(const std::string& t) {
    return int(std::strtol(t.c_str(), nullptr, 10));
}

bool Digitos(const char* p, int n, int& valor) {
    valor = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        valor = valor * 10 + (p[i] - '0');
    }
    return true;
}

// A signed five-character altitude ("-0012" or "00123").
bool Altitud(const char* p, int& valor) {
    if (p[0] == '-') {
        if (!Digitos(p + 1, 4, valor)) return false;
        valor = -valor;
        return true;
    }
    return Digitos(p, 5, valor);
}

// The date of a HFDTE record ("HFDTEDDMMYY" or "HFDTEDATE:DDMMYY,NN"); seconds since 1970 of its
// midnight, or 0 when it holds none.
double LeeFecha(const std::string& linea) {
    size_t i = 5;
    while (i < linea.size() && (linea[i] < '0' || linea[i] > '9'))
        ++i;
    int d, m, a;
    if (i + 6 > linea.size() || !Digitos(&linea[i], 2, d) || !Digitos(&linea[i + 2], 2, m) ||
        !Digitos(&linea[i + 4], 2, a))
        return 0.0;
    if (d < 1 || d > 31 || m < 1 || m > 12) return 0.0;
    return SegundosDesde1970(a < 80 ? 2000 + a : 1900 + a, m, d, 0, 0, 0.0);
}

// One B record into the point (position in WGS 84 degrees, altitude, flags) and its time of day;
// false for a damaged record.
bool LeeB(const std::string& l, int& segundos_dia, TPuntVol& p) {
    if (l.size() < kLargoB) return false;
    int hh, mi, ss, lat_g, lat_m, lon_g, lon_m, presion, gnss;
    if (!Digitos(&l[1], 2, hh) || !Digitos(&l[3], 2, mi) || !Digitos(&l[5], 2, ss) || hh > 23 || mi > 59 || ss > 59)
        return false;
    if (!Digitos(&l[7], 2, lat_g) || !Digitos(&l[9], 5, lat_m) || (l[14] != 'N' && l[14] != 'S')) return false;
    if (!Digitos(&l[15], 3, lon_g) || !Digitos(&l[18], 5, lon_m) || (l[23] != 'E' && l[23] != 'W')) return false;
    if (!Altitud(&l[25], presion) || !Altitud(&l[30], gnss)) return false;
    if (lat_m >= kMilesimasPorGrado || lon_m >= kMilesimasPorGrado) return false;
    double lat = lat_g + lat_m / double(kMilesimasPorGrado);
    double lon = lon_g + lon_m / double(kMilesimasPorGrado);
    if (lat > 90.0 || lon > 180.0) return false;
    if (l[14] == 'S') lat = -lat;
    if (l[23] == 'W') lon = -lon;
    p.punto.De_Doubles(lon, lat);
    p.punto.Cambia_Sistema(0, -1);
    if (!p.punto.Rellenado()) return false;
    p.punto.altitude = float(gnss != 0 ? gnss : presion);
    if (l[24] == 'A') {
        p.flags = uint8_t(p.flags | 0x0F);
    } else {
        p.Pon_Flag(kPuntoValido | kPuntoCalidad1 | kPuntoCalidad2, false);
        p.Pon_Flag(kPuntoTiempoMedido, true);
    }
    p.Pon_Flag(kPuntoEnlazado, true);
    segundos_dia = hh * 3600 + mi * 60 + ss;
    return true;
}

// The reading of one text: the state the records share.
class TLectorIGC {
public:
    TLectorIGC(TTrack& track, DString& error, int32_t* rotos, const TOpcionesLeeIGC& op)
        : t(track), error(error), rotos(rotos), op(op) {}

    // 1: go on; 0: the reading ends with true; -1: with false. inicio is the line's place in the text,
    // quedan the bytes after it.
    int Linea(const std::string& l, size_t inicio, size_t quedan);
    void Fin(const char* texto, size_t longitud, size_t firmado);

    bool hay_g = false;
    size_t largo_min = SIZE_MAX, largo_max = 0;

private:
    void LineaH(const std::string& l);
    void LineaI(const std::string& l);
    int LineaB(const std::string& l);
    int LineaLTrack(const std::string& l);
    void LineaLPunto(const std::string& l, TPuntVol& p);

    TTrack& t;
    DString& error;
    int32_t* rotos;
    const TOpcionesLeeIGC& op;
    double fecha = 0.0;      // midnight of the current date, 0 before any date record
    double actual = 0.0;     // the last fix's date-time
    size_t inicio_ = 0;      // the current line's place in the text
    size_t quedan_ = 0;      // bytes of the text after the current line
    std::vector<int> campos; // fields of the file's "LXOV FIELD:" lines, in order
};

void TLectorIGC::LineaH(const std::string& l) {
    if (l.size() < 5) {
        t.cabeceras_igc[0] << l.c_str() << "\r\n";
        return;
    }
    const std::string clave = l.substr(2, 3);
    const std::string valor = Recorta(TrasDosPuntos(l));
    if (clave == "DTE") {
        const double f = LeeFecha(l);
        if (f > 0.0) fecha = f;
    } else if (clave == "PLT") {
        t.nombre_piloto = valor.c_str();
    } else if (clave == "TZO") {
        t.dif_temps = TDifTemps(-std::strtod(valor.c_str(), nullptr) * 3600.0);
        t.con_dif_temps = 1;
    } else if (clave == "SIT") {
        t.despegue = valor.c_str();
    } else if (clave == "GTY") {
        t.tipo_planeador = valor.c_str();
    } else if (clave == "GID") {
        t.id_planeador = valor.c_str();
    } else if (clave == "CID") {
        t.id_competicion = valor.c_str();
    } else if (clave == "CCL") {
        t.clase_competicion = valor.c_str();
    } else if (clave == "SCM") {
        t.segundo_tripulante = valor.c_str();
    } else if (clave == "PRS") {
        t.sensor_presion = valor.c_str();
    } else if (clave != "DTM") {
        t.cabeceras_igc[0] << l.c_str() << "\r\n";
    }
}

void TLectorIGC::LineaI(const std::string& l) {
    t.vuelo.registro_i = l + "\r\n";
    t.vuelo.extensiones.clear();
    int n = 0;
    if (l.size() < 3 || !Digitos(&l[1], 2, n)) return;
    for (int k = 0; k < n; ++k) {
        const size_t at = 3 + size_t(k) * kLargoEntradaI;
        if (at + kLargoEntradaI > l.size()) break;
        const std::string e = l.substr(at, kLargoEntradaI);
        TCampoPuntVol c;
        if (!c.Lee_Entrada_I(e.c_str())) {
            // The record as it stands would declare the refused columns again in a saved log: the writer
            // builds it from the entries kept instead.
            t.vuelo.registro_i.clear();
            continue;
        }
        int ref = 0;
        if (e[4] == '>') c.campo = Digitos(&e[5], 2, ref) && size_t(ref) < campos.size() ? campos[size_t(ref)] : -1;
        t.vuelo.extensiones.push_back(c);
    }
}

int TLectorIGC::LineaB(const std::string& l) {
    if (fecha <= 0.0) {
        error = kErrorSinFecha;
        return -1;
    }
    TPuntVol p;
    int segs = 0;
    if (!LeeB(l, segs, p)) {
        if (rotos) ++*rotos;
        error = kErrorPuntos;
        return 1;
    }
    double tiempo = fecha + segs;
    if (actual > 1.0 && tiempo < actual) {
        // Midnight passed since the previous fix (what other readers of these logs take, too).
        tiempo += kDia;
        fecha += kDia;
    }
    actual = tiempo;
    p.tiempo = tiempo;
    for (const TCampoPuntVol& c : t.vuelo.extensiones) {
        double valor = 0.0;
        if (!c.Valor_De_Registro(l.c_str(), valor)) continue;
        TValCampo v;
        v.SetDouble(valor);
        p.Modifica_Campo(TEnumCampo(c.campo), v, nullptr);
    }
    if (!t.inicio_guardado.Es_Valido()) t.inicio_guardado.SetSegs1970(tiempo);
    t.Anyade_Punto(p, -1);
    largo_min = std::min(largo_min, l.size());
    largo_max = std::max(largo_max, l.size());
    return op.solo_cabecera ? 0 : 1;
}

int TLectorIGC::LineaLTrack(const std::string& l) {
    const std::string valor = TrasDosPuntos(l);
    auto es = [&l](const char* a, const char* b = nullptr) { return Empieza(l, a) || (b && Empieza(l, b)); };
    if (es("RADOREZODVERSION", "LXOV     VERSION")) return 1;
    if (es("RADOREZOD3DICON", "LXOV     3DICON")) {
        t.icono_3d = valor.c_str();
    } else if (es("RADOREZODICON", "LXOV     ICON")) {
        t.icono = valor.c_str();
    } else if (es("RADOREZODEMAIL", "LXOV     EMAIL")) {
        t.email = valor.c_str();
    } else if (es("LXOV     POLAR")) {
        t.nombre_polar = valor.c_str();
    } else if (es("LXOV     LANDING:")) {
        t.aterrizaje = valor.c_str();
    } else if (es("LXOV     SHORTNAME:")) {
        t.nombre_track = valor.c_str();
    } else if (es("LXOV     LINK:")) {
        t.enlace = valor.c_str();
    } else if (es("RADOREZODUSERID", "LXOV     USERID")) {
        t.id_usuario = valor.c_str();
    } else if (es("RADOREZODCOLOR", "LXOV     COLOR")) {
        int r, g, b;
        if (valor.size() >= 9 && Digitos(&valor[0], 3, r) && Digitos(&valor[3], 3, g) && Digitos(&valor[6], 3, b))
            t.color = TColorIG(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    } else if (es("RADOREZODWIDTH", "LXOV     WIDTH")) {
        t.ancho = Entero(valor);
    } else if (es("LXOV     WIDT_M")) {
        t.ancho_real = float(std::strtod(valor.c_str(), nullptr));
    } else if (es("LXOV     LINETYPE")) {
        t.tipo_linea = Entero(valor);
    } else if (es(kCampo)) {
        campos.push_back(int(Lee_Linea_IGC_Campo(l.c_str())));
    } else if (es(kNumPuntos)) {
        // Room for the points to come. The count is the file's word: never more than the bytes left hold.
        const int64_t n = l.size() > kLargoPrefijoNumPuntos ? std::atoll(l.c_str() + kLargoPrefijoNumPuntos) : 0;
        const int64_t tope = int64_t(quedan_ / (kLargoB + 1));
        if (n > 0 && n < kMaxPuntosReserva) t.Reserva_Puntos(t.NumPuntos() + std::min(n, tope));
    } else if (es(kResumen)) {
        // The summary stands for the points in a header-only read; a whole read answers from the points.
        // Its place is remembered for the appending save, which writes it again.
        t.vuelo.pos_resumen = int64_t(inicio_ + kLargoPrefijoResumen);
        if (op.solo_cabecera) {
            const std::string texto = Recorta(l.size() > kLargoPrefijoResumen ? l.substr(kLargoPrefijoResumen) : "");
            int cuenta = 0;
            t.Lee_Resumen(texto.c_str(), cuenta);
            if (cuenta >= 4) return 0;
        }
    } else if (es("LXOV     TRA")) {
        // The track's container is made for the line and dropped again when the line holds no record.
        const bool nuevo = t.GetContenedor(-1) == nullptr;
        t.CreateContenedor(nullptr);
        TContenedor* c = t.GetContenedor(-1);
        if (c != nullptr && !c->Lee_Linea_IGC(l.c_str()) && nuevo) t.DeleteContenedor();
    } else {
        t.descripcion << l.c_str() + 1 << "\r\n";
    }
    return 1;
}

void TLectorIGC::LineaLPunto(const std::string& l, TPuntVol& p) {
    auto es = [&l](const char* a, const char* b = nullptr) { return Empieza(l, a) || (b && Empieza(l, b)); };
    if (es("RADOREZODVERSION", "LXOV     VERSION")) return;
    if (es("RADOREZODTRX", "LXOV     TRX")) {
        const std::vector<std::string> w = Palabras(l.substr(kLargoPrefijoPunto), ',');
        p.Pon_Flag(kPuntoEnlazado, Entero(w[0]) != 0);
        if (w.size() < 2) return;
        TDatosTramoTrack* d = p.Crea_Datos_Tramo();
        d->color = Entero(w[1]);
        if (w.size() > 2) d->ancho = int16_t(Entero(w[2]));
        if (w.size() > 3) d->tipo_linea = int16_t(Entero(w[3]));
        if (w.size() > 4) d->ancho_metros = float(std::strtod(w[4].c_str(), nullptr));
        if (w.size() > 5) d->visible = Entero(w[5]) != 0;
    } else if (es("RADOREZODTRC", "LXOV     TRC")) {
        p.Crea_Datos_Tramo()->nombre << l.c_str() + kLargoPrefijoPunto << "\r\n";
    } else if (es("ROZURORURAVA", "LXOV     TRA")) {
        p.Lee_Linea_Adjunto(l.c_str(), &t, false);
    } else if (es("LXOV     TTA")) {
        p.Lee_Linea_Adjunto(l.c_str(), &t, true);
    } else {
        p.Crea_Datos_Tramo()->nombre << l.c_str() + 1 << "\r\n";
    }
}

int TLectorIGC::Linea(const std::string& l, size_t inicio, size_t quedan) {
    inicio_ = inicio;
    quedan_ = quedan;
    switch (l[0]) {
    case 'A': {
        t.vuelo.registro_a = l + "\r\n";
        const std::string resto = Recorta(Empieza(l, "AXXX") || Empieza(l, "AXOV") ? l.substr(4) : l.substr(1));
        const size_t barra = resto.find('|');
        t.id_logger = resto.substr(0, barra).c_str();
        if (barra != std::string::npos) t.extension_logger = resto.substr(barra + 1).c_str();
        break;
    }
    case 'I':
        LineaI(l);
        break;
    case 'B':
        return LineaB(l);
    case 'G':
        hay_g = true;
        t.registro_g << l.c_str();
        break;
    case 'C': {
        // The first C record declares the task; the route is made under the track then.
        const bool primero = !t.tarea_declarada;
        if (primero) t.tarea_declarada = std::make_unique<TRuta>(&t);
        if (auto* ruta = dynamic_cast<TRuta*>(t.tarea_declarada.get())) Lee_Registro_C_IGC(*ruta, l, primero);
        break;
    }
    case 'R':
        // Older files wrote our records with their own prefix in place of "LXOV     ".
        if (!Empieza(l, "RADOREZOD") && !Empieza(l, "ROZURORURAVA")) break;
        [[fallthrough]];
    case 'L':
        if (t.NumPuntos() == 0)
            return LineaLTrack(l);
        else
            LineaLPunto(l, *t.PuntoMod(t.NumPuntos() - 1));
        break;
    case 'H':
        LineaH(l);
        break;
    default:
        break;
    }
    return 1;
}

void TLectorIGC::Fin(const char* texto, size_t longitud, size_t firmado) {
    t.vuelo.longitud_uniforme = largo_max == 0 || largo_min == largo_max;
    // The G-record flag and the signing flag of the track's signature state.
    uint8_t* estado = t.estado_firma;
    estado[0] = hay_g && firmado > 0 ? 1 : 0;
    if (hay_g) {
        estado[1] = EsFirmaIGC(t.registro_g.c_str()) ? 1 : 0;
        if (estado[1] != 0) {
            if (!FirmaVerifica(texto, firmado, t.registro_g.c_str())) {
                DString linea(kLogModificado);
                linea << op.nombre << " " << t.registro_g.c_str();
                RegistraComun(linea.c_str(), true);
                estado[0] = 0;
                estado[1] = 0;
                t.registro_g.Vacia();
            }
        } else {
            // Another logger's signature: the file goes back unchanged until the track is modified.
            t.texto_igc.strncpy(texto, int(longitud));
        }
    }
    t.TeGuarde();
}

} // namespace

bool Lee_IGC_Texto(const char* texto, size_t longitud, TTrack& track, DString& error, int32_t* rotos,
                   const TOpcionesLeeIGC& op) {
    if (rotos) *rotos = 0;
    if (int64_t(longitud) > kIGCMaximo) {
        error = "IGC file too large";
        return false;
    }
    // What a log read before left: the kept text, the time zone, the signature state, the stored
    // records and header texts.
    track.texto_igc.Vacia();
    track.con_dif_temps = 0;
    track.estado_firma[0] = 0;
    track.estado_firma[1] = 0;
    track.vuelo.registro_a.clear();
    track.registro_g.Vacia();
    track.vuelo.pos_resumen = -1;
    for (DString& c : track.cabeceras_igc)
        c.Vacia();
    TMonitorProc::Start(op.monitor, int64_t(longitud));
    TLectorIGC lector(track, error, rotos, op);
    size_t i = 0;
    size_t firmado = 0; // the end of the last line before the first G record
    std::string linea;
    while (i < longitud) {
        size_t fin = i;
        while (fin < longitud && texto[fin] != '\n' && texto[fin] != '\r')
            ++fin;
        linea.assign(texto + i, fin - i);
        const size_t antes = i;
        i = fin;
        if (i < longitud && texto[i] == '\r') ++i;
        if (i < longitud && texto[i] == '\n') ++i;
        if (op.monitor != nullptr && !TMonitorProc::Incre(op.monitor, int64_t(i - antes))) {
            DString t = IdiomaGPS().gps[kTextoCancelado];
            error = t.strlen() > 0 ? t : DString("Cancelled");
            return false;
        }
        if (!linea.empty()) {
            const int r = lector.Linea(linea, antes, longitud - i);
            if (r < 0) return false;
            if (r == 0) {
                track.TeGuarde();
                return true;
            }
        }
        if (!lector.hay_g) firmado = i;
    }
    lector.Fin(texto, longitud, firmado);
    return true;
}

namespace {

// Reads the whole text of a flight-log file; a log without any valid fix fails. Errors end with ": " and
// the file's name.
bool Lee_Texto_Fichero(const std::string& datos, const TStringNomFitx& fichero, TTrack& track, DString& error,
                       int32_t* rotos, TMonitorProc* monitor, bool solo_cabecera) {
    TOpcionesLeeIGC op;
    op.monitor = monitor;
    op.solo_cabecera = solo_cabecera;
    op.nombre = fichero.c_str();
    const bool ok = Lee_IGC_Texto(datos.data(), datos.size(), track, error, rotos, op);
    // A header-only read may end at the summary, before any fix.
    const bool resumen = solo_cabecera && track.vuelo.pos_resumen > 0;
    if (ok && track.NumPuntos() == 0 && !resumen) error = "No valid fix (B record) in the IGC file";
    if (!ok || (track.NumPuntos() == 0 && !resumen)) {
        error << ": ";
        error << fichero.c_str();
        return false;
    }
    return true;
}

} // namespace

bool Lee_IGC(const TStringNomFitx& fichero, TTrack& track, DString& error, int32_t* rotos, TMonitorProc* monitor,
             bool solo_cabecera) {
    std::string datos;
    if (!orvan_platform::ReadWholeFile(fichero.c_str(), datos, kIGCMaximo)) {
        error = "Cannot read the IGC file: ";
        error << fichero.c_str();
        return false;
    }
    return Lee_Texto_Fichero(datos, fichero, track, error, rotos, monitor, solo_cabecera);
}

namespace {

// The member Lee_IGZ reads, gathered by Recorre_Zip.
struct TMiembroIGZ {
    std::string datos;
    bool es_igc = false;
    bool hay = false;
};

void TomaMiembro(void* contexto, const char* /*archivo*/, const char* nombre, int32_t longitud, const uint8_t* bytes) {
    auto* m = static_cast<TMiembroIGZ*>(contexto);
    const std::string n = nombre != nullptr ? nombre : "";
    const bool igc = TStringNomFitx(n.c_str()).es_extension("IGC");
    if (m->es_igc || (m->hay && !igc) || bytes == nullptr || longitud < 0) return;
    m->datos.assign(reinterpret_cast<const char*>(bytes), size_t(longitud));
    m->es_igc = igc;
    m->hay = true;
}

} // namespace

bool Lee_IGZ(const TStringNomFitx& fichero, TTrack& track, DString& error, TMonitorProc* monitor) {
    TMiembroIGZ m;
    Recorre_Zip(fichero, &m, TomaMiembro);
    if (!m.hay) {
        error = "No IGC flight log in the IGZ file: ";
        error << fichero.c_str();
        return false;
    }
    return Lee_Texto_Fichero(m.datos, fichero, track, error, nullptr, monitor, false);
}
