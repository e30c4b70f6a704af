// The road network of Monaco made by our writer (tools/roadnet) from the OpenStreetMap extract in
// tests/data/routing: read back in every version and form against the source nodes and ways, against
// osmium-tool's selection of the same highway types (committed beside the extract), and against an independent reader
// of the zlib form (tests/tools/read_roadnet_zlib.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/memory_file.h"
#include "osm_road_network.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"
#include "test_support/temp_folder.h"

namespace {

namespace rn = orvan_roadnet;

std::string Monaco() {
    return std::string(ORVAN_TEST_DATA) + "/routing/monaco.osm.gz";
}

// The extract is parsed on the first call and kept in a function-local static, so the tests share
// one const copy and none may alter it. A lambda that returns a value can hold EXPECT_TRUE but not
// ASSERT_TRUE: a failed read is reported once, in whichever test calls first, and later tests go
// on with what was read.
const rn::DatosOsm& Datos() {
    static rn::DatosOsm datos = [] {
        rn::DatosOsm d;
        std::string error;
        EXPECT_TRUE(rn::LeeOsm(Monaco(), d, error)) << error;
        return d;
    }();
    return datos;
}

// A file that cannot be opened gives an empty vector and no error, so a caller that needs the file
// has to test for emptiness itself.
std::vector<uint8_t> LeeFichero(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Five versions, two forms and two precisions make 20 networks, each built, written to memory and
// read back. nodo_osm runs parallel to the reader's node numbers, so index n names the same node
// on both sides.
TEST(RedMonaco, EveryVersionAndFormReadsBackTheSourceNodes) {
    const rn::DatosOsm& datos = Datos();
    // Guards the loops below, which would compare nothing and pass if the extract had been read as
    // empty.
    ASSERT_GT(datos.vias.size(), 400u);
    for (int32_t version : {55, 56, 57, 58, 59})
        for (int32_t compresion : {rn::kCompresionSeries, rn::kCompresionZlib})
            for (bool precision : {true, false}) {
                SCOPED_TRACE(testing::Message() << version << " form " << compresion << " fine " << precision);
                rn::OpcionesRed o;
                o.version = version;
                o.compresion = compresion;
                o.precision = precision;
                const rn::RedOsm red = rn::ConstruyeRed(datos, o);
                std::vector<uint8_t> bloque = rn::EscribeBloque({red.red});
                // Nodo fetches a cell through this file object when it is first needed, so bloque
                // and f have to stay alive as long as nodes are read, not just during Lee_Redes.
                TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bloque.data(), int32_t(bloque.size()));
                TRedesMapa redes;
                DString error;
                ASSERT_TRUE(redes.Lee_Redes(f, 1, 0, nullptr, error)) << error.c_str();
                TRedMapa& r = *redes.principal;
                ASSERT_EQ(r.num_nodos, int32_t(red.nodo_osm.size()));
                // Half a grid unit of the cell, plus one fixed-point unit of the reader's rounding.
                const double unidad = o.celda_grados / (precision ? 16382.0 * 256 - 1 : 16381.0);
                // The precision bytes split a coarse step in 256, which gives 4193791 steps to a
                // cell side instead of 16381. 360 / 2^31 is about 1.7e-7 degrees, the unit in
                // which the reader returns x and y.
                const double tolerancia = unidad / 2 + 360.0 / 2147483648.0;
                double peor = 0;
                int64_t enlaces = 0, abiertos = 0;
                for (int32_t n = 0; n < r.num_nodos; ++n) {
                    int32_t x, y;
                    ASSERT_TRUE(r.PosicionNodo(n, x, y));
                    // Coordinates are fixed point with 2^31 units to 360 degrees: longitude 7.42
                    // is about 44.26 million units.
                    const double lon = x * (360.0 / 2147483648.0), lat = y * (360.0 / 2147483648.0);
                    // Only the largest error is kept and checked after the loop, so a wrong grid
                    // gives one failure per network instead of one per node.
                    peor = std::max({peor, std::fabs(lon - red.nodo_osm[size_t(n)].lon),
                                     std::fabs(lat - red.nodo_osm[size_t(n)].lat)});
                    const uint8_t* tramos = nullptr;
                    const uint8_t* nodo = r.Nodo(n, &tramos);
                    for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
                        ++enlaces;
                        abiertos += red::Abierto(nodo, l);
                        // The mask drops the bits above the node index; without it a target that
                        // carried a network number could not index nodo_osm.
                        const int32_t destino = red::Destino(nodo, l, n) & red::kMascaraIndice;
                        const rn::NodoOsm& a = red.nodo_osm[size_t(n)];
                        const rn::NodoOsm& b = red.nodo_osm[size_t(destino)];
                        const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(nodo, l));
                        // The expected length comes from the two source nodes alone, so an edge
                        // index that leads to another pair's edge shows up here as a wrong length.
                        // Half a metre is the room that rounding to whole metres takes.
                        EXPECT_NEAR(double(red::Longitud(t)), rn::Metros(a.lon, a.lat, b.lon, b.lat), 0.5);
                        EXPECT_EQ(red::IdTramo(t), red::kSinGeometria);
                    }
                }
                EXPECT_LT(peor, tolerancia);
                // via_de_tramo has one entry per edge written, so equal totals mean that no link
                // was lost or doubled on the way.
                EXPECT_EQ(enlaces, int64_t(red.via_de_tramo.size()));
                EXPECT_LT(abiertos, enlaces); // one-way streets and roundabouts close one direction
                // The closed direction of a one-way street keeps its link. With nothing but
                // one-way streets exactly half the links would be open; two-way streets lift the
                // count above that.
                EXPECT_GT(abiertos, enlaces / 2);
            }
}

TEST(RedMonaco, SpeedsNamesAndOneWaysFollowTheTags) {
    rn::OpcionesRed o;
    const rn::RedOsm red = rn::ConstruyeRed(Datos(), o);
    std::vector<uint8_t> bloque = rn::EscribeBloque({red.red});
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bloque.data(), int32_t(bloque.size()));
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Lee_Redes(f, 1, 0, nullptr, error));
    TRedMapa& r = *redes.principal;
    // 65001 is the Windows number of UTF-8, the encoding of OpenStreetMap text. It is set, and the
    // names switched on, before the loop below loads the first cell.
    r.codepage_nombres = 65001;
    ASSERT_TRUE(r.ActivaNombres(true));
    std::set<int32_t> velocidades;
    bool hay_nombres = false;
    for (int32_t n = 0; n < r.num_nodos; ++n) {
        const uint8_t* tramos = nullptr;
        const uint8_t* nodo = r.Nodo(n, &tramos);
        for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
            // Speed codes count steps of 5 km/h, rounded to the nearest: 48 / 5 = 9.6 gives 10 and
            // 32 / 5 = 6.4 gives 6.
            velocidades.insert(red::Velocidad(red::Tramo(tramos, red::IndiceTramo(nodo, l))));
            hay_nombres = hay_nombres || r.NombreCalle(n, l).strlen() > 0;
        }
    }
    // Residential 48 km/h is code 10 (50 km/h), service 32 is 6, tertiary 80 is 16.
    EXPECT_TRUE(velocidades.count(10));
    EXPECT_TRUE(velocidades.count(6));
    EXPECT_TRUE(velocidades.count(16));
    EXPECT_TRUE(hay_nombres);
    // The writer's edges by way: Boulevard Princesse Charlotte (primary, "maxspeed=50") drives at code 10,
    // not at the primary's 95 km/h; Avenue de Monte-Carlo (residential, "maxspeed=30") at 6; the private
    // Place du Casino and the footways not at all.
    std::map<int64_t, std::set<int32_t>> por_via;
    // k runs on from one cell to the next and is not reset, because via_de_tramo is one flat list
    // in the order of cells and, within them, of edges. Another loop order would pair speeds with
    // the wrong ways.
    size_t k = 0;
    for (const rn::Celda& c : red.red.celdas)
        for (const rn::Tramo& t : c.tramos)
            por_via[red.via_de_tramo[k++]].insert(t.velocidad);
    // Equality with a set of one demands the same code on all edges of the way. A way that got no
    // edges yields an empty set from operator[] and fails as well, so a lost way cannot pass
    // unnoticed.
    EXPECT_EQ(por_via[4227196], std::set<int32_t>{10});
    EXPECT_EQ(por_via[161775592], std::set<int32_t>{6});
    EXPECT_EQ(por_via[4229658], std::set<int32_t>{0});
    EXPECT_EQ(por_via[156242239], std::set<int32_t>{0});
    // Its footways and steps are in the network, closed to cars.
    EXPECT_TRUE(velocidades.count(0));
    for (const char* h : {"motorway_link", "living_street", "tertiary_link", "road", "footway", "steps"})
        EXPECT_NE(rn::TipoDeVia(h), nullptr) << h;
    for (const char* h : {"service_link", "footway_link", "construction", "platform", ""})
        EXPECT_EQ(rn::TipoDeVia(h), nullptr) << h;
    // Some values share the entry of a similar class: the highway field of the entry returned is
    // then that class's name, not the value looked up.
    EXPECT_STREQ(rn::TipoDeVia("living_street")->highway, "residential");
    EXPECT_STREQ(rn::TipoDeVia("road")->highway, "unclassified");
    for (const char* h : {"track", "path", "footway", "bridleway", "steps", "cycleway", "pedestrian"})
        EXPECT_FALSE(rn::TipoDeVia(h)->coche) << h;
}

// The sets of way ids are compared for equality, so it fails both when a selected way gives no
// edge and when an edge comes from a way that osmium left out.
TEST(RedMonaco, EdgesCoverExactlyTheWaysOsmiumSelects) {
    // osmium-tool's selection is committed beside the extract (make_fixtures.sh), made with the highway
    // values of its first line: those must still be the writer's.
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/monaco_osmium_highways.txt");
    ASSERT_TRUE(f) << "monaco_osmium_highways.txt is missing";
    std::string cabecera;
    // The header has to be consumed before the loop below, where std::stoll would throw on its
    // text.
    std::getline(f, cabecera);
    std::string tipos;
    for (const std::string& v : rn::ValoresHighway())
        tipos += (tipos.empty() ? "" : ",") + v;
    // The values are joined in the order of ValoresHighway and pinned between "w/highway=" and the
    // colon, so a value added, removed or merely moved breaks the match.
    EXPECT_NE(cabecera.find("w/highway=" + tipos + ":"), std::string::npos)
        << "the writer's highway values changed: run tests/data/routing/make_fixtures.sh again\n"
        << cabecera;
    std::set<int64_t> osmium;
    for (std::string linea; std::getline(f, linea);)
        if (!linea.empty()) osmium.insert(std::stoll(linea));
    const rn::RedOsm red = rn::ConstruyeRed(Datos(), rn::OpcionesRed{});
    // via_de_tramo repeats a way for each of its edges; the set brings it down to one id per way,
    // as in osmium's list.
    const std::set<int64_t> nuestras(red.via_de_tramo.begin(), red.via_de_tramo.end());
    EXPECT_GT(osmium.size(), 400u);
    EXPECT_EQ(nuestras, osmium);
}

TEST(RedMonaco, IndependentReaderOfTheZlibFormAgreesNodeByNode) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    // The zlib form has 16-byte links up to version 57, so these two versions stand on either side
    // of that change of layout.
    for (int32_t version : {57, 59}) {
        SCOPED_TRACE(version);
        test_support::TempFolder tmp;
        rn::OpcionesRed o;
        o.version = version;
        o.compresion = rn::kCompresionZlib;
        std::vector<uint8_t> bloque = rn::EscribeBloque({rn::ConstruyeRed(Datos(), o).red});
        const std::string fichero = tmp.Path("block.bin"), texto = tmp.Path("nodes.txt");
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before the script opens it.
        std::ofstream(fichero, std::ios::binary)
            .write(reinterpret_cast<const char*>(bloque.data()), std::streamsize(bloque.size()));
        // The single quotes keep a path with spaces in one piece for the shell.
        const std::string orden = "python3 '" + std::string(ORVAN_SOURCE_DIR) + "/tests/tools/read_roadnet_zlib.py' '" +
                                  fichero + "' > '" + texto + "'";
        ASSERT_EQ(std::system(orden.c_str()), 0);
        TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bloque.data(), int32_t(bloque.size()));
        TRedesMapa redes;
        DString error;
        ASSERT_TRUE(redes.Lee_Redes(f, 1, 0, nullptr, error));
        TRedMapa& r = *redes.principal;
        std::ifstream lineas(texto);
        int32_t n = 0;
        std::string linea;
        while (std::getline(lineas, linea)) {
            // A line holds the node's index, longitude, latitude, link count and links. If it ends
            // after the count, enlaces stays empty, which is also what nuestros holds for a node
            // without links.
            std::istringstream in(linea);
            int32_t indice, cuenta;
            int64_t lon, lat;
            std::string enlaces;
            in >> indice >> lon >> lat >> cuenta >> enlaces;
            // Fatal, because once the lines and n are out of step the comparisons that follow
            // would pair different nodes.
            ASSERT_EQ(indice, n);
            int32_t x, y;
            ASSERT_TRUE(r.PosicionNodo(n, x, y));
            // Compared as fixed-point integers with no tolerance: both readers have to round to
            // the same unit.
            EXPECT_EQ(x, lon) << "node " << n;
            EXPECT_EQ(y, lat) << "node " << n;
            const uint8_t* nodo = r.Nodo(n);
            ASSERT_EQ(red::NumEnlaces(nodo), cuenta);
            std::string nuestros;
            // Builds the script's notation, target index and open flag joined by a colon and links
            // by commas: an open link to node 12 and a closed one to node 15 give "12:1,15:0".
            for (int32_t l = 0; l < cuenta; ++l)
                nuestros += (l ? "," : "") + std::to_string(red::Destino(nodo, l, n) & red::kMascaraIndice) + ":" +
                            std::to_string(int(red::Abierto(nodo, l)));
            EXPECT_EQ(nuestros, enlaces) << "node " << n;
            ++n;
        }
        // Catches script output that stops early, which the loop alone would accept.
        EXPECT_EQ(n, r.num_nodos);
    }
}

// Monaco split at 7.42 E into networks 2 (west) and 3 (east): the router crosses from the west map,
// the only one in use, into the east one through the set's loading callback.
TEST(RedMonaco, SplitNetworksJoinThroughExternalNodes) {
    // The ids 2 and 3 are written into the links between the halves and have to match those given
    // to FijaIdRed below. frontera pairs a west node's index with the OpenStreetMap id of the node
    // expected on the east side.
    auto [oeste, este] = rn::ConstruyeRedesDivididas(Datos(), rn::OpcionesRed{}, 7.42, 2, 3);
    ASSERT_FALSE(oeste.frontera.empty());
    // Each network holds its own node 0, which is no node.
    EXPECT_EQ(oeste.nodo_osm.size() + este.nodo_osm.size(),
              rn::ConstruyeRed(Datos(), rn::OpcionesRed{}).nodo_osm.size() + 1);
    // Member order matters: f reads from bytes and redes reads through f, so bytes is built first
    // and destroyed last.
    struct Mapa {
        std::vector<uint8_t> bytes;
        std::unique_ptr<TFicheroZVKdatos> f;
        TRedesMapa redes;
        Mapa(const rn::Red& r, int32_t id) : bytes(rn::EscribeBloque({r})) {
            f = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                                   int32_t(bytes.size()));
            DString error;
            EXPECT_TRUE(redes.Lee_Redes(*f, 1, 0, nullptr, error)) << error.c_str();
            redes.FijaIdRed(id, 40 + id);
        }
    } mo(oeste.red, 2), me(este.red, 3);
    // Stands in for the program's set of maps: it admits to the west map alone and hands out the
    // east one only when network 3 is asked for, counting the requests.
    struct Fuente : TFuenteRedes {
        TRedesMapa* en_uso;
        TRedesMapa* otra;
        int32_t cargas = 0;
        int32_t NumMapasEnUso() override { return 1; }
        TRedesMapa* RedesMapaEnUso(int32_t) override { return en_uso; }
        TRedesMapa* CargaMapaDeRed(int32_t id, int32_t) override {
            ++cargas;
            return id == 3 ? otra : nullptr;
        }
    } fuente;
    fuente.en_uso = &mo.redes;
    fuente.otra = &me.redes;
    TRouterRedes router(&fuente);
    router.Routing_RecogeRedes();
    int32_t cruzados = 0;
    for (auto [nodo, osm] : oeste.frontera) {
        TVistaNodo v;
        // A global node number has the network id from bit 25 up and the index below it: node 5 of
        // network 2 is 67108864 + 5.
        ASSERT_TRUE(router.Routing_LeeNodo((2 << 25) | nodo, v));
        for (int32_t l = 0; l < v.num_enlaces; ++l) {
            // A border node can also have links that stay inside the west network; these are
            // passed over.
            if (!red::Externo(v.nodo, l)) continue;
            const int32_t lejano = router.Routing_VecinoEnlace(v, l);
            if (lejano == 0) continue; // its node is index 0 over there: no connection
            ASSERT_EQ(lejano >> 25, 3);
            const int32_t indice = lejano & red::kMascaraIndice;
            // Node indexes mean nothing outside their own network, so the two sides are matched by
            // OpenStreetMap id.
            EXPECT_EQ(este.nodo_osm[size_t(indice)].id, osm);
            int32_t x, y;
            ASSERT_TRUE(router.Routing_CoordNodoFija(lejano, x, y));
            // 1e-6 degrees of longitude is about 8 cm at this latitude.
            EXPECT_NEAR(x * (360.0 / 2147483648.0), este.nodo_osm[size_t(indice)].lon, 1e-6);
            ++cruzados;
        }
    }
    EXPECT_GT(cruzados, 5);
    // More than five crossings with a single request show that the router keeps the map it was
    // given instead of asking again for each link.
    EXPECT_EQ(fuente.cargas, 1);
}

// Every cell of the committed block (series form) decodes to the node, link, edge and precision bytes the
// writer lays out itself in the zlib form of the same network; so do coarse cells and version 58. The zlib
// form keeps speeds in steps of two, so an edge's speed is checked against the writer's own instead.
TEST(RedMonaco, SeriesCellsDecodeToTheZlibFormsRecordsByteForByte) {
    // With guardado set the series block is read from the committed file; otherwise it is written
    // on the spot.
    struct CasoSeries {
        const char* nombre;
        int32_t version;
        bool precision, guardado;
    };
    for (const CasoSeries& k : {CasoSeries{"committed v59", 59, true, true}, CasoSeries{"v59 coarse", 59, false, false},
                                CasoSeries{"v58", 58, true, false}}) {
        SCOPED_TRACE(k.nombre);
        rn::OpcionesRed o;
        o.version = k.version;
        o.precision = k.precision;
        const rn::RedOsm fuente = rn::ConstruyeRed(Datos(), o);
        std::vector<uint8_t> series = k.guardado
                                          ? LeeFichero(std::string(ORVAN_TEST_DATA) + "/routing/monaco_v59.roadnet")
                                          : rn::EscribeBloque({fuente.red});
        // Changed only now, after fuente was built with the default series form. Version and
        // precision stay as they were, so the two blocks differ in form alone.
        o.compresion = rn::kCompresionZlib;
        std::vector<uint8_t> zlib = rn::EscribeBloque({rn::ConstruyeRed(Datos(), o).red});
        TFicheroZVKdatos fs(TFicheroZVK::kLee | TFicheroZVK::kBinario, series.data(), int32_t(series.size()));
        TFicheroZVKdatos fz(TFicheroZVK::kLee | TFicheroZVK::kBinario, zlib.data(), int32_t(zlib.size()));
        TRedesMapa rs, rz;
        DString error;
        ASSERT_TRUE(rs.Lee_Redes(fs, 1, 0, nullptr, error)) << error.c_str();
        ASSERT_TRUE(rz.Lee_Redes(fz, 1, 0, nullptr, error)) << error.c_str();
        TRedMapa& a = *rs.principal;
        TRedMapa& b = *rz.principal;
        ASSERT_EQ(a.NumCeldas(), b.NumCeldas());
        int64_t nodos = 0, tramos = 0;
        auto bytes = [](const uint8_t* p, int64_t n) { return std::vector<uint8_t>(p, p + n); };
        for (int32_t c = 0; c < a.NumCeldas(); ++c) {
            if (a.NumNodosCelda(c) < 1) continue;
            SCOPED_TRACE(testing::Message() << "cell " << c);
            // Asking for a node is what loads its cell and fills datos, which is dereferenced just
            // below. The shared cache holds 30 cells, so loading the second of the pair does not
            // push out the first.
            ASSERT_NE(a.Nodo(a.PrimerNodoCelda(c)), nullptr);
            ASSERT_NE(b.Nodo(b.PrimerNodoCelda(c)), nullptr);
            const TDataRedCelda& x = *a.celdas[size_t(c)].datos;
            const TDataRedCelda& y = *b.celdas[size_t(c)].datos;
            ASSERT_EQ(x.nodos.size(), y.nodos.size());
            // Compact and full nodes differ in size, so the number of bytes to compare is taken
            // from each record's own header. The pointers themselves lead into separate buffers
            // and cannot be compared.
            for (size_t i = 0; i < x.nodos.size(); ++i)
                ASSERT_EQ(bytes(x.nodos[i], red::TamNodo(red::Cabecera(x.nodos[i]))),
                          bytes(y.nodos[i], red::TamNodo(red::Cabecera(y.nodos[i]))))
                    << "node " << i;
            ASSERT_EQ(x.num_tramos, y.num_tramos);
            ASSERT_EQ(size_t(x.num_tramos), fuente.red.celdas[size_t(c)].tramos.size());
            std::vector<uint8_t> ex = bytes(x.tramos, 8 * int64_t(x.num_tramos));
            for (int32_t i = 0; i < x.num_tramos; ++i) {
                const int32_t v = fuente.red.celdas[size_t(c)].tramos[size_t(i)].velocidad;
                // The low five bits of an edge's first byte are its speed code. Before version 59
                // the series form drops the odd step: 7 is stored as 7 / 2 = 3 and comes back as
                // 6, while version 59 returns 7.
                ASSERT_EQ(ex[size_t(8 * i)] & 0x1F, (k.version < 59 ? v / 2 * 2 : v) & 0x1F) << "edge " << i;
                // Clears the odd step in the copy, so that a 7 from version 59 becomes the 6 of
                // the zlib form and the whole edge array can be compared at once.
                ex[size_t(8 * i)] = uint8_t(ex[size_t(8 * i)] & ~1);
            }
            EXPECT_EQ(ex, bytes(y.tramos, 8 * int64_t(y.num_tramos)));
            // A coarse cell has a null precision pointer, so presence is settled before the two
            // bytes per node are read.
            ASSERT_EQ(x.precision != nullptr, k.precision);
            ASSERT_EQ(y.precision != nullptr, k.precision);
            if (k.precision) {
                EXPECT_EQ(bytes(x.precision, 2 * int64_t(x.num_nodos)), bytes(y.precision, 2 * int64_t(y.num_nodos)));
            }
            ASSERT_EQ(x.num_trafico, y.num_trafico);
            if (x.num_trafico > 0) {
                EXPECT_EQ(bytes(x.trafico, 4 * int64_t(x.num_trafico)), bytes(y.trafico, 4 * int64_t(y.num_trafico)));
            }
            nodos += int64_t(x.nodos.size());
            tramos += x.num_tramos;
        }
        // Shows that the cells skipped as empty hid no nodes.
        EXPECT_EQ(nodos, a.num_nodos);
        EXPECT_GT(tramos, 1000);
    }
}

// The committed block is what the writer makes today from the committed extract (make_fixtures.sh).
TEST(RedMonaco, CommittedBlockIsTheWritersOutput) {
    const std::vector<uint8_t> guardado = LeeFichero(std::string(ORVAN_TEST_DATA) + "/routing/monaco_v59.roadnet");
    // Tells a missing file, which LeeFichero returns as empty, from a block that differs.
    ASSERT_FALSE(guardado.empty());
    // Byte equality also requires the writer to be repeatable: an order of cells, edges or names
    // that varied between runs would fail here.
    EXPECT_TRUE(guardado == rn::EscribeBloque({rn::ConstruyeRed(Datos(), rn::OpcionesRed{}).red}));
}

} // namespace
