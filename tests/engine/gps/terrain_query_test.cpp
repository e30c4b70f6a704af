// The live depth fields' terrain query over the set of loaded maps: a chart map served by a format
// plug-in gives its depth range at a place, the maps in use are asked in order, and the field 385 of a
// mobile off Monaco's harbour shows the shallower value through the query the engine registers.
#include <gtest/gtest.h>

#include <string>

#include "startup/engine_hooks.h"
#include "gps/live/terrain_query.h"
#include "gps/live/terrain_query_maps.h"
#include "live_fixtures.h"
#include "maps/map.h"
#include "maps/map_plugins.h"
#include "maps/map_set.h"
#include "model/fields/field_values.h"
#include "test_support/data_set_double.h"

namespace {

using namespace live_test;

// A map over a rectangle of degrees around Monaco, of a type word, that loads without a file.
class MapaCarta : public TMapa {
public:
    MapaCarta(const char* nombre, int32_t tipo_mapa, double lon0 = 7.40, double lon1 = 7.45) {
        TPuntoCoordE a, b;
        a.kind = b.kind = kTipoGrados;
        a.x = lon0, a.y = 43.72, b.x = lon1, b.y = 43.75;
        Calibra_Rectangulo(a, b, 1000, 1000, nullptr);
        mapa_blanco = 0;
        SetNombre(TStringNomFitx(nombre));
        tipo = tipo_mapa;
    }
    bool Carga_Datos(DString&, bool, TMonitorProc*, const char*) override { return true; }
};

TPuntoCoord Lugar(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

class TerrainQuery : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        DString error;
        ASSERT_GE(TListaMapasPlugIn::Inst().CargaPlugIn(ORVAN_DEPTH_CHART_PLUGIN, error), 0) << error.c_str();
    }
    void TearDown() override { TListaMapasPlugIn::Inst().DescargaTodos(); }
    // Adds a map to the data set's maps in use (last in the order).
    TCjtoCharts& Mapas() { return dynamic_cast<TCjtoCharts&>(datos.Mapas()); }
    void Anyade(MapaCarta* m) {
        DString error;
        ASSERT_TRUE(Mapas().Anyade_Mapa(m, "", 0, 0, error)) << error.c_str();
        Mapas().BajaMapa(m);
    }
    TDatosSinVista datos{nullptr};
};

TEST_F(TerrainQuery, AChartGivesItsDepthAreaOrSoundingAndNothingElse) {
    struct Caso {
        const char* fichero;
        double lon;
        bool responde;
        float somero, profundo;
    };
    const Caso casos[] = {
        {"harbour.nv2", 7.4246, true, 2.5f, 5.0f},   // a depth area: its two limits
        {"harbour.nv2", 7.4300, true, 12.5f, 12.5f}, // a sounding: both
        {"harbour_nodepth.nv2", 7.4246, false, -7.0f, -7.0f},
        {"harbour_unreadable.nv2", 7.4246, false, -7.0f, -7.0f},
        {"harbour.tif", 7.4246, false, -7.0f, -7.0f}, // no plug-in reads it
    };
    for (const Caso& c : casos) {
        float somero = -7.0f, profundo = -7.0f;
        EXPECT_EQ(ProfundidadCarta(TStringNomFitx(c.fichero), Lugar(c.lon, kLat0), somero, profundo), c.responde)
            << c.fichero << " " << c.lon;
        EXPECT_FLOAT_EQ(somero, c.somero) << c.fichero << " " << c.lon;
        EXPECT_FLOAT_EQ(profundo, c.profundo) << c.fichero << " " << c.lon;
    }
    float a = 0.0f, b = 0.0f;
    EXPECT_FALSE(ProfundidadCarta(TStringNomFitx("harbour.nv2"), TPuntoCoord(), a, b)) << "an unset place";
}

TEST_F(TerrainQuery, TheMapsInUseThatCoverThePlaceAndAreChartsAreAskedInOrder) {
    float a = -7.0f, b = -7.0f;
    EXPECT_FALSE(ProfundidadEnMapas(Mapas(), Lugar(kLon0, kLat0), a, b)) << "no maps";

    // A raster map of the same file kind is not a chart; a chart that cannot be read lets the next answer;
    // a chart elsewhere is not asked.
    Anyade(new MapaCarta("raster.nv2", TMapa::kTipoRaster | TMapa::kTipoImagen));
    Anyade(new MapaCarta("west_unreadable.nv2", TMapa::kTipoDirecciones));
    Anyade(new MapaCarta("east.nv2", TMapa::kTipoDirecciones, 7.60, 7.70));
    EXPECT_FALSE(ProfundidadEnMapas(Mapas(), Lugar(kLon0, kLat0), a, b));
    EXPECT_FLOAT_EQ(a, -7.0f);
    Anyade(new MapaCarta("harbour.nv2", TMapa::kTipoDirecciones));
    ASSERT_TRUE(ProfundidadEnMapas(Mapas(), Lugar(kLon0, kLat0), a, b));
    EXPECT_FLOAT_EQ(a, 2.5f);
    EXPECT_FLOAT_EQ(b, 5.0f);
    EXPECT_FALSE(ProfundidadEnMapas(Mapas(), Lugar(7.30, kLat0), a, b)) << "outside every chart";

    EXPECT_TRUE(ConsultaTerrenoMapas(&datos, Lugar(kLon0, kLat0), a, b));
    EXPECT_FALSE(ConsultaTerrenoMapas(nullptr, Lugar(kLon0, kLat0), a, b)) << "a mobile without a data set";
}

TEST_F(TerrainQuery, TheEngineRegistersItAndTheDepthFieldShowsTheShallowerValue) {
    RegistraHooksMotor();
    ASSERT_EQ(ConsultaTerreno(), &ConsultaTerrenoMapas);
    TickFijo tick;
    Ajuste<TintConfig, int> actividad{Config().ProfileActivity, 16};
    Anyade(new MapaCarta("harbour.nv2", TMapa::kTipoDirecciones));
    TDatosMovilMovingMap m(&datos, nullptr);
    m.activo = true;
    m.Anyade(true, FixNorte(0.0, kT0), true);
    m.Anyade(true, FixNorte(1.0, kT0 + 1.0), true);
    m.gps = FixNorte(1.0, kT0 + 1.0);
    TValCampo v;
    ASSERT_TRUE(m.Retorna_Val_Campo_Global2(TEnumCampo(385), v, TParamsRetValCampo(true, false, 0, 1, 0)));
    EXPECT_NEAR(v.valor, 2.5, 1e-6);
    EXPECT_NE(std::string(v.texto.c_str()), "--");
}

} // namespace
