// Network cells: decoding both stored forms, the cell cache, names, traffic locations, search marks and
// damaged cells.
#include <gtest/gtest.h>

#include <cstring>

#include "road_network_fixture.h"
#include "routing/network/node_records.h"
#include "routing/network/routing_error.h"

namespace {

using namespace routing_test;

// Writes the networks to a block and reads them back. bloque comes before redes because cells are
// fetched from its file later, when a node is asked for, so it has to be built first and outlive
// redes. The constructor uses EXPECT_TRUE since gtest's ASSERT macros cannot be used in
// constructors.
struct Leida {
    Bloque bloque;
    TRedesMapa redes;
    explicit Leida(const std::vector<rn::Red>& redes_esc) : bloque(rn::EscribeBloque(redes_esc)) {
        DString error;
        EXPECT_TRUE(redes.Lee_Redes(*bloque.fichero, 1, 0, nullptr, error)) << error.c_str();
    }
    TRedMapa& red() { return *redes.principal; }
};

// Every record of a cell as text, to compare decodings.
std::string Volcado(TRedMapa& r) {
    std::string s;
    for (int32_t n = 0; n < r.num_nodos; ++n) {
        const uint8_t* tramos = nullptr;
        const uint8_t* nodo = r.Nodo(n, &tramos);
        int32_t x, y;
        r.PosicionNodo(n, x, y);
        s += std::to_string(red::Cabecera(nodo)) + " " + std::to_string(x) + "," + std::to_string(y) + ":";
        for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
            const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(nodo, l));
            s += " " + std::to_string(red::Destino(nodo, l, n)) + "/" + std::to_string(red::PalabraGiro(nodo, l)) +
                 "/" + std::to_string(red::Abierto(nodo, l)) + std::to_string(red::Externo(nodo, l)) + "/" +
                 std::to_string(LoadLE32(t)) + "," + std::to_string(LoadLE32(t + 4));
        }
        s += "\n";
    }
    return s;
}

TEST(CeldasRed, BothFormsOfEveryVersionDecodeToTheSameRecords) {
    auto red = [](int32_t version, int32_t compresion) {
        // Two cells of six nodes. Cell 1 gets precision bytes; cell 0 gets a closed link, an
        // external link, a turn word and an edge with its optional fields set, so that an
        // agreement between the forms covers more than default values.
        rn::Red r = RedCadena(version, compresion, 2, 6);
        r.celdas[1].precision = true;
        for (auto& n : r.celdas[1].nodos) {
            n.px = 17;
            n.py = 250;
        }
        r.celdas[0].nodos[2].enlaces[0].abierto = false;
        r.celdas[0].nodos[4].enlaces[1].externo = true;
        r.celdas[0].nodos[4].enlaces[1].destino = 0;
        // 0xFFF3 clears bits 2 and 3, the pair of link 1, and leaves the other pairs at 3.
        r.celdas[0].nodos[4].enlaces[0].giro = 0xFFF3;
        r.celdas[0].tramos[3].restringido = true;
        r.celdas[0].tramos[3].conector = 2;
        r.celdas[0].tramos[3].principal = true;
        r.celdas[0].tramos[3].trafico = 1;
        r.celdas[0].tramos[3].longitud = 300000; // needs an exponent
        return r;
    };
    Leida base(std::vector<rn::Red>{red(59, rn::kCompresionSeries)});
    const std::string esperado = Volcado(base.red());
    for (int32_t version : {55, 56, 57, 58, 59})
        for (int32_t compresion : {rn::kCompresionSeries, rn::kCompresionZlib}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " compression " << compresion);
            Leida l(std::vector<rn::Red>{red(version, compresion)});
            EXPECT_EQ(Volcado(l.red()), esperado);
        }
    // The 16-byte links of the zlib form up to 57 shrink the edge offset by 8 bytes per full link.
    Leida z(std::vector<rn::Red>{red(57, rn::kCompresionZlib)});
    // Loads cell 0; its datos is dereferenced on the next line.
    z.red().Nodo(0);
    const TDataRedCelda& d = *z.red().celdas[0].datos;
    int32_t completos = 0;
    for (const uint8_t* n : d.nodos)
        if (!red::EsCompacto(n)) completos += red::NumEnlaces(n);
    int32_t nodos = 0;
    for (const uint8_t* n : d.nodos)
        nodos += red::TamNodo(red::Cabecera(n));
    // After decoding, node records lie packed from the start of the buffer and the edges follow
    // directly, so the edge offset equals the sum of the node sizes whatever the stored link size
    // was.
    EXPECT_EQ(d.off_tramos, nodos);
    EXPECT_EQ(d.tramos, d.datos.get() + nodos);
    // Without full links there would be nothing to shrink and the two checks above would prove
    // nothing about it.
    EXPECT_GT(completos, 0);
}

TEST(CeldasRed, SeriesSpeedsBefore59AreStoredInTenKmhSteps) {
    for (int32_t version : {58, 59}) {
        rn::Red r = RedCadena(version, rn::kCompresionSeries, 1, 2);
        // 14 is even and so survives the coarser steps: 14 / 2 = 7 is stored and 7 * 2 = 14 comes
        // back. An odd code such as 15 would return as 14 in version 58.
        for (auto& t : r.celdas[0].tramos)
            t.velocidad = 14;
        rn::Posiciones p;
        std::vector<uint8_t> bytes = rn::EscribeBloque({r}, &p);
        Bloque b(bytes);
        TRedesMapa redes;
        DString error;
        ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
        const uint8_t* tramos = nullptr;
        const uint8_t* nodo = redes.principal->Nodo(0, &tramos);
        EXPECT_EQ(red::Velocidad(red::Tramo(tramos, red::IndiceTramo(nodo, 0))), 14) << version;
    }
}

TEST(CeldasRed, SeriesTurnValuesClearTheirBitPair) {
    rn::Red r = RedCadena(59, rn::kCompresionSeries, 1, 4);
    rn::Nodo& n = r.celdas[0].nodos[0];
    n.compacto = false;
    n.enlaces.clear();
    // Links 0, 1 and 2 lead to nodes 1, 2 and 3. They can share edge 0 because only their turn
    // words are read here.
    for (int32_t d : {1, 2, 3})
        n.enlaces.push_back({d, 0, true, false, 0xFFFF});
    n.enlaces[0].giro = 0xFFCF; // values for links 1 and 2: 1, 0
    Leida l(std::vector<rn::Red>{r});
    const uint8_t* nodo = l.red().Nodo(0);
    EXPECT_EQ(red::PalabraGiro(nodo, 0), 0xFFCF);
    // A turn word has two bits per link, link k at bits 2k and 2k + 1. 0xFFCF has bits 4 and 5
    // clear, so the pair of link 2 is 0 and that of link 1 is still 3.
    EXPECT_EQ(red::ValorGiro(nodo, 2, 0), 0);
    EXPECT_EQ(red::ValorGiro(nodo, 1, 0), 3);
    // With -1 in place of a link number there is no pair to look up, and the result is 3, as for
    // an untouched pair.
    EXPECT_EQ(red::ValorGiro(nodo, -1, 0), 3);
    EXPECT_EQ(red::PalabraGiro(nodo, 1), 0xFFFF);
}

TEST(CeldasRed, CompactDifferenceOfAllOnesTargetsThePreviousNode) {
    uint8_t nodo[8];
    StoreLE32(nodo, 0x90000000u); // compact, one link
    // The low 18 bits are a signed difference from the node's own index, the edge index starts at
    // bit 18 and bit 30 is the open flag. All ones is -1, so node 100 leads to 100 - 1 = 99; the
    // network number 7 above bit 25 does not appear in the result.
    StoreLE32(nodo + 4, 0x3FFFF | (5u << 18) | (1u << 30));
    EXPECT_EQ(red::Destino(nodo, 0, (7 << 25) | 100), 99);
    EXPECT_EQ(red::IndiceTramo(nodo, 0), 5);
    EXPECT_TRUE(red::Abierto(nodo, 0));
    EXPECT_FALSE(red::Externo(nodo, 0));
    // A compact link has no room for a turn word, so the accessor answers with all pairs at 3.
    EXPECT_EQ(red::PalabraGiro(nodo, 0), 0xFFFF);
}

TEST(CeldasRed, PointsFindTheirCell) {
    Leida l(std::vector<rn::Red>{RedCadena(59, 8, 3, 2)});
    TRedMapa& r = l.red();
    // A point on cell 0's east bound belongs to cell 1.
    EXPECT_EQ(r.CeldaDePunto(double(7.40f + 0.01f), 43.73), 1);
    EXPECT_EQ(r.CeldaDePunto(7.405, 43.73), 0);
    EXPECT_EQ(r.CeldaDePunto(7.8, 43.73), -1);
    int32_t celdas[4];
    // The box runs from the middle of cell 0 to the middle of cell 1; the return value is the
    // number of cells written to the array.
    EXPECT_EQ(r.CeldasDeCaja(7.405, 43.725, 7.415, 43.735, celdas), 2);
    EXPECT_EQ(celdas[0], 0);
    EXPECT_EQ(celdas[1], 1);
    // BuscaCelda goes by node number. With two nodes to a cell, node 3 is in cell 3 / 2 = 1 and
    // node 5 in cell 2, while node 6 is one past the last.
    EXPECT_EQ(r.BuscaCelda(3), 1);
    EXPECT_EQ(r.BuscaCelda(5), 2);
    EXPECT_EQ(r.BuscaCelda(6), -1);
    EXPECT_EQ(r.ultima_celda, -1);
}

TEST(CeldasRed, ThirtyFirstCachedCellEvictsTheLeastRecentlyUsed) {
    Leida l(std::vector<rn::Red>{RedCadena(59, 8, 31, 2)});
    TRedMapa& r = l.red();
    // The cache is one for the whole process, so the exact counts below hold only while no other
    // map has cells in it.
    TCacheCeldasRed& cache = TCacheCeldasRed::Global();
    // Cell c starts at node 2 * c, so this fills the 30 places in cell order.
    for (int32_t c = 0; c < 30; ++c)
        r.Nodo(2 * c);
    r.Nodo(0); // cell 0 used again: cell 1 is now the oldest
    EXPECT_EQ(cache.cargadas, 30);
    // Node 60 is the first of cell 30, the thirty-first cell: the count stays at 30 because one
    // cell has to go.
    r.Nodo(60);
    EXPECT_EQ(cache.cargadas, 30);
    EXPECT_EQ(r.celdas[1].datos, nullptr);
    EXPECT_NE(r.celdas[0].datos, nullptr);
    EXPECT_NE(r.celdas[30].datos, nullptr);
    r.LiberaCeldas();
    EXPECT_EQ(cache.cargadas, 0);
    EXPECT_EQ(cache.num_slots, 0);
    EXPECT_EQ(r.celdas[0].datos, nullptr);
}

TEST(CeldasRed, NamesOfEveryKindAndCodePage) {
    for (int32_t version : {57, 58, 59})
        for (int32_t tipo : {0, 1}) {
            SCOPED_TRACE(testing::Message() << version << " kind " << tipo);
            rn::Red r = RedCadena(version, rn::kCompresionZlib, 2, 3);
            r.celdas[1].tipo_nombres = tipo;
            // The first two numbers are the node's place within the cell and its link. Cell 1
            // starts at node 3, so {1, 1} is node 4, link 1, and {2, 0} is node 5, link 0.
            r.celdas[1].nombres = {{1, 0, "Rue Grimaldi"}, {1, 1, "Bd \xAC Albert"}, {2, 0, "Caf\xE9"}};
            Leida l(std::vector<rn::Red>{r});
            ASSERT_TRUE(l.red().ActivaNombres(true));
            // Loads cell 1, and its names with it, since NombreCalle finds no names in a cell that
            // is not loaded.
            l.red().Nodo(4);
            EXPECT_STREQ(l.red().NombreCalle(4, 0).c_str(), "Rue Grimaldi");
            // Byte 0xAC is not converted like the other characters: it comes out as "@".
            EXPECT_STREQ(l.red().NombreCalle(4, 1).c_str(), "Bd @ Albert");
            EXPECT_STREQ(l.red().NombreCalle(5, 0).c_str(), "Caf\xC3\xA9"); // 1252 to UTF-8
            // A link without a name gives an empty string.
            EXPECT_STREQ(l.red().NombreCalle(3, 0).c_str(), "");
        }
    // Names before 57 are not offered; names of a cell not loaded are none.
    Leida v56(std::vector<rn::Red>{RedCadena(56, 8)});
    EXPECT_FALSE(v56.red().ActivaNombres(true));
}

TEST(CeldasRed, NamesBlocksThatHoldNoNamesOrDoNotInflate) {
    // Kind 0 of size 1 and an unknown kind: no names, the cell loads.
    for (int32_t tipo : {0, 7}) {
        rn::Red r = RedCadena(59, rn::kCompresionSeries, 1, 3);
        r.celdas[0].tipo_nombres = tipo;
        r.celdas[0].nombres = {{0, 0, ""}};
        if (tipo == 7) r.celdas[0].nombres[0].texto = "Rue";
        rn::Posiciones p;
        std::vector<uint8_t> bytes = rn::EscribeBloque({r}, &p);
        if (tipo == 0) {
            // Only the kind byte: drop the name's zero and make the size 1.
            bytes.pop_back();
            // Offset 64 of the directory record is the size of the names block. Setting its low
            // byte is enough, as the size of such a short block leaves the higher bytes at zero.
            bytes[p.directorio[0] + 64] = 1;
        }
        // Built after the edits, so that the reader sees the altered bytes.
        Bloque b(bytes);
        TRedesMapa redes;
        DString error;
        ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error)) << error.c_str();
        redes.principal->ActivaNombres(true);
        ASSERT_NE(redes.principal->Nodo(0), nullptr) << tipo;
        EXPECT_TRUE(redes.principal->celdas[0].datos->nombres.empty());
        EXPECT_STREQ(redes.principal->NombreCalle(0, 0).c_str(), "");
    }
    // A zlib names block that does not inflate fails that cell with "Error"; the other cell loads.
    rn::Red r = RedCadena(59, rn::kCompresionSeries, 2, 3);
    r.celdas[0].nombres = {{0, 0, "Avenue de la Costa"}};
    rn::Posiciones p;
    std::vector<uint8_t> bytes = rn::EscribeBloque({r}, &p);
    const size_t datos0 = size_t(LoadLE32(bytes.data() + p.directorio[0] + 32));
    // Offsets 28 and 32 of the record are the stored size and position of the cell's data. The
    // names block follows that data directly, so the sum of the two is where it starts.
    const size_t almacenado0 = size_t(LoadLE32(bytes.data() + p.directorio[0] + 28));
    bytes[datos0 + almacenado0 + 4 + 3 + 2] ^= 0xFF; // inside the deflate stream
    Bloque b(bytes);
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
    redes.principal->ActivaNombres(true);
    try {
        redes.principal->Nodo(0);
        FAIL() << "a names block that does not inflate loaded";
    } catch (const TXErrorRouting& e) {
        // Damaged contents are reported under this same code, so the detail text is what
        // identifies the cause here.
        EXPECT_EQ(e.codigo, TXErrorRouting::kSinMemoria);
        EXPECT_STREQ(e.detalle.c_str(), "Error");
    }
    // The cell's own records were sound, but a load that fails at the names leaves no half-filled
    // cell behind.
    EXPECT_EQ(redes.principal->celdas[0].datos, nullptr);
    EXPECT_NE(redes.principal->Nodo(4), nullptr);
}

TEST(CeldasRed, TrafficLocationsRoundTripAndStopAtTheirCounts) {
    for (const char* texto : {"+A12N00123", "-000-00001", "+F99P65535", "-305+04711"})
        EXPECT_STREQ(TTablaTMC::Desempaqueta(TTablaTMC::Empaqueta(texto, 12)).c_str(), texto);
    // Bit 31 marks a code that fitted the packed pattern. The second text has one digit more,
    // which breaks the pattern, and the bit stays clear.
    EXPECT_TRUE(uint32_t(TTablaTMC::Empaqueta("+A12N00123", 12)) & 0x80000000u);
    EXPECT_FALSE(uint32_t(TTablaTMC::Empaqueta("+A12N001234", 12)) & 0x80000000u);

    rn::Red r = RedCadena(59, rn::kCompresionSeries, 1, 3);
    r.tmc = {"+A12N00123", "-B07P00042"};
    // The lookup has two steps, both counted from zero: an edge's trafico picks a position in this
    // list, and the number found there picks the entry in the network's tmc table. Edge 0 goes
    // from position 1 to entry 1, the second code.
    r.celdas[0].trafico = {0, 1, 2};
    r.celdas[0].tramos[0].trafico = 1; // table position 1: entry 1
    r.celdas[0].tramos[1].trafico = 2; // position 2: entry 2, one past the two entries
    r.celdas[0].tramos[2].trafico = 3; // one past the cell's three indexes
    Leida l(std::vector<rn::Red>{r});
    TPuntoCoord p;
    // A point inside cell 0, the cell that holds these edges.
    p.De_Doubles(7.405, 43.73);
    DString t;
    ASSERT_TRUE(l.red().CodigoTMC(p, r.celdas[0].tramos[0].id, t));
    EXPECT_STREQ(t.c_str(), "-B07P00042");
    EXPECT_FALSE(l.red().CodigoTMC(p, r.celdas[0].tramos[1].id, t));
    EXPECT_FALSE(l.red().CodigoTMC(p, r.celdas[0].tramos[2].id, t));
    // An edge id that the cell does not have is refused, like the two that run past a table.
    EXPECT_FALSE(l.red().CodigoTMC(p, 0x123456, t));
    int32_t nivel = -1;
    ASSERT_TRUE(l.red().NivelCarretera(r.celdas[0].tramos[0].id, p, nivel));
    EXPECT_EQ(nivel, 2);
}

TEST(CeldasRed, EdgeBetweenNodesPrefersTheShortestOpenLink) {
    rn::Red r = RedCadena(59, rn::kCompresionSeries, 1, 3);
    rn::Nodo& n = r.celdas[0].nodos[0];
    rn::Tramo largo;
    largo.id = 777;
    largo.longitud = 5000;
    r.celdas[0].tramos.push_back(largo);
    // The long edge was appended, so the existing edge indexes stay valid, but its link goes
    // first: a search that stopped at the first link to node 1 would return the 5000 m edge.
    n.enlaces.insert(n.enlaces.begin(), {1, int32_t(r.celdas[0].tramos.size() - 1), true, false, 0xFFFF});
    Leida l(std::vector<rn::Red>{r});
    EXPECT_EQ(l.red().TramoEntreNodos(0, 1), 0); // 100 m beats 5000 m
    EXPECT_EQ(l.red().TramoEntreNodos(2, 1), 5);
    // Nodes 0 and 2 are joined only through node 1, and the search does not go through other
    // nodes.
    EXPECT_EQ(l.red().TramoEntreNodos(0, 2), -1);
}

TEST(CeldasRed, VisitMarksCloseByArrivingLinkOnTheMainNetwork) {
    Leida l(std::vector<rn::Red>{RedCadena(59, 8, 2, 4), RedCadena(59, 8, 1, 4)});
    TRedMapa& r = l.red();
    // The arguments are the node, the node it is reached from and the link used there. Links 0 to
    // 7 are marked one by one, so closing the arrival from node 4 by link 1 leaves the arrival by
    // link 0 open.
    r.CierraNodo(5, 4, 1);
    EXPECT_TRUE(r.NodoCerrado(5, 4, 1));
    EXPECT_FALSE(r.NodoCerrado(5, 4, 0));
    EXPECT_FALSE(r.NodoCerrado(5, 6, 0));
    r.CierraNodo(5, 6, 9); // link number above 7: the node itself
    EXPECT_TRUE(r.NodoCerrado(5, 6, 0));
    // Once the node itself is closed, where the search comes from no longer matters, not even with
    // -1 for no previous node.
    EXPECT_TRUE(r.NodoCerrado(5, -1, 0));
    // A negative node number has to be tolerated without touching the marks.
    r.CierraNodo(-3, 4, 0);
    r.LiberaVisitas();
    EXPECT_FALSE(r.NodoCerrado(5, 4, 1));
    // The second network closes the node itself.
    TRedMapa& s = *l.redes.segunda;
    // Closed on arrival from node 1 by link 0, yet the check from node 3 by link 1 finds it closed
    // too.
    s.CierraNodo(2, 1, 0);
    EXPECT_TRUE(s.NodoCerrado(2, 3, 1));
}

// Cells whose stored data lies: each fails with TXErrorRouting and leaves the other cell usable.
TEST(CeldasRed, DamagedCellsFailAloneWithoutCrashing) {
    // Each case overwrites one 32-bit field of cell 0's directory record and leaves the stored
    // cell data as written, so it is the checks between the record and the data that are tested.
    struct Caso {
        const char* nombre;
        int32_t compresion;
        size_t campo; // offset in the first directory record
        int32_t valor;
        int32_t codigo;
    };
    // In the compresion column 8 is the series form and 1 the zlib form. The offsets are those of
    // the first node (16), decoded size (24), stored size (28), data position (32), edge count
    // (40), edge offset (44) and precision offset (48).
    const Caso casos[] = {
        {"series decoded size too small", 8, 24, 20, TXErrorRouting::kSinMemoria},
        {"zlib decoded size too small", 1, 24, 20, TXErrorRouting::kSinMemoria},
        {"negative decoded size", 8, 24, -1, TXErrorRouting::kSinMemoria},
        {"huge decoded size", 1, 24, 0x7FFFFFFF, TXErrorRouting::kSinMemoria},
        {"stored size cut", 8, 28, 3, TXErrorRouting::kSinMemoria},
        {"stored data past the file", 8, 32, 0x7FFFFF, TXErrorRouting::kSinMemoria},
        {"edge offset past the block", 1, 44, 4000, TXErrorRouting::kSinMemoria},
        {"edge count past the block", 1, 40, 500, TXErrorRouting::kSinMemoria},
        {"edge count too small for the links", 1, 40, 1, TXErrorRouting::kSinMemoria},
        {"precision past the block", 1, 48, 4000, TXErrorRouting::kSinMemoria},
        {"first node off the cell list", 8, 16, 1, TXErrorRouting::kSinMemoria},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        rn::Posiciones p;
        std::vector<uint8_t> bytes = rn::EscribeBloque({RedCadena(59, caso.compresion, 2, 4)}, &p);
        // Stores the value low byte first, as the format does: 4000 is 0x0FA0 and becomes A0 0F 00
        // 00, and -1 becomes four bytes FF.
        for (int k = 0; k < 4; ++k)
            bytes[p.directorio[0] + caso.campo + size_t(k)] = uint8_t(uint32_t(caso.valor) >> (8 * k));
        Bloque b(bytes);
        TRedesMapa redes;
        DString error;
        // Reading the networks still succeeds, because a cell's record is put to use only when one
        // of its nodes is asked for.
        ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
        try {
            redes.principal->Nodo(1);
            ADD_FAILURE() << "the damaged cell loaded";
        } catch (const TXErrorRouting& e) {
            EXPECT_EQ(e.codigo, caso.codigo);
        }
        EXPECT_EQ(redes.principal->celdas[0].datos, nullptr);
        // Cells have four nodes here, so node 5 is in the undamaged cell 1.
        EXPECT_NE(redes.principal->Nodo(5), nullptr);
    }
}

// The directory is left intact and the damage lies in the stored series, so it is the decoding
// that has to notice it and not a check of the record's fields.
TEST(CeldasRed, SeriesThatOverrunFailWithTheReadersText) {
    rn::Posiciones p;
    std::vector<uint8_t> bytes = rn::EscribeBloque({RedCadena(59, 8, 2, 4)}, &p);
    const size_t datos0 = size_t(LoadLE32(bytes.data() + p.directorio[0] + 32));
    bytes[datos0 + 2] = 0xFF; // a series header with a run past its values
    bytes[datos0 + 3] = 0xFF;
    Bloque b(bytes);
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
    EXPECT_THROW(redes.principal->Nodo(0), TXErrorRouting);
    EXPECT_NE(redes.principal->Nodo(6), nullptr);
}

TEST(CeldasRed, UnreadableDirectoryRecordRaisesCodeOne) {
    Bloque b(rn::EscribeBloque({RedCadena(59, 8, 2, 4)}));
    TRedesMapa redes;
    DString error;
    ASSERT_TRUE(redes.Lee_Redes(*b.fichero, 1, 0, nullptr, error));
    // The map file now ends before the directory.
    std::vector<uint8_t> corto(b.bytes.begin(), b.bytes.begin() + 40);
    TFicheroZVKdatos fichero(TFicheroZVK::kLee | TFicheroZVK::kBinario, corto.data(), int32_t(corto.size()));
    // A cell's directory record is read from the file when the cell is loaded, not kept from
    // Lee_Redes. Swapping the file after a good read therefore makes exactly that step fail.
    redes.principal->fichero = &fichero;
    try {
        redes.principal->Nodo(0);
        FAIL();
    } catch (const TXErrorRouting& e) {
        // A file that cannot be read has its own code, apart from the kSinMemoria used for damaged
        // cells.
        EXPECT_EQ(e.codigo, TXErrorRouting::kFicheroMapa);
        EXPECT_STREQ(e.Texto().c_str(), "Error Accesing Map file");
    }
}

} // namespace
