// Relief layers and the relief set: which layer answers for a place, the finest first, the line of
// sight to the ground, the file kinds a relief reads, and the data set's altitude commands over the
// SRTM window of Monaco.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geodesy/projection.h"
#include "graphics/vector_math.h"
#include "maps/relief.h"
#include "model/dataset/data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/elements/element_root.h"
#include "model/fields/field_values.h"
#include "terrain_fixture.h"
#include "test_support/data_set_double.h"
#include "tracks/tracks.h"

namespace {

using namespace terrain_test;

// A relief whose ground lies at one altitude inside a band of longitudes, with a cell size of its own.
class TRelieveBanda : public TRelieve {
public:
    TRelieveBanda(double oeste, double este, float altura, float celda)
        : oeste_(oeste), este_(este), altura_(altura), celda_(celda) {}
    float AlturaEn(const TPuntoCoord& lugar, float defecto, int, int*) override {
        ++preguntas;
        return Cubre(lugar) ? altura_ : defecto;
    }
    bool TieneDatosEn(const TPuntoCoord& lugar, int, bool) override { return Cubre(lugar); }
    float TamanyoCelda() const override { return celda_; }
    bool TieneModelo() const override { return true; }
    int preguntas = 0;

private:
    bool Cubre(const TPuntoCoord& p) const { return p.Longitud() >= oeste_ && p.Longitud() <= este_; }
    double oeste_, este_;
    float altura_, celda_;
};

TEST(ReliefLayers, WithoutLayersTheDefaultAnswersAndOneLayerAnswersEverywhere) {
    TRelieves set(nullptr);
    EXPECT_FLOAT_EQ(set.AlturaEn(Grados(7.4, 43.7), false, -5.0f), -5.0f);
    EXPECT_FALSE(set.HayAlturaEn(Grados(7.4, 43.7)));
    EXPECT_EQ(set.RelieveEnPunto(Grados(7.4, 43.7), true), -1);
    EXPECT_DOUBLE_EQ(set.CeldaMinima(), -1.0);
    float mn = 1, mx = 2;
    EXPECT_FALSE(set.RangoAlturas(mn, mx, TRectCoord(Grados(7, 43), Grados(8, 44))));

    auto* una = new TRelieveBanda(0, 10, 300.0f, 90.0f);
    ASSERT_TRUE(set.AnyadeRelieve(una, -1));
    EXPECT_FLOAT_EQ(set.AlturaEn(Grados(5, 1), false, -5.0f), 300.0f);
    // Outside itself the only layer is still asked, and answers the default.
    const int antes = una->preguntas;
    EXPECT_FLOAT_EQ(set.AlturaEn(Grados(50, 1), false, -5.0f), -5.0f);
    EXPECT_EQ(una->preguntas, antes + 1);
    EXPECT_TRUE(set.HayAlturaEn(Grados(5, 1)));
    EXPECT_FALSE(set.HayAlturaEn(Grados(50, 1)));
    EXPECT_FALSE(set.AnyadeRelieve(una, -1)); // already there
    TValCampo cuenta;
    ASSERT_TRUE(set.Retorna_Val_Campo_Global2(CAMPO_NUM_RELIEVES, cuenta, TParamsRetValCampo()));
    EXPECT_EQ(cuenta.AsInteger(), 1);
    EXPECT_STREQ(cuenta.texto.c_str(), "1");
}

TEST(ReliefLayers, TheFinerOfTwoLayersAnswersWhateverTheOpeningOrder) {
    for (int orden = 0; orden < 2; ++orden) {
        TRelieves set(nullptr);
        auto* grueso = new TRelieveBanda(0, 10, 100.0f, 900.0f);
        auto* fino = new TRelieveBanda(5, 15, 200.0f, 30.0f);
        ASSERT_TRUE(set.AnyadeRelieve(orden == 0 ? grueso : fino, -1));
        ASSERT_TRUE(set.AnyadeRelieve(orden == 0 ? fino : grueso, 0));
        EXPECT_EQ(set.Relieve(0), fino) << orden;
        EXPECT_FLOAT_EQ(set.AlturaEn(Grados(7, 1), false, -5.0f), 200.0f) << orden;
        EXPECT_FLOAT_EQ(set.AlturaEn(Grados(2, 1), false, -5.0f), 100.0f) << orden;
        EXPECT_FLOAT_EQ(set.AlturaEn(Grados(20, 1), false, -5.0f), -5.0f) << orden;
        EXPECT_DOUBLE_EQ(set.CeldaMinima(), 30.0);
        // Visible layers only, unless any is asked for.
        fino->PonFlag(TElementoGPS::kFlagVisible, false);
        grueso->PonFlag(TElementoGPS::kFlagVisible, true);
        EXPECT_EQ(set.RelieveEnPunto(Grados(7, 1), false), 1);
        EXPECT_EQ(set.RelieveEnPunto(Grados(7, 1), true), 0);
        // Taking a layer out keeps it alive for the caller.
        EXPECT_TRUE(set.Saca_Hijo(fino));
        EXPECT_EQ(set.NumRelieves(), 1);
        delete fino;
    }
}

class LineOfSight : public ::testing::Test {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        ASSERT_TRUE(utm.Crea_Por_Nombre("UTM"));
        const char zona[2] = {32, 'T'};
        utm.SetZona(zona);
    }
    TProyeccion utm;
    TRelieves set{nullptr};
};

TEST_F(LineOfSight, ALineFromHighAboveStartsAtTheCeilingAndMeetsTheGround) {
    auto* suelo = new TRelieveBanda(-180, 180, 100.0f, 0.0f); // a cell size of 0 must not stall the walk
    ASSERT_TRUE(set.AnyadeRelieve(suelo, -1));
    TPuntoCoord lugar;
    const vector3D ojo(500000.0, 4840000.0, 20000.0), abajo(500000.0, 4840000.0, 0.0);
    ASSERT_TRUE(set.CortaTerreno(ojo, abajo, utm, lugar));
    // The walk started at 9500 m: it asked the ground about 9400 times a metre apart, not from 20000 m.
    EXPECT_GT(suelo->preguntas, 9300);
    EXPECT_LT(suelo->preguntas, 9500);
    TPuntoCoord esperado;
    ASSERT_TRUE(utm.Desproyecta(ojo, esperado));
    EXPECT_NEAR(lugar.Longitud(), esperado.Longitud(), 1e-6);
    EXPECT_NEAR(lugar.Latitud(), esperado.Latitud(), 1e-6);
}

TEST_F(LineOfSight, ALineThatNeverComesNearTheGroundGivesUp) {
    ASSERT_TRUE(set.AnyadeRelieve(new TRelieveBanda(-180, 180, 100.0f, 50.0f), -1));
    TPuntoCoord lugar;
    // Level at 1000 m over ground at 100 m, and straight up.
    EXPECT_FALSE(set.CortaTerreno({500000.0, 4840000.0, 1000.0}, {600000.0, 4840000.0, 1000.0}, utm, lugar));
    EXPECT_FALSE(set.CortaTerreno({500000.0, 4840000.0, 1000.0}, {500000.0, 4840000.0, 2000.0}, utm, lugar));
    EXPECT_FALSE(set.CortaTerreno({500000.0, 4840000.0, 1000.0}, {500000.0, 4840000.0, 1000.0}, utm, lugar));
    // Down a slope from 1000 m it meets the ground.
    EXPECT_TRUE(set.CortaTerreno({500000.0, 4840000.0, 1000.0}, {501000.0, 4840000.0, 0.0}, utm, lugar));
}

TEST(ReliefLayers, FileKindsAndTheNameProposedForSaving) {
    TRelieve r;
    DString error;
    EXPECT_FALSE(r.LeeEx(TStringNomFitx("/nowhere/a.3dr"), error, nullptr, false, nullptr));
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_FALSE(r.LeeEx(TStringNomFitx("/nowhere/a.xyz"), error, nullptr, false, nullptr));
    EXPECT_NE(std::string(error.c_str()).find("/nowhere/a.xyz"), std::string::npos);
    EXPECT_TRUE(r.Es_Vacio());

    auto m = Modelo(2, 2, {1, 2, 3, 4}, 7.0, 44.0, 0.5);
    m->SetNombre(TStringNomFitx("/maps/relief.tif"));
    r.PonModelo(std::move(m));
    EXPECT_FALSE(r.Es_Vacio());
    EXPECT_STREQ(r.Get_Nom_Guardar_Como().c_str(), "/maps/relief.HDR");
    r.SetNombre(TStringNomFitx("/maps/relief.qdem"));
    EXPECT_STREQ(r.Get_Nom_Guardar_Como().c_str(), "/maps/relief.qdem");
    EXPECT_FLOAT_EQ(r.AlturaEn(Grados(7.0, 44.0), -5.0f), 1.0f);
    TPuntoCoord p = Grados(7.5, 43.5);
    int nivel = 0;
    ASSERT_TRUE(r.GetAltitude(p, nivel));
    EXPECT_FLOAT_EQ(p.altitude, 4.0f);
    r.Vacia();
    EXPECT_TRUE(r.Es_Vacio());
    EXPECT_FLOAT_EQ(r.AlturaEn(Grados(7.0, 44.0), -5.0f), -5.0f);
}

TEST(ReliefLayers, TheDataSetPutsSrtmHeightsOnATrackAcrossMonaco) {
    TMonaco monaco;
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    auto* relieve = new TRelieve;
    relieve->PonModelo(std::move(monaco.modelo));
    ASSERT_TRUE(datos.Relieves().AnyadeRelieve(relieve, -1));
    auto* track = new TTrack;
    // From the sea west of the port up to the hills north of the town, on grid nodes.
    const int nodos[][2] = {{100, 120}, {90, 100}, {80, 80}, {70, 60}, {60, 40}};
    for (const auto& n : nodos) {
        TPuntVol v;
        v.punto = Grados(7.35 + n[0] / 1200.0, 43.80 - n[1] / 1200.0);
        v.punto.altitude = -9999.0f;
        track->Anyade_Punto(v, -1);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(track, error));
    DString texto;
    EXPECT_TRUE(datos.Alturas_Track_DEM(track, texto, true));
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(track->Punto(i)->punto.altitude, float(monaco.En(nodos[i][0], nodos[i][1])), 0.01) << i;
    int indice = 0;
    EXPECT_EQ(datos.RelieveEnPunto(Grados(7.42, 43.73), true, indice), 0);
    EXPECT_EQ(datos.RelieveEnPunto(Grados(9.0, 43.73), true, indice), -1);
}

} // namespace
