// The voice words of distances and instructions, the announcements a detailed stretch gets, the day and
// night navigation packs and the symbols of a route point.
#include <gtest/gtest.h>

#include "guidance_fixture.h"
#include "graphics/dib.h"
#include "model/elements/attachments.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/spoken_instructions.h"
#include "routing/network/router.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "waypoints/waypoint.h"

namespace {

using guidance_test::AjustesGuia;
using guidance_test::EscribePack;
using guidance_test::Palabras;
using guidance_test::RutaDeTramos;
using V = std::vector<std::string>;

// Turns distances and manoeuvre codes into voice words, route points into announcements, and codes
// into symbol paths, and compares each result with fixed expectations. The word functions append
// to a list they are handed and return false when a code has no words. For announcements and
// symbols the test first sets the codes on the points of a route, then runs the routing call, then
// reads what it left on those points. The navigation pack tests also depend on the shared
// settings: Vision_Nocturna picks the day or night pack and must be set before the call whose
// result it should affect.
TEST(SpokenInstructions, DistanceWordsRoundToTheVoiceVocabulary) {
    const struct {
        float metros;
        // The words are not simply the nearest ones: 98.9 is closer to 100 yet says 80, while 99
        // already says 100, and 999 still says 800 where 1000 says 1Km. Going up is possible too,
        // as 1600 gives 3Km. Below a kilometre number and unit are two words; from there on they
        // are one.
        V palabras;
    } casos[] = {
        {99.0f, {"after", "100", "meters"}},  {98.9f, {"after", "80", "meters"}},   {60.0f, {"after", "50", "meters"}},
        {850.0f, {"after", "800", "meters"}}, {999.0f, {"after", "800", "meters"}}, {1000.0f, {"after", "1Km"}},
        {1200.0f, {"after", "1Km"}},          {1600.0f, {"after", "3Km"}},
    };
    for (const auto& c : casos) {
        VectorS<TStringNomFitx> s;
        EXPECT_TRUE(SonidosDistancia(c.metros, s));
        EXPECT_EQ(Palabras(s), c.palabras) << c.metros;
    }
}

TEST(SpokenInstructions, RoundaboutExitsSayCrossDirectionAndExit) {
    const struct {
        // The second code supplies the direction word between "rbcross" and the exit; 0 means
        // there is none, so 552 gives two words only. In these rows the exit is the first code
        // less 504 (507 gives 3, 512 gives 8) or less 550 (552 gives 2, 555 gives 5).
        int codigo, segundo;
        V palabras;
    } casos[] = {
        {507, 560, {"rbcross", "turnright", "rbexit3"}},
        {552, 0, {"rbcross", "rbexit2"}},
        {512, 562, {"rbcross", "takethe", "rbexit8"}},
        {555, 563, {"rbcross", "straight", "rbexit5"}},
        {201, 0, {"turnright"}},
        {304, 0, {"lnright"}},
    };
    for (const auto& c : casos) {
        VectorS<TStringNomFitx> s;
        EXPECT_TRUE(SonidosInstruccion(c.codigo, s, c.segundo)) << c.codigo;
        EXPECT_EQ(Palabras(s), c.palabras) << c.codigo;
    }
    // One list goes through both refused codes, so the zero count at the end proves that neither
    // call appended a word before returning false.
    VectorS<TStringNomFitx> nada;
    EXPECT_FALSE(SonidosInstruccion(401, nada, 0));
    EXPECT_FALSE(SonidosInstruccion(504, nada, 0));
    EXPECT_EQ(nada.Count(), 0);
}

TEST(SpokenInstructions, VoiceFilesLieInTheCurrentVoiceFolder) {
    TStringNomFitx f;
    ASSERT_TRUE(SonidoManiobra(maniobra::kEntonces, f));
    const std::string s = f.c_str();
    // Only the tail of the path is compared, since what stands before "symbols" depends on the
    // data folder in use.
    EXPECT_NE(s.find("symbols/sounds/current/then.wav"), std::string::npos) << s;
    EXPECT_FALSE(SonidoManiobra(maniobra::kSalidaTomada, f));
}

// The announcement distances (distance, chained) a point gets after a leg of the length given.
std::vector<std::pair<float, bool>> Avisos(float metros, bool rapido) {
    // The leg under test comes first and ends at point 1; a leg of 10 m follows it.
    auto ruta = RutaDeTramos({metros, 10.0f}, rapido);
    ruta->At(1)->codigo_icono = maniobra::kDerecha;
    TRouterRedes router(nullptr);
    TContextoRouting c(&router);
    // First and last point are both 1, so only that point is announced.
    Routing_AvisosTramo(c, *ruta, 1, 1);
    std::vector<std::pair<float, bool>> r;
    TContenedor* cont = ruta->At(1)->GetContenedor(0);
    // A point without announcements may have no container; the empty list then fails the
    // comparison instead of dereferencing null.
    if (!cont) return r;
    for (int i = 0; i < cont->avisos.Count(); ++i)
        r.emplace_back(cont->avisos[i]->distancia, cont->avisos[i]->codigo != 0);
    return r;
}

TEST(SpokenInstructions, AnnouncementDistancesFollowTheLegLength) {
    using A = std::vector<std::pair<float, bool>>;
    // The leg length picks the steps: 1234 m has room for 800, 300 and 60, 650 m starts at 600
    // instead, and 450 m keeps just 400 and 60. A fast road moves the last call from 60 to 100. A
    // leg under 60 m is announced at its own length, 45. One entry in each list is chained: the
    // last but one, or the sole entry.
    EXPECT_EQ(Avisos(1234.0f, false), (A{{800.0f, false}, {300.0f, true}, {60.0f, false}}));
    EXPECT_EQ(Avisos(1234.0f, true), (A{{800.0f, false}, {300.0f, true}, {100.0f, false}}));
    EXPECT_EQ(Avisos(650.0f, false), (A{{600.0f, false}, {300.0f, true}, {60.0f, false}}));
    EXPECT_EQ(Avisos(450.0f, false), (A{{400.0f, true}, {60.0f, false}}));
    EXPECT_EQ(Avisos(200.0f, false), (A{{60.0f, true}}));
    EXPECT_EQ(Avisos(45.0f, false), (A{{45.0f, true}}));
}

TEST(SpokenInstructions, AnnouncingAStretchTwiceAddsNothing) {
    auto ruta = RutaDeTramos({900.0f, 10.0f});
    ruta->At(1)->codigo_icono = maniobra::kIzquierda;
    ruta->At(0)->codigo_icono = maniobra::kInicio;
    TRouterRedes router(nullptr);
    TContextoRouting c(&router);
    Routing_AvisosTramo(c, *ruta, 0, 2);
    // The repeat covers the same points, whose containers are already filled; it must neither add
    // a second sound nor double the announcements.
    Routing_AvisosTramo(c, *ruta, 0, 2);
    TContenedor* cont = ruta->At(1)->GetContenedor(0);
    ASSERT_NE(cont, nullptr);
    // One voice file serves all three announcements, so the two counts differ.
    EXPECT_EQ(cont->Count(), 1);
    EXPECT_EQ(cont->avisos.Count(), 3);
    EXPECT_NE(std::string((*cont)[0]->Nombre().c_str()).find("turnleft.wav"), std::string::npos);
    EXPECT_EQ(ruta->At(0)->GetContenedor(0), nullptr) << "the start has no voice word";
    EXPECT_NEAR(ruta->At(1)->Radio(), 0.001f, 0.0005f);
}

class NavigationPacks : public test_support::TempFolderTest {
protected:
    AjustesGuia ajustes;
};

// After the night view is switched, the points of the calculated road routes get the other pack's symbols
// and load their icons again; other routes and other symbols are left alone.
TEST_F(NavigationPacks, NightSwitchChangesTheSymbolsOfCalculatedRoutesOnly) {
    TVecRutas rutas(nullptr);
    auto* calculada = new TRuta(nullptr);
    // The on-road stretches are what sets this route apart as a calculated one; the other route
    // gets none.
    calculada->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    auto* propia = new TRuta(nullptr);
    rutas.Anyade(calculada, -1, true);
    rutas.Anyade(propia, -1, true);
    // Stands for an icon already loaded. Only its address matters, to tell a kept pointer from a
    // reset one.
    TDibIG cargado;
    const auto punto = [&cargado](TRuta& r, const char* simbolo, const char* superpuesto) {
        TBaliza* b = r.Nuevo_Punto(TPuntoCoord(), "p");
        r.Anyade_Punto_Ruta(b);
        b->SetSimbolo(simbolo);
        b->SetSubString(TBaliza::kOverlay, superpuesto);
        b->icono = &cargado;
        // Set beforehand so that the test can see whether the switch clears it.
        b->PonBit(TBaliza::kAtrIconoFallido, true);
        return b;
    };
    // Three points separate the conditions: a pack symbol on a calculated route, an ordinary
    // symbol on the same route, and a pack symbol on a route that was not calculated. Only the
    // first may change.
    TBaliza* giro = punto(*calculada, "/x/navigation.zip/right.png", "/x/navigation.zip/exit2.png");
    TBaliza* bandera = punto(*calculada, "Flag", "");
    TBaliza* ajeno = punto(*propia, "/x/navigation.zip/right.png", "");

    Config().Vision_Nocturna = 1;
    // The result is 1 although both the symbol and the overlay of that point change, so it does
    // not count strings.
    EXPECT_EQ(Routing_SimbolosDiaNoche(rutas), 1);
    EXPECT_STREQ(giro->GetSubString(TBaliza::kSimbolo).c_str(), "/x/navigation_night.zip/right.png");
    EXPECT_STREQ(giro->GetSubString(TBaliza::kOverlay).c_str(), "/x/navigation_night.zip/exit2.png");
    // The old icon belongs to the old path: the pointer is dropped and the failure mark cleared,
    // so that the new path gets a fresh attempt.
    EXPECT_EQ(giro->icono, nullptr);
    EXPECT_FALSE(giro->TieneBit(TBaliza::kAtrIconoFallido));
    for (TBaliza* b : {bandera, ajeno}) {
        EXPECT_EQ(b->icono, &cargado);
        EXPECT_TRUE(b->TieneBit(TBaliza::kAtrIconoFallido));
    }
    EXPECT_STREQ(ajeno->GetSubString(TBaliza::kSimbolo).c_str(), "/x/navigation.zip/right.png");
    EXPECT_EQ(Routing_SimbolosDiaNoche(rutas), 0) << "already night";

    Config().Vision_Nocturna = 0;
    EXPECT_EQ(Routing_SimbolosDiaNoche(rutas), 1);
    EXPECT_STREQ(giro->GetSubString(TBaliza::kSimbolo).c_str(), "/x/navigation.zip/right.png");
    EXPECT_STREQ(giro->GetSubString(TBaliza::kOverlay).c_str(), "/x/navigation.zip/exit2.png");
}

TEST_F(NavigationPacks, NightSwitchSwapsThePackNameBothWays) {
    TStringNomFitx f("/x/navigation.zip/right.png");
    Config().Vision_Nocturna = 1;
    PackNavegacionNoche(f);
    EXPECT_STREQ(f.c_str(), "/x/navigation_night.zip/right.png");
    // The name is edited in place, so a second call sees its own result and must not add "_night"
    // again.
    PackNavegacionNoche(f);
    EXPECT_STREQ(f.c_str(), "/x/navigation_night.zip/right.png") << "already the night pack";
    Config().Vision_Nocturna = 0;
    PackNavegacionNoche(f);
    EXPECT_STREQ(f.c_str(), "/x/navigation.zip/right.png");
    // This name ends in "navigation.zip" as well, but no slash stands right before that part, so a
    // plain text search would wrongly match it.
    TStringNomFitx otro("/x/mynavigation.zip/right.png");
    Config().Vision_Nocturna = 1;
    PackNavegacionNoche(otro);
    EXPECT_STREQ(otro.c_str(), "/x/mynavigation.zip/right.png") << "only a whole pack name";
}

TEST_F(NavigationPacks, SymbolPathsNameTheDayOrNightPack) {
    Config().IconosBalizas_Tot_2 = dir.c_str();
    TStringNomFitx f;
    ASSERT_TRUE(SimboloManiobra(507, f));
    // The picture carries exit 3, the same exit the voice words give for code 507.
    EXPECT_EQ(std::string(f.c_str()), dir + "/navigation.zip/Roundpoint_3.png");
    Config().Vision_Nocturna = 1;
    // The string still holds the previous path; the call replaces it and does not append.
    ASSERT_TRUE(SimboloManiobra(201, f));
    EXPECT_EQ(std::string(f.c_str()), dir + "/navigation_night.zip/right.png");
    EXPECT_FALSE(SimboloManiobra(504, f));
    EXPECT_FALSE(SimboloManiobra(0, f));
}

TEST_F(NavigationPacks, PointSymbolsChangeOnlyWhenEverySymbolExists) {
    Config().IconosBalizas_Tot_2 = dir.c_str();
    EscribePack(dir, "navigation.zip", {"Roundpoint_3.png", "right.png"});
    auto ruta = RutaDeTramos({100.0f, 100.0f, 100.0f});
    TBaliza& a = *ruta->At(0);
    a.SetSimbolo("Flag");
    // The symbol for 507 is in the pack, but the overlay's is not. The change is all or nothing,
    // so the point keeps "Flag" and not half of a new pair.
    a.codigo_icono = 507;
    a.codigo_overlay = 560; // "Roundpoint_right" is not in the pack
    Routing_SimbolosPunto(a);
    EXPECT_STREQ(a.GetSubString(TBaliza::kSimbolo).c_str(), "Flag");

    TBaliza& b = *ruta->At(1);
    b.codigo_icono = 507;
    // With 0 no overlay is wanted, so the one symbol found is enough and the overlay text stays
    // empty.
    b.codigo_overlay = 0;
    Routing_SimbolosPunto(b);
    EXPECT_EQ(std::string(b.GetSubString(TBaliza::kSimbolo).c_str()), dir + "/navigation.zip/Roundpoint_3.png");
    EXPECT_STREQ(b.GetSubString(TBaliza::kOverlay).c_str(), "");
}

} // namespace
