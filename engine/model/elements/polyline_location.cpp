// Point location on a polyline (see polyline.h): the nearest vertex within a radius, or the nearest leg
// whose perpendicular foot lies on it, and from there the position on the line, the progress from its
// start and the bearing. The search runs in a plane: the planar points of a stock projection, or plain
// degrees of longitude and latitude (radius converted on a sphere of 6500 km).
#include <cmath>

#include "geodesy/projection.h"
#include "model/elements/polyline.h"

namespace {

// Radius of a search that gives none, metres.
constexpr float kRadioDefecto = 10.0f;
// Degrees per metre times 1 / 180 on a sphere of 6500 km: 1 / (pi x 6 500 000).
constexpr double kFactorGrados = 4.897075172058318e-08;
// Distances of a leg's foot below this are outside the leg.
constexpr float kFueraDelTramo = -0.0001f;
// Look-ahead distances up to this take the bearing of the found leg.
constexpr float kAnticipacionMinima = 1.0f;

} // namespace

void TBusquedaPosicion::Prepara_Radio() {
    if (radio < 0.0f) radio = kRadioDefecto;
    radio_grados = float(double(radio) * 180.0 * kFactorGrados);
    bool metrica = false;
    if (proyeccion != 0) {
        const TProyeccionStock p(proyeccion);
        metrica = !p.Es_Vacia() && p.Es_Metrica();
    }
    if (!metrica) radio = radio_grados;
    radio2 = radio * radio;
}

bool TPolilineaCoords::Localiza_Punto(const TPuntoCoord& p, TBusquedaPosicion& b) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    vector2D P;
    if (b.proyeccion != 0) {
        const TProyeccionStock proyeccion(b.proyeccion);
        double xy[2] = {-1.0, -1.0};
        if (proyeccion.Es_Vacia() || !proyeccion.Proyecta_Punto(p, xy)) return false;
        P = vector2D(xy[0], xy[1]);
    } else {
        P = vector2D(p.Longitud(), p.Latitud());
    }
    b.Prepara_Radio();
    return Localiza_XY(P, b);
}

vector2D TPolilineaCoords::PuntoPlano(int i, bool proyectado) const {
    if (proyectado) return vector2D(planos[size_t(i)]);
    return vector2D(puntos[size_t(i)].Longitud(), puntos[size_t(i)].Latitud());
}

void TPolilineaCoords::ResultadosTramo(int inicio, const vector2D& pie, float altitud, TBusquedaPosicion& b) {
    if (b.flags & (TBusquedaPosicion::kPunto | TBusquedaPosicion::kProgreso)) {
        if (b.proyeccion != 0) {
            const TProyeccionStock proyeccion(b.proyeccion);
            proyeccion.Desproyecta(vector3D(pie.x, pie.y, altitud), b.punto);
        } else {
            b.punto.De_Doubles(pie.x, pie.y);
            b.punto.altitude = altitud;
        }
    }
    if (b.flags & TBusquedaPosicion::kProgreso) {
        Calcula_Distancias(b.proyeccion);
        b.progreso = float(Distancia_Entre(0, inicio) + puntos[size_t(inicio)].Distancia(b.punto, 1));
    }
}

bool TPolilineaCoords::Localiza_XY(const vector2D& P, TBusquedaPosicion& b) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    const bool proyectado = b.proyeccion != 0;
    if (proyectado && !Proyecta(b.proyeccion, false)) return false;
    const int n = int(puntos.size());
    bool encontrado = false;

    b.vertice = -1;
    float mejor = b.radio2;
    if (b.flags & TBusquedaPosicion::kVertices) {
        for (int i = 0; i < n; ++i) {
            const vector2D q = PuntoPlano(i, proyectado);
            const double dx = q.x - P.x, dy = q.y - P.y;
            const float d = float(dx * dx + dy * dy);
            if (d < mejor) {
                mejor = d;
                b.vertice = i;
                encontrado = true;
            }
        }
    }
    mejor = std::sqrt(mejor);

    b.tramo = -1;
    vector2D pie;
    float altitud = 0.0f;
    auto prueba = [&](int i, int j, int indice) {
        const vector2D A = PuntoPlano(i, proyectado), B = PuntoPlano(j, proyectado);
        TRectIGd caja(A, B);
        caja.Inflate(double(mejor), double(mejor));
        if (!caja.ContainsPoint(P)) return false;
        vector2D f;
        const float d = float(PerpendicularDistanceToSegment(P, A, B, &f));
        if (!(d < mejor && d > kFueraDelTramo)) return false;
        b.tramo = indice;
        b.vertice = -1;
        mejor = d;
        pie = f;
        altitud = (puntos[size_t(i)].altitude + puntos[size_t(j)].altitude) * 0.5f;
        encontrado = true;
        return true;
    };
    const bool tramos =
        (b.flags & TBusquedaPosicion::kTramos) || ((b.flags & TBusquedaPosicion::kTramosSinVertice) && !encontrado);
    if (tramos) {
        bool alguno = false;
        for (int i = 0; i + 1 < n; ++i)
            alguno = prueba(i, i + 1, i) || alguno;
        if (!alguno && n >= 2 && (tipo == kCerrada || tipo == kArea)) prueba(n - 1, 0, n);
    }

    // The closing leg is reported with the point count as its index; its progress and bearing are
    // those of the leg from the last point back to the first.
    const int inicio = b.tramo == n ? n - 1 : b.tramo;
    const int fin = b.tramo == n ? 0 : b.tramo + 1;
    if (encontrado && b.tramo >= 0) {
        ResultadosTramo(inicio, pie, altitud, b);
    } else if (encontrado && b.vertice >= 0) {
        if (b.flags & (TBusquedaPosicion::kPunto | TBusquedaPosicion::kProgreso)) b.punto = puntos[size_t(b.vertice)];
        if (b.flags & TBusquedaPosicion::kProgreso) {
            Calcula_Distancias(b.proyeccion);
            b.progreso = float(Distancia_Entre(0, b.vertice));
        }
    }
    if (encontrado && (b.flags & TBusquedaPosicion::kConRumbo)) {
        if (b.anticipacion > kAnticipacionMinima)
            b.rumbo = Rumbo_Extremo(false, b.anticipacion + b.progreso);
        else if (b.tramo >= 0)
            b.rumbo = puntos[size_t(inicio)].Rumbo(puntos[size_t(fin)], false);
        else
            b.rumbo = -1.0f;
    }
    return encontrado;
}
