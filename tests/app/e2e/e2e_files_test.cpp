// The program in process on the demonstration home (data/demo's profile and start workspace: the Monaco
// map, the drive's track and the town's waypoints), driven as a user would: the data tree lists what the
// start loaded with check boxes, the waypoint list opens, and unticking the track, the map or the relief
// hides it (its file stays open, ticking shows it again); the open-file command shows the file dialog on the home's
// data folder, and a GPX copied there and chosen is loaded, listed in the tree and drawn; a tapped text box opens the
// text input page and gets its text back. One child process per case (the engine starts once per process); golden
// frames at 800x480 in tests/data/e2e (ORVAN_REGEN_GOLDEN=1 or ORVAN_UPDATE_GOLDEN=1 writes them).
#include <gtest/gtest.h>

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/files/page_file_dialog.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/pages/pages_registration.h"
#include "base/threads.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "tests/app/application/program_fixture.h"
#include "test_support/build_paths.h"
#include "test_support/golden_image.h"
#include "test_support/sdl_events.h"
#include "test_support/ui_window_engine.h"
#include "e2e_frames.h"
#include "viewer/data_tree.h"
#include "viewer/device_viewer.h"

namespace {

namespace fs = std::filesystem;
using app_test::EnHijo;
using app_test::Espera;
using app_test::Instalacion;

// Generous: the sanitized engine's start on a loaded machine.
constexpr int kArranqueMs = 180000;
constexpr int kPasoMs = 30000;
constexpr int kAncho = 800, kAlto = 480;
// The corpus GPX the user copies into the data folder (tests/data/exchange, licence in its COPYING).
constexpr char kGpx[] = "24173415.gpx";

bool Contiene(const std::string& texto, const std::string& parte) {
    return strcasestr(texto.c_str(), parte.c_str()) != nullptr;
}

// The home as data/demo seeds it, without the live position: these steps need no receiver, and a still map
// keeps the frames reproducible.
void CasaDemo(const Instalacion& inst) {
    const std::string demo = std::string(ORVAN_DATA_DIR) + "/demo/";
    std::string ini = test_support::Slurp(demo + "gps.ini");
    const std::string vivo = "ActivateMovingMap_at_Start=1";
    if (const size_t at = ini.find(vivo); at != std::string::npos)
        ini.replace(at, vivo.size(), "ActivateMovingMap_at_Start=0");
    // The night colours for good: without a receiver the automatic switch follows the wall clock, and the
    // frames would take the day's colours in Monaco's daytime.
    const std::string ventanas = "[Windows]";
    if (const size_t at = ini.find(ventanas); at != std::string::npos)
        ini.insert(at + ventanas.size(), "\nVision_Nocturna__Auto=0\nVision_Nocturna=1");
    inst.Ajustes(ini);
    test_support::Spit(inst.datos + "/start.cjt", test_support::Slurp(demo + "start.cjt"));
    fs::create_directories(fs::path(inst.datos) / "SarvikData" / "Data");
    fs::create_directories(fs::path(inst.datos) / "SarvikData" / "Maps");
    fs::create_directories(fs::path(inst.datos) / "Radars");
}

using e2e::Captura;
using e2e::ZonaExcluida;

// A frame against its golden in tests/data/e2e: each RGB565 field within 2 steps, and at most 0.5 % of the
// pixels beyond that (text antialiasing of the fonts the machine has). fuera: pixels that show what differs
// from run to run (a temporary folder's name), checked by the test as text instead.
void CompruebaFrame(TPDAUIEngine& engine, const Instalacion& inst, const std::string& nombre,
                    const ZonaExcluida* fuera = nullptr) {
    const std::string png = inst.carpeta.Path(nombre + ".png");
    ASSERT_TRUE(engine.SaveScreenshot(png.c_str(), 0));
    Captura captura;
    ASSERT_TRUE(goldenimage::LeePNG(png, captura.w, captura.h, captura.px));
    e2e::Margen margen;
    margen.pasos[0] = margen.pasos[1] = margen.pasos[2] = 2;
    margen.por_mil = 5;
    margen.fuera = fuera;
    margen.log = [&] { return inst.Log(); };
    e2e::CompruebaDorada(nombre, captura, margen);
}

// The program as main() runs it, but with the test on its UI thread: the start behind the splash page runs
// as usual, then the root page is shown without the run loop and the test hands the window its messages.
class ProgramaEnProceso {
public:
    bool Arranca() {
        // The forked child's thread runs the program: it is the UI thread the engine checks for.
        TThreadZVK__SetThisAsMainThread();
        RegisterElementMakers();
        RegisterNavPages();
        RegisterDialogPages();
        app = std::make_unique<TSarvikAppWinCE>();
        if (!app->InitializeApplication()) return false;
        app->engine->runMode = 0;
        app->RunApplication();
        return app->rootPage != nullptr;
    }
    ~ProgramaEnProceso() { app.reset(); }
    TPDAUIEngineWinCE& Motor() { return *static_cast<TPDAUIEngineWinCE*>(app->engine); }
    TVisor_OrvandalDuvari* Visor() { return app->engineInterface.Visor(); }
    TDatos_Orvandal_Duvari* Datos() { return app->engineInterface.Datos(); }
    void Bombea() {
        test_support::PumpWaitingMessages(Motor());
        Motor().CloseMarkedPages(false);
    }
    bool EsperaQue(const std::function<bool()>& hecho, int ms = kPasoMs) {
        return Espera(
            [&] {
                Bombea();
                return hecho();
            },
            ms);
    }
    // A tap (press and release) at a point of the window, handled before this returns.
    void Toca(int x, int y) {
        const uint32_t id = test_support::WindowId(Motor());
        test_support::PushMouseButton(id, true, SDL_BUTTON_LEFT, x, y);
        test_support::PushMouseButton(id, false, SDL_BUTTON_LEFT, x, y);
        for (int i = 0; i < 5; ++i)
            Bombea();
    }
    template <class P> P* Arriba() { return dynamic_cast<P*>(Motor().TopPage()); }
    // The start is over: the start workspace's track and waypoints are loaded and no file is opening.
    bool DatosCargados() {
        TDatos_Orvandal_Duvari* d = Datos();
        TVisor_OrvandalDuvari* v = Visor();
        return d && v && v->EtapaArranque() == 0 && !v->AbriendoFicheros() && d->Tracks().TieneHijos() > 0 &&
               d->Balizas().TieneHijos() > 0;
    }
    // Waits for the end of the start and closes what it left above the root page (a notice), naming it.
    bool Arrancado() {
        if (!EsperaQue([&] { return DatosCargados(); }, kArranqueMs)) return false;
        EsperaQue([] { return false; }, 300);
        for (int i = 0; i < 5 && Motor().TopPage() != app->rootPage; ++i) {
            std::printf("closing a page left by the start: %s\n", Motor().TopPage()->pageName.c_str());
            Motor().TopPage()->Close(0);
            Bombea();
        }
        return Motor().TopPage() == app->rootPage;
    }

    std::unique_ptr<TSarvikAppWinCE> app;
};

void Envia(TPDAUIEngineElementPage* p, const char* nombre, const char* argumento = nullptr) {
    TPDAUIEngineCommand c(p, nombre);
    if (argumento) c.argument = argumento;
    p->OnCommand(c);
}

std::string Filas(TPageArbolDeDatos* p) {
    std::ostringstream s;
    TPDAUIEngineElementListBox* l = p->List();
    for (int i = 0; l && i < l->items.Count(); ++i) {
        TTreeItem* r = p->Row(i);
        s << std::string(size_t(r->level) * 2, ' ') << r->label.c_str() << (r->showCheckBox ? " [box" : " [")
          << (r->checked ? " on]" : "]") << (r->expanded ? " open" : "") << "\n";
    }
    return s.str();
}

int Fila(TPageArbolDeDatos* p, const std::function<bool(TTreeItem*)>& es) {
    TPDAUIEngineElementListBox* l = p->List();
    for (int i = 0; l && i < l->items.Count(); ++i)
        if (es(p->Row(i))) return i;
    return -1;
}

int FilaTexto(TPageArbolDeDatos* p, const std::string& texto) {
    return Fila(p, [&](TTreeItem* r) { return Contiene(r->label.c_str(), texto); });
}

bool EsTrack(TTreeItem* r) {
    return Contiene(r->label.c_str(), "Monaco drive");
}
bool EsListaPois(TTreeItem* r) {
    return Contiene(r->label.c_str(), "monaco_pois");
}
bool EsMapa(TTreeItem* r) {
    return Contiene(r->label.c_str(), "monaco") && !Contiene(r->label.c_str(), "drive") &&
           !Contiene(r->label.c_str(), "pois");
}

// Pixels that differ between two frames.
size_t Diferencia(const Captura& a, const Captura& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i)
        n += a.px[i] != b.px[i];
    return n;
}

Captura Pantalla(TPDAUIEngine& engine, const Instalacion& inst, const char* nombre) {
    Captura c;
    const std::string png = inst.carpeta.Path(std::string(nombre) + ".png");
    EXPECT_TRUE(engine.SaveScreenshot(png.c_str(), 0));
    EXPECT_TRUE(goldenimage::LeePNG(png, c.w, c.h, c.px));
    return c;
}

// Opens the branches of the loaded data, level by level, until a row answers the test. A branch read in the
// background (the track collection, which also lists the track folder) shows its placeholder row until its
// children come; disk folders below the top level stay closed.
int AbreHasta(ProgramaEnProceso& prog, TPageArbolDeDatos* p, const std::function<bool(TTreeItem*)>& es) {
    for (int vuelta = 0; vuelta < 40; ++vuelta) {
        if (const int i = Fila(p, es); i >= 0) return i;
        const int cerrada = Fila(p, [](TTreeItem* r) {
            r->Prepare(false);
            return r->hasChildren && !r->expanded && r->level < 3 &&
                   (r->level == 0 || !r->elemento->CanDoObtenHijos_Adv_Delayed()) && !EsTrack(r) && !EsListaPois(r) &&
                   !EsMapa(r);
        });
        if (cerrada < 0) return -1;
        p->List()->selectedIndex = cerrada;
        Envia(p, "listBoxElementImageSelected");
        prog.EsperaQue([&] {
            return prog.Visor()->CargasPendientes() == 0 &&
                   Fila(p, [](TTreeItem* r) { return dynamic_cast<TElementoGPSLoading*>(r->elemento) != nullptr; }) < 0;
        });
    }
    return -1;
}

TEST(E2eFiles, TheDataTreeListsTheLoadedDataAndUntickingTheTrackHidesItUntilTickedAgain) {
    Instalacion inst;
    CasaDemo(inst);
    EnHijo([&] {
        inst.Usa();
        ProgramaEnProceso prog;
        ASSERT_TRUE(prog.Arranca()) << inst.Log();
        ASSERT_TRUE(prog.Arrancado()) << inst.Log();
        const Captura conTrack = Pantalla(prog.Motor(), inst, "map_with_track");

        // The data tree from the menu's command; a command the starting program did not take (seen once on a
        // loaded CI machine, the page never came in 30 s) is asked again, as a user taps again, and said.
        bool abierto = false;
        for (int vez = 0; vez < 3 && !abierto; ++vez) {
            if (vez > 0) {
                TPDAUIEngineElementPage* arriba = prog.Motor().TopPage();
                std::printf("the data tree did not open (the page on top: %s): asked again\n",
                            arriba != nullptr ? typeid(*arriba).name() : "none");
            }
            prog.app->ExecuteCommand(COMANDA_ARBOL_DATOS, "");
            abierto = prog.EsperaQue([&] { return prog.Arriba<TPageArbolDeDatos>() != nullptr; }, kPasoMs / 3);
        }
        ASSERT_TRUE(abierto) << "the data tree did not open";
        TPageArbolDeDatos* arbol = prog.Arriba<TPageArbolDeDatos>();
        for (auto* es : {&EsTrack, &EsListaPois, &EsMapa})
            AbreHasta(prog, arbol, es);
        const int track = Fila(arbol, &EsTrack);
        const int pois = Fila(arbol, &EsListaPois);
        const int mapa = Fila(arbol, &EsMapa);
        ASSERT_GE(track, 0) << Filas(arbol);
        ASSERT_GE(pois, 0) << Filas(arbol);
        ASSERT_GE(mapa, 0) << Filas(arbol);
        for (int i : {track, pois, mapa}) {
            EXPECT_TRUE(arbol->Row(i)->showCheckBox) << arbol->Row(i)->label.c_str() << "\n" << Filas(arbol);
            EXPECT_TRUE(arbol->Row(i)->checked) << arbol->Row(i)->label.c_str() << "\n" << Filas(arbol);
        }

        // A waypoint file opens expanded (its expanded bit is set as it is made): its waypoints stand one
        // level deeper. A tap on its image closes it, a second opens it again.
        TElementoGPS* lista = arbol->Row(pois)->elemento;
        auto abierta = [&] {
            const int fila = arbol->RowOfElement(lista);
            const int roca = FilaTexto(arbol, "A Roca");
            return fila >= 0 && arbol->Row(fila)->expanded && roca > fila &&
                   arbol->Row(roca)->level == arbol->Row(fila)->level + 1;
        };
        EXPECT_TRUE(abierta()) << Filas(arbol);
        const int abiertas = arbol->List()->items.Count();
        for (bool cerrar : {true, false}) {
            arbol->List()->selectedIndex = arbol->RowOfElement(lista);
            Envia(arbol, "listBoxElementImageSelected");
            prog.Bombea();
            EXPECT_EQ(abierta(), !cerrar) << Filas(arbol);
            if (cerrar) {
                EXPECT_LT(arbol->List()->items.Count(), abiertas) << Filas(arbol);
            }
        }
        EXPECT_EQ(arbol->List()->items.Count(), abiertas) << Filas(arbol);
        ASSERT_NO_FATAL_FAILURE(CompruebaFrame(prog.Motor(), inst, "files_tree"));

        // Unticked, the track is hidden, not closed: its row stays with a clear box, the file stays open
        // and the map no longer draws it.
        ASSERT_GE(Fila(arbol, &EsTrack), 0) << Filas(arbol);
        TElementoGPS* elTrack = arbol->Row(Fila(arbol, &EsTrack))->elemento;
        const int tracksAbiertos = prog.Datos()->Tracks().Count();
        arbol->List()->selectedIndex = arbol->RowOfElement(elTrack);
        Envia(arbol, "listBoxElementCheckedUnchecked");
        prog.Bombea();
        EXPECT_FALSE(elTrack->IsLoadChecked());
        EXPECT_EQ(prog.Datos()->Tracks().Count(), tracksAbiertos) << "unticking closed the track's file";
        const int sinMarca = arbol->RowOfElement(elTrack);
        ASSERT_GE(sinMarca, 0) << "the hidden track has no row to tick it back\n" << Filas(arbol);
        EXPECT_FALSE(arbol->Row(sinMarca)->checked) << Filas(arbol);
        EXPECT_TRUE(arbol->Row(sinMarca)->showCheckBox) << Filas(arbol);
        Envia(arbol, "cancel");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Motor().TopPage() == prog.app->rootPage; }));
        const Captura sinTrack = Pantalla(prog.Motor(), inst, "map_without_track");
        EXPECT_GT(Diferencia(conTrack, sinTrack), 50u) << "the map still shows the track";

        // Ticked again, the same track is shown again and the map draws it as before.
        prog.app->ExecuteCommand(COMANDA_ARBOL_DATOS, "");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Arriba<TPageArbolDeDatos>() != nullptr; }));
        arbol = prog.Arriba<TPageArbolDeDatos>();
        const int oculta = AbreHasta(prog, arbol, &EsTrack);
        ASSERT_GE(oculta, 0) << Filas(arbol);
        EXPECT_EQ(arbol->Row(oculta)->elemento, elTrack) << Filas(arbol);
        EXPECT_FALSE(arbol->Row(oculta)->checked) << Filas(arbol);
        arbol->List()->selectedIndex = oculta;
        Envia(arbol, "listBoxElementCheckedUnchecked");
        prog.Bombea();
        EXPECT_TRUE(elTrack->IsLoadChecked());
        const int conMarca = arbol->RowOfElement(elTrack);
        ASSERT_GE(conMarca, 0) << Filas(arbol);
        EXPECT_TRUE(arbol->Row(conMarca)->checked) << Filas(arbol);
        Envia(arbol, "cancel");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Motor().TopPage() == prog.app->rootPage; }));
        const Captura otraVez = Pantalla(prog.Motor(), inst, "map_with_track_again");
        EXPECT_LT(Diferencia(conTrack, otraVez), Diferencia(conTrack, sinTrack) / 4)
            << "the ticked track is not drawn again";
    });
}

bool EsRelieve(TTreeItem* r) {
    return Contiene(r->label.c_str(), "N43E007");
}

// The loaded map and relief have rows of their own: unticked, each is hidden (its file stays open and its row
// stays, with a clear box) and the map is drawn without it; ticked again, it is drawn as before.
TEST(E2eFiles, TheMapAndTheReliefAreListedAndUntickingHidesThemUntilTickedAgain) {
    Instalacion inst;
    CasaDemo(inst);
    EnHijo([&] {
        inst.Usa();
        ProgramaEnProceso prog;
        ASSERT_TRUE(prog.Arranca()) << inst.Log();
        ASSERT_TRUE(prog.Arrancado()) << inst.Log();
        struct Caso {
            const char* nombre;
            bool (*es)(TTreeItem*);
        };
        for (const Caso& caso : {Caso{"map", &EsMapa}, Caso{"relief", &EsRelieve}}) {
            SCOPED_TRACE(caso.nombre);
            prog.EsperaQue([] { return false; }, 300);
            const Captura antes = Pantalla(prog.Motor(), inst, (std::string(caso.nombre) + "_shown").c_str());
            const int mapas = prog.Datos()->Mapas().NumMapas();
            const int relieves = prog.Datos()->Relieves().NumRelieves();
            TElementoGPS* elemento = nullptr;
            size_t oculto = 0;
            for (bool marcar : {false, true}) {
                prog.app->ExecuteCommand(COMANDA_ARBOL_DATOS, "");
                ASSERT_TRUE(prog.EsperaQue([&] { return prog.Arriba<TPageArbolDeDatos>() != nullptr; }));
                TPageArbolDeDatos* arbol = prog.Arriba<TPageArbolDeDatos>();
                const int fila = AbreHasta(prog, arbol, caso.es);
                ASSERT_GE(fila, 0) << "no row\n" << Filas(arbol);
                if (!elemento) elemento = arbol->Row(fila)->elemento;
                EXPECT_EQ(arbol->Row(fila)->elemento, elemento) << Filas(arbol);
                EXPECT_TRUE(arbol->Row(fila)->showCheckBox) << Filas(arbol);
                EXPECT_EQ(arbol->Row(fila)->checked, !marcar) << Filas(arbol);
                arbol->List()->selectedIndex = fila;
                Envia(arbol, "listBoxElementCheckedUnchecked");
                prog.Bombea();
                EXPECT_EQ(elemento->IsLoadChecked(), marcar);
                const int ahora = arbol->RowOfElement(elemento);
                ASSERT_GE(ahora, 0) << "the row went with the untick\n" << Filas(arbol);
                EXPECT_EQ(arbol->Row(ahora)->checked, marcar) << Filas(arbol);
                EXPECT_EQ(prog.Datos()->Mapas().NumMapas(), mapas) << "a file was closed";
                EXPECT_EQ(prog.Datos()->Relieves().NumRelieves(), relieves) << "a file was closed";
                Envia(arbol, "cancel");
                ASSERT_TRUE(prog.EsperaQue([&] { return prog.Motor().TopPage() == prog.app->rootPage; }));
                prog.EsperaQue([] { return false; }, 300);
                const Captura despues =
                    Pantalla(prog.Motor(), inst, (std::string(caso.nombre) + (marcar ? "_again" : "_hidden")).c_str());
                if (marcar) {
                    EXPECT_LT(Diferencia(antes, despues), oculto / 4) << "not drawn as before";
                } else {
                    oculto = Diferencia(antes, despues);
                    EXPECT_GT(oculto, 1000u) << "the map still draws it";
                }
            }
        }
    });
}

TEST(E2eFiles, TheOpenFileCommandShowsTheDataFolderAndTheChosenGpxIsListedAndDrawn) {
    Instalacion inst;
    CasaDemo(inst);
    EnHijo([&] {
        inst.Usa();
        ProgramaEnProceso prog;
        ASSERT_TRUE(prog.Arranca()) << inst.Log();
        ASSERT_TRUE(prog.Arrancado()) << inst.Log();
        std::string datos = Config().ListEntryText(false).c_str();
        while (datos.size() > 1 && (datos.back() == '/' || datos.back() == '\\'))
            datos.pop_back();
        ASSERT_FALSE(datos.empty());
        fs::create_directories(datos);
        const std::string gpx = datos + "/" + kGpx;
        test_support::Spit(gpx, test_support::Slurp(std::string(ORVAN_TEST_DATA) + "/exchange/" + kGpx));
        const Captura antes = Pantalla(prog.Motor(), inst, "map_before");

        prog.app->ExecuteCommand(COMANDA_ABRIR_FICHERO, "");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Arriba<TPageFileOpen>() != nullptr; })) << inst.Log();
        TPageFileOpen* dialogo = prog.Arriba<TPageFileOpen>();
        std::string carpeta = dialogo->currentFolder.c_str();
        while (carpeta.size() > 1 && (carpeta.back() == '/' || carpeta.back() == '\\'))
            carpeta.pop_back();
        EXPECT_EQ(carpeta, datos);
        int fila = -1;
        for (int i = 0; i < dialogo->lstElements->items.Count(); ++i)
            if (std::string(dialogo->lstElements->items[i]->label.c_str()) == kGpx) fila = i;
        ASSERT_GE(fila, 0) << "the GPX is not listed";
        // The folder box shows the test's own temporary folder, whose name changes with every run (its
        // text is checked above).
        const ZonaExcluida caja_carpeta{28, 26, 800, 56};
        ASSERT_NO_FATAL_FAILURE(CompruebaFrame(prog.Motor(), inst, "files_dialog", &caja_carpeta));

        // A second open request while the dialog waits shows no second dialog.
        prog.app->ExecuteCommand(COMANDA_ABRIR_FICHERO, "");
        prog.Bombea();
        EXPECT_EQ(prog.Arriba<TPageFileOpen>(), dialogo);

        dialogo->lstElements->selectedIndex = fila;
        Envia(dialogo, "ok");
        ASSERT_TRUE(prog.EsperaQue([&] {
            return prog.Motor().TopPage() == prog.app->rootPage &&
                   prog.Datos()->Busca_Por_Fichero(TStringNomFitx(gpx.c_str())) != nullptr &&
                   !prog.Visor()->AbriendoFicheros();
        })) << inst.Log();
        EXPECT_EQ(prog.Visor()->PeticionAbrir(), nullptr);
        // Opened with its area shown: the view moved to it and draws it.
        prog.EsperaQue([] { return false; }, 500);
        const Captura despues = Pantalla(prog.Motor(), inst, "map_after");
        EXPECT_GT(Diferencia(antes, despues), 50u) << "the map did not change";

        prog.app->ExecuteCommand(COMANDA_ARBOL_DATOS, "");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Arriba<TPageArbolDeDatos>() != nullptr; }));
        TPageArbolDeDatos* arbol = prog.Arriba<TPageArbolDeDatos>();
        const int nuevo = AbreHasta(prog, arbol, [](TTreeItem* r) { return Contiene(r->label.c_str(), "24173415"); });
        ASSERT_GE(nuevo, 0) << Filas(arbol);
        EXPECT_TRUE(arbol->Row(nuevo)->checked) << Filas(arbol);
    });
}

TEST(E2eFiles, ATappedTextBoxOpensTheTextInputPageAndItsTextComesBack) {
    Instalacion inst;
    CasaDemo(inst);
    EnHijo([&] {
        inst.Usa();
        ProgramaEnProceso prog;
        ASSERT_TRUE(prog.Arranca()) << inst.Log();
        ASSERT_TRUE(prog.Arrancado()) << inst.Log();
        const std::string viajes = inst.carpeta.MakeFolder("trips");
        prog.app->ExecuteCommand(COMANDA_ABRIR_FICHERO, "");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Arriba<TPageFileOpen>() != nullptr; })) << inst.Log();
        TPageFileOpen* dialogo = prog.Arriba<TPageFileOpen>();
        prog.Motor().Repaint(1);
        TPDAUIEngineElementTextBox* caja = dialogo->txtFolder;
        ASSERT_NE(caja, nullptr);
        const TRectIG r = caja->GetScreenRect();
        ASSERT_GT(r.right, r.left);
        prog.Toca((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Arriba<TPageInputBox>() != nullptr; }))
            << "a tap on the folder box opened no text input page";
        TPageInputBox* entrada = prog.Arriba<TPageInputBox>();
        ASSERT_NE(entrada->txtValue, nullptr);
        EXPECT_STREQ(entrada->txtValue->value.c_str(), caja->value.c_str()) << "the page edits the box's own text";
        // The box's text starts selected: what is typed replaces it.
        for (char c : viajes)
            Envia(entrada, ("key" + std::to_string(int(static_cast<unsigned char>(c)))).c_str());
        Envia(entrada, "ok");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Motor().TopPage() == dialogo; }));
        EXPECT_STREQ(dialogo->txtFolder->value.c_str(), viajes.c_str());
        // The box raised its own command with the new text: the dialog went to that folder.
        EXPECT_STREQ(dialogo->currentFolder.c_str(), viajes.c_str());
        Envia(dialogo, "cancel");
        ASSERT_TRUE(prog.EsperaQue([&] { return prog.Motor().TopPage() == prog.app->rootPage; }));
        EXPECT_EQ(prog.Visor()->PeticionAbrir(), nullptr) << "the cancelled dialog left its request waiting";
    });
}

} // namespace
