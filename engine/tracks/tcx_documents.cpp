// TCX and CRS course files (see tcx_documents.h): the course point types, the attaching of a read
// course point to its track point, and the writer of a track as a TCX course.
//
// Written document (Training Center Database v2):
//   TrainingCenterDatabase / Courses / Course
//     Name                       the file name without folder and extension
//     Lap                        TotalTimeSeconds (whole s), DistanceMeters (2 decimals), Intensity "Active"
//     Track / Trackpoint         per point: Time, Position (Latitude/LongitudeDegrees "%06f"),
//                                AltitudeMeters, DistanceMeters (6 decimals, -1.000000 when none)
//     CoursePoint                per timed course point: Time, Position, Name, PointType
#include "tracks/tcx_documents.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/buffered_file.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "tracks/gpx_documents.h"
#include "tracks/tracks.h"
#include "tracks/xml_writing.h"

namespace {

// The position in this table is the type number, which Vuelca also uses as the picture name, so
// reordering entries would change the meaning of marks already set.
const char* const kTipos[kTiposCoursePoint] = {
    "Generic",  "Summit",    "Valley",       "Water",        "Food",         "Danger",       "Left",          "Right",
    "Straight", "First Aid", "4th Category", "3rd Category", "2nd Category", "1st Category", "Hors Category", "Sprint",
};

constexpr const char* kEspacioTCX = "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";
constexpr const char* kEsquemaTCX = "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd";
void TiempoTcxDocuments(TItemXML& padre, double segundos) {
    Tiempo_XML(padre, "Time", segundos);
}

void PosicionTcxDocuments(TItemXML& padre, const TPuntoCoord& punto) {
    // Cambia_Sistema converts the point in place, so it works on a copy and the track keeps its
    // own coordinates.
    TPuntoCoord p = punto;
    p.Cambia_Sistema(-1, 0);
    TItemXML* pos = Elemento_XML(padre, "Position", nullptr);
    // The format gives six decimals, as in 41.500000; the width of 6 never pads, because the
    // decimals and the point already take seven characters.
    Elemento_XML(*pos, "LatitudeDegrees", Numero_XML("%06f", p.Latitud()).c_str());
    Elemento_XML(*pos, "LongitudeDegrees", Numero_XML("%06f", p.Longitud()).c_str());
}

} // namespace

const char* CoursePointTypeName(int indice) {
    return indice >= 0 && indice < kTiposCoursePoint ? kTipos[indice] : nullptr;
}

// An unknown name and a null one give the same 0 as "Generic", so a caller cannot tell them apart.
// The comparison is exact: "summit" gives 0, "Summit" gives 1.
int CoursePointTypeIndex(const char* nombre) {
    if (nombre == nullptr) return 0;
    for (int i = 0; i < kTiposCoursePoint; ++i)
        if (std::strcmp(kTipos[i], nombre) == 0) return i;
    return 0;
}

bool Tipo_CoursePoint(const TPuntVol& punto, int& tipo, DString& nombre) {
    // On this and the next false return tipo and nombre are left untouched, so callers may use
    // them only after true.
    if (!punto.baliza || punto.baliza->Es_Vacio()) return false;
    const DString simbolo = punto.baliza->GetSubString(TBaliza::kSimbolo);
    // A match anywhere in the symbol's path is enough; kPaqueteCoursePoints, the pack Vuelca
    // passes on, contains the second text.
    if (std::strstr(simbolo.c_str(), "garmintrack") == nullptr &&
        std::strstr(simbolo.c_str(), "garmin_edge") == nullptr)
        return false;
    // The number of the picture's file name.
    const DString base = TStringNomFitx(simbolo.c_str()).nom_fitx_sinext();
    const char* b = base.c_str();
    // Folders may be separated by either kind of slash, so both are cut. b points into base, which
    // has to stay alive until the number is read.
    if (const char* barra = std::strrchr(b, '/')) b = barra + 1;
    if (const char* barra = std::strrchr(b, '\\')) b = barra + 1;
    // A base name of "3" gives 3 (Water). A name that does not start with a number gives 0, and
    // numbers above 15 are not rejected here.
    tipo = int(std::strtol(b, nullptr, 10));
    nombre = punto.baliza->GetSubString(TBaliza::kNombre);
    return true;
}

// The track pointer is kept, so the next course point of the same reading can be attached without
// setting it again.
void TGarminCoursePoint::Reinicia() {
    indice = -1;
    nombre.Vacia();
    tipo = 0;
}

void TGarminCoursePoint::Vuelca() {
    // Without an index nothing is attached, but the collected name and type are still dropped
    // below, so they cannot leak into the next course point.
    if (track != nullptr && indice >= 0) {
        if (TPuntVol* p = track->PuntoMod(indice)) {
            DString picture;
            picture.Dsprintf("%d", int(tipo));
            p->Pon_Simbolo_Carpeta(kPaqueteCoursePoints, picture.c_str(), nombre.c_str(), track);
        }
    }
    Reinicia();
}

bool Guarda_TCX(TTrack& track, const TStringNomFitx& fichero, DString& mensaje, TMonitorProc* /*monitor*/) {
    TItemXML raiz("TrainingCenterDatabase");
    raiz.atributo = false;
    raiz.Anyade_Item("xmlns", kEspacioTCX);
    raiz.Anyade_Item("xmlns:xsi", kEspacioXsiXML);
    DString esquema;
    esquema << kEspacioTCX << " " << kEsquemaTCX;
    raiz.Anyade_Item("xsi:schemaLocation", esquema.c_str());
    TItemXML* curso = Elemento_XML(*Elemento_XML(raiz, "Courses", nullptr), "Course", nullptr);
    Elemento_XML(*curso, "Name", fichero.nom_fitx_sinext().c_str());

    // The lap: duration between the first and the last timed point, distance of the last point.
    double primero = 0.0, ultimo = 0.0, distancia = 0.0;
    for (int i = 0; i < track.NumPuntos(); ++i) {
        const TPuntVol& p = *track.Punto(i);
        if (p.Tiempo_Valido()) {
            // Zero serves as "no timed point found yet". With no timed point at all both ends stay
            // 0 and the lap lasts 0 seconds.
            if (primero == 0.0) primero = p.tiempo;
            ultimo = p.tiempo;
        }
        // The largest distance is taken, so points with a negative one, meaning none, do not
        // disturb the total.
        if (p.distancia > distancia) distancia = p.distancia;
    }
    TItemXML* vuelta = Elemento_XML(*curso, "Lap", nullptr);
    DString segundos;
    // The cast cuts the fraction: points from 1000.0 to 1065.7 give 65.
    segundos.Dsprintf("%lld", static_cast<long long>(ultimo - primero));
    Elemento_XML(*vuelta, "TotalTimeSeconds", segundos.c_str());
    Elemento_XML(*vuelta, "DistanceMeters", Numero_XML("%.2f", distancia).c_str());
    Elemento_XML(*vuelta, "Intensity", "Active");

    TItemXML* pista = Elemento_XML(*curso, "Track", nullptr);
    for (int i = 0; i < track.NumPuntos(); ++i) {
        const TPuntVol& p = *track.Punto(i);
        TItemXML* tp = Elemento_XML(*pista, "Trackpoint", nullptr);
        // Time, position and altitude are left out when the point has no usable value, but the
        // Trackpoint itself is still written.
        if (Tiempo_Punto_Escribible(p)) TiempoTcxDocuments(*tp, p.tiempo);
        if (p.punto.Rellenado()) PosicionTcxDocuments(*tp, p.punto);
        if (Altitud_Escribible(p.punto.altitude))
            Elemento_XML(*tp, "AltitudeMeters", Numero_XML("%.6f", p.punto.altitude).c_str());
        Elemento_XML(*tp, "DistanceMeters",
                     Numero_XML("%.6f", p.distancia >= 0.0f ? double(p.distancia) : -1.0).c_str());
    }
    // A second pass, because the course points are siblings that follow the finished Track
    // element, not children of it.
    for (int i = 0; i < track.NumPuntos(); ++i) {
        const TPuntVol& p = *track.Punto(i);
        int tipo = 0;
        DString nombre;
        // The order of the tests matters: Tipo_CoursePoint fills tipo and nombre, which are used
        // below. A course point without a writable time is skipped, although its Trackpoint was
        // written.
        if (!p.baliza || !Tipo_CoursePoint(p, tipo, nombre) || !Tiempo_Escribible(p.tiempo)) continue;
        TItemXML* cp = Elemento_XML(*curso, "CoursePoint", nullptr);
        TiempoTcxDocuments(*cp, p.tiempo);
        PosicionTcxDocuments(*cp, p.punto);
        Elemento_XML(*cp, "Name", nombre.c_str());
        const char* tipo_nombre = CoursePointTypeName(tipo);
        // A picture number outside 0-15 has no name, so the element is written empty.
        Elemento_XML(*cp, "PointType", tipo_nombre ? tipo_nombre : "");
    }
    if (!Escribe_Documento_XML(raiz, fichero, mensaje)) return false;
    // Done only after the write succeeded; a failed save leaves the track with its former file
    // name.
    track.SetNombre(fichero);
    return true;
}
