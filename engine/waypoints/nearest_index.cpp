// The nearest-neighbour index of positions on the sphere (nearest_index.h): Boost.Geometry's R-tree over
// unit vectors, packed in one pass (sort-tile-recursive).
#include "waypoints/nearest_index.h"

// Boost 1.74's geometry headers include a few of Boost's own deprecated headers.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// The sphere of the great-circle distance (TPuntoCoord::Distancia, method 1), metres.
constexpr double kRadioEsferaCercania = 6371000.0;
// Values a node of the tree holds at most: small nodes suit a tree that is packed once and never edited.
constexpr size_t kNodoCercania = 16;

using TVector3 = bg::model::point<double, 3, bg::cs::cartesian>;
using TCaja3 = bg::model::box<TVector3>;
using TValor = std::pair<TVector3, int>;

TVector3 Vector(double lat, double lon) {
    const double f = lat * std::numbers::pi / 180.0, l = lon * std::numbers::pi / 180.0;
    const double c = std::cos(f);
    return TVector3(c * std::cos(l), c * std::sin(l), std::sin(f));
}

double Cota(const TVector3& a, const TVector3& b) {
    const double dx = a.get<0>() - b.get<0>(), dy = a.get<1>() - b.get<1>(), dz = a.get<2>() - b.get<2>();
    const double cuerda = std::sqrt(dx * dx + dy * dy + dz * dz);
    return 2.0 * std::asin(std::min(1.0, cuerda / 2.0)) * kRadioEsferaCercania;
}

} // namespace

struct TIndiceCercania::TArbol {
    bgi::rtree<TValor, bgi::quadratic<kNodoCercania>> arbol;
    explicit TArbol(std::vector<TValor>& valores) : arbol(valores.begin(), valores.end()) {}
};

TIndiceCercania::TIndiceCercania() = default;
TIndiceCercania::~TIndiceCercania() = default;

void TIndiceCercania::Construye(const std::vector<TPosicion>& posiciones) {
    std::vector<TValor> valores;
    valores.reserve(posiciones.size());
    for (size_t i = 0; i < posiciones.size(); ++i)
        valores.emplace_back(Vector(posiciones[i].lat, posiciones[i].lon), int(i));
    arbol_ = std::make_unique<TArbol>(valores);
}

void TIndiceCercania::Vacia() {
    arbol_.reset();
}

int TIndiceCercania::Count() const {
    return arbol_ ? int(arbol_->arbol.size()) : 0;
}

void TIndiceCercania::Cercanos(double lat, double lon, int k, std::vector<THallado>& hallados) const {
    hallados.clear();
    if (!arbol_ || k <= 0) return;
    const TVector3 q = Vector(lat, lon);
    arbol_->arbol.query(bgi::nearest(q, unsigned(k)), boost::make_function_output_iterator([&](const TValor& v) {
                            hallados.push_back({v.second, Cota(v.first, q)});
                        }));
}

void TIndiceCercania::En_Radio(double lat, double lon, double metros, std::vector<THallado>& hallados) const {
    hallados.clear();
    if (!arbol_ || !(metros >= 0.0)) return;
    const TVector3 q = Vector(lat, lon);
    // The chord of that arc (any chord once the arc passes half the globe), a little wider for rounding.
    const double angulo = metros / kRadioEsferaCercania;
    const double cuerda = (angulo >= std::numbers::pi ? 2.0 : 2.0 * std::sin(angulo / 2.0)) * (1.0 + 1e-9) + 1e-12;
    const TCaja3 caja(TVector3(q.get<0>() - cuerda, q.get<1>() - cuerda, q.get<2>() - cuerda),
                      TVector3(q.get<0>() + cuerda, q.get<1>() + cuerda, q.get<2>() + cuerda));
    arbol_->arbol.query(bgi::intersects(caja), boost::make_function_output_iterator([&](const TValor& v) {
                            if (const double cota = Cota(v.first, q); cota <= metros)
                                hallados.push_back({v.second, cota});
                        }));
}
