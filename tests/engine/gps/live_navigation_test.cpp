// A mobile navigating towards a waypoint and along routes and tracks: starting, the locator's search radius,
// leaving the line and driving against the route, the end of a route with and without itinerary, skips,
// unknown times and the times to go of a road route, the extrapolation between fixes and targets that are bad
// or go away.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gps/live/mobile.h"
#include "live_fixtures.h"
#include "model/elements/polyline.h"
#include "model/elements/field_alarms.h"
#include "model/fields/field_values.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/spoken_instructions.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/list_positions.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

namespace {

using namespace live_test;

// Metres east of the first place, in degrees of longitude.
double Este(double metros) {
    return metros * kGradosPorMetro / std::cos(kLat0 * 3.14159265358979323846 / 180.0);
}

TPuntoCoord Norte(double metros, double este = 0.0) {
    TPuntoCoord p;
    p.De_Doubles(kLon0 + Este(este), kLat0 + metros * kGradosPorMetro);
    p.altitude = 50.0f;
    return p;
}

// A route due north with points every `paso` metres; with `forma` each leg carries a straight shape, so
// that the mobile is located on the legs.
// A track through the points, timed a second apart from t0, a waypoint attached to every cada-th point (its
// mark), and recalculated: the marks are the points', the track's waypoint list stays empty.
std::unique_ptr<TTrack> TrackPor(const std::vector<TPuntoCoord>& puntos, int cada, double t0) {
    auto track = std::make_unique<TTrack>(nullptr);
    for (size_t i = 0; i < puntos.size(); ++i) {
        TPuntVol p;
        p.punto = puntos[i];
        p.tiempo = t0 + double(i);
        track->Anyade_Punto(p, -1, false);
    }
    for (size_t i = 0; i < puntos.size(); i += size_t(cada)) {
        auto* b = new TBaliza(nullptr);
        b->punto = puntos[i];
        DString mensaje;
        EXPECT_NE(track->Inserta_Hijo(b, TParamsInsertaHijo(), mensaje), nullptr) << i;
    }
    track->Recalculate(true, true, true, nullptr);
    EXPECT_EQ(track->Count(), 0);
    return track;
}

// A track due north, timed points every 10 m, a mark every cada-th point.
std::unique_ptr<TTrack> TrackNorte(int puntos, int cada, double t0) {
    std::vector<TPuntoCoord> v;
    for (int i = 0; i < puntos; ++i)
        v.push_back(Norte(i * 10.0));
    return TrackPor(v, cada, t0);
}

std::unique_ptr<TRuta> RutaNorte(int puntos, double paso, bool forma) {
    auto r = std::make_unique<TRuta>(nullptr);
    for (int i = 0; i < puntos; ++i) {
        DString nombre;
        nombre << "p" << i;
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(Norte(i * paso), nombre.c_str()));
    }
    if (forma)
        for (int i = 0; i + 1 < puntos; ++i) {
            auto f = std::make_unique<TPolilineaCoords>();
            for (int k = 0; k <= 10; ++k)
                f->puntos.push_back(Norte(i * paso + k * paso / 10.0));
            r->SetTramoOnRoad(i, std::move(f), false);
        }
    return r;
}

// A shaped route due north through points at the given distances.
std::unique_ptr<TRuta> RutaPorDistancias(const std::vector<double>& metros) {
    auto r = std::make_unique<TRuta>(nullptr);
    for (double d : metros)
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(Norte(d), "p"));
    for (size_t i = 0; i + 1 < metros.size(); ++i) {
        auto f = std::make_unique<TPolilineaCoords>();
        for (int k = 0; k <= 10; ++k)
            f->puntos.push_back(Norte(metros[i] + k * (metros[i + 1] - metros[i]) / 10.0));
        r->SetTramoOnRoad(int(i), std::move(f), false);
    }
    return r;
}

// The sound lists the sound thread was asked to play, as the program log lists them.
std::vector<std::vector<std::string>> Peticiones(const std::string& log) {
    std::vector<std::vector<std::string>> r;
    std::istringstream in(log);
    std::string linea;
    const std::string cabecera = "*** Ejecuta_WAVs (salen al reves):", item = "  >>>>>>> ";
    while (std::getline(in, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (linea.find(cabecera) != std::string::npos) {
            r.emplace_back();
        } else if (const size_t p = linea.find(item); p != std::string::npos && !r.empty()) {
            r.back().push_back(linea.substr(p + item.size()));
        }
    }
    return r;
}

std::string Palabra(int codigo) {
    TStringNomFitx f;
    if (!SonidoManiobra(codigo, f)) return "?";
    const std::string s = f.c_str();
    return s.substr(s.find_last_of("/\\") + 1);
}

class LiveNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        TDatosMovilMovingMap::ReiniciaNavegacionProceso();
    }
    void TearDown() override {
        TDatosMovilMovingMap::ReiniciaNavegacionProceso();
        orvan_platform::ResetSimulatedClock();
    }
    // Two fixes so that the navigation has a position; the last one at `norte`, `este` metres.
    static void Situa(TDatosMovilMovingMap& m, double norte, double este, double& t) {
        m.Anyade(true, Fix(kLon0 + Este(este), kLat0 + (norte - 1.0) * kGradosPorMetro, t), true);
        t += 1.0;
        m.Anyade(true, Fix(kLon0 + Este(este), kLat0 + norte * kGradosPorMetro, t), true);
        t += 1.0;
    }
    Ajuste<TboolConfig, bool> sin_backup{Config().GravarTrack_MovingMap_BAK, false};
    Ajuste<TintConfig, int> sin_grabar{Config().GravarTrack_MovingMap, 0};
    Ajuste<TboolConfig, bool> sin_animar{Config().Animate_Extrapolating, false};
};

TEST_F(LiveNavigation, StartingTowardsAWaypointPlacesTheMobileBeforeIt) {
    auto ruta = RutaNorte(4, 500.0, true);
    TListaAlarmas alarmas(nullptr);
    Ajuste<TintConfig, int> modo{Config().OffRoadOnRoadMode2, 0};
    Ajuste<TfloatConfig, float> llegada{Config().End_Navigation_Dist, 30.0f};

    TDatosMovilMovingMap m(nullptr, nullptr);
    m.alarmas = &alarmas;
    m.objetivo = ruta.get();
    m.Ini_Navegacion(ruta->At(2));
    EXPECT_EQ(m.objetivo, ruta.get());
    EXPECT_FLOAT_EQ(m.parametro_posicion, 1.0f);
    EXPECT_EQ(m.baliza_objetivo, ruta->At(2));
    // Not the end: no arrival alarm yet.
    EXPECT_EQ(alarmas.Busca(TEnumCampo(527)), nullptr);

    m.Ini_Navegacion(ruta->At(3));
    TAlarmaCampo* a = alarmas.Busca(TEnumCampo(527));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->inferior_on);
    EXPECT_DOUBLE_EQ(a->limite_inferior, 30.0);
    EXPECT_EQ(a->comanda, 2442);

    // A waypoint that is not on the followed route drops the route.
    TBaliza ajena;
    ajena.punto = Norte(5000.0);
    m.Ini_Navegacion(&ajena);
    EXPECT_EQ(m.objetivo, nullptr);
    EXPECT_EQ(m.baliza_objetivo, &ajena);
    EXPECT_TRUE(m.Navegando());
}

TEST_F(LiveNavigation, TheOwnRecordingTrackIsNotATarget) {
    TTrack propio(nullptr);
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.track_grabacion = &propio;
    m.Ini_Navegacion(&propio, 0);
    EXPECT_EQ(m.objetivo, nullptr);
    EXPECT_FALSE(m.Navegando());
    m.track_grabacion = nullptr;
}

TEST_F(LiveNavigation, AStepWhileAnotherRunsAnswersFalseAndChangesNothing) {
    auto ruta = RutaNorte(3, 500.0, true);
    TDatosMovilMovingMap m(nullptr, nullptr);
    double t = kT0;
    Situa(m, 100.0, 0.0, t);
    m.objetivo = ruta.get();
    m.parametro_posicion = 0.3f;
    m.distancia_fuera = 7.0f;
    m.distancia_siguiente = 123.0f;
    TDatosMovilMovingMap::NavegacionOcupada() = true;
    int etapa = 0;
    EXPECT_FALSE(m.Calcula_Navegacion(etapa, 0));
    EXPECT_FLOAT_EQ(m.parametro_posicion, 0.3f);
    EXPECT_FLOAT_EQ(m.distancia_fuera, 7.0f);
    EXPECT_FLOAT_EQ(m.distancia_siguiente, 123.0f);
    TDatosMovilMovingMap::NavegacionOcupada() = false;
    EXPECT_TRUE(m.Calcula_Navegacion(etapa, 0));
    EXPECT_FALSE(TDatosMovilMovingMap::NavegacionOcupada());
}

TEST_F(LiveNavigation, TheSearchRadiusFollowsThePreviousDistanceOffTheLine) {
    auto ruta = RutaNorte(3, 500.0, true);
    TDatosMovilMovingMap m(nullptr, nullptr);
    double t = kT0;
    Situa(m, 100.0, 0.0, t);
    m.objetivo = ruta.get();
    TDatosMovilMovingMap::ReiniciaNavegacionProceso();
    int etapa = 0;
    struct Caso {
        float previa;
        float radio;
    } casos[] = {{0.0f, 1000.0f}, {999.0f, 1000.0f}, {1000.0f, 10000.0f}, {-1.0f, 100000.0f}};
    for (const Caso& c : casos) {
        TDatosMovilMovingMap::ReiniciaNavegacionProceso();
        m.distancia_fuera = c.previa;
        m.Calcula_Navegacion(etapa, 0);
        EXPECT_FLOAT_EQ(m.Radio_Busqueda_Usado(), c.radio) << c.previa;
    }
    // Every 256th far search looks over the whole line.
    TDatosMovilMovingMap::ReiniciaNavegacionProceso();
    for (int i = 1; i <= 512; ++i) {
        m.distancia_fuera = 1000.0f;
        m.Calcula_Navegacion(etapa, 0);
        EXPECT_FLOAT_EQ(m.Radio_Busqueda_Usado(), i % 256 == 0 ? 100000.0f : 10000.0f) << i;
    }
}

TEST_F(LiveNavigation, TheOffRouteCounterStartsAtTheRecalculationDistance) {
    auto ruta = RutaNorte(3, 500.0, true);
    Ajuste<TintConfig, int> umbral{Config().Dist_To_Recalc_OnRoad2, 40};
    struct Caso {
        double este;
        int cuenta;
    } casos[] = {{0.0, 0}, {39.0, 0}, {40.5, 1}, {200.0, 1}};
    for (const Caso& c : casos) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 200.0, c.este, t);
        m.objetivo = ruta.get();
        m.parametro_posicion = 0.5f;
        m.distancia_recorrida = 200.0f;
        m.distancia_fuera = 0.0f;
        int etapa = 0;
        m.Calcula_Navegacion(etapa, 0);
        EXPECT_EQ(m.fuera_ruta, c.cuenta) << c.este;
        EXPECT_NEAR(m.distancia_fuera, c.este, 1.0) << c.este;
        EXPECT_NEAR(m.distancia_recorrida, 200.0, 1.0) << c.este;
        EXPECT_NEAR(m.distancia_siguiente, 300.0 + c.este, 1.5) << c.este;
        EXPECT_EQ(m.tiempo_fuera_ruta.Es_Valido(), c.cuenta > 0) << c.este;
    }
}

TEST_F(LiveNavigation, DrivingAgainstTheRouteCountsAboveFiveKilometresAnHour) {
    auto ruta = RutaNorte(3, 500.0, true);
    constexpr double kPi = 3.14159265358979323846;
    struct Caso {
        float velocidad;
        float rumbo;
        int cuenta;
    } casos[] = {{6.0f / 3.6f, float(kPi), 1}, {5.0f / 3.6f, float(kPi), 0}, {6.0f / 3.6f, 0.0f, 0}};
    for (const Caso& c : casos) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 200.0, 0.0, t);
        m.objetivo = ruta.get();
        m.parametro_posicion = 0.5f;
        m.distancia_recorrida = 200.0f;
        m.distancia_fuera = 0.0f;
        m.fuera_ruta = 0;
        m.rumbo_ruta = 0.0f;
        m.velocidad = c.velocidad;
        m.rumbo = c.rumbo;
        int etapa = 0;
        m.Calcula_Navegacion(etapa, 0);
        EXPECT_EQ(m.fuera_ruta, c.cuenta) << c.velocidad << " " << c.rumbo;
    }
}

TEST_F(LiveNavigation, TheEndOfARouteResetsOrWaitsForTheNextDestination) {
    for (bool con_itinerario : {false, true}) {
        auto ruta = RutaNorte(3, 300.0, false);
        auto itinerario = RutaNorte(3, 1000.0, false);
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 0.0, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        if (con_itinerario) m.Set_Itinerario(itinerario.get(), 0);
        for (double d = 20.0; d <= 600.0 && m.objetivo != nullptr; d += 20.0) {
            m.Anyade(true, FixNorte(d, t), true);
            t += 2.0;
        }
        EXPECT_EQ(m.objetivo, nullptr) << con_itinerario;
        EXPECT_EQ(m.baliza_objetivo, nullptr) << con_itinerario;
        EXPECT_EQ(m.destino_alcanzado, con_itinerario);
        if (!con_itinerario) {
            EXPECT_EQ(m.itinerario, nullptr);
            EXPECT_FLOAT_EQ(m.parametro_posicion, -1.0f);
            EXPECT_FLOAT_EQ(m.distancia_final, -1.0f);
            continue;
        }
        // The next destination waits for a skip.
        EXPECT_EQ(m.indice_itinerario, 0);
        m.Salta_Destino(1);
        EXPECT_EQ(m.indice_itinerario, 1);
        EXPECT_FALSE(m.destino_alcanzado);
    }
}

// Following a track: every fix places the mobile on it and the target point moves along with it. The
// navigation walks a track's marks (the points' attached waypoints, as the recalculation lists them), not
// its waypoint list, which a track read from a file leaves empty. The track was never drawn: the leg
// locator projects it itself.
TEST_F(LiveNavigation, FollowingATrackPlacesEachFixOnItAndMovesTheTargetOn) {
    // Timed points every 10 m, a mark every 100 m.
    auto track = TrackNorte(191, 10, kT0 - 1000.0);
    ASSERT_EQ(Num_Posiciones_Lista(*track), 20);
    ASSERT_EQ(track->proyeccion_stock, 0);
    TDatosMovilMovingMap m(nullptr, nullptr);
    double t = kT0;
    Situa(m, 0.0, 0.0, t);
    m.Ini_Navegacion(track.get(), 0);
    ASSERT_EQ(m.objetivo, track.get());
    float anterior = -1.0f;
    // The first fix within the first point's radius starts the following.
    for (double d = 0.0; d <= 1500.0; d += 30.0) {
        SCOPED_TRACE(d);
        m.Anyade(true, FixNorte(d, t), true);
        t += 1.0;
        ASSERT_EQ(m.objetivo, track.get());
        EXPECT_GE(m.parametro_posicion, anterior);
        // On leg k the parameter is k + 0.5; near the start of a leg (under the advance distance, at most
        // a quarter of the leg) the previous one is kept: k - 0.5.
        const double tramo = std::floor(d / 100.0);
        EXPECT_GE(m.parametro_posicion, tramo - 0.5);
        EXPECT_LE(m.parametro_posicion, tramo + 0.5);
        ASSERT_NE(m.baliza_objetivo, nullptr);
        EXPECT_GT(m.baliza_objetivo->punto.Latitud(), Norte(d - 1.0).Latitud());
        anterior = m.parametro_posicion;
    }
}

// On a track's first leg the line's bearing ahead is the leg's own: the point before the first, whose heading
// the bearing ahead takes elsewhere, does not exist, and its 0 turned the shown heading (the route magnet's)
// north. The points lie farther apart than the locator looks ahead on a track.
TEST_F(LiveNavigation, OnATracksFirstLegTheShownHeadingIsTheLegsNotNorth) {
    Ajuste<TintConfig, int> iman{Config().OnRoadMagnet_RouteDist, 50};
    Ajuste<TintConfig, int> rumbo_iman{Config().OnRoadMagnet_Bearing, 1};
    std::vector<TPuntoCoord> puntos;
    for (int i = 0; i < 5; ++i)
        puntos.push_back(Norte(0.0, i * 200.0));
    auto track = TrackPor(puntos, 1, kT0 - 1000.0);
    const double este = 3.14159265358979323846 / 2.0;
    TDatosMovilMovingMap m(nullptr, nullptr);
    double t = kT0;
    for (double metros : {20.0, 30.0}) {
        TDatosGPSActual d = Fix(kLon0 + Este(metros), kLat0, t);
        d.velocidad = 10.0f;
        d.rumbo = float(este);
        m.Anyade(true, d, true);
        t += 1.0;
    }
    m.Ini_Navegacion(track.get(), 0);
    ASSERT_EQ(m.objetivo, track.get());
    EXPECT_NEAR(m.rumbo_ruta, este, 0.01);
    EXPECT_NEAR(m.Rumbo_Mostrado(), este, 0.01);
}

TEST_F(LiveNavigation, SkippingIsPossibleUpToTheEnds) {
    auto track = TrackNorte(31, 10, kT0);
    ASSERT_EQ(Num_Posiciones_Lista(*track), 4);
    auto ruta = RutaNorte(3, 100.0, false);
    auto itinerario = RutaNorte(3, 1000.0, false);
    struct Caso {
        bool es_ruta;
        float parametro;
        int indice; // itinerary index; -1 without itinerary
        bool anterior, siguiente;
    } casos[] = {
        {false, -1.0f, -1, false, true}, {false, 0.0f, -1, true, true},  {false, 1.9f, -1, true, true},
        {false, 2.0f, -1, true, false},  {true, 0.5f, -1, false, false}, {true, 0.5f, 0, false, true},
        {true, 0.5f, 1, true, true},     {true, 0.5f, 2, true, false},
    };
    for (const Caso& c : casos) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        EXPECT_FALSE(m.Puede_Anterior());
        EXPECT_FALSE(m.Puede_Siguiente());
        m.objetivo = c.es_ruta ? static_cast<TTrackRutaBase*>(ruta.get()) : track.get();
        m.parametro_posicion = c.parametro;
        if (c.indice >= 0) m.Set_Itinerario(itinerario.get(), c.indice);
        EXPECT_EQ(m.Puede_Anterior(), c.anterior) << c.es_ruta << " " << c.parametro << " " << c.indice;
        EXPECT_EQ(m.Puede_Siguiente(), c.siguiente) << c.es_ruta << " " << c.parametro << " " << c.indice;
    }
}

TEST_F(LiveNavigation, UnknownOrZeroSpeedsLeaveTheTimesUnknown) {
    // Standing still towards a waypoint: the average speed is 0.
    {
        TDatosMovilMovingMap m(nullptr, nullptr);
        TBaliza destino;
        destino.punto = Norte(1000.0);
        double t = kT0;
        m.Anyade(true, FixNorte(0.0, t), true);
        m.Anyade(true, FixNorte(0.0, t + 5.0), true);
        m.Ini_Navegacion(&destino);
        int etapa = 0;
        m.Calcula_Navegacion(etapa, 0);
        EXPECT_NEAR(m.distancia_siguiente, 1000.0, 1.0);
        EXPECT_DOUBLE_EQ(m.tiempo_siguiente, -1.0);
        EXPECT_DOUBLE_EQ(m.tiempo_final, -1.0);
    }
    // Along a route whose legs carry no times, the route's own times are asked (-1.0) and fail: unknown,
    // never minus the distances.
    {
        auto ruta = RutaNorte(3, 500.0, true);
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 100.0, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        int etapa = 0;
        m.Calcula_Navegacion(etapa, 0);
        EXPECT_GT(m.distancia_siguiente, 0.0f);
        EXPECT_DOUBLE_EQ(m.tiempo_siguiente, -1.0);
        EXPECT_DOUBLE_EQ(m.tiempo_final, -1.0);
    }
}

TEST_F(LiveNavigation, TheTimesToGoAreTheRoadLegsTimesInHoursAndMinutes) {
    // A road route of 1 km on a 50 km/h road (72 s) then 2 km on a 90 km/h road (80 s), with the closing leg
    // the routing leaves at the end; the times are the route's own (its legs' speeds, not the mobile's).
    auto ruta = RutaPorDistancias({0.0, 1000.0, 3000.0});
    auto tramos = std::make_unique<TTramosOnRoad>();
    tramos->Anyade_Tramo(0, 1, 1000.0f, 50.0f / 3.6f, 0, -1);
    tramos->Anyade_Tramo(1, 2, 2000.0f, 90.0f / 3.6f, 0, -1);
    tramos->Anyade_Tramo(2, -1, 0.0f, 1.0f, 0, -1);
    ruta->SetTramosOnRoad(std::move(tramos));
    const TParamsRetValCampo si(true, false, 0, 1, 0);
    struct Caso {
        double norte;            // the mobile's place along the route, metres
        double siguiente, final; // the times to the next point and to the end, seconds
        const char* texto_siguiente;
        const char* texto_final; // hours and minutes, the part of a minute left out
    } casos[] = {
        {100.0, 64.8, 144.8, "00:01", "00:02"},
        {800.0, 14.4, 94.4, "00:00", "00:01"},
        {1200.0, 72.0, 72.0, "00:01", "00:01"},
        {2900.0, 4.0, 4.0, "00:00", "00:00"},
    };
    for (const Caso& c : casos) {
        TDatosMovilMovingMap m(nullptr, nullptr);
        m.activo = true;
        double t = kT0;
        Situa(m, c.norte, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        ASSERT_EQ(m.objetivo, ruta.get()) << c.norte;
        EXPECT_NEAR(m.distancia_final, 3000.0 - c.norte, 2.0) << c.norte;
        for (const auto& [campo, segundos, texto] :
             {std::tuple{302, c.siguiente, c.texto_siguiente}, std::tuple{303, c.final, c.texto_final}}) {
            TValCampo v;
            ASSERT_TRUE(m.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, si)) << campo;
            EXPECT_NEAR(v.valor, segundos, 0.5) << campo << " at " << c.norte << " m";
            EXPECT_STREQ(v.texto.c_str(), texto) << campo << " at " << c.norte << " m";
        }
    }
}

// The next turn's street and lanes (fields 318 and 364) are its point's description split at the "#" the
// route detailing writes before the lanes; only a road route's point has lanes.
TEST_F(LiveNavigation, TheNextTurnsStreetAndLanesComeFromItsDescription) {
    const TParamsRetValCampo si(true, false, 0, 1, 0);
    const struct {
        const char* descripcion;
        bool carretera;
        const char* calle;
        const char* carriles;
    } casos[] = {
        {"Calle del Este#1e1a1Da1", true, "Calle del Este", "1e1a1Da1"},
        {"Calle del Este", true, "Calle del Este", ""},
        {"Calle del Este#1e1a1Da1", false, ":p:   Calle del Este#1e1a1Da1", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descripcion);
        auto ruta = RutaPorDistancias({0.0, 1000.0, 3000.0});
        ruta->At(1)->SetSubString(TBaliza::kDescripcion, c.descripcion);
        if (c.carretera) {
            auto tramos = std::make_unique<TTramosOnRoad>();
            tramos->Anyade_Tramo(0, 1, 1000.0f, 50.0f / 3.6f, 0, -1);
            tramos->Anyade_Tramo(1, 2, 2000.0f, 50.0f / 3.6f, 0, -1);
            tramos->Anyade_Tramo(2, -1, 0.0f, 1.0f, 0, -1);
            ruta->SetTramosOnRoad(std::move(tramos));
        }
        TDatosMovilMovingMap m(nullptr, nullptr);
        m.activo = true;
        double t = kT0;
        Situa(m, 600.0, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        ASSERT_EQ(m.objetivo, ruta.get());
        TValCampo calle, carriles;
        m.Retorna_Val_Campo_Global2(TEnumCampo(318), calle, si);
        m.Retorna_Val_Campo_Global2(TEnumCampo(364), carriles, si);
        EXPECT_STREQ(calle.texto.c_str(), c.calle);
        EXPECT_STREQ(carriles.texto.c_str(), c.carriles);
    }
}

TEST_F(LiveNavigation, TheExtrapolationAdvancesAlongTheRouteAndStopsAtItsEnd) {
    auto ruta = RutaNorte(3, 500.0, true);
    Ajuste<TboolConfig, bool> animar{Config().Animate_Extrapolating, true};
    Ajuste<TintConfig, int> adelanto{Config().Future_Extrapolating, 1000};
    Ajuste<TintConfig, int> iman{Config().OnRoadMagnet_RouteDist, 50};
    Ajuste<TintConfig, int> refresco{Config().MinRefresh_Extrapolating, 0};
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.objetivo = ruta.get();
    m.parametro_posicion = 0.5f;
    m.distancia_recorrida = 200.0f;
    m.distancia_fuera = 2.0f;
    m.velocidad = 10.0f;
    m.aceleracion_longitudinal = 0.0f;
    int etapa = 0;
    // 1000 ms elapsed plus 1000 ms of look-ahead at 10 m/s: 20 m further.
    ASSERT_TRUE(m.Extrapola(1000, etapa));
    EXPECT_NEAR(m.ultima_distancia_navegada, 220.0, 0.01);
    EXPECT_NEAR(m.baliza_actual.punto.Distancia(Norte(220.0), 1), 0.0, 0.5);
    EXPECT_NEAR(m.distancia_siguiente, 280.0, 0.5);
    // Beyond a second only on a street found and flagged as a road: neither, then a street that is no road.
    EXPECT_FALSE(m.Extrapola(1001, etapa));
    m.calle_encontrada = true;
    EXPECT_FALSE(m.Extrapola(1001, etapa));
    EXPECT_NEAR(m.ultima_distancia_navegada, 220.0, 0.01) << "not moved";
    // Far past the end on a road: the place stops at the route's last point.
    m.calle_carretera = true;
    ASSERT_TRUE(m.Extrapola(500000, etapa));
    EXPECT_LE(m.ultima_distancia_navegada, ruta->Longitud_Total() + 0.01f);
    EXPECT_NEAR(m.baliza_actual.punto.Distancia(Norte(1000.0), 1), 0.0, 0.5);
    // Too slow, too far off the line, or on a track: nothing is extrapolated.
    m.velocidad = 1.0f;
    EXPECT_FALSE(m.Extrapola(1000, etapa));
    m.velocidad = 10.0f;
    m.distancia_fuera = 60.0f;
    EXPECT_FALSE(m.Extrapola(1000, etapa));
}

TEST_F(LiveNavigation, BadTargetsAndValuesGiveDefinedAnswers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Targets with no point and one point.
    for (int puntos : {0, 1}) {
        auto ruta = RutaNorte(puntos, 500.0, false);
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 10.0, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        int etapa = 0;
        EXPECT_TRUE(m.Calcula_Navegacion(etapa, 0)) << puntos;
        TPuntoCoord destino;
        m.Punto_Destino(destino);
        EXPECT_EQ(destino.Rellenado(), puntos == 1);
        m.Salta_Destino(1);
        m.Salta_Destino(-1);
        m.Repite_Aviso(true);
    }
    // NaN speed and position.
    {
        auto ruta = RutaNorte(3, 500.0, true);
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 100.0, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        m.velocidad = float(nan);
        int etapa = 0;
        EXPECT_TRUE(m.Calcula_Navegacion(etapa, 0));
        EXPECT_FALSE(m.Extrapola(1000, etapa));
        m.Anyade(true, Fix(nan, nan, t), true);
        EXPECT_TRUE(m.Calcula_Navegacion(etapa, 0));
    }
    // A target deleted while navigated is forgotten.
    {
        auto ruta = RutaNorte(3, 500.0, true);
        TDatosMovilMovingMap m(nullptr, nullptr);
        double t = kT0;
        Situa(m, 100.0, 0.0, t);
        m.Ini_Navegacion(ruta.get(), 0);
        ASSERT_EQ(m.objetivo, ruta.get());
        m.Elemento_Destruido(ruta.get());
        ruta.reset();
        EXPECT_EQ(m.objetivo, nullptr);
        EXPECT_FALSE(m.Navegando());
        int etapa = 0;
        EXPECT_TRUE(m.Calcula_Navegacion(etapa, 0));
        TBaliza destino;
        destino.punto = Norte(500.0);
        m.Ini_Navegacion(&destino);
        m.Elemento_Destruido(&destino);
        EXPECT_EQ(m.baliza_objetivo, nullptr);
    }
}

// A road route (its legs have shapes) is located on its legs, which alone never take the mobile past the
// last point: the end is still reached. Within 20 m of it (or once past it) the end is said at once and the
// navigation ends, as it does on a route located by its points.
TEST_F(LiveNavigation, TheEndOfARoadRouteIsSaidAndEndsTheNavigation) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    Ajuste<TboolConfig, bool> mudo{Config().Volumen_Mute, true};
    auto ruta = RutaPorDistancias({0.0, 300.0, 600.0});
    const int16_t codigos[] = {maniobra::kInicio, maniobra::kDerecha, maniobra::kFin};
    for (int i = 0; i < 3; ++i)
        ruta->At(i)->codigo_icono = codigos[i];
    TContextoRouting contexto(nullptr);
    Routing_AvisosTramo(contexto, *ruta, 0, 2);
    TDatosMovilMovingMap m(nullptr, nullptr);
    double t = kT0;
    Situa(m, 0.0, 0.0, t);
    m.Ini_Navegacion(ruta.get(), 0);
    double fin = -1.0;
    for (double d = 15.0; d <= 690.0 && m.objetivo != nullptr; d += 15.0) {
        m.Anyade(true, FixNorte(d, t), true);
        t += 1.0;
        if (m.objetivo == nullptr) fin = d;
    }
    EXPECT_EQ(m.objetivo, nullptr) << "the navigation did not end at the route's end";
    EXPECT_GT(fin, 580.0);
    EXPECT_LE(fin, 615.0);
    EXPECT_FLOAT_EQ(m.parametro_posicion, -1.0f);
    EXPECT_FLOAT_EQ(m.distancia_final, -1.0f);
    // The end's words: announced on the way in, then said once more as it is reached, last of all.
    const auto peticiones = Peticiones(log.Text());
    const std::string llegada = Palabra(maniobra::kFin);
    ASSERT_FALSE(peticiones.empty());
    EXPECT_EQ(peticiones.back(), std::vector<std::string>{llegada});
    EXPECT_EQ(std::count(peticiones.begin(), peticiones.end(), std::vector<std::string>{llegada}), 2);
}

TEST_F(LiveNavigation, AnnouncementsComeInRouteOrderWithThenBeforeACloseTurn) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    Ajuste<TboolConfig, bool> mudo{Config().Volumen_Mute, true};
    // A right turn at 900 m, a left turn 200 m after it, the end at 1800 m.
    auto ruta = RutaPorDistancias({0.0, 900.0, 1100.0, 1800.0});
    const int16_t codigos[] = {maniobra::kInicio, maniobra::kDerecha, maniobra::kIzquierda, maniobra::kFin};
    for (int i = 0; i < 4; ++i)
        ruta->At(i)->codigo_icono = codigos[i];
    TContextoRouting contexto(nullptr);
    Routing_AvisosTramo(contexto, *ruta, 0, 3);
    TDatosMovilMovingMap m(nullptr, nullptr);
    double t = kT0;
    Situa(m, 0.0, 0.0, t);
    m.Ini_Navegacion(ruta.get(), 0);
    for (double d = 15.0; d <= 1800.0 && m.objetivo != nullptr; d += 15.0) {
        m.Anyade(true, FixNorte(d, t), true);
        t += 1.0;
    }
    const auto peticiones = Peticiones(log.Text());
    const std::string derecha = Palabra(maniobra::kDerecha), izquierda = Palabra(maniobra::kIzquierda),
                      entonces = Palabra(maniobra::kEntonces);
    int ultima_derecha = -1, primera_izquierda = -1, con_entonces = 0, con_distancia = 0;
    for (size_t i = 0; i < peticiones.size(); ++i) {
        const auto& p = peticiones[i];
        const auto en = [&](const std::string& w) { return std::find(p.begin(), p.end(), w) - p.begin(); };
        const long a = en(derecha), b = en(izquierda), e = en(entonces);
        if (a < long(p.size())) {
            ultima_derecha = int(i);
            // The left turn 200 m after it follows every announcement of the right turn, after "then".
            EXPECT_LT(e, long(p.size())) << i;
            EXPECT_LT(a, e) << i;
            EXPECT_LT(e, b) << i;
            ++con_entonces;
            if (p.front().rfind("after", 0) == 0) ++con_distancia;
        } else if (b < long(p.size()) && primera_izquierda < 0) {
            primera_izquierda = int(i);
        }
    }
    EXPECT_GE(con_entonces, 2);
    EXPECT_GE(con_distancia, 1);
    ASSERT_GE(primera_izquierda, 0);
    EXPECT_LT(ultima_derecha, primera_izquierda);
}

} // namespace
