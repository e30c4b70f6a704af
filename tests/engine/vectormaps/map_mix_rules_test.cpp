// Tests of the map combination rules ("MixMapRules.xml"): which maps match a side, which map is A and
// which B, the layers a rule hides and shows again, and rules files that are missing, named wrong or
// malformed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maps/map.h"
#include "test_support/temp_folder.h"
#include "vectormaps/map_mix_rules.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace {

using test_support::Spit;

// A map whose vector map has an identifier and layers 1, 2 and 3.
std::unique_ptr<TMapa> Mapa(const char* fichero, int32_t id) {
    auto m = std::make_unique<TMapa>();
    // Only the name is set and no file is opened. Its extension is what the type attribute of a
    // rule's side is compared with.
    m->SetNombre(TStringNomFitx(fichero));
    auto v = std::make_unique<TMapaVectorialFast>();
    v->id_mapa = id;
    v->capas = new TCapasPolilineasMain();
    for (int32_t capa : {1, 2, 3})
        v->capas->Anyade_Capa(("layer" + std::to_string(capa)).c_str(), true, 0.0f, nullptr, nullptr, 1.0f, capa);
    m->vectorial = std::move(v);
    return m;
}

// Neither the cast nor the layer search is checked, so this may only be asked of maps made by Mapa
// and of layers 1 to 3.
bool Oculta(const TMapa& m, int32_t capa) {
    auto* v = dynamic_cast<TMapaVectorialFast*>(m.vectorial.get());
    return v->capas->Busca_Capa(capa)->habilitada == 0;
}

std::string Regla(const std::string& cuerpo) {
    return "<?xml version=\"1.0\"?>\n<MapRules><MapCombination>" + cuerpo + "</MapCombination></MapRules>\n";
}

class MixRules : public test_support::TempFolderTest {
protected:
    // The rules come back unread, with just their path set; the file is read by Aplica. Each call
    // overwrites the same file, so a set must be applied before the next one is made.
    TReglasMezclaMapas Reglas(const std::string& texto) {
        Spit(P("MixMapRules.xml"), texto);
        TReglasMezclaMapas r;
        r.fichero = P("MixMapRules.xml").c_str();
        return r;
    }
};

TEST_F(MixRules, SidesMatchByIdentifierAboveOneOrByExtension) {
    auto a = Mapa("top.mpvf", 7), b = Mapa("base.vmap", 1), c = Mapa("other.vmap", 0);
    TReglasMezclaMapas r = Reglas(Regla("<map1 id=\"7\"/><map2 id=\"1\"/><layer1 id=\"1\"/><layer2 id=\"2\"/>"));
    r.Aplica({a.get(), b.get()});
    EXPECT_FALSE(Oculta(*a, 1)) << "identifier 1 never matches: no map B";
    // Side 2 now also has a type. Both base.vmap and other.vmap match it by extension, and the
    // later one in the list, c, becomes B. So layer 2 is hidden in c and stays shown in b.
    TReglasMezclaMapas t = Reglas(Regla("<map1 id=\"7\"/><map2 id=\"1\" type=\"vmap\"/><layer1 id=\"1\"/>"
                                        "<layer2 id=\"2\"/>"));
    t.Aplica({a.get(), b.get(), c.get()});
    EXPECT_TRUE(Oculta(*a, 1));
    EXPECT_FALSE(Oculta(*b, 2)) << "B is the last map matching side 2";
    EXPECT_TRUE(Oculta(*c, 2));
}

TEST_F(MixRules, OneMapMatchingBothSidesIsOnlyAAndTheLaterMatchIsA) {
    auto a = Mapa("a.mpvf", 5), b = Mapa("b.mpvf", 6), c = Mapa("c.vmap", 8);
    TReglasMezclaMapas ambos = Reglas(Regla("<map1 type=\"mpvf\"/><map2 type=\"mpvf\"/><layer1 id=\"1\"/>"
                                            "<layer2 id=\"2\"/>"));
    ambos.Aplica({a.get(), b.get()});
    for (const TMapa* m : {a.get(), b.get()})
        EXPECT_FALSE(Oculta(*m, 1) || Oculta(*m, 2)) << "maps matching side 1 are never B: no pair";
    // Going through a, b, c: a matches side 1, b matches it too and takes its place, and c matches
    // side 2. Layer 1 is therefore hidden in b alone and layer 2 in c.
    TReglasMezclaMapas r = Reglas(Regla("<map1 type=\"mpvf\"/><map2 type=\"vmap\"/><layer1 id=\"1\"/>"
                                        "<layer2 id=\"2\"/>"));
    r.Aplica({a.get(), b.get(), c.get()});
    EXPECT_TRUE(Oculta(*b, 1)) << "the later of two side-1 maps is A";
    EXPECT_FALSE(Oculta(*a, 1));
    EXPECT_TRUE(Oculta(*c, 2));
}

TEST_F(MixRules, LayersWithoutVisibleHideAndComeBackAtTheNextApplication) {
    auto a = Mapa("a.mpvf", 5), b = Mapa("b.vmap", 6);
    // A layer with no visible attribute is hidden just like one with "0"; only "1" keeps layer 2
    // shown. Layer 99 is in neither map, and naming it must not stop the rest of the rule.
    TReglasMezclaMapas r = Reglas(Regla("<map1 type=\"mpvf\"/><map2 type=\"vmap\"/><layer1 id=\"1\"/>"
                                        "<layer1 id=\"2\" visible=\"1\"/><layer1 id=\"3\" visible=\"0\"/>"
                                        "<layer2 id=\"99\"/>"));
    r.Aplica({a.get(), b.get()});
    EXPECT_TRUE(Oculta(*a, 1));
    EXPECT_FALSE(Oculta(*a, 2));
    EXPECT_TRUE(Oculta(*a, 3));
    b->PonFlag(TElementoGPS::kFlagVisible, false);
    // Each application first has to show again what the one before hid. Otherwise layers 1 and 3
    // would stay hidden now that the rule has lost its map B.
    r.Aplica({a.get(), b.get()});
    EXPECT_FALSE(Oculta(*a, 1)) << "with B hidden the rule no longer applies";
    EXPECT_FALSE(Oculta(*a, 3));
}

TEST_F(MixRules, BadFilesLoadNoRules) {
    // In estado, 0 means the root was not MapRules, 1 that the file was read, even if no rule came
    // of it, and 2 that it could not be used. A combination is kept only when both sides have a
    // usable identifier or type, so a lone map1, or the ids "x" and "", give no rule.
    struct Caso {
        const char* texto;
        int estado;
    } casos[] = {
        {"<Rules><MapCombination><map1 type=\"a\"/><map2 type=\"b\"/></MapCombination></Rules>", 0},
        {"<MapRules><MapCombination><map1 type=\"a\"/></MapCombination></MapRules>", 1},
        {"<MapRules><MapCombination><map1 id=\"x\"/><map2 id=\"\"/></MapCombination></MapRules>", 1},
        {"<MapRules><MapCombination><map1 type=\"a\"/><map2 type=\"b\"/></MapCombination><Other/></MapRules>", 1},
        {"\x01\x02<<<>", 2},
    };
    for (const Caso& c : casos) {
        TReglasMezclaMapas r = Reglas(c.texto);
        auto a = Mapa("x.a", 5);
        r.Aplica({a.get()});
        EXPECT_LE(r.reglas.size(), 1u) << c.texto;
        // For the malformed bytes only the absence of rules is checked, not the state.
        if (c.estado != 2) {
            EXPECT_EQ(r.estado, c.estado) << c.texto;
        }
        // Only the text with <Other/> holds a complete combination, so it alone yields a rule; the
        // unknown element beside it is passed over.
        EXPECT_EQ(r.reglas.size(), std::string(c.texto).find("<Other/>") != std::string::npos ? 1u : 0u) << c.texto;
    }
    // A wrong root is read again at every application: a corrected file is then taken.
    TReglasMezclaMapas r = Reglas("<Rules/>");
    // An empty list of maps is enough to make Aplica read the file.
    r.Aplica({});
    EXPECT_EQ(r.estado, 0);
    Spit(P("MixMapRules.xml"), Regla("<map1 type=\"a\"/><map2 type=\"b\"/>"));
    // The same object is applied again: state 0 let it go back to the file, and it now goes to 1
    // with one rule.
    r.Aplica({});
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.reglas.size(), 1u);
    // A missing file is not looked for again.
    TReglasMezclaMapas f;
    f.fichero = P("none.xml").c_str();
    f.Aplica({});
    EXPECT_EQ(f.estado, 2);
}

} // namespace
