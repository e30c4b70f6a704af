// The C records of IGC flight logs: a task declaration written from a route and read back into one.
// The IGC writer and reader of tracks call them (igc_tasks.h).
#include "tracks/igc_tasks.h"

#include <cmath>
#include <cstdio>

#include "base/time_values.h"
#include "geodesy/point.h"
#include "tracks/route.h"

namespace {

constexpr int kMilesimasPorGradoIgcTasks = 60000; // thousandths of a minute in a degree
constexpr double kCero = 1e-9;                    // degrees: a coordinate this near 0 is no position
constexpr size_t kLargoNumeroTarea = 4;
// Columns of the declaration record.
constexpr size_t kColNumeroTarea = 19;
constexpr size_t kColTexto = 25;
// Columns of a point record.
constexpr size_t kColLongitud = 9;
constexpr size_t kColNombre = 18;

// The number in n characters from pos; a character that is not a digit (or lies past the end) counts 0.
int Numero(const std::string& l, size_t pos, size_t n) {
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i)
        v = v * 10 + (i < l.size() && l[i] >= '0' && l[i] <= '9' ? l[i] - '0' : 0);
    return v;
}

// Like Numero, but false unless every character is a digit.
bool Digitos(const std::string& l, size_t pos, size_t n, int& v) {
    if (pos + n > l.size()) return false;
    for (size_t i = pos; i < pos + n; ++i)
        if (l[i] < '0' || l[i] > '9') return false;
    v = Numero(l, pos, n);
    return true;
}

// The text from pos up to the first CR or LF.
std::string Resto(const std::string& l, size_t pos) {
    if (pos >= l.size()) return std::string();
    const size_t fin = l.find_first_of("\r\n", pos);
    return l.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos);
}

void Fecha(std::string& s, const TTemps& t) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d%02d%02d", int(t.dia) % 100, int(t.mes) % 100, ((int(t.anyo) % 100) + 100) % 100);
    s += b;
}

} // namespace

void Escribe_Tarea_IGC(const TRuta& ruta, std::string& salida, const TTempsLocal& fecha_vuelo) {
    std::string l = "C";
    const TTempsUTC& d = ruta.declaracion;
    Fecha(l, d);
    char b[32];
    std::snprintf(b, sizeof b, "%02d%02d%02d", int(d.hora) % 100, int(d.minuto) % 100,
                  int(std::floor(double(d.segundos))) % 100);
    l += b;
    Fecha(l, fecha_vuelo);
    std::string numero = ruta.numero_tarea.c_str();
    if (numero.size() < kLargoNumeroTarea) numero.insert(0, kLargoNumeroTarea - numero.size(), '0');
    l += numero.substr(0, kLargoNumeroTarea);
    std::snprintf(b, sizeof b, "%02d", ruta.Count() % 100);
    l += b;
    l += ruta.Nombre().c_str();
    salida += l + "\r\n";
    for (int i = 0; i < ruta.Count(); ++i) {
        const TBaliza* p = ruta.At(i);
        if (p == nullptr) continue;
        TPuntoCoord wgs = p->punto;
        wgs.Cambia_Sistema(-1, 0);
        if (!wgs.Rellenado()) continue;
        DString posicion;
        wgs.A_PuntoReal().Formato_IGC(posicion);
        salida += std::string("C") + posicion.c_str() + p->GetSubString(TBaliza::kNombre).c_str() + "\r\n";
    }
}

void Lee_Registro_C_IGC(TRuta& ruta, const std::string& linea, bool primero) {
    if (primero) {
        ruta.Vacia();
        const int dia = Numero(linea, 1, 2);
        const int mes = Numero(linea, 3, 2);
        const int anyo = Numero(linea, 5, 2);
        ruta.declaracion = TTempsUTC(anyo > 49 ? 1900 + anyo : 2000 + anyo, mes, dia, Numero(linea, 7, 2),
                                     Numero(linea, 9, 2), Numero(linea, 11, 2));
        ruta.numero_tarea =
            linea.size() > kColNumeroTarea ? Resto(linea, kColNumeroTarea).substr(0, kLargoNumeroTarea).c_str() : "";
        ruta.SetNombre(TStringNomFitx(Resto(linea, kColTexto).c_str()));
    } else {
        int lat_g, lat_m, lon_g, lon_m;
        if (Digitos(linea, 1, 2, lat_g) && Digitos(linea, 3, 5, lat_m) && linea.size() > 8 &&
            Digitos(linea, kColLongitud, 3, lon_g) && Digitos(linea, 12, 5, lon_m) && linea.size() > 17 &&
            lat_m < kMilesimasPorGradoIgcTasks && lon_m < kMilesimasPorGradoIgcTasks) {
            double lat = lat_g + lat_m / double(kMilesimasPorGradoIgcTasks);
            double lon = lon_g + lon_m / double(kMilesimasPorGradoIgcTasks);
            if (linea[8] != 'N') lat = -lat;
            if (linea[17] != 'E') lon = -lon;
            if (std::fabs(lat) > kCero && std::fabs(lon) > kCero && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0) {
                TPuntoCoord p;
                p.De_Doubles(lon, lat);
                p.Cambia_Sistema(0, -1);
                if (p.Rellenado()) ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, Resto(linea, kColNombre).c_str()));
            }
        }
    }
    ruta.TeGuarde();
    for (int i = 0; i < ruta.Count(); ++i)
        if (TBaliza* b = ruta.At(i)) b->TeGuarde();
}
