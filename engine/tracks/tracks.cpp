// Tracks, routes and their collections (their makers are registered by tracks_hooks.cpp), with the points
// every track and route shares, the base's save through the exchange formats (model/elements/element_set.h)
// and the track's listing test and summary. Opening a track is track_opening.cpp, saving it track_saving.cpp.
#include "tracks/tracks.h"

#include <memory>

#include "base/file_name.h"
#include "geodesy/distances.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"

namespace {

// Whether the file lies in the folder (letter case ignored; either separator; the folder may end in one).
bool EnCarpeta(const TStringNomFitx& fichero, const char* carpeta) {
    // A null or empty folder matches nothing, so an unset folder setting never hides a track.
    if (carpeta == nullptr || carpeta[0] == 0) return false;
    std::string c(carpeta);
    for (char& ch : c)
        if (ch == '\\') ch = '/';
    while (!c.empty() && c.back() == '/')
        c.pop_back();
    // A folder made only of separators ends up empty here and matches nothing.
    if (c.empty()) return false;
    DString dir, nombre;
    fichero.Separa_Path_Fitx(dir, nombre);
    std::string d(dir.c_str());
    for (char& ch : d)
        if (ch == '\\') ch = '/';
    while (!d.empty() && d.back() == '/')
        d.pop_back();
    // Whole folder texts are compared, so a file in a subfolder does not count: "C:\Tracks\"
    // matches a file directly in "c:/tracks" but not one in "c:/tracks/old".
    return Dstrcmpi(d.c_str(), c.c_str()) == 0;
}

} // namespace

// ---- TTrackRutaBase ----

void TTrackRutaBase::Anyade_Punto(const TPuntVol& punto, int indice) {
    if (indice < 0 || indice > NumPuntos())
        puntos_.push_back(punto);
    else
        puntos_.insert(puntos_.begin() + indice, punto);
}

void TTrackRutaBase::IntercambiaPuntos(TTrackRutaBase& otro) {
    // Between tracks the names are swapped along with the points, because a name belongs to the
    // point of the same index.
    if (!otro.EsRuta()) {
        puntos_.swap(otro.puntos_);
        nombres_puntos_.swap(otro.nombres_puntos_);
        return;
    }
    // A route's points are waypoints: they come over as plain timed points, one segment.
    puntos_.clear();
    nombres_puntos_.clear();
    TPuntoIntercambio p;
    // PuntoIntercambio answers false at the first index past the end, which stops the loop.
    for (int i = 0; otro.PuntoIntercambio(i, p); ++i) {
        // Left set, this flag would make AnyadePuntoIntercambio unlink the previous point and
        // start a new piece.
        p.nuevo_segmento = false;
        // With every name empty, nombres_puntos_ stays as empty as it was just cleared.
        p.nombre.Vacia();
        AnyadePuntoIntercambio(p);
    }
}

void TTrackRutaBase::Vacia() {
    puntos_.clear();
    nombres_puntos_.clear();
    TBalizasBase::Vacia();
}

bool TTrackRutaBase::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (TBalizasBase::Retorna_Val_Campo_Global2(campo, valor, params)) return true;
    return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
}

bool TTrackRutaBase::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    // The list is asked only when it has points; with none, or when it does not take the change,
    // the element's own fields are tried.
    if (Count() > 0 && TBalizasBase::Modifica_Campo_Global2(campo, valor, error)) return true;
    return TElementoGPS::Modifica_Campo_Global2(campo, valor, error);
}

// Points without a position are skipped; with none set the answer is false and the rectangle stays
// untouched.
bool TTrackRutaBase::Incre_Extremos(TRectCoord& rect) {
    bool alguno = false;
    for (const TPuntVol& p : puntos_)
        if (p.punto.Rellenado()) {
            rect.Incrementa(p.punto);
            alguno = true;
        }
    return alguno;
}

bool TTrackRutaBase::PuntoIntercambio(int indice, TPuntoIntercambio& punto) const {
    const TPuntVol* p = Punto(indice);
    if (p == nullptr) return false;
    punto.punto = p->punto;
    punto.tiempo = p->tiempo;
    punto.altitud = p->punto.altitude;
    // A point's flag tells its link to the next point: a piece starts after a point that is not linked.
    punto.nuevo_segmento = indice > 0 && !puntos_[size_t(indice - 1)].Tiene_Flag(kPuntoEnlazado);
    // The name list may be shorter than the points, so a missing entry reads as an empty name.
    punto.nombre = size_t(indice) < nombres_puntos_.size() ? nombres_puntos_[size_t(indice)] : DString();
    return true;
}

void TTrackRutaBase::AnyadePuntoIntercambio(const TPuntoIntercambio& punto) {
    TPuntVol p;
    p.punto = punto.punto;
    p.tiempo = punto.tiempo;
    // Must follow the copy of the position, which would otherwise overwrite this altitude.
    p.punto.altitude = punto.altitud;
    p.Pon_Flag(kPuntoEnlazado, true);
    // The break is stored on the point before: when C arrives as a new segment after A and B, B
    // loses its link and PuntoIntercambio then reports a new segment at index 2.
    if (punto.nuevo_segmento && !puntos_.empty()) puntos_.back().Pon_Flag(kPuntoEnlazado, false);
    puntos_.push_back(p);
    // Names take no room until the first named point, which pads the earlier ones: a third point
    // named "X" gives "", "", "X". From then on unnamed points add an empty entry, keeping both
    // lists the same length.
    if (punto.nombre.strlen() > 0 || !nombres_puntos_.empty()) {
        nombres_puntos_.resize(puntos_.size());
        nombres_puntos_.back() = punto.nombre;
    }
}

bool TTrackRutaBase::GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                                 const char* /*opciones*/) {
    const TFormatosIntercambio& formatos = FormatosIntercambio();
    if (formatos.guarda == nullptr) {
        error = "No exchange format writer is installed: ";
        error << fichero.c_str();
        return false;
    }
    TVectorElementosGPS uno(1, 1, false);
    uno.Inserta(this);
    return formatos.guarda(fichero, uno, error, monitor);
}

// ---- TTrack ----

bool TTrack::CreateContenedor(TElementoGPS* /*elemento*/) {
    if (!contenedor_) contenedor_ = std::make_unique<TContenedor>(this);
    return true;
}

bool TTrack::FormatoPropio() const {
    return Nombre().es_extension("TRK") || Nombre().es_extension("BTRK");
}

bool TTrack::Visible_Modificable() {
    const TStringNomFitx& f = Nombre();
    DString carpeta;
    if (Config().Hide_Recorded_Tracks && EnCarpeta(f, Config().TracksFolder(carpeta))) return false;
    if (EnCarpeta(f, Config().TracksBackupFolder(carpeta))) return false;
    // One category that fails its filter is enough to hide the track, whatever its folder.
    for (const TCategoriaTrack& c : categorias)
        if (!c.Pasa_Filtro()) return false;
    return true;
}

void TTrack::Resumen(TResumenTrack& r) const {
    r = TResumenTrack();
    const TPuntoCoord* anterior = nullptr;
    bool corte = false; // the previous point is not linked to this one
    for (const TPuntVol& p : puntos_) {
        if (r.puntos == 0) {
            r.primero = p.punto;
            r.segmentos = 1;
        } else if (corte) {
            ++r.segmentos;
            // Forgetting the previous position keeps the gap out of the distance: with A-B linked,
            // B unlinked and C-D linked, the sum is AB + CD over 2 segments.
            anterior = nullptr;
        }
        corte = !p.Tiene_Flag(kPuntoEnlazado);
        ++r.puntos;
        if (p.tiempo > 0.0) {
            // The start is the first timed point and the end the last one in list order; untimed
            // points change neither.
            if (r.inicio <= 0.0) r.inicio = p.tiempo;
            r.fin = p.tiempo;
        }
        const float altitud = p.punto.altitude;
        if (altitud > TPuntoIntercambio::kSinAltitud) {
            // Until con_altitud is set, the first valid altitude seeds both extremes.
            if (!r.con_altitud || altitud < r.altitud_min) r.altitud_min = altitud;
            if (!r.con_altitud || altitud > r.altitud_max) r.altitud_max = altitud;
            r.con_altitud = true;
        }
        // A point without a position is passed over, so the next distance runs from the last
        // positioned point of the same segment.
        if (p.punto.Rellenado()) {
            if (anterior != nullptr) r.distancia += anterior->Distancia(p.punto, kDistanciaCirculoMaximo);
            anterior = &p.punto;
        }
    }
    // Runs after the pass, so the figures it writes stand over those gathered above.
    Valores_Resumen(r);
}

double TTrack::TiempoUltimo() const {
    // Searches from the end, so untimed points at the tail are skipped.
    for (auto it = puntos_.rbegin(); it != puntos_.rend(); ++it)
        if (it->tiempo > 0.0) return it->tiempo;
    return 0.0;
}
