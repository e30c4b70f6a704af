// The common loading and saving of the XML exchange documents (see xml_documents.h), the GPX and TCX
// element rules of the streaming reading (tracks_hooks.cpp registers these documents as the data set's
// and the waypoint files' exchange formats).
//
// How a GPX, TCX or CRS file becomes elements: the XML reader calls Abre_Elemento with every element
// name as soon as it is read; the answer is the handle of the element's object (0: none, the element
// stays in the reader's tree). Attributes and completed children of an element with an object go to
// Hijo_Elemento and are dropped; a completed element with an object under one without goes to
// Cierra_Elemento. So a trkpt's lat/lon and ele reach the point while the file is read, and no point
// of a large track is ever held as XML.
//
//   GPX element   object                      TCX element         object
//   wpt           new waypoint of the list    Activity, Course    new track
//   trk           new track                   Lap                 the track (a new segment follows)
//   trkseg        the track                   Track               the parent's object
//   trkpt         new point of the track      Trackpoint          new point of the track
//   rte           new route                   CoursePoint         the pending course point
//   rtept         new point of the route
#include "tracks/xml_documents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_name.h"
#include "base/buffered_file.h"
#include "base/program_language.h"
#include "base/string_format.h"
#include "base/xml.h"
#include "base/zip_utils.h"
#include "graphics/color.h"
#include "model/elements/attachments.h"
#include "model/elements/element_set.h"
#include "model/interfaces/exchange_points.h"
#include "model/dataset/folder_managers.h"
#include "model/elements/gpx_extensions.h"
#include "platform/dir_listing.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/gpx_documents.h"
#include "tracks/kml_documents.h"
#include "tracks/route.h"
#include "tracks/tcx_documents.h"
#include "tracks/tracks.h"
#include "waypoints/garmin_symbols.h"
#include "waypoints/waypoints.h"

namespace {

constexpr const char* kSinDatos = "@Orvandal could not read any usefull data from ";
constexpr const char* kKmlNoEncontrado = "kml file not found";
constexpr const char* kAvisoFueraDelMundo = "@%d points outside the world (latitude beyond 90 or longitude beyond "
                                            "180 degrees, or not a number) were skipped";
constexpr double kLatitudMaximaMundo = 90.0;
constexpr double kLongitudMaximaMundo = 180.0;
constexpr const char* kMiembroKmz = "doc.kml";
constexpr int kTextoNoEmpaquetado = 51; // "DezorOZI": the archive could not be written
constexpr int kMarcasMaximas = 1000;    // a track with more marked points than this loses the marks
constexpr int32_t kTrozo = 65536;       // bytes read at a time by Busca_Textos_Fichero
// Once a track of a file has this many points, room for the rest is reserved from the bytes they took.
constexpr int kPuntosMuestraReserva = 4096;
// The shortest point element, `<trkpt lat="0" lon="0"/>`, bounds the reservation from above.
constexpr int64_t kBytesMinimosPuntoXmlDocuments = 24;

bool Nombre(const TItemXML& n, const char* nombre) {
    return std::strcmp(n.nom.c_str(), nombre) == 0;
}

double Numero(const char* texto) {
    return texto ? std::strtod(texto, nullptr) : 0.0;
}

// An elevation word: one that is no finite number (INF, NaN, beyond a float) is no elevation, and the
// point keeps its place without one.
float Elevacion(const char* texto) {
    const float e = float(Numero(texto));
    return std::isfinite(e) ? e : kAltitudNula;
}

// Seconds since 1970 UTC of an ISO 8601 text "YYYY-MM-DDThh:mm[:ss[.fff]][Z|+hh[:mm]|-hh[:mm]]"; 0 (no
// time) when it cannot be read or lies before 1970.
double Tiempo_ISO(const char* t) {
    if (t == nullptr) return 0.0;
    while (*t == ' ' || *t == '\n' || *t == '\r' || *t == '\t')
        ++t;
    int a = 0, mo = 0, d = 0, h = 0, mi = 0, n = 0;
    if (std::sscanf(t, "%4d-%2d-%2dT%2d:%2d%n", &a, &mo, &d, &h, &mi, &n) != 5 || n == 0) return 0.0;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || a < 1) return 0.0;
    const char* p = t + n;
    double s = 0.0;
    if (*p == ':') {
        char* fin = nullptr;
        s = std::strtod(p + 1, &fin);
        if (fin == p + 1 || !(s >= 0.0) || s >= 61.0) return 0.0;
        p = fin;
    }
    double desfase = 0.0;
    if (*p == '+' || *p == '-') {
        int hh = 0, mm = 0;
        if (std::sscanf(p + 1, "%2d:%2d", &hh, &mm) < 1 && std::sscanf(p + 1, "%2d%2d", &hh, &mm) < 1) return 0.0;
        desfase = (hh * 3600.0 + mm * 60.0) * (*p == '-' ? -1.0 : 1.0);
    }
    const double r = SegundosDesde1970(a, mo, d, h, mi, s) - desfase;
    return r > 0.0 ? r : 0.0;
}

// The first attribute or element named "href" in the subtree below the node.
const TItemXML* Href(const TItemXML& n) {
    for (int i = 0; i < n.Numero_Items(); ++i) {
        const TItemXML& h = n.Item(i);
        if (Nombre(h, "href")) return &h;
        if (const TItemXML* d = Href(h)) return d;
    }
    return nullptr;
}

// A latitude or longitude word of a GPX or TCX coordinate; fuera is set for one outside the world (beyond
// 90 or 180 degrees, or no finite number), which the word could not hold truly.
int32_t Palabra_Coordenada(const char* texto, double limite, bool& fuera) {
    const double grados = Numero(texto);
    if (!(std::fabs(grados) <= limite)) fuera = true;
    return Grados_a_Unidades(grados);
}

// The waypoint rules: a child of wpt, rtept (or a KML placemark) given to the waypoint; fuera as for
// Palabra_Coordenada. Answers false for a child that is an extension element (kept by the caller).
bool Regla_Baliza(TBaliza& b, const TItemXML& n, bool& fuera) {
    const char* v = n.valor.c_str();
    if (Nombre(n, "name")) {
        b.SetSubString(TBaliza::kNombre, v);
    } else if (Nombre(n, "cmt") || Nombre(n, "desc")) {
        b.SetSubString(TBaliza::kDescripcion, v);
    } else if (Nombre(n, "lat")) {
        b.punto.lat = Palabra_Coordenada(v, kLatitudMaximaMundo, fuera);
    } else if (Nombre(n, "lon")) {
        b.punto.lon = Palabra_Coordenada(v, kLongitudMaximaMundo, fuera);
    } else if (Nombre(n, "time")) {
        b.tiempo = Tiempo_ISO(v);
    } else if (Nombre(n, "ele")) {
        b.punto.altitude = Elevacion(v);
    } else if (Nombre(n, "sym")) {
        b.SetSimbolo(GarminSymbolTable::NameByGpxName(v).c_str());
    } else if (Nombre(n, "link")) {
        if (const TItemXML* h = Href(n)) b.SetLink(h->valor.c_str());
    } else if (Nombre(n, "url")) {
        b.SetLink(v);
    } else if (Nombre(n, "Point")) {
        // "lon,lat[,alt]"
        if (n.Numero_Items() > 0 && Nombre(n.Item(0), "coordinates")) {
            double c[3] = {0, 0, 0};
            int k = 0;
            const char* p = n.Item(0).valor.c_str();
            while (k < 3 && *p) {
                char* fin = nullptr;
                c[k] = std::strtod(p, &fin);
                if (fin == p) break;
                ++k;
                p = fin;
                while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')
                    ++p;
                if (*p != ',') break;
                ++p;
            }
            if (k >= 2) {
                b.punto.lon = Grados_a_Unidades(c[0]);
                b.punto.lat = Grados_a_Unidades(c[1]);
            }
            if (k == 3) b.punto.altitude = float(c[2]);
        }
    } else if (!n.de_atributo && std::strchr(n.nom.c_str(), ':') != nullptr) {
        return false;
    }
    return true;
}

// Removes the marks of a track's points when more than kMarcasMaximas or every point carries one:
// files that give every point a symbol or comment do not mean them as marks.
void Quita_Marcas_Masivas(TTrack& t) {
    int marcadas = 0;
    for (int i = 0; i < t.NumPuntos(); ++i)
        if (t.Punto(i)->baliza) ++marcadas;
    if (marcadas == 0 || (marcadas <= kMarcasMaximas && marcadas < t.NumPuntos())) return;
    for (int i = 0; i < t.NumPuntos(); ++i)
        if (t.PuntoMod(i)->baliza) t.PuntoMod(i)->Elimina_Baliza();
}

bool Sin_Recalculo(const char* opciones) {
    return opciones != nullptr && std::strstr(opciones, TTrack::kSinRecalculo) != nullptr;
}

} // namespace

// ---- The loading context ----------------------------------------------------------------------------

TElementosGPSLoading::TElementosGPSLoading(TDatosXMLGPS& estado, int formato, TVectorElementosGPS& elementos,
                                           const char* opciones)
    : formato(formato), elementos(elementos), opciones(opciones), pendiente(std::make_unique<TGarminCoursePoint>()),
      estado_(estado) {}

TElementosGPSLoading::~TElementosGPSLoading() = default;

void TElementosGPSLoading::Instala(TParserXML& parser) {
    parser.contexto = this;
    parser.inicio_elemento = Abre_Elemento;
    parser.elemento_completo = Hijo_Elemento;
    parser.libera_elemento = Cierra_Elemento;
}

TElementoGPS* TElementosGPSLoading::Objeto(int32_t handle) const {
    const int32_t i = handle - kPrimerHandle;
    return i >= 0 && size_t(i) < objetos_.size() ? objetos_[size_t(i)] : nullptr;
}

int32_t TElementosGPSLoading::NuevoHandle(TElementoGPS* e) {
    elementos.Inserta(e);
    objetos_.push_back(e);
    return kPrimerHandle + int32_t(objetos_.size()) - 1;
}

int32_t TElementosGPSLoading::NuevoPuntoTrack(TTrack& track) {
    TPuntVol p;
    if (nuevo_tramo) {
        // The new piece starts here with its own style; the line breaks after the last point read, whose
        // link flag speaks of the link to the next point.
        p.Crea_Datos_Tramo()->color = int32_t(TColoresIG::Siguiente_Color_Predeterminado_NoW().col);
        if (TPuntVol* anterior = track.PuntoMod(track.NumPuntos() - 1)) anterior->Pon_Flag(kPuntoEnlazado, false);
        nuevo_tramo = false;
    }
    track.Anyade_Punto(p, -1);
    track_punto_ = &track;
    return kHandlePunto;
}

// The points still to come, at the density of those read so far, reserved at once: appending a long
// track then moves no point records. In a file holding more than this track, the room reserved covers
// the other elements' bytes as well: at most the points the whole file could hold.
void TElementosGPSLoading::Reserva_Resto(TTrack& track, int32_t fin) {
    const int64_t tam = estado_.tam_fichero;
    if (!con_rangos_ || fin <= 0 || tam <= int64_t(fin)) return;
    const int64_t n = track.NumPuntos();
    const int64_t resto = (tam - int64_t(fin)) * n / int64_t(fin);
    track.Reserva_Puntos(n + std::min(resto + resto / 16, tam / kBytesMinimosPuntoXmlDocuments));
}

int32_t TElementosGPSLoading::Abre_Elemento(void* contexto, int32_t padre, TItemXML* nodo) {
    auto& c = *static_cast<TElementosGPSLoading*>(contexto);
    if (nodo == nullptr || nodo->declaracion) return 0;
    // What lies inside a waypoint's extension elements is theirs.
    if (padre == kHandleExtensiones) return 0;
    if (padre == kHandleBaliza) return Nombre(*nodo, "extensions") ? kHandleExtensiones : 0;
    return c.formato == kFormatoTCX ? c.AbreTCX(padre, *nodo) : c.AbreGPX(padre, *nodo);
}

int32_t TElementosGPSLoading::AbreGPX(int32_t padre, const TItemXML& nodo) {
    TElementoGPS* objeto = Objeto(padre);
    auto* track = objeto && objeto->Tipo_Obj() == OBJ_TRACK ? static_cast<TTrack*>(objeto) : nullptr;
    if (Nombre(nodo, "wpt")) {
        if (balizas == nullptr) {
            balizas = new TBalizas(nullptr, 0);
            elementos.Inserta(balizas);
        }
        baliza_ = new TBaliza(balizas);
        balizas->Inserta(baliza_, -1, false);
        extensiones_.clear();
        return kHandleBaliza;
    }
    if (Nombre(nodo, "trk")) return NuevoHandle(new TTrack(nullptr));
    if (Nombre(nodo, "trkseg")) {
        if (track == nullptr) return 0;
        nuevo_tramo = track->NumPuntos() > 0;
        return padre;
    }
    if (Nombre(nodo, "rte")) return NuevoHandle(new TRuta(nullptr));
    if (Nombre(nodo, "trkpt")) return track ? NuevoPuntoTrack(*track) : 0;
    if (Nombre(nodo, "rtept")) {
        if (objeto == nullptr || objeto->Tipo_Obj() != OBJ_RUTA) return 0;
        auto* ruta = static_cast<TRuta*>(objeto);
        baliza_ = new TBaliza(ruta);
        ruta->Inserta(baliza_, -1, true);
        extensiones_.clear();
        return kHandleBaliza;
    }
    return 0;
}

int32_t TElementosGPSLoading::AbreTCX(int32_t padre, const TItemXML& nodo) {
    TElementoGPS* objeto = Objeto(padre);
    auto* track = objeto && objeto->Tipo_Obj() == OBJ_TRACK ? static_cast<TTrack*>(objeto) : nullptr;
    if (Nombre(nodo, "Activity") || Nombre(nodo, "Course")) return NuevoHandle(new TTrack(nullptr));
    if (Nombre(nodo, "Lap")) {
        if (track == nullptr) return 0;
        nuevo_tramo = track->NumPuntos() > 0;
        return padre;
    }
    if (Nombre(nodo, "Track")) return objeto ? padre : 0;
    if (Nombre(nodo, "Trackpoint")) return track ? NuevoPuntoTrack(*track) : 0;
    if (Nombre(nodo, "CoursePoint")) {
        if (track == nullptr) return 0;
        track_punto_ = nullptr;
        pendiente->Vuelca();
        pendiente->track = track;
        return kHandleCurso;
    }
    return 0;
}

void TElementosGPSLoading::Hijo_Elemento(void* contexto, int32_t objeto, TItemXML* nodo, bool* mantener, int32_t inicio,
                                         int32_t fin) {
    auto& c = *static_cast<TElementosGPSLoading*>(contexto);
    if (nodo == nullptr) return;
    switch (objeto) {
    case kHandlePunto:
        c.HijoPunto(*nodo);
        return;
    case kHandleBaliza:
        c.HijoBaliza(nodo, mantener, inicio, fin);
        return;
    case kHandleExtensiones:
        if (!nodo->de_atributo && !nodo->nom.IsEmpty()) {
            *mantener = false;
            c.extensiones_.push_back({std::unique_ptr<TItemXML>(nodo), inicio, fin});
        }
        return;
    case kHandleCurso:
        c.HijoCurso(*nodo);
        return;
    default:
        break;
    }
    TElementoGPS* e = c.Objeto(objeto);
    if (e == nullptr) return;
    if (e->Tipo_Obj() == OBJ_TRACK) {
        if (Nombre(*nodo, "trkpt") || Nombre(*nodo, "Trackpoint")) {
            TTrack* t = c.track_punto_;
            if (c.fuera_del_mundo_ && t != nullptr && t->NumPuntos() > 0)
                t->PuntoMod(t->NumPuntos() - 1)->punto.lat = kLatitudNoRellenada;
            if (c.formato == kFormatoTCX && !c.con_posicion_ && !c.fuera_del_mundo_ && t != nullptr &&
                t->NumPuntos() > 0) {
                // A segment that was to start at the dropped point starts at the next one.
                if (t->Punto(t->NumPuntos() - 1)->tramo) c.nuevo_tramo = true;
                t->Borra_Punto(t->NumPuntos() - 1, false, false);
            }
            c.fuera_del_mundo_ = false;
            c.con_posicion_ = false;
            c.track_punto_ = nullptr;
            if (t != nullptr && t->NumPuntos() == kPuntosMuestraReserva) c.Reserva_Resto(*t, fin);
        }
        // The track's own children count in GPX documents only.
        if (c.formato == kFormatoGPX) static_cast<TTrack*>(e)->Lee_Elemento_XML(nodo->nom.c_str(), nodo, false);
    } else if (e->Tipo_Obj() == OBJ_RUTA) {
        if (Nombre(*nodo, "rtept")) {
            c.CierraBaliza();
        } else if (Nombre(*nodo, "name") && e->Nombre().strlen() == 0 && !nodo->valor.IsEmpty()) {
            e->SetNombre(TStringNomFitx(nodo->valor.c_str()));
        }
    }
}

void TElementosGPSLoading::HijoPunto(TItemXML& n) {
    TPuntVol* p = track_punto_ ? track_punto_->PuntoMod(track_punto_->NumPuntos() - 1) : nullptr;
    if (p == nullptr) return;
    const char* v = n.valor.c_str();
    if (formato == kFormatoTCX) {
        if (Nombre(n, "Time")) {
            p->tiempo = Tiempo_ISO(v);
            p->Pon_Flag(kPuntoTiempoMedido, true);
        } else if (Nombre(n, "Position")) {
            con_posicion_ = true;
            for (int i = 0; i < n.Numero_Items(); ++i) {
                const TItemXML& h = n.Item(i);
                if (Nombre(h, "LongitudeDegrees"))
                    p->punto.lon = Palabra_Coordenada(h.valor.c_str(), kLongitudMaximaMundo, fuera_del_mundo_);
                if (Nombre(h, "LatitudeDegrees"))
                    p->punto.lat = Palabra_Coordenada(h.valor.c_str(), kLatitudMaximaMundo, fuera_del_mundo_);
            }
        } else if (Nombre(n, "AltitudeMeters")) {
            p->punto.altitude = Elevacion(v);
        } else if (Nombre(n, "DistanceMeters")) {
            p->distancia = float(Numero(v));
        }
        return;
    }
    if (Nombre(n, "lat")) {
        p->punto.lat = Palabra_Coordenada(v, kLatitudMaximaMundo, fuera_del_mundo_);
    } else if (Nombre(n, "lon")) {
        p->punto.lon = Palabra_Coordenada(v, kLongitudMaximaMundo, fuera_del_mundo_);
    } else if (Nombre(n, "ele")) {
        p->punto.altitude = Elevacion(v);
    } else if (Nombre(n, "time")) {
        p->tiempo = Tiempo_ISO(v);
        p->Pon_Flag(kPuntoTiempoMedido, true);
    } else if (Nombre(n, "sat")) {
        const long s = std::strtol(v, nullptr, 10);
        p->satelites = int8_t(std::clamp(s, -1L, 127L));
    } else if ((Nombre(n, "cmt") || Nombre(n, "sym")) && !n.valor.IsEmpty()) {
        TRkBaliza* b = p->Crea_Baliza(track_punto_);
        if (b == nullptr) return;
        if (Nombre(n, "sym"))
            b->SetSimbolo(v);
        else
            b->SetSubString(TBaliza::kNombre, v);
    }
}

void TElementosGPSLoading::HijoBaliza(TItemXML* n, bool* mantener, int32_t inicio, int32_t fin) {
    if (baliza_ == nullptr) return;
    if (Nombre(*n, "extensions")) return; // its elements came one by one
    if (!Regla_Baliza(*baliza_, *n, fuera_del_mundo_)) {
        // A prefixed element straight in the waypoint (GPX 1.0 files): an extension too.
        *mantener = false;
        extensiones_.push_back({std::unique_ptr<TItemXML>(n), inicio, fin});
    }
}

void TElementosGPSLoading::HijoCurso(const TItemXML& n) {
    if (Nombre(n, "Time")) {
        const double t = Tiempo_ISO(n.valor.c_str());
        const TTrack* track = pendiente->track;
        pendiente->indice = -1;
        if (track != nullptr && t > 0.0) {
            const int i = track->Indice_Por_Tiempo(t, false);
            // Only a point at that very time.
            if (i >= 0 && i < track->NumPuntos() && std::fabs(track->Punto(i)->tiempo - t) < 0.001)
                pendiente->indice = i;
        }
    } else if (Nombre(n, "Name")) {
        pendiente->nombre = n.valor;
    } else if (Nombre(n, "PointType")) {
        pendiente->tipo = CoursePointTypeIndex(n.valor.c_str());
    }
}

void TElementosGPSLoading::CierraBaliza() {
    TBaliza* b = baliza_;
    baliza_ = nullptr;
    if (b != nullptr && fuera_del_mundo_) b->punto.lat = kLatitudNoRellenada;
    fuera_del_mundo_ = false;
    if (b == nullptr || extensiones_.empty()) {
        extensiones_.clear();
        return;
    }
    if (b->CreateContenedor(nullptr) && b->GetContenedor(0) != nullptr) {
        TContenedor& c = *b->GetContenedor(0);
        for (const TExtensionPendiente& e : extensiones_) {
            DString icono;
            const bool rango = con_rangos_ && e.inicio > 0 && e.fin > e.inicio;
            c.Anyade_Extension(*e.nodo, rango ? e.inicio : -1, rango ? e.fin : -1, icono);
            if (rango) {
                TExtensionGPXcont* r = c.Extension(c.Numero_Extensiones() - 1);
                r->tam_fichero = estado_.tam_fichero;
                r->hora_fichero = estado_.hora_fichero;
            }
            if (!icono.IsEmpty()) b->SetSimbolo(icono.c_str());
        }
        c.PonFlag(TElementoGPS::kFlagModificado, false);
    }
    extensiones_.clear();
}

void TElementosGPSLoading::CierraTrack(TTrack& t) {
    t.Cambia_Datum_Puntos(0, -1, false);
    t.recalcular = 1;
    pendiente->Vuelca();
    Quita_Marcas_Masivas(t);
    if (!Sin_Recalculo(opciones)) t.Recalculate(true, true, true, estado_.opciones.monitor);
}

void TElementosGPSLoading::Cierra_Elemento(void* contexto, int32_t objeto) {
    auto& c = *static_cast<TElementosGPSLoading*>(contexto);
    switch (objeto) {
    case kHandlePunto:
        c.track_punto_ = nullptr;
        return;
    case kHandleBaliza:
        if (c.baliza_ != nullptr) c.baliza_->Cambia_Datums_Todo(0, -1);
        c.CierraBaliza();
        return;
    case kHandleCurso:
        c.pendiente->Vuelca();
        return;
    default:
        break;
    }
    TElementoGPS* e = c.Objeto(objeto);
    if (e == nullptr) return;
    if (e->Tipo_Obj() == OBJ_TRACK) {
        c.track_punto_ = nullptr;
        c.CierraTrack(*static_cast<TTrack*>(e));
    } else if (e->Tipo_Obj() == OBJ_RUTA) {
        c.CierraBaliza();
        e->Cambia_Datums_Todo(0, -1);
    }
}

// ---- Reading ----------------------------------------------------------------------------------------

// Reads a GPX, TCX or CRS document (from the file, or else from the text) through the context's
// callbacks; false with the reader's message, the result list then as it was.
bool Lee_Documento_XML_GPS(TElementosGPSLoading& c, const TStringNomFitx* fichero, const char* texto, DString& mensaje,
                           TMonitorProc* monitor) {
    TDatosXMLGPS& estado = c.estado_;
    c.Instala(estado.opciones);
    estado.opciones.monitor = monitor;
    const int antes = c.elementos.Count();
    TItemXML raiz("gpx");
    bool ok;
    if (fichero != nullptr) {
        c.con_rangos_ = orvan_platform::FileStamp(fichero->c_str(), estado.tam_fichero, estado.hora_fichero);
        ok = estado.opciones.Lee_Fichero(*fichero, raiz, &mensaje, monitor);
    } else {
        estado.tam_fichero = estado.hora_fichero = -1;
        ok = estado.opciones.Lee_String(texto, raiz, &mensaje, monitor);
    }
    estado.opciones.contexto = nullptr;
    estado.opciones.inicio_elemento = nullptr;
    estado.opciones.elemento_completo = nullptr;
    estado.opciones.libera_elemento = nullptr;
    if (!ok) {
        // Nothing half read stays.
        while (c.elementos.Count() > antes)
            c.elementos.Elimina(c.elementos.Count() - 1);
        c.balizas = nullptr;
        if (mensaje.IsEmpty()) mensaje = "The XML document is damaged";
        return false;
    }
    if (c.balizas != nullptr) c.balizas->Post_Carga(c.elementos.Count() > 1 ? 1 : 0);
    estado.formato = c.formato == kFormatoTCX ? "tcx" : "gpx";
    for (int i = antes; i < c.elementos.Count(); ++i) {
        TElementoGPS* e = c.elementos[i];
        if (e->Tipo_Obj() == OBJ_LISTA_BALIZAS) estado.balizas += static_cast<TBalizas*>(e)->Count();
        if (e->Tipo_Obj() == OBJ_RUTA) ++estado.rutas;
        if (e->Tipo_Obj() == OBJ_TRACK) {
            ++estado.tracks;
            estado.puntos += static_cast<TTrack*>(e)->NumPuntos();
        }
        e->PonFlag(TElementoGPS::kFlagModificado, false);
    }
    return true;
}

namespace {

// A point the world holds: set (NaN and infinite coordinates leave it unset), latitude within 90 degrees
// and longitude within 180 either way, a finite altitude. A point word holds longitudes up to 360 degrees
// (a KML -244.2 stays -244.2), which no writer of these formats gives back: the word is compared with
// 180 degrees' word, as a longitude of exactly 180 reads one unit high.
bool En_Mundo(const TPuntoCoord& p) {
    const int32_t palabra_180 = Grados_a_Unidades(kLongitudMaximaMundo);
    return p.Rellenado() && std::fabs(p.Latitud()) <= kLatitudMaximaMundo && p.lon >= -palabra_180 &&
           p.lon <= palabra_180 && std::isfinite(p.altitude);
}

// Drops the points outside the world from the elements read since antes (readers take the numbers as the
// file gives them), and adds one warning that counts them to the message; the rest of the file stays.
void Quita_Puntos_Fuera(TVectorElementosGPS& elementos, int antes, DString& mensaje) {
    int quitados = 0;
    for (int i = antes; i < elementos.Count(); ++i) {
        TElementoGPS* e = elementos[i];
        if (e->Tipo_Obj() == OBJ_TRACK) {
            auto* t = static_cast<TTrack*>(e);
            for (int j = t->NumPuntos() - 1; j >= 0; --j) {
                if (En_Mundo(t->Punto(j)->punto)) continue;
                t->Borra_Punto(j, false, false);
                ++quitados;
            }
        } else if (e->Tipo_Obj() == OBJ_LISTA_BALIZAS || e->Tipo_Obj() == OBJ_RUTA) {
            auto* l = static_cast<TBalizasBase*>(e);
            for (int j = l->Count() - 1; j >= 0; --j) {
                const TBaliza* b = l->At(j);
                if (b == nullptr || En_Mundo(b->punto)) continue;
                l->Elimina_SubObjeto(j);
                ++quitados;
            }
        }
        if (quitados > 0) e->PonFlag(TElementoGPS::kFlagModificado, false);
    }
    if (quitados == 0) return;
    DString aviso;
    aviso.Dsprintf(kAvisoFueraDelMundo, quitados);
    if (!mensaje.IsEmpty()) mensaje << "\r\n";
    mensaje << aviso;
}

} // namespace

bool Lee_Texto_XML_GPS(TDatosXMLGPS& estado, const char* texto, int formato, TVectorElementosGPS& elementos,
                       DString& mensaje, const char* opciones) {
    TElementosGPSLoading c(estado, formato == kFormatoTCX ? kFormatoTCX : kFormatoGPX, elementos, opciones);
    const int antes = elementos.Count();
    if (!Lee_Documento_XML_GPS(c, nullptr, texto ? texto : "", mensaje, nullptr)) return false;
    Quita_Puntos_Fuera(elementos, antes, mensaje);
    if (elementos.Count() == antes) {
        mensaje = kSinDatos;
        mensaje << "memory";
        return true;
    }
    if (estado.post_proceso) Fusiona_Elementos_Leidos(estado, elementos);
    return true;
}

namespace {

// The member of a KMZ archive to read: the last "kml" member in listing order that is not a
// "__MACOSX" copy; empty when none.
DString Miembro_KML(const TStringNomFitx& archivo) {
    VectorS<DString> nombres(16, 64);
    DString elegido;
    if (!Lista_Zip(archivo, nombres) || nombres.Count() > TDatosXMLGPS::kMiembrosKmzMax) return elegido;
    for (int i = 0; i < nombres.Count(); ++i) {
        const char* n = nombres[i]->c_str();
        if (TStringNomFitx(n).es_extension("KML") && std::strstr(n, "__MACOSX") == nullptr) elegido = n;
    }
    return elegido;
}

} // namespace

bool Lee_Fichero_XML_GPS(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const char* contenedor,
                         TVectorElementosGPS& elementos, DString& mensaje, TMonitorProc* monitor, const char* extension,
                         const char* opciones) {
    TStringNomFitx prueba = fichero;
    if (extension != nullptr && extension[0] != 0) {
        DString t(fichero.c_str());
        t << "." << extension;
        prueba = TStringNomFitx(t.c_str());
    }
    if (prueba.es_extension("KMZ")) {
        estado.archivo_kmz = fichero.c_str();
        const DString miembro = Miembro_KML(fichero);
        if (miembro.IsEmpty()) {
            mensaje = kKmlNoEncontrado;
            return false;
        }
        // The document is unpacked under the bounds of every archive: a small file that would unpack to
        // gigabytes is refused before it is read.
        if (!Miembro_Zip_Dentro_Limites(fichero, miembro.c_str(), mensaje)) return false;
        // The member is reached as "archive!/member".
        DString ruta(fichero.c_str());
        ruta << "!/" << miembro.c_str();
        return Lee_Fichero_XML_GPS(estado, TStringNomFitx(ruta.c_str()), contenedor, elementos, mensaje, monitor);
    }
    if (prueba.es_extension("KML")) {
        estado.opciones.contexto = nullptr;
        estado.opciones.inicio_elemento = nullptr;
        estado.opciones.elemento_completo = nullptr;
        estado.opciones.libera_elemento = nullptr;
        TItemXML raiz("gpx");
        if (!estado.opciones.Lee_Fichero(fichero, raiz, &mensaje, monitor)) {
            if (mensaje.IsEmpty()) mensaje = "The XML document is damaged";
            return false;
        }
        estado.formato = "kml";
        const int antes = elementos.Count();
        if (!Lee_Contenedor_KML(estado, raiz, elementos, contenedor ? contenedor : "", mensaje, monitor)) return false;
        Quita_Puntos_Fuera(elementos, antes, mensaje);
        // A document without a placemark holds no data, as a GPX without any element.
        if (elementos.Count() == antes && mensaje.IsEmpty()) {
            mensaje = kSinDatos;
            mensaje << fichero.c_str();
        }
        return true;
    }
    const int formato = prueba.es_extension("TCX") || prueba.es_extension("CRS") ? kFormatoTCX : kFormatoGPX;
    TElementosGPSLoading c(estado, formato, elementos, opciones);
    const int antes = elementos.Count();
    if (!Lee_Documento_XML_GPS(c, &fichero, nullptr, mensaje, monitor)) return false;
    Quita_Puntos_Fuera(elementos, antes, mensaje);
    if (elementos.Count() == antes) {
        mensaje = kSinDatos;
        mensaje << fichero.c_str();
        return true;
    }
    if (estado.post_proceso) Fusiona_Elementos_Leidos(estado, elementos);
    return true;
}

// ---- Merging ----------------------------------------------------------------------------------------

void Fusiona_Elementos_Leidos(TDatosXMLGPS& /*estado*/, TVectorElementosGPS& elementos) {
    int listas = 0, tracks = 0, rutas = 0;
    int lista = -1, track = -1, ruta = -1;
    const auto cuenta = [&]() {
        listas = tracks = rutas = 0;
        for (int i = 0; i < elementos.Count(); ++i) {
            switch (elementos[i]->Tipo_Obj()) {
            case OBJ_LISTA_BALIZAS:
                ++listas;
                lista = i;
                break;
            case OBJ_TRACK:
                ++tracks;
                track = i;
                break;
            case OBJ_RUTA:
                ++rutas;
                ruta = i;
                break;
            default:
                break;
            }
        }
    };
    cuenta();
    if (rutas == 1 && listas == 1) {
        const auto& r = *static_cast<TRuta*>(elementos[ruta]);
        const auto& l = *static_cast<TBalizas*>(elementos[lista]);
        // Which waypoints of the list repeat a route point (same name, same place).
        std::vector<bool> repetida(size_t(l.Count()), false);
        for (int i = 0; i < r.Count(); ++i) {
            const TBaliza* p = r.At(i);
            const DString nombre = p->GetSubString(TBaliza::kNombre);
            for (int j = 0; j < l.Count(); ++j) {
                if (repetida[size_t(j)]) continue;
                const TBaliza* w = l.At(j);
                if (Dstrcmpi(w->GetSubString(TBaliza::kNombre).c_str(), nombre.c_str()) != 0) continue;
                if (w->punto.lon == p->punto.lon && w->punto.lat == p->punto.lat) repetida[size_t(j)] = true;
                break;
            }
        }
        if (std::all_of(repetida.begin(), repetida.end(), [](bool b) { return b; })) {
            elementos.Elimina(lista);
            cuenta();
        }
    }
    if (tracks == 1 && listas == 1) {
        auto& t = *static_cast<TTrack*>(elementos[track]);
        TElementoGPS* l = elementos[lista];
        DString mensaje;
        // The track takes the waypoints over and frees the list itself when it accepts it.
        if (t.Balizas_Enganchables(*static_cast<TBalizas*>(l)) &&
            t.Inserta_Hijo(l, TParamsInsertaHijo(), mensaje) != nullptr) {
            elementos.Extrae(lista - elementos.Base());
            t.recalcular = 1;
            t.Recalculate(true, true, true, nullptr);
            // Freshly read: attaching the marks is no change of the user's.
            t.PonFlag(TElementoGPS::kFlagModificado, false);
        }
    }
}

// ---- Writing ----------------------------------------------------------------------------------------

bool Guarda_Fichero_XML_GPS(TDatosXMLGPS& estado, const TStringNomFitx& fichero, const TVectorElementosGPS& elementos,
                            DString& mensaje, TMonitorProc* monitor) {
    if (fichero.es_extension("GPX")) return Guarda_GPX_Lista(elementos, fichero, mensaje, monitor);
    if (fichero.es_extension("KML")) return Guarda_KML(estado, fichero, elementos, mensaje, monitor);
    if (!fichero.es_extension("KMZ")) return false;
    // The document goes to a temporary "doc.kml", packed into a new archive that replaces the old one
    // only when whole: a failure leaves the old archive as it was.
    std::string kml;
    if (!orvan_platform::MakeTempFile(kml, ".kml")) {
        TFicheroZVK::ComposeStringError(&mensaje, true, fichero.c_str());
        return false;
    }
    if (!Guarda_KML(estado, TStringNomFitx(kml.c_str()), elementos, mensaje, monitor)) {
        orvan_platform::RemoveFile(kml.c_str());
        return false;
    }
    VectorS<DString> nombres(1, 1);
    VectorS<TStringNomFitx> fuentes(1, 1);
    DString miembro(kMiembroKmz);
    nombres.Inserta(&miembro);
    TStringNomFitx fuente(kml.c_str());
    fuentes.Inserta(&fuente);
    // The archive is written into a copy of its own beside the old one and takes its name only whole.
    const bool ok = Enzipa_Ficheros(fichero, nombres, fuentes);
    orvan_platform::RemoveFile(kml.c_str());
    if (!ok) {
        const char* texto = Texto_Idioma_Seccion("DezorOZI", kTextoNoEmpaquetado);
        mensaje.Vacia();
        if (texto != nullptr && std::strstr(texto, "%s") != nullptr)
            mensaje.Dsprintf(texto, fichero.c_str());
        else
            mensaje << "Cannot write the archive " << fichero.c_str();
        return false;
    }
    return true;
}

// ---- Looking into files -----------------------------------------------------------------------------

int Busca_Textos_Fichero(const TStringNomFitx& fichero, const char* patrones) {
    if (patrones == nullptr || patrones[0] == 0) return 0;
    if (fichero.es_extension("KMZ")) return Busca_Texto_En_Zip(fichero, "kml", patrones) ? 1 : 0;
    std::vector<std::string> lista;
    for (const char* p = patrones;;) {
        const char* fin = std::strchr(p, '|');
        lista.emplace_back(p, fin ? size_t(fin - p) : std::strlen(p));
        if (fin == nullptr) break;
        p = fin + 1;
    }
    size_t solape = 0;
    for (const std::string& s : lista)
        solape = std::max(solape, s.size());
    solape = solape > 0 ? solape - 1 : 0;
    FILE* f = orvan_platform::OpenStream(fichero.c_str(), "rb");
    if (f == nullptr) return 0;
    std::string trozo;
    std::vector<char> bloque(static_cast<size_t>(kTrozo));
    int encontrado = 0;
    for (;;) {
        const size_t n = std::fread(bloque.data(), 1, bloque.size(), f);
        if (n == 0) break;
        // The end of the previous chunk stays in front, so that a pattern across the two is seen.
        trozo.append(bloque.data(), n);
        for (size_t i = 0; i < lista.size() && encontrado == 0; ++i)
            if (!lista[i].empty() && trozo.find(lista[i]) != std::string::npos) encontrado = int(i) + 1;
        if (encontrado != 0) break;
        if (trozo.size() > solape) trozo.erase(0, trozo.size() - solape);
    }
    orvan_platform::CloseStream(f);
    return encontrado;
}

bool Fichero_XML_Contiene_Tipo(const TStringNomFitx& fichero, int tipo) {
    const char* patron = nullptr;
    if (fichero.es_extension("GPX")) {
        patron = tipo == kTipoXMLTrack     ? "<trk"
                 : tipo == kTipoXMLRuta    ? "<rte"
                 : tipo == kTipoXMLBalizas ? "<wpt"
                                           : nullptr;
    } else if (fichero.es_extension("KML") || fichero.es_extension("KMZ")) {
        patron = tipo == kTipoXMLTrack ? "<LineString>" : tipo == kTipoXMLBalizas ? "<Point>" : nullptr;
    }
    return patron != nullptr && Busca_Textos_Fichero(fichero, patron) > 0;
}

bool Tipos_Fichero_GPX(const TStringNomFitx& fichero, VectorS<int>& tipos) {
    if (fichero.es_extension("GPX")) {
        static const int kTipos[] = {kTipoXMLTrack, kTipoXMLBalizas, kTipoXMLRuta};
        const int i = Busca_Textos_Fichero(fichero, "<trk|<wpt|<rte");
        if (i > 0) {
            int t = kTipos[i - 1];
            tipos.Inserta(&t);
        }
    }
    return tipos.Count() > 0;
}
