// Track summaries of folder listings read by the track reader on the job thread: the points and first point of
// real GPX tracks, and a file the reader cannot open left without a summary.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "base/deferred_calls.h"
#include "base/threads_jobs.h"
#include "engine/geodesy/datum_table.h"
#include "model/interfaces/element_types.h"
#include "model/fields/field_values.h"
#include "model/dataset/folder_managers.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/track_summary.h"

namespace {

class TrackListingSummary : public test_support::TempFolderTest {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
    void TearDown() override {
        TThreadColaPost::DeleteGlobals();
        TBasePostExecute::BeatTimer();
    }
};

TEST_F(TrackListingSummary, SummariesOfRealTracksComeFromTheJobThread) {
    // Points counted in the files (grep -o '<trkpt'); gpsbabel -i gpx reads as many.
    const struct {
        const char* carpeta;
        const char* fichero;
        int puntos;
    } casos[] = {{"xml", "dop-test.gpx", 3}, {"exchange", "expertgps.gpx", 64}, {"exchange", "24173415.gpx", 689}};
    for (const auto& c : casos)
        std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/" + c.carpeta + "/" + c.fichero, P(c.fichero));
    test_support::Spit(P("broken.gpx"), "<gpx><trk><trkseg><trkpt lat=\"1\" lon=");
    TManagerFilesMain m(nullptr, OBJ_TRACK);
    m.tipo_nodo = TManagerFiles::kCarpeta;
    m.SetNombre(dir.c_str());
    TVectorElementosGPS v;
    ASSERT_EQ(m.Obten_Hijos(v, true, nullptr), 4);
    for (int i = 0; i < m.NumHijos(); ++i)
        m.Hijo(i)->Carga_Cabecera();
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            TBasePostExecute::BeatTimer();
            for (int k = 0; k < m.NumHijos(); ++k)
                if (m.Hijo(k)->estado_resumen != TManagerFiles::kSinResumen) return false;
            return true;
        },
        std::chrono::seconds(10)));
    for (int k = 0; k < m.NumHijos(); ++k) {
        TManagerFiles* n = m.Hijo(k);
        const std::string nombre = n->texto.c_str();
        SCOPED_TRACE(nombre);
        if (nombre == "broken.gpx") {
            EXPECT_EQ(n->Resumen(), nullptr);
            continue;
        }
        ASSERT_NE(n->Resumen(), nullptr);
        TValCampo valor;
        ASSERT_TRUE(n->Retorna_Val_Campo_Global2(CAMPO_PUNTOS_TRACK, valor, TParamsRetValCampo()));
        for (const auto& c : casos)
            if (nombre == c.fichero) {
                EXPECT_EQ(valor.AsInteger(), c.puntos);
            }
        EXPECT_TRUE(n->CoordPtr(-1)->Rellenado());
    }
}

} // namespace
