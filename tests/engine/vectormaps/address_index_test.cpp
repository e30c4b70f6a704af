// The address index of vector maps: its header checks, the tables it loads on demand, the name trees and
// the city, street, POI and reverse searches, over small index blocks written by the map writer and over
// damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/memory_file.h"
#include "test_support/temp_folder.h"
#include "vectormaps/address_index.h"
#include "vectormaps/geocode_list.h"
#include "vmap_index_writer.h"

namespace {

using vmap_indice::Area;
using vmap_indice::Calle;
using vmap_indice::Indice;
using vmap_indice::POI;
using vmap_indice::Segmento;

// Areas of the small map: a root, two countries, a department, municipalities and quarters; each with a
// rectangle of its own (degrees).
Indice MapaPequenyo(int version = 8) {
    Indice x;
    x.version = version;
    x.rect[0] = 7.0f;
    x.rect[1] = 43.0f;
    x.rect[2] = 8.0f;
    x.rect[3] = 44.0f;
    auto area = [&](const char* nombre, int nivel, int padre, float x1, float y1, float x2, float y2,
                    std::vector<std::string> postales = {}) {
        Area a;
        a.nombre = nombre;
        a.nivel = nivel;
        a.padre = padre;
        a.x1 = x1;
        a.y1 = y1;
        a.x2 = x2;
        a.y2 = y2;
        a.postales = std::move(postales);
        x.areas.push_back(a);
    };
    area("", -1, -1, 7.0f, 43.0f, 8.0f, 44.0f);                                   // 0
    area("France", 0, 0, 7.0f, 43.0f, 8.0f, 44.0f);                               // 1
    area("Monaco", 0, 0, 7.40f, 43.72f, 7.44f, 43.76f);                           // 2
    area("Alpes-Maritimes", 6, 1, 7.0f, 43.0f, 8.0f, 44.0f);                      // 3
    area("Beausoleil", 8, 3, 7.42f, 43.74f, 7.43f, 43.75f, {"06240"});            // 4
    area("Cap-d'Ail", 8, 3, 7.39f, 43.71f, 7.40f, 43.72f, {"06320"});             // 5
    area("Monaco", 8, 2, 7.40f, 43.72f, 7.44f, 43.74f, {"98000", "98001"});       // 6
    area("Monaco-Ville", 10, 6, 7.42f, 43.727f, 7.426f, 43.732f);                 // 7
    area("Fontvieille", 10, 6, 7.412f, 43.725f, 7.418f, 43.73f);                  // 8
    area("La Turbie", 8, 3, 7.39f, 43.74f, 7.41f, 43.75f, {"06320"});             // 9
    area("Roquebrune-Cap-Martin", 8, 3, 7.44f, 43.75f, 7.48f, 43.77f, {"06190"}); // 10
    x.prefijos = {"Avenue", "Boulevard", "Rue"};
    x.sufijos = {"Nord"};
    auto calle = [&](const char* nombre, int area, int16_t prefijo, std::vector<Segmento> s = {}) {
        Calle c;
        c.nombre = nombre;
        c.area = area;
        c.prefijo = prefijo;
        c.segmentos = std::move(s);
        x.calles.push_back(c);
    };
    Segmento papalins{100, 1000, 2, 10, 1, 9};
    calle("des Papalins", 6, 0, {papalins});
    calle("des Sp\xC3\xA9lugues", 6, 0, {Segmento{101, 1001, 2, 20, 1, 19}});
    calle("Albert Ier", 6, 1, {Segmento{102, 1002, 2, 4, 1, 3}});
    calle("Grimaldi", 6, 2, {Segmento{103, 1003, 2, 40, 1, 41}});
    calle("de la Costa", 6, 1, {Segmento{104, 1004, 0, 0, 0, 0}});
    calle("de la R\xC3\xA9publique", 4, 1, {Segmento{105, 1005, 2, 60, 1, 61}});
    x.teclado = u"**FR";
    x.teclado.push_back(0);
    POI a;
    a.nombre = "Cafe de Paris";
    a.categoria = 0x1A05;
    a.puntos = {{7.4275, 43.7395}};
    POI b;
    b.nombre = "Cafe Bleu";
    b.categoria = 0x0A01;
    b.puntos = {{7.42, 43.73}};
    x.pois = {a, b};
    return x;
}

// An index block read from memory, with the bytes it was read from.
struct IndiceLeido {
    std::string bytes;
    std::unique_ptr<TFicheroZVKdatos> fichero;
    std::unique_ptr<TIndiceGeoCodesMPVF> indice;
    DString error;
    bool ok = false;
};

std::unique_ptr<IndiceLeido> LeeBloque(std::string bytes, int64_t pos_pois = -1) {
    auto r = std::make_unique<IndiceLeido>();
    r->bytes = std::move(bytes);
    r->fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, r->bytes.data(),
                                                    int32_t(r->bytes.size()));
    r->indice = std::make_unique<TIndiceGeoCodesMPVF>(*r->fichero, nullptr, nullptr, TFicheroZVK::kCpUtf8,
                                                      "monaco.mpvf", nullptr);
    r->ok = r->indice->Lee(r->error);
    r->indice->pos_pois = pos_pois;
    return r;
}

std::unique_ptr<IndiceLeido> Lee(const Indice& x) {
    int64_t pois = -1;
    std::string b = vmap_indice::EscribeIndice(x, 0, pois);
    return LeeBloque(std::move(b), pois);
}

TGeoCode Consulta(const char* pais, const char* ciudad) {
    TGeoCode q;
    q.pais = pais;
    q.ciudad = ciudad;
    return q;
}

struct Resultado {
    int cuenta = 0;
    DString siguientes;
    VectorP<TGeoCode> lista;
};

void Busca(TIndiceGeoCodesMPVF& ix, TGeoCode& q, int flags, int n, Resultado& r) {
    r.cuenta = ix.Busca(q, r.lista, flags, n, r.siguientes, TPuntoCoord());
}

// ---- Header

TEST(AddressIndexHeader, EveryVersionWrittenReadsBack) {
    for (int v : {4, 5, 6, 7, 8}) {
        auto r = Lee(MapaPequenyo(v));
        ASSERT_TRUE(r->ok) << v << " " << r->error.c_str();
        EXPECT_EQ(r->indice->NumAreas(), 11) << v;
        EXPECT_EQ(r->indice->NumBloques(), 2) << v;
        ASSERT_TRUE(r->indice->Carga_Areas()) << v;
        EXPECT_STREQ(r->indice->NombreArea(9).c_str(), "La Turbie") << v;
        EXPECT_STREQ(r->indice->RutaArea(4).c_str(), "France > Alpes-Maritimes") << v;
        EXPECT_STREQ(r->indice->PaisArea(7).c_str(), "Monaco") << v;
        ASSERT_TRUE(r->indice->Carga_Listas()) << v;
        ASSERT_EQ(r->indice->prefijos.size(), 3u) << v;
        EXPECT_STREQ(r->indice->prefijos[1].c_str(), "Boulevard") << v;
    }
}

TEST(AddressIndexHeader, DamagedHeadersFailWithTheirTexts) {
    int64_t pois = -1;
    const std::string bueno = vmap_indice::EscribeIndice(MapaPequenyo(8), 0, pois);
    struct Caso {
        size_t offset;
        uint8_t byte;
        const char* error;
    };
    // Offsets in a version-8 header: version 0, block-table record size 12, size byte 20.
    const Caso casos[] = {{0, 9, "err2 9,8"}, {12, 40, "err3"}, {20, 3, "err5"}};
    for (const Caso& c : casos) {
        std::string b = bueno;
        b[c.offset] = char(c.byte);
        auto r = LeeBloque(b);
        EXPECT_FALSE(r->ok) << c.error;
        EXPECT_STREQ(r->error.c_str(), c.error);
    }
    // Every cut of the header fails without reading past it.
    for (size_t n = 0; n < 200; n += 7) {
        auto r = LeeBloque(bueno.substr(0, n));
        EXPECT_FALSE(r->ok) << n;
    }
}

// A plain size of the area names that its packed bytes cannot hold (deflate packs at most 1032 to one) is
// refused at open: each search would otherwise allocate and clear it again before the inflate fails.
TEST(AddressIndexHeader, PlainNameSizesPastWhatThePackedBytesHoldAreRefused) {
    for (int v : {6, 8}) {
        int64_t pois = -1;
        const std::string bueno = vmap_indice::EscribeIndice(MapaPequenyo(v), 0, pois);
        auto r = LeeBloque(bueno);
        ASSERT_TRUE(r->ok) << v;
        const int32_t comprimido = r->indice->tam_nombres_comprimidos;
        // The plain size sits before the four floats of the rectangle, which end where the areas start.
        const size_t donde = size_t(r->indice->pos_areas) - 16 - 4;
        ASSERT_EQ(int32_t(LoadLE32(reinterpret_cast<const uint8_t*>(bueno.data()) + donde)), r->indice->tam_nombres);
        struct Caso {
            int64_t plano;
            bool ok;
        };
        const Caso casos[] = {
            {int64_t(comprimido) * 1032, true}, {int64_t(comprimido) * 1032 + 1, false}, {160 * 1024 * 1024, false}};
        for (const Caso& c : casos) {
            std::string b = bueno;
            for (int k = 0; k < 4; ++k)
                b[donde + size_t(k)] = char(uint32_t(c.plano) >> (8 * k));
            auto x = LeeBloque(b);
            EXPECT_EQ(x->ok, c.ok) << v << " " << c.plano;
            // A size the header lets through still fails at the inflate.
            if (x->ok) {
                EXPECT_FALSE(x->indice->Carga_Areas()) << v;
            }
        }
    }
}

TEST(AddressIndexHeader, EmptyBlockRecordsAtTheEndAreNotCounted) {
    int64_t pois = -1;
    std::string b = vmap_indice::EscribeIndice(MapaPequenyo(4), 0, pois);
    // The block count follows the size byte and eight int32 of a version-4 header (offset 41); two empty records are
    // added at the end of the table, which lies just before the street data.
    const int32_t bloques = int32_t(uint8_t(b[41]));
    ASSERT_EQ(bloques, 2);
    auto r0 = LeeBloque(b);
    ASSERT_TRUE(r0->ok);
    const size_t tabla = size_t(r0->indice->pos_calles);
    b.insert(tabla, std::string(72, '\0'));
    b[41] = char(bloques + 2);
    auto r = LeeBloque(b);
    ASSERT_TRUE(r->ok) << r->error.c_str();
    EXPECT_EQ(r->indice->NumBloques(), 2);
}

TEST(AddressIndexAreas, LargeTablesTakeParentBitsFromTheFlags) {
    Indice x;
    x.version = 4;
    x.rect[2] = x.rect[3] = 1.0f;
    const int n = 70000;
    for (int i = 0; i < n; ++i) {
        Area a;
        a.nombre = "A" + std::to_string(i);
        a.nivel = 9;
        a.padre = i == 0 ? -1 : i - 1;
        x.areas.push_back(a);
    }
    auto r = Lee(x);
    ASSERT_TRUE(r->ok) << r->error.c_str();
    ASSERT_TRUE(r->indice->Carga_Areas());
    EXPECT_EQ(r->indice->PadreArea(69999), 69998);
    EXPECT_EQ(r->indice->PadreArea(65537), 65536);
    EXPECT_EQ(r->indice->PadreArea(0), -1); // stored as 0x7FFFF
}

TEST(AddressIndexAreas, ParentChainsThatLoopEnd) {
    Indice x = MapaPequenyo(8);
    x.areas[3].padre = 4; // Alpes-Maritimes under Beausoleil, under Alpes-Maritimes
    auto r = Lee(x);
    ASSERT_TRUE(r->ok);
    ASSERT_TRUE(r->indice->Carga_Areas());
    EXPECT_TRUE(r->indice->PaisArea(4).IsEmpty());
    EXPECT_FALSE(r->indice->RutaArea(4).IsEmpty());
    TGeoCode g;
    r->indice->Rellena_Zona(4, g, true);
    EXPECT_STREQ(g.ciudad.c_str(), "Beausoleil");
}

TEST(AddressIndexAreas, AMunicipalityWithTwoPostcodesGetsNone) {
    auto r = Lee(MapaPequenyo());
    ASSERT_TRUE(r->indice->Carga_Areas());
    TGeoCode g;
    r->indice->Rellena_Zona(6, g, false);
    EXPECT_STREQ(g.ciudad.c_str(), "Monaco");
    EXPECT_TRUE(g.codigo_postal.IsEmpty());
    r->indice->Rellena_Zona(4, g, false);
    EXPECT_STREQ(g.codigo_postal.c_str(), "06240");
    // A quarter: the district is its name, the city its municipality's.
    r->indice->Rellena_Zona(8, g, true);
    EXPECT_STREQ(g.distrito.c_str(), "Fontvieille");
    EXPECT_STREQ(g.ciudad.c_str(), "Monaco");
    EXPECT_NEAR(g.coord.Longitud(), 7.415, 1e-3);
}

TEST(AddressIndexAreas, KeyboardCodesChooseTheBuiltInLayouts) {
    auto r = Lee(MapaPequenyo());
    const std::u16string t = r->indice->GetTeclado();
    EXPECT_NE(t.find(u"ABCÇDEF"), std::u16string::npos);
}

TEST(AddressIndexBlocks, ARunStopsAtAMillionBytesOrAtAnotherKey) {
    Indice x = MapaPequenyo(8);
    x.calles.clear();
    x.calles_por_bloque = 1000;
    const std::string largo(200, 'x');
    for (int i = 0; i < 6000; ++i) {
        Calle c;
        c.nombre = largo + std::to_string(i);
        c.area = 6;
        x.calles.push_back(c);
    }
    Calle otra;
    otra.nombre = "otra";
    otra.area = 9;
    x.calles.push_back(otra);
    auto r = Lee(x);
    ASSERT_TRUE(r->ok);
    ASSERT_EQ(r->indice->NumBloques(), 7);
    ASSERT_NE(r->indice->Carga_Bloque(0, 6), nullptr);
    // Blocks of about 220,000 bytes: the fifth brings the run past 1,000,000.
    EXPECT_EQ(r->indice->PrimerBloqueCache(), 0);
    EXPECT_EQ(r->indice->UltimoBloqueCache(), 4);
    ASSERT_NE(r->indice->Carga_Bloque(5, 6), nullptr);
    EXPECT_EQ(r->indice->UltimoBloqueCache(), 5); // the next block has another key
}

// One street record with the given number ranges (first and last of each side), in the newer form
// (two sides a segment) or the older one (one range).
std::string RegistroCalle(const std::vector<std::vector<int>>& segmentos, bool antiguo = false) {
    std::string r(16, '\0');
    r[2] = char(segmentos.size());
    for (const auto& numeros : segmentos) {
        vmap_indice::U32(r, 100);
        vmap_indice::U32(r, 1000);
        for (size_t k = 0; k < (antiguo ? 2u : 4u); ++k)
            vmap_indice::U16(r, uint32_t(k < numeros.size() ? numeros[k] : 0));
    }
    r += "x";
    r.push_back('\0');
    r[0] = char(r.size());
    return r;
}

TEST(AddressIndexBlocks, HouseNumbersChooseTheirSide) {
    const std::string r = RegistroCalle({{2, 10, 1, 9}});
    const auto* rec = reinterpret_cast<const uint8_t*>(r.data());
    float f = -1;
    EXPECT_EQ(Segmento_Numero(rec, int32_t(r.size()), 8, 7, f), 0);
    EXPECT_FLOAT_EQ(f, 0.75f); // (7 - 1) / (9 - 1): the second side
    EXPECT_EQ(Segmento_Numero(rec, int32_t(r.size()), 8, 8, f), 0);
    EXPECT_FLOAT_EQ(f, 0.75f);                        // (8 - 2) / (10 - 2): the first side
    EXPECT_EQ(Segmento_Numero(rec, 10, 8, 8, f), -1); // a record too short for its segment
}

// A number that no range holds has no segment (never the nearest range's end, which may lie far away);
// the numbers next to it are offered instead.
TEST(AddressIndexBlocks, NumbersTheStreetLacksHaveNoSegmentButNeighbours) {
    struct Caso {
        std::vector<std::vector<int>> segmentos;
        bool antiguo;
        int x;
        int segmento;
        float fraccion;
        int debajo, encima;
    };
    const Caso casos[] = {
        {{{2, 10, 1, 9}}, false, 0, -1, 0, 0, 1},
        {{{2, 10, 1, 9}}, false, 11, -1, 0, 10, 0},
        {{{2, 10, 1, 9}}, false, 999999999, -1, 0, 10, 0},
        {{{2, 10, 1, 9}}, false, -4, -1, 0, 0, 1},
        {{{2, 10, 0, 0}}, false, 5, -1, 0, 4, 6},                    // an odd number on a street of even ones
        {{{2, 10, 0, 0}, {30, 40, 0, 0}}, false, 20, -1, 0, 10, 30}, // a gap between two ranges
        {{{30, 40, 0, 0}, {2, 10, 0, 0}}, false, 6, 1, 0.5f, 4, 8},  // held by the second segment
        {{{0, 0, 0, 0}}, false, 1, -1, 0, 0, 0},                     // a record without numbers
        {{}, false, 1, -1, 0, 0, 0},                                 // a record without segments
        {{{1, 85}}, true, 86, -1, 0, 85, 0},                         // the older form: one range of both parities
        {{{1, 85}}, true, 85, 0, 1.0f, 84, 0},
    };
    for (const Caso& c : casos) {
        const std::string r = RegistroCalle(c.segmentos, c.antiguo);
        const auto* rec = reinterpret_cast<const uint8_t*>(r.data());
        const int v = c.antiguo ? 3 : 8;
        float f = -1;
        EXPECT_EQ(Segmento_Numero(rec, int32_t(r.size()), v, c.x, f), c.segmento) << c.x;
        EXPECT_FLOAT_EQ(f, c.fraccion) << c.x;
        int d = -1, e = -1;
        Numeros_Cercanos(rec, int32_t(r.size()), v, c.x, d, e);
        EXPECT_EQ(d, c.debajo) << c.x;
        EXPECT_EQ(e, c.encima) << c.x;
    }
}

// ---- Name trees

struct ArbolEnMemoria {
    std::string bytes;
    std::unique_ptr<TFicheroZVKdatos> f;
    explicit ArbolEnMemoria(std::string b) : bytes(std::move(b)) {
        f = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                               int32_t(bytes.size()));
    }
};

TEST(NameTrees, PrefixSearchSplitsExactAndPrefixKeysWithNextCharacters) {
    const AreaIdx tipo;
    for (bool empaquetado : {false, true}) {
        vmap_indice::ArbolTST t({{"AB", {1}}, {"ABC", {2}}, {"ABD", {3}}, {"AX", {4}}}, empaquetado, 16, 20);
        ArbolEnMemoria m(t.Escribe(0));
        TArbolNombres arbol;
        TBusquedaArbol b(*m.f, tipo, 10, 0);
        arbol.Busca_Patron("AB*", b, empaquetado);
        ASSERT_EQ(b.exactas.size(), 1u);
        EXPECT_STREQ(b.exactas[0].clave.c_str(), "AB");
        EXPECT_EQ(b.exactas[0].items, std::vector<int32_t>{1});
        ASSERT_EQ(b.prefijos.size(), 2u);
        EXPECT_STREQ(b.Siguientes().c_str(), "CD");
        EXPECT_EQ(b.total, 3);
        EXPECT_FALSE(b.danyado);

        m.f->Posicionate(0);
        TBusquedaArbol uno(*m.f, tipo, 1, 0);
        arbol.Busca_Patron("AB*", uno, empaquetado);
        EXPECT_EQ(uno.prefijos.size(), 1u);
        EXPECT_EQ(uno.exactas.size(), 1u);

        m.f->Posicionate(0);
        TBusquedaArbol q(*m.f, tipo, 10, 0);
        arbol.Busca_Patron("A?", q, empaquetado);
        EXPECT_EQ(q.total, 2); // AB and AX, not ABC
    }
}

TEST(NameTrees, EqualFirstItemsGiveOnePrefixEntry) {
    const AreaIdx tipo;
    vmap_indice::ArbolTST t({{"ABC", {7}}, {"ABD", {7}}}, true, 16, 20);
    ArbolEnMemoria m(t.Escribe(0));
    TArbolNombres arbol;
    TBusquedaArbol b(*m.f, tipo, 10, 0);
    arbol.Busca_Patron("AB*", b, true);
    EXPECT_EQ(b.prefijos.size(), 1u);
}

TEST(NameTrees, Utf8NextCharactersKeepTheirContinuationBytes) {
    const AreaIdx tipo;
    vmap_indice::ArbolTST t({{"AB\xC3\xA9", {1}}, {"ABC", {2}}}, true, 16, 20);
    ArbolEnMemoria m(t.Escribe(0));
    TArbolNombres arbol;
    TBusquedaArbol b(*m.f, tipo, 10, TFicheroZVK::kCpUtf8);
    arbol.Busca_Patron("AB*", b, true);
    EXPECT_EQ(b.siguientes.count("\xC3\xA9"), 1u);
    EXPECT_EQ(b.siguientes.count("C"), 1u);
}

TEST(NameTrees, DamagedTreesEndWithoutLooping) {
    const AreaIdx tipo;
    // Root at 4: character 'A' with a lower child that is the root itself (offset 0).
    vmap_indice::Bits n;
    n.Pon('A', 8);
    n.Pon(0, 1);
    n.Pon(1, 1);
    n.Pon(0, 1);
    n.Pon(0, 26);
    std::string b;
    vmap_indice::U32(b, 4);
    b += n.bytes.substr(0, 5);
    ArbolEnMemoria ciclo(b);
    TArbolNombres arbol;
    TBusquedaArbol s(*ciclo.f, tipo, 10, 0);
    arbol.Busca_Patron("*", s, true);
    EXPECT_TRUE(s.danyado);

    // A key end whose lower and higher children are both the node itself: every visit branches in two,
    // and each counts the key again. The walk visits no more nodes than the file could hold.
    vmap_indice::Bits fin;
    fin.Pon(0, 8);
    fin.Pon(0, 1);
    fin.Pon(1, 1);
    fin.Pon(1, 1);
    fin.Pon(0, 26);
    fin.Pon(0, 26);
    std::string doble;
    vmap_indice::U32(doble, 4);
    doble += fin.bytes;
    doble += vmap_indice::Lista({7}, false, 16, 20);
    ArbolEnMemoria dos(doble);
    TBusquedaArbol e(*dos.f, tipo, 10, 0);
    arbol.Busca_Patron("*", e, false);
    EXPECT_TRUE(e.danyado);
    EXPECT_GE(e.exactas.size(), 1u);
    EXPECT_LE(e.exactas.size(), doble.size() / 2);
    EXPECT_LE(e.total, int64_t(doble.size() / 2));

    // An item list whose count runs past the file.
    vmap_indice::ArbolTST t({{"AB", {1, 2, 3}}}, false, 16, 20);
    std::string corto = t.Escribe(0);
    corto.resize(corto.size() - 6);
    ArbolEnMemoria m(corto);
    TBusquedaArbol c(*m.f, tipo, 10, 0);
    arbol.Busca_Patron("AB*", c, false);
    EXPECT_TRUE(c.exactas.empty());
    EXPECT_TRUE(c.danyado);

    // A root past the end.
    std::string lejos;
    vmap_indice::U32(lejos, 1 << 30);
    ArbolEnMemoria l(lejos);
    TBusquedaArbol d(*l.f, tipo, 10, 0);
    arbol.Busca_Patron("A*", d, true);
    EXPECT_TRUE(d.exactas.empty());
}

TEST(NameTrees, MeasuringAndGoingBackAtOnceIsABadCall) {
    const AreaIdx tipo;
    ArbolEnMemoria m(std::string(8, '\0'));
    TstItem e;
    EXPECT_THROW(Lee_Lista(e, *m.f, tipo, true, true, true, 10), DString);
}

// A tree far larger than the block cache, with nodes across block edges: searches through the cache
// find what the file gives; a repeated search reads nothing more; the cache stays within its blocks.
TEST(NameTrees, BlockCacheAnswersAsTheFileAndStaysBounded) {
    const AreaIdx tipo;
    std::map<std::string, std::vector<int32_t>> claves;
    uint32_t x = 12345;
    for (int32_t i = 0; i < 30000; ++i) {
        std::string k;
        const int largo = 4 + int(i % 6);
        for (int j = 0; j < largo; ++j) {
            x = x * 1103515245u + 12345u;
            k += char('A' + (x >> 16) % 26);
        }
        claves[k].push_back(i);
    }
    for (bool empaquetado : {false, true}) {
        vmap_indice::ArbolTST t(claves, empaquetado, 16, 20);
        ArbolEnMemoria m(t.Escribe(0));
        ASSERT_GT(m.bytes.size(), size_t(2 * TCacheBloquesIndice::kBloque * TCacheBloquesIndice::kMaxBloques));
        TCacheBloquesIndice cache;
        auto busca = [&](const char* patron, int limite, bool con_cache) {
            TArbolNombres arbol;
            TBusquedaArbol b(*m.f, tipo, limite, 0);
            if (con_cache) b.cache = &cache;
            m.f->Posicionate(0);
            arbol.Busca_Patron(patron, b, empaquetado);
            std::string r = std::to_string(b.total) + (b.danyado ? " damaged " : " ") + b.Siguientes().c_str();
            for (const auto* l : {&b.exactas, &b.prefijos})
                for (const TstItem& e : *l) {
                    r += std::string(";") + e.clave.c_str();
                    for (int32_t v : e.items)
                        r += "," + std::to_string(v);
                }
            return r;
        };
        for (const char* patron : {"AB*", "K?M*", "QWE*", "*", "ZZ??*", "A?"}) {
            const std::string fichero = busca(patron, 50, false);
            EXPECT_EQ(busca(patron, 50, true), fichero) << patron;
        }
        // Ten "?" match no key (at most nine bytes) but walk the whole tree.
        const std::string todo = busca("??????????", 50, false);
        EXPECT_EQ(busca("??????????", 50, true), todo);
        EXPECT_EQ(cache.NumBloques(), TCacheBloquesIndice::kMaxBloques);

        busca("AB*", 50, true);
        const int lecturas = cache.Lecturas();
        busca("AB*", 50, true);
        EXPECT_EQ(cache.Lecturas(), lecturas) << "a warm search reads from memory";
        cache.Vacia();
        EXPECT_EQ(cache.NumBloques(), 0);
    }
}

// ---- Searches

TEST(AddressSearch, CityPrefixListsGroupsAndNextCharacters) {
    auto r = Lee(MapaPequenyo());
    TGeoCode q = Consulta("Monaco", "MON");
    Resultado res;
    Busca(*r->indice, q, 0, 10, res);
    ASSERT_EQ(res.lista.Count(), 2) << res.cuenta;
    // The municipality (no district) before the quarter (district).
    EXPECT_STREQ(res.lista[0]->ciudad.c_str(), "Monaco");
    EXPECT_TRUE(res.lista[0]->distrito.IsEmpty());
    EXPECT_EQ(res.lista[0]->num_ciudad, 6);
    EXPECT_STREQ(res.lista[1]->distrito.c_str(), "Monaco-Ville");
    EXPECT_STREQ(res.lista[1]->ciudad.c_str(), "Monaco");
    // "A", with the letters it stands for on the keyboard.
    DString a("A");
    a.SetCodepage(TFicheroZVK::kCpUtf8);
    a.ExpandeEnyesStrassenEtc();
    EXPECT_STREQ(res.siguientes.c_str(), a.c_str());

    TGeoCode b = Consulta("France", "B");
    Resultado rb;
    Busca(*r->indice, b, 0, 10, rb);
    ASSERT_GE(rb.lista.Count(), 1);
    EXPECT_STREQ(rb.lista[0]->ciudad.c_str(), "Beausoleil");
    EXPECT_STREQ(rb.lista[0]->codigo_postal.c_str(), "06240");
}

TEST(AddressSearch, CitySearchLimitsAndEmptyText) {
    auto r = Lee(MapaPequenyo());
    TGeoCode q = Consulta("France", "");
    Resultado vacio;
    vacio.lista.Inserta(new TGeoCode);
    Busca(*r->indice, q, 0, 10, vacio);
    EXPECT_EQ(vacio.lista.Count(), 0);

    // Five municipalities of France under "" prefix ... one letter "R" or "C"? With n = 1 and two
    // matches the list ends with "...".
    TGeoCode c = Consulta("France", "LA");
    Indice x = MapaPequenyo();
    x.areas.push_back(Area{"La Brigue", 8, 3, 7.5f, 44.0f, 7.6f, 44.0f, {}});
    auto r2 = Lee(x);
    Resultado corto;
    Busca(*r2->indice, c, 0, 1, corto);
    ASSERT_GE(corto.lista.Count(), 2);
    EXPECT_STREQ(corto.lista[corto.lista.Count() - 1]->ciudad.c_str(), "...");
}

TEST(AddressSearch, CityTableScanOfOldIndexes) {
    auto r = Lee(MapaPequenyo(4));
    TGeoCode q = Consulta("", "BEAU");
    Resultado res;
    Busca(*r->indice, q, 0, 10, res);
    ASSERT_EQ(res.lista.Count(), 1);
    EXPECT_STREQ(res.lista[0]->ciudad.c_str(), "Beausoleil");
    EXPECT_STREQ(res.siguientes.c_str(), "S");
}

TEST(AddressSearch, StreetsWithNumbersAccentsAndLimits) {
    for (int v : {4, 8}) {
        auto r = Lee(MapaPequenyo(v));
        TGeoCode q = Consulta("Monaco", "Monaco");
        q.calle_corta = "Papalins";
        q.numero = 6;
        Resultado res;
        Busca(*r->indice, q, 1, 10, res);
        ASSERT_EQ(res.cuenta, 1) << v;
        ASSERT_GE(res.lista.Count(), 1);
        EXPECT_STREQ(res.lista[0]->calle.c_str(), "Avenue des Papalins");
        EXPECT_STREQ(res.lista[0]->prefijo.c_str(), "Avenue");
        EXPECT_EQ(res.lista[0]->id_enlace, 100);
        EXPECT_EQ(res.lista[0]->numero_minimo, 1);
        EXPECT_EQ(res.lista[0]->numero_maximo, 10);
        EXPECT_EQ(q.num_ciudad, -1); // the query keeps its own city number

        TGeoCode s = Consulta("MONACO", "Monaco");
        s.calle_corta = "SPELUGUES";
        Resultado rs;
        Busca(*r->indice, s, 0, 10, rs);
        ASSERT_EQ(rs.cuenta, 1) << v;
        EXPECT_STREQ(rs.lista[0]->calle.c_str(), "Avenue des Sp\xC3\xA9lugues");
        // The whole name typed with its street type, which the records keep apart.
        for (const char* entero : {"avenue des sp\xC3\xA9lugues", "AVENUE DES SPEL"}) {
            TGeoCode w = Consulta("Monaco", "Monaco");
            w.calle = entero;
            Resultado rw;
            Busca(*r->indice, w, 0, 10, rw);
            ASSERT_EQ(rw.cuenta, 1) << v << " " << entero;
            EXPECT_STREQ(rw.lista[0]->calle.c_str(), "Avenue des Sp\xC3\xA9lugues");
        }

        // One letter over more matches than n: no street is listed, only "...".
        TGeoCode e = Consulta("Monaco", "Monaco");
        e.calle_corta = "E";
        Resultado re;
        Busca(*r->indice, e, 0, 2, re);
        EXPECT_GT(re.cuenta, 2);
        ASSERT_EQ(re.lista.Count(), 1);
        EXPECT_STREQ(re.lista[0]->calle.c_str(), "...");

        // A number the street does not have is not found; asked for neighbours, the street's numbers next
        // to it are offered, and a street without numbers offers itself.
        struct Numero {
            const char* calle;
            int numero;
            int flags;
            std::vector<int> ofrecidos;
        };
        const Numero numeros[] = {
            {"Papalins", 999999999, 1, {}},
            {"Papalins", 11, 1, {}},
            {"Papalins", 0, 1, {0}},
            {"Papalins", 999999999, 1 | kBuscaNumerosCercanos, {10}},
            {"Papalins", 6, 1 | kBuscaNumerosCercanos, {6}},
            {"Costa", 5, 1, {}},
            {"Costa", 5, 1 | kBuscaNumerosCercanos, {0}},
            {"Costa", 0, 1, {0}},
        };
        for (const Numero& c : numeros) {
            TGeoCode nq = Consulta("Monaco", "Monaco");
            nq.calle_corta = c.calle;
            nq.numero = c.numero;
            Resultado rn;
            Busca(*r->indice, nq, c.flags, 10, rn);
            std::vector<int> ofrecidos;
            for (int i = 0; i < rn.lista.Count(); ++i)
                ofrecidos.push_back(rn.lista[i]->numero);
            EXPECT_EQ(ofrecidos, c.ofrecidos) << v << " " << c.calle << " " << c.numero << " flags " << c.flags;
            EXPECT_EQ(rn.cuenta, c.ofrecidos.empty() ? 0 : 1) << v << " " << c.calle << " " << c.numero;
        }

        // Without a country the city cannot be resolved.
        TGeoCode sin = Consulta("", "Monaco");
        sin.calle_corta = "Papalins";
        Resultado rsin;
        Busca(*r->indice, sin, 0, 10, rsin);
        EXPECT_EQ(rsin.cuenta, -1);
    }
}

// A map cut from a region without its national boundary: its areas lie in no country, and the program
// asks with the country it knows (the map's region or the user's default).
TEST(AddressSearch, CitiesWithoutACountryAreFoundUnderAnyCountry) {
    for (int v : {4, 8}) {
        Indice x;
        x.version = v;
        x.rect[0] = 6.0f;
        x.rect[1] = 46.0f;
        x.rect[2] = 7.0f;
        x.rect[3] = 47.0f;
        x.areas.push_back(Area{"", -1, -1, 6.0f, 46.0f, 7.0f, 47.0f, {}});
        x.areas.push_back(Area{"Canton", 4, 0, 6.0f, 46.0f, 7.0f, 47.0f, {}});         // 1
        x.areas.push_back(Area{"Valdor", 8, 1, 6.2f, 46.2f, 6.4f, 46.4f, {"1400"}});   // 2
        x.areas.push_back(Area{"Valbrise", 8, 1, 6.5f, 46.5f, 6.6f, 46.6f, {"1410"}}); // 3
        Calle c;
        c.nombre = "Grand-Rue";
        c.area = 2;
        c.segmentos = {Segmento{7, 70, 2, 20, 1, 19}};
        x.calles.push_back(c);
        auto r = Lee(x);
        ASSERT_TRUE(r->ok) << r->error.c_str();
        struct Caso {
            const char* pais;
            const char* ciudad;
            std::vector<std::string> halladas;
        };
        const Caso casos[] = {
            {"Switzerland", "VAL", {"Valbrise", "Valdor"}},
            {"Switzerland", "Valdor", {"Valdor"}},
            {"", "VALD", {"Valdor"}},
            {"France", "VALB", {"Valbrise"}},
            {"Switzerland", "X", {}},
        };
        for (const Caso& k : casos) {
            TGeoCode q = Consulta(k.pais, k.ciudad);
            Resultado res;
            Busca(*r->indice, q, 0, 10, res);
            std::vector<std::string> halladas;
            for (int i = 0; i < res.lista.Count(); ++i)
                halladas.push_back(res.lista[i]->ciudad.c_str());
            std::sort(halladas.begin(), halladas.end());
            EXPECT_EQ(halladas, k.halladas) << v << " " << k.pais << "/" << k.ciudad;
        }
        // A street of such a city, the city given by name.
        TGeoCode s = Consulta("Switzerland", "Valdor");
        s.calle_corta = "GRAND";
        Resultado rs;
        Busca(*r->indice, s, 0, 10, rs);
        ASSERT_EQ(rs.cuenta, 1) << v;
        EXPECT_STREQ(rs.lista[0]->calle.c_str(), "Grand-Rue");
        EXPECT_EQ(rs.lista[0]->num_ciudad, 2);
    }
}

TEST(AddressSearch, RecordsOfSizeZeroEndTheirBlock) {
    auto r = Lee(MapaPequenyo(8));
    ASSERT_TRUE(r->indice->Carga_Areas());
    // The run of Monaco's key starts at the block before (Beausoleil's) and holds both.
    ASSERT_NE(r->indice->Carga_Bloque(0, 6), nullptr);
    int64_t tam = 0;
    const uint8_t* d = r->indice->Carga_Bloque(1, 6, &tam);
    ASSERT_NE(d, nullptr);
    // Zero the size of the block's second record in the cache: the search stops there.
    const int primero = d[0] | d[1] << 8;
    const_cast<uint8_t*>(d)[primero] = 0;
    const_cast<uint8_t*>(d)[primero + 1] = 0;
    TGeoCode q = Consulta("Monaco", "Monaco");
    q.num_ciudad = 6;
    q.calle_corta = "A";
    Resultado res;
    Busca(*r->indice, q, 0, 50, res);
    EXPECT_EQ(res.cuenta, 1);
}

TEST(AddressSearch, PoisByNameAndCategory) {
    auto r = Lee(MapaPequenyo());
    ASSERT_TRUE(r->indice->HayPOIs());
    struct Caso {
        int categoria;
        int hallados;
    };
    // 0x1A00 searches "1A??"; 0x0A00 has three digits and searches "????".
    for (const Caso& c : {Caso{0x1A00, 1}, Caso{0x0A00, 2}, Caso{-1, 2}}) {
        TGeoCode q;
        q.lugar = "cafe";
        q.categoria = c.categoria;
        Resultado res;
        Busca(*r->indice, q, 0, 10, res);
        EXPECT_EQ(res.cuenta, c.hallados) << c.categoria;
        ASSERT_EQ(res.lista.Count(), c.hallados) << c.categoria;
        if (c.categoria == 0x1A00) {
            EXPECT_STREQ(res.lista[0]->lugar.c_str(), "Cafe de Paris");
            EXPECT_EQ(res.lista[0]->categoria, 0x1A05);
            EXPECT_NEAR(res.lista[0]->coord.Longitud(), 7.4275, 1e-5);
            EXPECT_NEAR(res.lista[0]->coord.Latitud(), 43.7395, 1e-5);
        }
    }
    // A POI block with no tree entries before its tree answers -1.
    std::string b = r->bytes;
    const int64_t pos = r->indice->pos_pois;
    std::string vacio;
    vmap_indice::U32(vacio, uint32_t(b.size() + 16));
    vacio += std::string(12, '\0');
    b += vacio;
    vmap_indice::U32(b, uint32_t(-1));
    auto r2 = LeeBloque(b, int64_t(r->bytes.size()));
    TGeoCode q;
    q.lugar = "cafe";
    Resultado res;
    Busca(*r2->indice, q, 0, 10, res);
    EXPECT_EQ(res.cuenta, -1);
    (void)pos;
    auto r3 = LeeBloque(r->bytes, -1);
    Busca(*r3->indice, q, 0, 10, res);
    EXPECT_EQ(res.cuenta, -1);
}

TEST(AddressSearch, AreaAndAddressAtAPoint) {
    auto r = Lee(MapaPequenyo());
    TGeoCode g;
    TPuntoCoord p;
    p.De_Doubles(7.425, 43.745);
    ASSERT_TRUE(r->indice->Zona_En(p, g));
    EXPECT_STREQ(g.ciudad.c_str(), "Beausoleil");
    EXPECT_STREQ(g.ruta_zonas.c_str(), "France > Alpes-Maritimes");
    TPuntoCoord lejos;
    lejos.De_Doubles(2.0, 40.0);
    TGeoCode nada;
    EXPECT_FALSE(r->indice->Zona_En(lejos, nada));

    TPuntoCoord m;
    m.De_Doubles(7.421, 43.73);
    TGeoCode d;
    ASSERT_TRUE(r->indice->Direccion_En(m, 100, 1.5, d));
    EXPECT_EQ(d.numero, 10); // the fraction clamps to 1: the last number of the first side
    EXPECT_STREQ(d.ciudad.c_str(), "Monaco");
    EXPECT_EQ(r->indice->PrimerBloqueCache(), -1);
    TGeoCode no;
    EXPECT_FALSE(r->indice->Direccion_En(m, 999, 0.5, no));
    EXPECT_STREQ(no.ciudad.c_str(), "Monaco");
}

class AddressResults : public test_support::TempFolderTest {};

TEST_F(AddressResults, AListOfSearchResultsRoundTripsThroughAFile) {
    auto r = Lee(MapaPequenyo());
    TGeoCode q = Consulta("Monaco", "Monaco");
    q.calle_corta = "A";
    Resultado res;
    Busca(*r->indice, q, 0, 50, res);
    ASSERT_GE(res.lista.Count(), 3);
    TListaGeoCodes lista;
    for (int i = 0; i < res.lista.Count(); ++i)
        lista.lista.Inserta(new TGeoCode(*res.lista[i]));
    DString error;
    const TStringNomFitx ruta(P("resultados.gwpt").c_str());
    ASSERT_TRUE(lista.GravateComo(ruta, error, nullptr, nullptr)) << error.c_str();
    TListaGeoCodes leida;
    ASSERT_TRUE(leida.Lee(ruta, error, nullptr)) << error.c_str();
    ASSERT_EQ(leida.lista.Count(), lista.lista.Count());
    for (int i = 0; i < lista.lista.Count(); ++i) {
        DString a, b;
        lista.lista[i]->A_StrTot(a, false, nullptr);
        leida.lista[i]->A_StrTot(b, false, nullptr);
        EXPECT_STREQ(a.c_str(), b.c_str()) << i;
        EXPECT_STREQ(leida.lista[i]->prefijo.c_str(), lista.lista[i]->prefijo.c_str()) << i;
    }
}

} // namespace
