// The routing update of a processed fix: the recalculation of the followed route after the mobile has been
// off it long enough (or at once when asked), the hand-over of the recalculated route, and the virtual route
// of automatic routing while the routing thread is busy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <condition_variable>
#include <mutex>
#include <string>

#include "base/file_utils.h"
#include "base/string_format.h"
#include "gps/live/fleet.h"
#include "gps/live/live_routing.h"
#include "live_fixtures.h"
#include "model/dataset/device_data_set.h"
#include "model/elements/element_block.h"
#include "routing/search/route_request.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "tracks/tracks.h"
#include "base/program_language.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_services.h"

namespace {

using live_test::Ajuste;

// The detailed legs' count, read as the program reads it: under the route's block, which the detailing
// thread's steps hold.
int Detallados(TRuta& ruta) {
    TThreadBlockElem bloque(&ruta, false, "test: detallados");
    return ruta.Get_Tramos_OnRoad()->detallados;
}

// Answers a two-point route from the start to the target; blocks while asked to (deaf: even to a cancel).
struct Servicios : TServiciosRouting {
    std::mutex m;
    std::condition_variable cv;
    bool bloquea = false;
    bool sordo = false;
    int calculos = 0;
    // The part of the calculation done before it blocks (percent; 0 leaves the monitor alone).
    int avance = 0;
    bool BuscaTramoVectorial(TPeticionRuta& p) override {
        std::unique_lock<std::mutex> l(m);
        ++calculos;
        if (avance > 0) {
            p.monitor->Start(100);
            p.monitor->Incre(avance);
        }
        while (bloquea && (sordo || !p.monitor->HayStop()))
            cv.wait_for(l, std::chrono::milliseconds(5));
        p.ruta->Anyade_Punto_Ruta(p.ruta->Nuevo_Punto(p.inicio, "a"));
        p.ruta->Anyade_Punto_Ruta(p.ruta->Nuevo_Punto(p.fin, "b"));
        return true;
    }
    bool Calcula_Itinerario(TElementoGPS*, const TPuntoCoord&, float, TMonitorProc*) override { return false; }
    // The limits the detail was asked for; the route counts as detailed up to the limit, or one leg further
    // without one (the detailed-route thread's step). With detalle_bloquea a step waits for a cancel.
    std::vector<int> limites;
    bool detalle_bloquea = false;
    bool en_detalle = false;
    bool Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) override {
        std::unique_lock<std::mutex> l(m);
        limites.push_back(limite);
        en_detalle = true;
        while (detalle_bloquea && !monitor->HayStop())
            cv.wait_for(l, std::chrono::milliseconds(5));
        en_detalle = false;
        if (TTramosOnRoad* t = ruta.Get_Tramos_OnRoad()) t->detallados = limite < 0 ? t->detallados + 1 : limite + 1;
        return true;
    }
    bool EnDetalle() {
        std::lock_guard<std::mutex> l(m);
        return en_detalle;
    }
    void Pon_En_Suelo(TRuta&) override {}
    void Libera() {
        std::lock_guard<std::mutex> l(m);
        bloquea = false;
        cv.notify_all();
    }
};

class RoutingVivo : public ::testing::Test {
protected:
    RoutingVivo() : datos(&visor), vivo(&visor, &servicios) {}
    void SetUp() override {
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
        bool cambiado = false;
        flota->RecibePosicion(0, live_test::Fix(live_test::kLon0, live_test::kLat0, live_test::kT0), cambiado);
        flota->SetIndiceMovilActual(0);
        movil = flota->Movil(0);
        ASSERT_NE(movil, nullptr);
        // A loaded route of three points that the mobile follows.
        ruta = new TRuta;
        for (int i = 0; i < 3; ++i) {
            TPuntoCoord p;
            p.De_Doubles(live_test::kLon0 + 0.001 * (i + 1), live_test::kLat0);
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, ""));
        }
        DString error;
        ASSERT_TRUE(datos.Anyade_Objeto(ruta, error)) << error.c_str();
        movil->Ini_Navegacion(ruta, 1);
        ASSERT_EQ(movil->objetivo, ruta);
    }
    void TearDown() override { servicios.Libera(); }
    // The mobile went off the route this many seconds ago.
    void FueraHace(double segundos) {
        movil->fuera_ruta = 3;
        TTempsUTC ahora;
        ahora.Set_Ahora();
        movil->tiempo_fuera_ruta.SetSegs1970(ahora.Segs1970() - segundos);
    }

    Servicios servicios;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TRoutingVivo vivo;
    TControlFlota* flota = nullptr;
    TDatosMovilMovingMap* movil = nullptr;
    TRuta* ruta = nullptr;
};

TEST_F(RoutingVivo, OffRouteLongerThanTheSettingRecalculates) {
    Ajuste a(Config().Time_To_Recalc_OnRoad2, 2);
    // The calculation is held while the request is looked at: it stays pending until let go.
    servicios.bloquea = true;
    FueraHace(2.0);
    vivo.Actu_Thread_Routing(movil);
    EXPECT_EQ(vivo.HiloRouting(), nullptr);
    FueraHace(3.0);
    ASSERT_TRUE(TRoutingVivo::Toca_Recalcular(*movil));
    FueraHace(3.0);
    vivo.Actu_Thread_Routing(movil);
    ASSERT_NE(vivo.HiloRouting(), nullptr);
    EXPECT_EQ(vivo.HiloRouting()->RutaPendiente(), ruta);
    servicios.Libera();
    // The calculation let go ends before the test does: it answers through the fixture's services.
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->ResultadoListo(); }));
    // Not off the route: nothing more is asked.
    movil->fuera_ruta = 0;
    EXPECT_FALSE(TRoutingVivo::Toca_Recalcular(*movil));
}

TEST_F(RoutingVivo, AskedRecalculationRunsAtTheNextFixAndItsResultIsFollowed) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Root() + "/log.txt");
    // The calculation is held until the asking fix is over: a thread quicker than the rest of that fix
    // would hand its route over at once.
    servicios.bloquea = true;
    TRoutingVivo::Pide_Recalculo(*movil);
    vivo.Actu_Thread_Routing(movil);
    ASSERT_NE(vivo.HiloRouting(), nullptr);
    EXPECT_EQ(movil->fuera_ruta, 0);
    servicios.Libera();
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->ResultadoListo(); }));
    vivo.Actu_Thread_Routing(movil);
    EXPECT_NE(log.Text().find("Activando ruta recalculada"), std::string::npos);
    ASSERT_EQ(ruta->NumPuntos(), 2); // the new geometry, from the position to the old last point
    EXPECT_EQ(movil->objetivo, ruta);
    EXPECT_TRUE(movil->tiempo_fuera_ruta.Es_Valido());
}

// Closing everything stops the calculations: a result waiting to be taken is dropped, not followed.
TEST_F(RoutingVivo, StoppingTheCalculationsDropsAWaitingResult) {
    vivo.Para_Calculos_Ruta();
    EXPECT_EQ(vivo.HiloRouting(), nullptr) << "no thread is made to be stopped";
    servicios.bloquea = true;
    TRoutingVivo::Pide_Recalculo(*movil);
    vivo.Actu_Thread_Routing(movil);
    ASSERT_NE(vivo.HiloRouting(), nullptr);
    servicios.Libera();
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->ResultadoListo(); }));
    const int puntos = ruta->NumPuntos();
    vivo.Para_Calculos_Ruta();
    EXPECT_FALSE(vivo.HiloRouting()->ResultadoListo());
    EXPECT_EQ(vivo.HiloRouting()->RutaPendiente(), nullptr);
    vivo.Actu_Thread_Routing(movil);
    EXPECT_EQ(ruta->NumPuntos(), puntos) << "the dropped result is not taken over";
}

TEST_F(RoutingVivo, BusyThreadWithAutomaticRoutingMakesAVirtualRoute) {
    Ajuste a(Config().AutoRouting, true);
    Ajuste b(Config().OnRoadVirtualRouteDist_p, 300);
    servicios.bloquea = true;
    TRoutingVivo::Pide_Recalculo(*movil);
    vivo.Actu_Thread_Routing(movil);
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->Ocupado(); }));
    vivo.Actu_Thread_Routing(movil);
    TRuta* virtual_ = dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo));
    ASSERT_NE(virtual_, nullptr);
    EXPECT_NE(virtual_, ruta);
    EXPECT_EQ(virtual_->NumPuntos(), 1);
    EXPECT_EQ(virtual_->color, TColorIG(42495));
    EXPECT_EQ(virtual_->ancho, 5);
    EXPECT_FLOAT_EQ(virtual_->valor_estilo, 8.0f);
    EXPECT_TRUE(Hacia_Primer_Punto(*virtual_));
    servicios.Libera();
    // The thread was busy: the virtual route's request was skipped, and the next fix takes the first result.
    EXPECT_TRUE(vivo.HiloRouting()->Saltado());
    ASSERT_TRUE(test_support::WaitUntil([&] { return !vivo.HiloRouting()->Ocupado(); }));
}

TEST_F(RoutingVivo, ARouteAskedForWhileAGivenUpSearchStillRunsIsSearchedOnceTheThreadIsFree) {
    std::vector<std::string> cajas;
    datos.SetCallbackMessageBox(
        [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
            static_cast<std::vector<std::string>*>(c)->push_back(texto ? texto : "");
            return 1;
        },
        &cajas);
    // The first destination's search does not hear the cancel of the second start and runs on.
    servicios.bloquea = true;
    servicios.sordo = true;
    ASSERT_TRUE(vivo.Calcula_Ruta_Movil(movil, ruta));
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->Ocupado(); }));
    vivo.HiloRouting()->SetPasoEsperaMs(1);
    // A second destination, from the position: its route is followed and its search asked for.
    TPuntoCoord posicion, destino;
    movil->Ultima_Posicion(posicion, 0, false, false);
    destino.De_Doubles(live_test::kLon0, live_test::kLat0 + 0.01);
    auto* segunda = new TRuta;
    segunda->Anyade_Punto_Ruta(segunda->Nuevo_Punto(posicion, ""));
    segunda->Anyade_Punto_Ruta(segunda->Nuevo_Punto(destino, ""));
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(segunda, error)) << error.c_str();
    movil->Ini_Navegacion(segunda, 1);
    ASSERT_TRUE(vivo.Calcula_Ruta_Movil(movil, segunda));
    EXPECT_EQ(vivo.HiloRouting()->RutaPendiente(), nullptr) << "the thread is still the first search's";
    // Fixes while the given-up search runs, then once it has ended: the second route is searched and handed
    // over.
    for (int i = 0; i < 3; ++i)
        vivo.Actu_Thread_Routing(movil);
    servicios.Libera();
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            vivo.Actu_Thread_Routing(movil);
            std::lock_guard<std::mutex> l(servicios.m);
            return servicios.calculos == 2 && !vivo.HiloRouting()->Ocupado() &&
                   vivo.HiloRouting()->RutaPendiente() == nullptr && !vivo.HiloRouting()->ResultadoListo();
        },
        std::chrono::seconds(20), std::chrono::milliseconds(10)))
        << "the second destination's route was never searched";
    EXPECT_EQ(movil->objetivo, segunda);
    ASSERT_EQ(segunda->NumPuntos(), 2);
    EXPECT_LT(segunda->At(1)->punto.Distancia(destino, 1), 1.0);
    EXPECT_TRUE(cajas.empty()) << "the given-up search was told as a failure: " << cajas[0];
    vivo.HiloRouting()->SetPasoEsperaMs(0);
    datos.SetCallbackMessageBox(nullptr, nullptr);
}

} // namespace

// ---- Trackback ----

namespace {

// The points of a GPX file as gpsbabel reads them ("No,Latitude,Longitude,..." lines), as "lat,lon" texts
// of 5 decimals.
std::vector<std::string> PuntosGpsbabel(const std::string& fichero) {
    std::vector<std::string> puntos;
    const std::string orden = "gpsbabel -t -i gpx -f '" + fichero + "' -o unicsv -F - 2>/dev/null";
    FILE* p = popen(orden.c_str(), "r");
    if (p == nullptr) return puntos;
    char linea[256];
    bool cabecera = true;
    while (std::fgets(linea, sizeof linea, p)) {
        if (cabecera) {
            cabecera = false;
            continue;
        }
        double lat = 0, lon = 0;
        if (std::sscanf(linea, "%*[^,],%lf,%lf", &lat, &lon) == 2) {
            char t[64];
            std::snprintf(t, sizeof t, "%.5f,%.5f", lat, lon);
            puntos.push_back(t);
        }
    }
    pclose(p);
    return puntos;
}

class TrackBack : public RoutingVivo {
protected:
    void SetUp() override {
        RoutingVivo::SetUp();
        live_test::Prepara();
        datos_dir = carpeta.MakeFolder("data");
        Config().Data.texto = datos_dir.c_str();
        Config().Data.Parse(true);
        log_track = new TTrack;
        log_track->SetNombre(TStringNomFitx(carpeta.Path("live.gpx").c_str()));
        DString error;
        ASSERT_TRUE(datos.Anyade_Objeto(log_track, error)) << error.c_str();
        movil->Asigna_Track(log_track);
        for (int s = 1; s <= 6; ++s)
            movil->Anyade(true, live_test::FixNorte(50.0 * s, live_test::kT0 + 10 * s), true);
        ASSERT_GE(log_track->NumPuntos(), 3);
    }
    void TearDown() override {
        Config().SetValorDefault("Directorios", "Data");
        Config().Data.Parse(true);
        RoutingVivo::TearDown();
    }
    std::string Copia() const { return datos_dir + "/trackback1.GPX"; }

    live_test::Ajuste<TintConfig, int> graba{Config().GravarTrack_MovingMap, 1};
    test_support::TempFolder carpeta;
    std::string datos_dir;
    TTrack* log_track = nullptr; // the data set's
};

} // namespace

TEST_F(TrackBack, GpxTrackLogIsCopiedReversedOpenedAndNavigatedFromTheLastPosition) {
    const int n = log_track->NumPuntos();
    ASSERT_GE(n, 3);
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    // The current mobile keeps its recording track, which the data set holds.
    ASSERT_EQ(flota->TrackDeMovil(flota->MovilActual()), log_track);
    auto* track = dynamic_cast<TTrack*>(visor.TrackBack());
    EXPECT_TRUE(TFitxUtils::Existe_Fichero(TStringNomFitx(Copia().c_str())));
    ASSERT_NE(track, nullptr) << log.Text();
    EXPECT_STREQ(track->Nombre().c_str(), Copia().c_str());
    ASSERT_EQ(track->NumPuntos(), n);
    EXPECT_EQ(track->Punto(0)->punto, log_track->Punto(n - 1)->punto);
    EXPECT_EQ(movil->objetivo, track);
    // A second trackback replaces the first.
    TTrack* segundo = dynamic_cast<TTrack*>(visor.TrackBack());
    ASSERT_NE(segundo, nullptr);
    EXPECT_EQ(datos.Busca_Por_Fichero(TStringNomFitx(Copia().c_str())), segundo);
    int copias = 0;
    for (int i = 0; i < datos.Tracks().Count(); ++i)
        if (datos.Tracks()[i] != nullptr && Dstrcmpi(datos.Tracks()[i]->Nombre().c_str(), Copia().c_str()) == 0)
            ++copias;
    EXPECT_EQ(copias, 1);
    if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
    const std::vector<std::string> leidos = PuntosGpsbabel(Copia());
    ASSERT_EQ(int(leidos.size()), n);
    for (int i = 0; i < n; ++i) {
        char t[64];
        const TPuntoCoord& p = log_track->Punto(n - 1 - i)->punto;
        std::snprintf(t, sizeof t, "%.5f,%.5f", p.Latitud(), p.Longitud());
        EXPECT_EQ(leidos[size_t(i)], t) << i;
    }
}

TEST_F(TrackBack, NothingWithoutRecordingOrPointsOrForOtherFormats) {
    Config().GravarTrack_MovingMap = 0;
    EXPECT_EQ(visor.TrackBack(), nullptr);
    Config().GravarTrack_MovingMap = 1;
    log_track->SetNombre(TStringNomFitx(carpeta.Path("live.kml").c_str()));
    EXPECT_EQ(visor.TrackBack(), nullptr);
    EXPECT_FALSE(TFitxUtils::Existe_Fichero(TStringNomFitx(Copia().c_str())));
    // A track log without points.
    log_track->SetNombre(TStringNomFitx(carpeta.Path("live.gpx").c_str()));
    log_track->VaciaPuntos();
    EXPECT_EQ(visor.TrackBack(), nullptr);
    EXPECT_FALSE(TFitxUtils::Existe_Fichero(TStringNomFitx(Copia().c_str())));
}

TEST_F(RoutingVivo, RouteDeletedWhileRecalculatedIsNotHandedOver) {
    servicios.bloquea = true;
    TRoutingVivo::Pide_Recalculo(*movil);
    vivo.Actu_Thread_Routing(movil);
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->Ocupado(); }));
    ASSERT_TRUE(visor.Elimina_Objeto(ruta, nullptr, true));
    vivo.Actu_Thread_Routing(movil);
    EXPECT_EQ(vivo.HiloRouting()->RutaPendiente(), nullptr);
    servicios.Libera();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !vivo.HiloRouting()->Ocupado(); }));
    EXPECT_FALSE(vivo.HiloRouting()->ResultadoListo());
}

// The viewer hands a route to the registered steps' detailed-route thread, which lays its legs on the roads
// one by one; a route that is fully detailed, or none, is not started.
TEST_F(RoutingVivo, TheViewersDetailedRouteThreadDetailsEveryLegOfTheRoute) {
    EXPECT_FALSE(visor.Start_Thread_Detallado(ruta)) << "no steps registered";
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&vivo);
    EXPECT_FALSE(visor.Start_Thread_Detallado(ruta)) << "a route without on-road legs";
    ruta->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    ASSERT_TRUE(visor.Start_Thread_Detallado(ruta));
    EXPECT_TRUE(test_support::WaitUntil([&] { return Detallados(*ruta) == 2 && !servicios.EnDetalle(); }));
    visor.Stop_Thread_Detallado();
    EXPECT_FALSE(visor.Start_Thread_Detallado(ruta)) << "nothing is left to detail";
    EXPECT_FALSE(visor.Start_Thread_Detallado(nullptr));
    TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
}

// Deleting the route being detailed stops the detail first (ASan sees any step on the freed route), and the
// stop leaves the thread free for the next route.
TEST_F(RoutingVivo, ARouteDeletedWhileDetailedIsLetGoFirst) {
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&vivo);
    servicios.detalle_bloquea = true;
    ruta->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    ASSERT_TRUE(visor.Start_Thread_Detallado(ruta));
    ASSERT_TRUE(test_support::WaitUntil([&] { return servicios.EnDetalle(); }));
    ASSERT_TRUE(visor.Elimina_Objeto(ruta, nullptr, true));
    EXPECT_FALSE(servicios.EnDetalle());
    auto otra = std::make_unique<TRuta>();
    for (int i = 0; i < 2; ++i) {
        TPuntoCoord p;
        p.De_Doubles(live_test::kLon0 + 0.002 * i, live_test::kLat0);
        otra->Anyade_Punto_Ruta(otra->Nuevo_Punto(p, ""));
    }
    otra->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    servicios.Libera();
    {
        std::lock_guard<std::mutex> l(servicios.m);
        servicios.detalle_bloquea = false;
    }
    ASSERT_TRUE(visor.Start_Thread_Detallado(otra.get()));
    EXPECT_TRUE(test_support::WaitUntil([&] { return Detallados(*otra) == 1 && !servicios.EnDetalle(); }));
    visor.Stop_Thread_Detallado();
    TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
}

namespace {

// The viewer's night-view command reaches the registered steps: the turn symbols of the data set's
// calculated road routes swap to the night pack and back.
TEST_F(RoutingVivo, TheNightViewSwitchSwapsTheTurnSymbolsOfTheDataSetsRoadRoutes) {
    auto* rutas = dynamic_cast<TVecRutas*>(&datos.Rutas());
    ASSERT_NE(rutas, nullptr);
    auto* calculada = new TRuta(nullptr);
    calculada->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    TBaliza* giro = calculada->Nuevo_Punto(TPuntoCoord(), "p");
    calculada->Anyade_Punto_Ruta(giro);
    giro->SetSimbolo("/x/navigation.zip/right.png");
    rutas->Anyade(calculada, -1, true);
    TVisor_Orvandal_Comun::TPasosPosicionViva* antes = TVisor_Orvandal_Comun::PasosPosicionViva();
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&vivo);
    Ajuste noche(Config().Vision_Nocturna, 0);
    visor.VisionNocturna("1");
    EXPECT_STREQ(giro->GetSubString(TBaliza::kSimbolo).c_str(), "/x/navigation_night.zip/right.png");
    visor.VisionNocturna("0");
    EXPECT_STREQ(giro->GetSubString(TBaliza::kSimbolo).c_str(), "/x/navigation.zip/right.png");
    TVisor_Orvandal_Comun::SetPasosPosicionViva(antes);
}

// The routing update the device viewer's progress field asks in this test (the wiring list registers the
// program's own).
TRoutingVivo* g_vivo_consultado_live_routing = nullptr;

TEST_F(RoutingVivo, TheLoadProgressFieldShowsARunningRouteCalculation) {
    // The program's query comes back however the test ends.
    struct Restaura {
        TConsultaCalculoRuta registrada = ConsultaCalculoRuta();
        ~Restaura() {
            SetConsultaCalculoRuta(registrada);
            g_vivo_consultado_live_routing = nullptr;
        }
    } restaura;
    g_vivo_consultado_live_routing = &vivo;
    SetConsultaCalculoRuta([](float& porcentaje) { return g_vivo_consultado_live_routing->Calculando(porcentaje); });
    const auto progreso = [&](TValCampo& valor) {
        valor = TValCampo();
        return visor.Retorna_Val_Campo_Global2(CAMPO_PROGRESO_CARGA, valor, TParamsRetValCampo());
    };
    TValCampo valor;
    float porcentaje = -1.0f;
    EXPECT_FALSE(vivo.Calculando(porcentaje)) << "no routing thread yet";
    EXPECT_FALSE(progreso(valor)) << "nothing calculates, nothing starts";

    // A recalculation held at 40 % of its work.
    servicios.avance = 40;
    servicios.bloquea = true;
    TRoutingVivo::Pide_Recalculo(*movil);
    vivo.Actu_Thread_Routing(movil);
    ASSERT_NE(vivo.HiloRouting(), nullptr);
    ASSERT_TRUE(test_support::WaitUntil([&] { return progreso(valor) && valor.valor == 40.0; }))
        << "field 2206 while the calculation runs: \"" << valor.texto.c_str() << "\" " << valor.valor;
    EXPECT_STREQ(valor.texto.c_str(), IdiomaGPS().movingmap[130].c_str());
    EXPECT_TRUE(vivo.Calculando(porcentaje));
    EXPECT_FLOAT_EQ(porcentaje, 40.0f);
    // With nothing registered no calculation counts as running.
    SetConsultaCalculoRuta(nullptr);
    EXPECT_FALSE(progreso(valor));
    SetConsultaCalculoRuta([](float& p) { return g_vivo_consultado_live_routing->Calculando(p); });

    // The result is ready: nothing calculates any more, before and after the hand-over.
    servicios.Libera();
    ASSERT_TRUE(test_support::WaitUntil([&] { return vivo.HiloRouting()->ResultadoListo(); }));
    EXPECT_FALSE(progreso(valor));
    vivo.Actu_Thread_Routing(movil);
    EXPECT_FALSE(progreso(valor));
    EXPECT_FALSE(vivo.Calculando(porcentaje));
}

} // namespace

namespace {

// A road route of many short legs (about 32 m, a town's junctions) followed from its start: the detail asked
// at the fix reaches past every point within the farthest announcement distance and the "then" distance
// after it (1050 m at a standstill), not only the first ten points, so that no notice comes due before the
// manoeuvre after its point is known.
TEST_F(RoutingVivo, TheDetailAheadReachesPastThePointsWhoseNoticesMayComeDue) {
    auto* corta = new TRuta;
    auto tramos = std::make_unique<TTramosOnRoad>();
    constexpr int kPuntos = 60;
    for (int i = 0; i < kPuntos; ++i) {
        TPuntoCoord p;
        p.De_Doubles(live_test::kLon0 + 0.0004 * i, live_test::kLat0);
        corta->Anyade_Punto_Ruta(corta->Nuevo_Punto(p, ""));
    }
    for (int i = 0; i < kPuntos; ++i) {
        const float largo = i + 1 < kPuntos ? float(corta->At(i)->punto.Distancia(corta->At(i + 1)->punto, 1)) : 0.0f;
        tramos->Anyade_Tramo(i, -1, largo, 10.0f, 0, 0);
    }
    tramos->detallados = 2;
    corta->SetTramosOnRoad(std::move(tramos));
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(corta, error)) << error.c_str();
    movil->Ini_Navegacion(corta, 1);
    ASSERT_EQ(movil->objetivo, corta);
    movil->velocidad = 0.0f;
    int lejano = 0;
    while (lejano < kPuntos - 1 && corta->Distancia_Desde_Inicio(lejano) <= 1050.0f)
        ++lejano;
    ASSERT_GT(lejano, 20) << "the legs are not short enough to show the reach by distance";
    ASSERT_LT(lejano, kPuntos - 2);

    vivo.Actu_Thread_Routing(movil);
    ASSERT_EQ(servicios.limites.size(), 1u);
    EXPECT_GE(servicios.limites[0], lejano + 1);
    EXPECT_LE(servicios.limites[0], kPuntos - 1);
}

} // namespace
