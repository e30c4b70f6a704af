// The vector map of Monaco our writer makes from the OpenStreetMap extract, checked against what
// osmium-tool and cs2cs answer for the same extract (tests/data/vectormaps, make_fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "map_objects.h"
#include "test_support/datum_table.h"
#include "vectormaps/vector_map_fast.h"

namespace {

constexpr double kUnidadMetros = 0.02;

std::string Datos(const char* nombre) {
    return std::string(test_support::TestDataFolder()) + "/vectormaps/" + nombre;
}

// The layer ids of the table's highway line classes, by class; with `mas_alla` > 0 only the classes shown
// beyond that many metres a pixel (a coarse level holds the layers shown at some of its scales: maximum
// scale 0, or above the finer level's scale).
std::map<std::string, int32_t> CapasCarretera(double mas_alla = 0) {
    std::map<std::string, int32_t> capas;
    std::ifstream in(std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt");
    std::string linea;
    while (std::getline(in, linea)) {
        std::istringstream s(linea);
        std::string clave, valor, id, tipo, en, fr, dia, noche, ancho, estilo;
        double escala = 0;
        s >> clave >> valor >> id >> tipo >> en >> fr >> dia >> noche >> ancho >> estilo >> escala;
        if (clave != "highway" || tipo != "line") continue;
        if (mas_alla > 0 && escala > 0 && escala <= mas_alla) continue;
        capas[valor] = int32_t(std::stol(id, nullptr, 0));
    }
    return capas;
}

class MonacoVectorMap : public testing::Test {
protected:
    void SetUp() override {
        DString error;
        ASSERT_TRUE(test_support::LoadDatumTable());
        TPolilineaCoords borde;
        ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Datos("monaco.mpvf").c_str()), error, nullptr, borde, false))
            << error.c_str();
        // Levels until the whole map fits in 3 x 3 cells: 500 m, 2 km, 8 km and 32 km cells for Monaco's
        // 11 x 28 km.
        ASSERT_EQ(mapa.niveles.size(), 4u);
        std::ifstream vias(Datos("monaco.mpvf.ways"));
        int32_t link = 0;
        int64_t via = 0;
        while (vias >> link >> via)
            via_de_link[link] = via;
    }
    TMapaVectorialFast mapa;
    std::map<int32_t, int64_t> via_de_link;
};

} // namespace

TEST_F(MonacoVectorMap, HeaderNamesTheProductRegionsAndBorder) {
    EXPECT_STREQ(mapa.producto.c_str(), "Monaco");
    ASSERT_EQ(mapa.regiones.size(), 2u);
    EXPECT_STREQ(mapa.regiones[0].nombre.c_str(), "Monaco");
    EXPECT_STREQ(mapa.regiones[1].nombre.c_str(), "France");
    EXPECT_EQ(mapa.Version_Codificacion(), 15);
}

// The map names its languages as the program does (the short names of the language file's language list),
// so that the program's language picks its own region names: English is found, not taken as a fallback.
TEST_F(MonacoVectorMap, TheProgramsLanguageIsOneOfTheMaps) {
    std::vector<std::string> cortos;
    {
        std::ifstream in(std::string(test_support::SourceFolder()) + "/tools/language/texts.txt");
        std::string linea;
        bool en_lista = false;
        while (std::getline(in, linea)) {
            if (!linea.empty() && linea[0] == '[') {
                en_lista = linea == "[Idiomas]";
                continue;
            }
            const size_t a = linea.find('|');
            if (en_lista && a != std::string::npos)
                cortos.push_back(linea.substr(a + 1, linea.find('|', a + 1) - a - 1));
        }
    }
    ASSERT_GE(cortos.size(), 2u);
    ASSERT_FALSE(mapa.idiomas.empty());
    EXPECT_STREQ(mapa.idiomas[0].c_str(), cortos[0].c_str()) << "the map's first language is the program's first";
    const DString antes = IdiomaGPS().idiomas.nombre_corto;
    IdiomaGPS().idiomas.nombre_corto = cortos[0].c_str();
    EXPECT_TRUE(mapa.ActualizaIdioma());
    EXPECT_EQ(mapa.idioma, 0);
    IdiomaGPS().idiomas.nombre_corto = antes;
    ASSERT_EQ(mapa.regiones.size(), 2u);
    EXPECT_STREQ(mapa.regiones[0].nombre_usuario.c_str(), "Monaco");
}

// Per road class, the ways found by decoding every cell of a level are the ways osmium selects, with
// their names: every class on the detailed level, on each coarser one the classes shown beyond the scale
// of the level before it.
TEST_F(MonacoVectorMap, RoadsPerClassMatchOsmiumOnEveryLevel) {
    std::map<int64_t, std::string> clase_osmium, nombre_osmium;
    {
        std::ifstream in(Datos("monaco_osmium_roads.txt"));
        std::string linea;
        while (std::getline(in, linea)) {
            std::istringstream s(linea);
            std::string clase, id, nombre;
            std::getline(s, clase, '\t');
            std::getline(s, id, '\t');
            std::getline(s, nombre);
            clase_osmium[std::stoll(id)] = clase;
            nombre_osmium[std::stoll(id)] = nombre;
        }
    }
    ASSERT_FALSE(clase_osmium.empty());
    for (size_t n = 0; n < mapa.niveles.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const auto capas = CapasCarretera(n == 0 ? 0.0 : double(mapa.niveles[n - 1]->escala));
        ASSERT_FALSE(capas.empty());
        std::map<int32_t, std::string> clase_de_capa;
        for (const auto& [clase, id] : capas)
            clase_de_capa[id] = clase;
        std::map<std::string, std::set<int64_t>> decodificadas, osmium;
        std::map<int64_t, std::set<std::string>> nombres;
        const TLevelVectorialFast& nivel = *mapa.niveles[n];
        for (int32_t f = 0; f < nivel.filas; ++f)
            for (int32_t c = 0; c < nivel.columnas; ++c) {
                TDibVect celda;
                ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, nivel, f, c)) << f << "," << c;
                for (int32_t i = 0; i < celda.NumObjetos(); ++i) {
                    const TObjetoCelda& o = celda.Objeto(i);
                    auto k = clase_de_capa.find(o.Tipo());
                    if (k == clase_de_capa.end()) continue;
                    ASSERT_NE(o.LinkId(), TObjetoCelda::kSinLink);
                    auto v = via_de_link.find(int32_t(o.LinkId()));
                    ASSERT_NE(v, via_de_link.end()) << o.LinkId();
                    decodificadas[k->second].insert(v->second);
                    nombres[v->second].insert(celda.GetNombre(i) ? celda.GetNombre(i) : "");
                }
            }
        for (const auto& [via, clase] : clase_osmium)
            if (capas.count(clase)) osmium[clase].insert(via);
        for (const auto& [clase, id] : capas) {
            SCOPED_TRACE(clase);
            std::string solo_mapa, solo_osmium;
            for (int64_t v : decodificadas[clase])
                if (!osmium[clase].count(v)) solo_mapa += std::to_string(v) + " ";
            for (int64_t v : osmium[clase])
                if (!decodificadas[clase].count(v)) solo_osmium += std::to_string(v) + " ";
            EXPECT_EQ(solo_mapa, "");
            EXPECT_EQ(solo_osmium, "");
        }
        for (const auto& [via, nombre] : nombres) {
            EXPECT_EQ(nombre.size(), 1u) << via;
            EXPECT_EQ(*nombre.begin(), nombre_osmium[via]) << via;
        }
    }
}

// Every POI lies within half a grid unit (and one unit of the engine's geographic point) of its node
// as cs2cs projects it, and each amenity layer holds at least the nodes osmium counts with that tag (areas
// with the tag add their point; the class comparison counts those).
TEST_F(MonacoVectorMap, PoisMatchCs2csAndOsmiumCounts) {
    const TLevelVectorialFast& nivel = *mapa.niveles[0];
    std::ifstream ref(Datos("monaco_cs2cs_pois.txt"));
    double lon = 0, lat = 0, x = 0, y = 0;
    int vistos = 0;
    while (ref >> lon >> lat >> x >> y) {
        const double lado = (nivel.derecha - nivel.izquierda) / nivel.columnas;
        const int32_t c = int32_t(std::floor((x - nivel.izquierda) / lado));
        const int32_t f = int32_t(std::floor((nivel.arriba - y) / lado));
        TDibVect celda;
        ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, nivel, f, c));
        const double media = (celda.max_x - celda.min_x) / (celda.gmax - celda.gmin) / 2.0;
        double mejor = 1e9;
        for (int32_t i = 0; i < celda.NumObjetos(); ++i) {
            const TObjetoCelda& o = celda.Objeto(i);
            if (o.Clase() != TObjetoCelda::kPunto) continue;
            double px = 0, py = 0;
            celda.GetPuntoMapa(o.primer_punto, px, py);
            mejor = std::min(mejor, std::max(std::fabs(px - x), std::fabs(py - y)));
        }
        // The engine's geographic point keeps 2^31 units per 360 degrees (up to one unit, under 2 cm,
        // from the value cs2cs reads), on top of the half grid unit of the cell.
        EXPECT_LE(mejor, media + kUnidadMetros) << lon << " " << lat;
        ++vistos;
    }
    EXPECT_GT(vistos, 10);

    std::map<std::string, int32_t> capas;
    {
        std::ifstream in(std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt");
        std::string linea;
        while (std::getline(in, linea)) {
            std::istringstream s(linea);
            std::string clave, valor, id;
            s >> clave >> valor >> id;
            std::string tipo;
            s >> tipo;
            if (clave == "amenity" && tipo == "point") capas[valor] = int32_t(std::stol(id, nullptr, 0));
        }
    }
    std::map<int32_t, int> cuenta;
    for (int32_t f = 0; f < nivel.filas; ++f)
        for (int32_t c = 0; c < nivel.columnas; ++c) {
            TDibVect celda;
            ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, nivel, f, c));
            for (int32_t i = 0; i < celda.NumObjetos(); ++i)
                if (celda.Objeto(i).Clase() == TObjetoCelda::kPunto) ++cuenta[celda.Objeto(i).Tipo()];
        }
    std::ifstream in(Datos("monaco_osmium_pois.txt"));
    std::string valor;
    int n = 0;
    while (in >> valor >> n)
        EXPECT_GE(cuenta[capas[valor]], n) << valor;
}

// Addressed nodes carry "street|number" entries: the number comes through the second name field.
TEST_F(MonacoVectorMap, AddressedNodesGiveStreetAndNumber) {
    const TLevelVectorialFast& nivel = *mapa.niveles[0];
    int con_numero = 0;
    for (int32_t f = 0; f < nivel.filas; ++f)
        for (int32_t c = 0; c < nivel.columnas; ++c) {
            TDibVect celda;
            ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, nivel, f, c));
            for (int32_t i = 0; i < celda.NumObjetos(); ++i)
                if (celda.GetNombre2(i)) ++con_numero;
        }
    EXPECT_GT(con_numero, 0);
}

// What the map keeps of each layer of the table against what osmium-tool finds in the extract
// (monaco_osmium_classes.txt, make_fixtures.sh: osmium's points, lines and assembled areas, each given the
// first matching line of the table as the writer does). On the detailed level a point is one object, a
// road line one way (the road line list names the way of each link); another line or an area is counted once, by the
// piece that holds its own first point (the other pieces start where a cell border cut it; a whole one whose first
// point lies within a grid unit of a border, about one in a thousand, is taken for a piece, so those layers may miss
// one in 500). Left out of the comparison, with the reason:
// - the borders (0x0600-0x0602): drawn from the member ways of the boundary relations, which osmium's
//   export gives as the relations' areas;
// - bare addresses (0x2E80): not a line of the table;
// - the sea (0x0319): made by the writer from the coastline (SeaIsTheExtractsAsShapelyMakesIt).
TEST_F(MonacoVectorMap, EveryLayerKeepsWhatOsmiumFinds) {
    constexpr int32_t kBorde0 = 2, kBorde1 = 2 + 4091; // the grid values of a cell's borders
    const std::set<int32_t> fuera_de_comparacion{0x0600, 0x0601, 0x0602, 0x2E80, 0x0319};
    std::map<int32_t, int> osmium, mapa_capas;
    std::map<int32_t, std::set<int64_t>> links; // the ways of a layer's road lines (a way cut in two is one)
    std::set<int32_t> por_primer_punto;
    {
        std::ifstream in(Datos("monaco_osmium_classes.txt"));
        std::string id;
        int n = 0;
        while (in >> id >> n)
            osmium[int32_t(std::stol(id, nullptr, 0))] = n;
    }
    ASSERT_GT(osmium.size(), 30u);
    const TLevelVectorialFast& nivel = *mapa.niveles[0];
    for (int32_t f = 0; f < nivel.filas; ++f)
        for (int32_t c = 0; c < nivel.columnas; ++c) {
            TDibVect celda;
            ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(celda, nivel, f, c));
            for (int32_t i = 0; i < celda.NumObjetos(); ++i) {
                const TObjetoCelda& o = celda.Objeto(i);
                auto en_borde = [&](int32_t k) {
                    int32_t x = 0, y = 0;
                    celda.GetPuntoRejilla(k, x, y);
                    return x == kBorde0 || x == kBorde1 || y == kBorde0 || y == kBorde1;
                };
                bool cortada = en_borde(o.primer_punto);
                if (cortada && o.Clase() == TObjetoCelda::kArea) {
                    // A cut area meets the border at two points at least; a whole one may start within a
                    // grid unit of it.
                    int en_bordes = 0;
                    for (int32_t j = 0; j < o.NumPuntos(); ++j)
                        en_bordes += en_borde(o.primer_punto + j);
                    cortada = en_bordes >= 2;
                }
                if (o.Clase() != TObjetoCelda::kPunto) por_primer_punto.insert(o.Tipo());
                if (o.LinkId() != TObjetoCelda::kSinLink) {
                    // A link the road line list does not name counts on its own.
                    const auto v = via_de_link.find(int32_t(o.LinkId()));
                    links[o.Tipo()].insert(v != via_de_link.end() ? v->second : -int64_t(o.LinkId()) - 1);
                } else if (o.Clase() == TObjetoCelda::kPunto || !cortada) {
                    ++mapa_capas[o.Tipo()];
                }
            }
        }
    for (const auto& [id, l] : links)
        mapa_capas[id] += int(l.size());
    std::set<int32_t> capas;
    for (const auto& [id, n] : osmium)
        capas.insert(id);
    for (const auto& [id, n] : mapa_capas)
        capas.insert(id);
    std::string diferencias;
    int comparadas = 0;
    for (int32_t id : capas) {
        if (fuera_de_comparacion.count(id)) continue;
        ++comparadas;
        char linea[96];
        std::snprintf(linea, sizeof linea, "layer 0x%04X: map %d, osmium %d; ", unsigned(id), mapa_capas[id],
                      osmium[id]);
        const bool aproximada = por_primer_punto.count(id) && !links.count(id);
        const int tolerancia = aproximada ? osmium[id] / 500 : 0;
        if (std::abs(mapa_capas[id] - osmium[id]) > tolerancia) diferencias += linea;
    }
    EXPECT_EQ(diferencias, "");
    EXPECT_GT(comparadas, 30);
}

// Past a metre or two a pixel a street's line is too thin for its name (names are written along pens wider
// than 6 pixels): the coarser level that still shows the streets (up to 5 m a pixel) carries a label point with
// the street's name at the middle of each named street line of 100 m or more, on that line; the detailed level,
// whose lines carry their names, and the levels past 5 m a pixel hold none.
TEST_F(MonacoVectorMap, StreetNamesStayOnTheCoarserLevelAsLabelPoints) {
    constexpr int32_t kEtiquetas = 0x3D01;
    constexpr double kSobreSuCalle = 1.0; // metres: the grid of the cells
    // The named road lines of the detailed level, by name, in map units (metres).
    std::map<std::string, std::vector<std::vector<std::pair<double, double>>>> calles;
    std::vector<std::vector<std::pair<std::string, std::pair<double, double>>>> etiquetas(mapa.niveles.size());
    for (size_t n = 0; n < mapa.niveles.size(); ++n)
        vmaptest::CadaObjeto(mapa, n, [&](TDibVect& celda, int32_t i) {
            const TObjetoCelda& o = celda.Objeto(i);
            const std::string nombre = celda.GetNombre(i) ? celda.GetNombre(i) : "";
            if (o.Tipo() == kEtiquetas) {
                EXPECT_EQ(o.Clase(), TObjetoCelda::kPunto);
                etiquetas[n].push_back({nombre, vmaptest::PuntosDe(celda, i).front()});
            } else if (n == 0 && o.LinkId() != TObjetoCelda::kSinLink && !nombre.empty()) {
                calles[nombre].push_back(vmaptest::PuntosDe(celda, i));
            }
        });
    ASSERT_GE(mapa.niveles.size(), 3u);
    EXPECT_TRUE(etiquetas[0].empty());
    for (size_t n = 2; n < mapa.niveles.size(); ++n)
        EXPECT_TRUE(etiquetas[n].empty()) << "level " << n;
    EXPECT_GT(etiquetas[1].size(), 100u);
    std::set<std::string> nombres;
    for (const auto& [nombre, p] : etiquetas[1]) {
        nombres.insert(nombre);
        double cerca = 1e300;
        for (const auto& linea : calles[nombre])
            for (size_t k = 0; k + 1 < linea.size(); ++k) {
                const double ax = linea[k].first, ay = linea[k].second;
                const double dx = linea[k + 1].first - ax, dy = linea[k + 1].second - ay, l2 = dx * dx + dy * dy;
                const double t = l2 > 0 ? std::clamp(((p.first - ax) * dx + (p.second - ay) * dy) / l2, 0.0, 1.0) : 0.0;
                cerca = std::min(cerca, std::hypot(ax + t * dx - p.first, ay + t * dy - p.second));
            }
        EXPECT_LT(cerca, kSobreSuCalle) << nombre << " lies on no street line of its name";
    }
    for (const char* calle :
         {"Boulevard Albert 1er", "Avenue Princesse Grace", "Boulevard du Larvotto", "Rue Grimaldi"})
        EXPECT_TRUE(nombres.count(calle)) << calle;
}

// The sea made from the extract's coastline against the same sea made by GEOS and PROJ
// (monaco_shapely_sea.txt, make_sea_fixture.sh): its area on the detailed level within 0.1 % (the sea's
// objects are cut by the cells, each one ring with its islands joined to it, so their signed areas add up to
// the sea's), and it lies where the Mediterranean is: south and east of the town and in the port, not on
// the Rocher or the streets and heights above the port. The extract was cut along the border, so the coast
// ends at Larvotto: it goes east to the box's edge, which leaves Roquebrune's railway and streets beyond the
// border dry (north, the nearest side, flooded them).
TEST_F(MonacoVectorMap, SeaIsTheExtractsAsShapelyMakesIt) {
    constexpr int32_t kMar = 0x0319;
    const double esperada = vmaptest::ValorFixture(Datos("monaco_shapely_sea.txt"), "sea_m2");
    ASSERT_GT(esperada, 1e8);
    struct Sonda {
        double lon, lat;
        bool mar;
    } sondas[] = {{7.4300, 43.7200, true},  {7.4700, 43.7400, true},  {7.4000, 43.6000, true},
                  {7.4245, 43.7345, true},  {7.4230, 43.7310, false}, {7.4200, 43.7380, false},
                  {7.4100, 43.7450, false}, {7.4450, 43.7520, false}, {7.4800, 43.7530, false}};
    const std::vector<vmaptest::Anillo> mares = vmaptest::ObjetosDeCapa(mapa, kMar);
    double area = 0;
    for (const vmaptest::Anillo& r : mares)
        area += vmaptest::AreaPlana(r);
    EXPECT_NEAR(area / esperada, 1.0, 0.001) << area << " m2 on the map, " << esperada << " by shapely";
    for (const Sonda& s : sondas) {
        TPuntoCoord g;
        g.De_Doubles(s.lon, s.lat);
        vector3D v;
        ASSERT_TRUE(mapa.proyeccion.Proyecta(g, v, mapa.datum));
        // Even-odd over all the rings: an island joined to its sea's ring is dry.
        bool en_mar = false;
        for (const vmaptest::Anillo& r : mares)
            en_mar = en_mar != vmaptest::DentroDeAnillo(r, v.x, v.y);
        EXPECT_EQ(en_mar, s.mar) << s.lon << ", " << s.lat;
    }
}
