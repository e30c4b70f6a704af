// The live data fields of a mobile and of the fleet: no-data texts, limits and derived values, the state
// rules (counters answer on an inactive mobile), the hand-over of unknown fields, clocks before 2009 and
// the fleet's own fields with the alarm check of the forwarded ones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "gps/live/fleet.h"
#include "gps/live/fleet_navigation_hooks.h"
#include "gps/live/terrain_query.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/protocol_list.h"
#include "live_fixtures.h"
#include "model/elements/element_root.h"
#include "model/elements/field_alarms.h"
#include "model/fields/field_values.h"
#include "platform/system_clock.h"
#include "test_support/data_set_double.h"
#include "model/dataset/geocode_results.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/tracks.h"

namespace {

using namespace live_test;

const TParamsRetValCampo kSI(true, false, 0, 1, 0);

struct Respuesta {
    bool sabe;
    double numero;
    std::string texto;
};

Respuesta Pide(TElementoGPS& e, int campo) {
    TValCampo v;
    const bool r = e.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, kSI);
    return {r, v.valor, v.texto.c_str()};
}

// An element that answers one field with a fixed text, as a training profile would.
class Perfil : public TElementoGPS {
public:
    explicit Perfil(int campo) : TElementoGPS(OBJ_SINGLETON, nullptr), campo_(campo) {}
    bool Retorna_Val_Campo_Global2(TEnumCampo c, TValCampo& v, const TParamsRetValCampo&) override {
        if (int(c) != campo_) return false;
        v.texto = "profile";
        return true;
    }

private:
    int campo_;
};

class LiveFields : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        TDatosMovilMovingMap::ReiniciaNavegacionProceso();
    }
    void TearDown() override { orvan_platform::ResetSimulatedClock(); }
    // An active mobile with two fixes, the last at `alt` metres of altitude.
    static void Activa(TDatosMovilMovingMap& m, float alt = 50.0f) {
        m.activo = true;
        m.Anyade(true, FixNorte(0.0, kT0, alt), true);
        m.Anyade(true, FixNorte(1.0, kT0 + 1.0, alt), true);
        m.gps = FixNorte(1.0, kT0 + 1.0, alt);
        m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->punto.altitude = alt;
    }
    Ajuste<TboolConfig, bool> sin_backup{Config().GravarTrack_MovingMap_BAK, false};
    Ajuste<TintConfig, int> sin_grabar{Config().GravarTrack_MovingMap, 0};
    Ajuste<TfloatConfig, float> usuario{Config().UserMaxSpeed, 0.0f};
};

TEST_F(LiveFields, MotionAndFixFieldsShowNoDataAtTheirLimits) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    m.velocidad = 0.1f;
    Respuesta r = Pide(m, 21);
    EXPECT_TRUE(r.sabe);
    EXPECT_EQ(r.numero, 0.0);
    EXPECT_EQ(m.velocidad, 0.0f);
    m.velocidad = 0.1f;
    EXPECT_EQ(Pide(m, 390).texto, "--");

    // Without a current fix speed and course have no data.
    m.gps.fixValido = false;
    m.velocidad = 5.0f;
    EXPECT_EQ(Pide(m, 21).texto, "--");
    EXPECT_EQ(Pide(m, 22).texto, "--");
    m.gps.fixValido = true;

    // Altitude -9999 and an unknown ground.
    m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->punto.altitude = -9999.0f;
    EXPECT_EQ(Pide(m, 41).texto, "--");
    m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->punto.altitude = 120.0f;
    EXPECT_EQ(Pide(m, 41).numero, 120.0);
    EXPECT_EQ(Pide(m, 37).texto, "--");
    EXPECT_EQ(Pide(m, 57).texto, "--");

    // Signal quality from the satellite count when the receiver gives none.
    struct Caso {
        int satelites, calidad;
        double esperado;
    } casos[] = {{3, -1, 50.0}, {7, -1, 100.0}, {0, -1, 0.0}, {-1, -1, 0.0}, {7, 35, 35.0}};
    for (const Caso& c : casos) {
        m.gps.satelites = c.satelites;
        m.gps.calidadSenyal = c.calidad;
        r = Pide(m, 363);
        EXPECT_TRUE(r.sabe);
        EXPECT_DOUBLE_EQ(r.numero, c.esperado) << c.satelites << " " << c.calidad;
    }
}

TEST_F(LiveFields, GlideRatiosAndAltitudeDifferencesUseTheTargetAndTheFinalPoint) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m, 50.5f);
    EXPECT_EQ(Pide(m, 315).texto, "--");
    EXPECT_EQ(Pide(m, 316).texto, "--");
    EXPECT_FALSE(Pide(m, 312).sabe);
    TBaliza destino;
    destino.punto.altitude = 50.0f;
    m.baliza_objetivo = &destino;
    m.distancia_siguiente = 2000.0f;
    EXPECT_DOUBLE_EQ(Pide(m, 315).numero, 100.0);
    m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->punto.altitude = 250.0f;
    EXPECT_NEAR(Pide(m, 315).numero, 10.0, 1e-6);
    EXPECT_NEAR(Pide(m, 337).numero, -200.0, 1e-6);

    // Along a route the final point is the route's last point, for 316 and 338 alike.
    TRuta ruta(nullptr);
    for (int i = 0; i < 3; ++i) {
        TPuntoCoord p;
        p.De_Doubles(kLon0, kLat0 + i * 0.01);
        p.altitude = i == 2 ? 150.0f : 0.0f;
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, "p"));
    }
    m.objetivo = &ruta;
    m.distancia_final = 5000.0f;
    EXPECT_NEAR(Pide(m, 316).numero, 50.0, 1e-6);
    EXPECT_NEAR(Pide(m, 338).numero, -100.0, 1e-6);
    ruta.At(2)->punto.altitude = -2000.0f;
    EXPECT_EQ(Pide(m, 338).texto, "--");
    m.objetivo = nullptr;
    m.baliza_objetivo = nullptr;
}

TEST_F(LiveFields, SpeedLimitsTakeTheUsersMaximum) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    struct Caso {
        bool calle;
        float limite, usuario_kmh, velocidad;
        int campo;
        const char* texto; // nullptr: a number
        double numero;
    } casos[] = {
        {true, 25.0f, 80.0f, 25.0f, 347, nullptr, 25.0 - 80.0 * 0.27777779},
        {true, 25.0f, 0.0f, 30.0f, 347, nullptr, 5.0},
        {false, 25.0f, 80.0f, 25.0f, 347, "--", 0.0},
        {false, -1.0f, 36.0f, 5.0f, 99, nullptr, 10.0},
        {false, -1.0f, 0.0f, 5.0f, 99, "--", 0.0},
        {true, 25.0f, 36.0f, 5.0f, 99, nullptr, 10.0},
        {true, 8.0f, 36.0f, 5.0f, 99, nullptr, 8.0},
    };
    for (const Caso& c : casos) {
        Ajuste<TfloatConfig, float> u{Config().UserMaxSpeed, c.usuario_kmh};
        m.calle_encontrada = c.calle;
        m.limite_velocidad_calle = c.limite;
        m.velocidad = c.velocidad;
        const Respuesta r = Pide(m, c.campo);
        EXPECT_TRUE(r.sabe);
        if (c.texto != nullptr)
            EXPECT_EQ(r.texto, c.texto) << c.campo;
        else
            EXPECT_NEAR(r.numero, c.numero, 1e-4) << c.campo << " " << c.limite;
    }
}

TEST_F(LiveFields, ProgressAlongTheTargetInPercent) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    EXPECT_EQ(Pide(m, 311).texto, "--");
    TRuta ruta(nullptr);
    TPuntoCoord a, b;
    a.De_Doubles(kLon0, kLat0);
    b.De_Doubles(kLon0, kLat0 + 10000.0 * kGradosPorMetro);
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(a, "a"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(b, "b"));
    m.objetivo = &ruta;
    m.distancia_recorrida = ruta.Longitud_Total() / 4.0f;
    EXPECT_EQ(Pide(m, 311).texto, "25%");
    ruta.At(1)->Desplaza_a(a, 0, EFlagsDesplazaObj(0));
    EXPECT_EQ(Pide(m, 311).texto, "--");
    m.objetivo = nullptr;
}

// A road route of six points 100 m apart, as the routing leaves it: legs with their distances and speeds,
// and a manoeuvre code in each point: start, none, right, plain, left, end.
void RutaConManiobras(TRuta& ruta) {
    const int16_t codigos[] = {401, 0, 201, 1, 302, 402};
    for (int i = 0; i < 6; ++i) {
        TPuntoCoord p;
        p.De_Doubles(kLon0, kLat0 + i * 100.0 * kGradosPorMetro);
        TBaliza* b = ruta.Nuevo_Punto(p, "p");
        b->codigo_icono = codigos[i];
        ruta.Anyade_Punto_Ruta(b);
    }
    auto tramos = std::make_unique<TTramosOnRoad>();
    // Leg 2 leaves the right turn on a 50 km/h road; the others are 90 km/h roads.
    for (int i = 0; i < 5; ++i)
        tramos->Anyade_Tramo(i, i + 1, 100.0f, i == 2 ? 13.9f : 25.0f, 0, -1);
    ruta.SetTramosOnRoad(std::move(tramos));
}

TEST_F(LiveFields, ManoeuvresAheadAreMeasuredFromTheDistanceAlong) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    EXPECT_EQ(Pide(m, 351).texto, "--");
    EXPECT_EQ(Pide(m, 351).numero, -1000.0);
    EXPECT_EQ(Pide(m, 352).numero, -100.0);
    TRuta ruta(nullptr);
    RutaConManiobras(ruta);
    m.objetivo = &ruta;
    struct Caso {
        float recorrido, parametro;
        int campo;
        double numero; // -1000: no data
    } casos[] = {
        // Half-way between points 1 and 2: the right turn is 50 m ahead, then the left turn, then the end;
        // the start, a point without manoeuvre and a plain point are no manoeuvres.
        {150.0f, 1.5f, 351, 50.0},
        {150.0f, 1.5f, 367, 250.0},
        {150.0f, 1.5f, 368, 350.0},
        {150.0f, 1.5f, 369, -1000.0},
        {150.0f, 1.5f, 371, -1000.0},
        // Past the right turn.
        {210.0f, 2.1f, 351, 190.0},
        {210.0f, 2.1f, 367, 290.0},
        // Before the start is located nothing is ahead.
        {-1.0f, -1.0f, 367, -1000.0},
    };
    for (const Caso& c : casos) {
        m.distancia_recorrida = c.recorrido;
        m.parametro_posicion = c.parametro;
        m.distancia_siguiente = -1.0f;
        const Respuesta r = Pide(m, c.campo);
        EXPECT_TRUE(r.sabe);
        EXPECT_NEAR(r.numero, c.numero, 1e-3) << c.campo << " at " << c.recorrido;
        if (c.numero == -1000.0) {
            EXPECT_EQ(r.texto, "--") << c.campo;
        }
    }
    // The speed limit of the road the next manoeuvre takes: its 50 km/h class, then the 90 km/h one.
    m.distancia_recorrida = 150.0f;
    m.parametro_posicion = 1.5f;
    EXPECT_NEAR(Pide(m, 352).numero, 50.0 / 3.6, 1e-4);
    m.distancia_recorrida = 210.0f;
    m.parametro_posicion = 2.1f;
    EXPECT_NEAR(Pide(m, 352).numero, 90.0 / 3.6, 1e-4);
    // Past the last manoeuvre, and along a route without road legs, the distance to the next point stands in.
    m.distancia_recorrida = 520.0f;
    m.parametro_posicion = 5.0f;
    m.distancia_siguiente = 77.0f;
    EXPECT_NEAR(Pide(m, 351).numero, 77.0, 1e-4);
    EXPECT_EQ(Pide(m, 352).texto, "--");
    TRuta recta(nullptr);
    TPuntoCoord a, b;
    a.De_Doubles(kLon0, kLat0);
    b.De_Doubles(kLon0, kLat0 + 0.01);
    recta.Anyade_Punto_Ruta(recta.Nuevo_Punto(a, "a"));
    recta.Anyade_Punto_Ruta(recta.Nuevo_Punto(b, "b"));
    m.objetivo = &recta;
    m.distancia_recorrida = 10.0f;
    m.parametro_posicion = 0.1f;
    EXPECT_NEAR(Pide(m, 351).numero, 77.0, 1e-4);
    m.distancia_siguiente = -1.0f;
    EXPECT_EQ(Pide(m, 351).texto, "--");
    m.objetivo = nullptr;
}

TEST_F(LiveFields, AddressFieldsShowTheStreetTheMagnetFound) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    // No street known: empty texts, still answered; the address looked up now needs a data set.
    for (int campo : {46, 95, 96}) {
        const Respuesta r = Pide(m, campo);
        EXPECT_TRUE(r.sabe) << campo;
        EXPECT_EQ(r.texto, "") << campo;
    }
    EXPECT_FALSE(Pide(m, 395).sabe);
    // The street result has no road number: no data, number 0.
    const Respuesta numero = Pide(m, 218);
    EXPECT_TRUE(numero.sabe);
    EXPECT_EQ(numero.texto, "--");
    EXPECT_EQ(numero.numero, 0.0);
    auto calle = std::make_unique<TGeoCode>();
    calle->ciudad = "Monaco";
    calle->calle = "Boulevard Albert 1er";
    calle->kilometro = 2450;
    m.iman = std::move(calle);
    m.calle_encontrada = true;
    EXPECT_EQ(Pide(m, 95).texto, "Boulevard Albert 1er");
    const std::string todo = Pide(m, 46).texto;
    EXPECT_NE(todo.find("Monaco"), std::string::npos) << todo;
    EXPECT_NE(todo.find("Boulevard Albert 1er"), std::string::npos) << todo;
    DString pk;
    ASSERT_TRUE(static_cast<TGeoCode*>(m.iman.get())->A_StrPk(pk));
    EXPECT_EQ(Pide(m, 96).texto, pk.c_str());
    EXPECT_FALSE(Pide(m, 96).texto.empty());
}

TEST_F(LiveFields, PositionGlideSlopeAndLapFields) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    // The position: "--" without a fix; else the configured text with its last tab as a line break and
    // other tabs as two blanks.
    m.gps.fixValido = false;
    EXPECT_EQ(Pide(m, 19).texto, "--");
    m.gps.fixValido = true;
    TPuntoCoord p;
    m.Ultima_Posicion(p, 0, false, false);
    DString configurado;
    p.Coord_a_String(configurado, true, int(Config().DatumDisplay));
    std::string esperado = configurado.c_str();
    const size_t tab = esperado.rfind('\t');
    ASSERT_NE(tab, std::string::npos) << esperado;
    esperado.replace(tab, 1, "\r\n");
    for (size_t k; (k = esperado.find('\t')) != std::string::npos;)
        esperado.replace(k, 1, "  ");
    EXPECT_EQ(Pide(m, 19).texto, esperado);
    // The pointer's position in the configured format; nothing while there is no pointer.
    EXPECT_EQ(Pide(m, 0).texto, "");
    m.posicion_puntero = p;
    DString puntero;
    p.Coord_a_String(puntero);
    EXPECT_EQ(Pide(m, 0).texto, puntero.c_str());

    // The glide ratio: the instrument's when it gives one, else the recent fixes' (level flight: 0).
    EXPECT_EQ(Pide(m, 58).numero, 0.0);
    m.gps.instrumentos[TDatosGPSActual::kPlaneo] = 12.5f;
    m.gps.presencias[TDatosGPSActual::kPresValor13] = true;
    EXPECT_FLOAT_EQ(float(Pide(m, 58).numero), 12.5f);

    // The slope of the active track only while moving.
    m.velocidad = 0.0f;
    EXPECT_EQ(Pide(m, 59).texto, "--");
    // Sending positions: no task runs here.
    EXPECT_EQ(Pide(m, 81).texto, "Off");

    // Laps of the recording track: none without one; the first lap's name while the track has no lap.
    EXPECT_TRUE(Pide(m, 240).sabe);
    EXPECT_EQ(Pide(m, 240).texto, "");
    TTrack grabacion(nullptr);
    m.track_grabacion = &grabacion;
    Ajuste<TintConfig, int> sin_vueltas{Config().TrackLegMode2, 0};
    const std::string primera = Pide(m, 248).texto;
    EXPECT_EQ(primera.substr(primera.size() >= 2 ? primera.size() - 2 : 0), " 1") << primera;
    TValCampo v;
    EXPECT_TRUE(m.Retorna_Val_Campo_Global2(TEnumCampo(247), v, kSI));
    EXPECT_EQ(v.objeto, nullptr) << "no lap before the last";
    m.track_grabacion = nullptr;
}

TEST_F(LiveFields, NavigationFieldsWithoutATargetShowNoData) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    for (int campo : {301, 527, 309, 317, 302, 303, 353, 354, 304, 305, 307, 382, 383, 384}) {
        const Respuesta r = Pide(m, campo);
        EXPECT_TRUE(r.sabe) << campo;
        EXPECT_EQ(r.texto, "--") << campo;
    }
    EXPECT_FALSE(Pide(m, 313).sabe);
    EXPECT_FALSE(Pide(m, 372).sabe);
    EXPECT_FALSE(Pide(m, 380).sabe);
    // Unknown times stay unknown: never a negative duration.
    m.tiempo_siguiente = -1.0;
    EXPECT_EQ(Pide(m, 302).texto, "--");
    m.tiempo_siguiente = 3720.0;
    EXPECT_EQ(Pide(m, 302).texto.substr(0, 5), "01:02");
}

// A terrain query that answers two values from the place's latitude (the smaller one first or second by
// turns), counting its calls.
int consultas_terreno = 0;
bool TerrenoDePrueba(TDatos_Orvandal*, const TPuntoCoord& lugar, float& a, float& b) {
    ++consultas_terreno;
    const float metros = float((lugar.Latitud() - kLat0) / kGradosPorMetro);
    a = metros + 1.0f;
    b = metros;
    if (consultas_terreno % 2 == 0) std::swap(a, b);
    return true;
}

TEST_F(LiveFields, TerrainFieldsAskTheQueryEveryThreeSecondsAtTheirPlaces) {
    TickFijo tick;
    Ajuste<TintConfig, int> actividad{Config().ProfileActivity, 16};
    Ajuste<TintConfig, int> proa{Config().Usar_Linea_Proa2, 1};
    SetConsultaTerreno(&TerrenoDePrueba);
    AlSalir sin_consulta([] { SetConsultaTerreno(nullptr); });
    consultas_terreno = 0;
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    // At the position, 1 m north: the smaller of the two answers.
    EXPECT_NEAR(Pide(m, 385).numero, 1.0, 0.05);
    EXPECT_EQ(consultas_terreno, 1);
    // Within 3 s the stored value, without a query, even after a move; at 3 s a new one.
    m.Anyade(true, FixNorte(30.0, kT0 + 2.0), true);
    Tick() += 2999;
    EXPECT_NEAR(Pide(m, 385).numero, 1.0, 0.05);
    EXPECT_EQ(consultas_terreno, 1);
    Tick() += 1;
    EXPECT_NEAR(Pide(m, 385).numero, 30.0, 0.05);
    EXPECT_EQ(consultas_terreno, 2);

    // The next point of the target: none without a target.
    EXPECT_EQ(Pide(m, 386).texto, "--");
    TRuta ruta(nullptr);
    for (double d : {0.0, 120.0, 400.0})
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(FixNorte(d, kT0).posicion, "p"));
    m.objetivo = &ruta;
    m.parametro_posicion = 0.4f;
    Tick() += 3000;
    EXPECT_NEAR(Pide(m, 386).numero, 120.0, 0.05);
    // The look-ahead point, only while the look-ahead line is drawn.
    m.fin_linea_proa = FixNorte(250.0, kT0).posicion;
    EXPECT_NEAR(Pide(m, 387).numero, 250.0, 0.05);
    Ajuste<TintConfig, int> sin_proa{Config().Usar_Linea_Proa2, 0};
    Tick() += 3000;
    EXPECT_EQ(Pide(m, 387).texto, "--");
    m.objetivo = nullptr;

    // Below -2 no data; outside the two activities no query at all.
    m.Anyade(true, FixNorte(-40.0, kT0 + 12.0), true);
    Tick() += 3000;
    EXPECT_EQ(Pide(m, 385).texto, "--");
    const int antes = consultas_terreno;
    Ajuste<TintConfig, int> otra{Config().ProfileActivity, 3};
    Tick() += 3000;
    Pide(m, 385);
    EXPECT_EQ(consultas_terreno, antes);
}

TEST_F(LiveFields, CountersAnswerOnAnInactiveMobileAndOthersDoNot) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.activo = false;
    for (int campo : {64, 65, 528, 94, 529, 325, 530, 326, 327, 328, 329, 335, 355, 74, 357})
        EXPECT_TRUE(Pide(m, campo).sabe) << campo;
    EXPECT_FALSE(Pide(m, 356).sabe);
    EXPECT_FALSE(Pide(m, 21).sabe);
    EXPECT_FALSE(Pide(m, 300).sabe);
}

TEST_F(LiveFields, UnknownFieldsGoToTheTrainingProfileThenTheRecordingTrack) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    constexpr int kCampoAjeno = 3456;
    EXPECT_FALSE(Pide(m, kCampoAjeno).sabe);
    EXPECT_FALSE(Pide(m, -5).sabe);
    EXPECT_FALSE(Pide(m, 1 << 20).sabe);
    Perfil perfil(kCampoAjeno);
    m.perfil_entrenamiento = &perfil;
    const Respuesta r = Pide(m, kCampoAjeno);
    EXPECT_TRUE(r.sabe);
    EXPECT_EQ(r.texto, "profile");
    m.perfil_entrenamiento = nullptr;
}

TEST_F(LiveFields, FixAgeInDaysAfterTwoDays) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->tiempo = ahora.Segs1970() - 3.0 * 86400.0 - 100.0;
    const Respuesta r = Pide(m, 607);
    EXPECT_EQ(r.texto.substr(0, 2), "3 ");
    m.recientes.PuntoMod(m.recientes.NumPuntos() - 1)->tiempo = 0.0;
    EXPECT_EQ(Pide(m, 607).texto, "--:--:--");
    EXPECT_EQ(Pide(m, 608).texto, "--:--:--");
}

TEST_F(LiveFields, DayStateTellsARoadByDaylightWithTheAutomaticNightVisionBit) {
    constexpr double kMediodia = kT0 + 13.0 * 3600.0; // 11:13 in Monaco; kT0 itself is after dark
    struct Caso {
        double hora;
        bool calle, carretera;
        int automatica;
        double esperado;
    } casos[] = {
        {kT0, false, false, 2, 2.0},      {kT0, true, true, 2, 2.0},        {kMediodia, false, false, 2, 1.0},
        {kMediodia, true, false, 2, 1.0}, {kMediodia, false, true, 2, 1.0}, {kMediodia, true, true, 2, 3.0},
        {kMediodia, true, true, 3, 3.0},  {kMediodia, true, true, 1, 1.0},  {kMediodia, true, true, 0, 1.0},
    };
    for (const Caso& c : casos) {
        Ajuste<TintConfig, int> automatica{Config().Vision_Nocturna__Auto, c.automatica};
        TDatosMovilMovingMap m(nullptr, nullptr);
        Activa(m);
        m.gps.hora.SetSegs1970(c.hora);
        m.calle_encontrada = c.calle;
        m.calle_carretera = c.carretera;
        const Respuesta r = Pide(m, 348);
        EXPECT_TRUE(r.sabe);
        EXPECT_EQ(r.numero, c.esperado) << c.hora << " " << c.calle << c.carretera << " " << c.automatica;
        EXPECT_EQ(r.texto, std::to_string(int(c.esperado)));
    }
    // No valid fix time: 0.
    TDatosMovilMovingMap m(nullptr, nullptr);
    Activa(m);
    m.gps.horaValida = false;
    EXPECT_EQ(Pide(m, 348).numero, 0.0);
}

class LiveFleetFields : public LiveFields {
protected:
    void SetUp() override {
        LiveFields::SetUp();
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
        flota->alarmas = &alarmas;
    }
    void TearDown() override {
        flota->alarmas = nullptr;
        LiveFields::TearDown();
    }
    Ajuste<TstringConfig, const char*> ultima{Config().LastGPSPosition, ""};
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TListaAlarmas alarmas{nullptr};
    TControlFlota* flota = nullptr;
};

TEST_F(LiveFleetFields, ClockFieldsShowPlaceholdersBefore2009) {
    orvan_platform::SystemTime st;
    st.year = 2005;
    st.month = 3;
    st.day = 4;
    st.hour = 10;
    ASSERT_TRUE(orvan_platform::SetSystemTimeUtc(st));
    EXPECT_EQ(Pide(*flota, 86).texto, "--:--");
    EXPECT_EQ(Pide(*flota, 366).texto, "--:-- ---- -- --");
    EXPECT_EQ(Pide(*flota, 349).texto, "---- -- --");
    orvan_platform::ResetSimulatedClock();
    EXPECT_NE(Pide(*flota, 86).texto, "--:--");
    EXPECT_EQ(Pide(*flota, 349).texto.size(), 10u);
}

TEST_F(LiveFleetFields, TimeWithoutPacketsGrowsOnceAFixCame) {
    EXPECT_EQ(Pide(*flota, 601).texto, "--:--:--");
    bool cambiado = false;
    flota->RecibePosicion(0, FixNorte(0.0, kT0), cambiado);
    const Respuesta r = Pide(*flota, 601);
    EXPECT_NE(r.texto, "--:--:--");
    EXPECT_GE(r.numero, 0.0);
}

TEST_F(LiveFleetFields, EveryFleetFieldIsAnsweredAndOthersGoToTheCurrentMobile) {
    for (int campo : {49, 86, 349, 366, 549, 90, 330, 346, 391, 520, 601, 602})
        EXPECT_TRUE(Pide(*flota, campo).sabe) << campo;
    // Without a simulation mobile 320 and 322 go to the current mobile, 324 is false.
    EXPECT_FALSE(Pide(*flota, 324).sabe);
    TDatosMovilMovingMap* m = flota->MovilActual(false);
    ASSERT_NE(m, nullptr);
    Activa(*m);
    // A forwarded field runs the alarm check: an alarm in range of its upper limit marks the value.
    TAlarmaCampo* a = alarmas.Alarma(TEnumCampo(41));
    ASSERT_NE(a, nullptr);
    a->Inicializa();
    a->superior_on = true;
    a->limite_superior = 10.0;
    TValCampo v;
    ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(TEnumCampo(41), v, kSI));
    EXPECT_DOUBLE_EQ(v.valor, 50.0);
    EXPECT_NE(v.reservado, 0);
    EXPECT_FALSE(Pide(*flota, 3456).sabe);
}

TEST_F(LiveFleetFields, TheMessageFieldsShowTheFirstDevicesProtocolTexts) {
    const TConfigPuerto antes = *Config().GetComPort(0);
    Config().GetComPort(0)->indice_protocolo = 6; // APRS
    Config().GetComPort(0)->nombre_protocolo = "APRS";
    CreaListaProtocolos(ListaProtocolos());
    TProtocolo* aprs = ProtocoloConfiguradoPrincipal(ListaProtocolos());
    ASSERT_NE(aprs, nullptr);
    aprs->PonUltimaLinea("K1ABC>APRS:!4903.50N/07201.75W-Here");
    aprs->PonLineaDesconocida("K1ABC>APRS:?");
    // Asked of the data set, as the pages do: 603 the unrecognised line, 604 the last one received.
    const auto PideDatos = [&](int campo) {
        TValCampo v;
        const bool r = datos.Retorna_Val_Campo(TEnumCampo(campo), v, kSI);
        return Respuesta{r, v.valor, v.texto.c_str()};
    };
    const Respuesta no_tratados = PideDatos(603);
    const Respuesta ultimos = PideDatos(604);
    aprs->PonUltimaLinea("");
    aprs->PonLineaDesconocida("");
    *Config().GetComPort(0) = antes;
    EXPECT_TRUE(no_tratados.sabe);
    EXPECT_EQ(no_tratados.texto, "K1ABC>APRS:?");
    EXPECT_TRUE(ultimos.sabe);
    EXPECT_EQ(ultimos.texto, "K1ABC>APRS:!4903.50N/07201.75W-Here");
}

TEST(FleetNavigationHooks, TheMobilesPlaceOnItsElementIsAnsweredOnlyWhileItNavigatesOne) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    TNavegacionMovilesFlota navegacion;
    float indice = 7.0f, recorrido = 7.0f;
    EXPECT_FALSE(navegacion.PosicionEnElemento(&m, indice, recorrido));
    EXPECT_EQ(indice, 7.0f);
    EXPECT_EQ(recorrido, 7.0f);
    TRuta ruta;
    m.objetivo = &ruta;
    m.parametro_posicion = 2.5f;
    m.distancia_recorrida = 812.0f;
    EXPECT_TRUE(navegacion.PosicionEnElemento(&m, indice, recorrido));
    EXPECT_EQ(indice, 2.5f);
    EXPECT_EQ(recorrido, 812.0f);
    TElementoGPS otro(OBJ_NINGUNO, nullptr); // no mobile of the fleet
    EXPECT_FALSE(navegacion.PosicionEnElemento(&otro, indice, recorrido));
    m.objetivo = nullptr;
}

} // namespace
