// The fast vector map container: header fields of every accepted version, the body's blocks, levels,
// the embedded icon pack, "borders.dat", cell reads through the offset table and their failure count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "geodesy/datums.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vectormaps/vector_map_fast.h"
#include "vectormaps/address_index.h"
#include "vmap_container.h"
#include "vmap_index_writer.h"
#include "layers/layer_set.h"

using namespace orvan_vmap;

namespace {

// Serialises a layer set holding one layer, of type 0x0100, the type MapaBase gives its only
// object, so the map's layer block and its cells agree.
std::string BloqueCapas() {
    TCapasPolilineasMain capas;
    capas.Anyade_Capa("Roads", true, -1.0f, nullptr, nullptr, 1.0f, 0x0100);
    std::string b;
    capas.Graba_Fichero(b, 18, "");
    return b;
}

// Smallest map the tests build on: one level of 2 columns by 1 row, with a single two-point object
// in each cell. Tests change fields of the returned Mapa before Fichero turns it into bytes, but
// the cells are encoded here already, so a codificacion set afterwards does not reach them.
Mapa MapaBase(int version) {
    Mapa m;
    m.version = version;
    m.capas = BloqueCapas();
    m.lon1 = 7.40;
    m.lat1 = 43.72;
    m.lon2 = 7.44;
    m.lat2 = 43.75;
    m.izquierda = 370000;
    m.arriba = 4845000;
    m.derecha = 374000;
    m.abajo = 4841000;
    Nivel n;
    n.columnas = 2;
    n.filas = 1;
    n.codigo = 12;
    Celda c;
    // Version_Codificacion gives 0 for map versions that fix no cell encoding; the cell then takes
    // version 9 rather than 0.
    c.version =
        TMapaVectorialFast::Version_Codificacion(version) ? TMapaVectorialFast::Version_Codificacion(version) : 9;
    // The box is the left half of the map (370000 to 372000 of 370000 to 374000). Both cells are
    // encoded from it, so the second one differs from the first in its place in the table, not in
    // its content.
    c.min_x = 370000;
    c.min_y = 4841000;
    c.max_x = 372000;
    c.max_y = 4845000;
    Objeto o;
    o.tipo = 0x0100;
    o.geometria = 1;
    o.puntos = {{10, 10}, {20, 20}};
    c.objetos.push_back(o);
    n.celdas = {CeldaCodificada(c, m.codificacion), CeldaCodificada(c, m.codificacion)};
    m.niveles.push_back(n);
    return m;
}

// Keeps what a map read touches outside its own file inside one temporary folder: embedded icon
// packs land under "data" and "borders.dat" is looked for under "program". The datum table has to
// be loaded before a test reads a map.
class VectorMap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("data").c_str());
        // This names a program file that is never created; only its folder matters, and that must
        // exist before a test writes "borders.dat" into it.
        TCarpetasConocidas::Set_this_Path_Exe(tmp.Path("program/OrvanDuvari").c_str());
        tmp.MakeFolder("program");
    }
    // Both folders are process-wide settings, so they are cleared here; otherwise a later test
    // would still point into this test's temporary folder.
    void TearDown() override {
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        TCarpetasConocidas::Set_this_Path_Exe("");
    }
    // Writes the bytes and returns the path. With the default name each call replaces the previous
    // file, so cells of a map opened earlier in a test should be read before the next call, or the
    // maps given different names.
    std::string Escribe(const std::string& bytes, const std::string& nombre = "map.mpvf") {
        const std::string p = tmp.Path(nombre);
        // The stream is a temporary destroyed at the end of the statement, which flushes and
        // closes the file before anyone opens the returned path.
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return p;
    }
    // Reads through a scratch border that is thrown away; tests that check the border call
    // Lee_Cabecera themselves. The error text is passed on without being emptied, which some tests
    // rely on, and solo asks for the header alone.
    bool Lee(TMapaVectorialFast& m, const std::string& bytes, DString& error, bool solo = false) {
        TPolilineaCoords borde;
        return m.Lee_Cabecera(TStringNomFitx(Escribe(bytes).c_str()), error, nullptr, borde, solo);
    }
    test_support::TempFolder tmp{"vectormap"};
};

} // namespace

TEST_F(VectorMap, VersionsAndTheirTexts) {
    struct Caso {
        int version;
        bool ok;
        const char* error;
    };
    // 3 lies just below the lowest accepted version and 26 is the highest; 1001 is taken for a
    // corrupt header and gets a different text from a version that is merely old.
    const Caso casos[] = {{3, false, "Old version mpvf file (3)"},
                          {1001, false, "Wrong File Header, the file is corrupted. "},
                          {4, true, ""},
                          {13, true, ""},
                          {20, true, ""},
                          {23, true, ""},
                          {25, true, ""},
                          {26, true, ""}};
    for (const Caso& k : casos) {
        Mapa m = MapaBase(k.version);
        TMapaVectorialFast mapa;
        DString error;
        EXPECT_EQ(Lee(mapa, Fichero(m), error), k.ok) << k.version << " " << error.c_str();
        if (!k.ok) {
            EXPECT_STREQ(error.c_str(), k.error);
        } else {
            EXPECT_EQ(mapa.niveles.size(), 1u) << k.version;
        }
    }
    // 27: the unsupported-version text appended to what the caller had.
    TMapaVectorialFast mapa;
    DString error("before: ");
    Bytes b;
    // The version number is the whole file, so it has to be refused before anything after it is
    // read.
    b.I32(27);
    EXPECT_FALSE(Lee(mapa, b.b, error));
    const std::string e = error.c_str();
    // rfind with position 0 matches only at the start, which proves the caller's text was kept in
    // front. The pair that follows is the file's version and the highest one supported.
    EXPECT_EQ(e.rfind("before: ", 0), 0u);
    EXPECT_NE(e.find(" (27,26)"), std::string::npos);
}

TEST_F(VectorMap, HeaderFieldsOfVersion26) {
    Mapa m = MapaBase(26);
    // Three parts split by a bar; the middle one is expected back as the product.
    m.producto = "OrvanDuvari|Monaco demo|x";
    // A code page stored as 0 comes back as 1252. A version 18 file has no such field and leaves
    // 0, as CodePageAbsentBeforeVersion19 checks.
    m.codepage = 0;
    m.grupo = 64;
    m.idiomas = {"spa", "fra"};
    Region r;
    r.nombres = {{"Monaco", 0}, {"Monaco-fr", 1}};
    // The number beside each name is an index into idiomas. The second region has an empty name
    // for index 0 and is dropped even though its other name is filled, so one region remains of
    // two.
    m.regiones = {r, Region{{{"", 0}, {"Nowhere", 1}}}};
    m.borde = {{7.40, 43.72}, {7.44, 43.72}, {7.44, 43.75}};
    m.id_mapa = 5;
    m.codigo_mapa = "MC";
    m.extra_texto = "extra";
    TMapaVectorialFast mapa;
    DString error;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Escribe(Fichero(m)).c_str()), error, nullptr, borde, false))
        << error.c_str();
    EXPECT_STREQ(mapa.producto.c_str(), "Monaco demo");
    EXPECT_EQ(mapa.codepage, 1252);
    EXPECT_EQ(mapa.grupo_estilo, 1);
    EXPECT_EQ(mapa.idioma, 0); // the program's language is not among the map's
    ASSERT_EQ(mapa.regiones.size(), 1u);
    EXPECT_STREQ(mapa.regiones[0].nombre.c_str(), "Monaco");
    EXPECT_STREQ(mapa.regiones[0].nombre_usuario.c_str(), "Monaco");
    EXPECT_EQ(borde.puntos.size(), 3u);
    EXPECT_EQ(mapa.id_mapa, 5);
    EXPECT_STREQ(mapa.codigo_mapa.c_str(), "MC");
    EXPECT_STREQ(mapa.extra_texto.c_str(), "extra");
    EXPECT_EQ(mapa.Version_Codificacion(), 15);
    EXPECT_TRUE(mapa.extension.Rellenado());

    // The program's language picks the user-language region name.
    Mapa con_eng = m;
    // Now "eng" has index 1, so the name tagged 1 becomes the user's name.
    con_eng.idiomas = {"fra", "eng"};
    con_eng.regiones = {Region{{{"Monaco", 0}, {"Monaco (en)", 1}}}};
    TMapaVectorialFast otra;
    ASSERT_TRUE(Lee(otra, Fichero(con_eng), error));
    EXPECT_EQ(otra.idioma, 1);
    EXPECT_STREQ(otra.regiones[0].nombre_usuario.c_str(), "Monaco (en)");
}

TEST_F(VectorMap, CodePageAbsentBeforeVersion19) {
    TMapaVectorialFast mapa;
    DString error;
    ASSERT_TRUE(Lee(mapa, Fichero(MapaBase(18)), error)) << error.c_str();
    EXPECT_EQ(mapa.codepage, 0);
}

TEST_F(VectorMap, EmptyStringTakesThreeBytes) {
    Bytes b;
    b.Str("");
    EXPECT_EQ(b.size(), 3u);
    Mapa m = MapaBase(26);
    // The fields after the product must still line up when it is empty, or the rest of the read
    // would go wrong.
    m.producto = "";
    TMapaVectorialFast mapa;
    DString error;
    ASSERT_TRUE(Lee(mapa, Fichero(m), error)) << error.c_str();
    EXPECT_TRUE(mapa.producto.IsEmpty());
}

TEST_F(VectorMap, BorderCounts) {
    Mapa m = MapaBase(26);
    // cuenta_borde replaces the point count written to the file. Two points cannot enclose an area
    // and fail the map, while 0 means no border and is accepted.
    m.cuenta_borde = 2;
    TMapaVectorialFast a;
    DString error;
    EXPECT_FALSE(Lee(a, Fichero(m), error));
    EXPECT_STREQ(error.c_str(), "Map border inconsistent");

    m.cuenta_borde = 0;
    TMapaVectorialFast b;
    TPolilineaCoords borde;
    TPolilineaCoords previo;
    // Four points put in beforehand tell a border left alone from one that was emptied.
    borde.puntos.resize(4);
    ASSERT_TRUE(b.Lee_Cabecera(TStringNomFitx(Escribe(Fichero(m)).c_str()), error, nullptr, borde, false));
    EXPECT_EQ(borde.puntos.size(), 4u); // untouched

    // An unset point among the first six: ignored with "Error in Coordinates", the read goes on.
    m.cuenta_borde = -1;
    // The second longitude, 999, is outside any valid range. The whole border is given up, not
    // just that point, yet the map still opens.
    m.borde = {{7.40, 43.72}, {999.0, 43.72}, {7.44, 43.75}};
    TMapaVectorialFast c;
    TPolilineaCoords vacio;
    DString e2;
    ASSERT_TRUE(c.Lee_Cabecera(TStringNomFitx(Escribe(Fichero(m)).c_str()), e2, nullptr, vacio, false));
    EXPECT_STREQ(e2.c_str(), "Error in Coordinates");
    EXPECT_TRUE(vacio.puntos.empty());
}

TEST_F(VectorMap, LevelCountsAndSkippedOffsets) {
    Mapa m = MapaBase(26);
    // A table of 101 levels is refused without writing any text, so a caller cannot count on a
    // message after every failure.
    m.offsets_forzados.assign(101, 0);
    TMapaVectorialFast a;
    DString error("untouched");
    EXPECT_FALSE(Lee(a, Fichero(m), error));
    EXPECT_STREQ(error.c_str(), "untouched");

    // Two levels, the first offset set to 0: one level remains, numbered 1.
    Mapa dos = MapaBase(26);
    dos.niveles.push_back(dos.niveles[0]);
    Mapa sin = dos;
    // Without levels the file ends right after the level count, so its size is the position of the
    // first offset in the file that does have levels.
    sin.niveles.clear();
    const size_t tabla = Fichero(sin).size(); // the offsets follow the count
    std::string bytes = Fichero(dos);
    std::memset(&bytes[tabla], 0, 8);
    TMapaVectorialFast b;
    ASSERT_TRUE(Lee(b, bytes, error)) << error.c_str();
    ASSERT_EQ(b.niveles.size(), 1u);
    // numero is the level's place in the file's table, not in niveles: the survivor sits at index
    // 0 but keeps number 1.
    EXPECT_EQ(b.niveles[0]->numero, 1);
    EXPECT_EQ(b.niveles[0]->columnas, 2);

    // A level offset pointing past the file, up to the largest one, fails the map with a clear text.
    const int64_t largo = int64_t(Fichero(dos).size());
    // The offsets cover a position beyond the end, the end itself, and values so large that adding
    // a read length to them would overflow a signed 64-bit number.
    for (const int64_t o : {largo + 100, largo, INT64_MAX - 10, INT64_MAX}) {
        SCOPED_TRACE(o);
        std::string lejos = Fichero(dos);
        std::memcpy(&lejos[tabla], &o, 8);
        TMapaVectorialFast c;
        DString e3;
        EXPECT_FALSE(Lee(c, lejos, e3));
        EXPECT_NE(std::string(e3.c_str()).find("Level 0"), std::string::npos);
    }
}

TEST_F(VectorMap, HeaderOnlyReads) {
    Mapa v8 = MapaBase(8);
    std::string b8 = Fichero(v8);
    Bytes h8;
    // Cabecera writes the header alone, so this version 8 file stops where the header does.
    Cabecera(h8, v8);
    TMapaVectorialFast a;
    DString error;
    ASSERT_TRUE(Lee(a, h8.b, error, true)) << error.c_str(); // nothing after the header is needed

    Mapa v9 = MapaBase(9);
    // The cells keep the encoding MapaBase gave them, which does no harm because a header-only
    // read loads no levels.
    v9.codificacion = 2;
    v9.id_mapa = 77;
    v9.codigo_mapa = "code";
    // These 40 bytes are no real network; a header-only read has to succeed in spite of them.
    v9.red = std::string(40, 'r');
    TMapaVectorialFast b;
    ASSERT_TRUE(Lee(b, Fichero(v9), error, true)) << error.c_str();
    EXPECT_EQ(b.codificacion, 2);
    EXPECT_EQ(b.id_mapa, 77);
    EXPECT_STREQ(b.codigo_mapa.c_str(), "code");
    EXPECT_TRUE(b.niveles.empty());
}

// The reader the routing registers reads what it wants of the block; the map goes on after the block
// by its size whatever the reader left.
bool LectorQueNoLeeNada(TMapaVectorialFast&, TFicheroZVK&, int64_t, TMonitorProc*, DString&) {
    return true;
}

// Puts the registered network block reader back after a test that swaps it.
struct LectorRedesGuardado {
    // The current reader is saved when the object is constructed, so it must be declared before
    // SetLectorRedesMapa is called.
    TLectorRedesMapa antes = LectorRedesMapa();
    ~LectorRedesGuardado() { SetLectorRedesMapa(antes); }
};

TEST_F(VectorMap, ADamagedRoadNetworkBlockFailsTheMapWithTheReadersText) {
    if (!LectorRedesMapa()) GTEST_SKIP() << "no network block reader registered";
    Mapa m = MapaBase(26);
    m.red = std::string(100, 'n');
    TMapaVectorialFast mapa;
    DString error;
    EXPECT_FALSE(Lee(mapa, Fichero(m), error));
    EXPECT_STREQ(error.c_str(), "Error reading routing info");
    // A failed network block must not leave the map claiming a network it can route on.
    EXPECT_FALSE(mapa.TieneRedUtilizable());
}

TEST_F(VectorMap, RoadNetworkIsPassedOverAndTheIndexBlockRead) {
    LectorRedesGuardado guardado;
    SetLectorRedesMapa(&LectorQueNoLeeNada);
    Mapa m = MapaBase(26);
    m.red = std::string(100, 'n');
    m.tipo_indice = 2;
    vmap_indice::Indice x;
    x.version = 8;
    x.areas = {vmap_indice::Area{"", -1, -1, 0, 0, 1, 1, {}}, vmap_indice::Area{"Monaco", 0, 0, 0, 0, 1, 1, {"98000"}}};
    int64_t pois = -1;
    m.indice = vmap_indice::EscribeIndice(x, 0, pois);
    // Bytes after the index's own data lie inside its block and are passed over with it.
    m.indice += std::string(9, 'i');
    // Positions inside the block are absolute: written again where the block lands (same size).
    const size_t base = Fichero(m).find(m.indice);
    ASSERT_NE(base, std::string::npos);
    // The first write, with base 0, only served to find where the block lands; this one uses that
    // position.
    m.indice = vmap_indice::EscribeIndice(x, int64_t(base), pois) + std::string(9, 'i');
    TMapaVectorialFast mapa;
    DString error;
    ASSERT_TRUE(Lee(mapa, Fichero(m), error)) << error.c_str();
    // The substitute reader reports success but loads nothing, so no network is usable.
    EXPECT_FALSE(mapa.TieneRedUtilizable());
    EXPECT_EQ(mapa.niveles.size(), 1u);
    ASSERT_NE(mapa.indice, nullptr);
    EXPECT_EQ(mapa.indice->NumAreas(), 2);
    EXPECT_EQ(mapa.indice->pos_pois, 7); // the block's extra value

    // The letter i is byte 0x69, so the first four bytes read as 0x69696969, which is 1768515945,
    // the first number in the expected text.
    m.indice = std::string(33, 'i');
    TMapaVectorialFast roto;
    // Emptied so that the comparison below sees only the text of this read.
    error.Vacia();
    EXPECT_FALSE(Lee(roto, Fichero(m), error));
    EXPECT_STREQ(error.c_str(), "Error Reading the geocodes indexerr2 1768515945,8");
}

TEST_F(VectorMap, EmbeddedIconPack) {
    Mapa m = MapaBase(26);
    m.pack_iconos = "../../escape";
    m.iconos = std::string(70000, 'z');
    TMapaVectorialFast a;
    DString error;
    ASSERT_TRUE(Lee(a, Fichero(m), error)) << error.c_str();
    // Only the base name, in the data root, with ".zip" added.
    std::ifstream pack(tmp.Path("data/escape.zip"), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(pack.good());
    // The file was opened at its end, so tellg gives its size.
    EXPECT_EQ(int64_t(pack.tellg()), 70000);
    EXPECT_FALSE(std::ifstream(tmp.Path("escape.zip")).good());

    // Present with at least S bytes: not rewritten.
    { std::ofstream(tmp.Path("data/mine.zip"), std::ios::binary) << std::string(80000, 'k'); }
    // The name already ends in ".zip" and gets no second ending. The file on disk has 80000 bytes
    // against the 70000 embedded, and its different letter would show a rewrite.
    m.pack_iconos = "mine.zip";
    TMapaVectorialFast b;
    ASSERT_TRUE(Lee(b, Fichero(m), error)) << error.c_str();
    std::ifstream mine(tmp.Path("data/mine.zip"), std::ios::binary);
    std::string contenido((std::istreambuf_iterator<char>(mine)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contenido, std::string(80000, 'k'));

    // A size past the end of the file fails the map instead of reading beyond it.
    Bytes h;
    Cabecera(h, m);
    h.Str("p.zip");
    // Announces 1 GiB of pack data while the file ends right after this number.
    h.I32(1 << 30);
    TMapaVectorialFast c;
    DString e3;
    EXPECT_FALSE(Lee(c, h.b, e3));
    EXPECT_FALSE(e3.IsEmpty());
}

TEST_F(VectorMap, BordersFileGivesTheBorderOfOlderVersions) {
    Bytes f;
    f.I32(0);
    f.I32(2);
    f.I32(3);
    f.I32(0); // points nowhere useful: a different map
    f.I32(42);
    // Each entry is a map id and a position in this file. Six 4-byte numbers come before the
    // polyline, so map 42 has its border at 6 x 4 = 24.
    f.I32(24);
    Polilinea(f, {{7.40, 43.72}, {7.44, 43.72}, {7.44, 43.75}, {7.40, 43.75}});
    Escribe(f.b, "program/borders.dat");
    Mapa m = MapaBase(25);
    // The id is the key into "borders.dat"; the map carries no border of its own, so the four
    // points can only come from there.
    m.id_mapa = 42;
    TMapaVectorialFast mapa;
    DString error;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Escribe(Fichero(m)).c_str()), error, nullptr, borde, false));
    EXPECT_EQ(borde.puntos.size(), 4u);
}

TEST_F(VectorMap, CellsThroughTheOffsetTable) {
    Mapa m = MapaBase(26);
    std::string bytes = Fichero(m);
    TMapaVectorialFast mapa;
    DString error;
    ASSERT_TRUE(Lee(mapa, bytes, error)) << error.c_str();
    const TLevelVectorialFast& n = *mapa.niveles[0];
    TDibVect a, b, fuera;
    ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(a, n, 0, 0));
    EXPECT_EQ(a.NumObjetos(), 1);
    ASSERT_TRUE(mapa.Lee_Celda_Bloqueando(b, n, 0, 1));
    // The arguments are row, then column. The level has one row and two columns, so (0, 1) exists
    // and (1, 0) does not; swapping them would turn both results around.
    EXPECT_FALSE(mapa.Lee_Celda_Bloqueando(fuera, n, 1, 0));

    // The second cell's offset points past the file or before it: that cell fails, the first stays
    // readable.
    for (int64_t o : {int64_t(bytes.size()) + 10, int64_t(-5)}) {
        std::string roto_bytes = bytes;
        // tabla is the file position of the level's offset table, with 8 bytes for each cell, so
        // the second cell's entry is at tabla + 8.
        std::memcpy(&roto_bytes[size_t(n.tabla + 8)], &o, 8);
        TMapaVectorialFast roto;
        // A bad cell offset does not stop the map from opening; it shows only when that cell is
        // read.
        ASSERT_TRUE(Lee(roto, roto_bytes, error));
        TDibVect c, d;
        EXPECT_FALSE(roto.Lee_Celda_Bloqueando(c, *roto.niveles[0], 0, 1)) << o;
        EXPECT_TRUE(roto.Lee_Celda_Bloqueando(d, *roto.niveles[0], 0, 0)) << o;
    }
}

TEST_F(VectorMap, PointsFallInTheirCells) {
    Mapa m = MapaBase(26);
    TMapaVectorialFast mapa;
    DString error;
    ASSERT_TRUE(Lee(mapa, Fichero(m), error)) << error.c_str();
    int32_t col = -1, fila = -1;
    TPuntoCoord p;
    TPuntoReal r;
    r.x = 7.42;
    r.y = 43.735;
    p.De_PuntoReal(r);
    // Monaco lies in UTM zone 32 around x 371-372 km: inside the level's two columns.
    ASSERT_TRUE(mapa.niveles[0]->Celda_De_Punto(p, col, fila));
    EXPECT_EQ(fila, 0);
    // More than 80 km further east, while the map is 4 km wide.
    r.x = 8.5;
    p.De_PuntoReal(r);
    EXPECT_FALSE(mapa.niveles[0]->Celda_De_Punto(p, col, fila));
}

namespace {
// The clock and receiver lambdas below capture nothing, so what they count and advance lives at
// namespace scope.
int g_avisos_celda = 0;
double g_reloj = 0;
} // namespace

TEST_F(VectorMap, FailedCellsAreWarnedNineTimesLoggedNinetyNine) {
    Mapa m = MapaBase(26);
    TMapaVectorialFast mapa;
    DString error;
    ASSERT_TRUE(Lee(mapa, Fichero(m), error));
    // The failure count is shared by all maps in the process, and other tests fail cells too.
    TMapaVectorialFast::ReiniciaCeldasFallidas();
    // Each reading is 100 later than the last, so the 120 quick calls do not look simultaneous to
    // the warning code. From here on the test uses only EXPECT checks, so the restoring calls
    // below are always reached.
    Warning_Orvandal_SetClock([]() { return g_reloj += 100.0; });
    const TFuncWarningOrvandal antes = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver(
        [](void*, int code, const char*, int) {
            if (code == TMapaVectorialFast::kWarningCelda) ++g_avisos_celda;
        },
        nullptr);
    for (int k = 0; k < 120; ++k) {
        TDibVect c;
        // Row 5, column 5 is outside the 2 by 1 level, so every read fails. After 120 of them the
        // count is still exact, while the warnings stopped at 9.
        EXPECT_FALSE(mapa.Lee_Celda(c, *mapa.niveles[0], 5, 5));
    }
    Warning_Orvandal_SetReceiver(antes, nullptr);
    Warning_Orvandal_SetClock(nullptr);
    EXPECT_EQ(TMapaVectorialFast::CeldasFallidas(), 120);
    EXPECT_EQ(g_avisos_celda, 9);
}

// Every cut of a whole file fails or reads as far as it is whole, and never reads outside it.
TEST_F(VectorMap, CutFilesFailCleanly) {
    Mapa m = MapaBase(26);
    m.regiones = {Region{{{"Monaco", 0}}}};
    m.borde = {{7.40, 43.72}, {7.44, 43.72}, {7.44, 43.75}};
    const std::string entero = Fichero(m);
    // A step of 7 shares no factor with 4 or 8, so the cuts fall at every alignment within the
    // number fields. The first cut is an empty file and the whole file is not among them.
    for (size_t n = 0; n < entero.size(); n += 7) {
        TMapaVectorialFast mapa;
        DString error;
        if (Lee(mapa, entero.substr(0, n), error)) {
            for (auto& nivel : mapa.niveles) {
                TDibVect c;
                // The result is ignored because the cell itself may be cut; what matters is that
                // the read returns.
                mapa.Lee_Celda(c, *nivel, 0, 0);
            }
        } else {
            EXPECT_FALSE(error.IsEmpty()) << n;
        }
    }
}
