// Agreement of the engine's conversions with tables made by independent tools (PROJ, GeographicLib; the
// command lines stand in the scripts beside the tables in tests/data): the one forward-and-back comparison
// the projection tests make on every line of theirs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "geodesy/point.h"
#include "graphics/vector_math.h"
#include "test_support/fixture_table.h"

namespace geodesy_test {

// A table of points and their projected coordinates, a line a point:
//   [name] lon lat [height] [middle fields...] x y [z] [x y [z] ...]
// with as many references (x y, or x y z for earth-centred tables) as the line holds after the middle fields.
struct TFixture {
    const char* fichero; // below tests/data
    bool nombre = false; // the first field names the case (which projection, which tolerances)
    bool tres_d = false; // a height follows lon lat, and each reference is x y z
    int intermedios = 0; // fields between the point and the references (zone, hemisphere)
    int datum = 0;       // the datum the points are given on (-1: the projection's own ellipsoid)
};

// One point of a table, as the comparison and the callers' choices of projection and tolerances see it.
struct TFilaFixture {
    std::string texto;
    std::string nombre;
    TPuntoReal punto; // lon, lat and, in 3-D tables, the height
    std::vector<double> intermedios;
    std::vector<vector3D> referencias;
};

// How near the engine must come: projected metres forward, degrees back, and in 3-D tables metres of height
// back. With inversa false the point must be refused on the way back (a projection's singular point).
struct TTolerancias {
    double metros;
    double lon;
    double lat;
    double altura = 0;
    bool inversa = true;
};

// In 2-D tables the point carries this height and the projected holder starts with it: a projection leaves
// it there (or sets it from the point), it never spoils it.
constexpr float kAlturaDePaso = 12.5f;

namespace detail {

inline bool LeeFila(const test_support::TableLine& l, const TFixture& fx, TFilaFixture& fila) {
    const size_t cabeza = (fx.nombre ? 1 : 0) + (fx.tres_d ? 3 : 2) + static_cast<size_t>(fx.intermedios);
    const size_t por_referencia = fx.tres_d ? 3 : 2;
    if (l.fields.size() < cabeza + por_referencia || (l.fields.size() - cabeza) % por_referencia != 0) {
        ADD_FAILURE() << fx.fichero << ": a line of " << l.fields.size() << " fields: " << l.text;
        return false;
    }
    size_t i = 0;
    fila.texto = l.text;
    if (fx.nombre) fila.nombre = l.fields[i++];
    fila.punto.x = l.Number(i++);
    fila.punto.y = l.Number(i++);
    fila.punto.altitude = fx.tres_d ? static_cast<float>(l.Number(i++)) : kAlturaDePaso;
    for (int k = 0; k < fx.intermedios; ++k)
        fila.intermedios.push_back(l.Number(i++));
    while (i < l.fields.size()) {
        vector3D r(l.Number(i), l.Number(i + 1), fx.tres_d ? l.Number(i + 2) : 0.0);
        fila.referencias.push_back(r);
        i += por_referencia;
    }
    return true;
}

// What a caller gives for each line: the thing itself, or a function of the line that makes it.
template <class T> decltype(auto) Para(T& dado, const TFilaFixture& fila) {
    if constexpr (std::is_invocable_v<T&, const TFilaFixture&>)
        return dado(fila);
    else
        return (dado);
}

// A projection given as itself or through an owning pointer.
template <class P> auto& Objeto(P& p) {
    if constexpr (requires { *p; })
        return *p;
    else
        return p;
}

template <class P> bool Compara(P& proyeccion, const TFilaFixture& fila, const TTolerancias& t, const TFixture& fx) {
    vector3D v(0, 0, fx.tres_d ? 0.0 : kAlturaDePaso);
    if (!proyeccion.Proyecta_Real(fila.punto, v, fx.datum)) {
        ADD_FAILURE() << "not projected";
        return false;
    }
    for (const vector3D& r : fila.referencias) {
        EXPECT_NEAR(v.x, r.x, t.metros);
        EXPECT_NEAR(v.y, r.y, t.metros);
        if (fx.tres_d) {
            EXPECT_NEAR(v.z, r.z, t.metros);
        }
    }
    if (!fx.tres_d) {
        EXPECT_NEAR(v.z, kAlturaDePaso, 1e-6) << "the height was spoilt";
    }
    TPuntoReal q;
    const bool vuelta = proyeccion.Desproyecta_Real(fila.referencias.back(), q, fx.datum);
    if (!t.inversa) {
        EXPECT_FALSE(vuelta) << "a point to be refused on the way back was unprojected";
        return true;
    }
    if (!vuelta) {
        ADD_FAILURE() << "not unprojected";
        return false;
    }
    EXPECT_NEAR(q.x, fila.punto.x, t.lon);
    EXPECT_NEAR(q.y, fila.punto.y, t.lat);
    if (fx.tres_d) {
        EXPECT_NEAR(q.altitude, fila.punto.altitude, t.altura);
    }
    return true;
}

} // namespace detail

// Projects every point of the table and compares the result with each of the line's references within
// tolerancias.metros, then unprojects the line's last reference and compares it with the point within the
// degree (and height) tolerances. proyeccion is a projection (anything with Proyecta_Real and
// Desproyecta_Real), or a function of the line giving one, by value or owning pointer; tolerancias is a
// TTolerancias or a function of the line giving one. A failure names the table and the line. Stops at the
// first line that cannot be projected or read; returns the number of lines compared in full.
template <class Proyeccion, class Tolerancias = TTolerancias>
int ExpectAgreesWithFixture(Proyeccion&& proyeccion, const TFixture& fixture, Tolerancias&& tolerancias) {
    int casos = 0;
    for (const test_support::TableLine& linea : test_support::ReadTable(fixture.fichero)) {
        SCOPED_TRACE(std::string(fixture.fichero) + ": " + linea.text);
        TFilaFixture fila;
        if (!detail::LeeFila(linea, fixture, fila)) break;
        auto&& p = detail::Para(proyeccion, fila);
        const TTolerancias t = detail::Para(tolerancias, fila);
        if (!detail::Compara(detail::Objeto(p), fila, t, fixture)) break;
        ++casos;
    }
    return casos;
}

} // namespace geodesy_test
