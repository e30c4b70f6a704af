// What a track derives from its points: index and distance at a time or a distance, headings, speeds over
// a window, vertical speed, slope, accelerations, climb and descent, extents, the nearest point, and the
// repairs of point data (merging a repeated fix, interpolated times, positions and altitudes, outliers,
// the GPS-time correction, projection and datum changes).
//
// Method and limits: distances between points are great-circle distances (method 1 of the geodesy
// distances) or, where a range is concerned, differences of the points' cumulative distances, which the
// recalculation fills; a cumulative distance below zero is unset. Every quotient guards its divisor
// (time steps under a millisecond, lengths under a millimetre give 0), and indexes outside the points
// answer the neutral values, so empty, one-point and untimed tracks answer without failing.
#include <algorithm>
#include <cmath>

#include "geodesy/distances.h"
#include "geodesy/projection.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

constexpr double kGradosARadianes = 0.0174533;
// Time equality tolerance, seconds.
constexpr double kTiempoIgual = 0.001;
// Speeds above this are taken as faults, m/s.
constexpr float kVelocidadMaxima = 1000.0f;
// Slope limit, as rise over run: 2 means two metres up per metre along, and Pendiente_Ventana
// clamps to this in both directions.
constexpr float kPendienteMaxima = 2.0f;
// Climb: samples closer than these (and not the last) are skipped.
constexpr double kIntervaloAcumulado = 10.0;
constexpr double kDistanciaAcumulado = 50.0;
// Outliers.
constexpr double kSpanFechasDudosas = 153792000.0;
// 200 km/h in m/s, about 55.6. It is applied to the first point alone, which has no leg before it
// to confirm a jump.
constexpr double kVelocidadPrimerPunto = 200.0 / 3.6;
// In m/s. Both the leg into a point and the leg out of it must exceed this.
constexpr double kVelocidadAberrante = 400.0;
// In metres, tested on the legs either side of a point, or on the one leg leaving the first point.
constexpr double kSaltoAberrante = 500000.0;
constexpr double kCorreccionGPS = 13.0;
constexpr double kPausaLarga = 600.0;

// True when a is at or after t, where a value up to a millisecond earlier still counts as equal.
bool EnOAntes(double a, double t) {
    return a > t || std::fabs(a - t) < kTiempoIgual;
}

} // namespace

// Returns a position between points as index plus fraction. With visible points at 0, 10 and 20 s,
// t = 14 stops at i = 2 with q = 1, and (14 - 10) / 10 gives 1.4. The answer is -1 when there are
// fewer than two points to use, when t is not finite, or when t lies outside the track and
// extrapola is false.
float TTrack::Indice_Fraccional_Por_Tiempo(double t, bool extrapola) const {
    const int n = NumPuntos();
    if (n < 1 || !std::isfinite(t)) return -1.0f;
    // ultimo_activo, when it is 1 or more, replaces the last point as the end of the usable range.
    // The next check rejects a value that no longer fits the points.
    const int l = ultimo_activo >= 1 ? ultimo_activo : n - 1;
    if (l < 1 || l >= n) return -1.0f;
    if (!extrapola && (puntos_[0].tiempo > t || puntos_[size_t(l)].tiempo < t)) return -1.0f;
    bool anterior_visible = true;
    int q = -1;
    for (int i = 0; i < n; ++i) {
        const TPuntVol& p = puntos_[size_t(i)];
        const bool visible = p.Tiene_Flag(kPuntoVisible);
        if (visible) {
            if (EnOAntes(p.tiempo, t)) {
                if (i == 0) return 0.0f;
                // No fraction is computed when the point before is hidden, when t falls on this
                // point, or when no earlier visible point exists. Past this line q equals i - 1,
                // which is why the result below can be built on i - 1.
                if (!anterior_visible || std::fabs(p.tiempo - t) < kTiempoIgual || q < 0) return float(i);
                const double dt = p.tiempo - puntos_[size_t(q)].tiempo;
                const double e = t - puntos_[size_t(q)].tiempo;
                // A step too short to divide by, or a t beyond it, falls back to the start of the
                // leg.
                const double f = dt > kTiempoIgual && e < dt ? e / dt : 0.0;
                return float(double(i - 1) + f);
            }
            q = i;
        }
        anterior_visible = visible;
    }
    // Reached when no visible point is at or after t. The half step past the end point tells
    // callers that the time lies beyond it.
    return float(l) + 0.5f;
}

// Turns the fractional index into a cumulative distance, with -1 for a failed look-up. The time is
// passed by reference because an answer of exactly the first point also moves it to that point's
// time.
float TTrack::Distancia_Por_Tiempo(double& tiempo, bool extrapola) const {
    const float x = Indice_Fraccional_Por_Tiempo(tiempo, extrapola);
    const int n = NumPuntos();
    if (!(x >= 0.0f) || n < 2) return -1.0f;
    // The look-up can answer half a step past the last point, so the whole part is held within the
    // points.
    const int d = std::min(int(x), n - 1);
    const float f = x - float(d);
    if (d == 0 && f == 0.0f) {
        tiempo = puntos_[0].tiempo;
        return puntos_[0].distancia;
    }
    if (d + 1 >= n - 1) return puntos_[size_t(d)].distancia;
    const float a = puntos_[size_t(d)].distancia, b = puntos_[size_t(d + 1)].distancia;
    // With distances 100 and 150 and a fraction of 0.4 the result is 120.
    return a + (b - a) * f;
}

// Scans from the start for the first point whose distance is not below the one asked for. Several
// points at one distance therefore answer the earliest, a distance past the end answers the last
// point, and an empty track answers -1.
int TTrack::Indice_Perfil_Por_Distancia(double distancia) const {
    const int n = NumPuntos();
    for (int i = 0; i < n; ++i)
        if (!(double(puntos_[size_t(i)].distancia) < distancia)) return i;
    return n - 1;
}

float TTrack::Rumbo_Punto(int i) const {
    const int n = NumPuntos();
    if (i < 0 || i >= n || n < 2) return 0.0f;
    // The heading is that of the leg leaving the point. The last point has no such leg and takes
    // the one arriving.
    const int a = i < n - 1 ? i : i - 1;
    return puntos_[size_t(a)].punto.Rumbo(puntos_[size_t(a + 1)].punto, false);
}

// Prefers the heading stored with the point, kept in steps of two degrees, and converts it to
// radians: 45 means 90 degrees, about 1.571. An unknown heading is computed from the positions
// instead.
float TTrack::Direccion_Punto(int i) const {
    const TPuntVol* p = Punto(i);
    if (p == nullptr) return 0.0f;
    if (p->rumbo == kRumboDesconocido) return Rumbo_Punto(i);
    return float(double(p->rumbo) * 2.0 * kGradosARadianes);
}

// Mean speed between the points b places before and after a, with both ends held inside the track.
// A window that shrinks to one point gives 0.
float TTrack::Velocidad_Ventana(int a, int b) const {
    const int n = NumPuntos();
    if (n < 1) return 0.0f;
    const int i0 = std::min(std::max(a - b, 0), n - 1);
    const int i1 = std::min(std::max(a + b, 0), n - 1);
    if (i0 == i1) return 0.0f;
    const TPuntVol& p0 = puntos_[size_t(i0)];
    const TPuntVol& p1 = puntos_[size_t(i1)];
    double e = double(p1.distancia) - double(p0.distancia);
    // Cumulative distances that are both unset, or that run backwards between the ends, cannot be
    // subtracted. The direct distance between the two positions takes their place.
    if ((p0.distancia < -0.9f && p1.distancia < -0.9f) || e < 0.0) e = p0.punto.Distancia(p1.punto, 1);
    const float dt = float(p1.tiempo - p0.tiempo);
    // Written as a negated comparison so that a NaN time step is rejected along with zero and
    // negative ones.
    if (!(dt >= 0.001f)) return 0.0f;
    const float v = float(e) / dt;
    // A speed above the limit is reported as 0 instead of being clamped, so a faulty fix does not
    // show up as a plausible maximum.
    return v <= kVelocidadMaxima ? v : 0.0f;
}

double TTrack::Velocidad_Vertical_Ventana(int a, int b) const {
    const int n = NumPuntos();
    // The front end falls back to the point itself when a + b leaves the track. The back end has
    // no such fallback, so a window starting before the first point gives 0.
    int alto = a + b < n && a + b >= 0 ? a + b : a;
    const int bajo = a - b;
    if (alto < 0 || alto >= n || bajo < 0 || bajo >= n) return 0.0;
    const TPuntVol& p1 = puntos_[size_t(alto)];
    const TPuntVol& p0 = puntos_[size_t(bajo)];
    // Both ends need an altitude, since a missing one would appear as a sudden climb or drop.
    if (!p1.Con_Altitud() || !p0.Con_Altitud()) return 0.0;
    const double dt = p1.tiempo - p0.tiempo;
    if (!(std::fabs(dt) >= 0.001)) return 0.0;
    return (double(p1.punto.altitude) - double(p0.punto.altitude)) / dt;
}

namespace {

// The slope between the window's ends m and k, `atras` and `adelante` metres either side of the point.
float Pendiente_Ventana(const TPuntVol& pm, const TPuntVol& pk, double atras, double adelante) {
    // The run is the sum of the two distances, not a fresh measurement between m and k, so callers
    // must pass both as measured from the same point.
    const double c = atras + adelante;
    if (!(c >= 0.001)) return 0.0f;
    // A missing altitude at either end counts as level ground.
    const double dh = pk.Con_Altitud() && pm.Con_Altitud() ? double(pk.punto.altitude) - pm.punto.altitude : 0.0;
    // A rise of 30 m over 10 m gives 3, which is clamped to 2.
    return float(std::clamp(dh / c, double(-kPendienteMaxima), double(kPendienteMaxima)));
}

} // namespace

// The window reaches back to the last point at least "Slope_Distance_To_Use" metres before the point
// and forward to the first at least that far after it (or the track's ends).
float TTrack::Pendiente_Punto(int s) const {
    const int n = NumPuntos();
    if (s <= 0 || s >= n) return 0.0f;
    // A point without a cumulative distance borrows the window of the point before it.
    if (puntos_[size_t(s)].distancia < 0.0f) s = s - 1;
    const double limite = double(float(Config().Slope_Distance_To_Use));
    const double cs = puntos_[size_t(s)].distancia;
    int m = s;
    double atras = 0.0;
    // With a limit of 50 and distances 0, 30, 60 and 90, the point at 60 steps back past 30 (30 m
    // away) to 0 (60 m away). The forward search stops at 90, the track's end, so the run is 60 +
    // 30 = 90 m.
    while (m > 0 && atras < limite) {
        --m;
        atras = cs - double(puntos_[size_t(m)].distancia);
    }
    int k = s;
    double adelante = 0.0;
    while (k < n - 1 && adelante < limite) {
        ++k;
        // A point with an unset distance leaves the reach unchanged, so the loop carries on past
        // it.
        if (puntos_[size_t(k)].distancia >= 0.0f) adelante = double(puntos_[size_t(k)].distancia) - cs;
    }
    return Pendiente_Ventana(puntos_[size_t(m)], puntos_[size_t(k)], atras, adelante);
}

// With set, non-decreasing distances both ends of the window only move forward as the point does: the
// back end stays one before the first point nearer than the limit, the front end at the first point at
// least the limit ahead, so the whole track costs one pass however many fixes do not advance.
void TTrack::Pendientes_Puntos(std::vector<float>& pendientes) const {
    // Fills one slope per point with the results Pendiente_Punto would give. The two must be
    // changed together, because the choice between the fast pass and the point-by-point fallback
    // should not alter the values.
    const int n = NumPuntos();
    pendientes.assign(size_t(std::max(n, 0)), 0.0f);
    bool monotona = true;
    for (int i = 0; i < n && monotona; ++i)
        monotona = puntos_[size_t(i)].distancia >= 0.0f &&
                   (i == 0 || puntos_[size_t(i)].distancia >= puntos_[size_t(i - 1)].distancia);
    // Unset or decreasing distances break the assumption that the window ends only move forward,
    // so each slope is computed separately. Entry 0 keeps its 0, as in Pendiente_Punto.
    if (!monotona) {
        for (int s = 1; s < n; ++s)
            pendientes[size_t(s)] = Pendiente_Punto(s);
        return;
    }
    const double limite = double(float(Config().Slope_Distance_To_Use));
    // A limit of zero or less leaves every window empty.
    if (!(limite > 0.0)) return;
    auto d = [this](int i) { return double(puntos_[size_t(i)].distancia); };
    int primero_cerca = 0; // the first point less than the limit behind the current one
    int delante = 1;       // the front end
    for (int s = 1; s < n; ++s) {
        const double cs = d(s);
        while (primero_cerca < s && cs - d(primero_cerca) >= limite)
            ++primero_cerca;
        // The last point at least the limit behind, or the track's start when none is that far.
        // With distances 0, 30, 60, 90 and a limit of 50, at 60 the first near point is index 1,
        // so m is 0.
        const int m = primero_cerca > 0 ? primero_cerca - 1 : 0;
        double adelante = 0.0;
        int k = s;
        if (s < n - 1) {
            // The front end is carried over from the previous point but must stay ahead of the
            // current one.
            delante = std::max(delante, s + 1);
            while (delante < n - 1 && d(delante) - cs < limite)
                ++delante;
            // The last point skips this block and keeps itself as the front end with no forward
            // distance.
            k = delante;
            adelante = d(k) - cs;
        }
        pendientes[size_t(s)] = Pendiente_Ventana(puntos_[size_t(m)], puntos_[size_t(k)], cs - d(m), adelante);
    }
}

// Velocity at a point from the projected x and y of its two neighbours, or of the single leg
// available at the first and last point. It needs x and y filled beforehand, as Proyecta_Puntos
// does, and stays zero when the time step is under a millisecond.
void TTrack::Vector_Velocidad(int a, vector3D& v) const {
    v = vector3D{0.0, 0.0, 0.0};
    const int n = NumPuntos();
    if (a < 0 || a >= n || n < 2) return;
    int i0 = a - 1, i1 = a + 1;
    if (a == 0) {
        i0 = 0;
        i1 = 1;
    } else if (a == n - 1) {
        i0 = a - 1;
        i1 = a;
    }
    const TPuntVol& p0 = puntos_[size_t(i0)];
    const TPuntVol& p1 = puntos_[size_t(i1)];
    double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    if (a > 0 && a < n - 1) {
        const TPuntVol& pa = puntos_[size_t(a)];
        const double cuerda = std::hypot(dx, dy);
        // In a bend the chord between the neighbours is shorter than the way travelled. The vector
        // keeps the chord's direction but takes the length of the path through the point: with
        // points (0,0), (3,4) and (6,0) the chord is 6 and the path 10, so dx grows from 6 to 10.
        // A very short chord is left alone, since the ratio could become huge.
        if (cuerda > 1.0) {
            const double pasos = std::hypot(double(pa.x) - p0.x, double(pa.y) - p0.y) +
                                 std::hypot(double(p1.x) - pa.x, double(p1.y) - pa.y);
            dx *= pasos / cuerda;
            dy *= pasos / cuerda;
        }
    }
    const double dt = p1.tiempo - p0.tiempo;
    if (!(dt >= 0.001)) return;
    v.x = dx / dt;
    v.y = dy / dt;
}

void TTrack::Aceleraciones_Punto(int a, float& radio, float& lateral, float& longitudinal, bool ventana_fija,
                                 vector3D& media) const {
    // The outputs are cleared first because several early returns follow and callers read them
    // regardless.
    radio = lateral = longitudinal = 0.0f;
    media = vector3D{0.0, 0.0, 0.0};
    const int n = NumPuntos();
    if (a < 2 || a >= n) return;
    const int w = ventana_fija ? 4 : 3;
    // The window starts at point 1 at the earliest, so the one-sided velocity of point 0 does not
    // enter the average.
    int i0 = std::max(1, a - w), i1 = std::min(a + w, n - 1);
    if (!ventana_fija && i1 > i0) {
        const double paso = (puntos_[size_t(i1)].tiempo - puntos_[size_t(i0)].tiempo) / double(i1 - i0);
        // With sparse fixes three points either side would smooth over too long a time. Seven
        // points spanning 12 s have a mean step of 2 s, so the window shrinks to the adjacent
        // points.
        if (paso > 1.5) {
            i0 = std::max(1, a - 1);
            i1 = std::min(a + 1, n - 1);
        }
    }
    int cuenta = 0;
    vector3D suma{0.0, 0.0, 0.0};
    for (int i = i0 + 1; i <= i1; ++i) {
        const double dt = puntos_[size_t(i)].tiempo - puntos_[size_t(i - 1)].tiempo;
        // Repeated or reversed times are left out of both the sum and the count, so they do not
        // dilute the mean.
        if (!(dt > 0.001)) continue;
        vector3D v1, v0;
        Vector_Velocidad(i, v1);
        Vector_Velocidad(i - 1, v0);
        suma.x += (v1.x - v0.x) / dt;
        suma.y += (v1.y - v0.y) / dt;
        ++cuenta;
    }
    if (cuenta == 0) return;
    media.x = suma.x / cuenta;
    media.y = suma.y / cuenta;
    const double h = Rumbo_Punto(a);
    // Rotates the mean acceleration into the direction of travel. For a heading h of 0,
    // longitudinal reduces to media.y and lateral to media.x, so lateral is positive to the right
    // of the movement.
    lateral = float(-(media.x * std::cos(M_PI - h) + media.y * std::sin(M_PI - h)));
    longitudinal = float(media.x * std::cos(M_PI / 2 - h) + media.y * std::sin(M_PI / 2 - h));
    // On a nearly straight course the quotient below would explode, so the radius stays at 0,
    // meaning no measurable curve.
    if (std::fabs(lateral) < 0.0001f) return;
    const float v = Velocidad_Ventana(a, 1);
    // Radius from v squared over lateral acceleration: 10 m/s with 2 m/s² gives 50 m. It carries
    // the sign of lateral, which tells the side of the turn.
    radio = v * v / lateral;
}

// Change of valor_auxiliar per second since the previous point. An index past the end is taken as
// the last point, while the first point and tracks of three points or fewer give 0.
float TTrack::Ritmo_Valor_Auxiliar(int i) const {
    const int n = NumPuntos();
    if (n <= 3) return 0.0f;
    i = std::min(i, n - 1);
    if (i < 1) return 0.0f;
    const TPuntVol& p = puntos_[size_t(i)];
    const TPuntVol& q = puntos_[size_t(i - 1)];
    const double dt = p.tiempo - q.tiempo;
    if (!(std::fabs(dt) >= 0.001)) return 0.0f;
    const double r = (double(p.valor_auxiliar) - q.valor_auxiliar) / dt;
    return r > 1000.0 || !std::isfinite(r) ? 0.0f : float(r);
}

// Adds up climbs, or descents when subida is false, ignoring altitude noise below the configured
// threshold. A negative or too large ultimo means the last point, and a range without altitudes
// gives 0.
float TTrack::Acumulado_Altura(int primero, int ultimo, bool subida) const {
    const int n = NumPuntos();
    if (n < 2) return 0.0f;
    if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
    if (primero < 0) primero = 0;
    if (primero > ultimo) return 0.0f;
    const double umbral = double(float(Config().Minumum_Altitude_Acumulation));
    int j = primero;
    // The reference altitude must come from a point that has one, or the first comparison would
    // produce a false climb.
    while (j < ultimo && !puntos_[size_t(j)].Con_Altitud())
        ++j;
    double r = puntos_[size_t(j)].punto.altitude;
    double t_ultimo = puntos_[size_t(j)].tiempo;
    double d_ultimo = puntos_[size_t(j)].distancia;
    double resultado = 0.0, ganancia = 0.0, perdida = 0.0;
    for (++j; j <= ultimo; ++j) {
        const TPuntVol& p = puntos_[size_t(j)];
        const bool ultimo_del_rango = j == ultimo;
        if (!(p.tiempo - t_ultimo > kIntervaloAcumulado || double(p.distancia) - d_ultimo > kDistanciaAcumulado ||
              ultimo_del_rango))
            continue;
        // A sample without altitude repeats the reference, so its step is 0.
        const double a = p.Con_Altitud() ? double(p.punto.altitude) : r;
        double h = a - r;
        // With the sign flipped, descents go through the same logic as climbs.
        if (!subida) h = -h;
        // Small falls are subtracted from the running climb, and perdida sums consecutive ones
        // until a step that does not fall resets it.
        if (h > -umbral) {
            ganancia += h;
            perdida = h < 0 ? perdida - h : 0.0;
        }
        // A run ends at one fall beyond the threshold, at small falls that together exceed it, or
        // at the end of the range. With a threshold of 5, the steps +4, +3, -2, +4 build a gain of
        // 9, and a step of -6 closes the run and adds those 9.
        if (h < -umbral || perdida > umbral || ultimo_del_rango) {
            if (ganancia > umbral) resultado += ganancia;
            ganancia = 0.0;
        }
        t_ultimo = p.tiempo;
        r = a;
        d_ultimo = p.distancia;
    }
    return float(resultado);
}

float TTrack::Potencia_Subida(int a, int b) const {
    const TPuntVol* pa = Punto(a);
    const TPuntVol* pb = Punto(b);
    if (pa == nullptr || pb == nullptr) return 0.0f;
    const double dt = pb->tiempo - pa->tiempo;
    // Over less than half a second, altitude noise would dominate the quotient.
    if (!(dt >= 0.5)) return 0.0f;
    // Mass times gravity times height over time. A mass of 80 climbing 10 m in 20 s needs 392.4 W,
    // and a descent gives a negative value.
    return float((double(pb->punto.altitude) - pa->punto.altitude) * masa * 9.81 / dt);
}

// Grows the caller's rectangle without emptying it first, so several ranges can be joined. If the
// range has no valid point, points with merely a filled position are used. A true result does not
// promise that the rectangle grew.
bool TTrack::Extension_Rango(TRectCoord& rect, int primero, int ultimo) const {
    if (!con_posicion_valida) return false;
    const int n = NumPuntos();
    if (n == 0) return false;
    if (primero < 0) primero = 0;
    if (ultimo < 0 || ultimo >= n) ultimo = n - 1;
    bool alguno = false;
    for (int i = primero; i <= ultimo; ++i)
        if (puntos_[size_t(i)].Tiene_Flag(kPuntoValido) && puntos_[size_t(i)].punto.Rellenado()) {
            rect.Incrementa(puntos_[size_t(i)].punto);
            alguno = true;
        }
    if (!alguno)
        for (int i = primero; i <= ultimo; ++i)
            if (puntos_[size_t(i)].punto.Rellenado()) rect.Incrementa(puntos_[size_t(i)].punto);
    return true;
}

// Rebuilds the stored extent from nothing, so it can shrink after points are removed. Unlike
// Extension_Rango it takes filled positions whatever their valid flag.
void TTrack::Recalcula_Extension() {
    if (!con_posicion_valida) return;
    extension.Vacia();
    for (const TPuntVol& p : puntos_)
        if (p.punto.Rellenado()) extension.Incrementa(p.punto);
}

int TTrack::Punto_Valido_Cercano(int i, int paso) const {
    const int n = NumPuntos();
    // Steps other than 1 or -1 are refused; a step of 0 would loop forever on an invalid point.
    if (i < 0 || i >= n || (paso != 1 && paso != -1)) return i;
    // The search stops at the track's end even if that point is not valid, so callers that need a
    // valid one must test the answer.
    while (!puntos_[size_t(i)].Tiene_Flag(kPuntoValido) && i + paso >= 0 && i + paso < n)
        i += paso;
    return i;
}

// Finds the closest point from primero on, or, with primero_dentro, the first one nearer than
// limite. When nothing is within the limit the result is -1, yet distancia still receives the
// smallest distance found. It stays untouched if no distance could be measured.
int TTrack::Punto_Mas_Cercano(int primero, const TPuntoCoord& posicion, float limite, bool primero_dentro,
                              float& distancia) const {
    int mejor = -1;
    double dmejor = 0.0;
    for (int i = std::max(primero, 0); i < NumPuntos(); ++i) {
        const double d = posicion.Distancia(puntos_[size_t(i)].punto, 1);
        if (!std::isfinite(d) || d < 0.0) continue;
        if (primero_dentro && d < limite) {
            distancia = float(d);
            return i;
        }
        // The strict comparison keeps the earlier of two equally near points.
        if (mejor < 0 || d < dmejor) {
            mejor = i;
            dmejor = d;
        }
    }
    if (mejor >= 0) distancia = float(dmejor);
    if (mejor >= 0 && dmejor < limite) return mejor;
    return -1;
}

// Answers true when the new fix has the same time as the last point and has been absorbed into it.
// False means it is a separate fix, or that there was nothing to merge with.
bool TTrack::Funde_Punto(const TPuntVol& nuevo) {
    if (puntos_.empty() || !nuevo.Tiempo_Valido()) return false;
    TPuntVol& u = puntos_.back();
    if (std::fabs(u.tiempo - nuevo.tiempo) >= kTiempoIgual) {
        // Even for a separate fix, a last point with an altitude below 1 takes over the new one's
        // altitude, provided that is not negative.
        if (u.punto.altitude < 1.0f && nuevo.punto.altitude >= 0.0f) u.punto.altitude = nuevo.punto.altitude;
        return false;
    }
    // From here on only gaps are filled: a heading, satellite count or altitude the last point
    // already has is kept.
    if (u.rumbo == kRumboDesconocido && nuevo.rumbo != kRumboDesconocido) u.rumbo = nuevo.rumbo;
    if (u.satelites < 1 && nuevo.satelites > 0) u.satelites = nuevo.satelites;
    if (u.punto.altitude < 1.0f && nuevo.punto.altitude >= 1.0f) u.punto.altitude = nuevo.punto.altitude;
    return true;
}

// Gives the points strictly between a and b times at the constant mean speed of the stretch. If a
// is at 100 s and 0 m and b at 200 s and 1000 m, a point at 250 m gets 125 s. The cumulative
// distances must be up to date.
void TTrack::Interpola_Tiempos_Distancia(int a, int b) {
    const TPuntVol* pa = Punto(a);
    const TPuntVol* pb = Punto(b);
    if (pa == nullptr || pb == nullptr) return;
    const double dt = pb->tiempo - pa->tiempo;
    if (!(dt >= 0.01)) return;
    const double v = (double(pb->distancia) - pa->distancia) / dt;
    // The speed is a divisor below, so a stretch without any advance leaves the times as they
    // were.
    if (!(std::fabs(v) > 0.0) || !std::isfinite(v)) return;
    const double t0 = pa->tiempo, c0 = pa->distancia;
    for (int i = a + 1; i < b; ++i) {
        TPuntVol& p = puntos_[size_t(i)];
        p.tiempo = t0 + (double(p.distancia) - c0) / v;
        // The time is now derived, and the flag lets other code tell it from a recorded one.
        p.Pon_Flag(kPuntoTiempoMedido, false);
    }
}

void TTrack::Interpola_Posiciones() {
    const int n = NumPuntos();
    // Positions, on the straight line in degrees.
    int primero = -1;
    for (int i = 0; i < n && primero < 0; ++i)
        if (puntos_[size_t(i)].Tiene_Flag(kPuntoValido)) primero = i;
    if (primero >= 0) {
        for (int i = 0; i < primero; ++i) {
            // Copying the position would also overwrite the altitude, so each point's own is saved
            // and put back. Points before the first valid one take its position.
            const float alt = puntos_[size_t(i)].punto.altitude;
            puntos_[size_t(i)].punto = puntos_[size_t(primero)].punto;
            puntos_[size_t(i)].punto.altitude = alt;
        }
        int previo = primero;
        for (int i = primero + 1; i < n; ++i) {
            if (!puntos_[size_t(i)].Tiene_Flag(kPuntoValido)) continue;
            // With valid points at 2 and 5, k is 3 and points 3 and 4 land at one and two thirds
            // of the way. Neighbouring valid points give k = 1 and need nothing.
            const int k = i - previo;
            if (k >= 2) {
                // Both ends are copied before the loop because its last turn, m = k, writes to
                // point i itself.
                const TPuntoReal a = puntos_[size_t(previo)].punto.A_PuntoReal();
                const TPuntoReal b = puntos_[size_t(i)].punto.A_PuntoReal();
                for (int m = 1; m <= k; ++m) {
                    const double f = double(m) / k;
                    TPuntVol& p = puntos_[size_t(previo + m)];
                    const float alt = p.punto.altitude;
                    p.punto.De_Doubles(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
                    p.punto.altitude = alt;
                }
            }
            previo = i;
        }
        // Points after the last valid one stay at its position, since there is no second end to
        // interpolate towards.
        for (int i = previo + 1; i < n; ++i) {
            const float alt = puntos_[size_t(i)].punto.altitude;
            puntos_[size_t(i)].punto = puntos_[size_t(previo)].punto;
            puntos_[size_t(i)].punto.altitude = alt;
        }
    }
    // Altitudes, between points that carry the second flag bit.
    int previo = -1;
    for (int i = 0; i < n; ++i) {
        if (!puntos_[size_t(i)].Tiene_Flag(kPuntoCalidad1)) continue;
        if (previo >= 0 && i - previo >= 2) {
            // Between 100 m and 130 m with k = 3 the two inner points get 110 and 120. Altitudes
            // before the first flagged point and after the last one are not touched.
            const int k = i - previo;
            const double a = puntos_[size_t(previo)].punto.altitude, b = puntos_[size_t(i)].punto.altitude;
            for (int m = 1; m <= k; ++m)
                puntos_[size_t(previo + m)].punto.altitude = float(a + (b - a) * double(m) / k);
        }
        previo = i;
    }
}

// Collects the indexes of suspect points in ascending order and without repeats. The points
// themselves are not changed.
void TTrack::Lista_Aberrantes(std::vector<int>& lista) const {
    lista.clear();
    const int n = NumPuntos();
    if (n < 1) return;
    double tmin = puntos_[0].tiempo, tmax = puntos_[0].tiempo;
    for (const TPuntVol& p : puntos_) {
        tmin = std::min(tmin, p.tiempo);
        tmax = std::max(tmax, p.tiempo);
    }
    // Early dates are suspect only when the track mixes them with much later ones. A track whose
    // times all lie near 1970 has a small span and is not listed for it.
    if (tmax - tmin > kSpanFechasDudosas) {
        const double limite = TTempsUTC(1985, 1, 1, 1, 1, 1).Segs1970();
        for (int i = 0; i < n; ++i)
            if (puntos_[size_t(i)].tiempo < limite) lista.push_back(i);
    }
    for (int j = 0; j < n; ++j) {
        const TPuntVol& p = puntos_[size_t(j)];
        double vb = 0.0, vf = 0.0, db = 0.0, df = 0.0;
        if (j > 0) {
            const TPuntVol& q = puntos_[size_t(j - 1)];
            db = double(p.distancia) - q.distancia;
            // The minimum divisors, 1 s here and 0.1 s for the next leg, keep repeated times from
            // dividing by zero.
            vb = db / std::max(p.tiempo - q.tiempo, 1.0);
        }
        if (j + 1 < n) {
            const TPuntVol& r = puntos_[size_t(j + 1)];
            df = double(r.distancia) - p.distancia;
            vf = df / std::max(r.tiempo - p.tiempo, 0.1);
        }
        // Both sides must be extreme, which singles out the stray point and spares its neighbours:
        // 600 m/s in and out is listed, 600 in and 20 out is not. The last point has no leg after
        // it, so of these tests only the coordinate range can catch it.
        const bool aberrante = (j == 0 && (vf > kVelocidadPrimerPunto || df > kSaltoAberrante)) ||
                               (vb > kVelocidadAberrante && vf > kVelocidadAberrante) ||
                               (db > kSaltoAberrante && df > kSaltoAberrante) || !p.punto.En_Rango();
        // The binary search and the ordered insertion rely on the list being sorted, which the
        // date pass above ensures by adding indexes in order.
        if (aberrante && !std::binary_search(lista.begin(), lista.end(), j))
            lista.insert(std::lower_bound(lista.begin(), lista.end(), j), j);
    }
}

// Shifts the times in place and keeps no record of it, so a second call would subtract another 13
// s.
void TTrack::Corrige_Tiempo_GPS() {
    for (TPuntVol& p : puntos_)
        p.tiempo -= kCorreccionGPS;
}

void TTrack::Proyecta_Puntos(int proyeccion) {
    // Nothing is done when the points are already in this projection. Code that changes positions
    // must therefore reset proyeccion_stock to have x and y computed again.
    if (proyeccion <= 0 || proyeccion > 0xFFFF || proyeccion == proyeccion_stock) return;
    TProyeccionStock proy{uint16_t(proyeccion)};
    for (TPuntVol& p : puntos_) {
        double xy[2];
        // A point that cannot be projected keeps its former x and y.
        if (proy.Proyecta_Punto(p.punto, xy)) {
            p.x = float(xy[0]);
            p.y = float(xy[1]);
        }
    }
    proyeccion_stock = uint16_t(proyeccion);
}

void TTrack::Cambia_Datum_Puntos(int desde, int hasta, bool avisa) {
    for (TPuntVol& p : puntos_)
        p.Cambia_Datum(desde, hasta);
    // The moved positions make the derived distances stale, so a recalculation is requested even
    // when avisa is false.
    recalcular = 1;
    if (avisa) TeModifique(static_cast<TeModifiqueParam>(0));
}

bool TTrack::Tiene_Pausa_Larga() const {
    const int n = NumPuntos();
    // A long pause: the line breaks between point i - 1 and point i and more than 600 s pass between them.
    for (int i = 1; i < n - 2; ++i)
        if (!puntos_[size_t(i - 1)].Tiene_Flag(kPuntoEnlazado) &&
            puntos_[size_t(i)].tiempo - puntos_[size_t(i - 1)].tiempo > kPausaLarga)
            return true;
    return false;
}
