// A nearest-neighbour index of positions on the sphere, for the searches of the POIs and speed cameras
// nearest to a point (TBalizasPOIs::Lista_Cercanos, poi_collections.cpp). Boost.Geometry's R-tree stays in
// nearest_index.cpp: this header pulls in nothing of it.
#pragma once

#include <memory>
#include <vector>

// Positions in degrees, numbered by their place in the list they were built from. Answers the k nearest
// to a point, or all within a distance of it, each with a lower bound of its great-circle distance in metres
// on the sphere of 6,371,000 m (the sphere of TPuntoCoord::Distancia's great circle): a caller measuring
// with its own distance takes the k nearest, then whatever its worst could still let in.
//
// Method: each position becomes a unit vector; the R-tree, packed once over them, finds them by the
// straight-line (chord) distance to the point's vector, which orders them exactly as the central angle
// does, across the antimeridian and over the poles alike. The bound is 2 R asin(chord / 2), exact but for
// rounding (well under a millimetre). Built once and read only: any thread may read it while no one
// rebuilds it; the owner (the file whose positions it holds) rebuilds it when they change.
class TIndiceCercania {
public:
    struct TPosicion {
        double lat, lon; // degrees; finite, latitude within +-90
    };
    struct THallado {
        int lugar;   // in the list the index was built from
        double cota; // metres: a lower bound of the great-circle distance
    };

    TIndiceCercania();
    ~TIndiceCercania();
    TIndiceCercania(const TIndiceCercania&) = delete;
    TIndiceCercania& operator=(const TIndiceCercania&) = delete;

    // Replaces the index by one over these positions.
    void Construye(const std::vector<TPosicion>& posiciones);
    void Vacia();
    int Count() const;

    // Replaces hallados by the k positions nearest to (lat, lon), in no order (all of them when there are
    // no more than k; among equal distances at the edge, any).
    void Cercanos(double lat, double lon, int k, std::vector<THallado>& hallados) const;
    // Replaces hallados by the positions whose bound is within metros of (lat, lon), in no order.
    void En_Radio(double lat, double lon, double metros, std::vector<THallado>& hallados) const;

private:
    struct TArbol;
    std::unique_ptr<TArbol> arbol_;
};
