// Quitting through the quit question and the save-files page: the question, its no and yes, the list of
// modified files with their check boxes, saving the ticked ones (read back by gpsbabel) each in its own format
// with a notice of what was written, the follow-up
// commands of the modes, cancel, a failed save, objects that went away while the list was shown, objects
// that began to need a save after it was shown, and a page file without the check box to clone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/elements/check_box.h"
#include "app/uiengine/element_base/box.h"
#include "dialog_fixture.h"
#include "geodesy/datums.h"
#include "model/elements/element_root.h"
#include "test_support/data_set_double.h"
#include "test_support/datum_table.h"
#include "test_support/gpsbabel_output.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using namespace dialogtest;

const std::string kExchange = std::string(ORVAN_TEST_DATA) + "/exchange/";

class QuitFlow : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        ASSERT_TRUE(test_support::LoadDatumTable());
        R().datos = &datos;
    }
    // A copy of a corpus file opened in the data set and marked modified.
    TElementoGPS* Modificado(const char* muestra, const char* nombre) {
        const std::string ruta = carpeta.Path(nombre);
        test_support::Spit(ruta, test_support::Slurp(kExchange + muestra));
        DString error;
        TElementoGPS* e = datos.Abre_Fichero_XML(TStringNomFitx(ruta.c_str()), error);
        EXPECT_NE(e, nullptr) << error.c_str();
        if (e) e->PonFlag(TElementoGPS::kFlagModificado, true);
        return e;
    }
    TPageMessageBox* Pregunta() { return dynamic_cast<TPageMessageBox*>(engine->TopPage()); }
    TPageInputSaveFiles* Guardar() { return dynamic_cast<TPageInputSaveFiles*>(engine->TopPage()); }
    TPDAUIEngineElementCheckBox* Casilla(TPageInputSaveFiles* p, int i) {
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(p->boxOptions);
        return box && i < box->GetChildCount() ? dynamic_cast<TPDAUIEngineElementCheckBox*>(box->ChildAt(i)) : nullptr;
    }

    test_support::TempFolder carpeta;
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
};

TEST_F(QuitFlow, QuitAsksOnceAndNoClosesTheQuestion) {
    App().ExecuteCommandById(506);
    TPageMessageBox* q = Pregunta();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, TPageMessageBox::kSalir);
    App().ExecuteCommandById(506);
    EXPECT_EQ(engine->pages.Count(), 2) << "a second quit request opened another page";
    Envia(q, "no");
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
    EXPECT_EQ(App().ran, (std::vector<int>{506, 506}));
}

TEST_F(QuitFlow, YesSavesTheTickedFilesOnlyAndQuits) {
    TElementoGPS* track = Modificado("24173415.gpx", "track.gpx");
    TElementoGPS* ruta = Modificado("24173415.gpx", "second.gpx");
    ASSERT_TRUE(track && ruta);
    const std::string rutaAntes = test_support::Slurp(carpeta.Path("second.gpx"));
    App().ExecuteCommandById(506);
    Envia(Pregunta(), "yes");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mode, TPageInputSaveFiles::kGuardarYSalir);
    ASSERT_EQ(g->objects.size(), 2u);
    ASSERT_NE(Casilla(g, 0), nullptr);
    ASSERT_NE(Casilla(g, 1), nullptr);
    EXPECT_TRUE(Casilla(g, 0)->checked);
    EXPECT_TRUE(Casilla(g, 1)->checked);
    EXPECT_TRUE(g->btnCancel->visible);
    // The user unticks the second file: only the first is saved.
    Casilla(g, 1)->checked = 0;
    test_support::Spit(carpeta.Path("track.gpx"), "");
    Envia(g, "yes");
    EXPECT_EQ(App().ran, (std::vector<int>{506, 675}));
    EXPECT_FALSE(track->Modificado());
    EXPECT_TRUE(ruta->Modificado());
    EXPECT_EQ(test_support::Slurp(carpeta.Path("second.gpx")), rutaAntes);
    Tick();
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1) << "the question did not close after the save page";
    std::string out;
    if (!test_support::RunCommand("gpsbabel -i gpx -f " + carpeta.Path("track.gpx") + " -o gpx -F - 2>/dev/null", out))
        GTEST_SKIP() << "gpsbabel is not installed";
    const auto puntos = test_support::GpxTrackPoints(out);
    const auto originales = test_support::GpxTrackPoints(test_support::Slurp(kExchange + "24173415.gpx"));
    ASSERT_EQ(puntos.size(), originales.size());
    for (size_t i = 0; i < puntos.size(); i += 50) {
        EXPECT_NEAR(puntos[i].lat, originales[i].lat, 1e-6) << i;
        EXPECT_NEAR(puntos[i].lon, originales[i].lon, 1e-6) << i;
    }
}

TEST_F(QuitFlow, NothingModifiedQuitsAtOnce) {
    App().ExecuteCommandById(506);
    Envia(Pregunta(), "yes");
    EXPECT_EQ(App().ran, (std::vector<int>{506, 675}));
    Tick();
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(QuitFlow, CancelReturnsToTheQuestionWhichClosesWithoutQuitting) {
    Modificado("24173415.gpx", "second.gpx");
    App().ExecuteCommandById(506);
    TPageMessageBox* q = Pregunta();
    Envia(q, "yes");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    Envia(g, "cancel");
    Tick();
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
    EXPECT_EQ(App().ran, std::vector<int>{506});
}

TEST_F(QuitFlow, TheCommandsOpenTheirModes) {
    Modificado("24173415.gpx", "second.gpx");
    App().ExecuteCommandById(502, nullptr, -1.0, "saveAndClose");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mode, TPageInputSaveFiles::kGuardarYCerrar);
    EXPECT_FALSE(g->btnCancel->visible);
    Envia(g, "no");
    EXPECT_EQ(App().ran, (std::vector<int>{502, 2613}));
    EXPECT_EQ(g->result, 1);
    Tick();
    App().ExecuteCommandById(503);
    g = Guardar();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mode, TPageInputSaveFiles::kGuardarYCerrar);
    Envia(g, "cancel");
    Tick();
    App().ExecuteCommandById(502, nullptr, -1.0, "x");
    g = Guardar();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mode, TPageInputSaveFiles::kSoloGuardar);
}

TEST_F(QuitFlow, SavingTellsWhichFilesItWroteEachInItsOwnFormat) {
    // A GPX file that was opened and a new waypoint list under its default name.
    TElementoGPS* track = Modificado("24173415.gpx", "track.gpx");
    ASSERT_NE(track, nullptr);
    auto* lista = new TBalizas;
    auto* b = new TBaliza;
    b->punto.De_Doubles(7.42, 43.73);
    lista->Inserta(b, -1, false);
    lista->SetNombre(TStringNomFitx(carpeta.Path("Waypoints1.wpt").c_str()));
    lista->PonFlag(TElementoGPS::kFlagNuevo, true);
    lista->PonFlag(TElementoGPS::kFlagModificado, true);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
    test_support::Spit(carpeta.Path("track.gpx"), "");

    App().ExecuteCommandById(502, nullptr, -1.0, "");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->objects.size(), 2u);
    Envia(g, "yes");
    EXPECT_FALSE(g->saveFailed);
    EXPECT_FALSE(track->Modificado());
    EXPECT_FALSE(lista->Modificado());
    // Each file keeps its own format, under its own name, and nothing is written beside it.
    EXPECT_NE(test_support::Slurp(carpeta.Path("track.gpx")).find("<gpx"), std::string::npos);
    const std::string wpt = test_support::Slurp(carpeta.Path("Waypoints1.wpt"));
    EXPECT_FALSE(wpt.empty());
    EXPECT_EQ(wpt.find("<gpx"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(carpeta.Path("Waypoints1.gpx")));
    EXPECT_FALSE(std::filesystem::exists(carpeta.Path("track.wpt")));
    // The user is told what was written, with folders and extensions.
    Tick();
    auto* aviso = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(aviso, nullptr) << "the save said nothing";
    const std::string texto = aviso->message.c_str() ? aviso->message.c_str() : "";
    EXPECT_NE(texto.find(carpeta.Path("track.gpx")), std::string::npos) << texto;
    EXPECT_NE(texto.find(carpeta.Path("Waypoints1.wpt")), std::string::npos) << texto;
    EXPECT_EQ(g->written, carpeta.Path("Waypoints1.wpt") + ", " + carpeta.Path("track.gpx"));
}

TEST_F(QuitFlow, UnderKeyboardNavigationTheFirstCheckBoxHasTheFocus) {
    Modificado("24173415.gpx", "track.gpx");
    Modificado("24173415.gpx", "second.gpx");
    App().ExecuteCommandById(502, nullptr, -1.0, "x");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->focused, nullptr) << "without keyboard navigation nothing takes the focus";
    g->SetAttribute("focusToFirstVisibleElementOnLoad", "true");
    Envia(g, "load");
    ASSERT_EQ(g->objects.size(), 2u);
    ASSERT_NE(Casilla(g, 0), nullptr);
    EXPECT_EQ(g->focused, Casilla(g, 0));
}

TEST_F(QuitFlow, AFailedSaveKeepsThePageOpenAndRunsNothing) {
    TElementoGPS* track = Modificado("24173415.gpx", "track.gpx");
    ASSERT_NE(track, nullptr);
    App().ExecuteCommandById(502, nullptr, -1.0, "saveAndQuit");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    // The file's folder is gone: the save fails.
    std::filesystem::remove_all(carpeta.Root());
    Envia(g, "yes");
    EXPECT_TRUE(g->saveFailed);
    EXPECT_EQ(App().ran, std::vector<int>{502});
    Tick();
    EXPECT_EQ(Guardar(), g);
    // "no" still quits as asked.
    Envia(g, "no");
    EXPECT_EQ(App().ran, (std::vector<int>{502, 675}));
}

TEST_F(QuitFlow, AnObjectThatWentAwayIsNotSaved) {
    Modificado("24173415.gpx", "second.gpx");
    TElementoGPS* track = Modificado("24173415.gpx", "track.gpx");
    App().ExecuteCommandById(502, nullptr, -1.0, "");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->objects.size(), 2u);
    // The track stops needing a save (another path saved it) while the page is shown.
    track->PonFlag(TElementoGPS::kFlagModificado, false);
    const std::string antes = test_support::Slurp(carpeta.Path("track.gpx"));
    Envia(g, "yes");
    EXPECT_EQ(test_support::Slurp(carpeta.Path("track.gpx")), antes);
    EXPECT_EQ(g->result, 1);
}

TEST_F(QuitFlow, AnObjectModifiedAfterTheListWasShownIsListedInsteadOfDropped) {
    TElementoGPS* track = Modificado("24173415.gpx", "track.gpx");
    TElementoGPS* tarde = Modificado("24173415.gpx", "late.gpx");
    ASSERT_TRUE(track && tarde);
    tarde->PonFlag(TElementoGPS::kFlagModificado, false);
    for (const char* respuesta : {"yes", "no"}) {
        SCOPED_TRACE(respuesta);
        App().ran.clear();
        App().ExecuteCommandById(502, nullptr, -1.0, "saveAndQuit");
        TPageInputSaveFiles* g = Guardar();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->objects.size(), 1u);
        // The second file changes while the user reads the list: the answer did not cover it.
        tarde->PonFlag(TElementoGPS::kFlagModificado, true);
        Envia(g, respuesta);
        EXPECT_EQ(App().ran, std::vector<int>{502}) << "quit with a file the user was never asked about";
        EXPECT_EQ(Guardar(), g);
        const size_t esperados = respuesta == std::string("yes") ? 1u : 2u;
        ASSERT_EQ(g->objects.size(), esperados);
        EXPECT_EQ(g->objects.back().elemento, tarde);
        EXPECT_EQ(track->Modificado(), respuesta != std::string("yes"));
        // Answered again over the list that shows everything, the page follows up.
        Envia(g, "no");
        EXPECT_EQ(App().ran, (std::vector<int>{502, 675}));
        Tick();
        Tick();
        track->PonFlag(TElementoGPS::kFlagModificado, true);
        tarde->PonFlag(TElementoGPS::kFlagModificado, false);
    }
}

TEST_F(QuitFlow, WithoutACheckBoxToUntickEveryListedFileIsSaved) {
    TElementoGPS* a = Modificado("24173415.gpx", "a.gpx");
    TElementoGPS* b = Modificado("24173415.gpx", "b.gpx");
    ASSERT_TRUE(a && b);
    App().ExecuteCommandById(502, nullptr, -1.0, "saveAndQuit");
    TPageInputSaveFiles* g = Guardar();
    ASSERT_NE(g, nullptr);
    // A page file without the template: the list is made without check boxes.
    g->chkTemplate = nullptr;
    Envia(g, "load");
    ASSERT_EQ(g->objects.size(), 2u);
    EXPECT_EQ(dynamic_cast<TPDAUIEngineElementBox*>(g->boxOptions)->GetChildCount(), 0);
    Envia(g, "yes");
    EXPECT_FALSE(a->Modificado());
    EXPECT_FALSE(b->Modificado());
    EXPECT_EQ(App().ran, (std::vector<int>{502, 675}));
}

} // namespace
