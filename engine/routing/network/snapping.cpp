// Placing points on a road network (TRedMapa::Engancha) and the two geometry helpers the vector map's
// networks call back: cutting an edge's polyline between its nodes and projecting a point on it.
//
// Method: distances are squared differences of longitude and latitude in degrees, taken as they are
// (no correction for latitude); a search box of half side sqrt(limit) degrees selects the cells
// (at most the four holding its corners). Good enough to choose between nearby roads; not a metric.
#include <cmath>

#include "graphics/vector_math.h"
#include "model/elements/polyline.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"

namespace {

constexpr double kPrevioFactor = 0.001;    // a previous node is kept below limit x this
constexpr double kNodoExacto = 1e-10;      // squared degrees: the point lies on the node
constexpr double kGradosPorMetro = 9.0e-6; // an edge length in metres as degrees, generously
constexpr double kVerticeExacto = 1e-8;    // squared degrees: the point lies on a vertex

double Cuadrado(double lon1, double lat1, double lon2, double lat2) {
    const double dx = lon1 - lon2, dy = lat1 - lat2;
    return dx * dx + dy * dy;
}

double Cuadrado(const TPuntoCoord& a, const TPuntoCoord& b) {
    return Cuadrado(a.Longitud(), a.Latitud(), b.Longitud(), b.Latitud());
}

// Whether a car may drive link l's edge in some direction: its speed code (or the cell's override) is
// not 0. The open bit is not looked at: a one-way road's closed link still lies on a road.
bool TramoTransitable(const uint8_t* registro, int32_t l, const uint8_t* tramos, const int8_t* sobre) {
    const int32_t e = red::IndiceTramo(registro, l);
    const int32_t v = sobre && sobre[e] != 0 ? -int32_t(sobre[e]) : red::Velocidad(red::Tramo(tramos, e));
    return v != 0 && v != -7; // an override of 7 closes the edge
}

} // namespace

bool TRedMapa::Engancha(const TPuntoCoord& punto, float& limite, bool acepta_nodo, int32_t& nodo, TPosicionRed& pos,
                        bool solo_transitables) {
    if (num_nodos < 2 || !punto.Rellenado() || !(limite > 0.0f)) return false;
    const float px = float(punto.Longitud()), py = float(punto.Latitud());

    if (nodo >= 0 && nodo < num_nodos) {
        float lon, lat;
        if (PosicionNodoGrados(nodo, lon, lat)) {
            const double d = Cuadrado(lon, lat, px, py);
            if (d < double(limite) * kPrevioFactor) {
                pos.desde = -1;
                limite = float(d);
                return true;
            }
        }
    }

    const double r = std::sqrt(double(limite));
    int32_t celdas_caja[4];
    const int32_t n_celdas = CeldasDeCaja(px - r, py - r, px + r, py + r, celdas_caja);
    if (n_celdas == 0) return false;
    nodo = -1;

    // Nearest node with links, strictly inside the box.
    double mejor = limite;
    int32_t mejor_nodo = -1;
    for (int32_t k = 0; k < n_celdas; ++k) {
        const int32_t c = celdas_caja[k];
        const int32_t primero = PrimerNodoCelda(c), ultimo = celdas[size_t(c)].ultimo;
        for (int32_t n = primero; n <= ultimo; ++n) {
            const uint8_t* tramos = nullptr;
            const int8_t* sobre = nullptr;
            const uint8_t* registro = Nodo(n, &tramos, &sobre, c);
            if (!registro || red::NumEnlaces(registro) == 0) continue;
            if (solo_transitables) {
                bool alguno = false;
                for (int32_t l = 0; l < red::NumEnlaces(registro) && !alguno; ++l)
                    alguno = TramoTransitable(registro, l, tramos, sobre);
                if (!alguno) continue;
            }
            float lon, lat;
            if (!PosicionNodoGrados(n, lon, lat, c)) continue;
            if (!(std::fabs(lon - px) < r && std::fabs(lat - py) < r)) continue;
            const double d = Cuadrado(lon, lat, px, py);
            if (d < mejor) {
                mejor = d;
                mejor_nodo = n;
                limite = float(d);
            }
        }
    }
    pos.desde = -1;
    if (mejor_nodo >= 0 && (mejor < kNodoExacto || acepta_nodo)) {
        nodo = mejor_nodo;
        return true;
    }
    if (mejor_nodo >= 0) nodo = mejor_nodo;

    // Nearest edge, tried from both of its nodes.
    double mejor_tramo = limite;
    bool en_tramo = false;
    for (int32_t k = 0; k < n_celdas; ++k) {
        const int32_t c = celdas_caja[k];
        const int32_t primero = PrimerNodoCelda(c), ultimo = celdas[size_t(c)].ultimo;
        for (int32_t n = primero; n <= ultimo; ++n) {
            const uint8_t* tramos = nullptr;
            const int8_t* sobre = nullptr;
            const uint8_t* registro = Nodo(n, &tramos, &sobre, c);
            if (!registro) continue;
            // Copy what the loop needs: the far nodes may live in other cells.
            struct TEnlace {
                int32_t destino;
                int32_t id_tramo;
                int64_t metros;
                bool transitable;
            };
            TEnlace enlaces[7];
            const int32_t n_enlaces = red::NumEnlaces(registro);
            for (int32_t l = 0; l < n_enlaces; ++l) {
                const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(registro, l));
                enlaces[l] = {red::Destino(registro, l, n), red::IdTramo(t), red::Longitud(t),
                              TramoTransitable(registro, l, tramos, sobre)};
            }
            float lon, lat;
            if (!PosicionNodoGrados(n, lon, lat, c)) continue;
            const double d = Cuadrado(lon, lat, px, py);
            TPuntoCoord pn;
            pn.De_Doubles(lon, lat);
            for (int32_t l = 0; l < n_enlaces; ++l) {
                const int32_t destino = enlaces[l].destino & red::kMascaraIndice;
                if (enlaces[l].destino == 0 || destino >= num_nodos) continue; // external: not here
                if (solo_transitables && !enlaces[l].transitable) continue;
                const double alcance = double(enlaces[l].metros) * kGradosPorMetro;
                if (!(d < alcance * alcance)) continue;
                float pos_tramo = -1.0f;
                TPuntoCoord cercano;
                if (DistanciaATramo(enlaces[l].id_tramo, pn, PuntoNodo(destino), punto, mejor_tramo, pos_tramo,
                                    cercano)) {
                    pos.id_tramo = enlaces[l].id_tramo;
                    pos.posicion = pos_tramo;
                    pos.punto = cercano;
                    pos.desde = n;
                    pos.hasta = destino;
                    nodo = -1;
                    en_tramo = true;
                }
            }
        }
    }
    if (en_tramo) {
        limite = float(mejor_tramo);
        return true;
    }
    return nodo >= 0;
}

bool TRedMapa::TramoPolilinea(const TPolilineaCoords& poli, const TPuntoCoord& a, const TPuntoCoord& b,
                              int32_t& primero, int32_t& ultimo, bool& invertido) const {
    primero = ultimo = -1;
    invertido = false;
    const double inicial = 2.0 * tolerancia2;
    double mejor_a = inicial, mejor_b = inicial;
    const int32_t n = int32_t(poli.puntos.size());
    for (int32_t i = 0; i < n; ++i) {
        const double da = Cuadrado(poli.puntos[size_t(i)], a);
        if (da < mejor_a) {
            mejor_a = da;
            primero = i;
        }
        const double db = Cuadrado(poli.puntos[size_t(i)], b);
        if (db < mejor_b) {
            mejor_b = db;
            ultimo = i;
        }
    }
    // Exactly one end found on a vertex: the other is placed on the nearest segment.
    if ((primero < 0) != (ultimo < 0)) {
        const TPuntoCoord& falta = primero < 0 ? a : b;
        const int32_t hallado = primero < 0 ? ultimo : primero;
        const double limite = primero < 0 ? inicial : mejor_a;
        const vector2D p{falta.Longitud(), falta.Latitud()};
        double mejor = std::sqrt(limite);
        int32_t segmento = -1;
        for (int32_t i = 0; i + 1 < n; ++i) {
            const vector2D s0{poli.puntos[size_t(i)].Longitud(), poli.puntos[size_t(i)].Latitud()};
            const vector2D s1{poli.puntos[size_t(i + 1)].Longitud(), poli.puntos[size_t(i + 1)].Latitud()};
            const double d = PerpendicularDistanceToSegment(p, s0, s1, nullptr);
            if (d >= 0 && d < mejor) {
                mejor = d;
                segmento = i;
            }
        }
        if (segmento >= 0) {
            const int32_t indice = segmento < hallado ? segmento + 1 : segmento;
            (primero < 0 ? primero : ultimo) = indice;
        }
    }
    if (primero < 0 || ultimo < 0) return false;
    if (ultimo < primero) {
        std::swap(primero, ultimo);
        invertido = true;
    }
    return true;
}

bool TRedMapa::ProyectaEnPolilinea(const TPolilineaCoords& poli, int32_t primero, int32_t ultimo, const TPuntoCoord& p,
                                   double& mejor, TPuntoCoord& cercano, float& posicion) {
    posicion = -1.0f;
    const int32_t n = int32_t(poli.puntos.size());
    if (primero < 0) primero = 0;
    if (ultimo >= n) ultimo = n - 1;
    bool tomado = false;
    for (int32_t v = primero; v <= ultimo; ++v) {
        const double d = Cuadrado(poli.puntos[size_t(v)], p);
        if (d < mejor) {
            mejor = d;
            cercano = poli.puntos[size_t(v)];
            posicion = float(v);
            tomado = true;
        }
    }
    if (tomado && mejor < kVerticeExacto) return true;
    double r = std::sqrt(mejor);
    const vector2D q{p.Longitud(), p.Latitud()};
    for (int32_t v = primero + 1; v <= ultimo; ++v) {
        const vector2D a{poli.puntos[size_t(v - 1)].Longitud(), poli.puntos[size_t(v - 1)].Latitud()};
        const vector2D b{poli.puntos[size_t(v)].Longitud(), poli.puntos[size_t(v)].Latitud()};
        if (q.x < std::min(a.x, b.x) - r || q.x > std::max(a.x, b.x) + r || q.y < std::min(a.y, b.y) - r ||
            q.y > std::max(a.y, b.y) + r)
            continue;
        vector2D pie{0, 0};
        const double d = PerpendicularDistanceToSegment(q, a, b, &pie);
        if (d >= 0 && d < r) {
            r = d;
            cercano.De_Doubles(pie.x, pie.y);
            posicion = float(v) + 0.5f;
            tomado = true;
        }
    }
    if (!tomado) return false;
    mejor = r * r;
    return true;
}
