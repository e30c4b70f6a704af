// User profiles as the engine's start makes and lists them: the scan of the application-data folder,
// the default profiles made from their activity templates, and the start itself, which keeps the user's
// own profile files. Each case runs in a child process with its own program and data folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "child_process.h"
#include "engine_install.h"
#include "facade/engine_interface.h"
#include "facade/program_log_gps.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "test_support/engine_hooks.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace {

namespace fs = std::filesystem;
using facade_test::EnHijo;
using test_support::Slurp;
using test_support::Spit;

// A program folder that links the build's data files and an empty data root. The shipped profile templates
// are linked only when asked: the other cases write templates of their own.
struct Carpetas {
    explicit Carpetas(bool plantillas_enviadas = false) {
        programa = carpeta.MakeFolder("program");
        datos = carpeta.MakeFolder("home");
        for (const auto& e : fs::directory_iterator(ORVAN_DATA_DIR))
            if (plantillas_enviadas || e.path().filename() != TConfiguracion::kCarpetaPlantillas)
                fs::create_symlink(e.path(), fs::path(programa) / e.path().filename());
    }
    void Usa() const {
        ::setenv("ORVAN_DATA_DIR", programa.c_str(), 1);
        ::setenv("ORVAN_HOME", datos.c_str(), 1);
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/OrvanDuvari").c_str());
        TCarpetasConocidas::Set_this_Path_de_AppData(datos.c_str());
    }
    void Plantilla(int n, const std::string& texto) const {
        fs::create_directories(programa + "/profile_templates");
        const std::string numero = (n < 10 ? "0" : "") + std::to_string(n);
        Spit(programa + "/profile_templates/gps" + numero + ".template", texto);
    }
    std::string Dato(const std::string& nombre) const { return datos + "/" + nombre; }

    test_support::TempFolder carpeta;
    std::string programa, datos;
};

std::string Perfil(const std::string& descripcion, int actividad) {
    std::string s = "[TiempoReal]\r\n";
    if (!descripcion.empty()) s += "ProfileDefinition=" + descripcion + "\r\n";
    if (actividad >= 0) s += "ProfileActivity=" + std::to_string(actividad) + "\r\n";
    return s;
}

TEST(UserProfiles, TheScanListsEachNumberedFileOnceByItsDataFile) {
    Carpetas c;
    Spit(c.Dato("gps03.default"), Perfil("Walking", 4));
    Spit(c.Dato("gps03.ini"), Perfil("My walks", 5));
    Spit(c.Dato("gps07.default"), "");
    Spit(c.Dato("gps100.ini"), Perfil("Hundred", 2));
    // Not profiles: number 0, no number, one digit, too large, another extension.
    for (const char* f : {"gps00.ini", "gpsx.ini", "gps5.ini", "gps1000.ini", "gps04.txt", "other04.ini"})
        Spit(c.Dato(f), Perfil("no", 1));
    EnHijo([&] {
        c.Usa();
        TVisor_OrvandalDuvari visor;
        visor.Recarga_Perfiles();
        const TPerfilesUsuario& p = visor.Perfiles();
        ASSERT_EQ(p.Count(), 3);
        EXPECT_EQ(p[0].Numero(), 3);
        EXPECT_STREQ(p[0].Nombre().c_str(), "My walks");
        EXPECT_EQ(p[0].Actividad(), 5);
        EXPECT_EQ(p[1].Numero(), 7);
        EXPECT_STREQ(p[1].Nombre().c_str(), TPerfilesUsuario::kSinDescripcion);
        EXPECT_EQ(p[1].Actividad(), -1);
        EXPECT_EQ(p[2].Numero(), 100);
        // A rescan starts afresh.
        fs::remove(c.Dato("gps100.ini"));
        visor.Recarga_Perfiles();
        EXPECT_EQ(visor.Perfiles().Count(), 2);
    });
}

TEST(UserProfiles, TemplatesFallBackToTheFamilyThenToTheGeneralOne) {
    Carpetas c;
    c.Plantilla(4, Perfil("General", 4));
    c.Plantilla(5, Perfil("Bike", 5));
    c.Plantilla(17, Perfil("Ski", 17));
    EnHijo([&] {
        c.Usa();
        struct Caso {
            int actividad, plantilla;
        };
        // 5 its own; 24 the bike family; 16 the family of 17; 2 the family of 1, missing: 4; 99: 4.
        for (const Caso& k : {Caso{5, 5}, Caso{24, 5}, Caso{16, 17}, Caso{2, 4}, Caso{99, 4}, Caso{4, 4}})
            EXPECT_EQ(TVisor_Orvandal_Comun::Plantilla_Actividad(k.actividad), k.plantilla) << k.actividad;
    });
}

TEST(UserProfiles, DefaultProfilesAreMadeFromTheirTemplatesAndTheActiveOneStays) {
    Carpetas c;
    c.Plantilla(4, Perfil("General", 4));
    c.Plantilla(5, Perfil("Bike", 5));
    // Profile 2's defaults are the user's already: kept as they are.
    Spit(c.Dato("gps02.default"), Perfil("Mine", 5));
    Spit(c.Dato("gps.ini"), "[TiempoReal]\r\nProfile=2\r\nDefaultProfiles=4,5,1,\r\n");
    EnHijo([&] {
        c.Usa();
        Config().Init();
        TVisor_OrvandalDuvari visor;
        visor.InitDefaultProfiles(false);
        EXPECT_EQ(int(Config().Profile), 2);
        EXPECT_NE(Slurp(c.Dato("gps.ini")).find("Profile=2\r\n"), std::string::npos)
            << "the settings file names the active profile, not the last one made";
        EXPECT_EQ(Slurp(c.Dato("gps01.default")), Perfil("General", 4));
        EXPECT_EQ(Slurp(c.Dato("gps02.default")), Perfil("Mine", 5));
        EXPECT_EQ(Slurp(c.Dato("gps03.default")), Perfil("General", 4)) << "activity 1 has no template";
        // The empty fourth word still names profile 4.
        EXPECT_EQ(Slurp(c.Dato("gps04.default")), Perfil("General", 4));
        for (int k : {1, 3, 4}) {
            const std::string datos = Slurp(c.Dato("gps0" + std::to_string(k) + ".ini"));
            EXPECT_NE(datos.find("ProfileId=" + std::to_string(k)), std::string::npos) << datos;
        }
        ASSERT_EQ(visor.Perfiles().Count(), 4);
        EXPECT_EQ(visor.Perfiles().ObtenHijoSelect(), &visor.Perfiles()[1]);
        TElementoGPS& lista = visor.Perfiles();
        EXPECT_EQ(lista.ObtenHijoSelect(), &visor.Perfiles()[1])
            << "the data tree asks the element for its current child";

        // With reload every listed profile file goes first, then the defaults are made again.
        visor.InitDefaultProfiles(true);
        EXPECT_EQ(Slurp(c.Dato("gps02.default")), Perfil("Bike", 5));
    });
}

// The profiles other than the active one are written without being loaded: the settings in effect are the
// active profile's all along (a setting read while the list is made would otherwise see another profile's), each
// data file is byte for byte what loading the profile and leaving it writes, and the active profile, made last or
// alone, is read again from its new defaults.
TEST(UserProfiles, DefaultProfilesAreWrittenWithoutLoadingThemAndTheActiveOneIsReadFromItsTemplate) {
    struct Caso {
        const char* lista;
        int activo;
    };
    // The active one first, last, alone, and not in the list at all.
    for (const Caso& k : {Caso{"4,5,5", 1}, Caso{"5,5,4", 3}, Caso{"4", 1}, Caso{"5,5", 4}}) {
        SCOPED_TRACE(k.lista);
        Carpetas c;
        c.Plantilla(4, Perfil("General", 4));
        c.Plantilla(5, Perfil("Bike", 5));
        Spit(c.Dato("gps.ini"),
             "[TiempoReal]\r\nProfile=" + std::to_string(k.activo) + "\r\nDefaultProfiles=" + k.lista + "\r\n");
        EnHijo([&] {
            c.Usa();
            TConfig& config = Config();
            config.Init();
            // Read before the list is made, as the start's earlier steps do.
            EXPECT_STREQ(config.ProfileDefinition.d_str().c_str(), "");
            TVisor_OrvandalDuvari visor;
            visor.InitDefaultProfiles(false);
            EXPECT_EQ(config.ProfileLoaded(), k.activo);
            const bool en_lista = k.activo <= int(std::count(k.lista, k.lista + std::strlen(k.lista), ',')) + 1;
            const std::string esperado = !en_lista ? "" : k.lista[2 * (k.activo - 1)] == '4' ? "General" : "Bike";
            EXPECT_STREQ(config.ProfileDefinition.d_str().c_str(), esperado.c_str())
                << "the active profile's settings come from its template once it is made";
            // Profile 9 made the way a profile switch leaves it: loaded, numbered, left.
            config.CreateProfile(5, 9);
            config.Profile = 9;
            config.ProfileId = 9;
            config.Profile = k.activo;
            const std::string cargado = Slurp(c.Dato("gps09.ini"));
            ASSERT_NE(cargado.find("ProfileId=9"), std::string::npos) << cargado;
            for (int n = 1; n <= int(std::count(k.lista, k.lista + std::strlen(k.lista), ',')) + 1; ++n) {
                std::string como_cargado = cargado;
                como_cargado.replace(como_cargado.find("ProfileId=9"), 11, "ProfileId=" + std::to_string(n));
                EXPECT_EQ(Slurp(c.Dato("gps0" + std::to_string(n) + ".ini")), como_cargado) << n;
            }
        });
    }
}

TEST(UserProfiles, TheStartMakesTheDefaultsOnceAndKeepsTheUsersFiles) {
    Carpetas c;
    Spit(c.Dato("gps.ini"), "[General]\r\nUse_Internet_At_Start=0\r\n[TiempoReal]\r\nDefaultProfiles=4,5\r\n");
    Spit(c.Dato("gps01.ini"), "[TiempoReal]\r\nProfileDefinition=Mine\r\nTotal_Odometer_Profile=1234\r\n");
    EnHijo([&] {
        c.Usa();
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        motor->Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, nullptr);
        DString error;
        ASSERT_TRUE(motor->Inicializa(error) && motor->Inicializa2(error)) << error.c_str();
        // The engine's start makes the active profile; the others wait for the map page.
        EXPECT_TRUE(bool(Config().SetDefaultProfiles3));
        ASSERT_EQ(motor->Visor()->Perfiles().Count(), 1);
        EXPECT_STREQ(motor->Visor()->Perfiles()[0].Nombre().c_str(), "Mine");
        EXPECT_FALSE(fs::exists(c.Dato("gps02.ini")));
        motor->InicializaHWSettings();
        const std::string log = Slurp(c.Dato(TRegistraGPS::kFichero));
        EXPECT_NE(log.find("command:167"), std::string::npos);
        EXPECT_NE(log.find("command:168"), std::string::npos);
        // The second start-up stage, which the map page's first frame runs, makes the rest once.
        Config().ExecCommand_at_Start = COMANDA_SIN_THREAD_ARRANQUE; // no start-up thread in this test
        motor->Visor()->Carga_AutoOpen2();
        EXPECT_FALSE(bool(Config().SetDefaultProfiles3));
        ASSERT_EQ(motor->Visor()->Perfiles().Count(), 2);
        EXPECT_STREQ(motor->Visor()->Perfiles()[0].Nombre().c_str(), "Mine");
        EXPECT_NE(Slurp(c.Dato("gps01.ini")).find("Total_Odometer_Profile=1234"), std::string::npos)
            << "the user's profile settings survive the start";
        EXPECT_NE(Slurp(c.Dato("gps02.ini")).find("ProfileId=2"), std::string::npos);
        delete motor;
    });
}

// The profiles a first start makes from the shipped templates: one per activity of the default list, each
// named after its activity in the user's language and carrying that activity; the demonstration's list puts
// the driving profile first, so that its drive routes as a car.
TEST(UserProfiles, TheShippedTemplatesGiveEveryDefaultProfileItsActivityAndName) {
    struct Caso {
        const char* lista; // "DefaultProfiles"; null: the setting's own
        std::vector<int> actividades;
        std::vector<std::string> nombres;
    };
    const std::vector<std::string> usuales = {"Hiking",         "Running", "Road cycling", "Mountain biking", "Car",
                                              "Other activity", "Skiing",  "Truck",        "Flying"};
    std::vector<std::string> demo = usuales;
    demo.erase(demo.begin() + 4);
    demo.insert(demo.begin(), "Car");
    const Caso casos[] = {
        {nullptr, {4, 5, 1, 2, 22, 26, 13, 18, 17}, usuales},
        {"22,4,5,1,2,26,13,18,17", {22, 4, 5, 1, 2, 26, 13, 18, 17}, demo},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.lista ? k.lista : "the default list");
        Carpetas c(true);
        std::string ini = "[General]\r\nnum_idioma=0\r\nUse_Internet_At_Start=0\r\n";
        if (k.lista) ini += std::string("[TiempoReal]\r\nDefaultProfiles=") + k.lista + "\r\n";
        Spit(c.Dato("gps.ini"), ini);
        EnHijo([&] {
            c.Usa();
            auto* motor = new TOrvandalEngineInterface;
            DString error;
            ASSERT_TRUE(facade_test::Arranca(*motor, error)) << error.c_str();
            const TPerfilesUsuario& perfiles = motor->Visor()->Perfiles();
            ASSERT_EQ(perfiles.Count(), 1) << "the engine's start makes the active profile alone";
            EXPECT_EQ(int(Config().ProfileActivity), k.actividades[0]);
            Config().ExecCommand_at_Start = COMANDA_SIN_THREAD_ARRANQUE; // no start-up thread in this test
            motor->Visor()->Carga_AutoOpen2();
            ASSERT_EQ(perfiles.Count(), int(k.actividades.size()));
            for (int i = 0; i < perfiles.Count(); ++i) {
                EXPECT_EQ(perfiles[i].Numero(), i + 1);
                EXPECT_EQ(perfiles[i].Actividad(), k.actividades[size_t(i)]) << "profile " << i + 1;
                EXPECT_EQ(std::string(perfiles[i].Nombre().c_str()), k.nombres[size_t(i)]) << "profile " << i + 1;
            }
            // The active first profile routes with its activity.
            EXPECT_EQ(int(Config().ProfileActivity), k.actividades[0]);
            delete motor;
        });
    }
}

// The program's side of a profile operation: its message boxes (answered as the test says), the commands
// handed to it, the pages it is asked to close and its language-change notices.
struct ProgramaProfiles {
    int respuesta = RESPUESTA_SI;
    std::vector<std::string> cajas;
    std::vector<std::string> comandas;
    std::vector<std::string> paginas;
    int idiomas = 0;
};
int CajaProfiles(void* app, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    auto* p = static_cast<ProgramaProfiles*>(app);
    p->cajas.emplace_back(texto ? texto : "");
    return p->respuesta;
}
void Comanda(void* app, TCommandOrvandaladv& c, bool) {
    static_cast<ProgramaProfiles*>(app)->comandas.push_back(std::to_string(c.comanda) + " " + c.argumento.c_str());
}
void CierraPagina(void* app, int, const char* nombre, TElementoGPS*) {
    static_cast<ProgramaProfiles*>(app)->paginas.emplace_back(nombre ? nombre : "");
}
void Idioma(void* app) {
    ++static_cast<ProgramaProfiles*>(app)->idiomas;
}

// The device viewer with its data set and the program's callbacks.
struct VisorPerfiles {
    VisorPerfiles() : datos(&visor) {
        visor.SetDatos(&datos);
        datos.SetCallbackMessageBox(&CajaProfiles, &programa);
        visor.CallbacksDevice().ejecuta_comanda.Set(&Comanda, &programa);
        visor.Callbacks().close_page.Set(&CierraPagina, &programa);
        visor.Callbacks().language_changed.Set(&Idioma, &programa);
    }
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    ProgramaProfiles programa;
};

TEST(UserProfiles, ANewProfileFromTheTemplateTakesTheNumberAfterTheLast) {
    Carpetas c;
    c.Plantilla(4, Perfil("General", 4));
    for (const char* f : {"gps01.default", "gps02.default", "gps05.default"})
        Spit(c.Dato(f), Perfil("P", 4));
    Spit(c.Dato("gps.ini"), "[TiempoReal]\r\nProfile=1\r\n");
    EnHijo([&] {
        c.Usa();
        Config().Init();
        Config().LoadProfile(1);
        VisorPerfiles v;
        v.visor.Recarga_Perfiles();
        v.visor.Crea_Perfil("0");
        EXPECT_EQ(int(Config().Profile), 6);
        EXPECT_TRUE(fs::exists(c.Dato("gps06.default")));
        ASSERT_EQ(v.visor.Perfiles().Count(), 4);
        EXPECT_EQ(v.visor.Perfiles()[3].Numero(), 6);
        EXPECT_EQ(v.visor.Perfiles()[3].Actividad(), 4);
        ASSERT_EQ(v.programa.comandas.size(), 1u);
        EXPECT_EQ(v.programa.comandas[0], "2359 create_profile_template");
        // A text that is no number creates nothing.
        v.visor.Crea_Perfil("x");
        EXPECT_EQ(v.visor.Perfiles().Count(), 4);
        EXPECT_EQ(int(Config().Profile), 6);
    });
}

TEST(UserProfiles, DeletingTheActiveProfileSwitchesToTheNextOrThePrevious) {
    struct Caso {
        int activo, siguiente;
    };
    for (const Caso& k : {Caso{2, 5}, Caso{5, 2}}) {
        Carpetas c;
        for (const char* f : {"gps01.default", "gps02.default", "gps05.default"})
            Spit(c.Dato(f), Perfil("P", 4));
        Spit(c.Dato("gps.ini"), "[TiempoReal]\r\nProfile=" + std::to_string(k.activo) + "\r\n");
        EnHijo([&] {
            c.Usa();
            Config().Init();
            Config().LoadProfile(k.activo);
            VisorPerfiles v;
            v.visor.Recarga_Perfiles();
            v.visor.Borra_Perfil("", true);
            EXPECT_EQ(v.programa.cajas.size(), 1u) << "asked first";
            EXPECT_EQ(int(Config().Profile), k.siguiente);
            EXPECT_EQ(Config().ProfileLoaded(), k.siguiente) << "the new active profile stays chained";
            const std::string n = "gps0" + std::to_string(k.activo);
            EXPECT_FALSE(fs::exists(c.Dato(n + ".default")));
            EXPECT_FALSE(fs::exists(c.Dato(n + ".ini")));
            EXPECT_EQ(v.visor.Perfiles().Count(), 2);
        });
    }
}

TEST(UserProfiles, DeletingAnotherProfileKeepsTheActiveOneChainedAndTheOnlyOneStays) {
    Carpetas c;
    for (const char* f : {"gps01.default", "gps02.default"})
        Spit(c.Dato(f), Perfil("P", 4));
    Spit(c.Dato("gps.ini"), "[TiempoReal]\r\nProfile=1\r\n");
    EnHijo([&] {
        c.Usa();
        Config().Init();
        Config().LoadProfile(1);
        VisorPerfiles v;
        v.visor.Recarga_Perfiles();
        v.visor.Borra_Perfil("2", false);
        EXPECT_FALSE(fs::exists(c.Dato("gps02.default")));
        EXPECT_EQ(Config().ProfileLoaded(), 1) << "per-profile settings still go to the active profile's file";
        // The only profile left is refused with a message; nothing is deleted.
        v.visor.Borra_Perfil("1", false);
        EXPECT_EQ(v.programa.cajas.size(), 1u);
        EXPECT_TRUE(fs::exists(c.Dato("gps01.default")));
        EXPECT_EQ(int(Config().Profile), 1);
        // Stray arguments are refused.
        v.visor.Borra_Perfil("1x", false);
        EXPECT_TRUE(fs::exists(c.Dato("gps01.default")));
    });
}

TEST(UserProfiles, SelectingAProfileLoadsItAndActsOnTheMode) {
    Carpetas c;
    for (const char* f : {"gps01.default", "gps03.default"})
        Spit(c.Dato(f), Perfil("P", 4));
    Spit(c.Dato("gps.ini"), "[TiempoReal]\r\nProfile=1\r\n");
    EnHijo([&] {
        c.Usa();
        Config().Init();
        VisorPerfiles v;
        v.visor.Recarga_Perfiles();
        TCommandOrvandaladv r(2451, "3,0");
        EXPECT_TRUE(v.visor.Ejecuta_Comanda(r));
        EXPECT_EQ(int(Config().Profile), 3);
        ASSERT_EQ(v.programa.paginas.size(), 1u);
        EXPECT_EQ(v.programa.paginas[0], "pageArbolDeDatos");
        v.visor.Selecciona_Perfil("1,1");
        EXPECT_EQ(int(Config().Profile), 1);
        ASSERT_EQ(v.programa.comandas.size(), 1u);
        EXPECT_EQ(v.programa.comandas[0], "2359 editprofiles");
        v.visor.Selecciona_Perfil("abc,1");
        EXPECT_EQ(int(Config().Profile), 1) << "not a number: nothing switches";
    });
}

// Switching profiles carries across what belongs to a profile: the own mobile's profile odometer is stored in the
// profile left and goes on from the value of the one chosen, the chosen profile's activity sets or clears the
// routing bits (8 and 0x20 of the route parameters: activities 4 to 9 and 25 set them), and with the track log on
// a new log begins (its trip counters start again). Choosing the active profile again changes no profile.
TEST(UserProfiles, SelectingAProfileCarriesItsOdometerRoutingAndTrackLog) {
    constexpr int kBitsRuta = 0x08 | 0x20;
    constexpr int kOdometroPerfil = 16, kOdometroParcial = 0;
    Carpetas c;
    Spit(c.Dato("gps01.default"), Perfil("Walking", 4) + "Total_Odometer_Profile=100\r\n");
    Spit(c.Dato("gps02.default"), Perfil("Car", 1) + "Total_Odometer_Profile=7\r\n");
    Spit(c.Dato("gps.ini"), "[TiempoReal]\r\nProfile=1\r\n");
    EnHijo([&] {
        c.Usa();
        ::RegistraHooksMotor();
        Config().Init();
        Config().LoadProfile(1);
        VisorPerfiles v;
        v.visor.Recarga_Perfiles();
        auto* flota = dynamic_cast<TControlFlota*>(&v.datos.Flota());
        ASSERT_NE(flota, nullptr);
        flota->CreaMovilPropio();
        TDatosMovilMovingMap* propio = flota->MovilPropio();
        ASSERT_NE(propio, nullptr);
        ASSERT_TRUE(propio->Set_Contador(kOdometroPerfil, 150.0f, false));
        ASSERT_TRUE(propio->Set_Contador(kOdometroParcial, 30.0f, false));
        Config().GravarTrack_MovingMap = 1;

        v.visor.Selecciona_Perfil("2");
        EXPECT_EQ(int(Config().Profile), 2);
        EXPECT_FLOAT_EQ(propio->Valor_Contador(kOdometroPerfil), 7.0f) << "the chosen profile's odometer";
        EXPECT_EQ(Config().Params_Shortest_Route.GetValor() & kBitsRuta, 0) << "activity 1 clears the bits";
        EXPECT_FLOAT_EQ(propio->Valor_Contador(kOdometroParcial), 0.0f) << "a new track log begins";

        ASSERT_TRUE(propio->Set_Contador(kOdometroPerfil, 9.0f, false));
        v.visor.Selecciona_Perfil("1");
        EXPECT_EQ(int(Config().Profile), 1);
        EXPECT_FLOAT_EQ(propio->Valor_Contador(kOdometroPerfil), 150.0f) << "what the profile left held";
        EXPECT_EQ(Config().Params_Shortest_Route.GetValor() & kBitsRuta, kBitsRuta) << "activity 4 sets the bits";
        v.visor.Selecciona_Perfil("2");
        EXPECT_FLOAT_EQ(propio->Valor_Contador(kOdometroPerfil), 9.0f) << "stored when it was left";

        // The active one again: nothing changes.
        ASSERT_TRUE(propio->Set_Contador(kOdometroParcial, 12.0f, false));
        Config().GravarTrack_MovingMap = 0;
        v.visor.Selecciona_Perfil("2");
        EXPECT_EQ(int(Config().Profile), 2);
        EXPECT_FLOAT_EQ(propio->Valor_Contador(kOdometroParcial), 12.0f);
    });
}

TEST(UserProfiles, AProfilesMenuAndIcon) {
    TPerfilUsuario p(nullptr, "Bike", 7, 5);
    TVectorComandas solo;
    p.SetMenuPopup(solo, MENU_SOLO_PROPIEDADES, -1);
    ASSERT_EQ(solo.Count(), 1);
    EXPECT_EQ(solo[0].command, 2451);
    EXPECT_STREQ(solo[0].param.c_str(), "7,0");
    EXPECT_TRUE(solo[0].name.IsEmpty());
    TVectorComandas menu;
    p.SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), -1);
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_STREQ(menu[0].param.c_str(), "7,1");
    EXPECT_EQ(menu[1].command, 685);
    EXPECT_STREQ(menu[1].param.c_str(), "7");
    int indice = 0;
    TStringNomFitx icono;
    p.GetIcon(indice, icono);
    EXPECT_STREQ(icono.c_str(), "sports-activity/activity5");
}

TEST(UserProfiles, TheLanguageChangeRescansTheProfiles) {
    Carpetas c;
    Spit(c.Dato("gps01.default"), Perfil("One", 4));
    EnHijo([&] {
        c.Usa();
        VisorPerfiles v;
        v.visor.Recarga_Perfiles();
        Spit(c.Dato("gps02.default"), Perfil("Two", 5));
        v.visor.Cambia_Idioma(1);
        EXPECT_EQ(v.visor.Perfiles().Count(), 2);
        EXPECT_EQ(v.programa.idiomas, 1);
    });
}

TEST(UserProfiles, TheSettingsResetTakesGpsDefaultAfterTheYes) {
    for (int respuesta : {RESPUESTA_SI, RESPUESTA_NO}) {
        Carpetas c;
        const std::string data = c.carpeta.MakeFolder("data");
        Spit(data + "/gps.default", "[Windows]\r\nWindowsMaximizeMode=1\r\n");
        Spit(c.Dato("gps.ini"), "[General]\r\nAdvanced_Level=1\r\n[Windows]\r\nWindowsMaximizeMode=2\r\n");
        EnHijo([&] {
            c.Usa();
            Config().Init();
            Config().Data.texto = data.c_str();
            Config().Data.Parse(true);
            VisorPerfiles v;
            v.programa.respuesta = respuesta;
            v.visor.Reset_Configuracion();
            EXPECT_EQ(v.programa.cajas.size(), 1u);
            EXPECT_EQ(int(Config().WindowsMaximizeMode), respuesta == RESPUESTA_SI ? 1 : 3) << respuesta;
        });
    }
}

} // namespace
