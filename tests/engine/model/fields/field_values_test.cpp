// Field values: display text in the user's units (target distances, speeds, booleans, colours with their
// cached swatch, fixed digits), rounding and folding of values, the base element's own fields, choices
// and choice texts, sorting elements by distance, and the datum choices.
#include "model/fields/field_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "settings/config.h"
#include "test_support/datum_table.h"

namespace {

// An element with a position (or none).
class TPunto : public TElementoGPS {
public:
    // A NaN longitude leaves punto unfilled, so CoordPtr answers null and the element counts as
    // one without a position; tests pass NAN, NAN for that case.
    TPunto(const char* nombre, double lon, double lat, TElementoGPS* padre = nullptr)
        : TElementoGPS(OBJ_BALIZA, padre) {
        SetNombre(nombre);
        if (!std::isnan(lon)) punto.De_Doubles(lon, lat);
    }
    // The time argument is ignored: the element stands still. The pointer leads into the element
    // itself, so it is good only while the element lives.
    const TPuntoCoord* CoordPtr(int64_t) override { return punto.Rellenado() ? &punto : nullptr; }
    TPuntoCoord punto;
};

// The viewer's answers: a fixed centre and course.
class TVisorPrueba : public TVisorRaiz {
public:
    bool GarbageDelete(TElementoGPS*) override { return false; }
    void Destroying(TElementoGPS*) override {}
    void Post_DatosModificados(TElementoGPS*, EFlgaDatosModificados) override {}
    // The centre is copied even when it is unfilled, so the caller must go by the result and not
    // by c.
    bool GetCoordProximityCenter(TPuntoCoord& c) override {
        c = centro;
        return centro.Rellenado();
    }
    // As with the centre, r is written even when the answer is false; con_rumbo decides whether
    // there is a course at all.
    bool GetCurrentBearing(float& r) override {
        r = rumbo;
        return con_rumbo;
    }
    TPuntoCoord centro;
    // In radians, as is the relative bearing worked out from it.
    float rumbo = 0.0f;
    bool con_rumbo = false;
};

// The user's unit of some magnitudes, set for one test and put back.
class UnidadesUsuario {
public:
    // The fixture holds one of these as a member, so the units are saved before a test's body and
    // put back after it, even when an ASSERT leaves the body early.
    UnidadesUsuario() {
        for (auto m : kMagnitudes)
            antes_.push_back(Unidades().Unidad_Por_Defecto(m));
    }
    ~UnidadesUsuario() {
        for (size_t i = 0; i < antes_.size(); ++i)
            Unidades().Cambia_Default_Unit(kMagnitudes[i], antes_[i]);
    }
    // Only these units are put back. A test that changes the default unit of another magnitude
    // must add it here, or the change stays for the tests that follow.
    static constexpr TEnumTipoMagnitudes kMagnitudes[] = {MAG_ANILLO, MAG_DISTANCIA, MAG_VELOCIDAD};

private:
    // Parallel to kMagnitudes: the destructor pairs the two by index, so both must be walked in
    // the same order.
    std::vector<TEnumUnidades> antes_;
};

// Gives the display text of x, which is in metres or metres per second for the distances and
// speeds below; the static call turns it into the user's unit and writes the text into v.
std::string Texto(int campo, double x, TEnumTipoMagnitudes mag, bool con_unidad = false) {
    TValCampo v;
    v.SetDouble(x);
    TElementoGPS::Prepara_String_Campo_S(TEnumCampo(campo), v, TParamsRetValCampo(false, con_unidad, 0, 1, 0), mag);
    return v.texto.c_str();
}

class FieldValues : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DString error;
        // Language 0 gives the English "Yes" and "No" that the boolean checks compare with.
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        ASSERT_TRUE(test_support::LoadDatumTable());
    }
    UnidadesUsuario unidades;
};

TEST_F(FieldValues, TargetDistancesInMetresAndKilometres) {
    Unidades().Cambia_Default_Unit(MAG_ANILLO, UNI_METROS);
    // Metres are cut towards zero, not rounded: 780 gives 700 and -780 gives -700, while 460 keeps
    // its tens. The step to tens starts between 99.0 and 99.6, which gives 90. 1000 is still in
    // metres, 1260 is already in kilometres with one decimal, and 7300 loses the decimal.
    struct Caso {
        double metros;
        const char* texto;
    } const casos[] = {
        {780, "700"},   {460, "460"},   {95.4, "95"}, {1260, "1.3"}, {7300, "7"},
        {1000, "1000"}, {-780, "-700"}, {0, "0"},     {99.6, "90"},  {99.0, "99"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Texto(713, c.metros, MAG_ANILLO), c.texto) << c.metros;
    // The unit in the text is the one the number ended up in, kilometres, although the user's unit
    // is metres.
    EXPECT_EQ(Texto(713, 7300, MAG_ANILLO, true), "7 km");
    // A value that the element already gives in metres is rounded to the hundred, 50 downwards.
    TValCampo v;
    v.SetDouble(780);
    // This unit is the one difference from the 780 of the table, which gave 700.
    v.unidad = UNI_METROS;
    TElementoGPS::Prepara_String_Campo_S(TEnumCampo(713), v, TParamsRetValCampo(false, false, 0, 1, 0), MAG_ANILLO);
    EXPECT_STREQ(v.texto.c_str(), "800");
    // Other distances show four significant digits.
    Unidades().Cambia_Default_Unit(MAG_DISTANCIA, UNI_KM);
    // 12346 m is 12.346 km, shown as 12.35; 123456 m is 123.456 km, shown as 123.5, so the
    // decimals shrink as the whole part grows.
    EXPECT_EQ(Texto(14, 12346, MAG_DISTANCIA), "12.35");
    EXPECT_EQ(Texto(14, 123456, MAG_DISTANCIA), "123.5");
}

TEST_F(FieldValues, SpeedsBooleansAndFixedDigits) {
    Unidades().Cambia_Default_Unit(MAG_VELOCIDAD, UNI_M_S);
    EXPECT_EQ(Texto(21, 12.34, MAG_VELOCIDAD), "12");
    // The expected text follows the decimals that the units table gives for speeds, so a change
    // there does not break the check: with one decimal it is "9.5", with none "10".
    const int d = Unidades().Decimales_Display(MAG_VELOCIDAD);
    char esperado[32];
    std::snprintf(esperado, sizeof esperado, "%.*f", d, 9.5);
    std::string e = esperado;
    if (d == 1 && e.size() > 2 && e.ends_with(".0")) e.resize(e.size() - 2);
    EXPECT_EQ(Texto(21, 9.5, MAG_VELOCIDAD), e);
    EXPECT_EQ(Texto(21, 9.5, MAG_VELOCIDAD, true), e + " " + Unidades().Nombre_Unidad(UNI_M_S));

    // Exactly one half still reads as No; the value has to be above it to read as Yes.
    EXPECT_EQ(Texto(5, 0.5, MAG_BOOLEANO), "No");
    EXPECT_EQ(Texto(5, 0.51, MAG_BOOLEANO), "Yes");
    // Texts, dates and commands keep the element's text.
    TValCampo t;
    t.SetString("12:00");
    // The unit is asked for here, yet none is added to a text.
    TElementoGPS::Prepara_String_Campo_S(TEnumCampo(2), t, TParamsRetValCampo(false, true, 0, 1, 0), MAG_TIEMPO);
    EXPECT_STREQ(t.texto.c_str(), "12:00");
    // Numbers far beyond any display do not break the text.
    EXPECT_FALSE(Texto(21, 1e300, MAG_VELOCIDAD).empty());
    // NaN must not reach the user as the word that printf would write for it.
    EXPECT_EQ(Texto(21, NAN, MAG_VELOCIDAD).find("nan"), std::string::npos);
}

TEST_F(FieldValues, ColourGivesItsRgbTextAndACachedSwatch) {
    TValCampo v;
    // The lowest byte of the colour number is red, so 255 is pure red.
    v.SetDouble(255);
    TElementoGPS::Prepara_String_Campo_S(TEnumCampo(708), v, TParamsRetValCampo(false, false, 0, 1, 0), MAG_COLOR);
    EXPECT_STREQ(v.texto.c_str(), "rgb=255,0,0");
    // The cache name ends in the colour number, so values of equal colour share one bitmap, as the
    // second value below shows.
    TDibIG* muestra = CacheBMP::GetCommonBitmap("CacheBMP_MAGN_color_255");
    ASSERT_NE(muestra, nullptr);
    EXPECT_EQ(v.bitmap, muestra);
    EXPECT_EQ(muestra->Width(), 24);
    EXPECT_EQ(muestra->Height(), 24);
    EXPECT_EQ(muestra->Bits_Per_Pixel(), 24);
    // The last pixel of the 24 by 24 swatch shows that the colour fills it up to its corner.
    EXPECT_EQ(muestra->GetPixel(23, 23), TColorIG(255, 0, 0));
    TValCampo otra;
    otra.SetDouble(255);
    TElementoGPS::Prepara_String_Campo_S(TEnumCampo(708), otra, TParamsRetValCampo(), MAG_COLOR);
    EXPECT_EQ(otra.bitmap, muestra);
}

TEST_F(FieldValues, RoundingStringsAndFolding) {
    // Halves go downwards on both sides of zero, as in ceil(x - 0.5): 2.5 gives 2 and -2.5 gives
    // -3. A number too large for an int stops at INT32_MAX, and NaN gives 0.
    struct Caso {
        double x;
        int entero;
    } const casos[] = {{2.5, 2}, {2.51, 3}, {-2.5, -3}, {-2.49, -2}, {0.0, 0}, {1e20, INT32_MAX}, {NAN, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(TValCampo(c.x, "", nullptr).AsInteger(), c.entero) << c.x;
    // A zero without text gives an empty string, not "0".
    EXPECT_STREQ(TValCampo(0, "", nullptr).AsString().c_str(), "");
    // The expected text comes from DString's own formatting of a double, so the check does not fix
    // the number of digits.
    DString tres;
    tres << 3.5;
    EXPECT_STREQ(TValCampo(3.5, "", nullptr).AsString().c_str(), tres.c_str());
    // A text, when there is one, wins over the number.
    EXPECT_STREQ(TValCampo(3.5, "x", nullptr).AsString().c_str(), "x");

    TValCampo a;
    // An integer value is compared by rounded numbers, so 3.2 agrees with 3. After the 4 has
    // differed, even another 3 is refused: a fold that has failed stays failed.
    a.SetInteger(3);
    TValCampo b(3.2, "", nullptr);
    EXPECT_TRUE(a.Acumula_Comun(b));
    EXPECT_FALSE(a.Acumula_Comun(TValCampo(4, "", nullptr)));
    EXPECT_FALSE(a.Acumula_Comun(TValCampo(3, "", nullptr)));
    TValCampo r;
    r.SetDouble(1.0);
    r.texto = "1 m";
    // Doubles agree within a small tolerance: a difference of 0.0000005 passes and one of 0.1 does
    // not. The text "1 m" does not survive the folds.
    EXPECT_TRUE(r.Acumula_Comun(TValCampo(1.0000005, "", nullptr)));
    EXPECT_FALSE(r.Acumula_Comun(TValCampo(1.1, "", nullptr)));
    EXPECT_STREQ(r.texto.c_str(), "");
    // The address of r serves only as a non-null mark to see it cleared; it is no bitmap and must
    // not be read as one.
    TValCampo i(0, "a", reinterpret_cast<TDibIG*>(&r));
    i.tipo = TValCampo::kTextoBitmap;
    EXPECT_FALSE(i.Acumula_Comun(TValCampo(0, "b", nullptr)));
    EXPECT_EQ(i.bitmap, nullptr);
}

TEST_F(FieldValues, ChoicesAndChoiceTexts) {
    TElementoGPS e(OBJ_BALIZA, nullptr);
    TValCampo v(6, "", nullptr);
    EXPECT_TRUE(e.GetValorStringCampo(TEnumCampo(172), v));
    EXPECT_STREQ(v.texto.c_str(), ">5 m");
    // 7 is not among the choices of this field: the answer is false, but the text still gets the
    // plain number.
    TValCampo w(7, "", nullptr);
    EXPECT_FALSE(e.GetValorStringCampo(TEnumCampo(172), w));
    EXPECT_STREQ(w.texto.c_str(), "7");
    TValCampo z(0, "", nullptr);
    EXPECT_TRUE(e.GetValorStringCampo(TEnumCampo(172), z));
    EXPECT_STREQ(z.texto.c_str(), "<1 m");

    VectorP<TValCampo> lista(10, 10, true);
    EXPECT_TRUE(e.Get_Lista_Campo(nullptr, TEnumCampo(160), lista));
    ASSERT_EQ(lista.Count(), 15);
    // The fifteenth choice has the value 29, so a choice's value is not its position in the list.
    EXPECT_EQ(lista[14]->valor, 29);
    lista.Vacia();
    EXPECT_TRUE(e.Get_Lista_Campo(nullptr, TEnumCampo(709), lista));
    // One entry comes before the predefined colours: 16777215, which is 0xFFFFFF, white.
    ASSERT_EQ(lista.Count(), 1 + TColoresIG::num_colores_predeterminados);
    EXPECT_EQ(lista[0]->valor, 16777215);
    EXPECT_FALSE(e.Get_Lista_Campo(nullptr, TEnumCampo(21), lista));
    // Field 172 turns values into choice texts, as above, and still offers no list to pick from.
    EXPECT_FALSE(e.Hay_Lista_Campo(TEnumCampo(172)));
    EXPECT_TRUE(e.HayPintaPropiedad(TEnumCampo(708)));
    EXPECT_FALSE(e.HayPintaPropiedad(TEnumCampo(21)));
    EXPECT_EQ(e.Campo_Global_Editable(TEnumCampo(2719)), 1);
}

TEST_F(FieldValues, BaseElementAnswersDistanceBearingAndNames) {
    TVisorPrueba visor;
    SetVisorRaiz(&visor);
    TElementoRaiz raiz;
    TPunto p("/data/wpt.txt", 2.0, 41.0, &raiz);
    TValCampo v;
    EXPECT_FALSE(p.Retorna_Val_Campo_Global1(CAMPO_DISTANCIA, v, true, false)); // no centre yet
    // The centre lies 0.01 degrees south of the point; at about 111 km a degree that makes some
    // 1110 m.
    visor.centro.De_Doubles(2.0, 40.99);
    ASSERT_TRUE(p.Retorna_Val_Campo_Global1(CAMPO_DISTANCIA, v, true, false));
    EXPECT_NEAR(v.valor, 1110.0, 5.0);
    const TValCampo copia = p[CAMPO_DISTANCIA];
    EXPECT_NEAR(copia.valor, v.valor, 1e-9);
    ASSERT_TRUE(p.Retorna_Val_Campo_Global1(CAMPO_RUMBO, v, true, false));
    // The point is due north of the centre. The remainder folds a full turn onto zero, so a
    // bearing just below 2 pi passes too.
    EXPECT_NEAR(std::remainder(v.valor, 2 * M_PI), 0.0, 1e-3);
    EXPECT_FALSE(p.Retorna_Val_Campo_Global1(CAMPO_RUMBO_RELATIVO, v, true, false));
    visor.con_rumbo = true;
    visor.rumbo = float(M_PI / 2);
    ASSERT_TRUE(p.Retorna_Val_Campo_Global1(CAMPO_RUMBO_RELATIVO, v, true, false));
    // Course minus bearing: pi/2 - 0 = pi/2. The opposite subtraction would give -pi/2.
    EXPECT_NEAR(v.valor, M_PI / 2, 1e-3);
    ASSERT_TRUE(p.Retorna_Val_Campo_Global1(CAMPO_NOMBRE_CORTO, v, false, false));
    EXPECT_STREQ(v.texto.c_str(), "wpt.txt");
    EXPECT_FALSE(p.Retorna_Val_Campo_Global1(TEnumCampo(21), v, false, false));
    TPunto sin("none", NAN, NAN, &raiz);
    EXPECT_FALSE(sin.Retorna_Val_Campo_Global1(CAMPO_DISTANCIA, v, true, false));
    // The viewer is a local of this test, so it is unset before the elements and the viewer itself
    // are destroyed.
    SetVisorRaiz(nullptr);
}

TEST_F(FieldValues, SortingByDistancePutsElementsWithoutPositionAtTheEnd) {
    // The names are out of step with the distances (d at 0 degrees, b at 0.1, c at 1, a without
    // position), so an order by name cannot pass for one by distance.
    TPunto lejos("c", 2.0, 42.0), cerca("b", 2.0, 41.1), nada("a", NAN, NAN), aqui("d", 2.0, 41.0);
    TPuntoCoord ref;
    ref.De_Doubles(2.0, 41.0);
    TVectorElementosGPS v(10, 10, false);
    for (TElementoGPS* e : {static_cast<TElementoGPS*>(&lejos), static_cast<TElementoGPS*>(&nada),
                            static_cast<TElementoGPS*>(&cerca), static_cast<TElementoGPS*>(&aqui)})
        v.Inserta(e);
    auto nombres = [&] {
        std::string s;
        for (int i = 0; i < v.Count(); ++i)
            s += v[i]->Nombre().c_str();
        return s;
    };
    TElementoGPS::Ordena_Por_Campo(v, CAMPO_DISTANCIA, 1, &ref);
    EXPECT_EQ(nombres(), "dbca");
    // The descending order is the exact reverse: the element without a position counts as the
    // farthest and comes first.
    TElementoGPS::Ordena_Por_Campo(v, CAMPO_DISTANCIA, -1, &ref);
    EXPECT_EQ(nombres(), "acbd");
    // By a text field: the names, capitals ignored in the key, equal keys by name.
    TElementoGPS::Ordena_Por_Campo(v, CAMPO_NOMBRE_FICHERO, 1, nullptr);
    EXPECT_EQ(nombres(), "abcd");
}

TEST_F(FieldValues, DatumChoicesPutTheRecentOnesFirst) {
    TConfigRecent& recientes = Config().Recent_Datums;
    // The recent names are part of the global settings, so they are cleared here and again at the
    // end.
    recientes.Clear();
    VectorP<TValCampo> lista(10, 10, true);
    Rellena_Lista_Datums(lista);
    ASSERT_GT(lista.Count(), 1);
    // Without recent datums there is no separator row, whose value would be -1.
    for (int i = 0; i < lista.Count(); ++i)
        EXPECT_GE(lista[i]->valor, 0) << i;
    for (int i = 1; i < lista.Count(); ++i)
        EXPECT_LE(lista[i - 1]->texto.Strcmp(lista[i]->texto.c_str()), 0);
    const int total = lista.Count();

    // The latest name added comes first, so WGS 84 heads the list. The unknown name is left out.
    recientes.Nuevo_Archivo("No such datum");
    recientes.Nuevo_Archivo("European 1979");
    recientes.Nuevo_Archivo("WGS 84");
    lista.Vacia();
    Rellena_Lista_Datums(lista);
    // Two known recent datums and the separator make the three extra rows; the recent ones also
    // stay in their place in the full list.
    ASSERT_EQ(lista.Count(), total + 3);
    EXPECT_STREQ(lista[0]->texto.c_str(), "WGS 84");
    EXPECT_EQ(lista[0]->valor, DatumIndicePorNombre("WGS 84"));
    EXPECT_STREQ(lista[1]->texto.c_str(), "European 1979");
    EXPECT_EQ(lista[2]->valor, -1);
    EXPECT_STREQ(lista[2]->texto.c_str(), "-----------");
    recientes.Clear();
}

} // namespace
