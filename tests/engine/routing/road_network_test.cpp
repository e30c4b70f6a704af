// The routing block: header, network sections, external nodes, traffic table and cell directory, with
// damaged and lying blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "base/program_language.h"
#include "road_network_fixture.h"
#include "routing/network/node_records.h"

namespace {

using namespace routing_test;

// Stores v at byte offset at in little-endian order, the order the block's fields use. The cast to
// unsigned before the shift keeps the bit pattern of negative values. Nothing checks bounds, so
// the caller must leave four bytes from at onwards.
void PonI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
}

// Each combination writes three cells of five nodes, so global node g lies in cell g / 5 and the
// chain crosses two cell borders. Header fields are checked first, then a node's links and edges,
// then a position.
TEST(RedesMapa, ReadsEveryVersionInBothForms) {
    for (int32_t version : {55, 56, 57, 58, 59})
        for (int32_t compresion : {rn::kCompresionSeries, rn::kCompresionZlib}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " compression " << compresion);
            Bloque b(rn::EscribeBloque({RedCadena(version, compresion, 3, 5)}));
            TRedesMapa redes;
            DString error;
            // Passing 1 as the second argument leaves cell data unread until a node of that cell
            // is asked for. Success here therefore covers the header, tables and directory; the
            // Nodo call below is what exercises decoding of a cell.
            ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error)) << error.c_str();
            TRedMapa& r = *redes.principal;
            EXPECT_EQ(r.version, version);
            EXPECT_EQ(r.num_nodos, 15);
            EXPECT_EQ(r.NumCeldas(), 3);
            EXPECT_TRUE(r.EsUtilizable());
            EXPECT_FALSE(redes.segunda->EsUtilizable());
            // The reader must end exactly after the block, even though no cell has been loaded
            // yet, so that whatever follows in a larger file can be read from there.
            EXPECT_EQ(b.fichero->PosActual64(), int64_t(b.bytes.size()));
            // Node 7 (compact, cell 1) links to 6 and 8.
            const uint8_t* tramos = nullptr;
            const uint8_t* nodo = r.Nodo(7, &tramos);
            ASSERT_NE(nodo, nullptr);
            ASSERT_EQ(red::NumEnlaces(nodo), 2);
            EXPECT_EQ(red::Destino(nodo, 0, 7), 6);
            EXPECT_EQ(red::Destino(nodo, 1, 7), 8);
            // Link 1 goes forwards from 7 to 8, so its edge id is 2 * 7 + 0 = 14. The link holds
            // an index into the cell's edge records, which is why tramos has to come from the same
            // Nodo call as the node.
            EXPECT_EQ(red::IdTramo(red::Tramo(tramos, red::IndiceTramo(nodo, 1))), 14);
            EXPECT_EQ(red::Velocidad(red::Tramo(tramos, red::IndiceTramo(nodo, 1))), 10);
            EXPECT_EQ(red::Nivel(red::Tramo(tramos, red::IndiceTramo(nodo, 1))), 2);
            float lon, lat;
            // Node 5 is the first of cell 1, with x = 1 and y = 8000. Cell coordinates start at 1,
            // so x = 1 is the west edge itself, 7.41, and y lies 7999 of 16381 steps up from the
            // south edge.
            ASSERT_TRUE(r.PosicionNodoGrados(5, lon, lat));
            EXPECT_NEAR(lon, 7.41, 1e-6);
            EXPECT_NEAR(lat, 43.72 + 0.02 * 7999.0 / 16381.0, 1e-5);
        }
}

struct CasoMalo {
    const char* nombre;
    // Changes the finished bytes in place, using the offsets the writer reported. The lambdas of
    // the table capture nothing, so they convert to this plain function pointer.
    void (*dana)(std::vector<uint8_t>& b, const rn::Posiciones& p);
    const char* error; // null: the "Mapas" text 230
};

// Offsets from seccion are fields of the network header: 0 version, 1 node count, 9 cell count, 30
// external count, 34 external entry size, 38 traffic entries. Offsets from directorio assume the
// 66-byte records of version 57, so 66 + 20 is a field of the second cell's record and a cut at 70
// falls four bytes into it. Version byte 128 is expected to fail as too old, like 54, while 127
// fails as too new: the byte counts as signed.
const CasoMalo kCasosMalos[] = {
    {"wrong magic", [](auto& b, auto&) { b[0] ^= 1; }, kErrorLeyendoRouting},
    {"block version 2", [](auto& b, auto&) { PonI32(b, 4, 2); }, kErrorLeyendoRouting},
    {"network version 60", [](auto& b, auto& p) { b[p.seccion[0]] = 60; }, kErrorLeyendoRouting},
    {"network version 127", [](auto& b, auto& p) { b[p.seccion[0]] = 127; }, kErrorLeyendoRouting},
    {"network version 54", [](auto& b, auto& p) { b[p.seccion[0]] = 54; }, nullptr},
    {"network version byte 128", [](auto& b, auto& p) { b[p.seccion[0]] = 128; }, nullptr},
    {"external entry size 11", [](auto& b, auto& p) { PonI32(b, p.seccion[0] + 34, 11); }, kErrorLeyendoRouting},
    {"external count past the file", [](auto& b, auto& p) { PonI32(b, p.seccion[0] + 30, 0x7FFFFFF0); },
     kErrorLeyendoRouting},
    {"cell count 0", [](auto& b, auto& p) { PonI32(b, p.seccion[0] + 9, 0); }, kErrorLeyendoRouting},
    {"cell count past the file", [](auto& b, auto& p) { PonI32(b, p.seccion[0] + 9, 0x10000000); },
     kErrorLeyendoRouting},
    {"traffic entries past the file", [](auto& b, auto& p) { PonI32(b, p.seccion[0] + 38, 0x1000000); },
     kErrorLeyendoRouting},
    {"node ranges that fall", [](auto& b, auto& p) { PonI32(b, p.directorio[0] + 66 + 20, 1); }, kErrorLeyendoRouting},
    {"last node past the node count", [](auto& b, auto& p) { PonI32(b, p.seccion[0] + 1, 3); }, kErrorLeyendoRouting},
    {"stored size past the file", [](auto& b, auto& p) { PonI32(b, p.directorio[0] + 28, 0x7FFFFFF); },
     kErrorLeyendoRouting},
    {"cut inside the directory", [](auto& b, auto& p) { b.resize(p.directorio[0] + 70); }, kErrorLeyendoRouting},
    {"cut inside the header", [](auto& b, auto& p) { b.resize(p.seccion[0] + 10); }, kErrorLeyendoRouting},
    {"cut before the block", [](auto& b, auto&) { b.resize(6); }, kErrorLeyendoRouting},
};

TEST(RedesMapa, DamagedBlocksFailWithTheirText) {
    for (const CasoMalo& caso : kCasosMalos) {
        SCOPED_TRACE(caso.nombre);
        // The version must stay at 57 or later, as the table's directory offsets count on 66-byte
        // records. The block is written afresh for each case, so one case's damage does not reach
        // the next.
        rn::Red red = RedCadena(57, rn::kCompresionSeries);
        red.tmc = {"+A12N00123"};
        rn::Posiciones p;
        std::vector<uint8_t> bytes = rn::EscribeBloque({red}, &p);
        // The damage has to come before the Bloque is built, because its reader takes the length
        // of the bytes at construction and some cases shorten them.
        caso.dana(bytes, p);
        Bloque b(bytes);
        TRedesMapa redes;
        DString error;
        EXPECT_FALSE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
        if (caso.error) {
            EXPECT_STREQ(error.c_str(), caso.error);
        } else {
            // Language text 230 of "Mapas", in English until a language is loaded.
            const DString& texto = IdiomaGPS().mapas[230];
            EXPECT_STREQ(error.c_str(), texto.strlen()
                                            ? texto.c_str()
                                            : "The map's road network is of an old version that cannot be read");
        }
    }
}

TEST(RedesMapa, ExternalTableKeepsTenThousandAndLeavesTheFileAfterAll) {
    rn::Red red = RedCadena(56, rn::kCompresionZlib);
    // Entry i leads to node i + 1 of network 5, so a value read back shows which entry it came
    // from. Three entries lie beyond the 10000 that are kept.
    for (int32_t i = 0; i < 10003; ++i)
        red.externos.push_back({i, 5, i + 1});
    Bloque b(rn::EscribeBloque({red}));
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error)) << error.c_str();
    EXPECT_EQ(redes.principal->externos.size(), 10000u);
    EXPECT_EQ(b.fichero->PosActual64(), int64_t(b.bytes.size()));
    int32_t otra = 0, nodo = 0;
    // Index 9999 is the last entry kept and gives node 10000. Index 10001 was in the file but
    // among those passed over, so it has to be reported as missing.
    ASSERT_TRUE(redes.principal->ConexionExterna(9999, otra, nodo));
    EXPECT_EQ(otra, 5);
    EXPECT_EQ(nodo, 10000);
    EXPECT_FALSE(redes.principal->ConexionExterna(10001, otra, nodo));
    // The directory of the cells still reads after the skipped entries.
    EXPECT_NE(redes.principal->Nodo(6), nullptr);
}

// A cell's name count and names block size are signed 16-bit fields of the directory: a cell beyond them
// is refused rather than written with counts the reader takes as none or as damage.
TEST(RedesMapa, TheWriterRefusesACellWhoseNamesOverflowTheDirectory) {
    rn::Red r = RedCadena(59, 8, 1);
    r.celdas[0].nombres.assign(32767, rn::Nombre{0, 0, "x"}); // zlib: a small block
    EXPECT_NO_THROW(rn::EscribeBloque({r}));
    // The count becomes 32768, one more than a signed 16-bit field holds.
    r.celdas[0].nombres.push_back(rn::Nombre{0, 0, "x"});
    EXPECT_THROW(rn::EscribeBloque({r}), std::runtime_error);
    r.celdas[0].tipo_nombres = 0; // plain: 34002 bytes
    // With two names the count is far from its limit, so the size alone causes the refusal: 2 *
    // (17000 + 1) = 34002 bytes, one extra byte per name. At 16000 characters it is 32002, which
    // fits under 32767.
    r.celdas[0].nombres.assign(2, rn::Nombre{0, 0, std::string(17000, 'x')});
    EXPECT_THROW(rn::EscribeBloque({r}), std::runtime_error);
    r.celdas[0].nombres.assign(2, rn::Nombre{0, 0, std::string(16000, 'x')});
    EXPECT_NO_THROW(rn::EscribeBloque({r}));
}

TEST(RedesMapa, NetworkCountDecidesWhichSectionsAreRead) {
    // Count 1: the second network stays empty and unusable.
    {
        Bloque b(rn::EscribeBloque({RedCadena(59, 8)}));
        TRedesMapa redes;
        DString error;
        ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
        EXPECT_EQ(redes.segunda->NumCeldas(), 0);
        EXPECT_FALSE(redes.segunda->EsUtilizable());
        // Asking for network 1 when there is no usable second one gives the main network, not
        // null.
        EXPECT_EQ(redes.Red(1), redes.principal.get());
    }
    // Three sections: the second gets tolerance 1e-5 whatever it says; the third is passed over.
    {
        // Three nodes in one cell set this network apart from the first, with eight, and the
        // third, with four, so num_nodos shows which section was kept.
        rn::Red segunda = RedCadena(59, 1, 1, 3);
        segunda.tolerancia = 1e-3;
        Bloque b(rn::EscribeBloque({RedCadena(59, 8), segunda, RedCadena(58, 8, 2, 2)}));
        b.bytes.push_back(0xEE); // a byte after the block
        // Growing the vector may move its storage and changes its size, while the reader still
        // holds the old pointer and length. It must be reopened before any read.
        b.Reabre();
        TRedesMapa redes;
        DString error;
        ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error)) << error.c_str();
        EXPECT_EQ(redes.segunda->num_nodos, 3);
        EXPECT_EQ(redes.Red(1), redes.segunda.get());
        EXPECT_DOUBLE_EQ(redes.segunda->tolerancia2, 1e-5);
        // 4.5e-6 squared is about 2.03e-11, below the floor, so the value expected here is 9e-11.
        EXPECT_DOUBLE_EQ(redes.principal->tolerancia2, std::max(4.5e-6 * 4.5e-6, 9e-11));
        // The position stops before the extra byte, which shows that the third section was walked
        // to its exact end although its contents are not kept.
        EXPECT_EQ(b.fichero->PosActual64(), int64_t(b.bytes.size()) - 1);
    }
    // A failing third section fails the whole block.
    {
        rn::Posiciones p;
        std::vector<uint8_t> bytes = rn::EscribeBloque({RedCadena(59, 8), RedCadena(59, 8), RedCadena(59, 8)}, &p);
        bytes[p.seccion[2]] = 61;
        Bloque b(bytes);
        TRedesMapa redes;
        DString error;
        EXPECT_FALSE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
        EXPECT_STREQ(error.c_str(), kErrorLeyendoRouting);
    }
}

TEST(RedesMapa, DirectoryRecordsAre52BytesBefore57And66After) {
    for (int32_t version : {56, 57}) {
        rn::Posiciones p;
        Bloque b(rn::EscribeBloque({RedCadena(version, 8, 3, 2)}, &p));
        TRedesMapa redes;
        DString error;
        ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
        const int64_t registro = version < 57 ? 52 : 66;
        EXPECT_EQ(redes.principal->pos_directorio, int64_t(p.directorio[0]));
        // The first cell's data follows the three records.
        const int64_t pos = int64_t(b.bytes[p.directorio[0] + 32]) | (int64_t(b.bytes[p.directorio[0] + 33]) << 8);
        EXPECT_EQ(pos, int64_t(p.directorio[0]) + 3 * registro);
        // With two nodes per cell, node 5 is in cell 2. This call loads that cell, so it has to
        // come before the checks on its datos.
        ASSERT_NE(redes.principal->Nodo(5), nullptr);
        ASSERT_NE(redes.principal->celdas[2].datos, nullptr);
        EXPECT_EQ(redes.principal->celdas[2].datos->num_nombres, 0);
        EXPECT_EQ(redes.principal->celdas[2].datos->num_trafico, 0);
    }
}

TEST(RedesMapa, ReadingAtOnceLoadsEveryCellAndDropsTheFile) {
    Bloque b(rn::EscribeBloque({RedCadena(59, 8, 3, 3)}));
    TRedesMapa redes;
    DString error;
    // Passing 0 as the second argument loads all cells during the call, and the 4 after it is kept
    // as datum_lectura.
    ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 0, 4, nullptr, error));
    EXPECT_EQ(redes.principal->fichero, nullptr);
    EXPECT_EQ(redes.principal->datum_lectura, 4);
    for (const TCeldaRed& c : redes.principal->celdas) {
        ASSERT_NE(c.datos, nullptr);
        EXPECT_EQ(c.datos->cacheada, 0);
    }
    // Destroying the reader first means that node 8, in the last cell, can come from memory alone.
    b.fichero.reset();
    EXPECT_NE(redes.principal->Nodo(8), nullptr);
}

TEST(RedesMapa, MemoryReportAddsCellsAndTrafficEntries) {
    rn::Red red = RedCadena(59, 8, 3, 3);
    red.tmc = {"+A12N00123", "-000-00001"};
    red.tam_tmc = 16;
    Bloque b(rn::EscribeBloque({red}));
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
    // No cell is loaded yet, so the report is 60 bytes for the three cells plus 64 for traffic,
    // 124 in all.
    EXPECT_EQ(redes.Memoria(), 20 * 3 + 4 * 16);
    ASSERT_NE(redes.principal->Nodo(0), nullptr);
    // Valid only after the Nodo call above, since datos is null until the cell is loaded.
    const TDataRedCelda& d = *redes.principal->celdas[0].datos;
    // Cell 0 has five edges, one from node 0 and two each from nodes 1 and 2, as node 2 also links
    // into the next cell. They add 8 * 5 = 40 bytes to the decoded data.
    const int64_t celda = int64_t(sizeof(TDataRedCelda)) + 4 * 3 + d.tam_decodificado + 8 * d.num_tramos;
    EXPECT_EQ(d.Memoria(), celda);
    EXPECT_EQ(redes.Memoria(), 20 * 3 + 4 * 16 + celda);
}

} // namespace
