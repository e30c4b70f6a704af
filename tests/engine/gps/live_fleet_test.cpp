// The fleet of mobiles and the mobile's own queries: the current mobile, mobiles made from records, sources
// and their readers, the GPS state code, clearing, the shared state copied between threads (a fix taken
// half-way meets the user interface's questions), and a mobile's position, heading, names, properties and
// context menu.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "geodesy/idc_coord.h"
#include "gps/live/fleet.h"
#include "gps/live/live_routing.h"
#include "gps/real_time_thread.h"
#include "live_fixtures.h"
#include "model/commands/commands.h"
#include "model/elements/element_block.h"
#include "model/elements/element_root.h"
#include "model/fields/field_values.h"
#include "test_support/data_set_double.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

using namespace live_test;

// A reader that never runs a thread: the test sets its record and whether it ends when asked.
struct LectorFalso : TLectorTiempoReal {
    // The counters are static because the fleet owns and deletes its readers, so a test must still
    // be able to read them once the reader is gone.
    static inline int creados = 0;
    static inline int esperas = 0;
    static inline uint32_t ms_esperados = 0;
    // What Espera answers: false plays a reader whose thread refuses to end.
    static inline bool termina = true;
    static inline int borrados = 0;
    // One record shared by all the fake readers. Datos hands out a copy, so a change made here
    // shows at the next question without restarting the source.
    static inline TDatosGPSActual registro;
    void Inicia(TEventoGPSb*) override {}
    void Para() override {}
    // Adds up the time asked for instead of sleeping, so a wait of two seconds can be checked at
    // no cost.
    bool Espera(uint32_t ms) override {
        ++esperas;
        ms_esperados += ms;
        return termina;
    }
    TDatosGPSActual Datos() const override { return registro; }
    ~LectorFalso() override { ++borrados; }
    // Statics outlive each fixture, and the previous test's TearDown may still have deleted a
    // reader and counted it. The reset therefore belongs at the start of a test.
    static void Reinicia() {
        creados = esperas = borrados = 0;
        ms_esperados = 0;
        termina = true;
        registro = TDatosGPSActual();
    }
};

// Member order matters here. The folder comes before the setting that takes its path, and the
// settings come before the data set whose fleet is tested. Destruction runs the other way, so the
// fleet goes first and the folder last.
class LiveFleet : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        LectorFalso::Reinicia();
        // Replaces the process-wide reader maker before any source is started. Creations are
        // counted here, not in the constructor, and the port and fleet arguments are ignored.
        RegistraCreadorLectorTiempoReal([](int, TControlFlota*) -> std::unique_ptr<TLectorTiempoReal> {
            ++LectorFalso::creados;
            return std::make_unique<LectorFalso>();
        });
        // The data set gives out its fleet under a base type, while the tests need the concrete
        // one. A failed assertion here keeps the test body from running.
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    // Runs before the members are destroyed, so the readers are stopped while the fleet still
    // exists.
    void TearDown() override {
        flota->ParaTiempoReal(-1);
        // Back to the engine's own reader maker.
        RegistraCreadorLectorTiempoReal(&CreaLectorTiempoReal);
    }
    test_support::TempFolder carpeta;
    Ajuste<TstringConfig, const char*> ultima{Config().LastGPSPosition, ""};
    Ajuste<TstringConfig, const char*> tracks{Config().Recorded_Tracks4, carpeta.Root().c_str()};
    Ajuste<TintConfig, int> graba{Config().GravarTrack_MovingMap, 0};
    Ajuste<TboolConfig, bool> sin_backup{Config().GravarTrack_MovingMap_BAK, false};
    TElementoRaiz raiz;
    // Holds the address of raiz, so it must be declared after it.
    TDatosSinVista datos{&raiz};
    // Borrowed from datos and never deleted here.
    TControlFlota* flota = nullptr;
};

// A record from a named sender, at the first place and at kT0. The protocol decides which kind of
// mobile BuscaMovil makes of it.
TDatosGPSActual Remoto(const char* id, const char* protocolo = "NMEA") {
    TDatosGPSActual d = FixNorte(0.0, kT0);
    d.identificador = id;
    d.protocolo = protocolo;
    return d;
}

// Redates the newest recent point in place, without the checks that Anyade applies to a new fix.
// The mobile must already have a recent point, or the index would be -1.
void PonTiempo(TDatosMovilMovingMap* m, double t) {
    m->recientes.PuntoMod(m->recientes.NumPuntos() - 1)->tiempo = t;
}

TEST_F(LiveFleet, OneMobileIsAlwaysTheCurrentOne) {
    ASSERT_EQ(flota->NumMoviles(), 1);
    // With one mobile, 5 is out of range: the call answers false and the current index stays 0.
    EXPECT_FALSE(flota->SetIndiceMovilActual(5));
    EXPECT_EQ(flota->MovilActual(false), flota->Movil(0));
    EXPECT_EQ(flota->MovilActual(), flota->Movil(0));
    EXPECT_EQ(flota->IndiceMovilActual(), 0);
}

TEST_F(LiveFleet, TheYoungestMobileIsChosenTheEarlierOnATieNeverOneInTheFuture) {
    // BuscaMovil adds a mobile for an identifier it does not know and answers its index, so three
    // calls and the own mobile make four.
    const int a = flota->BuscaMovil(0, Remoto("a"));
    const int b = flota->BuscaMovil(0, Remoto("b"));
    const int c = flota->BuscaMovil(0, Remoto("c"));
    ASSERT_EQ(flota->NumMoviles(), 4);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    // The choice depends on the present time, so the dates are set relative to the clock and not
    // to kT0.
    const double t = ahora.Segs1970();
    PonTiempo(flota->Movil(a), t - 10.0);
    PonTiempo(flota->Movil(b), t - 10.0);
    PonTiempo(flota->Movil(c), t + 100.0);
    // a and b are both 10 s old and c lies 100 s ahead, so c is passed over and the tie goes to a.
    // Once a is 20 s old, b alone is the youngest.
    EXPECT_EQ(flota->EligeMovil(false), a);
    PonTiempo(flota->Movil(a), t - 20.0);
    EXPECT_EQ(flota->EligeMovil(false), b);
    // With true the own mobile wins, whatever the dates of the others.
    EXPECT_EQ(flota->EligeMovil(true), 0);
    // Without an own mobile nor a dated one in the past, nothing is current.
    flota->EliminaMovil(flota->Movil(0));
    // Removing the own mobile moves the others down: 0 and 1 are now a and b, which lose their
    // dates, while c at index 2 is still in the future.
    PonTiempo(flota->Movil(0), 0.0);
    PonTiempo(flota->Movil(1), 0.0);
    // Drops the earlier choice, so that the two questions below cannot simply repeat it.
    flota->SetIndiceMovilActual(-1);
    EXPECT_EQ(flota->MovilActual(true), nullptr);
    EXPECT_EQ(flota->MovilActual(false), nullptr);
}

TEST_F(LiveFleet, RecordsMakeTheirMobiles) {
    bool cambiado = false;
    // A port-1 record without identifier: a second mobile of the own kind.
    flota->RecibePosicion(1, FixNorte(0.0, kT0), cambiado);
    ASSERT_EQ(flota->NumMoviles(), 2);
    EXPECT_TRUE(flota->Movil(1)->identificador.IsEmpty());
    EXPECT_EQ(flota->Movil(1)->fuente, 1);
    EXPECT_EQ(flota->MovilPropio(), flota->Movil(0));
    EXPECT_TRUE(cambiado);
    // The friends' server's records make friends; another protocol's a plain mobile.
    const int amigo = flota->BuscaMovil(0, Remoto("bob", TControlFlota::kProtocoloAmigos));
    const int otro = flota->BuscaMovil(0, Remoto("van", "NMEA"));
    EXPECT_EQ(flota->Movil(amigo)->tipo, TDatosMovilMovingMap::kAmigo);
    EXPECT_EQ(flota->Movil(otro)->tipo, TDatosMovilMovingMap::kPropio);
    // The same identifier again finds the existing friend instead of adding a second one.
    EXPECT_EQ(flota->BuscaMovil(0, Remoto("bob", TControlFlota::kProtocoloAmigos)), amigo);
    EXPECT_EQ(flota->IndiceMovil("van"), otro);
    // Movil(1) has an empty identifier, yet an empty name must not match it.
    EXPECT_EQ(flota->IndiceMovil(""), -1);
}

TEST_F(LiveFleet, LocatingWithOnlyTheOwnMobileAndAReplayAnswersNone) {
    bool cambiado = false;
    flota->RecibePosicion(0, FixNorte(0.0, kT0), cambiado);
    const int r = flota->BuscaMovil(0, Remoto("replay"));
    // The kind is set by hand, because a record with the NMEA protocol makes a plain mobile.
    flota->Movil(r)->tipo = TDatosMovilMovingMap::kReplay;
    flota->Movil(r)->Anyade(true, FixNorte(1.0, kT0), true);
    // All are made visible, so that a hidden mobile cannot be the reason for the -1.
    for (int i = 0; i < flota->NumMoviles(); ++i)
        flota->Movil(i)->PonFlag(TElementoGPS::kFlagVisible, true);
    IDCcoord dc;
    EXPECT_EQ(flota->Localiza_Movil(dc, 1000000, TPointIG{0, 0}), -1);
}

TEST_F(LiveFleet, SourcesStartOnlyOnTheirPortsAndStopWaitingBoundedly) {
    // Port 3 has no reader of its own: the source type and the connecting state are set, but the
    // maker is not called and FuenteActiva stays false.
    flota->IniciaFuente(3, nullptr);
    EXPECT_EQ(flota->DatosGPS().estadoEnlace, TDatosGPSActual::kEnlaceConectando);
    EXPECT_EQ(flota->TipoFuenteActiva(), 3);
    EXPECT_EQ(LectorFalso::creados, 0);
    EXPECT_FALSE(flota->FuenteActiva(3));

    flota->IniciaFuente(0, nullptr);
    EXPECT_EQ(LectorFalso::creados, 1);
    EXPECT_TRUE(flota->FuenteActiva(0));
    EXPECT_TRUE(flota->EsActivo());
    // A reader that does not end is waited for 20 times 100 ms, then deleted all the same.
    LectorFalso::termina = false;
    flota->ParaTiempoReal(0);
    EXPECT_EQ(LectorFalso::esperas, TControlFlota::kEsperasParada);
    EXPECT_EQ(LectorFalso::ms_esperados, 2000u);
    EXPECT_EQ(LectorFalso::borrados, 1);
    EXPECT_FALSE(flota->FuenteActiva(0));
    // Stopping also resets the link state, so no stale connection is shown.
    EXPECT_EQ(flota->DatosGPS().estadoEnlace, TDatosGPSActual::kEnlaceSinDatos);

    flota->IniciaFuente(2, nullptr);
    EXPECT_TRUE(flota->FuenteServidorActiva());
    // No port is named: -1 also stops the source on port 2.
    flota->ParaFuente(-1);
    EXPECT_FALSE(flota->FuenteServidorActiva());
}

TEST_F(LiveFleet, GpsStateCodeFromTheReadersRecord) {
    // Without a source there is no reader to ask, and the code is 0.
    EXPECT_EQ(flota->EstadoGPS(), 0);
    flota->IniciaFuente(0, nullptr);
    // The link state decides first. A valid fix without data still gives 3, and the fix only tells
    // 4 from 5 while data is arriving.
    struct Caso {
        int enlace;
        bool fix;
        int codigo;
    } casos[] = {{TDatosGPSActual::kEnlaceConectando, false, 2},
                 {TDatosGPSActual::kEnlaceSinDatos, true, 3},
                 {TDatosGPSActual::kEnlaceRecibiendo, false, 4},
                 {TDatosGPSActual::kEnlaceRecibiendo, true, 5}};
    for (const Caso& c : casos) {
        LectorFalso::registro.estadoEnlace = c.enlace;
        LectorFalso::registro.fixValido = c.fix;
        EXPECT_EQ(flota->EstadoGPS(), c.codigo) << c.enlace << " " << c.fix;
    }
}

TEST_F(LiveFleet, ClearingLogsAnUnsaveableTrackAndRecreatesTheOwnMobile) {
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    TTrack track;
    // The folder does not exist, so saving the track must fail, which is what the log line
    // reports.
    track.SetNombre(TStringNomFitx(carpeta.Path("no/such/folder/live.trk").c_str()));
    track.Anyade_Punto(TPuntVol(), -1);
    // A second mobile, so that the count of 1 after clearing shows that the others were removed.
    flota->BuscaMovil(0, Remoto("x"));
    flota->Movil(0)->track_grabacion = &track;
    // Gives the own mobile a position. Its absence afterwards shows that the mobile was made anew
    // and not just kept.
    flota->Movil(0)->Anyade(true, FixNorte(0.0, kT0), true);
    flota->Vacia();
    EXPECT_NE(log.Text().find("----> TControlFlota::Vacia track_recording->Gravate "), std::string::npos) << log.Text();
    ASSERT_EQ(flota->NumMoviles(), 1);
    EXPECT_TRUE(flota->Movil(0)->identificador.IsEmpty());
    EXPECT_FALSE(flota->Movil(0)->Tiene_Posicion());
    EXPECT_EQ(flota->Movil(0)->track_grabacion, nullptr);
}

TEST_F(LiveFleet, TheStateRecordIsCopiedWholeWhileAReaderWritesIt) {
    std::atomic<bool> fin{false};
    std::thread lector([&] {
        for (int k = 0; k < 3000; ++k) {
            TDatosGPSActual d;
            // Both texts of a record are equal, so a copy mixing two records shows as a
            // difference. Length and letter change each time: k = 27 gives 47 times the letter b.
            const std::string texto(size_t(20 + k % 200), char('a' + k % 26));
            d.identificador = texto.c_str();
            d.descripcion = texto.c_str();
            flota->SetDatosGPS(d);
        }
        fin = true;
    });
    int lecturas = 0;
    // The second condition ensures at least one comparison even if the writer finishes first.
    while (!fin || lecturas == 0) {
        const TDatosGPSActual copia = flota->DatosGPS();
        ASSERT_STREQ(copia.identificador.c_str(), copia.descripcion.c_str());
        ++lecturas;
    }
    lector.join();
}

TEST_F(LiveFleet, DatedRecordsAreCountedAcrossReaderThreads) {
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; ++h)
        hilos.emplace_back([] {
            // Each thread has its own mobile, so only the process-wide counter is shared. A lost
            // increment would leave it under 4 x 1000; the test also needs it to start at zero.
            TDatosMovilMovingMap m(nullptr, nullptr);
            for (int i = 0; i < 1000; ++i)
                m.Ajusta_Reloj(FixNorte(0.0, kT0 + i));
        });
    for (std::thread& h : hilos)
        h.join();
    EXPECT_EQ(TDatosMovilMovingMap::RegistrosConFecha(), 4000);
}

// ---- A fix taken on the reader's thread against the user-interface thread ----

// The reader's thread takes a fix under the mobile's write block (Anyade); it is held here as by a fix
// taken half-way. The question asked meanwhile on another thread (the user-interface thread's) must wait for
// the block, and what it answers is the whole fix, never half of it.
struct PreguntaDuranteUnFix {
    const char* nombre;
    // The first half of the fix, made under the block before the question is asked.
    std::function<void(TDatosMovilMovingMap&)> primera_mitad;
    // The question, on the other thread.
    std::function<void(TControlFlota&, TDatosMovilMovingMap&)> pregunta;
    // The second half, made once the question waits.
    std::function<void(TDatosMovilMovingMap&)> segunda_mitad;
    // What the question found, checked once both threads are done.
    std::function<void(TDatosMovilMovingMap&)> comprueba;
};

TEST_F(LiveFleet, WhatTheUserInterfaceAsksWhileAFixIsTakenWaitsForTheWholeFix) {
    // Static, so that the lambdas can use them without captures. The question's thread writes them
    // and comprueba reads them only after the join, so they need no lock.
    static TPuntoCoord fix;
    static float rumbo = 0.0f;
    static bool recalcula = false;
    Ajuste<TintConfig, int> espera(Config().Time_To_Recalc_OnRoad2, 3);
    static const auto kNorte = [](double metros) {
        TPuntoCoord p;
        p.De_Doubles(kLon0, kLat0 + metros * kGradosPorMetro);
        return p;
    };
    const PreguntaDuranteUnFix casos[] = {
        {"the shown position and heading are those of one fix",
         [](TDatosMovilMovingMap& m) {
             TThreadBlockElem b(&m.recientes, true, "test");
             // The newest point is now 100 m north while the heading is still the old one. A
             // question answered here would pair a new position with an old heading.
             m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->punto = kNorte(100.0);
         },
         [](TControlFlota& f, TDatosMovilMovingMap& m) {
             int fuente = 0;
             f.FixMovil(&m, fix, rumbo, fuente);
         },
         [](TDatosMovilMovingMap& m) { m.rumbo = 1.5f; },
         [](TDatosMovilMovingMap&) {
             EXPECT_EQ(fix, kNorte(100.0));
             EXPECT_FLOAT_EQ(rumbo, 1.5f);
         }},
        {"a navigation stopped meanwhile stays stopped after the step",
         [](TDatosMovilMovingMap& m) { m.parametro_posicion = 2.5f; },
         [](TControlFlota& f, TDatosMovilMovingMap&) { f.ParaNavegacion(); },
         [](TDatosMovilMovingMap& m) { m.distancia_recorrida = 300.0f; },
         [](TDatosMovilMovingMap& m) {
             // ParaNavegacion sets both to -1. Had it not waited, the second half would have
             // written 300 over the reset distance.
             EXPECT_FLOAT_EQ(m.parametro_posicion, -1.0f);
             EXPECT_FLOAT_EQ(m.distancia_recorrida, -1.0f);
         }},
        {"the off-route count is read once the step has counted",
         // The step off the line since a minute: its time is set, its count not yet.
         [](TDatosMovilMovingMap& m) {
             m.fuera_ruta = 0;
             m.tiempo_fuera_ruta.Set_Ahora();
             m.tiempo_fuera_ruta.SetSegs1970(m.tiempo_fuera_ruta.Segs1970() - 60.0);
         },
         [](TControlFlota&, TDatosMovilMovingMap& m) { recalcula = TRoutingVivo::Toca_Recalcular(m); },
         [](TDatosMovilMovingMap& m) { m.fuera_ruta = 1; }, [](TDatosMovilMovingMap&) { EXPECT_TRUE(recalcula); }},
    };
    TDatosMovilMovingMap* m = flota->Movil(0);
    ASSERT_NE(m, nullptr);
    // The first case edits the last recent point, so one must exist.
    m->Anyade(true, FixNorte(0.0, kT0), true);
    for (const PreguntaDuranteUnFix& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::atomic<bool> respondida{false};
        // Declared outside the block's scope because the join must come after the release: joining
        // while holding the block would deadlock with the waiting question.
        std::thread interfaz;
        {
            TThreadBlockElem bloqueo(m, true, "test: a fix taken half-way");
            c.primera_mitad(*m);
            interfaz = std::thread([&] {
                c.pregunta(*flota, *m);
                respondida = true;
            });
            // Ends as soon as the question waits or has been answered. Without the second
            // condition, a question that does not wait would only show after the timeout.
            EXPECT_TRUE(test_support::WaitUntil([&] { return TThreadBlockElem::HilosEsperando() > 0 || respondida; }));
            EXPECT_FALSE(respondida) << "the question did not wait for the fix";
            c.segunda_mitad(*m);
        }
        interfaz.join();
        c.comprueba(*m);
    }
}

// ---- One mobile ----

TEST_F(LiveFleet, AnEmptyTrailHasNoPositionAndNoExtent) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    TPuntoCoord p;
    // With no points the call leaves p unfilled, which callers can test with Rellenado.
    m.Ultima_Posicion(p, 3, true, false);
    EXPECT_FALSE(p.Rellenado());
    TRectCoord r;
    EXPECT_FALSE(m.Incre_Extremos(r));
    m.Anyade(true, FixNorte(0.0, kT0), true);
    EXPECT_TRUE(m.Incre_Extremos(r));
    m.Desactiva();
    // The point is still there, but a deactivated mobile adds nothing to the extent.
    EXPECT_FALSE(m.Incre_Extremos(r));
}

TEST_F(LiveFleet, TheViewerPositionStandsForLessThan900Ms) {
    // Freezes the tick counter, so that the limit can be met to the millisecond: 899 still shows
    // the viewer's position, 900 no longer does.
    TickFijo tick;
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.Anyade(true, FixNorte(0.0, kT0), true);
    TPuntoCoord visor;
    visor.De_Doubles(kLon0 + 0.01, kLat0);
    m.SetViewedPos(visor);
    Tick() += 899;
    TPuntoCoord p;
    m.Ultima_Posicion(p, 0, true, false);
    EXPECT_EQ(p, visor);
    Tick() += 1;
    m.Ultima_Posicion(p, 0, true, false);
    EXPECT_NE(p, visor);
}

TEST_F(LiveFleet, TheStreetBearingIsTurnedForAMobileMovingAgainstIt) {
    Ajuste<TintConfig, int> rumbo(Config().OnRoadMagnet_Bearing, 1);
    Ajuste<TintConfig, int> calle(Config().OnRoadMagnet_StreetDist, 20);
    // The route magnet is off, so only the street can change the shown heading.
    Ajuste<TintConfig, int> ruta(Config().OnRoadMagnet_RouteDist, 0);
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.posicion_calle.De_Doubles(kLon0, kLat0);
    m.rumbo_calle = 1.0f;
    // 3 radians away from the street's bearing, more than a quarter turn, so the street is taken
    // the other way round: 1 - pi, about -2.14.
    m.rumbo = 1.0f + 3.0f;
    m.parado = false;
    EXPECT_NEAR(m.Rumbo_Mostrado(), 1.0 - 3.14159265, 1e-5);
    // When stopped, the mobile's own heading is not used to turn the street's bearing, which is
    // shown as it stands.
    m.parado = true;
    EXPECT_NEAR(m.Rumbo_Mostrado(), 1.0, 1e-6);
    m.rumbo = 1.2f;
    m.parado = false;
    EXPECT_NEAR(m.Rumbo_Mostrado(), 1.0, 1e-6);
}

TEST_F(LiveFleet, NamesOfTheOwnMobileAndOfASilentFriend) {
    Ajuste<TstringConfig, const char*> nick(Config().GPRS_Sending_Nick, "ann");
    DString n;
    flota->Movil(0)->Nom__Elemento(n);
    // Alone in the fleet the own mobile is plainly "GPS"; the nickname appears only once there is
    // another mobile to tell it from.
    EXPECT_STREQ(n.c_str(), "GPS");
    const int f = flota->BuscaMovil(0, Remoto("bob", TControlFlota::kProtocoloAmigos));
    flota->Movil(0)->Nom__Elemento(n);
    EXPECT_STREQ(n.c_str(), "MyGPS: ann");
    TDatosMovilMovingMap* amigo = flota->Movil(f);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    // 4.5 s of silence keeps the plain name and 6 s adds a bracketed part, so the limit lies
    // between the two.
    PonTiempo(amigo, ahora.Segs1970() - 4.5);
    amigo->Nombre_Mostrado(n);
    EXPECT_STREQ(n.c_str(), "bob");
    PonTiempo(amigo, ahora.Segs1970() - 6.0);
    amigo->Nombre_Mostrado(n);
    EXPECT_EQ(std::string(n.c_str()).rfind("bob (", 0), 0u) << n.c_str();
    EXPECT_EQ(n.Ultimo_Caracter(), ')');
}

TEST_F(LiveFleet, PropertiesAreSavedUnderVehiclesAndReadBack) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.identificador = "car7";
    DString error;
    ASSERT_TRUE(m.Modifica_Campo_Global2(TEnumCampo(904), TValCampo(0.0, "Red van", nullptr), error));
    ASSERT_TRUE(m.Modifica_Campo_Global2(TEnumCampo(903), TValCampo(0.0, "icons/van.png", nullptr), error));
    DString guardado;
    ASSERT_TRUE(Config().GetPrivateProfileString2(guardado, "Vehicles", "car7"));
    // The stored form is "A" and the identifier, then one X<field>=<value> item per property, each
    // closed by "*". The icon keeps only its file name, not its folder.
    EXPECT_STREQ(guardado.c_str(), "Acar7*X904=Red van*X903=van.png*");
    TDatosMovilMovingMap leido(nullptr, nullptr);
    leido.identificador = "car7";
    leido.Carga_Propiedades();
    EXPECT_STREQ(leido.etiqueta.c_str(), "Red van");
    EXPECT_STREQ(leido.icono.c_str(), "van.png");
    // A record's property list, with items the mobile does not know.
    TDatosGPSActual d = Remoto("car7");
    // Items without a field number, such as "junk" and "Xabc=1", are skipped and do not stop the
    // reading of those after them.
    d.propiedades = "junk*X905=blue*Xabc=1*X611=note";
    leido.Copia_Datos_GPS(d);
    EXPECT_STREQ(leido.texto905.c_str(), "blue");
    EXPECT_STREQ(leido.texto611.c_str(), "note");
}

TEST_F(LiveFleet, TheContextMenuListsTheMobilesCommands) {
    TVectorComandas solo;
    // The only mobile of the fleet, which is also the current one, offers no menu: the answer is
    // false and the list stays empty.
    EXPECT_FALSE(flota->Movil(0)->SetMenuPopup(solo, EFlagsContextMenuElemGPS(0), 0));
    EXPECT_EQ(solo.Count(), 0);
    const int f = flota->BuscaMovil(0, Remoto("bob"));
    // The own mobile is made current, so the menu is asked of a mobile that is not.
    flota->SetIndiceMovilActual(0);
    TVectorComandas menu;
    ASSERT_TRUE(flota->Movil(f)->SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), 0));
    std::vector<int> comandas;
    for (int i = 0; i < menu.Count(); ++i)
        comandas.push_back(menu[i].command);
    // Compares the whole list, so a command added, removed or moved in the menu must be changed
    // here too.
    EXPECT_EQ(comandas, (std::vector<int>{280, 282, 286, 247, 281, 154}));
}

} // namespace
