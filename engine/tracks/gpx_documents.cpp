// The GPX 1.1 documents the system writes (see gpx_documents.h). Coordinates are written in datum 0
// (WGS 84) with 6 decimals. The children of wpt, trkpt and metadata are written in the order of the
// GPX 1.1 schema (link before sym, sat after sym), so that validating readers accept the files; a
// waypoint's kept extension elements follow as its direct children, as they were read.
#include "tracks/gpx_documents.h"

#include <cmath>
#include <cstdio>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/buffered_file.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "model/elements/attachments.h"
#include "model/elements/gpx_extensions.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "tracks/xml_writing.h"
#include "waypoints/waypoints.h"

namespace {

constexpr const char* kEspacioGPX = "http://www.topografix.com/GPX/1/1";
constexpr const char* kEsquemaGPX = "http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr const char* kEspacioGpxx = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";
constexpr const char* kEsquemaGpxx = "http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd";
constexpr const char* kEspacioTpx = "http://www.garmin.com/xmlschemas/TrackPointExtension/v1";
constexpr const char* kEsquemaTpx = "http://www8.garmin.com/xmlschemas/TrackPointExtensionv1.xsd";
constexpr const char* kCreador = "Orvandal";
constexpr const char* kWebAutor = "https://www.orvandal.example";
constexpr const char* kAutor = "Orvandal";
constexpr int kTextoAdjuntos = 369; // "Menu": attached files are not written to GPX

DString Decimales(double v, int decimales) {
    DString t;
    t.Dsprintf("%.*f", decimales, v);
    return t;
}

void Tiempo(TItemXML& padre, double segundos) {
    Tiempo_XML(padre, "time", segundos);
}

// lat and lon of a point of the working datum, as attributes.
void Posicion(TItemXML& n, const TPuntoCoord& punto) {
    TPuntoCoord p = punto;
    p.Cambia_Sistema(-1, 0);
    n.Anyade_Item("lat", Grados_GPX(p.Latitud()).c_str());
    n.Anyade_Item("lon", Grados_GPX(p.Longitud()).c_str());
}

// The extent of the points written, in degrees of datum 0; all 0 while empty.
struct TExtremos {
    bool vacio = true;
    double minlon = 0, minlat = 0, maxlon = 0, maxlat = 0;

    void Anyade(const TPuntoCoord& punto) {
        if (!punto.Rellenado()) return;
        TPuntoCoord p = punto;
        p.Cambia_Sistema(-1, 0);
        const double lon = p.Longitud(), lat = p.Latitud();
        if (vacio || lon < minlon) minlon = lon;
        if (vacio || lon > maxlon) maxlon = lon;
        if (vacio || lat < minlat) minlat = lat;
        if (vacio || lat > maxlat) maxlat = lat;
        vacio = false;
    }
    void Anyade(const TBalizasBase& lista) {
        for (int i = 0; i < lista.Count(); ++i)
            Anyade(lista.At(i)->punto);
    }
};

// The metadata of a single-element document: link, time of writing, bounds of the element.
void Metadatos(TItemXML& raiz, const TExtremos& e) {
    TItemXML* m = Elemento_XML(raiz, "metadata", nullptr);
    TItemXML* link = Elemento_XML(*m, "link", nullptr);
    link->Anyade_Item("href", kWebAutor);
    Elemento_XML(*link, "text", kAutor);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    Tiempo(*m, ahora.Segs1970());
    TItemXML* bounds = Elemento_XML(*m, "bounds", nullptr);
    bounds->Anyade_Item("maxlat", Grados_GPX(e.maxlat).c_str());
    bounds->Anyade_Item("maxlon", Grados_GPX(e.maxlon).c_str());
    bounds->Anyade_Item("minlat", Grados_GPX(e.minlat).c_str());
    bounds->Anyade_Item("minlon", Grados_GPX(e.minlon).c_str());
}

DString Nombre_Fichero(const TElementoGPS& e) {
    return e.Nombre().nom_fitx_sinext();
}

} // namespace

DString Grados_GPX(double grados) {
    const double r = std::round(std::fabs(grados) * 1e6) / 1e6;
    return Decimales(grados < 0 && r != 0.0 ? -r : r, 6);
}

bool Tiempo_Escribible(double tiempo) {
    if (!(tiempo >= 1.0)) return false;
    TTempsUTC t;
    t.SetSegs1970(tiempo);
    return t.anyo >= 1971 && t.anyo <= 9998;
}

bool Tiempo_Punto_Escribible(const TPuntVol& p) {
    return p.Tiene_Flag(kPuntoTiempoMedido) && Tiempo_Escribible(p.tiempo);
}

void Raiz_GPX(TItemXML& raiz) {
    raiz.nom = "gpx";
    raiz.atributo = false;
    raiz.Anyade_Item("xmlns", kEspacioGPX);
    raiz.Anyade_Item("creator", kCreador);
    raiz.Anyade_Item("version", "1.1");
    raiz.Anyade_Item("xmlns:xsi", kEspacioXsiXML);
    DString esquemas;
    esquemas << kEspacioGPX << " " << kEsquemaGPX << " " << kEspacioGpxx << " " << kEsquemaGpxx << " " << kEspacioTpx
             << " " << kEsquemaTpx;
    raiz.Anyade_Item("xsi:schemaLocation", esquemas.c_str());
    raiz.Anyade_Item("xmlns:gpxtpx", kEspacioTpx);
}

bool Anyade_Baliza_GPX(TBaliza& b, TItemXML& padre, const char* nombre, DString& mensaje) {
    TItemXML* w = Elemento_XML(padre, nombre, nullptr);
    Posicion(*w, b.punto);
    if (Altitud_Escribible(b.punto.altitude)) Elemento_XML(*w, "ele", Decimales(b.punto.altitude, 1).c_str());
    if (b.tiempo >= 1.0) Tiempo(*w, b.tiempo);
    Elemento_XML(*w, "name", b.GetSubString(TBaliza::kNombre).c_str());
    Elemento_XML(*w, "desc", b.GetSubString(TBaliza::kDescripcion).c_str());
    const DString enlace = b.GetSubString(TBaliza::kEnlace);
    if (!enlace.IsEmpty()) {
        TItemXML* link = Elemento_XML(*w, "link", nullptr);
        link->Anyade_Item("href", enlace.c_str());
        Elemento_XML(*link, "text", enlace.c_str());
    }
    Elemento_XML(*w, "sym", b.GetSubString(TBaliza::kSimbolo).c_str());
    if (TContenedor* c = b.GetContenedor(0)) {
        if (c->Numero_Extensiones() > 0) {
            // Elements still waiting in the file they came from are loaded first; one that cannot be is
            // left out (the load warned).
            c->Carga_Extensiones();
            for (int i = 0; i < c->Numero_Extensiones(); ++i) {
                const TExtensionGPXcont* r = c->Extension(i);
                if (!r->elemento) continue;
                auto* copia = new TItemXML();
                r->elemento->Copia(*copia);
                w->Anyade_Hijo(copia);
            }
        }
        if (b.TieneAdjuntosNoPequenyos() && mensaje.IsEmpty()) {
            mensaje = "@";
            if (const char* t = Texto_Idioma_Seccion("Menu", kTextoAdjuntos)) mensaje << t;
        }
    }
    return true;
}

bool Anyade_Balizas_GPX(TBalizasBase& lista, TItemXML& padre, const char* nombre, DString& mensaje,
                        TMonitorProc* monitor) {
    if (monitor != nullptr) monitor->Start(lista.Count());
    for (int i = 0; i < lista.Count(); ++i) {
        if (TBaliza* b = lista.At(i)) Anyade_Baliza_GPX(*b, padre, nombre, mensaje);
        if (monitor != nullptr && !monitor->Incre(1)) return false;
    }
    return true;
}

void Anyade_Punto_GPX(const TPuntVol& p, TItemXML& padre) {
    TItemXML* n = Elemento_XML(padre, "trkpt", nullptr);
    Posicion(*n, p.punto);
    // An unknown altitude is left out, and so is a time the recalculation interpolated for an untimed
    // point: writing them would hand other programs values nobody measured.
    if (Altitud_Escribible(p.punto.altitude)) Elemento_XML(*n, "ele", Decimales(p.punto.altitude, 1).c_str());
    if (Tiempo_Punto_Escribible(p)) Tiempo(*n, p.tiempo);
    if (p.baliza && !p.baliza->Es_Vacio()) {
        const DString nombre = p.baliza->GetSubString(TBaliza::kNombre);
        const DString simbolo = p.baliza->GetSubString(TBaliza::kSimbolo);
        if (!nombre.IsEmpty()) Elemento_XML(*n, "cmt", nombre.c_str());
        if (!simbolo.IsEmpty()) Elemento_XML(*n, "sym", simbolo.c_str());
    }
    if (p.satelites >= 0) Elemento_XML(*n, "sat", Decimales(p.satelites, 0).c_str());
}

void Anyade_Track_GPX(TTrack& t, TItemXML& padre) {
    TItemXML* trk = Elemento_XML(padre, "trk", nullptr);
    Elemento_XML(*trk, "name", Nombre_Fichero(t).c_str());
    if (!t.descripcion.IsEmpty()) Elemento_XML(*trk, "desc", t.descripcion.c_str());
    if (!t.enlace.IsEmpty()) {
        TItemXML* link = Elemento_XML(*trk, "link", nullptr);
        link->Anyade_Item("href", t.enlace.c_str());
        Elemento_XML(*link, "text", t.enlace.c_str());
    }
    // A new trkseg follows each point whose link to the next one is broken.
    TItemXML* seg = nullptr;
    bool corte = false;
    for (int i = 0; i < t.NumPuntos(); ++i) {
        const TPuntVol& p = *t.Punto(i);
        // A point without a position (a TCX trackpoint that had none) has nothing GPX can hold; a break
        // after it still falls before the next point written.
        if (p.punto.Rellenado()) {
            if (seg == nullptr || corte) seg = Elemento_XML(*trk, "trkseg", nullptr);
            corte = false;
            Anyade_Punto_GPX(p, *seg);
        }
        corte = corte || !p.Tiene_Flag(kPuntoEnlazado);
    }
    if (seg == nullptr) Elemento_XML(*trk, "trkseg", nullptr);
}

void Anyade_Ruta_GPX(TRuta& r, TItemXML& padre) {
    TItemXML* rte = Elemento_XML(padre, "rte", nullptr);
    Elemento_XML(*rte, "name", Nombre_Fichero(r).c_str());
    DString ignorado;
    Anyade_Balizas_GPX(r, *rte, "rtept", ignorado, nullptr);
}

bool Guarda_GPX_Balizas(TBalizasBase& lista, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* monitor) {
    TItemXML raiz("gpx");
    Raiz_GPX(raiz);
    TExtremos e;
    e.Anyade(lista);
    Metadatos(raiz, e);
    mensaje.Vacia();
    if (!Anyade_Balizas_GPX(lista, raiz, "wpt", mensaje, monitor)) return false;
    DString error;
    if (!Escribe_Documento_XML(raiz, fichero, error)) {
        mensaje = error;
        return false;
    }
    return true;
}

bool Guarda_GPX_Track(TTrack& track, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* /*monitor*/) {
    TItemXML trk("trk-padre");
    Anyade_Track_GPX(track, trk);
    TItemXML raiz("gpx");
    Raiz_GPX(raiz);
    TExtremos e;
    for (int i = 0; i < track.NumPuntos(); ++i)
        e.Anyade(track.Punto(i)->punto);
    Metadatos(raiz, e);
    // The trk element built first moves under the root after the metadata.
    TItemXML* t = trk.items ? &trk.Item(0) : nullptr;
    if (t != nullptr) {
        trk.items->Extrae(0);
        raiz.Anyade_Hijo(t);
    }
    return Escribe_Documento_XML(raiz, fichero, mensaje);
}

bool Guarda_GPX_Ruta(TRuta& ruta, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* /*monitor*/) {
    TItemXML raiz("gpx");
    Raiz_GPX(raiz);
    TExtremos e;
    e.Anyade(ruta);
    Metadatos(raiz, e);
    Anyade_Ruta_GPX(ruta, raiz);
    return Escribe_Documento_XML(raiz, fichero, mensaje);
}

bool Guarda_GPX_Lista(const TVectorElementosGPS& elementos, const TStringNomFitx& fichero, DString& mensaje,
                      TMonitorProc* monitor) {
    TItemXML raiz("gpx");
    Raiz_GPX(raiz);
    DString aviso;
    for (int i = 0; i < elementos.Count(); ++i)
        if (elementos[i]->Tipo_Obj() == OBJ_LISTA_BALIZAS)
            if (!Anyade_Balizas_GPX(*static_cast<TBalizasBase*>(elementos[i]), raiz, "wpt", aviso, monitor))
                return false;
    for (int i = 0; i < elementos.Count(); ++i)
        if (elementos[i]->Tipo_Obj() == OBJ_RUTA) Anyade_Ruta_GPX(*static_cast<TRuta*>(elementos[i]), raiz);
    for (int i = 0; i < elementos.Count(); ++i)
        if (elementos[i]->Tipo_Obj() == OBJ_TRACK) Anyade_Track_GPX(*static_cast<TTrack*>(elementos[i]), raiz);
    if (!Escribe_Documento_XML(raiz, fichero, mensaje)) return false;
    mensaje = aviso;
    return true;
}
