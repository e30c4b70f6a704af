// A track recorded on one thread while another paints and queries it under read blocks: the readers
// never see a point count, a point or a segment table half updated.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "geodesy/datums.h"
#include "model/elements/element_block.h"
#include "model/fields/field_values.h"
#include "test_support/datum_table.h"
#include "track_point_fixture.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0Threads = 1.6e9;
constexpr double kMetrosGrado = 111319.5;
constexpr int kFixes = 3000;

TEST(TrackRecordingThreads, ReadersSeeWholeAppendsAndWholeSegmentTables) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    TTrack t;
    std::atomic<bool> fin{false};
    std::atomic<int> lecturas{0}, fallos{0};

    std::thread pintor([&] {
        while (!fin.load()) {
            TThreadBlockElem bloqueo(&t, false, "TTrack::Pinta");
            const int n = t.NumPuntos();
            // Every point up to the count is there and in time order, each at its own time.
            for (int i = 1; i < n; i += 97)
                if (!(t.Punto(i)->tiempo > t.Punto(i - 1)->tiempo)) ++fallos;
            int anterior = -1;
            for (int s = 0; s < t.Num_Tramos(); ++s) {
                TTramoTrack* tramo = t.Tramo(s);
                if (tramo == nullptr || tramo->primero <= anterior || tramo->ultimo >= n ||
                    tramo->primero > tramo->ultimo) {
                    ++fallos;
                    continue;
                }
                anterior = tramo->ultimo;
                // The segment as an element: its children and a value read over its range.
                (void)tramo->TieneHijos();
                TValCampo v;
                if (!tramo->Retorna_Val_Campo_Global2(TEnumCampo(112), v, TParamsRetValCampo(true, false, 0, 0, 0)) ||
                    v.AsDouble() < 0.0)
                    ++fallos;
            }
            (void)t.TieneHijos();
            (void)t.Velocidad_Punto(n - 1);
            (void)t.Busca_Tramo(n / 2);
            ++lecturas;
        }
    });

    for (int i = 0; i < kFixes; ++i) {
        TThreadBlockElem bloqueo(&t, true, "TDatosMovilMovingMap::Anyade");
        // A break every 500 fixes starts a new segment; the drawing sees the table rebuilt.
        const double tiempo = kT0Threads + 2.0 * i + 1000.0 * (i / 500);
        ASSERT_GE(t.Anyade_Punto_Temps(tracktest::Punto(5.0 * i / kMetrosGrado, 0.0, 100.0f, tiempo), 900.0), 0);
        if (i % 500 == 1) t.PuntoMod(i)->Crea_Datos_Tramo();
        if (i % 100 == 99) t.Recalculate(true, false, true, nullptr);
    }
    fin = true;
    pintor.join();
    EXPECT_EQ(fallos.load(), 0);
    EXPECT_GT(lecturas.load(), 0);
    EXPECT_EQ(t.NumPuntos(), kFixes);
    EXPECT_GE(t.Num_Tramos(), 5);
}

} // namespace
