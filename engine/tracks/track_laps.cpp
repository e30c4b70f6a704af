// The track's segment table: rebuilt from the points that carry segment data, or cut into automatic
// laps of a distance or a duration ("Tracks"/"TrackLegMode2"); the look-ups from a point or a time to
// its segment; and the segment edits (split, delete, join) with the folding of a lone segment's style
// into the track. The recalculation (track_recalculation.cpp) rebuilds the table; the viewer's segment
// commands call the edits.
#include <algorithm>
#include <memory>

#include "base/time_values.h"
#include "graphics/color.h"
#include "model/elements/element_block.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// The two values of TrackLegMode2 that cut automatic laps. Other values build the table from the
// points' segment data.
constexpr int kModoVueltasDistancia = 2;
constexpr int kModoVueltasTiempo = 3;
// A lap's name: its distance in km, nudged so that 1.0 km never shows as 0.99.
constexpr double kRedondeoKm = 0.01;
// Colours drawn for a new segment before giving up on one unlike its neighbours.
constexpr int kIntentosColor = 100;
// The colour of segment data that shows the track's own colour.
constexpr int32_t kColorDelTrack = -1;

} // namespace

// Counts the points that carry segment data, which need not equal the number of table entries.
int TTrack::Num_Datos_Tramo() const {
    int j = 0;
    for (const TPuntVol& p : puntos_)
        if (p.tramo) ++j;
    return j;
}

// Rebuilds the table either as laps or from segment data. The incremental flag matters for laps
// alone; segments are rebuilt in full.
void TTrack::Rehace_Tramos(bool incremental) {
    const int modo = int(Config().TrackLegMode2);
    const bool vueltas = modo == kModoVueltasDistancia || modo == kModoVueltasTiempo;
    if (incremental && vueltas) {
        Calcula_Vueltas(true);
        return;
    }
    const int j = Num_Datos_Tramo();
    varios_datos_tramo = j > 1;
    if (vueltas) {
        Calcula_Vueltas(false);
        return;
    }
    const int n = NumPuntos();
    if (n == 0) return;
    std::vector<std::unique_ptr<TTramoTrack>> viejos;
    // The old entries are set aside so that those with the same first point can be reused. The
    // ones left over are destroyed on return, so pointers to segments must not be kept across a
    // rebuild.
    viejos.swap(tramos);
    if (j >= 1) {
        int inicio = 0, numero = 1;
        for (int k = 1; k < n; ++k) {
            // A point with data opens a segment and closes the one before. In a track of 12 points
            // with data at 0, 4 and 9 the segments are 0-3, 4-8 and 9-11.
            if (!puntos_[size_t(k)].tramo) continue;
            // A segment of one point is left out and uses up no number.
            if (inicio < k - 1) {
                TTramoTrack* t = Busca_O_Crea_Tramo(viejos, inicio, k - 1, numero);
                tramos.emplace_back(t);
                ++numero;
            }
            inicio = k;
        }
        // The last segment has no following data to close it and runs to the track's end.
        if (inicio < n) tramos.emplace_back(Busca_O_Crea_Tramo(viejos, inicio, n - 1, numero));
    }
}

// Hands the caller ownership of a reused or new segment. An old one matches by its first point and
// by being an ordinary segment, so a lap is not turned into one.
TTramoTrack* TTrack::Busca_O_Crea_Tramo(std::vector<std::unique_ptr<TTramoTrack>>& viejos, int a, int b, int numero) {
    for (auto it = viejos.begin(); it != viejos.end(); ++it) {
        if (*it && (*it)->primero == a && (*it)->tipo == TTramoTrack::kTramo) {
            // Ownership is released before the erase, which would otherwise delete the segment
            // being returned.
            TTramoTrack* t = it->release();
            viejos.erase(it);
            t->Calcula_Tramo(a, b, numero);
            return t;
        }
    }
    return new TTramoTrackLand(this, a, b, numero);
}

// Cuts laps by summing the distance or time between consecutive points. An incremental call keeps
// the finished laps and resumes from the last of them, which suits a track growing at its end.
void TTrack::Calcula_Vueltas(bool incremental) {
    const int n = NumPuntos();
    if (n == 0) return;
    const int modo = int(Config().TrackLegMode2);
    int inicio = 0;
    float c = 0.0f;
    if (incremental && tramos.size() > 1) {
        // The last lap may have been closed by the end of the track and not by a full interval, so
        // it is dropped and cut again. The count resumes with the excess saved in the lap before
        // it.
        tramos.pop_back();
        inicio = tramos.back()->ultimo + 1;
        c = float(tramos.back()->exceso_vuelta);
    } else {
        tramos.clear();
    }
    int e = Num_Tramos() + 1;
    const float f = modo == kModoVueltasTiempo ? float(int(Config().TrackLegTimeInterval))
                                               : float(Config().TrackLegDistanceInterval);
    int anterior = inicio - 1;
    for (int i = inicio; i < n; ++i) {
        TPuntVol& p = puntos_[size_t(i)];
        // Clears an end mark left by an earlier cut before deciding afresh.
        p.Pon_Flag(kPuntoFinVuelta, false);
        if (anterior >= 0) {
            const TPuntVol& q = puntos_[size_t(anterior)];
            c += modo == kModoVueltasTiempo ? float(p.tiempo - q.tiempo) : p.distancia - q.distancia;
            // The last point closes a lap whatever its length, so the end of the track is covered
            // too.
            if (c > f || i == n - 1) {
                // The overshoot carries into the next lap so that errors do not add up. With an
                // interval of 1000, closing at 1012 leaves 12, and the next lap needs just over
                // 988 more.
                c -= f;
                auto vuelta = std::make_unique<TTramoTrackLand>(this, inicio, i, e);
                vuelta->PonFlag(kFlagSoloLectura, true);
                vuelta->exceso_vuelta = c;
                p.Pon_Flag(kPuntoFinVuelta, true);
                DString nombre;
                if (modo == kModoVueltasTiempo) {
                    vuelta->tipo = TTramoTrack::kVueltaTiempo;
                    // The name is the running total at nominal intervals, not this lap's own
                    // length: lap 3 of 600 s is named for 1800 s.
                    TDifTemps(double(e) * double(f)).A_str_Hora(nombre);
                } else {
                    vuelta->tipo = TTramoTrack::kVueltaDistancia;
                    nombre << float(double(e) * double(f) * 0.001 + kRedondeoKm) << " Km";
                }
                vuelta->SetNombre(TStringNomFitx(nombre.c_str()));
                tramos.push_back(std::move(vuelta));
                // The next lap starts on the point that ended this one, so that neighbouring laps
                // share it.
                inicio = i;
                ++e;
            }
        }
        anterior = i;
    }
}

// The first match wins, so a point shared by two laps belongs to the earlier one. An index in no
// segment gives -1.
int TTrack::Busca_Tramo(int indice) const {
    for (int s = 0; s < Num_Tramos(); ++s)
        if (tramos[size_t(s)]->primero <= indice && indice <= tramos[size_t(s)]->ultimo) return s;
    return -1;
}

TTramoTrack* TTrack::Tramo_De_Punto(int indice) const {
    return Tramo(Busca_Tramo(indice));
}

// Asks the table first. Where it has no entry for the point, the start is the nearest point at or
// before it that carries segment data, or else the first point. An empty track gives -1.
int TTrack::Inicio_Tramo(int n) const {
    if (const TTramoTrack* t = Tramo_De_Punto(n)) return t->primero;
    const int ultimo = NumPuntos() - 1;
    if (ultimo < 0) return -1;
    n = std::clamp(n, 0, ultimo);
    while (n > 0 && !puntos_[size_t(n)].tramo)
        --n;
    return n;
}

// The counterpart of Inicio_Tramo. Without a table entry it walks forward to the point before the
// next segment data or line break, or to the last point. A break directly after n itself does not
// end the walk.
int TTrack::Fin_Tramo(int n) const {
    if (const TTramoTrack* t = Tramo_De_Punto(n)) return t->ultimo;
    const int ultimo = NumPuntos() - 1;
    if (ultimo < 0) return -1;
    if (n < 0) n = 0;
    int i = n + 1;
    // An index past the points answers the last point.
    if (i >= ultimo) return std::min(i, ultimo);
    for (;;) {
        if (puntos_[size_t(i)].tramo || !(puntos_[size_t(i - 1)].Tiene_Flag(kPuntoEnlazado) || i == n + 1))
            return i - 1;
        if (i >= ultimo) return ultimo;
        ++i;
    }
}

float TTrack::Distancia_Fin_Tramo(double d) const {
    // The remaining way to the end of the segment: for d = 250 in a segment ending at 900 the
    // answer is 650.
    return float(double(Distancia_En_Perfil(Fin_Tramo(Indice_Perfil_Por_Distancia(d)))) - d);
}

// Folds a lone segment into the track: its style moves to the track, its data is deleted and the
// table is emptied. Data on a point other than the first is kept.
void TTrack::Simplifica_Tramos() {
    const int n = NumPuntos();
    if (Num_Tramos() <= 1 && n > 0) {
        TPuntVol& p0 = puntos_[0];
        if (p0.tramo && Num_Datos_Tramo() < 2) {
            // Unset style values, marked by the track's colour, a zero width or a negative line
            // type, leave the track's own value in place.
            if (p0.tramo->color != kColorDelTrack) color = TColorIG(uint32_t(p0.tramo->color));
            if (p0.tramo->ancho > 0) ancho = p0.tramo->ancho;
            if (p0.tramo->ancho_metros > 0.0f) ancho_real = p0.tramo->ancho_metros;
            if (p0.tramo->tipo_linea >= 0) tipo_linea = p0.tramo->tipo_linea;
            p0.Borra_Datos_Tramo();
        }
        if (Num_Datos_Tramo() == 0) tramos.clear();
    } else if (Num_Tramos() > 1 && n == 0) {
        tramos.clear();
    }
}

// ---- Segment edits ----

TTramoTrack* TTrack::Divide_Tramo(int i) {
    const int n = NumPuntos();
    // The last point has nothing after it to split off, and a point already followed by a break is
    // a segment end.
    if (i < 0 || i >= n - 1 || !puntos_[size_t(i)].Tiene_Flag(kPuntoEnlazado)) return nullptr;
    // The split point is doubled: the original ends the first part and the copy, carrying the
    // segment data, starts the second. Both parts thus reach the same position, and the indexes
    // after i move up by one.
    TPuntVol copia = puntos_[size_t(i)];
    copia.baliza.reset(); // the mark stays with the point alone
    if (!copia.tramo) copia.Crea_Datos_Tramo();
    // A colour unlike the segments on either side.
    std::vector<int32_t> vecinos;
    const int s = Inicio_Tramo(i);
    if (s >= 0 && puntos_[size_t(s)].tramo) vecinos.push_back(puntos_[size_t(s)].tramo->color);
    for (int k = i + 1; k < n; ++k)
        if (puntos_[size_t(k)].tramo) {
            vecinos.push_back(puntos_[size_t(k)].tramo->color);
            break;
        }
    // Segment data without a colour of its own, or no data at all, shows the track's colour.
    if (vecinos.empty()) vecinos.push_back(kColorDelTrack);
    // The marker for the track's colour is replaced by the real colour, or a new segment could be
    // given the very colour its neighbour shows.
    for (int32_t& v : vecinos)
        if (v == kColorDelTrack) v = int32_t(color.col);
    int32_t nuevo = kColorDelTrack;
    // If the attempts run out, the last colour drawn is used even though it matches a neighbour.
    for (int intento = 0; intento < kIntentosColor; ++intento) {
        nuevo = int32_t(TColoresIG::Siguiente_Color_Predeterminado_NoW().col);
        if (std::find(vecinos.begin(), vecinos.end(), nuevo) == vecinos.end()) break;
    }
    copia.tramo->color = nuevo;
    copia.Pon_Flag(kPuntoEnlazado, true);
    {
        // The lock covers just the change to the points and is released before the recalculation.
        TThreadBlockElem bloqueo(this, true, "TTrack::Divide_Tramo");
        puntos_[size_t(i)].Pon_Flag(kPuntoEnlazado, false);
        puntos_.insert(puntos_.begin() + i + 1, std::move(copia));
    }
    // A stored file text and its signature no longer match the points and their breaks.
    Borra_Firma();
    TeModifique(static_cast<TeModifiqueParam>(0));
    Recalculate(true, false, true, nullptr);
    // Looked up after the recalculation, because the rebuild creates the entry that now holds the
    // copy.
    return Tramo_De_Punto(i + 1);
}

void TTrack::Borra_Tramo(int i) {
    const int n = NumPuntos();
    if (i < 0 || i >= n) return;
    const int s = Inicio_Tramo(i);
    int fin = n - 1;
    // The segment extends to just before the next point with data, or to the end of the track.
    for (int k = s + 1; k < n; ++k)
        if (puntos_[size_t(k)].tramo) {
            fin = k - 1;
            break;
        }
    // The last point can carry data here only if it is itself the start of the segment. Then fin
    // drops below s and nothing is deleted.
    if (fin == n - 1 && puntos_[size_t(fin)].tramo) --fin;
    if (fin < s) return;
    {
        TThreadBlockElem bloqueo(this, true, "TTrack::Borra_Tramo");
        puntos_.erase(puntos_.begin() + s, puntos_.begin() + fin + 1);
    }
    Borra_Firma();
    TeModifique(static_cast<TeModifiqueParam>(0));
    Recalculate(true, false, true, nullptr);
    // Must follow the recalculation, since it decides by the number of segments in the rebuilt
    // table.
    Simplifica_Tramos();
}

int TTrack::Une_Tramo(int i) {
    TThreadBlockElem bloqueo(this, true, "TTrack::Une_Tramo");
    TPuntVol* p = PuntoMod(i);
    // Joining means removing the data that starts a segment, so a point without data has nothing
    // to join and gives 0.
    if (p == nullptr || !p->tramo) return 0;
    if (i > 0) {
        TPuntVol& q = puntos_[size_t(i - 1)];
        // Closes the gap to the previous point, except when both have the same position, as after
        // Divide_Tramo, where a link would have no length.
        q.Pon_Flag(kPuntoEnlazado, !(q.punto == p->punto));
    }
    p->Borra_Datos_Tramo();
    p->Pon_Flag(kPuntoEnlazado, true);
    Borra_Firma();
    // No point is added, removed or moved, so rebuilding the table is enough here.
    Rehace_Tramos(false);
    Simplifica_Tramos();
    TeModifique(static_cast<TeModifiqueParam>(0));
    return 1;
}

// True when t lies within a segment, whose index goes into indice. A false result can also leave
// an index there, so callers must test the result first.
bool TTrack::Busca_Tramo_Tiempo(double t, int& indice) const {
    indice = -1;
    const int m = Num_Tramos();
    // A missing or untimed point counts as time 0.
    auto tiempo = [&](int punto) {
        const TPuntVol* p = Punto(punto);
        return p != nullptr && p->Tiempo_Valido() ? p->tiempo : 0.0;
    };
    // Both ends are inclusive, so a time shared by two segments answers the earlier one.
    for (int s = 0; s < m; ++s)
        if (tiempo(tramos[size_t(s)]->primero) <= t && t <= tiempo(tramos[size_t(s)]->ultimo)) {
            indice = s;
            return true;
        }
    for (int s = 0; s < m; ++s)
        if (tiempo(tramos[size_t(s)]->primero) > t) indice = s;
    if (indice < 0)
        for (int s = 0; s < m && indice < 0; ++s)
            if (tiempo(tramos[size_t(s)]->ultimo) < t) indice = s;
    return false;
}

// Moves t to the start of the segment before the one containing it. On failure, which includes t
// lying in the first segment or in none, t is left unchanged.
bool TTrack::Tramo_Anterior_Tiempo(double& t) const {
    int s = -1;
    if (!Busca_Tramo_Tiempo(t, s) || s < 1) return false;
    const TPuntVol* p = Punto(tramos[size_t(s - 1)]->primero);
    if (p == nullptr) return false;
    t = p->tiempo;
    return true;
}

bool TTrack::Tramo_Siguiente_Tiempo(double& t) const {
    int s = -1;
    // The last segment has no successor, so the call fails there and t keeps its value.
    if (!Busca_Tramo_Tiempo(t, s) || s + 1 >= Num_Tramos()) return false;
    const TPuntVol* p = Punto(tramos[size_t(s + 1)]->primero);
    if (p == nullptr) return false;
    t = p->tiempo;
    return true;
}

void TTrack::Pinta_Tramos() {
    for (auto& t : tramos)
        t->Pinta_Tramo();
}
