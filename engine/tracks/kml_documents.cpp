// KML and KMZ documents (see kml_documents.h): the KML writer and the container walk, called by the XML
// document loading and saving and by the network links of the documents read here.
//
// What the walk reads (element names exact, as KML writes them; KML 2.3's "Track"/"coord" are read like
// "gx:Track"/"gx:coord"):
//   kml, Document, Folder   containers: Style children fill the style table, Placemark children give
//                           waypoints (into one list per container, named after it) and tracks; then
//                           nested Folder/Document containers and NetworkLink documents, in order
//   Placemark               name, description, styleUrl/Style, Point, LineString, Polygon (outer ring),
//                           MultiGeometry (LineString, Polygon), gx:Track (when + gx:coord), Metadata/FsInfo
//   coordinates             "lon,lat[,alt]" tuples separated by blanks, CR, LF or tabs (datum 0)
// Written: kml / Document (name) / Folder per waypoint list or route with Point placemarks, a LineString
// placemark per track and route; tuples with 15 decimals and whole metres, colours as aabbggrr.
#include "tracks/kml_documents.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "base/codepages.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "model/elements/element.h"
#include "model/interfaces/exchange_points.h"
#include "platform/file_system.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_list.h"
#include "tracks/xml_writing.h"

namespace {

constexpr int kDecimalesGrados = 15;         // decimals of a written longitude or latitude
constexpr size_t kCaracteresPorPunto = 45;   // room reserved per tuple of a written line
constexpr int kHijosConMonitor = 1000;       // containers with more children report progress
constexpr int kElementosSubmonitor = 1000;   // past this many results, nested walks report to a child
constexpr int kDescripcionEnEtiqueta = 50;   // longer descriptions are not shown in the label
constexpr int kDigitosColor = 8;             // aabbggrr
constexpr uint32_t kAlfaOpaco = 0xFF000000u; // written colours are opaque
constexpr const char kSeparadoresTuplas[] = " \r\n\t";
constexpr const char kErrorCoordenadas[] = "Error in <coordinates> tag";
// KML times: the seconds a minute holds (a leap second included) and the largest zone offset in hours.
constexpr int kSegundosMinutoKml = 61;
constexpr int kHorasDesfaseMaximas = 14;

bool EsNombre(const TItemXML& n, const char* nombre) {
    return !n.de_atributo && n.nom == nombre;
}

// A gx:Track and its coordinates, also as KML 2.3 names them without the prefix.
bool EsTrackGx(const TItemXML& n) {
    return EsNombre(n, "gx:Track") || EsNombre(n, "Track");
}
bool EsCoordGx(const TItemXML& n) {
    return EsNombre(n, "gx:coord") || EsNombre(n, "coord");
}

// Depth-first pre-order search of the subtree below the node (the node itself excluded); null when absent.
// The reader bounds the depth of a tree.
const TItemXML* BuscaDentro(const TItemXML& n, const char* nombre) {
    for (int i = 0; i < n.Numero_Items(); ++i) {
        if (!n.Existe_Item(i)) continue;
        const TItemXML& h = n.Item(i);
        if (EsNombre(h, nombre)) return &h;
        if (const TItemXML* r = BuscaDentro(h, nombre)) return r;
    }
    return nullptr;
}

// The text of the last child element of that name; empty when none.
DString TextoUltimoHijo(const TItemXML& n, const char* nombre) {
    DString texto;
    for (int i = 0; i < n.Numero_Items(); ++i)
        if (n.Existe_Item(i) && EsNombre(n.Item(i), nombre)) texto = n.Item(i).valor;
    return texto;
}

std::string_view RecortaKmlDocuments(std::string_view s) {
    while (!s.empty() && std::strchr(kSeparadoresTuplas, s.front()) != nullptr)
        s.remove_prefix(1);
    while (!s.empty() && std::strchr(kSeparadoresTuplas, s.back()) != nullptr)
        s.remove_suffix(1);
    return s;
}

double Numero(std::string_view s) {
    const std::string t(s);
    return std::strtod(t.c_str(), nullptr);
}

// A longitude or latitude: the whole part must be a number; anything else (a stray byte inside it) gives
// NaN, which leaves the point unset and the reading drops it.
double Grados(std::string_view s) {
    const std::string t(s);
    char* fin = nullptr;
    const double v = std::strtod(t.c_str(), &fin);
    if (t.empty() || fin != t.c_str() + t.size()) return std::numeric_limits<double>::quiet_NaN();
    return v;
}

// An altitude in metres; large values no float can hold are brought to the nearest one it can. Infinite
// and NaN stay NaN: the reading drops such a point as outside the world.
float Altitud(std::string_view s) {
    constexpr double kAltitudMaxima = 1e9;
    const double v = Numero(s);
    if (!std::isfinite(v)) return std::numeric_limits<float>::quiet_NaN();
    return float(v > kAltitudMaxima ? kAltitudMaxima : v < -kAltitudMaxima ? -kAltitudMaxima : v);
}

// Characters of a text: code points for UTF-8 texts, bytes otherwise.
int Caracteres(const DString& texto) {
    const char* s = texto.c_str();
    const int n = texto.strlen();
    if (texto.GetCodepage() != kCodepageUTF8) return n;
    int c = 0;
    for (int i = 0; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++c;
    return c;
}

// A KML colour: a hexadecimal number of up to 8 digits; reading stops at the first other character.
int64_t LeeColor(const char* texto) {
    const std::string_view s = RecortaKmlDocuments(texto ? texto : "");
    uint32_t v = 0;
    for (size_t i = 0; i < s.size() && i < size_t(kDigitosColor); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = v * 16u + uint32_t(d);
    }
    return int64_t(v);
}

// n decimal digits at p into v, p moved past them; false (p unmoved) unless all n are digits.
bool CifrasKml(const char*& p, int n, int& v) {
    int r = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
        r = r * 10 + (p[i] - '0');
    }
    p += n;
    v = r;
    return true;
}

// A KML time in seconds since 1970 UTC: an xsd:dateTime "YYYY-MM-DDThh:mm[:ss[.fff]]" followed by "Z", an
// offset "+hh[:mm]" / "-hh[:mm]" (the local time of that zone: 10:30:15+03:00 is 07:30:15 UTC; "+hhmm" is
// read as hours and minutes too) or nothing (taken as UTC), or an xsd:date "YYYY-MM-DD" alone (that day's
// 00:00 UTC); blanks around it are dropped. A year or a year and month alone (xsd:gYear, xsd:gYearMonth)
// name no moment, and a point keeps no time from them: false, as for every text that is no time or lies
// before 1970.
bool LeeTiempo(const char* texto, double& segundos) {
    if (texto == nullptr) return false;
    const char* p = texto;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    int anyo = 0, mes = 0, dia = 0;
    if (!CifrasKml(p, 4, anyo) || *p++ != '-' || !CifrasKml(p, 2, mes) || *p++ != '-' || !CifrasKml(p, 2, dia))
        return false;
    if (mes < 1 || mes > 12 || dia < 1 || dia > TTemps::Dias_Mes(mes, anyo)) return false;
    int hora = 0, minuto = 0;
    double segundo = 0.0, desfase = 0.0;
    if (*p == 'T' || *p == 't') {
        ++p;
        if (!CifrasKml(p, 2, hora) || *p++ != ':' || !CifrasKml(p, 2, minuto)) return false;
        if (hora > 24 || minuto > 59) return false;
        if (*p == ':') {
            ++p;
            int entero = 0;
            if (!CifrasKml(p, 2, entero) || entero >= kSegundosMinutoKml) return false;
            segundo = entero;
            if (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))) {
                char* fin = nullptr;
                segundo += std::strtod(p, &fin);
                p = fin;
            }
        }
        if (*p == 'Z' || *p == 'z') {
            ++p;
        } else if (*p == '+' || *p == '-') {
            const double signo = *p++ == '-' ? -1.0 : 1.0;
            int hh = 0, mm = 0;
            if (!CifrasKml(p, 2, hh)) return false;
            if (*p == ':') {
                ++p;
                if (!CifrasKml(p, 2, mm)) return false;
            } else if (std::isdigit(static_cast<unsigned char>(*p)) && !CifrasKml(p, 2, mm)) {
                return false;
            }
            if (hh > kHorasDesfaseMaximas || mm > 59) return false;
            desfase = signo * (hh * 3600.0 + mm * 60.0);
        }
    }
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p != 0) return false;
    const double t = SegundosDesde1970(anyo, mes, dia, hora, minuto, segundo) - desfase;
    if (!(t > 1.0)) return false;
    segundos = t;
    return true;
}

// A new track point at a tuple, moved from datum 0 into the working datum.
TPuntVol PuntoTrack(const TPuntoKML& k) {
    TPuntVol p;
    p.punto.De_Doubles(k.lon, k.lat);
    // "lon,lat" carries no altitude: unknown, not sea level.
    p.punto.altitude = k.con_altitud ? k.altitud : kAltitudNula;
    p.punto.Cambia_Sistema(0, -1);
    return p;
}

// ---- Reading ----

// What a placemark gives while its children are read.
struct TPlacemarkKML {
    DString nombre;
    DString descripcion;
    bool con_punto = false;
    TPuntoKML punto;
    bool con_estilo = false;
    TStyleKML estilo;
    std::unique_ptr<TTrack> track;
    bool con_fsinfo = false;
    bool con_tiempo = false;
    double tiempo = 0.0; // TimeStamp/when
    double fs_inicio = 0.0;
    DString fs_segundos;

    TTrack& Track() {
        if (!track) track = std::make_unique<TTrack>();
        return *track;
    }
};

// The points from primero on start a segment of their own: the line breaks before them.
void NuevoSegmento(TTrack& track, int primero) {
    if (primero <= 0 || primero >= track.NumPuntos()) return;
    track.PuntoMod(primero - 1)->Pon_Flag(kPuntoEnlazado, false);
    if (!track.Punto(primero)->tramo) track.PuntoMod(primero)->Crea_Datos_Tramo();
}

void AnyadePuntos(TTrack& track, const std::vector<TPuntoKML>& puntos) {
    for (const TPuntoKML& k : puntos)
        track.Anyade_Punto(PuntoTrack(k), -1, false);
}

// Each coordinates child of a LineString. Strict: a malformed tuple fails the placemark (MultiGeometry);
// otherwise the tuples before it are kept and the error dropped.
bool LeeLineString(const TItemXML& linea, TPlacemarkKML& pm, bool estricto, DString& mensaje) {
    for (int i = 0; i < linea.Numero_Items(); ++i) {
        if (!linea.Existe_Item(i) || !EsNombre(linea.Item(i), "coordinates")) continue;
        std::vector<TPuntoKML> puntos;
        DString error;
        const bool ok = Lee_Coordenadas_KML(linea.Item(i).valor.c_str(), puntos, error);
        if (!ok && estricto) {
            mensaje = error;
            return false;
        }
        if (puntos.empty()) continue;
        // Each line of a placemark (the parts of a MultiGeometry) is a segment: no line joins them.
        TTrack& track = pm.Track();
        const int primero = track.NumPuntos();
        AnyadePuntos(track, puntos);
        NuevoSegmento(track, primero);
    }
    return true;
}

// The outer ring of a polygon joins the placemark's track; a ring after other points starts a segment
// named after the polygon's id.
bool LeePoligono(const TItemXML& poligono, TPlacemarkKML& pm, DString& mensaje) {
    DString id;
    for (int i = 0; i < poligono.Numero_Items(); ++i) {
        if (!poligono.Existe_Item(i)) continue;
        const TItemXML& h = poligono.Item(i);
        if (h.nom == "id") {
            id = h.valor;
        } else if (EsNombre(h, "outerBoundaryIs")) {
            const TItemXML* anillo = BuscaDentro(h, "LinearRing");
            const TItemXML* coords = anillo ? BuscaDentro(*anillo, "coordinates") : nullptr;
            if (!coords) continue;
            const bool habia_track = pm.track != nullptr;
            TTrack& track = pm.Track();
            std::vector<TPuntoKML> puntos;
            puntos.reserve(1000);
            if (!Lee_Coordenadas_KML(coords->valor.c_str(), puntos, mensaje)) return false;
            const int primero = track.NumPuntos();
            AnyadePuntos(track, puntos);
            if (habia_track && track.NumPuntos() > primero) {
                TDatosTramoTrack* tramo = track.PuntoMod(primero)->Crea_Datos_Tramo();
                if (id.strlen() > 0) tramo->nombre = id;
            }
        }
    }
    return true;
}

// gx:Track: one point per gx:coord with two parts or more; the n-th gx:coord takes the time of the n-th
// when (a point whose when is missing or unreadable stays without time).
void LeeTrackGx(const TItemXML& gx, TPlacemarkKML& pm) {
    std::vector<double> tiempos;
    std::vector<std::pair<bool, TPuntoKML>> puntos;
    for (int i = 0; i < gx.Numero_Items(); ++i) {
        if (!gx.Existe_Item(i)) continue;
        const TItemXML& h = gx.Item(i);
        if (EsNombre(h, "when")) {
            double t = 0.0;
            tiempos.push_back(LeeTiempo(h.valor.c_str(), t) ? t : 0.0);
        } else if (EsCoordGx(h)) {
            std::string_view resto = h.valor.c_str();
            std::string_view partes[3];
            int n = 0;
            while (n < 3) {
                const size_t a = resto.find_first_not_of(" \t\r\n,");
                if (a == std::string_view::npos) break;
                resto.remove_prefix(a);
                const size_t b = n == 2 ? resto.size() : resto.find_first_of(" \t\r\n,");
                partes[n++] = resto.substr(0, b);
                if (b == std::string_view::npos) break;
                resto.remove_prefix(b);
            }
            TPuntoKML k;
            if (n >= 2) {
                k.lon = Grados(partes[0]);
                k.lat = Grados(partes[1]);
            }
            k.con_altitud = n == 3;
            if (n == 3) k.altitud = Altitud(partes[2]);
            puntos.emplace_back(n >= 2, k);
        }
    }
    TTrack& track = pm.Track();
    const int primero = track.NumPuntos();
    for (size_t i = 0; i < puntos.size(); ++i) {
        if (!puntos[i].first) continue;
        TPuntVol p = PuntoTrack(puntos[i].second);
        if (i < tiempos.size()) p.tiempo = tiempos[i];
        track.Anyade_Punto(p, -1, false);
    }
    // The tracks of a gx:MultiTrack are its segments.
    NuevoSegmento(track, primero);
}

bool LeePlacemark(TDatosXMLGPS& estado, const TItemXML& placemark, std::unique_ptr<TBaliza>& baliza,
                  std::unique_ptr<TTrack>& track_out, DString& mensaje) {
    TPlacemarkKML pm;
    for (int i = 0; i < placemark.Numero_Items(); ++i) {
        if (!placemark.Existe_Item(i)) continue;
        const TItemXML& h = placemark.Item(i);
        if (h.de_atributo) continue;
        if (h.nom == "name") {
            pm.nombre = h.valor;
        } else if (h.nom == "description") {
            pm.descripcion = h.valor;
        } else if (h.nom == "Point") {
            for (int j = 0; j < h.Numero_Items(); ++j) {
                if (!h.Existe_Item(j) || !EsNombre(h.Item(j), "coordinates")) continue;
                std::string_view texto = h.Item(j).valor.c_str();
                std::string_view partes[3];
                int n = 0;
                while (n < 3) {
                    const size_t coma = texto.find(',');
                    partes[n++] = texto.substr(0, coma);
                    if (coma == std::string_view::npos) break;
                    texto.remove_prefix(coma + 1);
                }
                if (n < 2) continue;
                pm.con_punto = true;
                pm.punto.lon = Grados(RecortaKmlDocuments(partes[0]));
                pm.punto.lat = Grados(RecortaKmlDocuments(partes[1]));
                pm.punto.con_altitud = n == 3;
                pm.punto.altitud = n == 3 ? Altitud(RecortaKmlDocuments(partes[2])) : kAltitudNula;
            }
        } else if (h.nom == "styleUrl") {
            const TStyleKML* e = Busca_Estilo_KML(estado, h.valor.c_str());
            pm.con_estilo = e != nullptr;
            if (e) pm.estilo = *e;
        } else if (h.nom == "Style") {
            Lee_Estilo_KML(h, pm.estilo);
            pm.con_estilo = true;
        } else if (h.nom == "LineString") {
            LeeLineString(h, pm, false, mensaje);
        } else if (h.nom == "Polygon") {
            if (!LeePoligono(h, pm, mensaje)) return false;
        } else if (h.nom == "MultiGeometry") {
            for (int j = 0; j < h.Numero_Items(); ++j) {
                if (!h.Existe_Item(j)) continue;
                const TItemXML& g = h.Item(j);
                if (EsNombre(g, "LineString")) {
                    if (!LeeLineString(g, pm, true, mensaje)) return false;
                } else if (EsNombre(g, "Polygon")) {
                    if (!LeePoligono(g, pm, mensaje)) return false;
                }
            }
        } else if (h.nom == "Metadata") {
            const TItemXML* fs = BuscaDentro(h, "FsInfo");
            if (fs && fs->Atributo("time_of_first_point").strlen() > 0) {
                pm.con_fsinfo = LeeTiempo(fs->Atributo("time_of_first_point").c_str(), pm.fs_inicio);
                pm.fs_segundos = fs->Atributo("SecondsFromTimeOfFirstPoint").c_str();
            }
        } else if (EsTrackGx(h)) {
            LeeTrackGx(h, pm);
        } else if (EsNombre(h, "gx:MultiTrack") || EsNombre(h, "MultiTrack")) {
            for (int j = 0; j < h.Numero_Items(); ++j)
                if (h.Existe_Item(j) && EsTrackGx(h.Item(j))) LeeTrackGx(h.Item(j), pm);
        } else if (h.nom == "TimeStamp") {
            pm.con_tiempo = LeeTiempo(TextoUltimoHijo(h, "when").c_str(), pm.tiempo);
        }
    }

    if (pm.track) {
        TTrack& t = *pm.track;
        t.nombre_track = pm.nombre;
        if (pm.con_estilo && pm.estilo.color != -1) t.color = TColorIG(uint32_t(pm.estilo.color));
        if (pm.con_fsinfo) {
            VectorS<DString> segundos(16, 256);
            pm.fs_segundos.Separa_En_Palabras(" \r\n", segundos);
            for (int i = 0; i < segundos.Count() && i < t.NumPuntos(); ++i)
                t.PuntoMod(i)->tiempo = pm.fs_inicio + segundos[i]->atof();
        }
        t.RecalculateTodo();
        track_out = std::move(pm.track);
    } else if (pm.con_punto) {
        auto b = std::make_unique<TBaliza>(nullptr);
        b->punto.De_Doubles(pm.punto.lon, pm.punto.lat);
        b->punto.altitude = pm.punto.altitud;
        b->punto.Cambia_Sistema(0, -1);
        if (pm.con_tiempo) b->tiempo = pm.tiempo;
        b->SetSubString(TBaliza::kNombre, pm.nombre.c_str());
        if (pm.con_estilo && pm.estilo.icono.strlen() > 0) {
            if (estado.archivo_kmz.strlen() > 0) {
                DString simbolo(estado.archivo_kmz);
                simbolo << "!" << TStringNomFitx::DirCarac() << pm.estilo.icono;
                b->SetSimbolo(simbolo.c_str());
            } else {
                b->SetSimbolo(pm.estilo.icono.c_str());
            }
        }
        DString descripcion(pm.descripcion);
        Html_A_Texto(descripcion);
        b->SetSubString(TBaliza::kDescripcion, descripcion.c_str());
        if (Caracteres(descripcion) > kDescripcionEnEtiqueta) b->PonBit(TBaliza::kAtrDescripcion, false);
        baliza = std::move(b);
    }
    return true;
}

void GuardaEstilo(TDatosXMLGPS& estado, const TItemXML& nodo) {
    TStyleKML e;
    Lee_Estilo_KML(nodo, e);
    for (int i = 0; i < estado.estilos.Count(); ++i) {
        if (estado.estilos[i]->id == e.id) {
            *estado.estilos[i] = e;
            return;
        }
    }
    estado.estilos.Inserta(&e);
}

bool EsEsquema(std::string_view s, std::string_view esquema) {
    if (s.size() < esquema.size()) return false;
    for (size_t i = 0; i < esquema.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != esquema[i]) return false;
    return true;
}

// Whether the reference starts with a URL scheme ("name:"); a single letter is a drive, not a scheme.
bool TieneEsquema(std::string_view s) {
    size_t i = 0;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

bool EsWeb(std::string_view s) {
    return EsEsquema(s, "http://") || EsEsquema(s, "https://");
}

// The document a link names: web addresses as they are, other paths against the folder of the linking
// document (its address up to the last "/" for a web document). Empty for a scheme other than http(s).
std::string ResuelveEnlace(const std::string& base, std::string_view href) {
    if (EsWeb(href)) return std::string(href);
    if (TieneEsquema(href)) return std::string();
    if (EsWeb(base)) {
        const size_t inicio_ruta = base.find('/', base.find("://") + 3);
        if (!href.empty() && href.front() == '/')
            return (inicio_ruta == std::string::npos ? base : base.substr(0, inicio_ruta)) + std::string(href);
        const size_t ultima = base.rfind('/');
        if (inicio_ruta == std::string::npos || ultima < inicio_ruta) return base + "/" + std::string(href);
        return base.substr(0, ultima + 1) + std::string(href);
    }
    TStringNomFitx ruta(std::string(href).c_str());
    if (!base.empty() && !ruta.Path_Absoluto()) {
        TStringNomFitx carpeta = TStringNomFitx(base.c_str()).Obten_Carpeta();
        DString junto(carpeta.c_str());
        if (junto.strlen() > 0 && !TStringNomFitx::EsSeparador(junto.Ultimo_Caracter()))
            junto << TStringNomFitx::DirCarac();
        junto << std::string(href).c_str();
        ruta = junto.c_str();
    }
    ruta.Simplifica_Path_DirsDoblePuntos();
    return ruta.c_str();
}

bool LeeEnlaceRed(TDatosXMLGPS& estado, const TItemXML& enlace, TVectorElementosGPS& elementos, const char* nombre,
                  DString& mensaje, TMonitorProc* monitor) {
    const TItemXML* link = BuscaDentro(enlace, "Link");
    if (!link) link = BuscaDentro(enlace, "Url");
    const TItemXML* href = link ? BuscaDentro(*link, "href") : nullptr;
    if (!href) return true;
    const std::string_view texto = RecortaKmlDocuments(href->valor.c_str());
    if (texto.empty()) return true;
    const std::string base = estado.kml_cadena.empty() ? std::string() : estado.kml_cadena.back();
    const std::string destino = ResuelveEnlace(base, texto);
    if (destino.empty()) {
        mensaje = "NetworkLink not followed: only files and http(s) addresses are read: ";
        mensaje << std::string(texto).c_str();
        return false;
    }
    return Lee_Documento_KML(estado, TStringNomFitx(destino.c_str()), nombre, elementos, mensaje, monitor);
}

// Takes out and deletes the elements from the position on (a failed walk leaves nothing behind).
void QuitaDesde(TVectorElementosGPS& elementos, int desde) {
    while (elementos.Count() > desde) {
        TElementoGPS* e = elementos[elementos.Count() - 1];
        elementos.Extrae(elementos.Count() - 1);
        delete e;
    }
}

bool Camina(TDatosXMLGPS& estado, const TItemXML& contenedor, TVectorElementosGPS& elementos, const char* nombre,
            DString& mensaje, TMonitorProc* monitor) {
    auto lista = std::make_unique<TBalizas>();
    lista->SetNombre(TStringNomFitx(nombre ? nombre : ""));

    const int hijos = contenedor.Numero_Items();
    TMonitorProc* cuenta = hijos > kHijosConMonitor ? monitor : nullptr;
    if (cuenta) {
        cuenta->Start(hijos);
        DString texto(contenedor.nom);
        texto << "  " << (nombre ? nombre : "");
        cuenta->texto = texto;
    }
    for (int i = 0; i < hijos; ++i) {
        if (cuenta && !cuenta->Incre(1)) return false;
        if (!contenedor.Existe_Item(i)) continue;
        const TItemXML& h = contenedor.Item(i);
        if (h.de_atributo) continue;
        if (h.nom == "Style") {
            GuardaEstilo(estado, h);
        } else if (h.nom == "Placemark") {
            std::unique_ptr<TBaliza> baliza;
            std::unique_ptr<TTrack> track;
            if (!LeePlacemark(estado, h, baliza, track, mensaje)) return false;
            if (baliza) lista->Inserta(baliza.release(), -1, false);
            if (track) {
                track->PonFlag(TElementoGPS::kFlagNuevo, true);
                elementos.Inserta(track.release());
            }
        }
    }
    if (lista->Count() > 0) {
        lista->Recalcula_Extremos();
        lista->TeGuarde();
        lista->PonFlag(TElementoGPS::kFlagNuevo, true);
        // The waypoints are not regrouped into one storage block: the list keeps them one by one.
        elementos.Inserta(lista.release());
    }

    for (int i = 0; i < hijos; ++i) {
        if (!contenedor.Existe_Item(i)) continue;
        const TItemXML& h = contenedor.Item(i);
        if (h.de_atributo) continue;
        if (h.nom == "Folder" || h.nom == "Document") {
            const DString nombre_hijo = TextoUltimoHijo(h, "name");
            bool ok;
            if (monitor && elementos.Count() > kElementosSubmonitor) {
                TMonitorProcHijo hijo(monitor, 1);
                ok = Camina(estado, h, elementos, nombre_hijo.c_str(), mensaje, &hijo);
            } else {
                ok = Camina(estado, h, elementos, nombre_hijo.c_str(), mensaje, monitor);
            }
            if (!ok) return false;
        } else if (h.nom == "NetworkLink") {
            if (!LeeEnlaceRed(estado, h, elementos, nombre, mensaje, monitor)) return false;
        }
    }
    return true;
}

// ---- Writing ----

TItemXML* NuevoElemento(TItemXML& padre, const char* nombre) {
    TItemXML* n = padre.Nuevo_Item(nombre);
    n->atributo = false;
    return n;
}

void Texto(TItemXML& padre, const char* nombre, const char* valor) {
    padre.Anyade_Item(nombre, valor ? valor : "", false, -1, true);
}

// "lon,lat,alt" of a point of the working datum, in datum 0; "lon,lat" when its altitude is unknown.
void AnyadeTupla(std::string& salida, const TPuntoCoord& p) {
    TPuntoCoord q = p;
    q.Cambia_Sistema(-1, 0);
    DString t;
    t.SetPrecision_Floats(kDecimalesGrados);
    t << q.Longitud() << "," << q.Latitud();
    if (Altitud_Escribible(q.altitude)) t << "," << static_cast<long long>(q.altitude);
    salida.append(t.c_str(), size_t(t.strlen()));
}

DString TextoColor(uint32_t color) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", (color & 0x00FFFFFFu) | kAlfaOpaco);
    return DString(buf);
}

void PlacemarkBaliza(TItemXML& padre, const TBaliza& b) {
    TItemXML* pm = NuevoElemento(padre, "Placemark");
    Texto(*pm, "name", b.GetSubString(TBaliza::kNombre).c_str());
    Texto(*pm, "description", b.GetSubString(TBaliza::kDescripcion).c_str());
    TItemXML* punto = NuevoElemento(*pm, "Point");
    std::string tupla;
    AnyadeTupla(tupla, b.punto);
    Texto(*punto, "coordinates", tupla.c_str());
}

void PlacemarkLinea(TItemXML& padre, const char* nombre, const char* descripcion, uint32_t color,
                    const std::string& coordenadas) {
    TItemXML* pm = NuevoElemento(padre, "Placemark");
    Texto(*pm, "name", nombre);
    if (descripcion) Texto(*pm, "description", descripcion);
    TItemXML* estilo = NuevoElemento(*pm, "Style");
    TItemXML* linea = NuevoElemento(*estilo, "LineStyle");
    Texto(*linea, "color", TextoColor(color).c_str());
    TItemXML* ls = NuevoElemento(*pm, "LineString");
    Texto(*ls, "tessellate", "1");
    Texto(*ls, "coordinates", coordenadas.c_str());
}

void CarpetaBalizas(TItemXML& doc, const TBalizasBase& lista, const char* nombre) {
    TItemXML* carpeta = NuevoElemento(doc, "Folder");
    Texto(*carpeta, "name", nombre);
    for (int i = 0; i < lista.Count(); ++i)
        if (const TBaliza* b = lista.At(i)) PlacemarkBaliza(*carpeta, *b);
}

bool PlacemarkTrack(TItemXML& doc, const TTrack& track, TMonitorProc* monitor) {
    const int n = track.NumPuntos();
    std::string coordenadas;
    coordenadas.reserve(size_t(n) * kCaracteresPorPunto);
    TMonitorProc::Start(monitor, n);
    for (int i = 0; i < n; ++i) {
        AnyadeTupla(coordenadas, track.Punto(i)->punto);
        coordenadas.push_back(' ');
        TMonitorProc::Incre(monitor, 1);
    }
    if (TMonitorProc::HayStop(monitor)) return false;
    PlacemarkLinea(doc, track.Nombre().nom_fitx_sinext().c_str(), track.descripcion.c_str(), track.color.col,
                   coordenadas);
    return true;
}

void FolderRuta(TItemXML& doc, const TRuta& ruta) {
    CarpetaBalizas(doc, ruta, ruta.Nombre().nom_fitx_ext());
    std::string coordenadas;
    coordenadas.reserve(size_t(ruta.Count()) * kCaracteresPorPunto);
    for (int i = 0; i < ruta.Count(); ++i) {
        if (const TBaliza* b = ruta.At(i)) {
            AnyadeTupla(coordenadas, b->punto);
            coordenadas.push_back(' ');
        }
    }
    TColorIG color;
    ruta.ColorLinea(color);
    TItemXML* carpeta = &doc.Item(doc.Numero_Items() - 1);
    PlacemarkLinea(*carpeta, ruta.Nombre().nom_fitx_sinext().c_str(), nullptr, color.col, coordenadas);
}

} // namespace

// ---- Public operations ----

bool Lee_Coordenadas_KML(const char* texto, std::vector<TPuntoKML>& puntos, DString& mensaje) {
    std::string_view resto = texto ? texto : "";
    while (true) {
        const size_t a = resto.find_first_not_of(kSeparadoresTuplas);
        if (a == std::string_view::npos) return true;
        resto.remove_prefix(a);
        const size_t b = resto.find_first_of(kSeparadoresTuplas);
        std::string_view tupla = resto.substr(0, b);
        resto.remove_prefix(b == std::string_view::npos ? resto.size() : b);
        std::string_view partes[3];
        int n = 0;
        while (n < 3) {
            const size_t coma = tupla.find(',');
            partes[n++] = tupla.substr(0, coma);
            if (coma == std::string_view::npos) break;
            tupla.remove_prefix(coma + 1);
        }
        if (n < 2) {
            mensaje = kErrorCoordenadas;
            return false;
        }
        TPuntoKML k;
        k.lon = Grados(RecortaKmlDocuments(partes[0]));
        k.lat = Grados(RecortaKmlDocuments(partes[1]));
        k.altitud = n == 3 ? Altitud(partes[2]) : 0.0f;
        k.con_altitud = n == 3;
        puntos.push_back(k);
    }
}

void Lee_Estilo_KML(const TItemXML& nodo, TStyleKML& estilo) {
    estilo = TStyleKML();
    for (int i = 0; i < nodo.Numero_Items(); ++i) {
        if (!nodo.Existe_Item(i)) continue;
        const TItemXML& h = nodo.Item(i);
        if (h.nom == "id") {
            estilo.id = h.valor;
        } else if (EsNombre(h, "LineStyle")) {
            for (int j = 0; j < h.Numero_Items(); ++j) {
                if (!h.Existe_Item(j)) continue;
                const TItemXML& l = h.Item(j);
                if (EsNombre(l, "color")) {
                    estilo.color = LeeColor(l.valor.c_str());
                } else if (EsNombre(l, "width")) {
                    const double w = l.valor.atof();
                    estilo.ancho = std::isfinite(w) && std::fabs(w) < 1e9 ? int32_t(w) : -1;
                }
            }
        } else if (EsNombre(h, "IconStyle")) {
            // The icon's own text (KML 2.0), else the address of its href child.
            if (const TItemXML* icono = BuscaDentro(h, "Icon")) {
                const std::string_view propio = RecortaKmlDocuments(icono->valor.c_str());
                if (!propio.empty()) {
                    estilo.icono = std::string(propio).c_str();
                } else if (const TItemXML* href = BuscaDentro(*icono, "href")) {
                    estilo.icono = std::string(RecortaKmlDocuments(href->valor.c_str())).c_str();
                }
            }
        }
    }
}

const TStyleKML* Busca_Estilo_KML(const TDatosXMLGPS& estado, const char* referencia) {
    if (referencia == nullptr || referencia[0] != '#') return nullptr;
    for (int i = 0; i < estado.estilos.Count(); ++i)
        if (estado.estilos[i]->id == referencia + 1) return estado.estilos[i];
    return nullptr;
}

bool Lee_Contenedor_KML(TDatosXMLGPS& estado, const TItemXML& contenedor, TVectorElementosGPS& elementos,
                        const char* nombre, DString& mensaje, TMonitorProc* monitor) {
    const int antes = elementos.Count();
    if (Camina(estado, contenedor, elementos, nombre, mensaje, monitor)) return true;
    QuitaDesde(elementos, antes);
    return false;
}

bool Lee_Documento_KML(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const char* nombre,
                       TVectorElementosGPS& elementos, DString& mensaje, TMonitorProc* monitor) {
    const std::string clave = fichero.c_str();
    for (const std::string& abierto : estado.kml_cadena) {
        if (abierto == clave) {
            mensaje = "NetworkLink loop: the document links back to itself: ";
            mensaje << fichero.c_str();
            return false;
        }
    }
    if (int(estado.kml_cadena.size()) >= kEnlacesKmlMax) {
        mensaje = "NetworkLinks nested too deep: ";
        mensaje << fichero.c_str();
        return false;
    }
    // A linked document read already has given its elements; the outermost one is always read.
    if (!estado.kml_cadena.empty() && estado.kml_leidos.count(clave) != 0) return true;
    // Only ordinary files (or members of one): a device or pipe would never end.
    const DString contenedor = clave.find('!') != std::string::npos ? fichero.MainFile() : DString(fichero.c_str());
    if (!EsWeb(clave) && !orvan_platform::IsRegularFile(contenedor.c_str())) {
        mensaje = "Cannot open file: ";
        mensaje << fichero.c_str();
        return false;
    }
    if (!EsWeb(clave) && clave.find('!') == std::string::npos &&
        orvan_platform::FileSizeOf(fichero.c_str()) > TDatosXMLGPS::kTamanoMaximo) {
        mensaje = "File too large to read: ";
        mensaje << fichero.c_str();
        return false;
    }
    TParserXML parser;
    parser.codepage = kCodepageUTF8;
    parser.monitor = monitor;
    TItemXML raiz("kml");
    if (!parser.Lee_Fichero(fichero, raiz, &mensaje, monitor)) {
        if (mensaje.strlen() == 0) {
            mensaje = "Cannot read file: ";
            mensaje << fichero.c_str();
        }
        return false;
    }
    estado.kml_leidos.insert(clave);
    estado.kml_cadena.push_back(clave);
    const bool ok = Lee_Contenedor_KML(estado, raiz, elementos, nombre, mensaje, monitor);
    estado.kml_cadena.pop_back();
    return ok;
}

bool Guarda_KML(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const TVectorElementosGPS& elementos,
                DString& mensaje, TMonitorProc* monitor) {
    TItemXML raiz("kml");
    raiz.atributo = false;
    TItemXML* doc = NuevoElemento(raiz, "Document");
    Texto(*doc, "name", fichero.nom_fitx_ext());
    for (int i = 0; i < elementos.Count(); ++i) {
        TElementoGPS* e = elementos[i];
        if (e == nullptr) continue;
        switch (e->Tipo_Obj()) {
        case OBJ_LISTA_BALIZAS:
            if (auto* lista = dynamic_cast<const TBalizasBase*>(e))
                CarpetaBalizas(*doc, *lista, e->Nombre().nom_fitx_ext());
            break;
        case OBJ_TRACK:
            if (auto* track = dynamic_cast<const TTrack*>(e)) {
                if (!PlacemarkTrack(*doc, *track, monitor)) return false;
            }
            break;
        case OBJ_RUTA:
            if (auto* ruta = dynamic_cast<const TRuta*>(e)) FolderRuta(*doc, *ruta);
            break;
        default:
            break;
        }
    }
    (void)estado;
    TParserXML writer;
    return writer.Guarda_Fichero(fichero, raiz, &mensaje);
}
