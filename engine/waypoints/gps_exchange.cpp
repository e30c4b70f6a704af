// GPX, KML/KMZ and TCX/CRS reading and GPX writing over the engine's XML reader and writer; registered
// as the data set's exchange formats at load time.
//
// What is read (element names compared without their namespace prefix):
//   GPX   gpx/wpt (lat, lon, ele, time, name, desc, sym, link href, extensions) -> one waypoint list
//         gpx/rte/rtept (same fields) -> a route per rte; gpx/trk/trkseg/trkpt -> a track per trk, each
//         trkseg after the first starting a segment; name and extensions of rte and trk
//   KML   every Placemark below the root (Document, Folder, MultiGeometry): Point -> a waypoint of one
//         list; LineString -> a track; gx:Track (when + gx:coord) -> a track. Coordinates are
//         "lon,lat[,alt]" tuples separated by blanks; gx:coord "lon lat [alt]"
//   KMZ   the first member ending in ".kml" (doc.kml first); an archive whose member names could reach
//         outside a folder (absolute, "..", a drive) is refused whole
//   TCX   Activities/Activity/Lap/Track and Courses/Course/Track: Trackpoint (Time, Position, AltitudeMeters)
//         -> a track per Activity or Course (points without Position are skipped); CoursePoint ->
//         waypoints. Laps and sensor values are not read yet.
// Written: GPX 1.1 with wpt, rte and trk, lat/lon with 9 decimals, ele, time (UTC, milliseconds when
// not whole) and the kept extensions. A point is written at the middle of its fixed-point cell, so
// that reading the file back gives the same point.
#include "waypoints/gps_exchange.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/xml.h"
#include "base/zip_utils.h"
#include "model/attachments.h"
#include "model/data_set.h"
#include "model/gpx_extensions.h"
#include "model/element_set.h"
#include "model/exchange_points.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "waypoints/waypoints.h"

namespace {

constexpr int kDecimalesGrados = 9;            // 1e-9 degree, below the fixed-point unit of a stored point
constexpr size_t kSondeoMax = size_t(4) << 20; // bytes searched by the content probes

// The name without a namespace prefix.
const char* Local(const char* nombre) {
    const char* dos_puntos = std::strrchr(nombre, ':');
    return dos_puntos ? dos_puntos + 1 : nombre;
}

bool Es(const TItemXML& n, const char* local) {
    return !n.de_atributo && n.nom.strlen() > 0 && std::strcmp(Local(n.nom.c_str()), local) == 0;
}

// The first child element or attribute with the local name; null when none.
const TItemXML* Hijo(const TItemXML& n, const char* local) {
    for (int i = 0; i < n.Numero_Items(); ++i) {
        const TItemXML& h = n.Item(i);
        if (h.nom.strlen() > 0 && std::strcmp(Local(h.nom.c_str()), local) == 0) return &h;
    }
    return nullptr;
}

DString Texto(const TItemXML& n, const char* local) {
    const TItemXML* h = Hijo(n, local);
    return h ? DString(h->valor.c_str()) : DString();
}

bool Numero(const char* texto, double& valor) {
    if (texto == nullptr) return false;
    while (*texto == ' ' || *texto == '\t' || *texto == '\n' || *texto == '\r')
        ++texto;
    if (*texto == 0) return false;
    char* fin = nullptr;
    valor = std::strtod(texto, &fin);
    return fin != texto && std::isfinite(valor);
}

// ISO 8601 "YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm|-hh:mm]" into seconds since 1970 UTC; false otherwise.
bool LeeTiempo(const char* t, double& segundos) {
    if (t == nullptr) return false;
    while (*t == ' ' || *t == '\n' || *t == '\r' || *t == '\t')
        ++t;
    int a, mo, d, h, mi;
    int n = 0;
    if (std::sscanf(t, "%4d-%2d-%2dT%2d:%2d%n", &a, &mo, &d, &h, &mi, &n) != 5 || n == 0) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || a < 1) return false;
    const char* p = t + n;
    double s = 0.0;
    if (*p == ':') {
        char* fin = nullptr;
        s = std::strtod(p + 1, &fin);
        if (fin == p + 1 || s < 0.0 || s >= 61.0) return false;
        p = fin;
    }
    double desfase = 0.0;
    if (*p == '+' || *p == '-') {
        int hh = 0, mm = 0;
        if (std::sscanf(p + 1, "%2d:%2d", &hh, &mm) < 1) return false;
        desfase = (hh * 3600.0 + mm * 60.0) * (*p == '-' ? -1.0 : 1.0);
    }
    segundos = SegundosDesde1970(a, mo, d, h, mi, s) - desfase;
    return true;
}

void EscribeTiempo(double segundos, DString& out) {
    const double entero = std::floor(segundos);
    int64_t dias = int64_t(entero) / 86400;
    int64_t resto = int64_t(entero) % 86400;
    if (resto < 0) {
        resto += 86400;
        --dias;
    }
    // Civil date from days since 1970.
    const int64_t z = dias + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buf[64];
    const int ms = int(std::lround((segundos - entero) * 1000.0));
    if (ms > 0 && ms < 1000)
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03dZ", (long long)y, (long long)m,
                      (long long)d, (long long)(resto / 3600), (long long)(resto / 60 % 60), (long long)(resto % 60),
                      ms);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", (long long)y, (long long)m,
                      (long long)d, (long long)(resto / 3600), (long long)(resto / 60 % 60), (long long)(resto % 60));
    out = buf;
}

std::unique_ptr<TItemXML> CopiaNodo(const TItemXML& n) {
    auto copia = std::make_unique<TItemXML>();
    n.Copia(*copia);
    return copia;
}

// Elements read, by kind, so that the vector gets lists, routes, tracks in that order.
struct TLeidos {
    TElementoGPSvec balizas{1, 10, true};
    TElementoGPSvec rutas{1, 10, true};
    TElementoGPSvec tracks{1, 10, true};
    TBalizas* lista = nullptr; // the one waypoint list, in balizas
    TDatosXMLGPS* estado = nullptr;

    TBalizas& Lista() {
        if (lista == nullptr) {
            lista = new TBalizas(nullptr, 0);
            balizas.Inserta(lista);
        }
        return *lista;
    }
};

// A new track or route from the element factory, with its exchange interface.
TElementoGPS* NuevoTrazado(int tipo, TPuntosIntercambio*& puntos) {
    TElementoGPS* e = TDatos_Orvandal::CreaElementoGPS(tipo, nullptr);
    puntos = dynamic_cast<TPuntosIntercambio*>(e);
    if (puntos == nullptr) {
        delete e;
        return nullptr;
    }
    return e;
}

void PonExtensiones(TElementoGPS* e, const TItemXML& nodo) {
    const TItemXML* ext = Hijo(nodo, "extensions");
    if (ext == nullptr) return;
    if (auto* con = dynamic_cast<TExtensionesGPX*>(e)) con->PonExtensionesGPX(CopiaNodo(*ext));
}

// The fields of a wpt, rtept or trkpt; false without a valid lat/lon.
bool PuntoGPX(const TItemXML& n, TPuntoIntercambio& p) {
    double lat, lon;
    if (!Numero(n.Atributo("lat").c_str(), lat) || !Numero(n.Atributo("lon").c_str(), lon)) return false;
    if (std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) return false;
    p.punto.De_Doubles(lon, lat);
    double ele;
    if (Numero(Texto(n, "ele").c_str(), ele)) {
        p.altitud = float(ele);
        p.punto.altitude = p.altitud;
    }
    double t;
    if (LeeTiempo(Texto(n, "time").c_str(), t)) p.tiempo = t;
    p.nombre = Texto(n, "name");
    return true;
}

// One extension element of a waypoint with the byte range of its text in the file (-1 when the text is
// not in a file that stays: the element is then kept).
struct TExtensionLeida {
    const TItemXML* nodo;
    int32_t inicio;
    int32_t fin;
};

// A child of a wpt that is an extension element itself: GPX 1.0 files put the elements of other
// namespaces straight into the wpt, without an <extensions> element.
bool ExtensionSuelta(const TItemXML& h) {
    return !h.de_atributo && h.nom.strlen() > 0 && std::strchr(h.nom.c_str(), ':') != nullptr;
}

// Gives the waypoint's container a record per extension element; an element with a range waits there
// to be parsed again on first need, stamped with the file's size and time. The icon field of the
// definitions that match an element becomes the waypoint's symbol.
void PonExtensionesBaliza(TBaliza& b, const std::vector<TExtensionLeida>& extensiones, const TDatosXMLGPS& estado) {
    if (extensiones.empty()) return;
    if (!b.CreateContenedor(nullptr) || b.GetContenedor(0) == nullptr) return;
    TContenedor& c = *b.GetContenedor(0);
    for (const TExtensionLeida& e : extensiones) {
        DString icono;
        const bool rango = e.inicio > 0 && e.fin > e.inicio;
        c.Anyade_Extension(*e.nodo, rango ? e.inicio : -1, rango ? e.fin : -1, icono);
        if (rango) {
            TExtensionGPXcont* r = c.Extension(c.Numero_Extensiones() - 1);
            r->tam_fichero = estado.tam_fichero;
            r->hora_fichero = estado.hora_fichero;
        }
        if (!icono.IsEmpty()) b.SetSimbolo(icono.c_str());
    }
    c.PonFlag(TElementoGPS::kFlagModificado, false);
}

TBaliza* LeeWpt(const TItemXML& n, TLeidos& leidos) {
    TPuntoIntercambio p;
    if (!PuntoGPX(n, p)) return nullptr;
    auto* b = new TBaliza(nullptr);
    b->punto = p.punto;
    b->punto.altitude = p.altitud;
    b->tiempo = p.tiempo;
    b->SetSubString(TBaliza::kNombre, p.nombre.c_str());
    b->SetSubString(TBaliza::kDescripcion, Texto(n, "desc").c_str());
    b->SetSubString(TBaliza::kSimbolo, Texto(n, "sym").c_str());
    if (const TItemXML* link = Hijo(n, "link")) b->SetSubString(TBaliza::kEnlace, link->Atributo("href").c_str());
    leidos.Lista().Inserta(b, -1, false);
    return b;
}

// A wpt read whole into the tree: its extension elements are kept in memory.
void LeeWptArbol(const TItemXML& n, TLeidos& leidos) {
    TBaliza* b = LeeWpt(n, leidos);
    if (b == nullptr) return;
    std::vector<TExtensionLeida> extensiones;
    for (int i = 0; i < n.Numero_Items(); ++i) {
        const TItemXML& h = n.Item(i);
        if (Es(h, "extensions")) {
            for (int j = 0; j < h.Numero_Items(); ++j)
                if (!h.Item(j).de_atributo && h.Item(j).nom.strlen() > 0) extensiones.push_back({&h.Item(j), -1, -1});
        } else if (ExtensionSuelta(h)) {
            extensiones.push_back({&h, -1, -1});
        }
    }
    PonExtensionesBaliza(*b, extensiones, *leidos.estado);
}

void LeeTrazadoGPX(const TItemXML& n, int tipo, TLeidos& leidos) {
    TPuntosIntercambio* puntos = nullptr;
    TElementoGPS* e = NuevoTrazado(tipo, puntos);
    if (e == nullptr) return;
    const DString nombre = Texto(n, "name");
    if (nombre.strlen() > 0) e->SetNombre(TStringNomFitx(nombre.c_str()));
    PonExtensiones(e, n);
    for (int i = 0; i < n.Numero_Items(); ++i) {
        const TItemXML& h = n.Item(i);
        if (tipo == OBJ_RUTA && Es(h, "rtept")) {
            TPuntoIntercambio p;
            if (PuntoGPX(h, p)) puntos->AnyadePuntoIntercambio(p);
        } else if (tipo == OBJ_TRACK && Es(h, "trkseg")) {
            bool primero = true;
            for (int j = 0; j < h.Numero_Items(); ++j) {
                const TItemXML& q = h.Item(j);
                TPuntoIntercambio p;
                if (!Es(q, "trkpt") || !PuntoGPX(q, p)) continue;
                p.nombre.Vacia();
                p.nuevo_segmento = primero;
                primero = false;
                puntos->AnyadePuntoIntercambio(p);
            }
        }
    }
    if (puntos->NumPuntosIntercambio() == 0) { // nothing usable: not an element of the file
        delete e;
        return;
    }
    leidos.estado->puntos += puntos->NumPuntosIntercambio();
    (tipo == OBJ_RUTA ? leidos.rutas : leidos.tracks).Inserta(e);
}

void LeeGPX(const TItemXML& raiz, TLeidos& leidos) {
    for (int i = 0; i < raiz.Numero_Items(); ++i) {
        const TItemXML& h = raiz.Item(i);
        if (Es(h, "wpt"))
            LeeWptArbol(h, leidos);
        else if (Es(h, "rte"))
            LeeTrazadoGPX(h, OBJ_RUTA, leidos);
        else if (Es(h, "trk"))
            LeeTrazadoGPX(h, OBJ_TRACK, leidos);
    }
}

// "lon,lat[,alt]" tuples separated by blanks.
void LeeCoordenadasKML(const char* texto, TPuntosIntercambio& puntos, int& n) {
    const char* p = texto;
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p) break;
        const char* inicio = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        std::string tupla(inicio, p);
        double v[3] = {0, 0, 0};
        int k = 0;
        const char* q = tupla.c_str();
        while (k < 3 && *q) {
            char* fin = nullptr;
            v[k] = std::strtod(q, &fin);
            if (fin == q) break;
            ++k;
            q = fin;
            if (*q == ',') ++q;
        }
        if (k < 2 || std::fabs(v[0]) > 180.0 || std::fabs(v[1]) > 90.0) continue;
        TPuntoIntercambio pt;
        pt.punto.De_Doubles(v[0], v[1]);
        if (k == 3) {
            pt.altitud = float(v[2]);
            pt.punto.altitude = pt.altitud;
        }
        puntos.AnyadePuntoIntercambio(pt);
        ++n;
    }
}

void LeeGeometriaKML(const TItemXML& g, const DString& nombre, TLeidos& leidos) {
    if (Es(g, "Point")) {
        TPuntoIntercambio pt;
        // A point is a one-tuple line read into a scratch route.
        TPuntosIntercambio* tmp = nullptr;
        std::unique_ptr<TElementoGPS> scratch(NuevoTrazado(OBJ_RUTA, tmp));
        if (!scratch) return;
        int n = 0;
        LeeCoordenadasKML(Texto(g, "coordinates").c_str(), *tmp, n);
        if (n == 0 || !tmp->PuntoIntercambio(0, pt)) return;
        auto* b = new TBaliza(nullptr);
        b->punto = pt.punto;
        b->punto.altitude = pt.altitud;
        b->SetSubString(TBaliza::kNombre, nombre.c_str());
        leidos.Lista().Inserta(b, -1, false);
    } else if (Es(g, "LineString") || Es(g, "Track")) {
        TPuntosIntercambio* puntos = nullptr;
        std::unique_ptr<TElementoGPS> e(NuevoTrazado(OBJ_TRACK, puntos));
        if (!e) return;
        if (nombre.strlen() > 0) e->SetNombre(TStringNomFitx(nombre.c_str()));
        int n = 0;
        if (Es(g, "LineString")) {
            LeeCoordenadasKML(Texto(g, "coordinates").c_str(), *puntos, n);
        } else {
            // gx:Track: the i-th "when" dates the i-th "gx:coord".
            VectorS<double> tiempos(16, 64);
            for (int i = 0; i < g.Numero_Items(); ++i) {
                const TItemXML& h = g.Item(i);
                double t = 0.0;
                if (Es(h, "when")) {
                    if (!LeeTiempo(h.valor.c_str(), t)) t = 0.0;
                    tiempos.Inserta(&t);
                } else if (Es(h, "coord")) {
                    double v[3] = {0, 0, 0};
                    int k = std::sscanf(h.valor.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]);
                    if (k < 2 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || std::fabs(v[0]) > 180.0 ||
                        std::fabs(v[1]) > 90.0)
                        continue;
                    TPuntoIntercambio pt;
                    pt.punto.De_Doubles(v[0], v[1]);
                    if (k == 3 && std::isfinite(v[2])) {
                        pt.altitud = float(v[2]);
                        pt.punto.altitude = pt.altitud;
                    }
                    if (tiempos.Existe(n)) pt.tiempo = *tiempos[n];
                    puntos->AnyadePuntoIntercambio(pt);
                    ++n;
                }
            }
        }
        if (n == 0) return;
        leidos.estado->puntos += n;
        leidos.tracks.Inserta(e.release());
    } else if (Es(g, "MultiGeometry") || Es(g, "MultiTrack")) {
        for (int i = 0; i < g.Numero_Items(); ++i)
            LeeGeometriaKML(g.Item(i), nombre, leidos);
    }
}

// Placemarks anywhere below the node (depth-first, in document order). The reader bounds the depth.
void LeeNodoKML(const TItemXML& n, TLeidos& leidos) {
    for (int i = 0; i < n.Numero_Items(); ++i) {
        const TItemXML& h = n.Item(i);
        if (h.de_atributo) continue;
        if (Es(h, "Placemark")) {
            const DString nombre = Texto(h, "name");
            for (int j = 0; j < h.Numero_Items(); ++j)
                LeeGeometriaKML(h.Item(j), nombre, leidos);
        } else {
            LeeNodoKML(h, leidos);
        }
    }
}

void LeeTrackTCX(const TItemXML& padre, TPuntosIntercambio& puntos, int& n) {
    for (int i = 0; i < padre.Numero_Items(); ++i) {
        const TItemXML& tr = padre.Item(i);
        if (!Es(tr, "Track")) continue;
        for (int j = 0; j < tr.Numero_Items(); ++j) {
            const TItemXML& tp = tr.Item(j);
            if (!Es(tp, "Trackpoint")) continue;
            const TItemXML* pos = Hijo(tp, "Position");
            double lat, lon;
            if (pos == nullptr || !Numero(Texto(*pos, "LatitudeDegrees").c_str(), lat) ||
                !Numero(Texto(*pos, "LongitudeDegrees").c_str(), lon) || std::fabs(lat) > 90.0 ||
                std::fabs(lon) > 180.0)
                continue;
            TPuntoIntercambio p;
            p.punto.De_Doubles(lon, lat);
            double v;
            if (Numero(Texto(tp, "AltitudeMeters").c_str(), v)) {
                p.altitud = float(v);
                p.punto.altitude = p.altitud;
            }
            if (LeeTiempo(Texto(tp, "Time").c_str(), v)) p.tiempo = v;
            puntos.AnyadePuntoIntercambio(p);
            ++n;
        }
    }
}

void LeeTCX(const TItemXML& raiz, TLeidos& leidos) {
    for (int i = 0; i < raiz.Numero_Items(); ++i) {
        const TItemXML& grupo = raiz.Item(i);
        const bool actividades = Es(grupo, "Activities");
        if (!actividades && !Es(grupo, "Courses")) continue;
        for (int j = 0; j < grupo.Numero_Items(); ++j) {
            const TItemXML& a = grupo.Item(j);
            if (!Es(a, actividades ? "Activity" : "Course")) continue;
            TPuntosIntercambio* puntos = nullptr;
            std::unique_ptr<TElementoGPS> e(NuevoTrazado(OBJ_TRACK, puntos));
            if (!e) return;
            DString nombre = Texto(a, actividades ? "Id" : "Name");
            if (nombre.strlen() > 0) e->SetNombre(TStringNomFitx(nombre.c_str()));
            int n = 0;
            if (actividades) {
                for (int k = 0; k < a.Numero_Items(); ++k)
                    if (Es(a.Item(k), "Lap")) LeeTrackTCX(a.Item(k), *puntos, n);
            } else {
                LeeTrackTCX(a, *puntos, n);
                for (int k = 0; k < a.Numero_Items(); ++k) {
                    const TItemXML& cp = a.Item(k);
                    if (!Es(cp, "CoursePoint")) continue;
                    const TItemXML* pos = Hijo(cp, "Position");
                    double lat, lon;
                    if (pos == nullptr || !Numero(Texto(*pos, "LatitudeDegrees").c_str(), lat) ||
                        !Numero(Texto(*pos, "LongitudeDegrees").c_str(), lon) || std::fabs(lat) > 90.0 ||
                        std::fabs(lon) > 180.0)
                        continue;
                    auto* b = new TBaliza(nullptr);
                    b->punto.De_Doubles(lon, lat);
                    double v;
                    if (Numero(Texto(cp, "AltitudeMeters").c_str(), v)) b->punto.altitude = float(v);
                    if (LeeTiempo(Texto(cp, "Time").c_str(), v)) b->tiempo = v;
                    b->SetSubString(TBaliza::kNombre, Texto(cp, "Name").c_str());
                    leidos.Lista().Inserta(b, -1, false);
                }
            }
            if (n == 0) continue;
            leidos.estado->puntos += n;
            leidos.tracks.Inserta(e.release());
        }
    }
}

// A member name that could land outside a folder when extracted.
bool MiembroInseguro(const char* nombre) {
    if (nombre == nullptr || nombre[0] == 0) return true;
    if (nombre[0] == '/' || nombre[0] == '\\') return true;
    if (std::isalpha(static_cast<unsigned char>(nombre[0])) && nombre[1] == ':') return true;
    const char* p = nombre;
    while (*p) {
        const char* fin = p;
        while (*fin && *fin != '/' && *fin != '\\')
            ++fin;
        if (fin - p == 2 && p[0] == '.' && p[1] == '.') return true;
        p = *fin ? fin + 1 : fin;
    }
    return false;
}

// Reading a GPX file as a stream: the root's wpt, rte and trk children are handed over complete, one at
// a time, and made into elements at once, so that the tree of a large file is never held whole. The
// extension elements of a wpt come with the byte range of their text, which lets the waypoint keep
// only that range until an element is needed.
constexpr int32_t kFlujoGpx = 1;         // the gpx root
constexpr int32_t kFlujoWpt = 2;         // a wpt of the root
constexpr int32_t kFlujoExtensiones = 3; // the extensions element of such a wpt

struct TFlujoGPX {
    TLeidos* leidos = nullptr;
    bool con_rangos = false; // positions are offsets in a file that stays on disk
    bool raiz_vista = false;
    TItemXML* wpt = nullptr;                        // the wpt being read (the reader's node)
    std::vector<std::unique_ptr<TItemXML>> propias; // its extension elements, taken from the reader
    std::vector<TExtensionLeida> extensiones;
};

int32_t InicioFlujo(void* contexto, int32_t padre, TItemXML* nodo) {
    auto& f = *static_cast<TFlujoGPX*>(contexto);
    if (nodo->declaracion) return 0;
    if (padre == 0) {
        // Only the root is decided here: elements below an element that is not claimed also come
        // with no parent.
        if (f.raiz_vista) return 0;
        f.raiz_vista = true;
        return Es(*nodo, "gpx") ? kFlujoGpx : 0;
    }
    if (padre == kFlujoGpx && Es(*nodo, "wpt")) {
        f.wpt = nodo;
        f.propias.clear();
        f.extensiones.clear();
        return kFlujoWpt;
    }
    if (padre == kFlujoWpt && Es(*nodo, "extensions")) return kFlujoExtensiones;
    return 0;
}

void TomaExtension(TFlujoGPX& f, TItemXML* nodo, bool* mantener, int32_t inicio, int32_t fin) {
    *mantener = false;
    f.propias.emplace_back(nodo);
    const bool rango = f.con_rangos && inicio > 0 && fin > inicio;
    f.extensiones.push_back({nodo, rango ? inicio : -1, rango ? fin : -1});
}

void CompletoFlujo(void* contexto, int32_t user, TItemXML* nodo, bool* mantener, int32_t inicio, int32_t fin) {
    auto& f = *static_cast<TFlujoGPX*>(contexto);
    if (user == kFlujoGpx) {
        if (Es(*nodo, "wpt")) {
            if (TBaliza* b = LeeWpt(*nodo, *f.leidos)) PonExtensionesBaliza(*b, f.extensiones, *f.leidos->estado);
            f.extensiones.clear();
            f.propias.clear();
            f.wpt = nullptr;
        } else if (Es(*nodo, "rte")) {
            LeeTrazadoGPX(*nodo, OBJ_RUTA, *f.leidos);
        } else if (Es(*nodo, "trk")) {
            LeeTrazadoGPX(*nodo, OBJ_TRACK, *f.leidos);
        }
        return;
    }
    if (user == kFlujoWpt && f.wpt != nullptr) {
        if (nodo->de_atributo) {
            // The reader reuses its attribute node: the wpt gets a copy.
            auto* copia = new TItemXML();
            nodo->Copia(*copia);
            copia->de_atributo = true;
            f.wpt->Anyade_Hijo(copia);
        } else if (ExtensionSuelta(*nodo)) {
            TomaExtension(f, nodo, mantener, inicio, fin);
        } else if (!Es(*nodo, "extensions")) {
            *mantener = false;
            f.wpt->Anyade_Hijo(nodo);
        }
        return;
    }
    if (user == kFlujoExtensiones && !nodo->de_atributo && nodo->nom.strlen() > 0)
        TomaExtension(f, nodo, mantener, inicio, fin);
}

// The XML tree of a GPX/KML/TCX file, or of the KML member of a KMZ. A GPX root's content goes to the
// stream's elements instead when flujo is given.
bool LeeArbol(const TStringNomFitx& fichero, TItemXML& raiz, DString& error, TFlujoGPX* flujo = nullptr) {
    TParserXML parser;
    if (!fichero.es_extension("KMZ")) {
        if (flujo != nullptr) {
            parser.contexto = flujo;
            parser.inicio_elemento = InicioFlujo;
            parser.elemento_completo = CompletoFlujo;
        }
        if (!platform::IsRegularFile(fichero.c_str())) {
            error = "Cannot open file: ";
            error << fichero.c_str();
            return false;
        }
        return parser.Lee_Fichero(fichero, raiz, &error);
    }
    VectorS<DString> nombres(16, 64);
    if (!Lista_Zip(fichero, nombres)) {
        error = "Cannot read the KMZ archive: ";
        error << fichero.c_str();
        return false;
    }
    if (nombres.Count() > TDatosXMLGPS::kMiembrosKmzMax) {
        error = "Too many members in the KMZ archive: ";
        error << fichero.c_str();
        return false;
    }
    int elegido = -1;
    for (int i = 0; i < nombres.Count(); ++i) {
        const char* n = nombres[i]->c_str();
        if (MiembroInseguro(n)) {
            error = "Unsafe member name in the KMZ archive, refused: ";
            error << fichero.c_str();
            return false;
        }
        if (!TStringNomFitx(n).es_extension("KML")) continue;
        if (elegido < 0 || Dstrcmpi(n, "doc.kml") == 0) elegido = i;
    }
    if (elegido < 0) {
        error = "No KML member in the KMZ archive: ";
        error << fichero.c_str();
        return false;
    }
    DString miembro(fichero.c_str());
    miembro << "/";
    miembro << nombres[elegido]->c_str();
    return parser.Lee_Fichero(TStringNomFitx(miembro.c_str()), raiz, &error);
}

bool Interpreta(TLeidos& leidos, const TItemXML& raiz, const char* fuente, TElementoGPSvec& elementos, DString& error) {
    TDatosXMLGPS& estado = *leidos.estado;
    const char* nombre = Local(raiz.nom.c_str());
    if (std::strcmp(nombre, "gpx") == 0) {
        estado.formato = "gpx";
        LeeGPX(raiz, leidos);
    } else if (std::strcmp(nombre, "kml") == 0) {
        estado.formato = "kml";
        LeeNodoKML(raiz, leidos);
    } else if (std::strcmp(nombre, "TrainingCenterDatabase") == 0) {
        estado.formato = "tcx";
        LeeTCX(raiz, leidos);
    } else {
        error = "Not a GPX, KML or TCX file: ";
        error << fuente;
        return false;
    }
    estado.balizas = leidos.lista ? leidos.lista->Count() : 0;
    estado.rutas = leidos.rutas.Count();
    estado.tracks = leidos.tracks.Count();
    if (leidos.balizas.Count() + leidos.rutas.Count() + leidos.tracks.Count() == 0) {
        error = "No waypoints, routes or tracks in the file: ";
        error << fuente;
        return false;
    }
    for (TElementoGPSvec* v : {&leidos.balizas, &leidos.rutas, &leidos.tracks}) {
        for (int i = 0; i < v->Count(); ++i) {
            (*v)[i]->PonFlag(TElementoGPS::kFlagModificado, false);
            elementos.Inserta((*v)[i]);
        }
        v->Vacia(false);
    }
    return true;
}

// ---- Writing ----

void EscribePuntoGPX(TItemXML& n, const TPuntoCoord& punto, float altitud, double tiempo, const char* nombre) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", kDecimalesGrados, GradosCentroCelda(punto.lat));
    n.Anyade_Item("lat", buf);
    std::snprintf(buf, sizeof buf, "%.*f", kDecimalesGrados, GradosCentroCelda(punto.lon));
    n.Anyade_Item("lon", buf);
    if (altitud > TPuntoIntercambio::kSinAltitud) {
        std::snprintf(buf, sizeof buf, "%.3f", double(altitud));
        n.Anyade_Item("ele", buf, false);
    }
    if (tiempo > 0.0) {
        DString t;
        EscribeTiempo(tiempo, t);
        n.Anyade_Item("time", t.c_str(), false);
    }
    if (nombre && nombre[0]) n.Anyade_Item("name", nombre, false);
}

// The waypoint's extension elements, waiting ones loaded first; an element that cannot be loaded is
// left out (the load warned). False when the waypoint keeps none in its container.
bool EscribeExtensionesBaliza(TItemXML& n, TBaliza& b) {
    TContenedor* c = b.GetContenedor(0);
    if (c == nullptr || c->Numero_Extensiones() == 0) return false;
    c->Carga_Extensiones();
    TItemXML* ext = nullptr;
    for (int i = 0; i < c->Numero_Extensiones(); ++i) {
        const TExtensionGPXcont* r = c->Extension(i);
        if (!r->elemento) continue;
        if (ext == nullptr) ext = n.Nuevo_Item("extensions");
        auto* copia = new TItemXML();
        r->elemento->Copia(*copia);
        ext->Anyade_Hijo(copia);
    }
    return true;
}

void EscribeExtensiones(TItemXML& n, const TElementoGPS* e) {
    if (const auto* con = dynamic_cast<const TExtensionesGPX*>(e))
        if (const TItemXML* ext = con->ExtensionesGPX()) {
            auto* copia = new TItemXML();
            ext->Copia(*copia);
            copia->nom = "extensions";
            n.Anyade_Hijo(copia);
        }
}

DString NombreVisible(TElementoGPS* e) {
    DString nombre;
    e->Nom__Elemento(nombre);
    return nombre;
}

void EscribeElemento(TItemXML& gpx, TElementoGPS* e, TItemXML*& primero_no_wpt, int& escritos);

void EscribeLista(TItemXML& gpx, TBalizasBase& lista, TItemXML* antes, int& escritos) {
    for (int i = 0; i < lista.Count(); ++i) {
        TBaliza* b = lista.At(i);
        auto* w = new TItemXML("wpt");
        w->atributo = false;
        EscribePuntoGPX(*w, b->punto, b->punto.altitude, b->tiempo, b->GetSubString(TBaliza::kNombre).c_str());
        w->Anyade_Item("desc", b->GetSubString(TBaliza::kDescripcion).c_str(), false);
        const DString enlace = b->GetSubString(TBaliza::kEnlace);
        if (enlace.strlen() > 0) w->Nuevo_Item("link")->Anyade_Item("href", enlace.c_str());
        w->Anyade_Item("sym", b->GetSubString(TBaliza::kSimbolo).c_str(), false);
        if (!EscribeExtensionesBaliza(*w, *b)) EscribeExtensiones(*w, b);
        // GPX wants every wpt before the first rte or trk.
        const int pos = antes ? gpx.items->Busca(antes) : -1;
        if (pos >= 0) {
            gpx.items->Inserta(w, pos);
        } else {
            gpx.Anyade_Hijo(w);
        }
        ++escritos;
    }
}

void EscribeElemento(TItemXML& gpx, TElementoGPS* e, TItemXML*& primero_no_wpt, int& escritos) {
    if (e == nullptr) return;
    // Tracks and routes are waypoint lists too (their marks and route points): written as rte and trk.
    auto* puntos = dynamic_cast<TPuntosIntercambio*>(e);
    if (auto* lista = dynamic_cast<TBalizasBase*>(e); lista != nullptr && puntos == nullptr) {
        EscribeLista(gpx, *lista, primero_no_wpt, escritos);
        return;
    }
    if (puntos != nullptr) {
        const bool ruta = e->Tipo_Obj() == OBJ_RUTA;
        auto* t = new TItemXML(ruta ? "rte" : "trk");
        const DString nombre = NombreVisible(e);
        if (nombre.strlen() > 0) t->Anyade_Item("name", nombre.c_str(), false);
        EscribeExtensiones(*t, e);
        TItemXML* seg = nullptr;
        TPuntoIntercambio p;
        for (int i = 0; i < puntos->NumPuntosIntercambio(); ++i) {
            if (!puntos->PuntoIntercambio(i, p)) continue;
            TItemXML* padre = t;
            if (!ruta) {
                if (seg == nullptr || p.nuevo_segmento) seg = t->Nuevo_Item("trkseg");
                padre = seg;
            }
            TItemXML* q = padre->Nuevo_Item(ruta ? "rtept" : "trkpt");
            EscribePuntoGPX(*q, p.punto, p.altitud, p.tiempo, ruta ? p.nombre.c_str() : nullptr);
        }
        gpx.Anyade_Hijo(t);
        if (primero_no_wpt == nullptr) primero_no_wpt = t;
        ++escritos;
        return;
    }
    // An element set: its members.
    TElementoGPSvec hijos(10, 10, false);
    if (e->ObtenHijos_Adv(hijos, nullptr) > 0)
        for (int i = 0; i < hijos.Count(); ++i)
            EscribeElemento(gpx, hijos[i], primero_no_wpt, escritos);
}

// The adapters of the data set's exchange-format hook.
bool TiposHook(const TStringNomFitx& fichero, VectorS<int>& tipos) {
    return Tipos_Fichero_XML_GPS(fichero, tipos);
}

bool LeeHook(const TStringNomFitx& fichero, TElementoGPSvec& elementos, DString& error, TMonitorProc*) {
    TDatosXMLGPS estado;
    return Lee_Fichero_XML_GPS(estado, fichero, fichero.c_str(), "", elementos, error);
}

bool GuardaHook(const TStringNomFitx& fichero, const TElementoGPSvec& elementos, DString& error,
                TMonitorProc* monitor) {
    return Guarda_Fichero_XML_GPS(fichero, elementos, error, monitor);
}

struct TRegistro {
    TRegistro() {
        TFormatosIntercambio f;
        f.tipos = TiposHook;
        f.lee = LeeHook;
        f.guarda = GuardaHook;
        SetFormatosIntercambio(f);
    }
} g_registro;

// The first bytes of a file (the KML member of a KMZ) as text, for the content probes.
bool Sondeo(const TStringNomFitx& fichero, std::string& texto) {
    if (fichero.es_extension("KMZ")) {
        VectorS<DString> nombres(16, 64);
        if (!Lista_Zip(fichero, nombres) || nombres.Count() > TDatosXMLGPS::kMiembrosKmzMax) return false;
        int elegido = -1;
        for (int i = 0; i < nombres.Count(); ++i) {
            if (MiembroInseguro(nombres[i]->c_str())) return false;
            if (TStringNomFitx(nombres[i]->c_str()).es_extension("KML") && elegido < 0) elegido = i;
        }
        if (elegido < 0) return false;
        DString miembro(fichero.c_str());
        miembro << "/";
        miembro << nombres[elegido]->c_str();
        DString t;
        if (!TFicheroZVK::LeeTodoAString(TStringNomFitx(miembro.c_str()), t, nullptr)) return false;
        texto.assign(t.c_str());
        return true;
    }
    TFicheroZVK f;
    if (!f.Abre(fichero, TFicheroZVK::kLee | TFicheroZVK::kBinario)) return false;
    const int64_t tamano = f.FileSize64();
    const int64_t n = tamano < int64_t(kSondeoMax) ? tamano : int64_t(kSondeoMax);
    if (n <= 0) return false;
    texto.resize(size_t(n));
    return f.LeeBytes(texto.data(), int32_t(n));
}

} // namespace

bool Lee_Texto_XML_GPS(TDatosXMLGPS& estado, const char* texto, const char* fuente, TElementoGPSvec& elementos,
                       DString& error) {
    TItemXML raiz;
    TParserXML parser;
    if (!parser.Lee_String(texto, raiz, &error)) {
        if (error.strlen() == 0) error = "The XML text is damaged";
        return false;
    }
    TLeidos leidos;
    leidos.estado = &estado;
    return Interpreta(leidos, raiz, fuente ? fuente : "", elementos, error);
}

bool Lee_Fichero_XML_GPS(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const char* fuente, const char* nombre,
                         TElementoGPSvec& elementos, DString& error, int32_t /*argumento*/) {
    TItemXML raiz;
    DString e;
    TLeidos leidos;
    leidos.estado = &estado;
    TFlujoGPX flujo;
    flujo.leidos = &leidos;
    // Ranges are kept for a file of its own that stays where it is.
    flujo.con_rangos =
        !fichero.es_extension("KMZ") && platform::FileStamp(fichero.c_str(), estado.tam_fichero, estado.hora_fichero);
    if (!LeeArbol(fichero, raiz, e, &flujo)) {
        error = e.strlen() > 0 ? e : DString("Cannot read the file");
        return false;
    }
    const int antes = elementos.Count();
    if (!Interpreta(leidos, raiz, fuente && fuente[0] ? fuente : fichero.c_str(), elementos, error)) return false;
    if (nombre && nombre[0] && elementos.Count() - antes == 1 && elementos[antes]->Nombre().strlen() == 0)
        elementos[antes]->SetNombre(TStringNomFitx(nombre));
    return true;
}

bool Guarda_Fichero_XML_GPS(const TStringNomFitx& fichero, const TElementoGPSvec& elementos, DString& error,
                            TMonitorProc* /*monitor*/) {
    if (fichero.es_extension("KML") || fichero.es_extension("KMZ")) {
        error = "Writing KML and KMZ files is not available: ";
        error << fichero.c_str();
        return false;
    }
    TItemXML gpx("gpx");
    gpx.atributo = false;
    gpx.Anyade_Item("version", "1.1");
    gpx.Anyade_Item("creator", "OrvanDuvari");
    gpx.Anyade_Item("xmlns", "http://www.topografix.com/GPX/1/1");
    TItemXML* primero_no_wpt = nullptr;
    int escritos = 0;
    for (int i = 0; i < elementos.Count(); ++i)
        EscribeElemento(gpx, elementos[i], primero_no_wpt, escritos);
    if (escritos == 0) {
        error = "Nothing to write to ";
        error << fichero.c_str();
        return false;
    }
    TParserXML parser;
    return parser.Guarda_Fichero(fichero, gpx, &error);
}

bool Tipos_Fichero_XML_GPS(const TStringNomFitx& fichero, VectorS<int>& tipos) {
    if (!fichero.es_extension("GPX")) return false;
    std::string texto;
    if (!Sondeo(fichero, texto)) return false;
    bool alguno = false;
    const struct {
        const char* etiqueta;
        int tipo;
    } kEtiquetas[] = {{"<trk", kTipoFicheroTrack}, {"<wpt", kTipoFicheroBalizas}, {"<rte", kTipoFicheroRuta}};
    for (const auto& e : kEtiquetas)
        if (texto.find(e.etiqueta) != std::string::npos) {
            int t = e.tipo;
            tipos.Inserta(&t);
            alguno = true;
        }
    return alguno;
}

bool Contiene_Tipo_Fichero(TDatosXMLGPS& /*estado*/, const TStringNomFitx& fichero, int tipo) {
    const char* etiqueta = nullptr;
    if (fichero.es_extension("GPX")) {
        etiqueta = tipo == kTipoFicheroTrack     ? "<trk"
                   : tipo == kTipoFicheroRuta    ? "<rte"
                   : tipo == kTipoFicheroBalizas ? "<wpt"
                                                 : nullptr;
    } else if (fichero.es_extension("KML") || fichero.es_extension("KMZ")) {
        etiqueta = tipo == kTipoFicheroTrack ? "<LineString>" : tipo == kTipoFicheroBalizas ? "<Point>" : nullptr;
    }
    if (etiqueta == nullptr) return false;
    std::string texto;
    return Sondeo(fichero, texto) && texto.find(etiqueta) != std::string::npos;
}
