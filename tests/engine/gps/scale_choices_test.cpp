// The values a map-scale field offers and their labels, with and without a view, and through the field
// lists of any element once the live position registered them.
#include <gtest/gtest.h>

#include <string>

#include "geodesy/idc_coord.h"
#include "gps/live/scale_choices.h"
#include "model/elements/element.h"
#include "model/interfaces/scale_choices_hook.h"
#include "model/fields/field_values.h"

namespace {

// Entry 0 of a list is the automatic one, so with no current value the fixed scales take indexes 1
// to 23; one extra entry in front moves them to 2 to 24.
constexpr int kFijas = 23;

// The figure before "m/pix" is the scale number divided by 10000: 1200 gives 0.12 and 2000000
// gives 200. The cases cover two decimals up to 1.00, one from 1.2 to 4.0 and none from 5 up.
TEST(ScaleChoices, LabelsShowMetresPerPixelWithTheirDecimals) {
    struct Caso {
        int n;
        const char* prefijo;
    } casos[] = {{10000, "1.00 m/pix   1:10000"},    {40000, "4.0 m/pix   1:40000"}, {1200, "0.12 m/pix   1:1200"},
                 {2000000, "200 m/pix   1:2000000"}, {50000, "5 m/pix   1:50000"},   {12000, "1.2 m/pix   1:12000"}};
    for (const Caso& c : casos) {
        DString t;
        EtiquetaEscala(c.n, t, -1.0f, false, false);
        EXPECT_EQ(std::string(t.c_str()), c.prefijo) << c.n;
    }
    // A reference scale adds its comparison; the map's own scale names itself instead of 1:N.
    DString con, invertido, nativa;
    EtiquetaEscala(10000, con, 2.0f, false, false);
    EtiquetaEscala(10000, invertido, 2.0f, true, false);
    EtiquetaEscala(10000, nativa, 2.0f, false, true);
    // Only the start of the comparison is pinned, up to its opening bracket; the next check just
    // needs the inverted flag to change the text.
    EXPECT_EQ(std::string(con.c_str()).rfind("1.00 m/pix   1:10000 (", 0), 0u);
    EXPECT_NE(std::string(con.c_str()), std::string(invertido.c_str()));
    EXPECT_EQ(std::string(nativa.c_str()).find("1:"), std::string::npos);
}

TEST(ScaleChoices, TheListHoldsAutomaticTheCurrentValueAndTheFixedScales) {
    VectorP<TValCampo> lista(30, 10, true);
    // Starts as the opposite of the expected result, so the check below proves that the call
    // writes it.
    bool anyadido = true;
    ListaValoresEscala(nullptr, lista, anyadido, 0.0f, false);
    ASSERT_EQ(lista.Count(), 1 + kFijas);
    EXPECT_FALSE(anyadido);
    EXPECT_EQ(lista[0]->valor, 0.0);
    EXPECT_FLOAT_EQ(float(lista[1]->valor), 200.0f);
    EXPECT_EQ(std::string(lista[1]->texto.c_str()), "200 m/pix   1:2000000");
    EXPECT_EQ(std::string(lista[11]->texto.c_str()), "2.5 m/pix   1:25000");
    EXPECT_EQ(std::string(lista[12]->texto.c_str()), "3.0 m/pix   1:30000");
    EXPECT_FLOAT_EQ(float(lista[kFijas]->valor), 0.1f);

    // The same list goes in again: 25 entries instead of 49 show that it is refilled, not appended
    // to. The current 2.5 comes at index 1 even though the fixed scales already hold 2.5.
    ListaValoresEscala(nullptr, lista, anyadido, 2.5f, false);
    ASSERT_EQ(lista.Count(), 2 + kFijas);
    EXPECT_TRUE(anyadido);
    EXPECT_EQ(std::string(lista[1]->texto.c_str()), "2.5 m/pix   1:25000");
    EXPECT_FLOAT_EQ(float(lista[1]->valor), 2.5f);
}

TEST(ScaleChoices, AViewAddsItsMapsOwnScale) {
    IDCcoord dc;
    dc.SetScale(0.5f); // pixels per metre: 2 m per pixel
    VectorP<TValCampo> lista(30, 10, true);
    bool anyadido = false;
    ListaValoresEscala(&dc, lista, anyadido, 0.0f, false);
    ASSERT_EQ(lista.Count(), 2 + kFijas);
    EXPECT_FLOAT_EQ(float(lista[1]->valor), 2.0f);
    EXPECT_EQ(std::string(lista[1]->texto.c_str()).find("1:"), std::string::npos);
}

TEST(ScaleChoices, ScaleFieldsOfferTheListThroughTheHook) {
    // The hook outlives this test, so the previous one is kept here and put back by the last line.
    const TListaValoresEscala antes = GetListaValoresEscala();
    SetListaValoresEscala(&ListaValoresEscala);
    // Any element: a scale field it does not know starts from 0, the automatic entry.
    TElementoGPS e(OBJ_SINGLETON, nullptr);
    // Takes the first field id whose magnitude is a map scale, so the test depends on no
    // particular field.
    int campo = -1;
    for (int c = 0; c < 4000 && campo < 0; ++c)
        if (e.Magnitud_Campo(TEnumCampo(c)) == MAG_ESCALA_MAPA) campo = c;
    ASSERT_GE(campo, 0);
    VectorP<TValCampo> lista(30, 10, true);
    EXPECT_TRUE(e.Get_Lista_Campo(nullptr, TEnumCampo(campo), lista));
    EXPECT_GE(lista.Count(), 1 + kFijas);
    // With no hook set, the same field has no list to offer and the call answers false.
    SetListaValoresEscala(nullptr);
    VectorP<TValCampo> vacia(30, 10, true);
    EXPECT_FALSE(e.Get_Lista_Campo(nullptr, TEnumCampo(campo), vacia));
    SetListaValoresEscala(antes);
}

} // namespace
