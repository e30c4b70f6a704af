// The data set's replay clock: the replay speed under pause, fast forward, rewind and the divisor, and
// forgetting a replayed element that was unloaded.
#include <gtest/gtest.h>

#include "model/data_set.h"
#include "model/element_root.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

class TDatosPrueba : public TDatos_Orvandal {
public:
    explicit TDatosPrueba(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return 0; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
};

class TrackReplay : public ::testing::Test {
protected:
    TrackReplay() : antes_(float(Config().Velocidad)) {}
    ~TrackReplay() override { Config().Velocidad = antes_; }

    TElementoRaiz raiz;
    // Takes the address of raiz, so it must be declared after it; being destroyed first, it does
    // not outlive its parent.
    TDatosPrueba datos{&raiz};

private:
    float antes_;
};

TEST_F(TrackReplay, SpeedFollowsTheSettingTheDivisorAndTheWindingFlags) {
    struct Caso {
        float ajuste, divisor;
        bool pausado, avanza, rebobina;
        float velocidad;
    } casos[] = {
        {1.0f, 1.0f, false, false, false, 1.0f},  {2.0f, 1.0f, false, true, false, 40.0f},
        {2.0f, 1.0f, false, false, true, -40.0f}, {2.0f, 4.0f, false, false, false, 0.5f},
        {2.0f, 1.0f, true, true, false, 0.0f},    {3.0f, 1.0f, true, false, true, 0.0f},
    };
    for (const Caso& c : casos) {
        Config().Velocidad = c.ajuste;
        datos.replay.divisor = c.divisor;
        datos.replay.pausado = c.pausado;
        datos.replay.avanza = c.avanza;
        datos.replay.rebobina = c.rebobina;
        // Setting 2 with fast forward gives 40, a factor of 20, and rewind gives the same with the
        // sign turned. A divisor of 4 makes it 2 / 4 = 0.5. Pause wins over both flags and gives
        // 0.
        EXPECT_FLOAT_EQ(datos.VelocidadAnimacion(), c.velocidad) << c.ajuste << " " << c.divisor;
    }
    // 500 ms of timer at speed 2 with fast forward are 20 replayed seconds.
    Config().Velocidad = 2.0f;
    // The last row left pause and rewind set, so the whole state goes back to its defaults.
    datos.replay = {};
    datos.replay.avanza = true;
    EXPECT_FLOAT_EQ(500.0f * datos.VelocidadAnimacion() * 0.001f, 20.0f);
}

TEST_F(TrackReplay, AnUnloadedElementIsNoLongerReplayed) {
    auto* track = new TTrack;
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(track, error));
    datos.replay.elemento = track;
    EXPECT_EQ(datos.GetAnimationTrack(), track);

    // This track was never added to the data set, which is how an unloaded element looks to it.
    // The getter must return null and also clear the stored pointer.
    TTrack suelto;
    datos.replay.elemento = &suelto;
    EXPECT_EQ(datos.GetAnimationTrack(), nullptr);
    EXPECT_EQ(datos.replay.elemento, nullptr);
}

} // namespace
