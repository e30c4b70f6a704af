// The command states that the loaded data decide: the track log and the live-position toggles are offered
// once a mobile of the fleet is live, the commands over the tracks once the data set holds one, and the
// replay's stop while a replay runs.
#include <gtest/gtest.h>

#include "gps/live/fleet.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_callbacks.h"
#include "viewer_test_mobile.h"

namespace {

struct VisorConFlota {
    VisorConFlota() : datos(&visor) { visor.SetDatos(&datos); }
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

bool Habilitada(TVisor_OrvandalDuvari& visor, int32_t comanda, bool* visto = nullptr) {
    TCommandOrvandaladv r(comanda, "", nullptr);
    int tipo = 0, valor = 0;
    bool visible = false, habilitado = false;
    visor.GetCommandState(r, tipo, valor, visible, habilitado);
    if (visto) *visto = visible;
    return habilitado;
}

TEST(CommandStateFromData, TheTrackLogIsOfferedOnceAMobileIsLive) {
    VisorConFlota v;
    auto* flota = dynamic_cast<TControlFlota*>(&v.datos.Flota());
    ASSERT_NE(flota, nullptr);
    const int32_t kPorFlota[] = {COMANDA_REGISTRO_TRACK, COMANDA_DONDE_ESTOY, COMANDA_ANILLO_FIJO};
    for (int32_t c : kPorFlota)
        EXPECT_FALSE(Habilitada(v.visor, c)) << "command " << c << " without a live position";
    viewer_test::MovilConDosFixes(*flota);
    ASSERT_TRUE(flota->EsActivo());
    for (int32_t c : kPorFlota)
        EXPECT_TRUE(Habilitada(v.visor, c)) << "command " << c << " with a live position";
}

TEST(CommandStateFromData, TheTrackCommandsAreOfferedOnceATrackIsLoaded) {
    VisorConFlota v;
    EXPECT_FALSE(Habilitada(v.visor, COMANDA_CERRAR_TODOS_TRACKS));
    auto* track = new TTrack();
    TPuntVol p;
    p.punto.De_Doubles(7.42, 43.73);
    track->Anyade_Punto(p, -1, false);
    v.datos.Tracks().Anyade(track, -1, true);
    EXPECT_TRUE(Habilitada(v.visor, COMANDA_CERRAR_TODOS_TRACKS));
}

// The replay's stop is offered while a replay runs (a stop that would do nothing is not shown), and answers
// once a track is loaded.
TEST(CommandStateFromData, TheReplaysStopIsShownWhileAReplayRuns) {
    VisorConFlota v;
    bool visible = true;
    EXPECT_FALSE(Habilitada(v.visor, COMANDA_PARAR_REPRODUCCION, &visible));
    EXPECT_FALSE(visible) << "no replay runs";
    auto* track = new TTrack();
    TPuntVol p;
    p.punto.De_Doubles(7.42, 43.73);
    track->Anyade_Punto(p, -1, false);
    v.datos.Tracks().Anyade(track, -1, true);
    EXPECT_TRUE(Habilitada(v.visor, COMANDA_PARAR_REPRODUCCION, &visible));
    EXPECT_FALSE(visible) << "a track, no replay";
    v.datos.replay.elemento = track;
    EXPECT_TRUE(Habilitada(v.visor, COMANDA_PARAR_REPRODUCCION, &visible));
    EXPECT_TRUE(visible) << "the track replayed";
    v.datos.replay.elemento = nullptr;
}

} // namespace
