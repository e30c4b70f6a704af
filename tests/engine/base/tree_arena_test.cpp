// Tests of the tree arena behind the XML reader: what a reading puts in it, that nodes, lists and
// texts taken out of a tree keep working after the tree is gone (also when freed on another
// thread), and the arena's own blocks and chunks. Under the address sanitizer, freed arena blocks
// are poisoned, so a block given back too early shows up here as a use after free.
#include "base/tree_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/word_list.h"
#include "base/xml.h"

namespace {

const char kDoc[] = "<gpx><trk><name>Ridge &amp; back</name><trkseg>"
                    "<trkpt lat=\"47.1\" lon=\"8.2\"><ele>410.5</ele></trkpt>"
                    "<trkpt lat=\"47.3\" lon=\"8.4\"><ele>420.5</ele></trkpt>"
                    "</trkseg></trk></gpx>";

std::unique_ptr<TItemXML> LeeTal(const std::string& texto) {
    auto raiz = std::make_unique<TItemXML>();
    TParserXML p;
    DString error;
    EXPECT_TRUE(p.Lee_String(texto.c_str(), *raiz, &error)) << error.c_str();
    return raiz;
}

// Read as a large document: trailing blanks take the text past the size from which trees go to an
// arena.
std::unique_ptr<TItemXML> Lee(const std::string& texto) {
    return LeeTal(texto + std::string(size_t(1) << 20, ' '));
}

TItemXML& Segmento(TItemXML& raiz) {
    return *raiz.Busca_Item("trkseg");
}

TEST(TreeArena, ReadTreesAreInTheArenaAndBuiltTreesAreNot) {
    auto raiz = Lee(kDoc);
    TItemXML& seg = Segmento(*raiz);
    EXPECT_TRUE(TreeArena::Contains(&seg));
    EXPECT_TRUE(TreeArena::Contains(seg.items));
    EXPECT_TRUE(TreeArena::Contains(seg.nom.c_str()));
    TItemXML hecho("a");
    TItemXML* hijo = hecho.Nuevo_Item("b");
    EXPECT_FALSE(TreeArena::Contains(hijo));
    EXPECT_FALSE(TreeArena::Contains(hecho.items));
    EXPECT_EQ(TreeArena::Current(), nullptr); // only while a reading runs
}

TEST(TreeArena, SmallDocumentsKeepToTheHeap) {
    auto raiz = LeeTal(kDoc);
    TItemXML& seg = Segmento(*raiz);
    EXPECT_FALSE(TreeArena::Contains(&seg));
    EXPECT_FALSE(TreeArena::Contains(seg.nom.c_str()));
    EXPECT_EQ(seg.Item(1).Atributo("lon"), "8.4");
}

TEST(TreeArena, NodesAndTextsTakenOutOfATreeOutliveIt) {
    auto raiz = Lee(kDoc);
    TItemXML& seg = Segmento(*raiz);
    ASSERT_EQ(seg.Numero_Items(), 2);
    // A node taken out of its list, a text moved out, a text swapped out.
    std::unique_ptr<TItemXML> punto(&seg.Item(0));
    seg.items->Extrae(0);
    DString nombre(std::move(raiz->Busca_Item("name")->valor));
    DString ele;
    ele.Swap(seg.Item(0).Busca_Item("ele")->valor);
    raiz.reset();

    EXPECT_EQ(nombre, "Ridge & back");
    EXPECT_EQ(ele, "420.5");
    EXPECT_EQ(punto->nom, "trkpt");
    EXPECT_EQ(punto->Atributo("lat"), "47.1");
    EXPECT_EQ(punto->Busca_Item("ele")->valor, "410.5");
    // The node still takes children and edits.
    punto->Anyade_Item("time", "2020-06-01T10:00:00Z", false);
    punto->Item(0).valor << "00001"; // grows out of its block
    EXPECT_EQ(punto->Atributo("lat"), "47.100001");
    EXPECT_EQ(punto->Atributo("time"), "2020-06-01T10:00:00Z");
    nombre << " again";
    EXPECT_EQ(nombre, "Ridge & back again");
}

// The reader trims each finished child list into the arena: every way a list can give up its slots
// (growing, compacting, emptying, a swap with a heap list, deletion) frees them where they came from.
TEST(TreeArena, TrimmedChildListsGrowSwapAndEmptyLikeHeapLists) {
    auto raiz = Lee(kDoc);
    TItemXML& seg = Segmento(*raiz);
    ASSERT_EQ(seg.Numero_Items(), 2);
    TItemXML& p0 = seg.Item(0);
    TItemXML& p1 = seg.Item(1);
    ASSERT_EQ(p0.Numero_Items(), 3);

    p0.Anyade_Item("time", "2020-06-01T10:00:00Z", false); // grows past its trimmed slots
    EXPECT_EQ(p0.Atributo("time"), "2020-06-01T10:00:00Z");
    EXPECT_EQ(p0.Atributo("lat"), "47.1");

    TItemsGPX otra;
    otra.Inserta(new TItemXML("x"));
    p1.items->Swap(otra); // the heap list now holds the arena slots
    EXPECT_EQ(p1.Numero_Items(), 1);
    EXPECT_EQ(otra.Count(), 3);
    EXPECT_EQ(otra[2]->valor, "420.5");
    otra.DeleteAt(0);
    otra.Compact(true);
    EXPECT_EQ(otra.Count(), 2);
    otra.Vacia();
    EXPECT_EQ(otra.Count(), 0);
    raiz.reset();
}

TEST(TreeArena, TextsEditedInPlaceStayWhole) {
    auto raiz = Lee("<r><a>  padded  </a><b>UPPER</b></r>");
    DString& a = raiz->Item(0).valor;
    a.Trim();
    EXPECT_EQ(a, "padded");
    DString& b = raiz->Item(1).valor;
    b.A_Minusculas();
    EXPECT_EQ(b, "upper");
    raiz->Item(1).nom = "a much longer name than before";
    EXPECT_EQ(raiz->Item(1).nom, "a much longer name than before");
    TItemXML copia;
    raiz->Copia(copia);
    raiz.reset();
    EXPECT_EQ(copia.Item(0).valor, "padded");
    EXPECT_EQ(copia.Item(1).nom, "a much longer name than before");
}

// The string pool keeps buffers of strings given back to it, and frees them later itself.
TEST(TreeArena, PooledBufferFromATreeIsFreedAsItsOwn) {
    TPoolDString pool;
    DString* s = pool.Obten();
    {
        auto raiz = Lee(kDoc);
        s->Swap(raiz->Busca_Item("ele")->valor);
    }
    pool.Devuelve(s);
    EXPECT_EQ(pool.Numero(), 1);
    pool.Vacia();
    EXPECT_EQ(pool.Numero(), 0);
}

TEST(TreeArena, TreesReadOnOneThreadAreFreedOnAnother) {
    constexpr int kArboles = 8;
    std::string doc = "<r>";
    for (int i = 0; i < 3000; ++i)
        doc += "<p n=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</p>";
    doc += "</r>";
    std::vector<std::unique_ptr<TItemXML>> arboles(kArboles);
    std::vector<std::thread> hilos;
    for (int t = 0; t < kArboles; ++t)
        hilos.emplace_back([&, t] { arboles[static_cast<size_t>(t)] = Lee(doc); });
    for (auto& h : hilos)
        h.join();
    for (auto& a : arboles) {
        ASSERT_EQ(a->Numero_Items(), 3000);
        EXPECT_EQ(a->Item(2999).Atributo("n"), "2999");
        EXPECT_EQ(a->Item(2999).valor, "text 2999");
    }
    // Freed in a different order on this thread, then the chunks serve the next readings.
    for (int t = kArboles - 1; t >= 0; --t)
        arboles[static_cast<size_t>(t)].reset();
    TreeArena::Trim();
    auto otro = Lee(doc);
    EXPECT_EQ(otro->Item(1234).valor, "text 1234");
}

TEST(TreeArena, BlocksAreAlignedAndLargeOnesLeftToTheHeap) {
    std::vector<std::pair<void*, size_t>> bloques;
    {
        TreeArena arena;
        EXPECT_EQ(arena.Allocate(TreeArena::kBloqueMax + 1, 8), nullptr);
        // More than one chunk's worth, so that chunks are retired while blocks still live.
        for (int i = 0; i < 3000; ++i) {
            const size_t n = 1 + static_cast<size_t>(i % 300);
            const size_t alineacion = i % 2 ? 1 : 8;
            void* p = arena.Allocate(n, alineacion);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alineacion, 0u);
            EXPECT_TRUE(TreeArena::Contains(p));
            std::memset(p, 0xA5, n);
            bloques.emplace_back(p, n);
        }
    }
    // Freed after their arena is gone, which is how a tree outlives its reading.
    for (auto& [p, n] : bloques)
        TreeArena::Release(p, n);
}

} // namespace
