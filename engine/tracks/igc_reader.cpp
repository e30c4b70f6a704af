// The IGC flight-log reader: fixes of the B records, dated by the HFDTE header record.
//
// Layout read (one record a line, CR LF or LF):
//   HFDTE[DATE:]DDMMYY[,NN]          the UTC date of the first fix
//   LXOV FIELD:key,name,magnitude    registers a run-time field
//   LXOV     TRA<attachment record>  an attached file of the track
//   B HHMMSS DDMMmmm[NS] DDDMMmmm[EW] [AV] PPPPP GGGGG [extensions]
//     0 1     7         15            24   25    30    35
//   time UTC; latitude degrees and thousandths of minutes; longitude likewise; fix validity;
//   pressure altitude and GNSS altitude in metres (signed, "-" in the first digit).
// A fix whose time is earlier than the previous one passed midnight: the date moves on a day. Other
// records are skipped. The GNSS altitude is taken unless it is 0, then the pressure altitude.
#include "tracks/igc_reader.h"

#include <string>

#include "base/buffered_file.h"
#include "model/attachments.h"
#include "model/exchange_points.h"
#include "model/field_catalogue.h"
#include "platform/file_system.h"
#include "tracks/tracks.h"

namespace {

constexpr size_t kLargoB = 35; // a B record up to the GNSS altitude
// L records of our own: a run-time field the fix extensions may name, and an attachment of the track.
constexpr const char* kLineaCampo = "LXOV FIELD:";
constexpr size_t kLargoCampo = 11;
constexpr const char* kLineaAdjunto = "LXOV     TRA";
constexpr size_t kLargoAdjunto = 12;
constexpr int kMilesimasPorGrado = 60000; // thousandths of a minute in a degree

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

struct TFecha {
    int anyo = 0, mes = 0, dia = 0;
    bool valida = false;
};

void LeeFecha(const std::string& linea, TFecha& f) {
    size_t i = 5;
    while (i < linea.size() && (linea[i] < '0' || linea[i] > '9'))
        ++i;
    int d, m, a;
    if (i + 6 > linea.size() || !Digitos(&linea[i], 2, d) || !Digitos(&linea[i + 2], 2, m) ||
        !Digitos(&linea[i + 4], 2, a))
        return;
    if (d < 1 || d > 31 || m < 1 || m > 12) return;
    f.dia = d;
    f.mes = m;
    f.anyo = a < 80 ? 2000 + a : 1900 + a;
    f.valida = true;
}

// One B record into a point; false for a damaged one.
bool LeeB(const std::string& l, int& segundos_dia, TPuntoIntercambio& p) {
    if (l.size() < kLargoB) return false;
    int hh, mi, ss, lat_g, lat_m, lon_g, lon_m, presion, gnss;
    if (!Digitos(&l[1], 2, hh) || !Digitos(&l[3], 2, mi) || !Digitos(&l[5], 2, ss) || hh > 23 || mi > 59 || ss > 59)
        return false;
    if (!Digitos(&l[7], 2, lat_g) || !Digitos(&l[9], 5, lat_m) || (l[14] != 'N' && l[14] != 'S')) return false;
    if (!Digitos(&l[15], 3, lon_g) || !Digitos(&l[18], 5, lon_m) || (l[23] != 'E' && l[23] != 'W')) return false;
    if (l[24] != 'A' && l[24] != 'V') return false;
    if (!Altitud(&l[25], presion) || !Altitud(&l[30], gnss)) return false;
    if (lat_m >= kMilesimasPorGrado || lon_m >= kMilesimasPorGrado) return false;
    double lat = lat_g + lat_m / double(kMilesimasPorGrado);
    double lon = lon_g + lon_m / double(kMilesimasPorGrado);
    if (lat > 90.0 || lon > 180.0) return false;
    if (l[14] == 'S') lat = -lat;
    if (l[23] == 'W') lon = -lon;
    p.punto.De_Doubles(lon, lat);
    p.altitud = float(gnss != 0 ? gnss : presion);
    p.punto.altitude = p.altitud;
    segundos_dia = hh * 3600 + mi * 60 + ss;
    return true;
}

} // namespace

bool Lee_IGC_Texto(const char* texto, size_t longitud, TTrack& track, DString& error, int32_t* rotos) {
    if (rotos) *rotos = 0;
    if (int64_t(longitud) > kIGCMaximo) {
        error = "IGC file too large";
        return false;
    }
    TFecha fecha;
    int anterior = -1;
    int dias_mas = 0;
    int validos = 0;
    size_t i = 0;
    std::string linea;
    while (i < longitud) {
        size_t fin = i;
        while (fin < longitud && texto[fin] != '\n' && texto[fin] != '\r')
            ++fin;
        linea.assign(texto + i, fin - i);
        i = fin + 1;
        if (linea.empty()) continue;
        if (linea.compare(0, 5, "HFDTE") == 0) {
            LeeFecha(linea, fecha);
        } else if (linea.compare(0, kLargoCampo, kLineaCampo) == 0) {
            Lee_Linea_IGC_Campo(linea.c_str());
        } else if (linea.compare(0, kLargoAdjunto, kLineaAdjunto) == 0) {
            // The track's container is made for the line and dropped again when the line holds no record.
            const bool nuevo = track.GetContenedor(-1) == nullptr;
            track.CreateContenedor(nullptr);
            TContenedor* c = track.GetContenedor(-1);
            if (c != nullptr && !c->Lee_Linea_IGC(linea.c_str()) && nuevo) track.DeleteContenedor();
        } else if (linea[0] == 'B') {
            TPuntoIntercambio p;
            int segs = 0;
            if (!LeeB(linea, segs, p)) {
                if (rotos) ++*rotos;
                continue;
            }
            if (anterior >= 0 && segs < anterior) ++dias_mas;
            anterior = segs;
            if (fecha.valida)
                p.tiempo = SegundosDesde1970(fecha.anyo, fecha.mes, fecha.dia, 0, 0, 0.0) + dias_mas * 86400.0 + segs;
            track.AnyadePuntoIntercambio(p);
            ++validos;
        }
    }
    if (validos == 0) {
        error = "No valid fix (B record) in the IGC file";
        return false;
    }
    return true;
}

bool Lee_IGC(const TStringNomFitx& fichero, TTrack& track, DString& error, int32_t* rotos) {
    std::string datos;
    if (!platform::ReadWholeFile(fichero.c_str(), datos, kIGCMaximo)) {
        error = "Cannot read the IGC file: ";
        error << fichero.c_str();
        return false;
    }
    if (!Lee_IGC_Texto(datos.data(), datos.size(), track, error, rotos)) {
        error << ": ";
        error << fichero.c_str();
        return false;
    }
    return true;
}
