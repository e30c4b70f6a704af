// Decoding of vector map cells: envelopes, payload forms of every cell version, names, compressed
// points, road fields, area orientation, and cells whose counts, indexes and streams lie.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "base/series_decoder.h"
#include "series_encoder.h"
#include "vectormaps/vector_cell.h"
#include "vmap_writer.h"

using namespace orvan_vmap;

namespace {

// Decodes the cell bytes; a malformed stream counts as a failure, as for the map's reader.
bool Decodifica(TDibVect& d, const std::string& bytes, int coding, int version, int codigo = 12) {
    // The decoder reads through the same file interface as a map on disk, here opened over the
    // bytes in memory, so a read past the end meets the file's own limits. The string has to
    // outlive f, which lasts until this function returns.
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    try {
        // Coding and version are arguments because the caller must know them beforehand; a test
        // can pass a pair that disagrees with the bytes to see it refused.
        return d.LeeCelda(f, coding, version, codigo, nullptr);
    } catch (const char*) {
        // Only exceptions thrown as C strings become a failed decode. An exception of another type
        // passes through and fails the test, so it is not mistaken for an orderly refusal.
        return false;
    }
}

// Geometry 1 is a line. The name mode defaults to 0, which gives the object no name and takes no
// entry from the names block.
Objeto Linea(int32_t tipo, std::vector<std::pair<int32_t, int32_t>> p, int modo = 0) {
    Objeto o;
    o.tipo = tipo;
    o.geometria = 1;
    o.puntos = std::move(p);
    o.modo_nombre = modo;
    return o;
}

// Geometry 2 is a point object, with exactly one coordinate pair. The name mode has no default
// here, so each caller states how the object uses the names block.
Objeto Punto(int32_t tipo, int32_t x, int32_t y, int modo) {
    Objeto o;
    o.tipo = tipo;
    o.geometria = 2;
    o.puntos = {{x, y}};
    o.modo_nombre = modo;
    return o;
}

// Geometry 3 is an area. Its ring is given open, without repeating the first point, and the name
// mode keeps the writer's default; a test that wants a named area sets modo_nombre afterwards.
Objeto Area(int32_t tipo, std::vector<std::pair<int32_t, int32_t>> p) {
    Objeto o;
    o.tipo = tipo;
    o.geometria = 3;
    o.puntos = std::move(p);
    return o;
}

// The bounds span 4091 map units, and the grid runs from 2 to 4093, also 4091 steps. One grid unit
// is therefore one map unit, which keeps the expected map coordinates easy to work out.
Celda Base(int version) {
    Celda c;
    c.version = version;
    c.min_x = 1000;
    c.min_y = 2000;
    c.max_x = 1000 + 4091;
    c.max_y = 2000 + 4091;
    return c;
}

// The points of all objects share one table in the decoder, and an object knows only its first
// index and its count. This reads them back in grid units, the form in which the writer takes
// them, so both sides compare directly.
std::vector<std::pair<int32_t, int32_t>> Puntos(const TDibVect& d, int32_t objeto) {
    std::vector<std::pair<int32_t, int32_t>> v;
    const TObjetoCelda& o = d.Objeto(objeto);
    for (int32_t k = 0; k < o.NumPuntos(); ++k) {
        int32_t x = 0, y = 0;
        d.GetPuntoRejilla(o.primer_punto + k, x, y);
        v.push_back({x, y});
    }
    return v;
}

} // namespace

// A cell of every version, coding and object form comes back as written.
TEST(VectorCell, RoundTripEveryVersionCodingAndForm) {
    struct Caso {
        int version;
        int coding;
        bool comprimidos;
        bool series;
    };
    // Every version from 9 to 15 appears, and each coding from 0 to 2 appears with several
    // versions. Compressed points start at version 11 and series at version 14 in this table.
    const Caso casos[] = {{9, 0, false, false}, {10, 2, false, false}, {11, 1, true, false}, {11, 0, false, false},
                          {12, 1, true, false}, {12, 2, false, false}, {13, 0, true, false}, {13, 1, false, false},
                          {14, 1, true, false}, {14, 2, true, true},   {15, 0, false, true}, {15, 1, true, true},
                          {15, 2, true, false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << "version " << k.version << " coding " << k.coding << " compressed "
                                        << k.comprimidos << " series " << k.series);
        Celda c = Base(k.version);
        c.comprimidos = k.comprimidos;
        c.series = k.series;
        Objeto road = Linea(0x0103, {{10, 10}, {500, 40}, {4000, 4000}, {3990, 3000}}, 2);
        // Road fields are written only from version 12 on, so the checks on link, one-way flag and
        // speed below are limited to the same versions.
        road.carretera = k.version >= 12;
        road.link = 1234;
        road.unico = true;
        // An even speed survives version 14, which stores half the value: 10 is kept as 5 and
        // comes back as 10.
        road.velocidad = 10;
        c.objetos.push_back(road);
        c.objetos.push_back(Punto(0x2F00, 100, 200, 2));
        c.objetos.push_back(Area(0x0500, {{100, 100}, {300, 100}, {300, 300}, {100, 300}}));
        AnyadeNombre(c.nombres, "Rue Grimaldi");
        AnyadeNombre(c.nombres, "Cafe");
        TDibVect d;
        ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, k.coding), k.coding, k.version));
        ASSERT_EQ(d.NumObjetos(), 3);
        // Four points of the road, one of the point object and four of the area.
        EXPECT_EQ(d.NumPuntos(), 9);
        EXPECT_EQ(d.Objeto(0).Tipo(), 0x0103);
        EXPECT_EQ(d.Objeto(1).Tipo(), 0x2F00);
        EXPECT_EQ(d.Objeto(1).Clase(), TObjetoCelda::kPunto);
        EXPECT_EQ(d.Objeto(2).Clase(), TObjetoCelda::kArea);
        EXPECT_EQ(Puntos(d, 0), c.objetos[0].puntos);
        EXPECT_EQ(Puntos(d, 1), c.objetos[1].puntos);
        // The area runs counter-clockwise already and stays as stored.
        EXPECT_EQ(Puntos(d, 2), c.objetos[2].puntos);
        ASSERT_NE(d.GetNombre(0), nullptr);
        EXPECT_STREQ(d.GetNombre(0), "Rue Grimaldi");
        ASSERT_NE(d.GetNombre(1), nullptr);
        EXPECT_STREQ(d.GetNombre(1), "Cafe");
        // The area has no name mode set, so it stays unnamed although the two objects before it
        // used both entries.
        EXPECT_EQ(d.GetNombre(2), nullptr);
        if (k.version >= 12) {
            EXPECT_EQ(d.Objeto(0).LinkId(), 1234u);
            EXPECT_TRUE(d.Objeto(0).SentidoUnico());
            EXPECT_EQ(d.Objeto(0).Velocidad(), 10);
            // A point object carries no road fields, and the decoder must report the explicit
            // no-link value instead of the road's link left over from the record before.
            EXPECT_EQ(d.Objeto(1).LinkId(), TObjetoCelda::kSinLink);
        }
        // Point 0 is grid (10, 10). The grid starts at 2 and a unit is one map unit, so the offset
        // from the cell's minimum corner is 10 - 2 = 8 on both axes.
        double x = 0, y = 0;
        d.GetPuntoMapa(0, x, y);
        EXPECT_NEAR(x, 1000 + 8, 1e-3);
        EXPECT_NEAR(y, 2000 + 8, 1e-3);
    }
}

TEST(VectorCell, EmptyCellsAndRefusedVersionsAndCodings) {
    TDibVect d;
    // A lone zero byte is a valid empty cell, not a truncated one: decoding succeeds and leaves no
    // objects.
    EXPECT_TRUE(Decodifica(d, std::string(1, '\0'), 1, 14)); // envelope mark 0
    EXPECT_EQ(d.NumObjetos(), 0);
    EXPECT_TRUE(Decodifica(d, std::string(1, '\0'), 0, 12)); // payload first byte 0
    Celda c = Base(15);
    c.objetos.push_back(Punto(1, 5, 5, 0));
    // These bytes are good for version 15, so the refusals of 8 and 16, just outside the range 9
    // to 15, come from the version number alone.
    const std::string ok = CeldaCodificada(c, 0);
    for (int version : {8, 16}) {
        TDibVect e;
        EXPECT_FALSE(Decodifica(e, ok, 0, version)) << version;
    }
    TDibVect e;
    EXPECT_FALSE(Decodifica(e, CeldaCodificada(c, 2), 3, 15));
}

TEST(VectorCell, BlockSizesAbove16MiBOrNegativeFail) {
    // 16777217 is 16 * 1024 * 1024 + 1, the first size over the limit, and -1 would become a huge
    // length if it were taken as unsigned.
    for (int64_t size : {int64_t(16777217), int64_t(-1)}) {
        Bytes b;
        b.I32(Escala(size));
        b.Append(std::string(64, '\1'));
        TDibVect d;
        EXPECT_FALSE(Decodifica(d, b.b, 2, 13)) << size;
    }
    // A scrambled size at the end of the 32-bit range.
    {
        Bytes b;
        // Written without Escala, so the decoder has to unscramble the most negative 32-bit value
        // itself and still refuse what results.
        b.I32(INT32_MIN);
        b.Append(std::string(64, '\1'));
        TDibVect d;
        EXPECT_FALSE(Decodifica(d, b.b, 2, 13));
    }
    // A size the file does not hold.
    Bytes b;
    // The size is within the limit, but only 10 of the 1000 announced bytes follow.
    b.I32(Escala(1000));
    b.Append(std::string(10, '\1'));
    TDibVect d;
    EXPECT_FALSE(Decodifica(d, b.b, 2, 13));
}

TEST(VectorCell, WholeCellAreaAloneHasTheFourCorners) {
    Celda c = Base(15);
    c.area_celda = true;
    c.tipo_area = 0x0600;
    // The object has no points of its own. It stands in the writer's list for the area that covers
    // the whole cell, and the decoder supplies its four corners.
    c.objetos.push_back(Area(0x0600, {}));
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 2), 2, 15));
    ASSERT_EQ(d.NumPuntos(), 4);
    ASSERT_EQ(d.NumObjetos(), 1);
    EXPECT_EQ(d.Objeto(0).Tipo(), 0x0600);
    EXPECT_EQ(d.Objeto(0).Clase(), TObjetoCelda::kArea);
    // The corners are the ends of the grid, 2 and 4093, on both axes. The comparison is by
    // position, so the starting corner and the direction of travel are part of what is checked.
    const std::vector<std::pair<int32_t, int32_t>> esquinas = {{4093, 2}, {2, 2}, {2, 4093}, {4093, 4093}};
    EXPECT_EQ(Puntos(d, 0), esquinas);
    EXPECT_EQ(d.GetNombre(0), nullptr);
    EXPECT_TRUE(d.datos_3d.empty());
}

TEST(VectorCell, WholeCellAreaWithObjectsCountsTheCornersAndLendsItsType) {
    Celda c = Base(15);
    c.area_celda = true;
    c.tipo_area = 0x0600;
    c.objetos.push_back(Area(0x0600, {}));
    c.objetos.push_back(Area(0x0600, {{10, 10}, {50, 10}, {50, 50}, {10, 50}}));
    c.objetos.push_back(Linea(0x0100, {{1, 1}, {9, 9}}));
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 1), 1, 15));
    ASSERT_EQ(d.NumObjetos(), 3);
    EXPECT_EQ(d.NumPuntos(), 4 + 4 + 2);
    EXPECT_EQ(d.Objeto(1).Tipo(), 0x0600); // taken from the whole-cell area as the previous record
    // The four corners occupy indexes 0 to 3 of the shared point table, so the first stored point
    // of the next object is at 4. Leaving them out of the count would shift every later object.
    EXPECT_EQ(d.Objeto(1).primer_punto, 4);
    EXPECT_EQ(Puntos(d, 2), c.objetos[2].puntos);
}

// Name modes: 2, 1, 0, 2 give the first entry twice, none and the second entry.
TEST(VectorCell, NameModesWalkTheNamesBlock) {
    Celda c = Base(15);
    c.comprimidos = false;
    for (int modo : {2, 1, 0, 2})
        c.objetos.push_back(Punto(0x2F00, 5, 5, modo));
    AnyadeNombre(c.nombres, "A");
    AnyadeNombre(c.nombres, "Bee");
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 2), 2, 15));
    // The field is a position inside the names block, not an entry number: mode 1 repeats position
    // 0, mode 0 gives -1, and the next mode 2 moves on to 3, past the entry for "A".
    EXPECT_EQ(d.Objeto(0).nombre, 0);
    EXPECT_EQ(d.Objeto(1).nombre, 0);
    EXPECT_EQ(d.Objeto(2).nombre, -1);
    EXPECT_EQ(d.Objeto(3).nombre, 3);
    // The argument is the object's index; that the name's position is also 3 is a coincidence of
    // this data.
    EXPECT_STREQ(d.GetNombre(3), "Bee");

    // A block that ends before the third name: that object and every later one stay unnamed.
    Celda e = Base(15);
    // Four objects each ask for a new entry while the block holds two. Running out of names is not
    // a decoding error, so the cell still loads.
    for (int k = 0; k < 4; ++k)
        e.objetos.push_back(Punto(0x2F00, 5, 5, 2));
    AnyadeNombre(e.nombres, "A");
    AnyadeNombre(e.nombres, "B");
    TDibVect f;
    ASSERT_TRUE(Decodifica(f, CeldaCodificada(e, 2), 2, 15));
    EXPECT_STREQ(f.GetNombre(1), "B");
    EXPECT_EQ(f.Objeto(2).nombre, -1);
    EXPECT_EQ(f.Objeto(3).nombre, -1);
}

// From version 13 the bar separates the parts of a name, which are then read through separate
// getters; a part that is not there is null. In version 12 the bar is ordinary text.
TEST(VectorCell, HouseNumbersSplitFromVersion13Only) {
    for (int version : {12, 13}) {
        Celda c = Base(version);
        c.objetos.push_back(Punto(0x2F01, 5, 5, 2));
        AnyadeNombre(c.nombres, "Rue Grimaldi|12");
        TDibVect d;
        ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 0), 0, version));
        if (version == 12) {
            EXPECT_STREQ(d.GetNombre(0), "Rue Grimaldi|12");
        } else {
            EXPECT_STREQ(d.GetNombre(0), "Rue Grimaldi");
            ASSERT_NE(d.GetNombre2(0), nullptr);
            EXPECT_STREQ(d.GetNombre2(0), "12");
            EXPECT_EQ(d.GetNombre3(0), nullptr);
        }
    }
}

TEST(VectorCell, SpeedFieldIsHalvedInVersion14) {
    for (int version : {14, 15}) {
        Celda c = Base(version);
        Objeto r = Linea(0x0103, {{1, 1}, {2, 2}});
        r.carretera = true;
        r.link = 7;
        // The writer halves the value for version 14, so 6 and 3 put the same number in the stream
        // and only the version passed to the decoder tells them apart.
        r.velocidad = version == 14 ? 6 : 3; // stored as 3 in both
        c.objetos.push_back(r);
        TDibVect d;
        ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 2), 2, version));
        EXPECT_EQ(d.Objeto(0).Velocidad(), version == 14 ? 6 : 3);
    }
}

TEST(VectorCell, ClockwiseAreasAreReversedTriangleKept) {
    Celda c = Base(15);
    const std::vector<std::pair<int32_t, int32_t>> horario = {{100, 100}, {100, 300}, {300, 300}, {300, 100}};
    c.objetos.push_back(Area(0x0500, horario));
    // This triangle runs clockwise too, like the first three corners of the square above, but
    // areas of three points must keep their stored order.
    c.objetos.push_back(Area(0x0500, {{100, 100}, {100, 300}, {300, 300}}));
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 2), 2, 15));
    // The whole sequence is reversed, so the last stored point, (300, 100), becomes the first; the
    // start is not kept in place.
    std::vector<std::pair<int32_t, int32_t>> invertido(horario.rbegin(), horario.rend());
    EXPECT_EQ(Puntos(d, 0), invertido);
    EXPECT_EQ(Puntos(d, 1), c.objetos[1].puntos);
}

// Hand-made compressed point streams: absolute widths, repeated coordinates and the width 1.
TEST(VectorCell, CompressedPointWidths) {
    // Builds a one-line cell by hand so that the field widths can take values the writer would not
    // choose. The first point is always (100, 200) in 12-bit fields, and campos holds the fields
    // of the points after it.
    auto celda = [](int wx, int wy, const std::vector<std::pair<int32_t, int32_t>>& campos) {
        orvan_series::TCodificadorSeries z;
        z.EscribeBits(1, 1);
        z.EscribeBits(100, 12);
        z.EscribeBits(200, 12);
        z.EscribeBits(wx, 4);
        z.EscribeBits(wy, 4);
        for (auto [x, y] : campos) {
            z.EscribeBits(x, wx);
            z.EscribeBits(y, wy);
        }
        const auto zb = z.Bytes();
        orvan_series::TCodificadorSeries o;
        o.EscribeBits(1, 1);
        o.EscribeBits(0x100, 14);
        o.EscribeBits(0, 1);
        o.EscribeBits(1, 2);
        // The count includes the starting point, which is not in campos; it must agree with the
        // point count in the payload below.
        o.EscribeLongitud(uint32_t(campos.size() + 1));
        o.EscribeBits(0, 2);
        const auto ob = o.Bytes();
        // The payload is laid out in reading order: bounds, point count, the two streams each
        // preceded by its byte size, then empty names, labels and flags. With coding 0 the bytes
        // go to the decoder without an envelope.
        Bytes f;
        f.U8(1);
        f.F32(0);
        f.F32(0);
        f.F32(100);
        f.F32(100);
        f.U8(1);
        f.I32(int32_t(campos.size() + 1));
        f.I32(int32_t(zb.size()));
        f.Append(zb);
        f.I32(1);
        f.I32(int32_t(ob.size()));
        f.Append(ob);
        f.I32(0); // names
        f.I32(0); // labels
        f.U8(0);  // flags
        return f.b;
    };
    TDibVect a;
    // At the full width of 12 bits the fields are coordinates in themselves, not steps, so (7, 9)
    // replaces (100, 200) instead of being added to it.
    ASSERT_TRUE(Decodifica(a, celda(12, 12, {{7, 9}, {4000, 1}}), 0, 13));
    EXPECT_EQ(Puntos(a, 0), (std::vector<std::pair<int32_t, int32_t>>{{100, 200}, {7, 9}, {4000, 1}}));
    TDibVect b;
    // Width 0 repeats the previous coordinate, so x stays 100. Width 4 holds signed steps from the
    // previous point: y goes 200 + 3 = 203, then 203 - 2 = 201.
    ASSERT_TRUE(Decodifica(b, celda(0, 4, {{0, 3}, {0, -2}}), 0, 13));
    EXPECT_EQ(Puntos(b, 0), (std::vector<std::pair<int32_t, int32_t>>{{100, 200}, {100, 203}, {100, 201}}));
    TDibVect c;
    EXPECT_FALSE(Decodifica(c, celda(1, 4, {{0, 3}}), 0, 13));
    TDibVect e;
    EXPECT_FALSE(Decodifica(e, celda(13, 4, {{0, 3}}), 0, 13)); // above the coordinate width
}

TEST(VectorCell, AttributeEntriesAnd3DRecordsComeBackBounded) {
    Celda c = Base(15);
    Objeto road = Linea(0x0103, {{1, 1}, {2, 2}, {3, 3}});
    road.carretera = true;
    road.link = 3;
    road.entradas = 2;
    // The first entry is 0x4BFF: nine low bits all set, 5 above them and bit 14 on. It must come
    // back whole, with no field cut or spilling into another.
    road.atributos = {0x1FF | (5u << 9) | (1u << 14), 17};
    c.objetos.push_back(road);
    Objeto casa = Area(0x0700, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    casa.tiene3d = true;
    casa.altura = 12;
    casa.color = 0xF800;
    casa.base = 3;
    casa.alturas = {1, 2, 3, 4};
    c.objetos.push_back(casa);
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, CeldaCodificada(c, 1), 1, 15));
    const TEntradaAtributo* e = d.Atributos(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[0], c.objetos[0].atributos[0]);
    EXPECT_EQ(e[1], 17u);
    EXPECT_EQ(d.Datos3D(0), nullptr);
    const TDatos3DObjeto* t = d.Datos3D(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->altura, 12);
    EXPECT_EQ(t->color, 0xF800);
    EXPECT_EQ(t->base, 3);
    ASSERT_EQ(t->alturas, 1);
    // Per-point heights of the cell are pooled in one vector, here one for each of the house's
    // four points, in point order.
    EXPECT_EQ(d.alturas, (std::vector<uint16_t>{1, 2, 3, 4}));
}

// Cells whose counts and streams lie fail as a whole, without reading outside their bytes.
TEST(VectorCell, LyingCountsAndShortStreamsFail) {
    // Fixed records (version 10) whose point counts run past P.
    {
        Celda c = Base(10);
        c.objetos.push_back(Linea(0x100, {{1, 1}, {2, 2}}));
        std::string b = CeldaCodificada(c, 0);
        // The point count of the payload: after n (1) and the four floats.
        int32_t p = 1;
        // One byte and four 4-byte floats come first, so the point count is at offset 17 and the
        // points start at 21.
        std::memcpy(&b[17], &p, 4);
        // A point takes 3 bytes, so the second one is bytes 24 to 26. Removing it makes the
        // lowered count true, and only the line's record still claims two points.
        b.erase(21 + 3, 3); // one point stored
        TDibVect d;
        EXPECT_FALSE(Decodifica(d, b, 0, 10));
    }
    // A point count the file cannot hold, an object count the records cannot hold.
    for (int campo : {17, 17 + 4 + 6}) {
        Celda c = Base(10);
        c.objetos.push_back(Linea(0x100, {{1, 1}, {2, 2}}));
        std::string b = CeldaCodificada(c, 0);
        // Positive, so a test for negative counts does not catch it. Multiplied by 3 bytes a point
        // it gives 3221225469, beyond a signed 32-bit integer, so a size check done in that type
        // would wrap.
        int32_t enorme = 0x3FFFFFFF;
        std::memcpy(&b[size_t(campo)], &enorme, 4);
        TDibVect d;
        EXPECT_FALSE(Decodifica(d, b, 0, 10)) << campo;
    }
    // Every cut of a full cell fails or reads only what it has.
    Celda c = Base(15);
    Objeto road = Linea(0x0103, {{10, 10}, {500, 40}});
    road.carretera = true;
    road.link = 99;
    road.entradas = 1;
    road.atributos = {5};
    c.objetos.push_back(road);
    Objeto casa = Area(0x0700, {{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    casa.tiene3d = true;
    casa.altura = 9;
    c.objetos.push_back(casa);
    // The vector holds a copy of casa, so the name mode has to be set on the stored element.
    c.objetos.back().modo_nombre = 2;
    AnyadeNombre(c.nombres, "Villa");
    const std::string entero = CeldaCodificada(c, 0);
    // Each proper prefix must be refused, even one that ends exactly between two blocks. The cut
    // of one byte counts as well, because only a first byte of 0 means an empty cell.
    for (size_t n = 1; n < entero.size(); ++n) {
        TDibVect d;
        EXPECT_FALSE(Decodifica(d, entero.substr(0, n), 0, 15)) << n;
    }
    TDibVect d;
    // The uncut bytes decode, which shows that the failures above are due to the cuts.
    EXPECT_TRUE(Decodifica(d, entero, 0, 15));
}

TEST(VectorCell, IndexesPastTheirTablesFail) {
    // Attribute entries: an object asks for more entries than the block holds.
    Celda c = Base(15);
    Objeto road = Linea(0x0103, {{1, 1}, {2, 2}});
    road.carretera = true;
    road.link = 1;
    road.entradas = 3;
    road.atributos = {1, 2, 3};
    c.objetos.push_back(road);
    Objeto otra = road;
    otra.entradas = 2;
    otra.atributos = {};
    c.objetos.push_back(otra);
    // The writer leaves out the entries the second object lacks: its flag says it has none.
    const std::string buena = CeldaCodificada(c, 0);
    TDibVect d;
    ASSERT_TRUE(Decodifica(d, buena, 0, 15));
    // The second object has no entries and must get null, not a pointer to the three that belong
    // to the first.
    EXPECT_EQ(d.Atributos(1), nullptr);

    // 3D per-point heights past the count the block declares.
    orvan_series::TCodificadorSeries g;
    g.EscribeBits(5, 3);
    g.EscribeBits(0, 4);
    g.EscribeBits(0, 4);
    g.EscribeBits(0, 16);
    g.EscribeBits(0, 1);
    g.EscribeBits(0, 1);
    g.EscribeBits(1, 16); // one height declared
    g.EscribeBits(1, 1);
    g.EscribeBits(5, 16);
    g.EscribeBits(0, 16);
    g.EscribeBits(0, 1);
    g.EscribeBits(0, 1);
    g.EscribeBits(0, 8);
    g.EscribeBits(1, 1); // heights for its 2 points
    g.EscribeBits(1, 16);
    g.EscribeBits(2, 16);
    const auto gb = g.Bytes();
    Celda v13 = Base(13);
    v13.comprimidos = false;
    v13.objetos.push_back(Linea(0x100, {{1, 1}, {2, 2}}));
    std::string b = CeldaCodificada(v13, 0);
    // The cell has no optional blocks, so its last byte is the flags byte, and what is appended
    // after it is read as the block the flag announces.
    b.back() = 2; // flags: a 3D block follows
    Bytes extra;
    extra.I32(int32_t(gb.size()));
    extra.Append(gb);
    b += extra.b;
    TDibVect e;
    EXPECT_FALSE(Decodifica(e, b, 0, 13));
}

TEST(VectorCell, SlowReadsAreLoggedAtMostTenTimes) {
    // Static, so the clock function can change it without capturing anything.
    static uint32_t ahora = 0;
    TDibVect::SetRelojLectura([]() {
        ahora += 1500; // every read seems to take 1.5 s
        return ahora;
    });
    Celda c = Base(13);
    c.objetos.push_back(Punto(1, 5, 5, 0));
    const std::string b = CeldaCodificada(c, 2);
    // The count belongs to the class, not to one decoder, so lines logged by earlier tests are
    // already in it and use up part of the limit.
    const int antes = TDibVect::LineasLecturaLenta();
    for (int k = 0; k < 12; ++k) {
        TDibVect d;
        ASSERT_TRUE(Decodifica(d, b, 2, 13));
    }
    // The test clock is taken out again, because it is shared by every decoder and would make
    // later reads look slow.
    TDibVect::SetRelojLectura(nullptr);
    // Starting from 0, twelve slow reads would give 12 lines, and the limit holds the count at 10.
    EXPECT_EQ(TDibVect::LineasLecturaLenta(), std::min(10, antes + 12));
}
