// The file dialog answering the engine's own requests: the viewer's open commands ask it for their kind of
// file, one request at a time; the viewer's open request (answered when the page closes) opens the GPX
// chosen in it, and the element saver's waiting save-as request saves a track under the name typed in it,
// which gpsbabel reads back with its points.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/files/page_file_dialog.h"
#include "dialog_fixture.h"
#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/file_types_table.h"
#include "model/interfaces/shell_services.h"
#include "model/elements/element_saver.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"

namespace {

using namespace dialogtest;

TVisor_OrvandalDuvari* visorActual = nullptr;

// The facade's file requests, as the engine interface answers them: through the chooser bridge.
class ServiciosConSelector : public TServiciosFachada {
public:
    bool PideNombreFichero(int tipo, TStringNomFitx& nombre, int modo, const char* titulo, int& subtipo) override {
        int32_t s = -1;
        const bool ok = ::PideNombreFichero(tipo, nombre, modo, titulo, -1, s);
        subtipo = s;
        return ok;
    }
};

class FileDialogEngine : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        ASSERT_TRUE(test_support::LoadDatumTable());
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        visor.SetDatos(datos.get());
        visorActual = &visor;
        visor.Callbacks().file_open.Set(
            [](void* a, TOpenFileNameOrvan& r) { return static_cast<TSarvikApp*>(a)->ShowFileOpen(r); }, &App());
        SetElegirFichero([](void* a, TOpenFileNameOrvan& r) { return static_cast<TSarvikApp*>(a)->ShowFileOpen(r); },
                         &App());
        // The page's answer reaches the viewer as the engine interface would hand it over.
        SetEndFileOpen([](TSarvikApp&, int a, const char* f, int t) { visorActual->Respuesta_Fichero(a, f, t); });
        SetServiciosFachada(&servicios);
    }
    void TearDown() override {
        SetServiciosFachada(nullptr);
        SetElegirFichero(nullptr, nullptr);
        SetEndFileOpen(nullptr);
        visorActual = nullptr;
        Dialogs::TearDown();
    }
    // Moves the open dialog to a folder as if typed in its folder box.
    static void VeA(TPageFileOpen* p, const std::string& folder) {
        p->txtFolder->value = folder.c_str();
        Envia(p, "folderNameChanged");
        ASSERT_EQ(std::string(p->currentFolder.c_str()), folder);
    }
    TVisor_OrvandalDuvari visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
    ServiciosConSelector servicios;
    test_support::TempFolder carpeta;
};

TEST_F(FileDialogEngine, TheGpxChosenForTheViewersOpenRequestIsLoaded) {
    const std::string gpx = carpeta.Path("expertgps.gpx");
    test_support::Spit(gpx,
                       test_support::Slurp(std::string(test_support::TestDataFolder()) + "/exchange/expertgps.gpx"));
    visor.Abre_Dialogo_Fichero("", 0, "Open");
    auto* p = dynamic_cast<TPageFileOpen*>(engine->TopPage());
    ASSERT_NE(p, nullptr);
    VeA(p, carpeta.Root());
    for (int i = 0; i < p->lstElements->items.Count(); ++i)
        if (std::string(p->lstElements->items[i]->label.c_str()) == "expertgps.gpx") p->lstElements->selectedIndex = i;
    Envia(p, "ok");
    EXPECT_TRUE(p->closing);
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return datos->Busca_Por_Fichero(TStringNomFitx(gpx.c_str())) != nullptr && !visor.AbriendoFicheros(); }));
    EXPECT_EQ(visor.PeticionAbrir(), nullptr);
}

// The commands that open a file ask the dialog for their own kind of file, with its types and title.
TEST_F(FileDialogEngine, EachOpenCommandShowsTheDialogForItsKindOfFile) {
    struct Caso {
        int comanda;
        const char* tipo; // a type description the kind's filter holds
    };
    for (const Caso& c : {Caso{554, "Google Earth Files"}, Caso{402, "Waypoints"}}) {
        SCOPED_TRACE(c.comanda);
        TCommandOrvandaladv r(c.comanda);
        visor.Ejecuta_Comanda(r);
        auto* p = dynamic_cast<TPageFileOpen*>(engine->TopPage());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->options.mode, TPageFileOpen::kModoAbrir);
        const std::string filtro = p->options.filter.c_str();
        EXPECT_NE(filtro.find(c.tipo), std::string::npos) << filtro;
        ASSERT_NE(visor.PeticionAbrir(), nullptr);
        Envia(p, "cancel");
        EXPECT_TRUE(p->closing);
        engine->CloseMarkedPages(false);
        EXPECT_EQ(visor.PeticionAbrir(), nullptr) << "the cancelled request still waits";
    }
}

// The open dialog reads the viewer's request until it answers: a second open command meanwhile shows no
// second dialog and leaves the first request in place.
TEST_F(FileDialogEngine, ASecondOpenCommandWhileTheDialogWaitsIsRefused) {
    TCommandOrvandaladv r(554);
    visor.Ejecuta_Comanda(r);
    auto* p = dynamic_cast<TPageFileOpen*>(engine->TopPage());
    ASSERT_NE(p, nullptr);
    const TOpenFileNameOrvan* peticion = visor.PeticionAbrir();
    const int paginas = engine->pages.Count();
    TCommandOrvandaladv otra(554);
    visor.Ejecuta_Comanda(otra);
    EXPECT_EQ(engine->pages.Count(), paginas);
    EXPECT_EQ(visor.PeticionAbrir(), peticion);
    Envia(p, "cancel");
    engine->CloseMarkedPages(false);
    EXPECT_EQ(visor.PeticionAbrir(), nullptr);
}

// With a file name as its text, 554 opens that file without asking.
TEST_F(FileDialogEngine, TheOpenCommandWithAFileNameOpensItAtOnce) {
    const std::string gpx = carpeta.Path("expertgps.gpx");
    test_support::Spit(gpx,
                       test_support::Slurp(std::string(test_support::TestDataFolder()) + "/exchange/expertgps.gpx"));
    const int paginas = engine->pages.Count();
    TCommandOrvandaladv r(554, gpx.c_str());
    visor.Ejecuta_Comanda(r);
    EXPECT_EQ(engine->pages.Count(), paginas) << "no dialog for a named file";
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return datos->Busca_Por_Fichero(TStringNomFitx(gpx.c_str())) != nullptr && !visor.AbriendoFicheros(); }));
}

TEST_F(FileDialogEngine, ATrackSavedAsThroughTheDialogIsReadBackByGpsbabel) {
    std::string salida;
    if (!test_support::RunCommand("gpsbabel -V", salida)) GTEST_SKIP() << "gpsbabel is not installed";
    const std::string origen = carpeta.Path("walk.gpx");
    test_support::Spit(origen,
                       test_support::Slurp(std::string(test_support::TestDataFolder()) + "/exchange/24173415.gpx"));
    DString error;
    TElementoGPS* e = datos->Abre_Fichero_XML(TStringNomFitx(origen.c_str()), error);
    ASSERT_NE(e, nullptr) << error.c_str();
    const std::string destino = carpeta.MakeFolder("saved");
    engine->onLoop = [&] {
        auto* p = dynamic_cast<TPageFileOpen*>(engine->TopPage());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->options.mode, 3);
        VeA(p, destino);
        for (int i = 0; i < p->cbbFileType->list->items.Count(); ++i)
            if (std::string(p->cbbFileType->list->items[i]->label.c_str()).find("GPX") != std::string::npos &&
                TPageFileOpen::Patrones(p->options.filter, i).size() == 1 &&
                std::string(TPageFileOpen::Patrones(p->options.filter, i)[0].c_str()) == "*.gpx") {
                p->cbbFileType->SetSelectedIndex(i);
                break;
            }
        Envia(p, "fileTypeChanged");
        p->txtFile->value = "evening";
        Envia(p, "ok2");
    };
    ASSERT_TRUE(GuardaElementos().Guarda_Como(e, -1));
    engine->onLoop = nullptr;
    const std::string guardado = destino + "/evening.gpx";
    ASSERT_TRUE(test_support::Exists(guardado));
    ASSERT_TRUE(test_support::RunCommand("gpsbabel -i gpx -f '" + guardado + "' -o gpx -F -", salida));
    EXPECT_EQ(test_support::GpxTrackPoints(salida).size(), 689u);
}

} // namespace
