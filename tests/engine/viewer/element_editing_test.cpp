// The viewer's element editing commands: reading waypoints and routes from a receiver (a scripted Garmin
// receiver on a pseudo-terminal, through the GPS subsystem's transfer jobs) into the data set, moving an
// element in its parent, deleting a track segment, marking the position, sorting, and showing photos and
// playing attachments.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/elements/attachments.h"
#include "model/elements/polyline.h"
#include "model/interfaces/dispatch_numbers.h"
#include "test_support/build_paths.h"
#include "engine/gps/garmin_fake_receiver.h"
#include "engine/gps/live_fixtures.h"
#include "gps/gps_transfer_jobs.h"
#include "model/interfaces/gps_transfers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "tracks/track_categories.h"
#include "tracks/track_segments.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/photos.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"

namespace {

using test_support::F32Garmin;
using test_support::PaqueteGarmin;
using test_support::ReceptorGarminFalso;
using test_support::U16Garmin;
using test_support::U32Garmin;

std::string Semicirculos(double lat, double lon) {
    return U32Garmin(uint32_t(int32_t(lat * 2147483648.0 / 180.0))) +
           U32Garmin(uint32_t(int32_t(lon * 2147483648.0 / 180.0)));
}

// A D108 waypoint as a receiver sends it (record 35 in a waypoint transfer, 30 in a route).
PaqueteGarmin Baliza108(int id, const std::string& nombre, double lat, double lon) {
    std::string d = std::string("\x00\xFF\x00\x60", 4) + U16Garmin(18) + std::string(18, '\0') +
                    Semicirculos(lat, lon) + F32Garmin(100.0f) + std::string(12, '\0') + nombre + '\0' + "comment" +
                    '\0' + '\0' + '\0';
    d[10] = d[11] = '\xFF';
    return {id, d};
}

// A D210 route link (class 0, a line).
PaqueteGarmin Enlace210() {
    return {98, U16Garmin(0) + std::string(18, '\0') + '\0'};
}

std::string Nombre(TElementoGPS* e) {
    DString n;
    e->Nom__Elemento(n);
    return n.c_str();
}

// The device viewer bound to its data set, the data set's transfer jobs those of the GPS subsystem, and a
// scripted Garmin receiver on the port of slot 0.
class ViewerReceive : public test_support::TempFolderTest {
protected:
    ViewerReceive() : datos(&visor) {
        static const bool cargado = [] {
            DString error;
            return IdiomaGPS().Init2(0, error);
        }();
        EXPECT_TRUE(cargado);
        EXPECT_TRUE(test_support::LoadDatumTable());
        EXPECT_TRUE(pty.Ok());
        visor.SetDatos(&datos);
        if (Config().GetComPort(0) == nullptr) Config().SetComPort(new TConfigPuerto(&Config()), 0);
        antes = *Config().GetComPort(0);
        TConfigPuerto* r = Config().GetComPort(0);
        r->puerto = 0;
        r->velocidad = 9600;
        r->nombre_protocolo = "Garmin";
        Config().Comm_Timeout_Garmin = 300;
        receptor.protocolos = ReceptorGarminFalso::Protocolos({"L001", "A100", "D108", "A201", "D202", "D108", "D210"});
        pty.Atiende([this](const std::string& b) { return receptor.Responde(b); });
        datos.SetTrabajosGPS(std::make_unique<TDatosCommLentos>(&datos));
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
                auto& t = *static_cast<ViewerReceive*>(c);
                t.cajas.push_back(texto);
                return t.respuesta;
            },
            this);
    }
    ~ViewerReceive() override {
        *Config().GetComPort(0) = antes;
        Config().Comm_Timeout_Garmin = 500;
    }
    bool Ejecuta(int comanda, TElementoGPS* elemento = nullptr, const char* argumento = "") {
        TCommandOrvandaladv r(comanda, argumento, elemento);
        return visor.Ejecuta_Comanda_Elemento(r);
    }
    // A track of n points a minute apart, eastwards along a parallel of Monaco, added to the data set (with
    // the file name when one is given).
    TTrack* NuevoTrack(int n, const char* nombre = nullptr) {
        auto* track = new TTrack();
        if (nombre != nullptr) track->SetNombre(TStringNomFitx(nombre));
        for (int i = 0; i < n; ++i) {
            TPuntVol v;
            v.punto.De_Doubles(7.42 + i * 0.001, 43.73);
            v.tiempo = 1.0e5 + i * 60.0;
            track->Anyade_Punto_Temps(v, 900.0);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(track, error)) << error.c_str();
        return track;
    }
    TBalizas* NuevaLista(const char* nombre, bool modificada) {
        auto* lista = new TBalizas(nullptr);
        lista->SetNombre(TStringNomFitx(nombre));
        lista->PonFlag(TElementoGPS::kFlagModificado, modificada);
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
        return lista;
    }

    ReceptorGarminFalso receptor; // answers on the pseudo-terminal's thread: outlives it
    test_support::PseudoTerminal pty{dir};
    TConfigPuerto antes{&Config()};
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    std::vector<std::string> cajas;
    int respuesta = RESPUESTA_SI;
};

TEST_F(ViewerReceive, WaypointsAndRoutesFromTheReceiverLandInTheDataSetMarkedModified) {
    EXPECT_TRUE(visor.Tiene_Funcion(TVisor_Orvandal_Comun::kFuncionRecibeGPS));
    receptor.balizas = {Baliza108(35, "CASINO", 43.7396, 7.4277), Baliza108(35, "PORT", 43.7347, 7.4206)};
    receptor.rutas = {{29, std::string("tour\0", 5)},
                      Baliza108(30, "R1", 43.73, 7.42),
                      Enlace210(),
                      Baliza108(30, "R2", 43.74, 7.43)};

    EXPECT_TRUE(Ejecuta(1002));
    ASSERT_EQ(datos.Balizas().Count(), 1) << (cajas.empty() ? "" : cajas[0]);
    auto* lista = dynamic_cast<TBalizas*>(datos.Balizas()[0]);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(Nombre(lista->At(0)), "CASINO");
    EXPECT_EQ(Nombre(lista->At(1)), "PORT");
    EXPECT_TRUE(lista->Modificado()) << "received data is unsaved";

    EXPECT_TRUE(Ejecuta(1003));
    ASSERT_EQ(datos.Rutas().Count(), 1) << (cajas.empty() ? "" : cajas[0]);
    auto* ruta = dynamic_cast<TRuta*>(datos.Rutas()[0]);
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(std::string(ruta->Nombre().c_str()), "tour");
    ASSERT_EQ(ruta->Count(), 2);
    EXPECT_EQ(Nombre(ruta->At(1)), "R2");
    EXPECT_TRUE(ruta->Modificado());
    EXPECT_TRUE(cajas.empty()) << cajas[0];
}

TEST_F(ViewerReceive, TheReceiversTrackLogJoinsTheTrackFiles) {
    const uint32_t t0 = 946684800u;
    receptor.tracks = {{99, std::string(1, '\x01') + char(1) + "WALK" + '\0'},
                       {34, Semicirculos(43.70, 7.40) + U32Garmin(t0) + F32Garmin(50.0f) + F32Garmin(1.0e25f) + '\x01'},
                       {34, Semicirculos(43.71, 7.41) + U32Garmin(t0 + 60) + F32Garmin(50.0f) + F32Garmin(1.0e25f) +
                                std::string(1, '\x00')}};
    receptor.protocolos = ReceptorGarminFalso::Protocolos(
        {"L001", "A100", "D108", "A201", "D202", "D108", "D210", "A301", "D310", "D301"});
    EXPECT_TRUE(Ejecuta(1001));
    ASSERT_EQ(datos.Tracks().Count(), 1) << (cajas.empty() ? "" : cajas[0]);
    auto* track = dynamic_cast<TTrack*>(datos.Tracks()[0]);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->NumPuntos(), 2);
    EXPECT_TRUE(track->Modificado());
}

TEST_F(ViewerReceive, ALoneUnmodifiedWaypointFileMakesRoomAModifiedOneStays) {
    TBalizas* guardada = NuevaLista("/data/saved.wpt", false);
    // A receiver holding no waypoints leaves the open file alone.
    EXPECT_FALSE(visor.Recibe_Balizas_GPS());
    ASSERT_EQ(datos.Balizas().Count(), 1);
    EXPECT_EQ(datos.Balizas()[0], guardada);

    receptor.balizas = {Baliza108(35, "CASINO", 43.7396, 7.4277)};
    EXPECT_TRUE(Ejecuta(1002));
    ASSERT_EQ(datos.Balizas().Count(), 1);
    EXPECT_NE(datos.Balizas()[0], guardada);

    // A list with changes of the user's is never closed for the received one.
    TElementoGPS* recibida = datos.Balizas()[0];
    ASSERT_TRUE(recibida->Modificado());
    EXPECT_TRUE(Ejecuta(1002));
    ASSERT_EQ(datos.Balizas().Count(), 2);
    EXPECT_EQ(datos.Balizas()[0], recibida);
}

TEST_F(ViewerReceive, AFailedRouteTransferAddsNothingAndIsTold) {
    // A whole first route, then a packet no route transfer carries: the transfer fails part way, and the
    // route read before the failure is discarded with the rest.
    receptor.rutas = {{29, std::string("tour\0", 5)}, Baliza108(30, "R1", 43.73, 7.42), {77, "x"}};
    EXPECT_TRUE(Ejecuta(1003));
    EXPECT_EQ(datos.Rutas().Count(), 0);
    EXPECT_EQ(cajas.size(), 1u);
}

TEST_F(ViewerReceive, TheCommonViewerOffersNoReadingFromTheReceiver) {
    TVisor_Orvandal_Comun comun(&datos);
    receptor.balizas = {Baliza108(35, "CASINO", 43.7396, 7.4277)};
    EXPECT_FALSE(comun.Tiene_Funcion(TVisor_Orvandal_Comun::kFuncionRecibeGPS));
    EXPECT_FALSE(comun.Recibe_Balizas_GPS());
    EXPECT_EQ(datos.Balizas().Count(), 0);
    EXPECT_TRUE(receptor.Recibidos().empty()) << "the receiver is not even asked";
}

TEST_F(ViewerReceive, AnNmeaReceiverCannotBeReadAndSaysSo) {
    Config().GetComPort(0)->nombre_protocolo = "NMEA";
    EXPECT_FALSE(visor.Recibe_Balizas_GPS());
    EXPECT_EQ(datos.Balizas().Count(), 0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0], std::string(TDatosCommLentos::kErrorNoSoportado) + "NMEA");
}

// ---- Editing ----

TEST_F(ViewerReceive, MovingTheFirstElementUpChangesNothingTheSecondMoves) {
    auto* ruta = new TRuta();
    TPuntoCoord p;
    p.De_Doubles(7.42, 43.73);
    ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, "A"));
    ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, "B"));
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(ruta, error)) << error.c_str();
    TElementoGPS* a = ruta->At(0);
    TElementoGPS* b = ruta->At(1);

    EXPECT_FALSE(visor.Desplaza_Elemento(a, -1));
    EXPECT_EQ(ruta->At(0), a);
    EXPECT_TRUE(Ejecuta(2601, b));
    EXPECT_EQ(ruta->At(0), b);
    EXPECT_EQ(ruta->At(1), a);
    EXPECT_FALSE(visor.Desplaza_Elemento(a, +1)) << "the last one cannot go down";
}

TEST_F(ViewerReceive, DeletingATrackSegmentAsksUnlessForced) {
    TTrack* track = NuevoTrack(6);
    ASSERT_EQ(track->NumPuntos(), 6);
    track->PuntoMod(3)->Crea_Datos_Tramo(); // a second segment from point 3
    visor.SetSubSeleccionado(4);

    respuesta = RESPUESTA_NO;
    EXPECT_FALSE(visor.Borra_Tramo_Track(track, ""));
    EXPECT_EQ(cajas.size(), 1u);
    EXPECT_EQ(track->NumPuntos(), 6);

    EXPECT_TRUE(visor.Borra_Tramo_Track(track, "/force=1"));
    EXPECT_EQ(cajas.size(), 1u) << "forced: no question";
    EXPECT_EQ(track->NumPuntos(), 3) << "the second segment went, the first stays";
}

// New files lie in the first data folder; an existing one is replaced only on the user's yes.
TEST_F(ViewerReceive, ANewWaypointFileWithAnExistingNameAsksAndNoCreatesNothing) {
    const std::string antes_datos = Config().Data.texto.d_str().c_str();
    Config().Data.texto = dir.c_str();
    Config().Data.Parse(true);
    std::ofstream(dir + "/home.wpt") << "kept\n";

    respuesta = RESPUESTA_NO;
    EXPECT_EQ(visor.Nuevo_Fichero_Balizas("home"), nullptr);
    EXPECT_EQ(cajas.size(), 1u);
    EXPECT_EQ(datos.Balizas().Count(), 0);

    respuesta = RESPUESTA_SI;
    TElementoGPS* nueva = visor.Nuevo_Fichero_Balizas("home");
    ASSERT_NE(nueva, nullptr);
    EXPECT_EQ(datos.Balizas().Count(), 1);
    EXPECT_EQ(std::string(nueva->Nombre().nom_total()), dir + "/home.wpt");
    EXPECT_TRUE(nueva->Modificado());
    EXPECT_FALSE(nueva->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_EQ(visor.ObjetoSeleccionado(), nueva);
    EXPECT_EQ(cajas.size(), 3u) << "the question, then the notice of the new file";
    EXPECT_TRUE(std::filesystem::exists(dir + "/home.wpt")) << "nothing is written before a save";

    // A route file of a free name asks nothing.
    TElementoGPS* ruta = visor.Nuevo_Fichero_Rutas("coast");
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(datos.Rutas().Count(), 1);
    EXPECT_EQ(cajas.size(), 3u);
    EXPECT_EQ(visor.Nuevo_Fichero_Rutas(""), nullptr);

    Config().Data.texto = antes_datos.c_str();
    Config().Data.Parse(true);
}

TEST_F(ViewerReceive, SplittingReversingAndEmptyingATrack) {
    TTrack* track = NuevoTrack(6, "/data/walk.trk");

    visor.SetSubSeleccionado(2);
    EXPECT_TRUE(Ejecuta(768, track));
    EXPECT_EQ(track->Inicio_Tramo(4), 3) << "a new segment after the selected point";
    EXPECT_EQ(track->Inicio_Tramo(1), 0);

    const int n = track->NumPuntos();
    const double ultima = track->Punto(n - 1)->punto.Longitud();
    EXPECT_TRUE(Ejecuta(2215, track));
    EXPECT_DOUBLE_EQ(track->Punto(0)->punto.Longitud(), ultima);

    respuesta = RESPUESTA_NO;
    EXPECT_TRUE(Ejecuta(2621, track));
    EXPECT_EQ(track->NumPuntos(), n);
    respuesta = RESPUESTA_SI;
    EXPECT_TRUE(Ejecuta(2621, track));
    EXPECT_EQ(track->NumPuntos(), 0);
    EXPECT_EQ(std::string(track->Nombre().nom_total()), "/data/walk.trk") << "emptied, the file name kept";
    EXPECT_EQ(cajas.size(), 2u);

    // A selected index past the end splits nothing.
    visor.SetSubSeleccionado(40);
    EXPECT_FALSE(visor.Divide_Tramo_Seleccion(track));
}

// Three segments: joining takes away one boundary at a time; the track's ends have none to join.
TEST_F(ViewerReceive, JoiningATrackSegmentWithThePreviousOrTheNextOne) {
    TTrack* track = NuevoTrack(9);
    ASSERT_NE(track->Divide_Tramo(2), nullptr);
    ASSERT_NE(track->Divide_Tramo(5), nullptr);
    ASSERT_EQ(track->Num_Tramos(), 3);
    const int puntos = track->NumPuntos();

    EXPECT_FALSE(visor.Une_Tramo(track->Tramo(0))) << "the first segment has no previous one";
    EXPECT_FALSE(visor.Une_Tramo_Siguiente(track->Tramo(2))) << "the last segment has no next one";
    EXPECT_EQ(track->Num_Tramos(), 3);

    EXPECT_TRUE(Ejecuta(796, track->Tramo(0)));
    EXPECT_EQ(track->Num_Tramos(), 2);
    EXPECT_EQ(track->Inicio_Tramo(4), 0) << "points 0-5 are one segment";
    EXPECT_EQ(track->Inicio_Tramo(7), 6);

    EXPECT_TRUE(Ejecuta(795, track->Tramo(1)));
    EXPECT_LE(track->Num_Tramos(), 1) << "one segment left (a lone plain one is not kept)";
    EXPECT_EQ(track->Inicio_Tramo(puntos - 1), 0);
    EXPECT_EQ(track->NumPuntos(), puntos) << "no point is lost";
}

// Command 2206 trims a flight log's stationary start and tells it; a track that is no flight keeps its
// points (and is told all the same).
TEST_F(ViewerReceive, TrimmingAFlightFromTheViewerCutsItsStationaryStart) {
    auto* vuelo = new TTrack();
    vuelo->SetNombre(TStringNomFitx("/data/flight.igc"));
    auto punto = [](double lat, float alt, double t) {
        TPuntVol v;
        v.punto.De_Doubles(7.0, lat);
        v.punto.altitude = alt;
        v.tiempo = t;
        return v;
    };
    // 20 points within a few metres, 10 s apart, a slow step, then climbing away at 10 m/s.
    for (int i = 0; i < 20; ++i)
        vuelo->Anyade_Punto(punto(46.0 + 0.00001 * (i % 3), 500.0f, 1622541600.0 + 10.0 * i), -1, true);
    vuelo->Anyade_Punto(punto(46.00004, 500.0f, 1622541600.0 + 200.0), -1, true);
    for (int i = 1; i <= 29; ++i)
        vuelo->Anyade_Punto(punto(46.00004 + 0.0009 * i, 500.0f + 5.0f * float(i), 1622541600.0 + 200.0 + 10.0 * i), -1,
                            true);
    vuelo->RecalculateTodo();
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(vuelo, error)) << error.c_str();
    EXPECT_TRUE(Ejecuta(2206, vuelo));
    EXPECT_LT(vuelo->NumPuntos(), 50);
    EXPECT_GT(vuelo->NumPuntos(), 29);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].find("_???_"), std::string::npos) << cajas[0];

    TTrack* paseo = NuevoTrack(6);
    EXPECT_FALSE(visor.Operacion_Track_A(paseo));
    EXPECT_EQ(paseo->NumPuntos(), 6);
    EXPECT_FALSE(visor.Operacion_Track_A(nullptr));
}

// A track made from a route: named after the route, in the track files, new (no file yet), modified and
// selected, with the route's points; an element that stands for no route makes nothing.
TEST_F(ViewerReceive, ATrackMadeFromARouteIsNewModifiedAndSelected) {
    auto* ruta = new TRuta();
    ruta->SetNombre(TStringNomFitx("/data/coast.rte"));
    TPuntoCoord p;
    for (int i = 0; i < 3; ++i) {
        p.De_Doubles(7.42 + 0.01 * i, 43.73);
        ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, "P"));
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(ruta, error)) << error.c_str();
    const int tracks = datos.Tracks().Count();
    auto* track = dynamic_cast<TTrack*>(visor.Track_Desde_Ruta(ruta));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(std::string(track->Nombre().nom_total()), "Track from coast.trk");
    EXPECT_EQ(datos.Tracks().Count(), tracks + 1);
    EXPECT_GE(track->NumPuntos(), 3);
    EXPECT_TRUE(track->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_TRUE(track->TieneFlag(TElementoGPS::kFlagModificado));
    EXPECT_EQ(visor.ObjetoSeleccionado(), track);

    EXPECT_EQ(visor.Track_Desde_Ruta(NuevoTrack(3)), nullptr);
    EXPECT_EQ(visor.Track_Desde_Ruta(nullptr), nullptr);
}

// The language file names every value of the track categories the lists offer, in both languages.
TEST_F(ViewerReceive, EveryTrackCategoryValueHasItsName) {
    for (int idioma : {1, 0}) {
        SCOPED_TRACE(idioma);
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(idioma, error)) << error.c_str();
        for (int campo : {kCategoriaDificultad, kCategoriaActividad, kCategoriaRating, kCategoriaTerreno}) {
            SCOPED_TRACE(campo);
            VectorP<TValCampo> lista(30, 10, true);
            TCategoriaTrack::Lista_Valores(campo, lista);
            EXPECT_EQ(lista.Count(), TCategoriaTrack::Valor_Maximo(campo) - TCategoriaTrack::Valor_Minimo(campo) + 1);
            for (int i = 0; i < lista.Count(); ++i) {
                const std::string texto = lista[i]->texto.c_str();
                EXPECT_FALSE(texto.empty()) << i;
                EXPECT_EQ(texto.find("_???_"), std::string::npos) << i;
            }
        }
    }
}

// Without relief no altitude is found: the failure is told as one, and "/silent" tells nothing.
TEST_F(ViewerReceive, FillingTrackAltitudesWithoutReliefTellsTheFailureUnlessSilent) {
    TTrack* track = NuevoTrack(3);
    uint32_t estilo = 0;
    datos.SetCallbackMessageBox(
        [](void* c, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
            *static_cast<uint32_t*>(c) = flags;
            EXPECT_EQ(std::string(texto).find('{'), std::string::npos) << "the text is resolved: " << texto;
            return 1;
        },
        &estilo);
    EXPECT_TRUE(Ejecuta(2624, track, "/silent"));
    EXPECT_EQ(estilo, 0u) << "silent: no message";
    EXPECT_TRUE(Ejecuta(2202, track));
    EXPECT_EQ(estilo, 4112u) << "the failure's style";
    EXPECT_FALSE(visor.Rellena_Alturas(nullptr, ""));
}

} // namespace

// ---- Cleaning, waypoints at the position, sorting, route points --------------------------------------

// Cleaning a track (2209) drops the points with impossible times and caps the altitudes; any other element
// is left alone and the command still answers.
TEST_F(ViewerReceive, CleaningATrackDropsImpossibleTimesAndCapsAltitudes) {
    auto* track = new TTrack();
    track->SetNombre(TStringNomFitx(P("clean.trk").c_str()));
    // Seven points a minute apart in 2010 along a parallel of Monaco, after one from 1980 (a clock that
    // was never set); point 2 flies at 12 km.
    const double t2010 = 1262304000.0;
    for (int i = 0; i < 8; ++i) {
        TPuntVol v;
        v.punto.De_Doubles(7.42 + i * 0.001, 43.73);
        v.punto.altitude = i == 2 ? 12000.0f : 100.0f;
        v.tiempo = i == 0 ? 315532800.0 : t2010 + i * 60.0;
        track->Anyade_Punto_Temps(v, 1.0e9);
    }
    track->Recalculate(true, false, true, nullptr);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(track, error)) << error.c_str();
    ASSERT_EQ(track->NumPuntos(), 8);

    EXPECT_TRUE(Ejecuta(COMANDA_LIMPIAR_TRACK, track));
    ASSERT_EQ(track->NumPuntos(), 7);
    for (int i = 0; i < track->NumPuntos(); ++i) {
        const TPuntVol& v = *track->Punto(i);
        EXPECT_GT(v.tiempo, t2010) << i;
        EXPECT_EQ(v.punto.altitude, i == 1 ? -9999.0f : 100.0f) << i;
    }
    EXPECT_TRUE(track->TieneFlag(TElementoGPS::kFlagModificado));

    TBalizas* lista = NuevaLista(P("other.wpt").c_str(), false);
    EXPECT_TRUE(Ejecuta(COMANDA_LIMPIAR_TRACK, lista));
}

// The waypoint mark (205) puts a waypoint at the current mobile's position into the current waypoint file,
// with the argument attached, writes the file at once and hands the waypoint back; without a position it
// answers false and makes nothing. 2527 does the same and always answers true.
TEST_F(ViewerReceive, MarkingThePositionMakesAWaypointThereAndSavesItsFile) {
    const std::string fichero = P("marks.wpt");
    TBalizas* lista = NuevaLista(fichero.c_str(), false);
    ASSERT_NE(dynamic_cast<TVecBalizas*>(&datos.Balizas()), nullptr);
    dynamic_cast<TVecBalizas*>(&datos.Balizas())->Set_Actual(lista);

    TCommandOrvandaladv sin_fix(COMANDA_MARCAR_BALIZA, "", nullptr);
    EXPECT_FALSE(visor.Ejecuta_Comanda_Elemento(sin_fix));
    EXPECT_EQ(sin_fix.elemento, nullptr);
    EXPECT_EQ(lista->Count(), 0);

    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    TDatosGPSActual d;
    d.posicion.De_Doubles(7.4200, 43.7300);
    bool cambiado = false;
    flota->RecibePosicion(0, d, cambiado);
    ASSERT_NE(flota->Movil(0), nullptr);
    flota->SetMovilActual(flota->Movil(0));
    ASSERT_TRUE(flota->EsActivo());

    const std::string foto = P("photo.jpg");
    TCommandOrvandaladv marca(COMANDA_MARCAR_BALIZA, foto.c_str(), nullptr);
    EXPECT_TRUE(visor.Ejecuta_Comanda_Elemento(marca));
    auto* baliza = dynamic_cast<TBaliza*>(marca.elemento);
    ASSERT_NE(baliza, nullptr);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->At(0), baliza);
    EXPECT_LT(baliza->CoordPtr(-1)->Distancia(d.posicion, 0), 1.0);
    TContenedor* c = baliza->GetContenedor(0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), 1);
    EXPECT_NE(c->Busca_Fichero(foto.c_str()), nullptr);
    EXPECT_FALSE(lista->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_TRUE(lista->TieneFlag(TElementoGPS::kFlagGuardarAuto));
    EXPECT_TRUE(lista->TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_TRUE(std::filesystem::exists(fichero));

    TCommandOrvandaladv sonido(2527, "", nullptr);
    EXPECT_TRUE(visor.Ejecuta_Comanda_Elemento(sonido));
    EXPECT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->At(1)->GetContenedor(0), nullptr);
}

// Sorting by a field (409) from a waypoint sorts its file and the other waypoint files by that field and
// keeps the field in the waypoint sort settings; no field text does nothing.
TEST_F(ViewerReceive, SortingAWaypointsListByAFieldSortsEveryWaypointFileAndKeepsTheField) {
    const int antes = int(Config().Wpts_Ordenar.Campo);
    TBalizas* a = NuevaLista(P("a.wpt").c_str(), false);
    TBalizas* b = NuevaLista(P("b.wpt").c_str(), false);
    TPuntoCoord p;
    for (TBalizas* lista : {a, b})
        for (const char* nombre : {"Cap", "Anse", "Baie"}) {
            p.De_Doubles(7.42, 43.73);
            TBaliza* w = lista->Anyade_En_Punto(nullptr, p, nullptr);
            ASSERT_NE(w, nullptr);
            w->SetSubString(TBaliza::kNombre, nombre);
        }
    auto nombres = [](TBalizas* lista) {
        std::string n;
        for (int i = 0; i < lista->Count(); ++i)
            n += Nombre(lista->At(i)) + " ";
        return n;
    };
    ASSERT_EQ(nombres(a), "Cap Anse Baie ");

    EXPECT_TRUE(Ejecuta(COMANDA_ORDENAR_LISTA, a->At(0), ""));
    EXPECT_EQ(nombres(a), "Cap Anse Baie ");

    // Field 701: the waypoint's name.
    EXPECT_TRUE(Ejecuta(COMANDA_ORDENAR_LISTA, a->At(0), "701"));
    EXPECT_EQ(nombres(a), "Anse Baie Cap ");
    EXPECT_EQ(nombres(b), "Anse Baie Cap ");
    EXPECT_EQ(int(Config().Wpts_Ordenar.Campo), 701);
    Config().Wpts_Ordenar.Campo = antes;
}

// Selecting the pointed route waypoint (861): only when the viewer points at a point of the element's route.
TEST_F(ViewerReceive, TheRouteWaypointTheViewerPointsAtBecomesTheSelection) {
    auto* ruta = new TRuta();
    ruta->SetNombre(TStringNomFitx(P("coast.rte").c_str()));
    TPuntoCoord p;
    for (int i = 0; i < 3; ++i) {
        p.De_Doubles(7.42 + 0.01 * i, 43.73);
        ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, "P"));
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(ruta, error)) << error.c_str();
    TTrack* otro = NuevoTrack(3);

    struct Caso {
        TElementoGPS* senyalado;
        int sub;
        TElementoGPS* seleccion;
    };
    const Caso casos[] = {
        {ruta, 1, ruta->At(1)}, // a route point
        {ruta, -2, nullptr},    // a leg (-1 - leg): no waypoint
        {ruta, 7, nullptr},     // past the last point
        {otro, 1, nullptr},     // another element
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sub);
        visor.SetObjetoSeleccionado(nullptr, -1);
        visor.SetObjetoSenyalado(c.senyalado, c.sub, 0);
        EXPECT_TRUE(Ejecuta(COMANDA_SELECCIONAR_PUNTO_RUTA, ruta));
        EXPECT_EQ(visor.ObjetoSeleccionado(), c.seleccion);
    }
}

namespace {

// What the program's picture view was asked to show.
struct FotoPedidaEdicion {
    std::string fichero;
    std::string titulo;
    int modo;
};

bool RecogeFotoEdicion(void* app, TStringNomFitx& fichero, const char* titulo, int modo) {
    static_cast<std::vector<FotoPedidaEdicion>*>(app)->push_back({fichero.c_str(), titulo ? titulo : "", modo});
    return true;
}

// What the program's attachment callback was handed: the file's name and its kind.
std::vector<std::pair<std::string, int>> entregados_edicion;

void RecogeAdjuntoEdicion(void*, TElementoGPS*, TStringNomFitx& fichero, const char*, int numero) {
    entregados_edicion.emplace_back(fichero.nom_fitx_ext(), numero);
}

void EscribeFicheroEdicion(const std::string& path) {
    std::ofstream(path) << "x";
}

} // namespace

// 2350 shows a photo element through the picture view: an existing file in kind 1; a web address without
// looking for a file; a missing file tells E50 and shows nothing; other elements show nothing. A speed
// camera's picture is shown in kind 2.
TEST_F(ViewerReceive, ThePhotoCommandShowsAPhotoElementThroughThePictureView) {
    std::vector<FotoPedidaEdicion> fotos;
    visor.CallbacksDevice().foto_views.Set(&RecogeFotoEdicion, &fotos);
    const std::string existe = P("harbour.jpg");
    EscribeFicheroEdicion(existe);
    struct Caso {
        std::string fichero;
        bool mostrada;
    };
    const Caso casos[] = {
        {existe, true},
        {"https://example.org/harbour.jpg", true},
        {P("gone.jpg"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fichero);
        fotos.clear();
        cajas.clear();
        TFoto foto(nullptr);
        foto.SetNombre(TStringNomFitx(c.fichero.c_str()));
        EXPECT_TRUE(Ejecuta(COMANDA_VER_FOTO, &foto));
        ASSERT_EQ(fotos.size(), c.mostrada ? 1u : 0u);
        if (c.mostrada) {
            EXPECT_EQ(fotos[0].fichero, c.fichero);
            EXPECT_EQ(fotos[0].modo, 1);
            EXPECT_TRUE(cajas.empty());
        } else {
            ASSERT_EQ(cajas.size(), 1u);
            EXPECT_NE(cajas[0].find(c.fichero), std::string::npos) << cajas[0];
            EXPECT_NE(cajas[0].find("not found"), std::string::npos) << cajas[0];
        }
    }
    fotos.clear();
    TBalizas lista(nullptr);
    auto* w = new TBaliza();
    lista.Inserta(w, -1, false);
    w->SetNombre(TStringNomFitx(existe.c_str()));
    EXPECT_TRUE(Ejecuta(COMANDA_VER_FOTO, w));
    EXPECT_TRUE(fotos.empty());

    lista.SetRadar(true);
    TStringNomFitx f(existe.c_str());
    DString error;
    EXPECT_TRUE(visor.Muestra_Foto(w, f, error, "cam", 1));
    ASSERT_EQ(fotos.size(), 1u);
    EXPECT_EQ(fotos[0].modo, 2);
    EXPECT_EQ(fotos[0].titulo, "cam");
    visor.CallbacksDevice().foto_views.Set(nullptr, nullptr);
}

// 150 plays the attachments of the selected waypoint (the one its argument names, else all), or of the
// selected track point, else of the mark that starts the point's segment; a failure is told.
TEST_F(ViewerReceive, PlayingTheSelectionsAttachmentsOpensTheNamedOneOrAll) {
    std::vector<FotoPedidaEdicion> fotos;
    visor.CallbacksDevice().foto_views.Set(&RecogeFotoEdicion, &fotos);
    const std::string a = P("a.jpg"), b = P("b.png"), t = P("start.jpg");
    for (const std::string& f : {a, b, t})
        EscribeFicheroEdicion(f);
    TBalizas* lista = NuevaLista(P("pois.wpt").c_str(), false);
    TPuntoCoord p;
    p.De_Doubles(7.42, 43.73);
    TBaliza* w = lista->Anyade_En_Punto(nullptr, p, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->CreateContenedor(w));
    w->GetContenedor(0)->Anyade_Fichero(a.c_str(), nullptr, 0);
    w->GetContenedor(0)->Anyade_Fichero(b.c_str(), nullptr, 0);
    auto vistas = [&fotos] {
        std::string s;
        for (const FotoPedidaEdicion& f : fotos)
            s += f.titulo + " ";
        fotos.clear();
        return s;
    };

    // The page sends the command with the element of its menu; what plays is the selection's.
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_ADJUNTO, w));
    EXPECT_EQ(vistas(), "") << "nothing selected";
    visor.SetObjetoSeleccionado(w, -1);
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_ADJUNTO, w, b.c_str()));
    EXPECT_EQ(vistas(), "b.png ");
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_ADJUNTO, w));
    EXPECT_EQ(vistas(), "a.jpg b.png ");
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_ADJUNTO, w, "no such attachment"));
    EXPECT_EQ(vistas(), "a.jpg b.png ");

    // A track point without attachments: those of the mark of its segment's first point.
    TTrack* track = NuevoTrack(5);
    TRkBaliza* marca = track->PuntoMod(0)->Crea_Baliza(track);
    ASSERT_NE(marca, nullptr);
    if (track->Punto(0)->Contenedor_Baliza() == nullptr) {
        ASSERT_TRUE(marca->CreateContenedor(marca));
    }
    ASSERT_NE(track->Punto(0)->Contenedor_Baliza(), nullptr);
    track->Punto(0)->Contenedor_Baliza()->Anyade_Fichero(t.c_str(), nullptr, 0);
    visor.SetObjetoSeleccionado(track, 3);
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_ADJUNTO, track));
    EXPECT_EQ(vistas(), "start.jpg ");

    // A picture that is not there: the message names it.
    cajas.clear();
    w->GetContenedor(0)->Anyade_Fichero(P("gone.png").c_str(), nullptr, 0);
    visor.SetObjetoSeleccionado(w, -1);
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_ADJUNTO, w, P("gone.png").c_str()));
    EXPECT_EQ(vistas(), "");
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_NE(cajas[0].find("gone.png"), std::string::npos) << cajas[0];
    visor.CallbacksDevice().foto_views.Set(nullptr, nullptr);
}

// An attachment of another kind is opened by the desktop only when it is a plain file, and only after the
// user says yes; the language marker takes the language's code.
TEST_F(ViewerReceive, AnAttachmentOfAnotherKindMustBeAPlainFileAndIsAskedAbout) {
    TBaliza duenyo;
    TContenedor c(&duenyo);
    std::filesystem::create_directories(P("folder.dat"));
    EscribeFicheroEdicion(P("notes.dat"));
    respuesta = RESPUESTA_NO;

    TStringNomFitx carpeta(P("folder.dat").c_str());
    DString texto;
    cajas.clear();
    EXPECT_FALSE(visor.Ejecuta_Adjunto(&c, carpeta, texto, false, 0, nullptr, nullptr));
    EXPECT_TRUE(cajas.empty()) << "refused before any question";
    EXPECT_NE(std::string(texto.c_str()).find("folder.dat"), std::string::npos);

    TStringNomFitx fichero(P("notes.dat").c_str());
    texto = "";
    EXPECT_FALSE(visor.Ejecuta_Adjunto(&c, fichero, texto, false, 0, nullptr, nullptr));
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_NE(cajas[0].find("notes.dat"), std::string::npos);

    std::vector<FotoPedidaEdicion> fotos;
    visor.CallbacksDevice().foto_views.Set(&RecogeFotoEdicion, &fotos);
    const std::string codigo = IdiomaGPS().NomCurtIdioma2(-1);
    EscribeFicheroEdicion(P("page_" + codigo + ".png"));
    TStringNomFitx pagina(P("page_{languageCode}.png").c_str());
    EXPECT_TRUE(visor.Ejecuta_Adjunto(nullptr, pagina, texto, false, 0, nullptr, nullptr));
    ASSERT_EQ(fotos.size(), 1u);
    EXPECT_EQ(fotos[0].fichero, P("page_" + codigo + ".png"));
    visor.CallbacksDevice().foto_views.Set(nullptr, nullptr);
}

// Handed over to the program: each playable entry with its kind; -3 only the alarm sound, -4 all but it;
// mode 2 plays a container once.
TEST_F(ViewerReceive, AContainerHandedToTheProgramGoesEntryByEntryWithItsKind) {
    visor.Callbacks().attachment.Set(&RecogeAdjuntoEdicion, nullptr);
    TBaliza duenyo;
    TContenedor c(&duenyo);
    for (const char* f : {"view.jpg", "ruc.wav", "bell.wav", "notes.txt"})
        c.Anyade_Fichero(f, nullptr, 0);
    using Lista = std::vector<std::pair<std::string, int>>;
    struct Caso {
        int indice;
        Lista esperado;
    };
    const Caso casos[] = {
        {-1, {{"view.jpg", 2}, {"ruc.wav", 3}, {"bell.wav", 3}, {"notes.txt", 1}}},
        {-3, {{"ruc.wav", 3}}},
        {-4, {{"view.jpg", 2}, {"bell.wav", 3}, {"notes.txt", 1}}},
        {2, {{"bell.wav", 3}}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.indice);
        entregados_edicion.clear();
        DString texto;
        EXPECT_TRUE(visor.Reproduce_Contenedor(&c, 5, texto, k.indice, nullptr, nullptr, true));
        EXPECT_EQ(entregados_edicion, k.esperado);
    }
    DString texto;
    entregados_edicion.clear();
    EXPECT_TRUE(visor.Reproduce_Contenedor(&c, 2, texto, -1, nullptr, nullptr, true));
    EXPECT_EQ(entregados_edicion.size(), 4u);
    EXPECT_FALSE(visor.Reproduce_Contenedor(&c, 2, texto, -1, nullptr, nullptr, true));
    EXPECT_EQ(entregados_edicion.size(), 4u);
    visor.Callbacks().attachment.Set(nullptr, nullptr);
}

// The sort command's check mark (409): set when the argument is the field the target's list is sorted by,
// for a waypoint and for the track files' manager.
TEST_F(ViewerReceive, TheSortCommandIsCheckedForTheFieldItsListIsSortedBy) {
    const int antes = int(Config().Wpts_Ordenar.Campo);
    TBalizas* lista = NuevaLista(P("marks.wpt").c_str(), false);
    TPuntoCoord p;
    p.De_Doubles(7.42, 43.73);
    TBaliza* w = lista->Anyade_En_Punto(nullptr, p, nullptr);
    ASSERT_NE(w, nullptr);
    auto marcado = [this](TElementoGPS* e, const char* campo) {
        TCommandOrvandaladv r(COMANDA_ORDENAR_LISTA, campo, e);
        int tipo = 0, valor = -1;
        bool visible = false, habilitado = false;
        visor.GetCommandState(r, tipo, valor, visible, habilitado);
        EXPECT_EQ(tipo, 1);
        return valor;
    };
    EXPECT_TRUE(Ejecuta(COMANDA_ORDENAR_LISTA, w, "701"));
    EXPECT_EQ(marcado(w, "701"), 1);
    EXPECT_EQ(marcado(w, "5"), 0);
    EXPECT_EQ(marcado(w, ""), 0);

    auto* tracks = dynamic_cast<TVecVuelos*>(&datos.Tracks());
    ASSERT_NE(tracks, nullptr);
    NuevoTrack(3);
    EXPECT_TRUE(Ejecuta(COMANDA_ORDENAR_LISTA, &tracks->Manager(), "701"));
    EXPECT_EQ(tracks->Campo_Orden(), 701);
    EXPECT_EQ(marcado(&tracks->Manager(), "701"), 1);
    EXPECT_EQ(marcado(&tracks->Manager(), "702"), 0);
    EXPECT_EQ(visor.OrdenadoPor(w, nullptr), false);
    Config().Wpts_Ordenar.Campo = antes;
}

// Marking the position while the mobile navigates a route of the road network puts the waypoint on the
// road, not at the fix 12 m beside it.
TEST_F(ViewerReceive, MarkingThePositionOnARoadRoutePutsTheWaypointOnTheRoad) {
    live_test::Ajuste<TboolConfig, bool> sin_animar{Config().Animate_Extrapolating, false};
    live_test::Ajuste<TintConfig, int> sin_iman_ruta{Config().OnRoadMagnet_RouteDist, 0};
    live_test::Ajuste<TintConfig, int> sin_iman_calle{Config().OnRoadMagnet_StreetDist, -1};
    TBalizas* lista = NuevaLista(P("road.wpt").c_str(), false);
    dynamic_cast<TVecBalizas*>(&datos.Balizas())->Set_Actual(lista);
    const double grados_este = live_test::kGradosPorMetro / std::cos(live_test::kLat0 * 3.14159265358979 / 180.0);
    auto norte = [&](double metros, double este) {
        TPuntoCoord q;
        q.De_Doubles(live_test::kLon0 + este * grados_este, live_test::kLat0 + metros * live_test::kGradosPorMetro);
        return q;
    };
    auto fix = [&](double metros, double t) {
        const TPuntoCoord q = norte(metros, 12.0);
        return live_test::Fix(q.Longitud(), q.Latitud(), t);
    };
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    bool cambiado = false;
    flota->RecibePosicion(0, fix(220.0, live_test::kT0), cambiado);
    TDatosMovilMovingMap* m = flota->Movil(0);
    ASSERT_NE(m, nullptr);
    flota->SetMovilActual(m);

    auto ruta = std::make_unique<TRuta>(nullptr);
    for (int i = 0; i < 4; ++i)
        ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(norte(i * 200.0, 0.0), "p"));
    auto tramos = std::make_unique<TTramosOnRoad>();
    for (int i = 0; i < 3; ++i) {
        auto forma = std::make_unique<TPolilineaCoords>();
        for (int k = 0; k <= 10; ++k)
            forma->puntos.push_back(norte(i * 200.0 + k * 20.0, 0.0));
        ruta->SetTramoOnRoad(i, std::move(forma), false);
        tramos->Anyade_Tramo(i, i + 1, 200.0f, 10.0f, 0, -1);
    }
    ruta->SetTramosOnRoad(std::move(tramos));
    m->Ini_Navegacion(ruta.get(), 0);
    for (int i = 1; i <= 3; ++i)
        m->Anyade(true, fix(220.0 + 10.0 * i, live_test::kT0 + i), true);

    TCommandOrvandaladv marca(COMANDA_MARCAR_BALIZA, "", nullptr);
    EXPECT_TRUE(visor.Ejecuta_Comanda_Elemento(marca));
    auto* baliza = dynamic_cast<TBaliza*>(marca.elemento);
    ASSERT_NE(baliza, nullptr);
    EXPECT_LT(baliza->CoordPtr(-1)->Distancia(norte(250.0, 0.0), 1), 2.0);
    EXPECT_GT(baliza->CoordPtr(-1)->Distancia(norte(250.0, 12.0), 1), 10.0);
    m->Ini_Navegacion(static_cast<TTrackRutaBase*>(nullptr), 0);
}
