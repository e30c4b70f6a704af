// Track categories: sets of terrain codes, display texts, the activity order, filters and speeds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "settings/config.h"
#include "tracks/track_categories.h"

namespace {

// The language texts are global, so the suite saves the ones it replaces and puts them back at the
// end. With the number as the text, a test can see exactly which entry was picked.
class TrackCategories : public ::testing::Test {
protected:
    // The sample language file leaves these texts empty: each gets "M" and its number for the suite.
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        // These are the entries the categories draw on. For example, 712 and 715 belong to terrain
        // codes 2 and 5, 622 to rating 3, and 920 to activity 25.
        std::vector<int> numeros = {275, 749, 875, 920};
        for (int n = 489; n <= 514; ++n)
            numeros.push_back(n);
        for (int n = 620; n <= 624; ++n)
            numeros.push_back(n);
        for (int n = 711; n <= 724; ++n)
            numeros.push_back(n);
        for (int n : numeros) {
            const char* t = IdiomaGPS().menu.Texto(n);
            // The old text is saved before it is overwritten; a missing one is kept as an empty
            // string.
            guardados().emplace_back(n, t ? t : "");
            IdiomaGPS().menu.Modifica_Linea(n, ("M" + std::to_string(n)).c_str());
        }
    }
    static void TearDownTestSuite() {
        for (const auto& [n, t] : guardados())
            IdiomaGPS().menu.Modifica_Linea(n, t.c_str());
        guardados().clear();
    }
    // The list is a local static so that the static set-up and tear-down share it; it is created
    // on first use.
    static std::vector<std::pair<int, std::string>>& guardados() {
        static std::vector<std::pair<int, std::string>> v;
        return v;
    }
    static std::string Menu(int n) {
        // Texto may give null, and a std::string must not be built from a null pointer.
        const char* t = IdiomaGPS().menu.Texto(n);
        return t ? t : "";
    }
    static std::string SinValor() {
        const char* t = IdiomaGPS().capas.Texto(18);
        return t ? t : "";
    }
};

TEST_F(TrackCategories, TerrainTextKeepsOnlyCodesThatFitTheSet) {
    TCategoriaTrack c;
    c.Asigna(kCategoriaTerreno, 0, false);
    ASSERT_TRUE(c.conjunto);
    // Code 40 does not fit into 32 bits and is dropped, which leaves 8 + 128 = 136.
    c.De_String("3,40,7");
    EXPECT_EQ(c.valor, (1 << 3) | (1 << 7));
    c.De_String("x,-1,31,2");
    // The comparison is unsigned because code 31 sets the sign bit of the value. Bit 0 stays
    // clear, so the unreadable x is left out and not taken as 0.
    EXPECT_EQ(uint32_t(c.valor), (1u << 31) | (1u << 2));

    // A plain pair of the same field reads one number.
    TCategoriaTrack plano;
    plano.Asigna(kCategoriaTerreno, 0, true);
    EXPECT_FALSE(plano.conjunto);
    plano.De_String("12");
    EXPECT_EQ(plano.valor, 12);
}

TEST_F(TrackCategories, TerrainSetShowsNumbersOrNames) {
    TCategoriaTrack c;
    // Bits 2 and 5 are set, a value of 36. Shown as numbers it reads 2,5; shown as names each code
    // picks menu text 710 + code.
    c.Asigna(kCategoriaTerreno, (1 << 2) | (1 << 5), false);
    DString t;
    c.A_String(t, true);
    EXPECT_STREQ(t.c_str(), "2,5");
    c.A_String(t, false);
    EXPECT_STREQ(t.c_str(), "M712,M715");

    // An empty set differs by form: the numbers give an empty string, the names give the text for
    // no value.
    c.valor = 0;
    c.A_String(t, true);
    EXPECT_STREQ(t.c_str(), "");
    c.A_String(t, false);
    EXPECT_EQ(std::string(t.c_str()), SinValor());
}

TEST_F(TrackCategories, PlainCodesOutsideTheirRangeShowNoValue) {
    // Difficulty texts start at 510 for value 1, so 5 gives 514 and 6 is already outside. Activity
    // 21 gives 509, but 24 has its text apart from that run, at 875.
    const struct {
        int campo, valor;
        int texto; // menu text, or -1 for "no value"
    } kCasos[] = {
        {kCategoriaDificultad, 1, 510}, {kCategoriaDificultad, 5, 514}, {kCategoriaDificultad, 6, -1},
        {kCategoriaDificultad, -1, -1}, {kCategoriaRating, 3, 622},     {kCategoriaActividad, 21, 509},
        {kCategoriaActividad, 24, 875}, {kCategoriaActividad, 27, -1},  {kCategoriaIdioma, -1, -1},
    };
    for (const auto& k : kCasos) {
        TCategoriaTrack c;
        c.Asigna(k.campo, k.valor, false);
        DString t;
        c.A_String(t, false);
        EXPECT_EQ(std::string(t.c_str()), k.texto < 0 ? SinValor() : Menu(k.texto)) << k.campo << " " << k.valor;
    }
    // A field outside the categories leaves the text alone.
    TCategoriaTrack otro;
    otro.Asigna(300, 1, false);
    // The text is filled beforehand to show that an unknown field leaves it untouched and does not
    // clear it.
    DString t("keep");
    otro.A_String(t, false);
    EXPECT_STREQ(t.c_str(), "keep");
    EXPECT_EQ(TCategoriaTrack::Valor_Maximo(300), -1);
    EXPECT_EQ(TCategoriaTrack::Valor_Defecto(300), -1);
    EXPECT_STREQ(TCategoriaTrack::Nombre_Atributo(300), "");
    EXPECT_STREQ(TCategoriaTrack::Nombre_Atributo(kCategoriaDificultad), "dificulty");
}

TEST_F(TrackCategories, ActivityListFollowsTheDisplayOrder) {
    VectorP<TValCampo> lista(30, 10, true);
    TCategoriaTrack::Lista_Valores(kCategoriaActividad, lista);
    // The display order is not the numeric one: 25 follows 3, 24 follows 5 and 26 follows 6.
    const int kPrimeros[] = {1, 2, 3, 25, 4, 5, 24, 6, 26, 7};
    ASSERT_EQ(lista.Count(), 26);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lista[i]->AsDouble(), kPrimeros[i]) << i;
    EXPECT_STREQ(lista[3]->texto.c_str(), "M920");
    // For a field other than the activity the code itself serves as the order.
    EXPECT_EQ(TCategoriaTrack::Orden_Actividad(kCategoriaRating, 4), 4);
}

TEST_F(TrackCategories, FiltersLetMatchingAndUnsetValuesPass) {
    // With the filter at 3, the value 3 and the unset value -1 pass and 2 is stopped. Cyclability
    // 2 passes, since this filter is for the difficulty.
    Config().Filtro_Categoria_Dificultad = 3;
    const struct {
        int campo, valor;
        bool pasa;
    } kCasos[] = {{kCategoriaDificultad, 3, true},
                  {kCategoriaDificultad, -1, true},
                  {kCategoriaDificultad, 2, false},
                  {kCategoriaCiclabilidad, 2, true}};
    for (const auto& k : kCasos) {
        TCategoriaTrack c;
        c.Asigna(k.campo, k.valor, false);
        EXPECT_EQ(c.Pasa_Filtro(), k.pasa) << k.campo << " " << k.valor;
    }
    // At -1 the filter is off, so the value 2 stopped above now passes.
    Config().Filtro_Categoria_Dificultad = -1;
    TCategoriaTrack c;
    c.Asigna(kCategoriaDificultad, 2, false);
    EXPECT_TRUE(c.Pasa_Filtro());

    // The language filter -2 is the current language.
    const int idioma = Config().num_idioma;
    Config().num_idioma = 2;
    Config().Filtro_Categoria_Idioma3 = -2;
    c.Asigna(kCategoriaIdioma, Config().num_idioma, false);
    EXPECT_TRUE(c.Pasa_Filtro());
    c.Asigna(kCategoriaIdioma, Config().num_idioma + 1, false);
    EXPECT_FALSE(c.Pasa_Filtro());
    Config().Filtro_Categoria_Idioma3 = -1;
    Config().num_idioma = idioma;
}

TEST_F(TrackCategories, DefaultsAndActivitySpeeds) {
    // The default activity is taken from the profile setting, which goes back to 0 afterwards.
    Config().ProfileActivity = 7;
    TCategoriaTrack c;
    c.Asigna(kCategoriaActividad, 0, false);
    c.Pon_Defecto();
    EXPECT_EQ(c.valor, 7);
    Config().ProfileActivity = 0;

    // Codes 0 and 27 lie outside the activities 1 to 26 and get 160, the same speed as activity
    // 22.
    const struct {
        int actividad, velocidad;
    } kCasos[] = {{0, 160}, {27, 160}, {1, 20}, {5, 10}, {24, 10}, {22, 160}, {16, 40}, {4, 5}, {26, 5}};
    for (const auto& k : kCasos)
        EXPECT_EQ(Velocidad_Actividad(k.actividad), k.velocidad) << k.actividad;
    EXPECT_TRUE(Actividad_Aerea(16));
    EXPECT_TRUE(Actividad_Aerea(17));
    EXPECT_FALSE(Actividad_Aerea(18));
}

} // namespace
