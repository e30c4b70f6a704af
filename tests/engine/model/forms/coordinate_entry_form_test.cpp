// The coordinate entry form: which fields each system lists, how projected values are written, how the
// choices survive a second attachment, and typed UTM points against GeographicLib's GeoConvert.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/geodesy/datum_table.h"
#include "geodesy/coord_text.h"
#include "geodesy/datums.h"
#include "geodesy/rect_coord.h"
#include "model/forms/coordinate_entry_form.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "model/fields/field_lists.h"
#include "model/dataset/geocode_place.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
#include "test_support/fixture_table.h"

namespace {

// The settings the form starts from, put back after each test.
class CoordinateForm : public ::testing::Test {
protected:
    // The four settings are saved before any is changed, since TearDown would otherwise put back
    // the test's own values. Sistema and Precision_Display are only saved here; each test sets
    // Sistema itself before it attaches a point.
    void SetUp() override {
        Carga_Tabla_Datums();
        TConfig& c = Config();
        sistema_ = c.Sistema;
        display_ = c.DatumDisplay;
        formato_ = c.Modo_Grados_Min_Seg;
        precision_ = c.Precision_Display;
        c.DatumDisplay = Indice_Datum_Configurado();
        c.Modo_Grados_Min_Seg = 0;
    }
    // GoogleTest runs this even when a failed ASSERT leaves the test body early, so a changed
    // system, datum, format or precision does not reach the next test. The form writes to these
    // settings as well: choosing a degree format changes Modo_Grados_Min_Seg.
    void TearDown() override {
        TConfig& c = Config();
        c.Sistema = sistema_;
        c.DatumDisplay = display_;
        c.Modo_Grados_Min_Seg = formato_;
        c.Precision_Display = precision_;
    }

    // Keeps the order in which the form lists its fields, so the expected vectors check the
    // sequence and not just which fields are present.
    static std::vector<int> Campos(TCoordsManager& f) {
        TCampos campos;
        f.Obten_Campos_Props(campos);
        std::vector<int> v;
        for (int i = 0; i < campos.Count(); ++i)
            v.push_back(campos.Dato(i).campo);
        return v;
    }
    // A refused read is reported as a failure but does not stop the test; the text left in the
    // fresh value is returned then.
    static std::string Texto(TCoordsManager& f, TEnumCampo campo) {
        TValCampo v;
        EXPECT_TRUE(f.Retorna_Val_Campo_Global2(campo, v, TParamsRetValCampo()));
        return v.texto.c_str();
    }
    // Number and text travel in one value: fields typed as text, such as the zone, pass 0 and the
    // text, while numeric ones leave the text empty. The error message is dropped, so callers
    // learn just whether the edit was accepted.
    static bool Pon(TCoordsManager& f, TEnumCampo campo, double numero, const char* texto = "") {
        TValCampo v(numero, texto, nullptr);
        DString error;
        return f.Modifica_Campo_Global2(campo, v, error);
    }

    int sistema_ = 1, display_ = 0, formato_ = 0, precision_ = 0;
};

TEST_F(CoordinateForm, DegreeSystemListsLatitudeLongitudeAndNoGridFields) {
    Config().Sistema = kSistemaGrados;
    TPuntoCoord p;
    p.De_Doubles(2.17, 41.38);
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    EXPECT_EQ(Campos(*f), (std::vector<int>{2508, 2509, 2504, 2505, 2516}));
    f = TCoordsManager::Muestra(&p, nullptr, true, true);
    // The same point again keeps the earlier flags; another point takes the new ones.
    TPuntoCoord q = p;
    // q has the same coordinates as p but is another object, so it is the object attached that
    // matters, not its position. With the last flag true the list gains 2514 at its end.
    f = TCoordsManager::Muestra(&q, nullptr, true, true);
    EXPECT_EQ(Campos(*f), (std::vector<int>{2508, 2509, 2504, 2505, 2516, 2514}));
    EXPECT_EQ(f->Campo_Global_Editable(CAMPO_COORD_LATITUD), 1);
    // The address is shown but can't be typed; the refusal test further down also checks that an
    // edit to it fails.
    EXPECT_EQ(f->Campo_Global_Editable(CAMPO_COORD_DIRECCION), 0);
}

TEST_F(CoordinateForm, UtmListsGridFieldsAndShowsTypedTextsWhileThePointIsUnset) {
    Config().Sistema = kSistemaUTM;
    TPuntoCoord p; // unset
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    // 2504 and 2505 are in the degree list too; the other four numbers take the place of the
    // degree fields.
    EXPECT_EQ(Campos(*f), (std::vector<int>{2502, 2503, 2504, 2505, 2506, 2507}));
    // An unset point has nothing to project, so the form gives back the raw texts, even "abc",
    // which is no number.
    f->texto_x = "4300";
    f->texto_y = "abc";
    EXPECT_EQ(Texto(*f, CAMPO_COORD_X), "4300");
    EXPECT_EQ(Texto(*f, CAMPO_COORD_Y), "abc");
    EXPECT_EQ(Texto(*f, CAMPO_COORD_ZONA), "");
    TValCampo v;
    f->Retorna_Val_Campo_Global2(CAMPO_COORD_X, v, TParamsRetValCampo());
    // The value is marked as text, so a reader must not take its numeric member for a coordinate.
    EXPECT_EQ(v.tipo, TValCampo::kTexto);
}

TEST_F(CoordinateForm, EastingIsWrittenWithTheDisplayPrecision) {
    Config().Sistema = kSistemaUTM;
    TPuntoCoord p;
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    // The point starts unset and needs zone, northing and easting together; it is expected to be
    // filled only after the third edit.
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_ZONA, 0, "31T"));
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_Y, 4580000.0));
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_X, 430000.4));
    ASSERT_TRUE(p.Rellenado());
    // The typed easting comes back through the point's fixed-point position, within 2 cm.
    TValCampo v;
    // The precision is changed without attaching the point again, so the form has to consult the
    // setting at each read. With 0 decimals 430000.4 is written "430000".
    Config().Precision_Display = 0;
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(CAMPO_COORD_X, v, TParamsRetValCampo()));
    EXPECT_NEAR(v.valor, 430000.4, 0.02);
    EXPECT_STREQ(v.texto.c_str(), "430000");
    Config().Precision_Display = 2;
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(CAMPO_COORD_X, v, TParamsRetValCampo()));
    char esperado[32];
    // The expected text is built from the value read back, not from 430000.4: a round trip that
    // gives 430000.39 must print just that. The prefix check below then ties the text to the typed
    // easting.
    std::snprintf(esperado, sizeof esperado, "%.2f", v.valor);
    EXPECT_STREQ(v.texto.c_str(), esperado);
    EXPECT_EQ(std::string(esperado).rfind("430000.", 0), 0u);
    EXPECT_EQ(Texto(*f, CAMPO_COORD_ZONA), "31T");
}

TEST_F(CoordinateForm, HemisphereSetsTheBandLetter) {
    Config().Sistema = kSistemaUTM;
    TPuntoCoord p;
    // Longitude 3 lies in zone 31, as (3 + 180) / 6 = 30.5 gives 30 whole zones before it, and
    // latitude 45 lies in band T.
    p.De_Doubles(3.0, 45.0);
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    struct Caso {
        int hemisferio;
        char banda;
    } casos[] = {{0, 'G'}, {1, 'T'}};
    for (const Caso& c : casos) {
        // South comes first and turns T into G, the band of 45 degrees south; north then has to
        // bring T back, so the second case depends on the first having changed the letter.
        ASSERT_TRUE(Pon(*f, CAMPO_COORD_HEMISFERIO, c.hemisferio));
        // Two raw bytes, not a string: the first holds the zone as a number (31, not the digits
        // "31") and the second the band letter.
        char zona[2] = {0, 0};
        f->proyeccion.GetZona(zona);
        EXPECT_EQ(zona[1], c.banda) << c.hemisferio;
        EXPECT_EQ(zona[0], 31);
    }
}

TEST_F(CoordinateForm, SecondAttachmentKeepsTheUsersChoicesUntilTheDisplayDatumChanges) {
    Config().Sistema = kSistemaGrados;
    TPuntoCoord p;
    p.De_Doubles(2.17, 41.38);
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_SISTEMA, kSistemaUTM));
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_FORMATO, 2));
    // Picks an index that differs from the configured one, so the edit is a real change: 2 when
    // the configured datum is 1, otherwise 1.
    const int otro_datum = Indice_Datum_Configurado() == 1 ? 2 : 1;
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_DATUM, otro_datum));
    // The format is written through to the settings at once. The system is not: Config().Sistema
    // still says degrees, which the last attachment below relies on.
    EXPECT_EQ(int(Config().Modo_Grados_Min_Seg), 2);

    f = TCoordsManager::Muestra(&p, nullptr, true, false);
    EXPECT_EQ(f->sistema, kSistemaUTM);
    EXPECT_EQ(f->datum_display, otro_datum);
    EXPECT_EQ(f->formato_grados, 2);

    // The form already shows this datum, yet the setting has changed since the last attachment.
    // That is enough for the form to start again from the settings, so the UTM choice gives way to
    // degrees.
    Config().DatumDisplay = otro_datum;
    f = TCoordsManager::Muestra(&p, nullptr, true, false);
    EXPECT_EQ(f->sistema, kSistemaGrados);
    EXPECT_EQ(f->datum_display, otro_datum);
}

TEST_F(CoordinateForm, TypedUtmPointsAgreeWithGeoConvert) {
    // Columns: lon lat zone south(0/1), PROJ easting northing, GeoConvert easting northing
    // (tests/data/projections/make_fixtures.sh).
    Config().Sistema = kSistemaUTM;
    for (const auto& linea : test_support::ReadTable("projections/utm_points.txt")) {
        TPuntoCoord p;
        TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
        char zona[8];
        // Pads to two digits, so zone 5 is typed as "05". No band letter is given; the hemisphere
        // edit that follows settles north or south.
        std::snprintf(zona, sizeof zona, "%02d", int(linea.Number(2)));
        ASSERT_TRUE(Pon(*f, CAMPO_COORD_ZONA, 0, zona));
        // The table's column is 1 for south while the form's value is 1 for north, hence the swap.
        ASSERT_TRUE(Pon(*f, CAMPO_COORD_HEMISFERIO, linea.Number(3) == 0 ? 1 : 0));
        ASSERT_TRUE(Pon(*f, CAMPO_COORD_X, linea.Number(6)));
        ASSERT_TRUE(Pon(*f, CAMPO_COORD_Y, linea.Number(7)));
        ASSERT_TRUE(p.Rellenado()) << linea.text;
        // 2e-6 degrees is about 0.2 m along a meridian. The typed metres are GeoConvert's, columns
        // 6 and 7; the PROJ pair in columns 4 and 5 is not used here.
        EXPECT_NEAR(p.Longitud(), linea.Number(0), 2e-6) << linea.text;
        EXPECT_NEAR(p.Latitud(), linea.Number(1), 2e-6) << linea.text;
    }
}

TEST_F(CoordinateForm, TypedDegreesReachThePointAndBadOnesAreRefused) {
    Config().Sistema = kSistemaGrados;
    TPuntoCoord p;
    p.De_Doubles(2.0, 41.0);
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_LATITUD, 0, "41.5N"));
    ASSERT_TRUE(Pon(*f, CAMPO_COORD_LONGITUD, 0, "-3.25"));
    EXPECT_NEAR(p.Latitud(), 41.5, 1e-6);
    EXPECT_NEAR(p.Longitud(), -3.25, 1e-6);
    // The sign typed as "-3.25" comes back as a hemisphere letter.
    EXPECT_EQ(Texto(*f, CAMPO_COORD_LONGITUD).find('W') != std::string::npos, true);

    // Copied after the accepted edits, so each refusal below is measured against 41.5 and -3.25
    // and not against the starting point.
    const TPuntoCoord antes = p;
    struct Caso {
        TEnumCampo campo;
        double numero;
        const char* texto;
    } malos[] = {
        {CAMPO_COORD_LATITUD, 0, "95N"},   {CAMPO_COORD_LATITUD, NAN, ""},  {CAMPO_COORD_LONGITUD, 1e300, ""},
        {CAMPO_COORD_LONGITUD, 0, "190E"}, {CAMPO_COORD_LATITUD, 0, "abc"}, {CAMPO_COORD_ALTITUD, INFINITY, ""},
        {CAMPO_COORD_DATUM, 100000, ""},   {CAMPO_COORD_SISTEMA, 13, ""},   {CAMPO_COORD_DIRECCION, 0, "x"},
    };
    // Latitude 95 and longitude 190 are past their limits of 90 and 180. NaN, 1e300 and infinity
    // come with an empty text, so the number itself has to be refused. A refused edit must leave
    // the point exactly as it was.
    for (const Caso& c : malos) {
        TValCampo v(c.numero, c.texto, nullptr);
        DString error;
        EXPECT_FALSE(f->Modifica_Campo_Global2(c.campo, v, error)) << c.campo << " " << c.texto;
        EXPECT_TRUE(p == antes) << c.campo << " " << c.texto;
    }
    // A grid value that is not a number is refused too.
    Config().Sistema = kSistemaUTM;
    // A new object, because attaching p a second time could keep the degree system instead of
    // taking the UTM just set.
    TPuntoCoord q = p;
    f = TCoordsManager::Muestra(&q, nullptr, true, false);
    EXPECT_FALSE(Pon(*f, CAMPO_COORD_X, NAN));
    EXPECT_TRUE(q == p);
}

TEST_F(CoordinateForm, ExtentIsTheEditedPoint) {
    Config().Sistema = kSistemaGrados;
    TPuntoCoord p;
    p.De_Doubles(2.0, 41.0);
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    TRectCoord r;
    EXPECT_TRUE(f->Incre_Extremos(r));
    EXPECT_EQ(r.estado, 1);
    EXPECT_FALSE(f->PropsGotoParentOk());
    TElementoRaiz raiz;
    f = TCoordsManager::Muestra(&p, &raiz, true, false);
    EXPECT_TRUE(f->PropsGotoParentOk());
    // The form is not destroyed with this test but raiz is, so the parent is cleared before it
    // would point to a dead object.
    f->SetPadre(nullptr);
}

// A map set whose reverse geocoding answers a named place east of Greenwich and nothing west of it.
class TMapasDireccion : public TCjtoChartsBase {
public:
    using TCjtoChartsBase::TCjtoChartsBase;
    TElementoGPS* Coords_a_Geocode(const TPuntoCoord& lugar) override {
        // Longitude 0 counts as east and gets an answer; a null return means that no address was
        // found.
        if (lugar.Longitud() < 0) return nullptr;
        auto* g = new TGeoCodeBase;
        g->SetNombre(TStringNomFitx("Carrer Major, 1"));
        g->coord = lugar;
        return g;
    }
};

TEST_F(CoordinateForm, AddressComesFromTheRegisteredDataSet) {
    Config().Sistema = kSistemaGrados;
    const TCreadorVecino antes = CreadorVecino(TVecinoDatos::Mapas);
    RegistraCreadorVecino(TVecinoDatos::Mapas, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
        return new TMapasDireccion(padre);
    });
    TPuntoCoord p;
    p.De_Doubles(2.0, 41.0);
    {
        TElementoRaiz raiz;
        TDatosSinVista datos(&raiz);
        // The earlier creator goes back as soon as datos is built, ahead of the ASSERT below, so a
        // failure there can't leave the test's map set registered for other tests.
        RegistraCreadorVecino(TVecinoDatos::Mapas, antes);
        // Building the data set is what makes it the one the form asks; the end of this block
        // destroys it, and GetDatos is null again afterwards.
        ASSERT_EQ(TCoordsManager::GetDatos(), &datos);
        TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
        // At longitude 2 the map set answers, so the address field closes the list; at -2 it
        // returns null, the field is left out and its text reads empty.
        EXPECT_EQ(Campos(*f).back(), 2515);
        EXPECT_EQ(Texto(*f, CAMPO_COORD_DIRECCION), "Carrer Major, 1");
        TPuntoCoord oeste;
        oeste.De_Doubles(-2.0, 41.0);
        f = TCoordsManager::Muestra(&oeste, nullptr, true, false);
        EXPECT_NE(Campos(*f).back(), 2515);
        EXPECT_EQ(Texto(*f, CAMPO_COORD_DIRECCION), "");
    }
    EXPECT_EQ(TCoordsManager::GetDatos(), nullptr);
    // The same eastern point as before, but without a data set there is no map set to ask, so the
    // address field is gone.
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    EXPECT_NE(Campos(*f).back(), 2515);
}

TEST_F(CoordinateForm, ChoiceListsOfferFormatsAndHemispheres) {
    Config().Sistema = kSistemaUTM;
    TPuntoCoord p;
    TCoordsManager* f = TCoordsManager::Muestra(&p, nullptr, true, false);
    VectorP<TValCampo> formatos(4, 4, true);
    ASSERT_TRUE(f->Get_Lista_Campo(nullptr, CAMPO_COORD_FORMATO, formatos));
    ASSERT_EQ(formatos.Count(), 4);
    EXPECT_STREQ(formatos[0]->texto.c_str(), "dd.dddddd");
    EXPECT_STREQ(formatos[3]->texto.c_str(), "gr, France Decimal Degrees");
    VectorP<TValCampo> hemisferios(2, 2, true);
    ASSERT_TRUE(f->Get_Lista_Campo(nullptr, CAMPO_COORD_HEMISFERIO, hemisferios));
    ASSERT_EQ(hemisferios.Count(), 2);
    // Position and value differ: the first entry carries value 1, north, so a chosen row's index
    // must not be used as the hemisphere.
    EXPECT_EQ(hemisferios[0]->valor, 1);
    EXPECT_EQ(std::string(hemisferios[1]->texto.c_str()).rfind("S (", 0), 0u);
    VectorP<TValCampo> nada(2, 2, true);
    // The easting is typed, not chosen, so it has no list and the call says so by returning false.
    EXPECT_FALSE(f->Get_Lista_Campo(nullptr, CAMPO_COORD_X, nada));
}

} // namespace
