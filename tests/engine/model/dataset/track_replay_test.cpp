// The data set's replay clock: the replay speed under pause, fast forward, rewind and the divisor, and
// forgetting a replayed element that was unloaded.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "test_support/data_set_double.h"
#include "tracks/route.h"

namespace {

// A fleet whose replay mobiles are plain elements; it records what the replay asks of it.
class TFlotaReplay : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    struct TMovil {
        std::unique_ptr<TElementoGPS> elemento = std::make_unique<TElementoGPS>(OBJ_SINGLETON, nullptr);
        TEstadoMovilReplay estado;
    };
    // Looks the mobile up by the element it replays, so an element gets at most one mobile. With
    // crear false an unknown element gives null, which lets a test ask whether the replay has
    // already made one.
    TElementoGPS* MovilReplay(TElementoGPS* e, bool crear) override {
        if (e == nullptr) return nullptr;
        for (auto& m : moviles)
            if (m->estado.elemento == e) return m->elemento.get();
        if (!crear) return nullptr;
        moviles.push_back(std::make_unique<TMovil>());
        moviles.back()->estado.elemento = e;
        return moviles.back()->elemento.get();
    }
    // The reverse lookup, from mobile to state. A mobile that this fleet did not make gives null.
    TEstadoMovilReplay* EstadoReplay(TElementoGPS* movil) override {
        for (auto& m : moviles)
            if (m->elemento.get() == movil) return &m->estado;
        return nullptr;
    }
    void ParaAnimaciones() override { ++paradas; }
    TElementoGPS* MovilActual() const override { return actual; }
    void SetMovilActual(TElementoGPS* movil) override { actual = movil; }
    void IniciaNavegacion(TElementoGPS* e, int) override { navegaciones.push_back(e); }
    void ActualizaReplay(TElementoGPS*, const TPosicionTrack&) override { ++actualizaciones; }
    // Answers true as if the sentence had gone out, and keeps the fix for the test to examine.
    bool EnviaNMEASimulado(const TPosicionTrack& fix) override {
        enviados.push_back(fix);
        return true;
    }

    // Held by pointer so that the addresses returned by EstadoReplay stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<TMovil>> moviles;
    TElementoGPS* actual = nullptr;
    int paradas = 0, actualizaciones = 0;
    // Null entries are kept too, because the order of a stop and a restart is part of what is
    // tested.
    std::vector<TElementoGPS*> navegaciones;
    std::vector<TPosicionTrack> enviados;
};

class TrackReplay : public ::testing::Test {
protected:
    TrackReplay() : antes_(float(Config().Velocidad)), flota_antes_(CreadorVecino(TVecinoDatos::Flota)) {
        // The replacement creator must be registered while the data set is built, as Flota() casts
        // to TFlotaReplay without a check. The previous creator goes back right afterwards, so
        // later data sets in the process are not affected.
        RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
            return new TFlotaReplay(padre, d);
        });
        datos = std::make_unique<TDatosSinVista>(&raiz);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes_);
        Carga_Tabla_Datums();
    }
    ~TrackReplay() override { Config().Velocidad = antes_; }
    TFlotaReplay& Flota() { return static_cast<TFlotaReplay&>(datos->Flota()); }

    // A loaded track or route along the equator: one point every 10 s from t = 1000, 0.001 degree apart.
    template <class T> T* Cargado(int puntos) {
        auto* e = new T;
        for (int i = 0; i < puntos; ++i) {
            TPuntoIntercambio v;
            v.punto.De_Doubles(0.001 * i, 0.0);
            v.tiempo = 1000.0 + 10.0 * i;
            v.altitud = v.punto.altitude = 100.0f + float(i);
            e->AnyadePuntoIntercambio(v);
        }
        DString error;
        EXPECT_TRUE(datos->Anyade_Objeto(e, error));
        return e;
    }
    // One tick of ms for the replay mobile of the element.
    bool Tick(TElementoGPS* e, int ms, TPosicionTrack& fix, bool& actualiza, bool& listo) {
        // Only actualiza is reset here; listo keeps the caller's value, so a test can see whether
        // the tick itself clears it. The mobile is created on the element's first tick.
        actualiza = false;
        return datos->Ev_Timer_Animador(Flota().MovilReplay(e, true), ms, actualiza, fix, listo);
    }

    // Declared before datos, which is built on it, so it is destroyed after it.
    TElementoRaiz raiz;
    std::unique_ptr<TDatosSinVista> datos;

private:
    float antes_;
    TCreadorVecino flota_antes_;
};

TEST_F(TrackReplay, SpeedFollowsTheSettingTheDivisorAndTheWindingFlags) {
    struct Caso {
        float ajuste, divisor;
        bool pausado, avanza, rebobina;
        // Expected value: setting / divisor, times 20 when advancing and -20 when rewinding, and 0
        // whenever paused. For example 2 with avanza gives 40, and 2 with divisor 4 gives 0.5.
        float velocidad;
    } casos[] = {
        {1.0f, 1.0f, false, false, false, 1.0f},  {2.0f, 1.0f, false, true, false, 40.0f},
        {2.0f, 1.0f, false, false, true, -40.0f}, {2.0f, 4.0f, false, false, false, 0.5f},
        {2.0f, 1.0f, true, true, false, 0.0f},    {3.0f, 1.0f, true, false, true, 0.0f},
    };
    for (const Caso& c : casos) {
        Config().Velocidad = c.ajuste;
        datos->replay.divisor = c.divisor;
        datos->replay.pausado = c.pausado;
        datos->replay.avanza = c.avanza;
        datos->replay.rebobina = c.rebobina;
        EXPECT_FLOAT_EQ(datos->VelocidadAnimacion(), c.velocidad) << c.ajuste << " " << c.divisor;
    }
    // 500 ms of timer at speed 2 with fast forward are 20 replayed seconds.
    Config().Velocidad = 2.0f;
    // Clears the pause and rewind flags left by the last case, which would otherwise hold the
    // speed at 0.
    datos->replay = {};
    datos->replay.avanza = true;
    EXPECT_FLOAT_EQ(500.0f * datos->VelocidadAnimacion() * 0.001f, 20.0f);
}

TEST_F(TrackReplay, AnUnloadedElementIsNoLongerReplayed) {
    auto* track = new TTrack;
    DString error;
    ASSERT_TRUE(datos->Anyade_Objeto(track, error));
    datos->replay.elemento = track;
    EXPECT_EQ(datos->GetAnimationTrack(), track);

    // Never added to the data set, so asking for the replayed track must answer null and also
    // clear the stored pointer.
    TTrack suelto;
    datos->replay.elemento = &suelto;
    EXPECT_EQ(datos->GetAnimationTrack(), nullptr);
    EXPECT_EQ(datos->replay.elemento, nullptr);
}

TEST_F(TrackReplay, EachTickAdvancesTheClockAndGivesThePositionBetweenPoints) {
    Config().Velocidad = 2.0f;
    TTrack* track = Cargado<TTrack>(3);
    datos->replay.elemento = track;
    datos->replay.tiempo = 1000.0;
    datos->replay.avanza = true;
    TPosicionTrack fix;
    bool actualiza = false, listo = false;
    // 2.0 with fast forward: 500 ms are 20 replayed seconds.
    datos->replay.tiempo = 985.0;
    EXPECT_TRUE(Tick(track, 500, fix, actualiza, listo));
    // 985 + 20 = 1005, halfway between point 0 at 1000 and point 1 at 1010; hence the longitude
    // 0.0005 and the altitude 100.5 below, with the index naming the earlier point.
    EXPECT_DOUBLE_EQ(datos->replay.tiempo, 1005.0);
    EXPECT_TRUE(listo);
    EXPECT_TRUE(actualiza);
    EXPECT_NEAR(fix.punto.Longitud(), 0.0005, 4e-7);
    EXPECT_NEAR(fix.altitud, 100.5f, 1e-4);
    EXPECT_DOUBLE_EQ(fix.tiempo, 1005.0);
    EXPECT_EQ(fix.indice, 0);
    EXPECT_NEAR(fix.velocidad, 11.12, 0.02); // 0.001 degree of the equator in 10 s
    // The course is in radians clockwise from north: due east is a quarter turn.
    EXPECT_NEAR(fix.rumbo, M_PI / 2, 1e-3);
    EXPECT_EQ(Flota().actualizaciones, 1);

    // Rewinding goes back 20 s; pausing changes nothing at all.
    datos->replay.avanza = false;
    datos->replay.rebobina = true;
    // The tick still returns true before the first point, because the clock moved; only listo
    // tells that there is no position.
    EXPECT_TRUE(Tick(track, 500, fix, actualiza, listo));
    EXPECT_DOUBLE_EQ(datos->replay.tiempo, 985.0);
    EXPECT_FALSE(listo); // before the first point: no position, the fix untouched
    EXPECT_DOUBLE_EQ(fix.tiempo, 1005.0);
    datos->replay.pausado = true;
    TPosicionTrack antes = fix;
    EXPECT_FALSE(Tick(track, 500, fix, actualiza, listo));
    EXPECT_DOUBLE_EQ(datos->replay.tiempo, 985.0);
    EXPECT_FALSE(actualiza);
    EXPECT_EQ(fix.punto, antes.punto);
}

TEST_F(TrackReplay, ARouteStopsAtItsEndAndATrackLoopsToItsStart) {
    Config().Velocidad = 1.0f;
    TRuta* ruta = Cargado<TRuta>(3);
    datos->replay.elemento = ruta;
    datos->replay.tiempo = 1019.5;
    TPosicionTrack fix;
    bool actualiza = false, listo = false;
    EXPECT_TRUE(Tick(ruta, 100, fix, actualiza, listo));
    // 1019.5 + 0.1 = 1019.6, which is 1.96 intervals of 10 s from the start, so 1.96 thousandths
    // of a degree.
    EXPECT_NEAR(fix.punto.Longitud(), 0.00196, 4e-7);
    // One more second passes the last point at 1020: the route's tick returns false and the clock
    // stays at 1020.6 instead of wrapping.
    EXPECT_FALSE(Tick(ruta, 1000, fix, actualiza, listo));
    EXPECT_TRUE(actualiza);
    EXPECT_NEAR(datos->replay.tiempo, 1020.6, 1e-5);

    TTrack* track = Cargado<TTrack>(3);
    datos->replay.elemento = track;
    // The clock carries over from the route: 1020.6 + 1 is past the track's end at 1020, so it
    // returns to the first point's time, 1000.
    EXPECT_TRUE(Tick(track, 1000, fix, actualiza, listo));
    EXPECT_DOUBLE_EQ(datos->replay.tiempo, 1000.0);
    ASSERT_EQ(Flota().navegaciones.size(), 2u);
    // Looping first asks for navigation with null and then with the track, in that order.
    EXPECT_EQ(Flota().navegaciones[0], nullptr);
    EXPECT_EQ(Flota().navegaciones[1], track);

    // A track of two points loops without restarting the navigation.
    TTrack* corto = Cargado<TTrack>(2);
    datos->replay.elemento = corto;
    // Far beyond this track's end at 1010. The clock wraps as before, but the count of navigations
    // stays at the two made by the three-point track.
    datos->replay.tiempo = 2000.0;
    EXPECT_TRUE(Tick(corto, 10, fix, actualiza, listo));
    EXPECT_DOUBLE_EQ(datos->replay.tiempo, 1000.0);
    EXPECT_EQ(Flota().navegaciones.size(), 2u);
}

TEST_F(TrackReplay, EmptyElementsAndMobilesWithoutElementChangeNothing) {
    TPosicionTrack fix;
    // A marker value: a tick without a position must leave the caller's fix as it was.
    fix.tiempo = 77.0;
    bool actualiza = false, listo = true;
    TElementoGPS extranyo(OBJ_SINGLETON, nullptr);
    // The fleet has no state for this mobile, so the tick fails, clears listo, which started true,
    // and asks the fleet once to stop its animations.
    EXPECT_FALSE(datos->Ev_Timer_Animador(&extranyo, 500, actualiza, fix, listo));
    EXPECT_FALSE(listo);
    EXPECT_EQ(Flota().paradas, 1);

    for (bool ruta : {false, true}) {
        TElementoGPS* vacio = ruta ? static_cast<TElementoGPS*>(Cargado<TRuta>(0)) : Cargado<TTrack>(0);
        datos->replay.elemento = vacio;
        datos->replay.tiempo = 50.0;
        // With no points the two kinds differ: the track's tick returns true and the route's
        // false, yet neither gives a position.
        EXPECT_EQ(Tick(vacio, 500, fix, actualiza, listo), !ruta);
        EXPECT_FALSE(listo);
        EXPECT_DOUBLE_EQ(fix.tiempo, 77.0);
    }
    EXPECT_EQ(Flota().actualizaciones, 0);
    EXPECT_TRUE(Flota().navegaciones.empty());
}

TEST_F(TrackReplay, TheSimulatedPortGetsTheFixInsteadOfTheCaller) {
    TConfigPuerto* puerto = Config().GetComPort(0);
    ASSERT_NE(puerto, nullptr);
    const int antes = puerto->puerto;
    puerto->puerto = -104;
    TTrack* track = Cargado<TTrack>(3);
    datos->replay.elemento = track;
    datos->replay.tiempo = 1010.0;
    TPosicionTrack fix;
    bool actualiza = false, listo = false;
    // A tick of 0 ms leaves the clock on point 1. This is an EXPECT so that a failure still
    // reaches the next line, which restores the shared port setting.
    EXPECT_TRUE(Tick(track, 0, fix, actualiza, listo));
    puerto->puerto = antes;
    EXPECT_FALSE(listo);
    EXPECT_FALSE(actualiza);
    ASSERT_EQ(Flota().enviados.size(), 1u);
    const TPosicionTrack& enviado = Flota().enviados[0];
    EXPECT_NEAR(enviado.punto.Longitud(), 0.001, 4e-7);
    EXPECT_GE(enviado.tiempo, 1010.0); // plus the running millisecond
    EXPECT_LT(enviado.tiempo, 1011.0);
}

// What the viewer's replay callback was told.
struct TAvisos {
    std::vector<int> indices;
};

TEST_F(TrackReplay, OtherTrackReplaysReportNewPointsToTheViewer) {
    Config().Velocidad = 1.0f;
    TTrack* propio = Cargado<TTrack>(3);
    TTrack* otro = Cargado<TTrack>(4);
    datos->replay.elemento = propio;
    TElementoGPS* movil = datos->Prepara_Animacion(true);
    ASSERT_NE(movil, nullptr);
    // Looked up with crear false, so the mobiles of both propio and otro must have been made by
    // Prepara_Animacion itself.
    EXPECT_EQ(movil, Flota().MovilReplay(propio, false));
    EXPECT_EQ(Flota().actual, movil);
    EXPECT_NE(Flota().MovilReplay(otro, false), nullptr);
    EXPECT_EQ(datos->Prepara_Animacion(false), movil);

    TAvisos avisos;
    datos->SetCallbackReplay(
        [](void* c, int indice, const TPosicionTrack&, float) { static_cast<TAvisos*>(c)->indices.push_back(indice); },
        &avisos);
    TPosicionTrack fix;
    bool actualiza = false, listo = false;
    // 1001 and 1002 fall after point 0, 1011 and 1012 after point 1, and 1025 after point 2 of
    // otro, whose last point is at 1030.
    for (double t : {1001.0, 1002.0, 1011.0, 1012.0, 1025.0}) {
        datos->replay.tiempo = t;
        // otro goes first because both share one clock: at 1025 propio is past its end at 1020 and
        // loops the clock back to 1000, where otro would no longer reach point 2.
        EXPECT_TRUE(Tick(otro, 0, fix, actualiza, listo));
        EXPECT_TRUE(Tick(propio, 0, fix, actualiza, listo)); // the current mobile reports nothing
    }
    // Point 0 is never reported; the same point at the same speed only once.
    EXPECT_EQ(avisos.indices, (std::vector<int>{1, 2}));
}

} // namespace
