// Our map writer (tools/vectormap, osm_vector_map.h) on small synthetic OpenStreetMap extracts of places
// other than Monaco: the map's name, countries, projection and extent come from each extract; areas keep
// their geodesic size (GeographicLib's, on the same nodes); multipolygons keep their holes and an extract
// that cuts a relation loses only what it cut; areas named as points carry their symbol; the levels end
// in one the painter can always show; the sea is filled on the right of the coastline, islands left out,
// small gaps in the coast closed, and a coast cut by a border goes on where the land beyond stays dry.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/projection.h"
#include "layers/layer_set.h"
#include "map_objects.h"
#include "osm_vector_map.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace {

using vmaptest::AreaPlana;
using vmaptest::DentroDeAnillo;
using vmaptest::ObjetosDeCapa;
using vmaptest::ValorFixture;

constexpr int32_t kBosque = 0x0420, kAgua = 0x0310, kAparcamiento = 0x0440;
constexpr int32_t kPuntoAparcamiento = 0x2F0B, kCumbre = 0x3C16, kPueblo = 0x2CEF, kFronteraPais = 0x0601;
constexpr int32_t kMar = 0x0319, kEtiquetaCalle = 0x3D01;

// A synthetic extract around a centre: its own box, a country boundary inside it (and, with dos_paises, a
// second country beside it holding nothing), a named street, a building of about 60 x 40 m, a forest with
// a clearing (a multipolygon), a lake cut by the extract (a multipolygon missing a member), a parking
// area, a peak with its height and a village.
struct ExtractoSintetico {
    double lon, lat;
    const char* pais;
    const char* iso;
    bool dos_paises;
};

class EscritorOsm {
public:
    explicit EscritorOsm(const ExtractoSintetico& e) : e_(e) {}

    std::string Xml() {
        std::ostringstream x;
        x.precision(10);
        x << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n";
        x << " <bounds minlat=\"" << e_.lat - 0.02 << "\" minlon=\"" << e_.lon - 0.03 << "\" maxlat=\"" << e_.lat + 0.02
          << "\" maxlon=\"" << e_.lon + 0.03 << "\"/>\n";
        std::ostringstream vias, relaciones;
        vias.precision(10);
        // The country: a square inside the box; its ring in two ways. None without a country's name.
        if (e_.pais) {
            const auto pais = Anillo(0.0, 0.0, 0.025, 0.018);
            const int64_t p1 = Via(vias, {pais[0], pais[1], pais[2]}, "");
            const int64_t p2 = Via(vias, {pais[2], pais[3], pais[4], pais[0]}, "");
            relaciones << " <relation id=\"9001\"><member type=\"way\" ref=\"" << p1 << "\" role=\"outer\"/>"
                       << "<member type=\"way\" ref=\"" << p2 << "\" role=\"outer\"/>" << Tag("type", "boundary")
                       << Tag("boundary", "administrative") << Tag("admin_level", "2") << Tag("name", e_.pais)
                       << Tag("ISO3166-1", e_.iso) << "</relation>\n";
        }
        if (e_.dos_paises) {
            const auto otro = Anillo(0.15, 0.0, 0.05, 0.04);
            const int64_t o = Via(vias, otro, "");
            relaciones << " <relation id=\"9002\"><member type=\"way\" ref=\"" << o << "\" role=\"outer\"/>"
                       << Tag("type", "boundary") << Tag("boundary", "administrative") << Tag("admin_level", "2")
                       << Tag("name", "Otherland") << Tag("ISO3166-1", "OT") << "</relation>\n";
        }
        // A street across the box.
        Via(vias, {Nodo(-0.02, 0.001), Nodo(0.0, 0.0015), Nodo(0.02, 0.001)},
            Tag("highway", "residential") + Tag("name", "Main Street"));
        // A building of 60 m east-west, 40 m north-south.
        Via(vias, Anillo(0.003, -0.002, 30.0 / Metros(true), 20.0 / Metros(false)), Tag("building", "yes"));
        // The forest with a clearing.
        bosque_ = Anillo(-0.012, -0.008, 0.006, 0.004);
        claro_ = Anillo(-0.012, -0.008, 0.002, 0.0015);
        const int64_t exterior = Via(vias, bosque_, "");
        const int64_t claro = Via(vias, claro_, "");
        relaciones << " <relation id=\"9003\"><member type=\"way\" ref=\"" << exterior << "\" role=\"outer\"/>"
                   << "<member type=\"way\" ref=\"" << claro << "\" role=\"inner\"/>" << Tag("type", "multipolygon")
                   << Tag("landuse", "forest") << "</relation>\n";
        // The lake the extract cuts: one of its two outer ways is missing (way 1).
        const auto lago = Anillo(0.01, 0.012, 0.004, 0.003);
        const int64_t orilla = Via(vias, {lago[0], lago[1], lago[2]}, "");
        relaciones << " <relation id=\"9004\"><member type=\"way\" ref=\"" << orilla << "\" role=\"outer\"/>"
                   << "<member type=\"way\" ref=\"1\" role=\"outer\"/>" << Tag("type", "multipolygon")
                   << Tag("natural", "water") << "</relation>\n";
        // A parking area, named.
        Via(vias, Anillo(0.015, -0.01, 0.001, 0.0007), Tag("amenity", "parking") + Tag("name", "Car Park"));
        // The peak and the village.
        PuntoConEtiquetas(0.02, 0.012, Tag("natural", "peak") + Tag("name", "Test Peak") + Tag("ele", "1148"));
        PuntoConEtiquetas(-0.005, 0.006, Tag("place", "village") + Tag("name", "Testville"));
        x << nodos_.str() << vias.str() << relaciones.str() << "</osm>\n";
        return x.str();
    }

    // The geodesic area (m2, GeographicLib on WGS 84) of the forest less its clearing.
    double AreaBosque() const { return AreaGeodesica(bosque_) - AreaGeodesica(claro_); }

private:
    double AreaGeodesica(const std::vector<int64_t>& anillo) const {
        GeographicLib::PolygonArea poligono(GeographicLib::Geodesic::WGS84());
        for (size_t k = 0; k + 1 < anillo.size(); ++k)
            poligono.AddPoint(grados_.at(anillo[k]).second, grados_.at(anillo[k]).first);
        double perimetro = 0, area = 0;
        poligono.Compute(false, true, perimetro, area);
        return std::fabs(area);
    }
    static std::string Tag(const char* k, const char* v) {
        return std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>";
    }
    // Metres per degree of longitude (este) or latitude at the centre, to size the building.
    double Metros(bool este) const {
        const double rad = e_.lat * M_PI / 180.0;
        return este ? 111320.0 * std::cos(rad) : 110574.0;
    }
    int64_t Nodo(double dlon, double dlat) {
        const int64_t id = siguiente_++;
        const double lon = e_.lon + dlon, lat = e_.lat + dlat;
        grados_[id] = {lon, lat};
        nodos_.precision(10);
        nodos_ << " <node id=\"" << id << "\" lat=\"" << lat << "\" lon=\"" << lon << "\"/>\n";
        return id;
    }
    void PuntoConEtiquetas(double dlon, double dlat, const std::string& tags) {
        const int64_t id = siguiente_++;
        nodos_.precision(10);
        nodos_ << " <node id=\"" << id << "\" lat=\"" << e_.lat + dlat << "\" lon=\"" << e_.lon + dlon << "\">" << tags
               << "</node>\n";
    }
    // A closed ring of four corners (counter-clockwise) around (cx, cy), half sizes hx, hy.
    std::vector<int64_t> Anillo(double cx, double cy, double hx, double hy) {
        const int64_t a = Nodo(cx - hx, cy - hy), b = Nodo(cx + hx, cy - hy), c = Nodo(cx + hx, cy + hy),
                      d = Nodo(cx - hx, cy + hy);
        return {a, b, c, d, a};
    }
    int64_t Via(std::ostringstream& out, const std::vector<int64_t>& nodos, const std::string& tags) {
        const int64_t id = siguiente_via_++;
        out << " <way id=\"" << id << "\">";
        for (int64_t n : nodos)
            out << "<nd ref=\"" << n << "\"/>";
        out << tags << "</way>\n";
        return id;
    }

    ExtractoSintetico e_;
    std::ostringstream nodos_;
    std::map<int64_t, std::pair<double, double>> grados_;
    std::vector<int64_t> bosque_, claro_;
    int64_t siguiente_ = 1000, siguiente_via_ = 100;
};

struct CasoExtracto {
    const char* fichero;
    ExtractoSintetico extracto;
    const char* nombre;
    int zona;
    std::vector<std::string> regiones;
};

class OsmMapWriter : public ::testing::TestWithParam<CasoExtracto> {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }

    // Writes the extract and its map; the map read back.
    void Escribe(const CasoExtracto& c, EscritorOsm& osm, TMapaVectorialFast& mapa, orvan_osm::InformeMapa& inf) {
        const std::string fuente = tmp.Path(c.fichero);
        std::ofstream(fuente) << osm.Xml();
        orvan_osm::OpcionesMapa op;
        op.capas = std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt";
        op.osm = fuente;
        op.salida = tmp.Path("map.mpvf");
        op.datos = test_support::BuildDataFolder();
        std::string error;
        ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, inf, error)) << error;
        DString e;
        TPolilineaCoords borde;
        ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(op.salida.c_str()), e, nullptr, borde, false)) << e.c_str();
    }

    test_support::TempFolder tmp;
};

TEST_P(OsmMapWriter, NameCountriesZoneExtentAndTrueAreasComeFromTheExtract) {
    const CasoExtracto& c = GetParam();
    EscritorOsm osm(c.extracto);
    TMapaVectorialFast mapa;
    orvan_osm::InformeMapa inf;
    ASSERT_NO_FATAL_FAILURE(Escribe(c, osm, mapa, inf));

    EXPECT_STREQ(mapa.producto.c_str(), c.nombre);
    ASSERT_EQ(mapa.regiones.size(), c.regiones.size());
    for (size_t k = 0; k < c.regiones.size(); ++k)
        EXPECT_STREQ(mapa.regiones[k].nombre.c_str(), c.regiones[k].c_str());
    TProyeccion esperada;
    DString e;
    const std::string hemisferio = c.extracto.lat >= 0 ? ",N" : ",S";
    ASSERT_TRUE(esperada.Lee_IMP(DString(("0,UTM," + std::to_string(c.zona) + hemisferio).c_str()), e));
    EXPECT_TRUE(mapa.proyeccion.Igual(esperada)) << inf.proyeccion;

    // The extent is the extract's own box.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    mapa.extension.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(std::min(x1, x2), c.extracto.lon - 0.03, 1e-6);
    EXPECT_NEAR(std::max(x1, x2), c.extracto.lon + 0.03, 1e-6);
    EXPECT_NEAR(std::min(y1, y2), c.extracto.lat - 0.02, 1e-6);
    EXPECT_NEAR(std::max(y1, y2), c.extracto.lat + 0.02, 1e-6);

    // An area on the map against its geodesic area on the ellipsoid: the forest of about 1 x 0.9 km, less its
    // clearing (the cells' grid of 12 cm would take more than 0.1 % of a building's few thousand m2).
    const double geodesica = osm.AreaBosque();
    double plana = 0;
    for (const auto& pieza : ObjetosDeCapa(mapa, kBosque))
        plana += AreaPlana(pieza);
    ASSERT_GT(geodesica, 500000.0);
    EXPECT_NEAR(std::fabs(plana) / geodesica, 1.0, 0.001) << plana << " m2 on the map, " << geodesica;
}

INSTANTIATE_TEST_SUITE_P(
    FarApart, OsmMapWriter,
    ::testing::Values(
        CasoExtracto{
            "alpine-valley-latest.osm", {1.0, 42.6, "Vallandia", "VL", false}, "Alpine Valley", 31, {"Vallandia"}},
        CasoExtracto{
            "river_town.osm.gz", {25.0, 60.2, "Riverland", "RL", true}, "River Town", 35, {"Riverland", "Otherland"}},
        // South of the equator and in no country's boundary: the map names no region.
        CasoExtracto{"andes_foothills.osm", {-70.6, -33.4, nullptr, nullptr, false}, "Andes Foothills", 19, {}}),
    [](const ::testing::TestParamInfo<CasoExtracto>& i) {
        return "Zone" + std::to_string(i.param.zona) + (i.param.extracto.lat < 0 ? "South" : "");
    });

// The forest keeps its clearing (the area on the map is the outer ring's less the hole's); the lake that
// the extract cuts yields no area and is counted; the parking area carries its symbol and name inside it;
// the peak its height; the village is a place; the country's border is drawn.
TEST_F(OsmMapWriter, MultipolygonsHolesCutRelationsAndAreaSymbols) {
    const CasoExtracto c{"holes.osm", {1.0, 42.6, "Vallandia", "VL", false}, "Holes", 31, {"Vallandia"}};
    EscritorOsm osm(c.extracto);
    TMapaVectorialFast mapa;
    orvan_osm::InformeMapa inf;
    ASSERT_NO_FATAL_FAILURE(Escribe(c, osm, mapa, inf));
    EXPECT_EQ(inf.multipoligonos, 1u);
    EXPECT_EQ(inf.multipoligonos_sin_area, 1u) << "the cut lake";
    EXPECT_EQ(inf.cadenas_abiertas, 1u);
    EXPECT_TRUE(ObjetosDeCapa(mapa, kAgua).empty());

    // The forest less its clearing.
    double bosque = 0;
    for (const auto& pieza : ObjetosDeCapa(mapa, kBosque))
        bosque += AreaPlana(pieza);
    EXPECT_NEAR(bosque / osm.AreaBosque(), 1.0, 0.001) << bosque << " m2";

    std::vector<std::string> nombres;
    const auto aparcamientos = ObjetosDeCapa(mapa, kAparcamiento);
    const auto simbolos = ObjetosDeCapa(mapa, kPuntoAparcamiento, &nombres);
    ASSERT_EQ(aparcamientos.size(), 1u);
    ASSERT_EQ(simbolos.size(), 1u);
    ASSERT_EQ(simbolos[0].size(), 1u);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& p : aparcamientos[0])
        x0 = std::min(x0, p.first), y0 = std::min(y0, p.second), x1 = std::max(x1, p.first),
        y1 = std::max(y1, p.second);
    EXPECT_GT(simbolos[0][0].first, x0);
    EXPECT_LT(simbolos[0][0].first, x1);
    EXPECT_GT(simbolos[0][0].second, y0);
    EXPECT_LT(simbolos[0][0].second, y1);
    EXPECT_EQ(nombres[0], "Car Park");

    nombres.clear();
    ASSERT_EQ(ObjetosDeCapa(mapa, kCumbre, &nombres).size(), 1u);
    EXPECT_EQ(nombres[0], "Test Peak 1148 m");
    nombres.clear();
    ASSERT_EQ(ObjetosDeCapa(mapa, kPueblo, &nombres).size(), 1u);
    EXPECT_EQ(nombres[0], "Testville");
    ASSERT_NE(mapa.capas->Busca_Capa(kPueblo), nullptr);
    ASSERT_NE(mapa.capas->Busca_Capa(kPueblo)->Capa_Padre(), nullptr);
    EXPECT_EQ(mapa.capas->Busca_Capa(kPueblo)->Capa_Padre()->id, 0x2CEC) << "places search as named places";
    EXPECT_FALSE(ObjetosDeCapa(mapa, kFronteraPais).empty());
}

// Every level is four times coarser than the one before, and the last holds the whole map in at most
// 3 x 3 cells, so that the painter (which refuses a level of more than nine visible cells) always has one;
// the street's name goes on with it to the coarser level that still shows the street.
TEST_F(OsmMapWriter, LevelsEndInOneThePainterCanAlwaysShow) {
    const CasoExtracto c{"levels.osm", {25.0, 60.2, "Riverland", "RL", false}, "Levels", 35, {"Riverland"}};
    EscritorOsm osm(c.extracto);
    TMapaVectorialFast mapa;
    orvan_osm::InformeMapa inf;
    ASSERT_NO_FATAL_FAILURE(Escribe(c, osm, mapa, inf));
    ASSERT_GE(mapa.niveles.size(), 2u);
    for (size_t k = 1; k < mapa.niveles.size(); ++k) {
        EXPECT_GT(mapa.niveles[k]->escala, mapa.niveles[k - 1]->escala);
        EXPECT_LE(mapa.niveles[k]->columnas, mapa.niveles[k - 1]->columnas);
    }
    EXPECT_LE(mapa.niveles.back()->columnas, 3);
    EXPECT_LE(mapa.niveles.back()->filas, 3);
    EXPECT_GE(mapa.niveles.back()->escala, 200.0f) << "the map shows at overview scales";
    // The street's name on the coarser level, as a label point on the street (its line is too thin there to
    // carry the name); the detailed level's line carries it itself.
    std::vector<std::string> nombres;
    EXPECT_TRUE(ObjetosDeCapa(mapa, kEtiquetaCalle).empty());
    const auto etiquetas = ObjetosDeCapa(mapa, kEtiquetaCalle, &nombres, 1);
    ASSERT_EQ(etiquetas.size(), 1u);
    EXPECT_EQ(nombres[0], "Main Street");
}

// ---- The sea from the coastline.

// A coastline extract: a box of 0.06 x 0.04 degrees around the centre, a street (so that the map has a
// road), and coastline ways given as points relative to the centre, each in the order of the way (land on
// its left). Probes are points relative to the centre and whether the sea covers them.
struct Sonda {
    double dlon, dlat;
    bool mar;
};

struct CasoCosta {
    const char* nombre;
    double lon, lat;
    int zona;
    std::vector<std::vector<std::pair<double, double>>> costas;
    std::vector<Sonda> sondas;
    size_t mares, islas, rotas, huecos;
};

std::string ExtractoCosta(const CasoCosta& c) {
    std::ostringstream x, vias;
    x.precision(10);
    x << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n";
    x << " <bounds minlat=\"" << c.lat - 0.02 << "\" minlon=\"" << c.lon - 0.03 << "\" maxlat=\"" << c.lat + 0.02
      << "\" maxlon=\"" << c.lon + 0.03 << "\"/>\n";
    int64_t nodo = 1000, via = 100;
    auto anyade_via = [&](const std::vector<std::pair<double, double>>& puntos, const std::string& tags) {
        // A way that closes ends at its own first node.
        const bool cerrada = puntos.size() > 2 && puntos.front() == puntos.back();
        vias << " <way id=\"" << via++ << "\">";
        const int64_t primero = nodo;
        for (size_t k = 0; k < puntos.size(); ++k) {
            if (cerrada && k + 1 == puntos.size()) {
                vias << "<nd ref=\"" << primero << "\"/>";
                break;
            }
            x << " <node id=\"" << nodo << "\" lat=\"" << c.lat + puntos[k].second << "\" lon=\""
              << c.lon + puntos[k].first << "\"/>\n";
            vias << "<nd ref=\"" << nodo++ << "\"/>";
        }
        vias << tags << "</way>\n";
    };
    anyade_via({{-0.001, 0.0}, {0.001, 0.0}}, "<tag k=\"highway\" v=\"residential\"/>");
    // Consecutive coastline ways of one chain share their end node, as in the data.
    for (const auto& costa : c.costas) {
        const bool cerrada = costa.size() > 2 && costa.front() == costa.back();
        if (cerrada || costa.size() < 4) {
            anyade_via(costa, "<tag k=\"natural\" v=\"coastline\"/>");
            continue;
        }
        // An open coast in two ways that join at its middle node.
        const size_t medio = costa.size() / 2;
        vias << " <way id=\"" << via++ << "\">";
        for (size_t k = 0; k <= medio; ++k) {
            x << " <node id=\"" << nodo << "\" lat=\"" << c.lat + costa[k].second << "\" lon=\""
              << c.lon + costa[k].first << "\"/>\n";
            vias << "<nd ref=\"" << nodo++ << "\"/>";
        }
        vias << "<tag k=\"natural\" v=\"coastline\"/></way>\n";
        vias << " <way id=\"" << via++ << "\"><nd ref=\"" << nodo - 1 << "\"/>";
        for (size_t k = medio + 1; k < costa.size(); ++k) {
            x << " <node id=\"" << nodo << "\" lat=\"" << c.lat + costa[k].second << "\" lon=\""
              << c.lon + costa[k].first << "\"/>\n";
            vias << "<nd ref=\"" << nodo++ << "\"/>";
        }
        vias << "<tag k=\"natural\" v=\"coastline\"/></way>\n";
    }
    x << vias.str() << "</osm>\n";
    return x.str();
}

class CoastlineSea : public ::testing::TestWithParam<CasoCosta> {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }
    test_support::TempFolder tmp;
};

// A square island of half sides h (degrees) around (cx, cy), counter-clockwise (land inside).
std::vector<std::pair<double, double>> Isla(double cx, double cy, double h) {
    return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}, {cx - h, cy - h}};
}

TEST_P(CoastlineSea, SeaLiesOnTheRightOfTheCoastIslandsStayLand) {
    const CasoCosta& c = GetParam();
    const std::string fuente = tmp.Path(std::string(c.nombre) + ".osm");
    std::ofstream(fuente) << ExtractoCosta(c);
    orvan_osm::OpcionesMapa op;
    op.capas = std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt";
    op.osm = fuente;
    op.salida = tmp.Path("sea.mpvf");
    op.datos = test_support::BuildDataFolder();
    orvan_osm::InformeMapa inf;
    std::string error;
    ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, inf, error)) << error;
    EXPECT_EQ(inf.mares, c.mares);
    EXPECT_EQ(inf.islas, c.islas);
    EXPECT_EQ(inf.costas_rotas, c.rotas);
    EXPECT_EQ(inf.huecos_costa, c.huecos);
    EXPECT_EQ(inf.proyeccion, "0,UTM," + std::to_string(c.zona) + ",N");

    TMapaVectorialFast mapa;
    DString e;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(op.salida.c_str()), e, nullptr, borde, false)) << e.c_str();
    // The sea's objects of every level, in map units: a probe is at sea when an object holds it (even-odd:
    // an object is one ring, its holes joined to it).
    for (size_t nivel = 0; nivel < mapa.niveles.size(); ++nivel) {
        const TLevelVectorialFast& n = *mapa.niveles[nivel];
        std::vector<std::vector<std::pair<double, double>>> mares;
        for (int32_t f = 0; f < n.filas; ++f)
            for (int32_t col = 0; col < n.columnas; ++col) {
                TDibVect celda;
                ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, n, f, col));
                for (int32_t i = 0; i < celda.NumObjetos(); ++i) {
                    const TObjetoCelda& o = celda.Objeto(i);
                    if (o.Tipo() != kMar) continue;
                    EXPECT_EQ(o.Clase(), TObjetoCelda::kArea);
                    std::vector<std::pair<double, double>> p;
                    for (int32_t j = 0; j < o.NumPuntos(); ++j) {
                        double x = 0, y = 0;
                        celda.GetPuntoMapa(o.primer_punto + j, x, y);
                        p.push_back({x, y});
                    }
                    mares.push_back(std::move(p));
                }
            }
        if (c.mares == 0) {
            EXPECT_TRUE(mares.empty()) << "level " << nivel;
            continue;
        }
        for (const Sonda& s : c.sondas) {
            TPuntoCoord g;
            g.De_Doubles(c.lon + s.dlon, c.lat + s.dlat);
            vector3D v;
            ASSERT_TRUE(mapa.proyeccion.Proyecta(g, v, mapa.datum));
            bool en_mar = false;
            for (const auto& r : mares) {
                bool dentro = false;
                for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
                    if ((r[i].second > v.y) != (r[j].second > v.y) &&
                        v.x <
                            (r[j].first - r[i].first) * (v.y - r[i].second) / (r[j].second - r[i].second) + r[i].first)
                        dentro = !dentro;
                en_mar = en_mar || dentro;
            }
            EXPECT_EQ(en_mar, s.mar) << c.nombre << " level " << nivel << " probe " << s.dlon << ", " << s.dlat;
        }
    }
}

// The coasts run past the box (the ways of an extract are whole) unless the case cuts them.
INSTANTIATE_TEST_SUITE_P(
    Coasts, CoastlineSea,
    ::testing::Values(
        // A coast across the box from west to east in two ways (land to the north) and an island at sea.
        CasoCosta{
            "coast_and_island",
            1.0,
            42.6,
            31,
            {{{-0.04, 0.002}, {-0.01, -0.001}, {0.0, 0.001}, {0.015, 0.0}, {0.04, 0.003}}, Isla(0.0, -0.01, 0.003)},
            {{0.0, 0.01, false},
             {0.02, -0.015, true},
             {-0.02, -0.005, true},
             {0.0, -0.01, false},
             {-0.025, 0.018, false},
             {0.025, -0.018, true}},
            1,
            1,
            0,
            0},
        // A bay open to the south in another zone: the sea comes in from the edge between two headlands.
        CasoCosta{
            "bay",
            25.0,
            60.2,
            35,
            {{{-0.01, -0.03}, {-0.01, 0.005}, {0.0, 0.006}, {0.01, 0.005}, {0.01, -0.03}}},
            {{0.0, -0.01, true}, {0.0, 0.003, true}, {0.02, -0.01, false}, {-0.02, 0.0, false}, {0.0, 0.015, false}},
            1,
            0,
            0,
            0},
        // A peninsula from the north edge: the sea around it on three sides.
        CasoCosta{"peninsula",
                  25.0,
                  60.2,
                  35,
                  {{{-0.01, 0.03}, {-0.01, 0.0}, {0.0, -0.002}, {0.01, 0.0}, {0.01, 0.03}}},
                  {{0.0, 0.01, false}, {0.02, 0.01, true}, {0.0, -0.01, true}, {-0.02, 0.015, true}},
                  1,
                  0,
                  0,
                  0},
        // An island alone: the sea all around it.
        CasoCosta{"island_alone",
                  1.0,
                  42.6,
                  31,
                  {Isla(0.005, 0.0, 0.004)},
                  {{0.005, 0.0, false}, {0.02, 0.01, true}, {-0.02, -0.015, true}},
                  1,
                  1,
                  0,
                  0},
        // No coastline: no sea, whatever the box (at sea it cannot be told from land).
        CasoCosta{"no_coast", 1.0, 42.6, 31, {}, {}, 0, 0, 0, 0},
        // A coast the extract cut in the middle of the box, heading east: with no land features about, its end
        // goes straight on to the east side (the north side is nearer, 0.016 degrees off, but turning there
        // would flood the land ahead), counted as broken; the land is what lies on the left of that course.
        CasoCosta{"cut_coast",
                  1.0,
                  42.6,
                  31,
                  {{{-0.04, 0.005}, {-0.02, 0.004}, {-0.01, 0.005}, {0.0, 0.004}}},
                  {{-0.02, 0.01, false}, {-0.02, -0.01, true}, {0.02, 0.01, false}, {0.02, 0.002, true}},
                  1,
                  0,
                  1,
                  0},
        // A coast across the box whose two ways leave a gap of about 50 m (the data lacks a segment): the gap is
        // closed and the coast stays one line (left open, the ends went to the east side and left a strip of
        // land at sea).
        CasoCosta{"gap_in_coast",
                  1.0,
                  42.6,
                  31,
                  {{{-0.04, 0.002}, {-0.01, 0.0}, {0.015, -0.0002}}, {{0.0153, 0.0002}, {0.025, 0.001}, {0.04, 0.003}}},
                  {{0.015, 0.01, false},
                   {0.025, 0.0015, false},
                   {0.028, 0.01, false},
                   {0.015, -0.01, true},
                   {0.025, -0.002, true},
                   {0.025, 0.0, true}},
                  1,
                  0,
                  0,
                  1},
        // The same coast with a gap of 2.5 km: an extract's cut, not a gap of the data; both ends go to the box's
        // edge and count as broken. Each keeps the course nearest its own (the west part's end south, the east
        // part's start from the west), so the sea stays south of both parts, in two areas that overlap; the
        // nearest sides (west and east) left the sea two slivers between each part and its course.
        CasoCosta{"wide_gap_left_open",
                  1.0,
                  42.6,
                  31,
                  {{{-0.04, 0.002}, {-0.02, 0.0}, {-0.015, -0.004}}, {{0.015, -0.004}, {0.025, 0.001}, {0.04, 0.003}}},
                  {{-0.025, 0.01, false}, {0.025, 0.01, false}, {0.0, -0.01, true}, {-0.025, -0.01, true}},
                  2,
                  0,
                  2,
                  0}),
    [](const ::testing::TestParamInfo<CasoCosta>& i) { return std::string(i.param.nombre); });

// An extract cut along a border that meets the coast inside the box (tests/data/vectormaps/cut_coast_town.osm,
// UTM 35 south): the coast's end goes west along the border's town, which the nearest side (south, 670 m
// off) would flood; the 38-m gap between its two ways is closed. The sea's area agrees with GEOS's on the same
// rules (cut_coast_town_shapely_sea.txt).
TEST(CoastCutByABorder, TheTownBeyondTheBorderStaysDryAndTheSeaIsAsShapelyMakesIt) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    CacheCeldasMPVF::Vacia();
    test_support::TempFolder tmp;
    const std::string datos = std::string(test_support::SourceFolder()) + "/tests/data/vectormaps/";
    orvan_osm::OpcionesMapa op;
    op.capas = std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt";
    op.osm = datos + "cut_coast_town.osm";
    op.salida = tmp.Path("town.mpvf");
    op.datos = test_support::BuildDataFolder();
    orvan_osm::InformeMapa inf;
    std::string error;
    ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, inf, error)) << error;
    EXPECT_EQ(inf.proyeccion, "0,UTM,35,S");
    EXPECT_EQ(inf.costas, 2u);
    EXPECT_EQ(inf.huecos_costa, 1u);
    EXPECT_EQ(inf.costas_rotas, 1u);
    EXPECT_EQ(inf.mares, 1u);
    const double esperada = ValorFixture(datos + "cut_coast_town_shapely_sea.txt", "sea_m2");
    ASSERT_GT(esperada, 1e6);

    TMapaVectorialFast mapa;
    DString e;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(op.salida.c_str()), e, nullptr, borde, false)) << e.c_str();
    const std::vector<vmaptest::Anillo> mares = ObjetosDeCapa(mapa, kMar);
    double area = 0;
    for (const vmaptest::Anillo& r : mares)
        area += AreaPlana(r);
    EXPECT_NEAR(area / esperada, 1.0, 0.001) << area << " m2 on the map, " << esperada << " by shapely";
    // Relative to the extract's centre (25.6 E, 34 S).
    const Sonda sondas[] = {{-0.019, -0.0165, false}, {-0.025, -0.018, false}, {0.0, -0.01, false},
                            {0.0048, -0.0005, false}, {-0.022, -0.01, true},   {-0.025, 0.01, true},
                            {0.0048, 0.005, true},    {0.02, 0.01, true}};
    for (const Sonda& s : sondas) {
        TPuntoCoord g;
        g.De_Doubles(25.6 + s.dlon, -34.0 + s.dlat);
        vector3D v;
        ASSERT_TRUE(mapa.proyeccion.Proyecta(g, v, mapa.datum));
        bool en_mar = false;
        for (const vmaptest::Anillo& r : mares)
            en_mar = en_mar || DentroDeAnillo(r, v.x, v.y);
        EXPECT_EQ(en_mar, s.mar) << s.dlon << ", " << s.dlat;
    }
    CacheCeldasMPVF::Vacia();
}

} // namespace
