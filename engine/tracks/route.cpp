// The route element: its points and leg shapes, editing (reverse, exchange, removal with merged legs),
// measures along the route and its profile, the closed FAI task, and the field values of the route and
// of its points. Files are in route_files.cpp, building from a track in route_from_track.cpp.
//
// Profile points number the route points with the shape points of their legs between them: point k's
// group is the point itself followed by its shape's points. Distances are great-circle metres (method 1
// of TPuntoCoord::Distancia); a leg with a shape counts the larger of the shape's stored length and the
// straight distance, and a route with on-road legs counts the legs' distances.
#include "tracks/route.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "base/program_language.h"
#include "base/time_values.h"
#include "geodesy/units.h"
#include "model/interfaces/alt_server.h"
#include "model/fields/distance_bearing_text.h"
#include "geodesy/geodesy_settings.h"
#include "model/elements/element_clone.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_properties.h"
#include "model/elements/polyline.h"
#include "settings/config.h"

namespace {

// The language text of the names of new routes (route texts).
constexpr int kTextoNombreRuta = 17;
// Prefix of the names of new route points.
constexpr const char* kPrefijoPunto = "r";
// A shape whose first point lies farther than this from its route point gets that point in front (metres).
constexpr double kDistanciaInicioForma = 1.0;
// The ends of a closed task closer than this count as joined (metres).
constexpr double kDistanciaCierre = 0.1;
// 0.9996 squared: the scale of the transverse Mercator planes, taken out of the area.
constexpr double kFactorArea = 0.99920016;
// Altitudes below these are no altitude.
constexpr float kAltitudMinimaExtremos = -999.0f;
// The profile and the point fields use this limit and the extremes use the one above, so an
// altitude of -5000 is shown as it is in a profile but counts as 0 in Retorna_Extremos_Campo.
constexpr float kAltitudMinimaPerfil = -9990.0f;
// Tolerance of the leg times, seconds.
constexpr double kToleranciaTiempo = 0.001;
// The hover index of the whole route; a leg k hovers as ~k.
constexpr int64_t kHintElementoEntero = -30000;
constexpr const char* kFinLineaHint = "\r\n";
// Legs shorter than this (seconds) give no place by time.
constexpr double kDuracionMinimaTramo = 0.1;
// A stop time one step back.
constexpr double kPasoAnterior = 10.0;
// The on-road geometry is draped this far above the ground (metres), and draping retried after this
// long while the terrain data is missing (milliseconds).
constexpr float kAlturaSobreCarretera = 2.0f;
constexpr uint32_t kReintentoApoyoMs = 3000;
// Icon code of route points that show nothing in the listing of an on-road route.
constexpr int kIconoSinMostrar = 2000;
// Line width of a route made from a line.
constexpr int32_t kAnchoDesdeLinea = 5;
// Fixed part of MemoriaUsada.
constexpr unsigned kMemoriaObjeto = 400;
// Half the angle within which a heading agrees with the leg's.
constexpr float kAnguloCoincide = float(std::numbers::pi / 4);
// Fields that can be edited on a route.
bool CampoEditable(int c) {
    // The two-ended tests take in each id between their limits, so a field numbered inside one of
    // these ranges becomes editable on routes.
    return c == CAMPO_ICONO_BALIZA || (c >= CAMPO_COLOR_TEXTO_BALIZA && c <= CAMPO_POSICION_ETIQUETA) ||
           c == CAMPO_FUENTE_BALIZA || (c >= CAMPO_VER_NOMBRE && c <= CAMPO_VER_ICONO) || c == CAMPO_VER_ENLACE ||
           c == CAMPO_VER_CIRCULO || (c >= CAMPO_RUTA_COLOR && c <= CAMPO_RUTA_FAI) || c == CAMPO_RUTA_COMENTARIO ||
           c == CAMPO_RADIO || c == CAMPO_GRUPO_LISTA || c == CAMPO_NOMBRE_CORTO;
}

// A null point reads as time 0, which PonTiempo then turns into an empty time.
double Tiempo_De(const TBaliza* b) {
    return b != nullptr ? b->tiempo : 0.0;
}

// Anything under one second after 1970 leaves t empty: a stored time of 0 means the point has no
// time.
void PonTiempo(TTempsUTC& t, double segundos) {
    t.Vacia();
    if (segundos >= 1.0) t.SetSegs1970(segundos);
}

// Great-circle metres between the points of a shape from index a to b.
double Largo_Forma(const TPolilineaCoords& f, int a, int b) {
    double d = 0.0;
    // Both indices are held inside the shape, and b <= a adds nothing. With 4 vertices, a = 0 and
    // b = 9 adds the three stretches 0-1, 1-2 and 2-3.
    for (int i = std::max(a, 0); i < b && i + 1 < int(f.puntos.size()); ++i)
        d += f.puntos[size_t(i)].Distancia(f.puntos[size_t(i + 1)], 1);
    return d;
}

} // namespace

bool Tiempo_Igual(double a, double b) {
    return std::fabs(a - b) < kToleranciaTiempo;
}

// The tolerance also widens the comparison: 10.0005 counts as less than or equal to 10.0. A time
// that falls on a route point therefore belongs to both legs that meet there, and the searches
// below take the first that matches.
bool Tiempo_Menor_Igual(double a, double b) {
    return a < b || Tiempo_Igual(a, b);
}

// ---- Construction and points ----

TRuta::TRuta(TElementoGPS* padre) : TTrackRutaBase(OBJ_RUTA, padre), color(Config().Rutas.AsTColorIG()) {}

TRuta::~TRuta() = default;

// Returns a point that has this route as parent but is not yet in its list; the caller inserts it.
// A null or empty name asks for a generated one, and just those points are stamped with the
// current time.
TBaliza* TRuta::Nuevo_Punto(const TPuntoCoord& punto, const char* nombre) {
    auto* b = new TBaliza(this);
    b->punto = punto;
    if (nombre != nullptr && *nombre) {
        b->SetSubString(TBaliza::kNombre, nombre);
    } else {
        // A unique name, as waypoint files give their new points; the point is stamped with the time.
        TTempsUTC ahora;
        ahora.Set_Ahora();
        b->tiempo = ahora.Segs1970();
        // One counter serves all routes for the life of the process, so numbers do not start again
        // with each route; the loop goes on while this route already holds the name. The first is
        // r001, and past 999 the number simply grows to r1000.
        static std::atomic<int> contador{0};
        DString texto;
        do {
            texto.Vacia();
            texto.Dsprintf("%s%03d", kPrefijoPunto, ++contador);
        } while (Busca_Nombre(texto.c_str()) >= 0);
        b->SetSubString(TBaliza::kNombre, texto.c_str());
    }
    // A point without a symbol takes the one set for route points, or the general one when that
    // setting is empty.
    if (b->GetSubString(TBaliza::kSimbolo).strlen() == 0) {
        DString simbolo(Config().Simbolo_WP_Ruta.c_str());
        if (simbolo.strlen() == 0) simbolo = Config().Simbolo.c_str();
        b->SetSimbolo(simbolo.c_str());
    }
    return b;
}

// The shape of leg k, from point k to point k+1, is held by point k. Null means a straight leg or
// no such point, and callers such as Vecinos_Tramo count on that when they ask for k-1 or k+1
// beyond the ends.
TPolilineaCoords* TRuta::Forma_Tramo(int k) const {
    const TBaliza* b = At(k);
    return b != nullptr ? b->Forma() : nullptr;
}

// Each shape keeps its own copy of the route's colour and widths, so a change of color, ancho or
// valor_estilo shows on the legs only after Estilo_Formas has run this over all of them.
void TRuta::Estilo_Forma(TPolilineaCoords& forma) const {
    if (forma.Estilo() == nullptr) forma.Crea_Estilo();
    TEstiloPolilinea* e = forma.Estilo();
    e->color_linea = color;
    e->ancho_pixels = ancho;
    e->ancho_metros = valor_estilo;
}

void TRuta::Estilo_Formas() {
    for (int k = 0; k < Count(); ++k)
        if (TPolilineaCoords* f = Forma_Tramo(k)) Estilo_Forma(*f);
}

// Takes over the shape for the leg that starts at point k, replacing the one it had; a null shape
// just makes the leg straight. With ajusta the two route points move onto the shape's ends. False
// when there is no point k, and the shape given is then destroyed.
bool TRuta::SetTramoOnRoad(int k, std::unique_ptr<TPolilineaCoords> forma, bool ajusta) {
    Olvida_Distancias();
    TBaliza* b = At(k);
    if (b == nullptr) return false;
    b->BorraForma();
    if (!forma) return true;
    // This comes before the rectangle and the length so that both include the added vertex. A
    // shape starting 50 m away gets the route point in front, and ajusta then leaves that point
    // where it is; one starting 0.5 m away is kept unchanged and ajusta moves the point onto its
    // first vertex.
    if (forma->puntos.size() > 1 && forma->puntos.front().Distancia(b->punto, 1) > kDistanciaInicioForma)
        forma->puntos.insert(forma->puntos.begin(), b->punto);
    forma->Calcula_Rect();
    forma->tipo = TPolilineaCoords::kAbierta;
    Estilo_Forma(*forma);
    // Prepara_Distancias and Datos_Por_Tiempo read the stored length, so it must be computed from
    // the final vertices.
    forma->Calcula_Longitud(false);
    if (ajusta && forma->puntos.size() >= 2) {
        b->punto = forma->puntos.front();
        if (TBaliza* siguiente = At(k + 1)) siguiente->punto = forma->puntos.back();
    }
    b->PonForma(std::move(forma));
    return true;
}

// Only inner points can go: the first, the last and indices out of range answer false, with the
// route unchanged.
bool TRuta::Quita_Punto_Ruta(int i) {
    Olvida_Distancias();
    if (i <= 0 || i >= Count() - 1) return false;
    TBaliza* anterior = At(i - 1);
    TBaliza* punto = At(i);
    // Point i owns the shape of leg i and takes it along when it is removed, so that shape is
    // first appended to the one of leg i-1, whose rectangle and length are then computed anew.
    if (anterior->Forma() != nullptr && punto->Forma() != nullptr) {
        anterior->Forma()->Anyade_Al_Final(*punto->Forma());
        anterior->Forma()->Calcula_Rect();
        anterior->Forma()->Calcula_Longitud(false);
    }
    Elimina_SubObjeto(i);
    // Keeps the on-road legs numbered like the points: with point 2 gone, legs 1 and 2 become the
    // single leg 1, and leg k still runs from point k to point k+1.
    if (tramos_) tramos_->Une_Tramos(i - 1, i);
    return true;
}

// Point times are the start plus the running sum of the leg times: a start of 1000 and legs of 60
// and 90 seconds give 1000, 1060 and 1150. A leg that does not exist adds nothing, and without
// on-road legs or with fewer than two points no time changes.
void TRuta::Asigna_Tiempos_OnRoad(double inicio) {
    if (!tramos_ || Count() < 2) return;
    double t = inicio;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) t += tramos_->Existe(i - 1) ? double((*tramos_)[i - 1]->tiempo) : 0.0;
        if (TBaliza* b = At(i)) b->tiempo = t;
    }
}

void TRuta::Intercambia_Contenido(TRuta& otra) {
    Olvida_Distancias();
    otra.Olvida_Distancias();
    Intercambia(otra);
    tramos_.swap(otra.tramos_);
    // The points have changed route, so those of both sides are told their new parent.
    for (int i = 0; i < Count(); ++i)
        if (TBaliza* b = At(i)) b->SetPadre(this);
    for (int i = 0; i < otra.Count(); ++i)
        if (TBaliza* b = otra.At(i)) b->SetPadre(&otra);
}

void TRuta::Copia(const TRuta& otra) {
    Olvida_Distancias();
    // A route copied onto itself must stop here, because BorraPuntos below would remove the very
    // points to be copied.
    if (&otra == this) return;
    BorraPuntos();
    SetNombre(otra.Nombre());
    // The flag is only ever raised here: copying an unmodified route does not clear a modification
    // already noted in this one.
    if (otra.Modificado()) PonFlag(kFlagModificado, true);
    codigo_estilo = otra.codigo_estilo;
    estado = otra.estado;
    for (int i = 0; i < otra.Count(); ++i) {
        const TBaliza* b = otra.At(i);
        if (b == nullptr) continue;
        // Points are copied one by one, each new one with this route as parent, so the two routes
        // share none. Null entries are skipped, and later points then get lower indices than in
        // the source.
        auto* copia = new TBaliza(this);
        copia->Copia(*b);
        Inserta(copia, -1, false);
    }
}

bool TRuta::Ruta_De_Linea(const TPolilineaCoords& linea) {
    // A line of fewer than two points answers false before anything of the route is touched.
    // Otherwise the old contents go, and the route becomes the two points Start and End with a
    // copy of the whole line as the shape of leg 0.
    if (linea.puntos.size() < 2) return false;
    TBaliza* inicio = Nuevo_Punto(linea.puntos.front(), "Start");
    TBaliza* fin = Nuevo_Punto(linea.puntos.back(), "End");
    Vacia();
    Anyade_Punto_Ruta(inicio);
    Anyade_Punto_Ruta(fin);
    ancho = kAnchoDesdeLinea;
    auto forma = std::make_unique<TPolilineaCoords>();
    forma->Copia(linea);
    // The route points were made from the line's own ends, so there is nothing to adjust.
    return SetTramoOnRoad(0, std::move(forma), false);
}

// Puts the points in profile order, each route point followed by the vertices of its leg. They are
// added to whatever destino already holds, as nothing here empties it; a route of fewer than two
// points leaves it unchanged.
void De_Ruta(const TRuta& ruta, TPolilineaCoords& destino) {
    if (ruta.Count() < 2) return;
    destino.Crea_Estilo();
    destino.tipo = TPolilineaCoords::kAbierta;
    destino.Estilo()->color_linea = ruta.color;
    destino.Estilo()->ancho_pixels = ruta.ancho;
    for (int i = 0; i < ruta.Count(); ++i) {
        const TBaliza* b = ruta.At(i);
        if (b == nullptr) continue;
        destino.puntos.push_back(b->punto);
        if (const TPolilineaCoords* f = b->Forma()) destino.Anyade_Al_Final(*f);
    }
    destino.Calcula_Rect();
}

// Made at the first request and owned by the route, so callers must not delete it.
TPolilineaCoords* TRuta::Polilinea_Auxiliar() {
    if (!auxiliar_) auxiliar_ = std::make_unique<TPolilineaCoords>(this);
    return auxiliar_.get();
}

// ---- Editing ----

void TRuta::Invierte() {
    Olvida_Distancias();
    const int n = Count();
    if (n == 0) return;
    // No leg starts at the last point; clearing its shape leaves the place free for the one that
    // the loop moves there.
    At(n - 1)->BorraForma();
    // Reversed, the leg between points i and i+1 starts at the old point i+1, so its shape is
    // turned round and handed to that point. Going down from the end means point i+1 has already
    // given up its own shape. For A B C, the shape of A-B goes to B and that of B-C to C, which
    // serves the new order C B A.
    for (int i = n - 2; i >= 0; --i) {
        std::unique_ptr<TPolilineaCoords> f = At(i)->SueltaForma();
        if (f) {
            f->Invierte();
            At(i + 1)->PonForma(std::move(f));
        }
    }
    std::vector<TBaliza*> puntos;
    for (int i = n - 1; i >= 0; --i)
        puntos.push_back(At(i));
    // The local vector holds the points while the list is emptied. Taking them out from the end
    // keeps the remaining indices valid, and they then go back in reverse order.
    for (int i = n - 1; i >= 0; --i)
        TBalizasBase::puntos_.Extrae(i);
    for (TBaliza* b : puntos)
        TBalizasBase::puntos_.Inserta(b, -1);
    TeModifique(TeModifiqueParam(0));
}

// Exchanges two points of the route, given in either order; equal or missing indices change
// nothing. Leg shapes are sorted out first, while the points still stand at their old places.
void TRuta::Intercambia_Puntos(int a, int b) {
    Olvida_Distancias();
    if (a == b || At(a) == nullptr || At(b) == nullptr) return;
    const int c = std::min(a, b), d = std::max(a, b);
    // The leg that arrives at c and the one that leaves d each get a different end point, so their
    // shapes no longer fit and are dropped.
    if (TBaliza* p = At(c - 1)) p->BorraForma();
    if (At(d + 1) != nullptr) At(d)->BorraForma();
    // When the two are neighbours the leg between them survives in the opposite direction: its
    // shape is reversed and moves to the old d, which will come first. Otherwise the leg leaving c
    // and the one arriving at d change an end too and lose their shapes.
    if (c + 1 == d) {
        std::unique_ptr<TPolilineaCoords> f = At(c)->SueltaForma();
        if (f) {
            f->Invierte();
            At(d)->PonForma(std::move(f));
        }
    } else {
        At(c)->BorraForma();
        At(d - 1)->BorraForma();
    }
    TBaliza* pc = At(c);
    TBaliza* pd = At(d);
    // The higher index goes out first so that c stays valid, and the lower goes in first so that d
    // is right again. With A B C D E, c = 1 and d = 3: taking out D and B leaves A C E, D at 1
    // gives A D C E, and B at 3 gives A D C B E.
    TBalizasBase::puntos_.Extrae(d);
    TBalizasBase::puntos_.Extrae(c);
    TBalizasBase::puntos_.Inserta(pd, c);
    TBalizasBase::puntos_.Inserta(pc, d);
}

// ---- Measures ----

int TRuta::Puntos_Grupo(int k) const {
    const TPolilineaCoords* f = Forma_Tramo(k);
    return f != nullptr ? int(f->puntos.size()) + 1 : 1;
}

int TRuta::Num_Puntos_Perfil() const {
    int n = 0;
    for (int k = 0; k < Count(); ++k)
        n += Puntos_Grupo(k);
    return n;
}

// Only marks the running distances as stale; the next request rebuilds them. Any code that moves a
// point or changes a shape must call this, because Prepara_Distancias notices by itself only
// another number of points or another set or number of on-road legs.
void TRuta::Olvida_Distancias() const {
    std::lock_guard<std::mutex> cierre(cerrojo_distancias_);
    distancias_validas_ = false;
}

// The caller must already hold cerrojo_distancias_, as Distancia_Entre_Puntos does. The mutex is
// not taken here, and taking it twice in one thread is not allowed for a std::mutex.
void TRuta::Prepara_Distancias() const {
    const int n = Count();
    // -1 tells a route without on-road legs from one whose list of legs is empty.
    const int num_tramos = tramos_ ? tramos_->Count() : -1;
    if (distancias_validas_ && int(acumuladas_.size()) == n && tramos_distancias_ == tramos_.get() &&
        num_tramos_distancias_ == num_tramos)
        return;
    // Entry i is the distance from the start to point i, and entry 0 stays 0: legs of 900 and 300
    // m give 0, 900 and 1200.
    acumuladas_.assign(size_t(std::max(n, 0)), 0.0);
    double d = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        double tramo;
        if (tramos_) {
            // With on-road legs a leg that does not exist counts 0 here, not the straight
            // distance, though its shape may still supply a length below.
            tramo = tramos_->Existe(i) ? double((*tramos_)[i]->distancia) : 0.0;
        } else {
            const TBaliza* p = At(i);
            const TBaliza* q = At(i + 1);
            tramo = p != nullptr && q != nullptr ? p->punto.Distancia(q->punto, 1) : 0.0;
        }
        // The longer one counts: a leg of 900 m with a shape of 1200 m adds 1200, and with a shape
        // of 850 m it adds 900.
        if (const TPolilineaCoords* f = Forma_Tramo(i); f != nullptr && double(f->longitud) > tramo)
            tramo = double(f->longitud);
        d += tramo;
        acumuladas_[size_t(i) + 1] = d;
    }
    distancias_validas_ = true;
    tramos_distancias_ = tramos_.get();
    num_tramos_distancias_ = num_tramos;
}

float TRuta::Distancia_Entre_Puntos(int a, int b) const {
    // The indices are held to the route: with 4 points, a = -2 and b = 9 measure from 0 to 3, the
    // whole length. When nothing is left between them, or they come in reverse order, the answer
    // is 0 and never negative.
    const int desde = std::max(a, 0);
    const int hasta = std::min(b, Count() - 1);
    if (desde >= hasta) return 0.0f;
    std::lock_guard<std::mutex> cierre(cerrojo_distancias_);
    Prepara_Distancias();
    return float(acumuladas_[size_t(hasta)] - acumuladas_[size_t(desde)]);
}

// Splits a profile index into a route point and a place in its group by taking off whole groups.
// If point 0 has a shape of 3 vertices its group counts 4: index 3 gives position 0 and place 3,
// the last vertex, and index 4 gives position 1 and place 0. On false the outputs are not written.
bool TRuta::Perfil_A_Punto(int indice, int& posicion, int& en_grupo) const {
    if (indice < 0) return false;
    int resto = indice;
    for (int k = 0; k < Count(); ++k) {
        const int g = Puntos_Grupo(k);
        if (resto < g) {
            posicion = k;
            en_grupo = resto;
            return true;
        }
        resto -= g;
    }
    return false;
}

// Adds up leg by leg without the stored running distances: a leg with a shape counts the shape's
// length and another one the straight distance. An index past the end gives the whole sum.
float TRuta::Distancia_En_Perfil(int indice) const {
    if (indice <= 0) return 0.0f;
    double d = 0.0;
    int resto = indice;
    for (int k = 0; k < Count(); ++k) {
        const TPolilineaCoords* f = Forma_Tramo(k);
        const int g = Puntos_Grupo(k);
        if (resto < g) {
            // Place 0 is the route point and place 1 the first vertex of the shape, hence the
            // minus one: place 3 measures up to vertex 2.
            if (f != nullptr && resto > 0) d += Largo_Forma(*f, 0, resto - 1);
            return float(d);
        }
        if (f != nullptr)
            d += double(f->longitud);
        else if (const TBaliza* q = At(k + 1))
            d += At(k)->punto.Distancia(q->punto, 1);
        resto -= g;
    }
    return float(d);
}

// Here b is a vertex index within the shape of leg a, counted from 0, not a place in the profile
// group; vertex 0 and straight legs add nothing to the distance of point a.
float TRuta::Distancia_En_Punto(int a, int b) const {
    double d = Distancia_Desde_Inicio(a);
    if (const TPolilineaCoords* f = Forma_Tramo(a); f != nullptr && b > 0) d += Largo_Forma(*f, 0, b);
    return float(d);
}

int TRuta::Indice_Perfil_Por_Distancia(double distancia) const {
    // Distances off the route are held to its ends: zero or less gives the first profile point,
    // and more than the total length gives the last.
    if (distancia <= 0.0) return 0;
    if (distancia > double(Longitud_Total())) return Num_Puntos_Perfil() - 1;
    int cuenta = 0;
    for (int i = 0; i + 1 < Count(); ++i) {
        const TPolilineaCoords* f = Forma_Tramo(i);
        if (double(Distancia_Desde_Inicio(i + 1)) > distancia) {
            if (f == nullptr) return cuenta;
            const double resto = distancia - double(Distancia_Desde_Inicio(i));
            const int m = int(f->puntos.size());
            for (int j = 0; j < m; ++j)
                if (Largo_Forma(*f, 0, j) > resto) return cuenta + j;
            return cuenta + std::max(m - 1, 0);
        }
        cuenta += f != nullptr ? int(f->puntos.size()) : 1;
    }
    return -1;
}

// Area of the polygon of the route points, in the plane coordinates of the current system; leg
// shapes take no part. Its sign depends on the direction of travel, so the area field takes the
// absolute value. Fewer than three points enclose nothing.
double TRuta::Area() const {
    const int n = Count();
    if (n < 3) return 0.0;
    std::vector<double> x(size_t(n), 0.0), y(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        DString zona;
        At(i)->punto.Componentes_Sistema(AjustesGeodesia().Sistema(), zona, x[size_t(i)], y[size_t(i)]);
    }
    double suma = 0.0;
    for (int j = 0; j < n; ++j) {
        // Point 0 pairs with the last one, which closes the polygon. Each side adds its trapezoid
        // down to the x axis: (0,0), (0,10), (10,10), (10,0) gives 0, 0, 100 and 0, so 100 before
        // the scale factor and 99.920016 after it.
        const int p = j == 0 ? n - 1 : j - 1;
        suma += (x[size_t(j)] - x[size_t(p)]) * (y[size_t(p)] + y[size_t(j)]) * 0.5;
    }
    return suma * kFactorArea;
}

// Shortens the route by the radii of its points: once at each end and twice at an inner point,
// where the circle is both entered and left. For 100000 m with radii 1000, 400, 400 and 1000 that
// takes off 1000 + 800 + 800 + 1000 and leaves 96400. A radius of zero or less takes off nothing.
float TRuta::Distancia_Optimizada() const {
    double d = Longitud_Total();
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const double r = At(i)->Radio() > 0.0f ? double(At(i)->Radio()) : 0.0;
        d -= (i == 0 || i == n - 1) ? r : 2.0 * r;
    }
    return float(d);
}

// The first point always sets the value, so a route that lies wholly below zero gets its true
// maximum instead of 0; an empty route gives 0.
float TRuta::Altura_Maxima() const {
    float m = 0.0f;
    for (int i = 0; i < Count(); ++i)
        if (i == 0 || At(i)->punto.altitude >= m) m = At(i)->punto.altitude;
    return m;
}

float TRuta::Altura_Minima() const {
    float m = 0.0f;
    for (int i = 0; i < Count(); ++i)
        if (i == 0 || At(i)->punto.altitude < m) m = At(i)->punto.altitude;
    return m;
}

// Adds only the rises from point to point: altitudes 100, 150, 120 and 200 give 50 + 80 = 130.
// Altitudes along the leg shapes are not looked at.
float TRuta::Desnivel_Positivo() const {
    double d = 0.0;
    for (int i = 1; i < Count(); ++i) {
        const double s = double(At(i)->punto.altitude) - double(At(i - 1)->punto.altitude);
        if (s > 0.0) d += s;
    }
    return float(d);
}

// Heading of the leg that arrives at the point, in radians from 0 up to but not including a full
// turn: -0.5 becomes about 5.78. The first point has no such leg and answers 0, as do indices out
// of range.
float TRuta::Rumbo_Tramo(int indice) const {
    if (indice <= 0 || indice >= Count()) return 0.0f;
    float r = At(indice - 1)->punto.Rumbo(At(indice)->punto, false);
    const float vuelta = float(2.0 * std::numbers::pi);
    while (r < 0.0f)
        r += vuelta;
    while (r >= vuelta)
        r -= vuelta;
    return r;
}

// ---- The common interface ----

bool TRuta::Retorna_Extremos_Campo(TEnumCampo campo, double& minimo, double& maximo, bool /*bruto*/, int /*primero*/,
                                   int /*ultimo*/) {
    // Altitude is the only field answered. On false minimo and maximo are not written, so callers
    // must look at the result first.
    if (int(campo) != CAMPO_ALTITUD || Count() == 0) return false;
    for (int i = 0; i < Count(); ++i) {
        double a = At(i)->punto.altitude;
        if (a < kAltitudMinimaExtremos) a = 0.0;
        if (i == 0 || a < minimo) minimo = a;
        if (i == 0 || a > maximo) maximo = a;
    }
    return true;
}

void TRuta::Tiempo_Inicio(TTempsUTC& t) const {
    PonTiempo(t, Tiempo_De(At(0)));
}

void TRuta::Tiempo_Fin(TTempsUTC& t) const {
    PonTiempo(t, Tiempo_De(At(Count() - 1)));
}

DString TRuta::Nombre_Punto(int indice) const {
    const TBaliza* b = At(indice);
    return b != nullptr ? b->GetSubString(TBaliza::kNombre) : DString();
}

int TRuta::Icono_Punto(int indice, bool& encontrado) {
    const TBaliza* b = At(indice);
    encontrado = b != nullptr;
    return b != nullptr ? b->codigo_icono : 0;
}

bool TRuta::Valor_Campo_Perfil(TEnumCampo campo, int posicion, int en_grupo, TValCampo& valor,
                               const TParamsRetValCampo& params) {
    // Place 0 is the route point itself and has all the point fields. The vertices of the shape,
    // at places 1 and up, know only their altitude.
    if (en_grupo == 0) return Retorna_Val_Campo_Baliza(posicion, campo, valor, params);
    const TPolilineaCoords* f = Forma_Tramo(posicion);
    if (int(campo) != CAMPO_ALTITUD || f == nullptr || en_grupo - 1 >= int(f->puntos.size())) return false;
    const float a = f->puntos[size_t(en_grupo - 1)].altitude;
    valor.SetDouble(a < kAltitudMinimaPerfil ? 0.0 : double(a));
    return true;
}

bool TRuta::Tiempo_Restante(int posicion, double distancia, double& al_siguiente, double& al_final, float velocidad,
                            float /*progreso*/) const {
    // False unless the current leg and the one after it both exist.
    if (!tramos_ || !tramos_->Existe(posicion) || !tramos_->Existe(posicion + 1)) return false;
    double resto = 0.0;
    // The legs after the current one count in full, and distancia is what remains of the current
    // one. At a speed of 20 with 1000 left and later legs of 4000 and 2000, al_siguiente is 50 and
    // al_final 200 + 100 + 50 = 350. Without a speed given, the legs' own times and the speed of
    // the current leg serve instead.
    for (int i = posicion + 1; i < tramos_->Count(); ++i) {
        if (!tramos_->Existe(i)) continue;
        const TPuntRutaOnRoad& t = *(*tramos_)[i];
        resto += velocidad > 0.0f ? double(t.distancia) / double(velocidad) : double(t.tiempo);
    }
    const double v = velocidad > 0.0f ? double(velocidad) : double((*tramos_)[posicion]->velocidad);
    al_siguiente = v > 0.0 ? distancia / v : 0.0;
    al_final = resto + al_siguiente;
    return true;
}

// Finds the place on a leg's shape nearest to a point, within the limits the caller put in datos,
// and writes the result back there. Straight legs answer false.
bool TRuta::Localiza_En_Tramo(int k, const TPuntoCoord& punto, TDatosPosicionTrack& datos) {
    TPolilineaCoords* f = Forma_Tramo(k);
    if (f == nullptr || f->puntos.empty()) return false;
    TBusquedaPosicion b;
    b.flags = TBusquedaPosicion::kVertices | TBusquedaPosicion::kTramos | TBusquedaPosicion::kPunto |
              TBusquedaPosicion::kProgreso;
    b.proyeccion = datos.proyeccion;
    b.radio = datos.distancia_maxima;
    b.anticipacion = datos.distancia_delante;
    if (!f->Localiza_Punto(punto, b)) return false;
    datos.cercano = b.punto;
    datos.distancia_en_tramo = b.progreso;
    datos.rumbo_delante = b.rumbo;
    // A negative heading means there is none; rumbo_coincide then keeps the value the caller gave
    // it.
    if (datos.rumbo >= 0.0f && b.rumbo >= 0.0f) {
        float dif = std::fabs(datos.rumbo - b.rumbo);
        // Takes the short way round the circle: headings 0.1 and 6.2 differ by 6.1, which becomes
        // about 0.18 and agrees.
        if (dif > float(std::numbers::pi)) dif = float(2.0 * std::numbers::pi) - dif;
        datos.rumbo_coincide = dif < kAnguloCoincide;
    }
    return true;
}

bool TRuta::Posicion_Por_Distancia(float indice, float distancia, TPuntoCoord& punto, float& rumbo) {
    int k = int(indice);
    if (k < 0 || k >= Count()) return false;
    // The index may lag behind the distance, so a distance past the end of the leg moves on one
    // leg, no more, and only if there is a next one.
    if (distancia > Distancia_Desde_Inicio(k + 1) && k + 2 < Count()) ++k;
    TPolilineaCoords* f = Forma_Tramo(k);
    if (f == nullptr) return false;
    TPuntoCoord antes, despues;
    Vecinos_Tramo(k, antes, despues);
    // The shape measures from its own start, so the distance up to point k is taken off first.
    return f->Punto_Rumbo_A_Distancia(distancia - Distancia_Desde_Inicio(k), punto, rumbo, antes, despues);
}

// Gives the points just before and just after leg k, which the shape's heading computation
// receives together with the distance. Point k must exist: it is read without a test.
void TRuta::Vecinos_Tramo(int k, TPuntoCoord& antes, TPuntoCoord& despues) const {
    // At the ends of the route no neighbour exists, and the leg's own end points stand in.
    antes = At(k)->punto;
    despues = At(k + 1) != nullptr ? At(k + 1)->punto : At(k)->punto;
    // The last vertex of the previous shape is where this leg begins, so the one before it is
    // taken; for the next leg, vertex 1 is taken for the same reason.
    if (const TPolilineaCoords* fa = Forma_Tramo(k - 1); fa != nullptr && fa->puntos.size() >= 2)
        antes = fa->puntos[fa->puntos.size() - 2];
    else if (k > 0)
        antes = At(k - 1)->punto;
    if (const TPolilineaCoords* fs = Forma_Tramo(k + 1); fs != nullptr && fs->puntos.size() >= 2)
        despues = fs->puntos[1];
    else if (At(k + 2) != nullptr)
        despues = At(k + 2)->punto;
}

bool TRuta::Datos_Por_Tiempo(double tiempo, TDatosTiempoTrack& datos) {
    for (int k = 0; k + 1 < Count(); ++k) {
        const double inicio = At(k)->tiempo, fin = At(k + 1)->tiempo;
        // The first leg whose times enclose the moment decides, so at the exact time of a shared
        // point the earlier leg is used. If that leg is straight or too short in time the answer
        // is false and no later leg is tried.
        if (!Tiempo_Menor_Igual(inicio, tiempo) || !Tiempo_Menor_Igual(tiempo, fin)) continue;
        TPolilineaCoords* f = Forma_Tramo(k);
        const double duracion = fin - inicio;
        if (f == nullptr || duracion < kDuracionMinimaTramo) return false;
        TPuntoCoord antes, despues;
        Vecinos_Tramo(k, antes, despues);
        // Assumes constant speed along the leg: with 1200 m in 60 seconds, 15 seconds after its
        // start the place is 300 m along the shape and the speed is 20.
        const float a = float(double(f->longitud) / duracion * (tiempo - inicio));
        if (!f->Punto_Rumbo_A_Distancia(a, datos.posicion, datos.rumbo, antes, despues)) return false;
        datos.velocidad = duracion > kToleranciaTiempo ? float(double(f->longitud) / duracion) : 0.0f;
        return true;
    }
    return false;
}

// The indices are held to the route and rect is handed to each point in turn. False when no point
// contributed, as with an empty range.
bool TRuta::Extremos_Puntos(TRectCoord& rect, int primero, int ultimo) {
    primero = std::max(primero, 0);
    ultimo = std::min(ultimo, Count() - 1);
    bool alguno = false;
    for (int i = primero; i <= ultimo; ++i)
        if (At(i) != nullptr && At(i)->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

void TRuta::Tiempo_Anterior(double& tiempo) const {
    for (int i = 0; i + 1 < Count(); ++i)
        if (Tiempo_Menor_Igual(At(i)->tiempo, tiempo) && Tiempo_Menor_Igual(tiempo, At(i + 1)->tiempo)) {
            // Going back a little beyond the start of the leg puts the new time in the leg before,
            // so a repeated call moves on instead of staying at one point. With points at 1000,
            // 1100 and 1200, a time of 1150 becomes 1090; in the first leg the time stays as it
            // is.
            if (i > 0) tiempo = At(i)->tiempo - kPasoAnterior;
            return;
        }
}

void TRuta::Tiempo_Siguiente(double& tiempo) const {
    for (int i = 0; i + 1 < Count(); ++i)
        if (Tiempo_Menor_Igual(At(i)->tiempo, tiempo) && Tiempo_Menor_Igual(tiempo, At(i + 1)->tiempo)) {
            tiempo = At(i + 1)->tiempo;
            return;
        }
}

// ---- Exchange points ----

bool TRuta::PuntoIntercambio(int indice, TPuntoIntercambio& punto) const {
    const TBaliza* b = At(indice);
    if (b == nullptr) return false;
    punto.punto = b->punto;
    punto.tiempo = b->tiempo;
    punto.altitud = b->punto.altitude;
    // A route is one continuous segment, so no point starts a new one.
    punto.nuevo_segmento = false;
    punto.nombre = b->GetSubString(TBaliza::kNombre);
    return true;
}

void TRuta::AnyadePuntoIntercambio(const TPuntoIntercambio& punto) {
    Olvida_Distancias();
    auto* b = new TBaliza(this);
    b->punto = punto.punto;
    // The exchanged altitude is a field of its own and replaces the one that came with the
    // coordinates, so this must follow the copy of the position.
    b->punto.altitude = punto.altitud;
    b->tiempo = punto.tiempo;
    b->SetSubString(TBaliza::kNombre, punto.nombre.c_str());
    Inserta(b, -1, false);
}

bool TRuta::PonAltitudIntercambio(int indice, float altitud) {
    TBaliza* b = At(indice);
    if (b == nullptr) return false;
    // Great-circle distances do not depend on altitude, so the running distances stay valid.
    b->punto.altitude = altitud;
    return true;
}

void TRuta::VaciaPuntos() {
    Olvida_Distancias();
    BorraPuntos();
    // The on-road legs describe the points just removed and must go with them.
    tramos_.reset();
}

int TRuta::NumTramos() const {
    return tramos_ ? tramos_->Count() : 0;
}

double TRuta::VelocidadTramo(int tramo) const {
    return tramos_ && tramos_->Existe(tramo) ? double((*tramos_)[tramo]->velocidad) : 0.0;
}

bool TRuta::PolilineaCarretera(int punto, std::vector<TPuntoCoord>& puntos) const {
    const TPolilineaCoords* f = Forma_Tramo(punto);
    if (f == nullptr) return false;
    // The caller gets its own copy of the vertices; when the leg is straight, its vector is left
    // unchanged.
    puntos = f->puntos;
    return true;
}

// ---- Element behaviour ----

void TRuta::Vacia() {
    Olvida_Distancias();
    TTrackRutaBase::Vacia();
    tramos_.reset();
}

// Keeps a FAI triangle of four points closed by joining its first and last points. The result
// tells TeModifique whether to take the first point as the new reference: false only when the ends
// are already joined.
bool TRuta::Cierra_Tarea_Fai() {
    if (fai != 1 || Count() != 4) return true;
    TBaliza* primero = At(0);
    TBaliza* ultimo = At(3);
    if (primero->punto.Distancia(ultimo->punto, 1) <= kDistanciaCierre) return false;
    const double d_primero = primero->punto.Distancia(referencia, 1);
    const double d_ultimo = ultimo->punto.Distancia(referencia, 1);
    // The reference is where the start was after an earlier change, so the end nearer to it is the
    // one that did not move, and it follows the other. If the last point is dragged 500 m away,
    // the distances are 0 and 500 and the first point jumps onto the last.
    if (d_primero < d_ultimo)
        primero->punto = ultimo->punto;
    else
        ultimo->punto = primero->punto;
    return true;
}

void TRuta::TeModifique(TeModifiqueParam param) {
    // Runs after each edit: it discards the running distances, names a route that has no name, and
    // then closes the FAI task.
    Olvida_Distancias();
    TTrackRutaBase::TeModifique(param);
    if (Nombre().strlen() == 0) {
        DString patron = Config().ListEntryText(false);
        // A separator is added only to a folder that is not empty and does not already end in one.
        if (patron.strlen() > 0 && patron[patron.strlen() - 1] != '/' && patron[patron.strlen() - 1] != '\\')
            patron << "/";
        patron << IdiomaGPS().rutas[kTextoNombreRuta] << kPatronNombre;
        SetNewNameAutoNumeric(patron.c_str());
    }
    bool renueva = true;
    // Without a reference there is nothing to compare the ends with, so the first change of a
    // route that has points only records where it starts.
    if (referencia.Rellenado() || Count() == 0) renueva = Cierra_Tarea_Fai();
    if (renueva && Count() > 0) referencia = At(0)->punto;
}

bool TRuta::Modificado() const {
    // A change to any single point makes the whole route count as modified, even with the route's
    // own flag clear.
    if (TieneFlag(kFlagModificado)) return true;
    for (int i = 0; i < Count(); ++i)
        if (At(i) != nullptr && At(i)->Modificado()) return true;
    return false;
}

void TRuta::Hint_Elemento(THintElementoParams& params) {
    DString& t = params.texto;
    t.Vacia();
    DString carpeta, nombre;
    Nombre().Separa_Path_Fitx(carpeta, nombre);
    t << nombre;
    const int64_t i = params.indice;
    // The value for the whole route is negative and needs its own test, or it would decode as leg
    // 29999. Other negative values are legs: -3 is ~2, the leg from point 2 to point 3, and it is
    // shown only if the route has at least 4 points.
    if (i >= 0 || i == kHintElementoEntero) {
        double valor = Longitud_Total();
        TEnumUnidades unidad{};
        DString texto;
        Unidades().Convierte_a_Longitud_Oportuna(valor, unidad, texto, true, 0, true);
        t << "  " << texto;
    } else if (const int64_t k = ~i; k + 2 <= Count()) {
        t << kFinLineaHint;
        Texto_Distancia_Rumbo(At(int(k))->punto, At(int(k) + 1)->punto, t);
    }
}

void TRuta::ApoyaSuelo(TAltServer* servidor, int* nivel) {
    if (servidor == nullptr) return;
    const uint32_t ahora = GetTickCountAdv();
    // The signed difference keeps the comparison right when the 32-bit millisecond counter wraps
    // round to 0. A stored value of 0 means that no wait is pending.
    if (reintento_apoyo_ != 0 && int32_t(reintento_apoyo_ - ahora) > 0) return;
    bool falta = false;
    const auto pide = [&](TPuntoCoord& p) {
        // Each request starts from its own copy of the level, so what the server does with it
        // reaches neither the next point nor the caller.
        int local = nivel != nullptr ? *nivel : 0;
        if (!servidor->GetAltitude(p, local)) falta = true;
    };
    for (int i = 0; i < Count(); ++i) {
        TBaliza* b = At(i);
        if (b == nullptr) continue;
        pide(b->punto);
        if (TPolilineaCoords* f = b->Forma())
            for (TPuntoCoord& p : f->puntos)
                pide(p);
    }
    if (tramos_)
        for (int i = 0; i < tramos_->Count(); ++i) {
            if (!tramos_->Existe(i) || !(*tramos_)[i]->geometria) continue;
            for (TPuntoCoord& p : (*tramos_)[i]->geometria->puntos) {
                pide(p);
                p.altitude += kAlturaSobreCarretera;
            }
        }
    // The lowest bit is set so that a retry time that happens to be 0 is not taken for no wait;
    // this delays it by a millisecond at most.
    reintento_apoyo_ = falta ? (ahora + kReintentoApoyoMs) | 1u : 0;
}

int TRuta::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    if (!tramos_) return TTrackRutaBase::ObtenHijos_Adv(hijos, params);
    for (int i = 0; i < Count(); ++i) {
        TBaliza* b = At(i);
        // An on-road route lists only points worth showing: those with a name, a symbol and an
        // icon code other than 0, 1 and kIconoSinMostrar. The rest stay in the route but out of
        // the listing.
        if (b == nullptr || b->GetSubString(TBaliza::kNombre).strlen() == 0) continue;
        if (b->codigo_icono == 0 || b->codigo_icono == 1 || b->codigo_icono == kIconoSinMostrar) continue;
        if (b->GetSubString(TBaliza::kSimbolo).strlen() == 0) continue;
        hijos.Inserta(b);
    }
    return hijos.Count();
}

bool TRuta::UnLoad() {
    // A route with on-road legs refuses to be unloaded and keeps its contents.
    if (tramos_) return false;
    return TTrackRutaBase::UnLoad();
}

bool TRuta::Aceptas_Drag(TElementoGPS* elemento, bool copia) {
    if (elemento == nullptr) return false;
    if (elemento->Tipo_Obj() == OBJ_BALIZA) return true;
    // A route is accepted only as a copy, because Inserta_Hijo deletes the route it is given.
    return elemento->Tipo_Obj() == OBJ_RUTA && copia;
}

// A route dropped here has its points copied to the end of this one and is then deleted, so the
// caller must not use hijo after a successful call. When this returns null from its own tests,
// hijo has not been touched. Other kinds of element go to the base class.
TElementoGPS* TRuta::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& error) {
    Olvida_Distancias();
    if (params.bandera || hijo == nullptr) return nullptr;
    auto* otra = hijo->Tipo_Obj() == OBJ_RUTA ? dynamic_cast<TRuta*>(hijo) : nullptr;
    if (otra == nullptr) return TTrackRutaBase::Inserta_Hijo(hijo, params, error);
    // Joining a route to itself would lengthen the list while it is being walked, and then delete
    // this very object.
    if (otra == this) return nullptr;
    for (int i = 0; i < otra->Count(); ++i) {
        if (otra->At(i) == nullptr) continue;
        auto* copia = new TBaliza(this);
        copia->Copia(*otra->At(i));
        Inserta(copia, -1, false);
    }
    TeModifique(TeModifiqueParam(0));
    delete otra;
    return this;
}

bool TRuta::Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) {
    Olvida_Distancias();
    if (!TTrackRutaBase::Desplaza_Orden_hijo(hijo, paso)) return false;
    // A step of 0 moves nothing, so the route is not marked as changed.
    if (paso != 0) TeModifique(TeModifiqueParam(0));
    return true;
}

bool TRuta::Clonate(TParamsClonate& params) const {
    // Only a destination that really is a route takes the full copy, which replaces its points;
    // other kinds are left to the base class.
    auto* destino = params.tipo == OBJ_RUTA ? dynamic_cast<TRuta*>(params.destino) : nullptr;
    if (destino == nullptr) return TTrackRutaBase::Clonate(params);
    destino->Copia(*this);
    return true;
}

bool TRuta::Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* elemento, DString& texto,
                       uint16_t /*palabra*/) {
    texto.Vacia();
    TBaliza* b = Nuevo_Punto(punto, nullptr);
    // A waypoint dropped on the route is copied into the new point and stays with its owner.
    if (auto* soltado =
            elemento != nullptr && elemento->Tipo_Obj() == OBJ_BALIZA ? dynamic_cast<TBaliza*>(elemento) : nullptr)
        b->Copia(*soltado);
    const int n = Count();
    // The new point goes after the given index, held to the route. With 3 points, index 1 inserts
    // at position 2, index 7 at position 3, the end, and index -5 at position 0.
    int64_t despues = n == 0 ? -1 : std::min<int64_t>(indice, n - 1);
    if (despues < -1) despues = -1;
    const int posicion = Inserta(b, int(despues + 1), false);
    TeModifique(TeModifiqueParam(0));
    return posicion > 0 && indice != int64_t(n);
}

unsigned TRuta::MemoriaUsada() {
    unsigned m = kMemoriaObjeto;
    for (int i = 0; i < Count(); ++i)
        if (At(i) != nullptr) m += At(i)->MemoriaUsada();
    if (auxiliar_) m += auxiliar_->MemoriaUsada();
    if (tramos_) m += tramos_->MemoriaUsada();
    return m;
}

bool TRuta::GetElemTime(TTempsUTC& tiempo) {
    PonTiempo(tiempo, Tiempo_De(At(0)));
    // The answer is true even when the first point has no time; tiempo is then empty.
    return true;
}

// ---- Field values ----

bool TRuta::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    if (int(campo) != CAMPO_RUTA_FAI) return TTrackRutaBase::Get_Lista_Campo(dc, campo, lista);
    // The numbers are the values stored in fai, and the same two texts are written again in
    // Retorna_Val_Campo_Global2, so a change must be made in both places.
    lista.Inserta(new TValCampo(0.0, "No FAI route", nullptr));
    lista.Inserta(new TValCampo(1.0, "FAI Triangle", nullptr));
    return true;
}

void TRuta::Obten_Campos_Props(TCampos& campos) {
    // On-road routes have a fixed list: neither the user's definitions nor the expansion of
    // subfields applies to them.
    if (tramos_) {
        for (int c : {1202, 108, 1212, 1213, 1209, 1210, 1211, 1214, 1215, 1216, 1217, 1218, 1221})
            campos.Anyade(TEnumCampo(c));
        return;
    }
    // The property definitions of routes, when the user's file gives them, replace the built-in list.
    if (!CamposXML().Obten_Campos(campos, OBJ_RUTA, -1, "")) {
        for (int c : {1222, 1202, 1803, 1203, 1204, 1205, 1206, 119, 121, 122, 123, 124, 1806, 1207})
            campos.Anyade(TEnumCampo(c));
        // Added only to the built-in list; definitions from the user's file decide for themselves
        // whether it appears.
        if (fai != 0) campos.Anyade(CAMPO_RUTA_DISTANCIA_FAI);
    }
    InflaSubCampos(campos);
}

bool TRuta::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    try {
        valor.texto.Vacia();
        valor.valor = 0.0;
        const int c = int(campo);
        // These fields belong to the on-road legs, which answer with value and text. A route
        // without legs shows a formatted 0.
        if (c == CAMPO_TIEMPO_TOTAL || (c >= CAMPO_RUTA_CALCULO_TOTAL && c <= CAMPO_RUTA_NODOS)) {
            if (tramos_) return tramos_->Retorna_Val_Campo(campo, valor);
            valor.SetDouble(0.0);
        } else {
            switch (c) {
            case CAMPO_ALTURA_MAXIMA:
                valor.SetDouble(Altura_Maxima());
                break;
            case CAMPO_ALTURA_MINIMA:
                valor.SetDouble(Altura_Minima());
                break;
            case CAMPO_DESNIVEL:
                valor.SetDouble(Count() > 0 ? double(At(Count() - 1)->punto.altitude) - double(At(0)->punto.altitude)
                                            : 0.0);
                break;
            case CAMPO_RANGO_ALTURA:
                valor.SetDouble(double(Altura_Maxima()) - double(Altura_Minima()));
                break;
            case CAMPO_SUBIDA:
                valor.SetDouble(Desnivel_Positivo());
                break;
            case CAMPO_RUTA_NOMBRE:
                return TElementoGPS::Retorna_Val_Campo_Global2(CAMPO_NOMBRE_FICHERO, valor, params);
            case CAMPO_RUTA_COMENTARIO:
                return TElementoGPS::Retorna_Val_Campo_Global2(CAMPO_NOMBRE_CORTO, valor, params);
            case CAMPO_RUTA_LONGITUD:
                valor.SetDouble(Longitud_Total());
                break;
            case CAMPO_RUTA_AREA:
                valor.SetDouble(std::fabs(Area()));
                break;
            case CAMPO_RUTA_COLOR:
                // Passing through an unsigned type keeps a colour with its top bit set positive in
                // the double.
                valor.SetDouble(double(uint32_t(color.col)));
                break;
            case CAMPO_RUTA_ANCHO:
                valor.SetInteger(ancho);
                break;
            case CAMPO_RUTA_ESTILO:
                valor.SetDouble(valor_estilo);
                break;
            case CAMPO_RUTA_FAI:
                valor.SetInteger(fai);
                valor.texto = fai != 0 ? "FAI Triangle" : "No FAI route";
                return true;
            case CAMPO_RUTA_DISTANCIA_FAI:
                valor.SetDouble(Distancia_Optimizada());
                break;
            case CAMPO_LISTA_PUNTOS:
                valor.SetInteger(Count());
                break;
            case CAMPO_MEMORIA:
                valor.SetInteger(int32_t(MemoriaUsada()));
                valor.texto << int32_t(MemoriaUsada());
                return true;
            default:
                return TTrackRutaBase::Retorna_Val_Campo_Global2(campo, valor, params);
            }
        }
        // Cases that end in break have set just the number, and their text is made here; those
        // that return have already settled their text.
        Prepara_String_Campo(campo, valor, params);
        return true;
    } catch (...) {
        valor.texto = "Undef. error in TRuta::Retorna_Val_Campo_Global2";
        return false;
    }
}

int TRuta::Campo_Global_Editable(TEnumCampo campo) const {
    if (CampoEditable(int(campo))) return 1;
    return TTrackRutaBase::Campo_Global_Editable(campo);
}

bool TRuta::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    switch (int(campo)) {
    case CAMPO_RUTA_COLOR:
        // Going through int64_t lets a negative number wrap into 32 bits; converting a negative
        // double straight to an unsigned type is undefined.
        color = TColorIG(uint32_t(int64_t(valor.AsDouble())));
        Estilo_Formas();
        break;
    case CAMPO_RUTA_ANCHO:
        ancho = valor.AsInteger();
        Estilo_Formas();
        break;
    case CAMPO_RUTA_ESTILO:
        valor_estilo = float(valor.AsDouble());
        Estilo_Formas();
        break;
    case CAMPO_RUTA_FAI:
        fai = valor.AsInteger();
        // Choosing a FAI type overwrites the radius of each point, with one value for the two ends
        // and another between them. Going back to 0 leaves the radii as they are.
        if (fai != 0)
            for (int i = 0; i < Count(); ++i)
                At(i)->SetRadio(i == 0 || i == Count() - 1 ? kRadioFaiExtremo : kRadioFaiIntermedio);
        break;
    case CAMPO_RUTA_COMENTARIO:
        return false;
    default:
        return TTrackRutaBase::Modifica_Campo_Global2(campo, valor, error);
    }
    // Besides marking the change, this lets a route just made a FAI triangle be closed at once.
    TeModifique(TeModifiqueParam(0));
    return true;
}

bool TRuta::Retorna_Val_Campo_Baliza(int indice, TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    TBaliza* b = At(indice);
    if (b == nullptr) return false;
    try {
        valor.texto.Vacia();
        valor.valor = 0.0;
        switch (int(campo)) {
        case CAMPO_ALTITUD:
            // A point without altitude answers true with an empty text, and returns before the
            // formatting would write a 0.
            if (b->punto.altitude < kAltitudMinimaPerfil) {
                valor.SetDouble(0.0);
                valor.texto.Vacia();
                return true;
            }
            valor.SetDouble(b->punto.altitude);
            break;
        case CAMPO_TRAMO_LONGITUD:
            // Leg fields describe the leg that arrives at the point, so the first point has none.
            if (indice == 0) return false;
            valor.SetDouble(Distancia_Entre_Puntos(indice - 1, indice));
            break;
        case CAMPO_TRAMO_DISTANCIA_INICIO:
            valor.SetDouble(Distancia_Desde_Inicio(indice));
            break;
        case CAMPO_TRAMO_RUMBO:
            if (indice == 0) return false;
            valor.SetDouble(Rumbo_Tramo(indice));
            break;
        case CAMPO_TRAMO_NUMERO:
            // Value and text are set, the answer stays false.
            valor.SetInteger(indice + 1);
            valor.texto << (indice + 1);
            return false;
        case CAMPO_TRAMO_NOMBRE:
            valor.SetString(b->GetSubString(TBaliza::kNombre).c_str());
            return true;
        case CAMPO_TRAMO_PENDIENTE_INVERSA: {
            double v = 0.0;
            if (indice > 0) {
                // Distance travelled for each unit of height, from altitudes cut to whole units:
                // 100.9 and 150.2 differ by 50, so 1000 m gives 20, and a descent gives a negative
                // value. A difference of 1 or less counts as level and gives 0, which also avoids
                // dividing by zero.
                const double dif =
                    std::trunc(double(b->punto.altitude)) - std::trunc(double(At(indice - 1)->punto.altitude));
                if (std::fabs(dif) > 1.0) v = double(Distancia_Entre_Puntos(indice - 1, indice)) / dif;
            }
            valor.SetDouble(v);
            break;
        }
        default:
            valor.texto = "Internal Error";
            return b->Retorna_Val_Campo_Global2(campo, valor, params);
        }
        Prepara_String_Campo(campo, valor, params);
        return true;
    } catch (...) {
        valor.texto = "Undef. error in TRuta::Retorna_Val_Campo_Baliza";
        return false;
    }
}
