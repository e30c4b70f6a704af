// The fast vector map as a map object: its maximum zoom, scale, identity, style files, language and the fields
// its map's property page shows, and the process-wide cell cache (eviction, growth while cells are held, levels
// dropping their cells, two threads reading two maps at once).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "geodesy/datums.h"
#include "maps/map.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vector_test_maps.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

using namespace vmaptest;

namespace {

// 0x0100 is 256 in decimal, which is how the same id appears in the style texts ("L2=256") and in
// the info text ("layer 256") further down.
constexpr int32_t kCalleObject = 0x0100;

// A map of levels of cols x rows cells over a 4 km square; each cell holds one line.
orvan_vmap::Mapa MapaCuadricula(std::vector<std::array<double, 3>> niveles, const std::vector<Capa>& capas) {
    orvan_vmap::Mapa m;
    m.version = 26;
    m.capas = BloqueCapas(capas);
    m.lon1 = 7.40, m.lat1 = 43.72, m.lon2 = 7.44, m.lat2 = 43.75;
    // Projected box of 4000 by 4000. Every level divides this same box, so a level of 4 columns
    // and 3 rows has cells 1000 wide and about 1333 high.
    m.izquierda = 370000, m.arriba = 4845000, m.derecha = 374000, m.abajo = 4841000;
    // Each entry is {columns, rows, scale}. The cache calls in the tests take the row first and
    // then the column, the opposite order.
    for (const auto& n : niveles) {
        orvan_vmap::Nivel nv;
        nv.columnas = int32_t(n[0]);
        nv.filas = int32_t(n[1]);
        nv.escala = n[2];
        const double w = 4000.0 / nv.columnas, h = 4000.0 / nv.filas;
        // Cells are appended row by row, so cell (f, c) sits at index f * columns + c. Row 0
        // touches the top edge and f grows downwards, hence the subtraction from 4845000.
        for (int f = 0; f < nv.filas; ++f)
            for (int c = 0; c < nv.columnas; ++c) {
                orvan_vmap::Celda celda = Celda(float(370000 + w * c), float(4845000 - h * (f + 1)), float(w));
                // The top edge is set from the row because only the width was passed above, and it
                // equals the height only when columns and rows are equal. In a 4 x 3 level the
                // width is 1000, while row 0 spans about 1333 up to 4845000.
                celda.max_y = float(4845000 - h * f);
                celda.objetos = {Linea(kCalleObject, {{100, 100}, {4000, 4000}})};
                nv.celdas.push_back(orvan_vmap::CeldaCodificada(celda, m.codificacion));
            }
        m.niveles.push_back(nv);
    }
    return m;
}

// The cell cache and the application data path are shared by the whole process, so each test
// starts and ends by resetting them. Maps and cell holders are locals of the test bodies: they are
// already destroyed when TearDown empties the cache.
class VectorMapObject : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no map is opened without
        // the datum table.
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("data").c_str());
        CacheCeldasMPVF::Vacia();
    }
    void TearDown() override {
        CacheCeldasMPVF::Vacia();
        // tmp belongs to this fixture alone, so the process-wide path must not go on naming a
        // folder inside it once the test is over.
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // Encodes the map, writes it into the temporary folder and opens that file through the header
    // reader. The default name is reused, so a second call overwrites the first file: two maps
    // alive at once need different names. A failed header is reported as a non-fatal failure and
    // the map object is still returned.
    std::unique_ptr<TMapaVectorialFast> Abre(const orvan_vmap::Mapa& m, const std::string& nombre = "map.mpvf") {
        const std::string ruta = tmp.Path(nombre);
        Escribe(ruta, orvan_vmap::Fichero(m));
        auto mapa = std::make_unique<TMapaVectorialFast>();
        DString error;
        TPolilineaCoords borde;
        EXPECT_TRUE(mapa->Lee_Cabecera(TStringNomFitx(ruta.c_str()), error, nullptr, borde, false)) << error.c_str();
        return mapa;
    }
    test_support::TempFolder tmp;
};

// With two levels and a layer maximum of 50 the larger value wins: {1, 20} gives 50 and {1, 80}
// gives 80. The four levels {1, 4, 20, 900} do not follow that: their 900 is not used, and the
// result is the layers' 50, or -1 when the layers have none. Without the level of scale 1, {4, 20,
// 900} does give 900.
TEST_F(VectorMapObject, MaximumZoomScale) {
    struct Caso {
        std::vector<double> escalas; // of the levels, first to last
        float maximo_capas;          // 0: the layers have none
        float esperado;
    } casos[] = {
        {{}, 0, -1.0f},       {{1, 4, 20, 900}, 0, -1.0f}, {{4, 20, 900}, 0, 900.0f}, {{1, 4, 20, 900}, 50, 50.0f},
        {{1, 20}, 50, 50.0f}, {{1, 80}, 50, 80.0f},        {{1, 20}, 0, 20.0f},
    };
    for (const auto& c : casos) {
        std::vector<std::array<double, 3>> niveles;
        for (double e : c.escalas)
            niveles.push_back({1, 1, e});
        // Only the last value of the layer changes between cases; every level is a single cell, so
        // the scales alone decide the rest.
        auto mapa = Abre(MapaCuadricula(niveles, {{kCalleObject, 0, 0, 0, -1.0f, 1, -1, 0, c.maximo_capas}}));
        EXPECT_FLOAT_EQ(mapa->EscalaMaxima(), c.esperado)
            << c.escalas.size() << " levels, layer max " << c.maximo_capas;
        // Both accessors must agree, the -1 result included.
        EXPECT_FLOAT_EQ(mapa->MaxZoom(), c.esperado);
    }
}

TEST_F(VectorMapObject, HeaderScaleIsNeverReportedBelowFortyFiveCentimetres) {
    orvan_vmap::Mapa m = MapaCuadricula({{1, 1, 1}}, {{kCalleObject, 0, 0}});
    m.escala = 0.3;
    // Each Abre writes m afresh, so the changed scale is what the new map reads. The temporary map
    // is gone at the end of the statement, before the next call rewrites the same file.
    EXPECT_FLOAT_EQ(Abre(m)->ScaleMpix(), 0.45f);
    m.escala = 2.5;
    EXPECT_FLOAT_EQ(Abre(m)->ScaleMpix(), 2.5f);
}

TEST_F(VectorMapObject, IdentityNeedsAnIdentifierOfAtLeastOne) {
    orvan_vmap::Mapa m = MapaCuadricula({{1, 1, 1}}, {{kCalleObject, 0, 0}});
    // Starts at a value no check expects, so the 0 below proves that the refusing call writes the
    // id instead of leaving it alone.
    int32_t id = -5;
    DString codigo;
    EXPECT_FALSE(Abre(m)->GetIdentidad(id, codigo));
    EXPECT_EQ(id, 0);
    m.id_mapa = 42;
    m.codigo_mapa = "MC-01";
    auto mapa = Abre(m);
    EXPECT_TRUE(mapa->GetIdentidad(id, codigo));
    EXPECT_EQ(id, 42);
    EXPECT_STREQ(codigo.c_str(), "MC-01");
}

// Ten free cells stay cached. An eleventh read replaces the oldest free one, and the count passes
// ten only when no cell is free to go.
TEST_F(VectorMapObject, CacheEvictsTheLeastRecentlyUsedFreeCellAndGrowsWhileAllAreHeld) {
    auto mapa = Abre(MapaCuadricula({{4, 3, 1}}, {{kCalleObject, 0, 0}}));
    const TLevelVectorialFast& n = *mapa->niveles[0];
    ASSERT_EQ(CacheCeldasMPVF::NumCeldas(), 0);
    // k / 4 is the row and k % 4 the column, so k = 0 to 9 reads rows 0 and 1 whole and then (2,
    // 0) and (2, 1). The holder dies at the end of each turn, leaving the cell cached but free,
    // and the reading order becomes the order of age.
    for (int k = 0; k < 10; ++k) {
        TBlockerCelda h;
        ASSERT_NE(CacheCeldasMPVF::Busca_o_Lee(n, k / 4, k % 4, h), nullptr) << k;
    }
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 10);
    {
        // Cell 0 is used again: cell 1 is now the least recently used.
        TBlockerCelda h;
        ASSERT_NE(CacheCeldasMPVF::Busca(n, 0, 0, h), nullptr);
    }
    {
        TBlockerCelda h;
        // Cell (2, 2) is k = 10, not read so far, so room must be made for it: (0, 1) goes and the
        // count stays at ten.
        ASSERT_NE(CacheCeldasMPVF::Busca_o_Lee(n, 2, 2, h), nullptr);
    }
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 10);
    EXPECT_TRUE(CacheCeldasMPVF::Contiene(n, 0, 0));
    EXPECT_FALSE(CacheCeldasMPVF::Contiene(n, 0, 1));
    EXPECT_TRUE(CacheCeldasMPVF::Contiene(n, 0, 2));

    // Every cached cell held: nothing can go, the cache grows.
    std::vector<std::unique_ptr<TBlockerCelda>> holders;
    // Walks all twelve cells of the level and holds those cached, which is all except (0, 1),
    // evicted above, and (2, 3), never read. The unique_ptr keeps each holder at a fixed address
    // while the vector grows.
    for (int k = 0; k < 12; ++k)
        if (CacheCeldasMPVF::Contiene(n, k / 4, k % 4)) {
            holders.push_back(std::make_unique<TBlockerCelda>());
            ASSERT_NE(CacheCeldasMPVF::Busca(n, k / 4, k % 4, *holders.back()), nullptr);
        }
    // Must be fatal: with a cached cell left unheld, the next read could evict it and the count of
    // eleven would prove nothing.
    ASSERT_EQ(holders.size(), 10u);
    TBlockerCelda h;
    ASSERT_NE(CacheCeldasMPVF::Busca_o_Lee(n, 0, 1, h), nullptr);
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 11);
}

TEST_F(VectorMapObject, CellsOutsideTheLevelAreNullWithoutReading) {
    auto mapa = Abre(MapaCuadricula({{4, 3, 1}}, {{kCalleObject, 0, 0}}));
    const TLevelVectorialFast& n = *mapa->niveles[0];
    // These counters belong to the process and not to the map, so the test compares them with
    // their values before the lookups and not with zero.
    const int lecturas = CacheCeldasMPVF::Lecturas();
    const int fallidas = TMapaVectorialFast::CeldasFallidas();
    // Pairs of row and column. Valid rows are 0 to 2 and valid columns 0 to 3, so each pair steps
    // just past one end of one range.
    for (auto [fila, columna] : {std::pair{0, 4}, {3, 0}, {-1, 0}, {0, -1}}) {
        TBlockerCelda h;
        EXPECT_EQ(CacheCeldasMPVF::Busca_o_Lee(n, fila, columna, h), nullptr) << fila << "," << columna;
    }
    EXPECT_EQ(CacheCeldasMPVF::Lecturas(), lecturas);
    EXPECT_EQ(TMapaVectorialFast::CeldasFallidas(), fallidas);
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 0);
}

TEST_F(VectorMapObject, DestroyingALevelDropsOnlyItsCells) {
    auto a = Abre(MapaCuadricula({{2, 2, 1}, {1, 1, 4}}, {{kCalleObject, 0, 0}}), "a.mpvf");
    auto b = Abre(MapaCuadricula({{2, 2, 1}}, {{kCalleObject, 0, 0}}), "b.mpvf");
    // The same position (0, 0) is read from three levels, so the cache can tell these cells apart
    // only by their level.
    for (const TLevelVectorialFast* n : {a->niveles[0].get(), a->niveles[1].get(), b->niveles[0].get()}) {
        TBlockerCelda h;
        ASSERT_NE(CacheCeldasMPVF::Busca_o_Lee(*n, 0, 0, h), nullptr);
    }
    ASSERT_EQ(CacheCeldasMPVF::NumCeldas(), 3);
    // Erasing from the vector moves the unique_ptrs but not the levels they own, so this pointer
    // stays valid although the level becomes niveles[0].
    const TLevelVectorialFast* otro = a->niveles[1].get();
    a->niveles.erase(a->niveles.begin());
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 2);
    EXPECT_TRUE(CacheCeldasMPVF::Contiene(*otro, 0, 0));
    EXPECT_TRUE(CacheCeldasMPVF::Contiene(*b->niveles[0], 0, 0));
    // Destroying a whole map destroys its levels, and their cells leave the cache with them; only
    // the cell of a's remaining level is left.
    b.reset();
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 1);
}

// Fourteen bits hold 0 to 16383, so 16383 loads and 16384 does not. A negative id is refused with
// the same message. The cases run on one map in turn, so the refused -1 must leave the layers that
// the second case loaded.
TEST_F(VectorMapObject, StyleFileWithLayerIdsBeyondFourteenBitsIsRefused) {
    auto mapa = Abre(MapaCuadricula({{1, 1, 1}}, {{kCalleObject, 0x404040, 0}}));
    struct Caso {
        const char* texto;
        bool ok;
    } casos[] = {
        {"L1=16384,Too big,255,255,1,0,1,0,5,0\n", false},
        {"L1=16383,Largest,255,255,1,0,1,0,5,0\nL2=256,Roads,255,65280,1,0,1,0,7,0\n", true},
        {"L1=-1,Negative,255,255,1,0,1,0,5,0\n", false},
        {"L1=256,Cut short", true}, // fewer values: no layer, nothing broken
        {"", true},
    };
    for (const auto& c : casos) {
        const std::string ruta = tmp.Path("map.qlay");
        Escribe(ruta, c.texto);
        // Comparing the pointer shows that a refused file does not even replace the layers object.
        TCapasPolilineasMain* antes = mapa->capas;
        DString error;
        EXPECT_EQ(mapa->Carga_Estilos(TStringNomFitx(ruta.c_str()), error), c.ok) << c.texto;
        if (!c.ok) {
            EXPECT_STREQ(error.c_str(), "Wrong QLAY file: some layer ids are bigger than 14 bits");
            EXPECT_EQ(mapa->capas, antes) << "the map keeps its layers";
        }
    }
    // The last good file's styles are the map's.
    Escribe(tmp.Path("map.qlay"), "L2=256,Roads,255,65280,1,0,1,0,7,0\n");
    DString error;
    ASSERT_TRUE(mapa->Carga_Estilos(TStringNomFitx(tmp.Path("map.qlay").c_str()), error));
    ASSERT_NE(mapa->capas->Busca_Capa(256), nullptr);
    // The 7 is the ninth comma-separated value of the line, the layer id being the first.
    EXPECT_EQ(mapa->capas->Busca_Capa(256)->estilo_dia.ancho_pixels, 7);
    DString e2;
    // A new string is used, so a message found in it can only come from this call.
    EXPECT_FALSE(mapa->Carga_Estilos(TStringNomFitx(tmp.Path("missing.qlay").c_str()), e2));
    EXPECT_FALSE(e2.IsEmpty());
}

TEST_F(VectorMapObject, LanguageTheMapLacksShowsDefaultRegionNames) {
    orvan_vmap::Mapa m = MapaCuadricula({{1, 1, 1}}, {{kCalleObject, 0, 0}});
    // The number beside each region name below is an index into this list: 0 is eng and 1 is fra.
    m.idiomas = {"eng", "fra"};
    orvan_vmap::Region r;
    r.nombres = {{"Monaco", 0}, {"Monaco (fr)", 1}};
    m.regiones = {r};
    // The program language is shared by the whole process, so it is kept here and put back at the
    // end. It has to be set before the map is opened, because opening already picks the region
    // names.
    const DString antes = IdiomaGPS().idiomas.nombre_corto;
    IdiomaGPS().idiomas.nombre_corto = "fra";
    auto mapa = Abre(m);
    ASSERT_EQ(mapa->regiones.size(), 1u);
    EXPECT_STREQ(mapa->regiones[0].nombre_usuario.c_str(), "Monaco (fr)");
    IdiomaGPS().idiomas.nombre_corto = "deu";
    // False reports that the map has no German, yet the call still rewrites the names: the region
    // goes from "Monaco (fr)" to the name with index 0.
    EXPECT_FALSE(mapa->ActualizaIdioma());
    ASSERT_EQ(mapa->regiones.size(), 1u);
    EXPECT_STREQ(mapa->regiones[0].nombre_usuario.c_str(), "Monaco");
    IdiomaGPS().idiomas.nombre_corto = "fra";
    EXPECT_TRUE(mapa->ActualizaIdioma());
    EXPECT_STREQ(mapa->regiones[0].nombre_usuario.c_str(), "Monaco (fr)");
    IdiomaGPS().idiomas.nombre_corto = antes;
}

TEST_F(VectorMapObject, InfoTextOfACachedObject) {
    orvan_vmap::Mapa m = MapaCuadricula({}, {{kCalleObject, 0, 0}, {0x2A00, 0, 0}});
    orvan_vmap::Nivel nv;
    orvan_vmap::Celda celda = Celda(370000, 4841000, 4000);
    celda.objetos = {Punto(0x2A00, 100, 100, 2), Linea(kCalleObject, {{10, 10}, {200, 200}})};
    // Each bar becomes a line break in the expected text, and the spaces around the parts are
    // dropped.
    orvan_vmap::AnyadeNombre(celda.nombres, " Cafe de Paris |12| Place du Casino |Monaco");
    nv.celdas = {orvan_vmap::CeldaCodificada(celda, m.codificacion)};
    m.niveles = {nv};
    auto mapa = Abre(m);
    // Filled beforehand to show that the call clears the text when it has nothing to give.
    DString texto("stale");
    mapa->Texto_Objeto(0, 0, 0, 0, texto);
    EXPECT_STREQ(texto.c_str(), "") << "not cached: no text, and no read";
    EXPECT_EQ(CacheCeldasMPVF::NumCeldas(), 0);
    {
        TBlockerCelda h;
        // The holder is released at once, but the cell stays cached, and that is enough for the
        // lookups below.
        ASSERT_NE(CacheCeldasMPVF::Busca_o_Lee(*mapa->niveles[0], 0, 0, h), nullptr);
    }
    // Object 0 has a name. Object 1 has none and shows its layer id instead. With two objects in
    // the cell, index 2 is just past the end, and level 1 does not exist in this map.
    struct Caso {
        int32_t nivel, objeto;
        const char* texto;
    } casos[] = {
        {0, 0, "Cafe de Paris\r\n12\r\nPlace du Casino\r\nMonaco"},
        {0, 1, "layer 256"},
        {0, 2, ""},
        {0, -1, ""},
        {1, 0, ""},
    };
    for (const auto& c : casos) {
        mapa->Texto_Objeto(c.nivel, c.objeto, 0, 0, texto);
        EXPECT_STREQ(texto.c_str(), c.texto) << c.nivel << "," << c.objeto;
    }
}

// A map with a vector map shows the vector map group in place of the image and transparency groups, and the
// view projection in its general group; the vector map answers its own fields (code page, the has-image-data
// flag, two zeros, the road network, the format version, in the fields' common formatting) and "Internal Error"
// to any other.
TEST_F(VectorMapObject, AMapsPropertyPageShowsItsVectorMapsGroupAndValues) {
    orvan_vmap::Mapa m = MapaCuadricula({{1, 1, 1}}, {{kCalleObject, 0, 0}});
    TMapa mapa;
    mapa.vectorial = Abre(m);
    mapa.SetNombre(TStringNomFitx(tmp.Path("map.mpvf").c_str()));
    TCampos campos;
    mapa.Obten_Campos_Props(campos);
    std::vector<int> grupos;
    for (int i = 0; i < campos.Count(); ++i)
        grupos.push_back(int(campos.Dato(i).campo));
    // The order matters as well as the content, since the general and vector map groups are
    // fetched below by their positions, 2 and 3.
    EXPECT_EQ(grupos, (std::vector<int>{CAMPO_MAPA_NOMBRE, CAMPO_MAPA_DESCRIPCION, CAMPO_GRUPO_MAPA_GENERAL,
                                        CAMPO_GRUPO_MAPA_VECTORIAL, CAMPO_GRUPO_MAPA_PANTALLA, CAMPO_MAPA_ES_ACTUAL}));
    const TCampos* general = campos.Dato(2).SubCampos();
    ASSERT_NE(general, nullptr);
    EXPECT_GE(general->Busca(CAMPO_MAPA_PROYECCION_VISTA), 0);
    const TCampos* vectorial = campos.Dato(3).SubCampos();
    ASSERT_NE(vectorial, nullptr);
    ASSERT_EQ(vectorial->Count(), 4);
    struct Caso {
        int campo;
        bool ok;
        const char* texto;
    } casos[] = {{CAMPO_MAPA_TIPO, true, "Vector Map"},
                 {CAMPO_MAPA_VERSION, true, "26.0"},
                 {CAMPO_MAPA_RED_UTILIZABLE, true, "No"},
                 {CAMPO_MAPA_VECTORIAL_A, true, "0"},
                 {CAMPO_MAPA_IMAGEN_VECTORIAL, true, "No"}};
    // These values are asked of the map, which has to pass on what its vector map answers; "26.0"
    // comes from the version 26 set in MapaCuadricula.
    for (const auto& c : casos) {
        TValCampo v;
        EXPECT_EQ(mapa.Retorna_Val_Campo_Global2(TEnumCampo(c.campo), v, TParamsRetValCampo()), c.ok) << c.campo;
        EXPECT_STREQ(v.AsString().c_str(), c.texto) << c.campo;
    }
    TValCampo otro;
    // Asked of the vector map directly, so the answer is its own and not the enclosing map's.
    EXPECT_FALSE(mapa.vectorial->Retorna_Val_Campo_Global2(CAMPO_MAPA_BITMAP, otro, TParamsRetValCampo()));
    EXPECT_STREQ(otro.texto.c_str(), "Internal Error");
}

TEST_F(VectorMapObject, TwoThreadsReadingTwoMapsKeepTheCacheConsistent) {
    auto a = Abre(MapaCuadricula({{4, 4, 1}}, {{kCalleObject, 0, 0}}), "a.mpvf");
    auto b = Abre(MapaCuadricula({{4, 4, 1}}, {{kCalleObject, 0, 0}}), "b.mpvf");
    // Each thread makes 20 rounds over 16 cells. The two maps have 32 cells together, far more
    // than the cache keeps free, so both threads keep evicting and rereading.
    auto trabajo = [](const TLevelVectorialFast& n, int& fallos) {
        for (int vuelta = 0; vuelta < 20; ++vuelta)
            for (int k = 0; k < 16; ++k) {
                TBlockerCelda h;
                TCeldaMPVF* c = CacheCeldasMPVF::Busca_o_Lee(n, k / 4, k % 4, h);
                // The holder is still alive here, so the other thread cannot evict the cell while
                // it is checked. Comparing the level's address catches a cell with the same row
                // and column taken from the other map.
                if (!c || c->fila != k / 4 || c->columna != k % 4 || &c->nivel != &n || c->dib.NumObjetos() != 1)
                    ++fallos;
            }
    };
    // One counter for each thread, read only after both joins, so they need no lock.
    int fa = 0, fb = 0;
    std::thread ta(trabajo, std::cref(*a->niveles[0]), std::ref(fa));
    std::thread tb(trabajo, std::cref(*b->niveles[0]), std::ref(fb));
    ta.join();
    tb.join();
    EXPECT_EQ(fa, 0);
    EXPECT_EQ(fb, 0);
    // Each thread holds at most one cell at a time, so the cache may exceed its limit of free
    // cells by two at most.
    EXPECT_LE(CacheCeldasMPVF::NumCeldas(), CacheCeldasMPVF::kCeldasLibres + 2);
}

} // namespace
