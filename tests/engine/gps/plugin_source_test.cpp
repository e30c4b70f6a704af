// The GPS source behind a plug-in, against the test plug-in library (plugin/test_gps_plugin.cpp): binding
// by key, capabilities and baud rates, the connection and its callbacks over a pseudo-terminal, the
// real-time cycle, downloads of waypoints, routes and tracks with their progress and stop, uploads,
// deletions, the track list, and records and answers the plug-in gets wrong.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <thread>

#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/plugin_protocol.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/serial_link.h"
#include "maps/map_plugins.h"
#include "model/interfaces/gps_transfers.h"
#include "tracks/route.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

// The test library's script functions, found in the loaded library.
template <class F> F Funcion(const char* nombre) {
    // RTLD_NOLOAD yields a handle only when the library is already in the process, so the script
    // functions act on the same copy, with the same state, that the plug-in list uses. A library
    // that is not loaded gives null here instead of a second, unrelated load.
    void* modulo = dlopen(ORVAN_GPS_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(modulo, nullptr);
    F f = modulo ? reinterpret_cast<F>(dlsym(modulo, nombre)) : nullptr;
    // This drops just the reference taken above. The returned pointer stays usable because the
    // plug-in list still holds the library, so it must not be kept past DescargaTodos.
    if (modulo) dlclose(modulo);
    EXPECT_NE(f, nullptr) << nombre;
    return f;
}

// The plug-in list is one object for the whole process, so the fixture empties it before and after
// each test. The tests rely on the resulting positions: Formato(0) is the full test library and
// Formato(1) the one without downloads.
class PlugInSource : public ::testing::Test {
protected:
    void SetUp() override {
        Lista().DescargaTodos();
        DString error;
        // The order of the two loads matters: both libraries declare the key "testgps", and the
        // key goes to the one loaded first.
        ASSERT_GE(Lista().CargaPlugIn(ORVAN_GPS_PLUGIN, error), 0) << error.c_str();
        ASSERT_GE(Lista().CargaPlugIn(ORVAN_GPS_PLUGIN_NODOWNLOAD, error), 0) << error.c_str();
    }
    void TearDown() override { Lista().DescargaTodos(); }
    static TListaMapasPlugIn& Lista() { return TListaMapasPlugIn::Inst(); }

    // Connects the source on a link that opens nothing (no port: the scripted device needs none).
    void Conecta(TProtocolo_Externo& p, TPuertoCom& enlace) {
        TErrorPr error;
        TDatosReceptor receptor;
        ASSERT_TRUE(p.ConectaP(&monitor, &enlace, &receptor, 14, false, error)) << error.mensaje.c_str();
    }
    // Sets the answers the library gives, one per call, and the text it hands over. As the
    // real-time tests show, 2 asks to be called again, 0 means no data, and 1 says the text is
    // ready.
    void Respuestas(std::initializer_list<int32_t> r, const char* nmea) {
        const std::vector<int32_t> v(r);
        Funcion<void (*)(const int32_t*, int32_t, const char*)>("TestGps_Respuestas")(v.data(), int32_t(v.size()),
                                                                                      nmea);
    }

    // Declared before monitor, which keeps its address: members are built in this order and
    // destroyed in reverse, so the target of the pointer outlives its user.
    TMonitorProc progreso;
    TProgresoComm monitor{nullptr, &progreso};
};

constexpr const char* kRMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";

TEST_F(PlugInSource, TheTextBindsTheFirstPlugInThatDeclaresTheKey) {
    // The text has two parts split by the bar: the name to show, then the key looked up among the
    // loaded plug-ins.
    TProtocolo_Externo p("My receiver|testgps");
    EXPECT_STREQ(p.GetNombre().c_str(), "My receiver");
    EXPECT_STREQ(p.GetNombreCorto().c_str(), "XXX");
    ASSERT_NE(p.PlugIn(), nullptr);
    EXPECT_EQ(p.PlugIn(), Lista().Formato(0)); // loaded first, though the second declares the key too

    // Without a bar there is no key to look up: the source takes the base name and stays unbound,
    // even though the text equals a declared key.
    TProtocolo_Externo suelto("testgps");
    EXPECT_STREQ(suelto.GetNombre().c_str(), TProtocolo_Externo::kNombreBase);
    EXPECT_EQ(suelto.PlugIn(), nullptr);
    TPuertoCom enlace;
    TErrorPr error;
    // An unbound source refuses to connect but leaves the message empty, so a caller cannot count
    // on a text to show.
    EXPECT_FALSE(suelto.ConectaP(&monitor, &enlace, nullptr, 14, false, error));
    EXPECT_TRUE(error.mensaje.IsEmpty());
    VectorS<int> velocidades;
    // An unlikely start value, so that the check below proves the call left the output untouched
    // rather than writing a default.
    int defecto = -5;
    suelto.Lista_Velocidades(velocidades, defecto);
    EXPECT_EQ(velocidades.Count(), 0);
    EXPECT_EQ(defecto, -5);
    EXPECT_FALSE(suelto.Capacidad(5));
    EXPECT_TRUE(suelto.Capacidad(2));

    // An unknown key is no error at construction; the source simply has no plug-in.
    TProtocolo_Externo desconocido("Other|nosuchkey");
    EXPECT_EQ(desconocido.PlugIn(), nullptr);
}

TEST_F(PlugInSource, TheProtocolListTakesOneSourcePerDeclaredSourceBeforeTheNetworkSources) {
    TListaProtocolos lista;
    CreaListaProtocolos(lista);
    const char* esperados[] = {"Test receiver", "Identified receiver", "Second test receiver",
                               "Receiver without downloads", "Orvan-Friends-Q"};
    // Seven entries follow the fixed protocols: two sources from each library, then the three
    // network sources. The loop checks the first five, which is enough to fix where the plug-in
    // sources end.
    ASSERT_EQ(lista.Count(), kProtocolosFijos + 7);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(lista[kProtocolosFijos + i]->GetNombre().c_str(), esperados[i]) << i;
    // The second library's "testgps" source is served by the first library, which declared the key first.
    auto* segundo = dynamic_cast<TProtocolo_Externo*>(lista[kProtocolosFijos + 2]);
    ASSERT_NE(segundo, nullptr);
    EXPECT_EQ(segundo->PlugIn(), Lista().Formato(0));
    EXPECT_EQ(dynamic_cast<TProtocolo_Externo*>(lista[kProtocolosFijos + 3])->PlugIn(), Lista().Formato(1));
}

TEST_F(PlugInSource, CapabilitiesAndBaudRatesComeFromThePlugIn) {
    TProtocolo_Externo p("R|testgps");
    VectorS<int> velocidades;
    int defecto = 0;
    p.Lista_Velocidades(velocidades, defecto);
    ASSERT_EQ(velocidades.Count(), 3);
    EXPECT_EQ(*velocidades[0], 4800);
    EXPECT_EQ(*velocidades[1], 9600);
    EXPECT_EQ(*velocidades[2], 38400);
    EXPECT_EQ(defecto, 9600);
    EXPECT_STREQ(p.Texto_Velocidades().c_str(), "bauds");
    EXPECT_TRUE(p.Capacidad(5));  // byte 6
    EXPECT_FALSE(p.Capacidad(3)); // byte 5: not identified on connection
    EXPECT_FALSE(p.Capacidad(1));
    EXPECT_FALSE(p.Stream_Continuo());
    EXPECT_TRUE(p.Capacidad(19));
    EXPECT_FALSE(p.Capacidad(12));
    // Same library, other key: capabilities belong to the declared source, not to the library as a
    // whole, so this one identifies on connection and the one above does not.
    TProtocolo_Externo id("R|testgpsid");
    EXPECT_TRUE(id.Capacidad(3));
}

TEST_F(PlugInSource, ConnectingIdentifiesWhenThePlugInAsksAndDisconnectingClosesTheRecord) {
    TProtocolo_Externo p("Identified|testgpsid");
    TPuertoCom enlace;
    TErrorPr error;
    TDatosReceptor receptor;
    // Identification happens inside ConectaP, and the plug-in's answers land in the receiver's
    // texts.
    ASSERT_TRUE(p.ConectaP(&monitor, &enlace, &receptor, 14, false, error)) << error.mensaje.c_str();
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kNombre].c_str(), "Test GPS 3.1");
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kNumeroSerie].c_str(), "12345");
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kDetalle].c_str(), "tester");
    // Asks the library which connection record it holds at the moment. The same question after
    // Desconecta must give null, or the plug-in would keep a pointer to a closed connection.
    auto conexion = Funcion<TConexionGPSPlugIn* (*)()>("TestGps_Conexion")();
    ASSERT_NE(conexion, nullptr);
    EXPECT_EQ(conexion->tamanyo, int32_t(sizeof(TConexionGPSPlugIn)));
    EXPECT_EQ(conexion->velocidad, 9600);
    EXPECT_EQ(conexion->fin_frase, '\n');
    // The field is a void pointer, so it must hold the address of the TRscombase part exactly: the
    // read and write callbacks work on a plain TRscombase. The address of the derived object need
    // not be the same, hence the double cast.
    EXPECT_EQ(conexion->enlace, static_cast<void*>(static_cast<TRscombase*>(&enlace)));
    p.Desconecta(&enlace);
    EXPECT_EQ(Funcion<TConexionGPSPlugIn* (*)()>("TestGps_Conexion")(), nullptr);
    EXPECT_EQ(enlace.conexionExterna, nullptr);

    // A source that does not identify reports its own name as the receiver's. The link is used
    // again, which works because Desconecta cleared its external connection.
    TProtocolo_Externo sin_id("Plain|testgps");
    TDatosReceptor otro;
    ASSERT_TRUE(sin_id.ConectaP(&monitor, &enlace, &otro, 14, false, error));
    EXPECT_STREQ(otro.textos[TDatosReceptor::kNombre].c_str(), "Plain");
    sin_id.Desconecta(&enlace);
}

TEST_F(PlugInSource, ARealTimeCycleCallsAgainUntilTheTextComesAndParsesItOnce) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    // Three answers of 2 and then a 1 make four calls within a single Pregunta_Datos_Actual, the
    // count checked below.
    Respuestas({2, 2, 2, 1}, kRMC);
    VectorP<TDatosGPSActual> lista(5, 5, true);
    // The entry is put in beforehand and the cycle fills it; the count is still 1 afterwards, so a
    // fix does not add a second entry.
    lista.Inserta(new TDatosGPSActual());
    TErrorPr error;
    ASSERT_EQ(p.Pregunta_Datos_Actual(lista, &enlace, 0, error, &monitor), 1) << error.mensaje.c_str();
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_Llamadas")(), 4);
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_TRUE(lista[0]->fixValido);
    EXPECT_NEAR(lista[0]->posicion.Latitud(), 48.1173, 1e-4);
    EXPECT_NEAR(lista[0]->posicion.Longitud(), 11.5167, 1e-4);
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, RealTimeFailuresSayWhy) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    // Each row scripts one answer. A 1 with empty text and a 0 are final, with reintento 0.
    // Answers 3 and 7 carry a text that reaches the NMEA parser, and its rejection sets reintento
    // 1, so the caller may ask again.
    struct Caso {
        std::initializer_list<int32_t> respuestas;
        const char* nmea;
        const char* mensaje;
        int reintento;
    } casos[] = {
        {{1}, "", TProtocolo_Externo::kErrorSinTexto, 0},
        {{0}, kRMC, "No data from the device", 0},
        {{3}, "$GPRMC,garbage*00", TProtocolo_Externo::kErrorNmea, 1},
        {{7}, "not nmea at all", TProtocolo_Externo::kErrorNmea, 1},
    };
    for (const Caso& c : casos) {
        Respuestas(c.respuestas, c.nmea);
        VectorP<TDatosGPSActual> lista(5, 5, true);
        lista.Inserta(new TDatosGPSActual());
        TErrorPr error;
        EXPECT_EQ(p.Pregunta_Datos_Actual(lista, &enlace, 0, error, &monitor), 0) << c.nmea;
        if (c.reintento == 0) {
            EXPECT_STREQ(error.mensaje.c_str(), c.mensaje) << c.nmea;
        }
        EXPECT_EQ(error.reintento, c.reintento) << c.nmea;
        EXPECT_FALSE(lista[0]->fixValido);
    }
    // A stop asked on the monitor ends the cycle after the plug-in's answer.
    Respuestas({2, 2, 1}, kRMC);
    // Cancelled before the cycle starts, so no second thread is needed. The script would take
    // three calls to finish; a count of 1 shows that the stop is looked at after the first answer.
    progreso.Cancelar();
    VectorP<TDatosGPSActual> lista(5, 5, true);
    TErrorPr error;
    EXPECT_EQ(p.Pregunta_Datos_Actual(lista, &enlace, 0, error, &monitor), 0);
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_Llamadas")(), 1);
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, RouteItemsNamedAABBBuildTwoRoutes) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    // The mode selects what the library sends: 0 gives well-formed items, 1 includes an item with
    // a wrong size word, and 2 is the download that ends on a stop.
    Funcion<void (*)(int32_t)>("TestGps_Modo")(0);
    VectorP<TRuta> rutas(5, 5, true);
    // The plug-in sends a flat run of four items, A, A, B, B, and the source groups them by name
    // into two routes of two points. Progress counts items, not routes, so total and done both end
    // at 4.
    p.Lee_Rutas(&monitor, rutas, &enlace);
    ASSERT_EQ(rutas.Count(), 2);
    EXPECT_STREQ(rutas[0]->Nombre().c_str(), "A");
    EXPECT_STREQ(rutas[1]->Nombre().c_str(), "B");
    EXPECT_EQ(rutas[0]->NumPuntos(), 2);
    EXPECT_EQ(rutas[1]->NumPuntos(), 2);
    // Routes are request type 3. The upload test sees 2 for waypoints and -3 for deleting routes:
    // a deletion is the negated type.
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_TipoPeticion")(), 3);
    // The progress reached the caller's monitor through the marked progress record.
    EXPECT_EQ(progreso.total.load(), 4);
    EXPECT_EQ(progreso.done.load(), 4);
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, AStopOnTheMonitorReachesThePlugInAndFailsTheDownload) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    Funcion<void (*)(int32_t)>("TestGps_Modo")(2);
    // The transfer's monitor is the child of the progress window's, where the user stops (the plug-in's
    // start of the count does not clear a stop asked there).
    TMonitorProc ventana;
    TMonitorProcHijo hijo(&ventana, 1);
    TProgresoComm parado(nullptr, &hijo);
    // The stop is already set on the parent when the download begins, which makes the result
    // independent of timing.
    ventana.Cancelar();
    VectorP<TRuta> rutas(5, 5, true);
    try {
        p.Lee_Rutas(&parado, rutas, &enlace);
        // ADD_FAILURE lets the test go on, whereas FAIL would return at once and skip the
        // Desconecta below.
        ADD_FAILURE() << "a stopped download must fail";
    } catch (const TErrorPr& e) {
        EXPECT_STREQ(e.mensaje.c_str(), "stopped");
        EXPECT_EQ(e.reintento, 0);
    }
    // Counts the stops the plug-in itself saw: the download failed because the plug-in was told,
    // not because the source gave up on its own.
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_Paradas")(), 1);
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, TrackItemsTakeTheirFallbackAltitudeAndRecordsOfTheWrongSizeAreRefused) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    Funcion<void (*)(int32_t)>("TestGps_Modo")(0);
    // The selection travels with the request; the library reads it back below as its selector, 5.
    p.seleccionTrack = 5;
    VectorP<TTrack> tracks(5, 5, true);
    p.Lee_Tracks(&monitor, tracks, &enlace, false);
    ASSERT_EQ(tracks.Count(), 1);
    ASSERT_EQ(tracks[0]->NumPuntos(), 2);
    EXPECT_FLOAT_EQ(tracks[0]->Punto(0)->punto.altitude, 350.0f);
    EXPECT_FLOAT_EQ(tracks[0]->Punto(1)->punto.altitude, 100.0f);
    // Seconds since 1970: 1.7e9 is 2023-11-14 22:13:20 UTC.
    EXPECT_DOUBLE_EQ(tracks[0]->Punto(0)->tiempo, 1.7e9);
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_Selector")(), 5);

    Funcion<void (*)(int32_t)>("TestGps_Modo")(1);
    VectorP<TTrack> otros(5, 5, true);
    p.Lee_Tracks(&monitor, otros, &enlace, false);
    // One bad item does not fail the download: it is skipped, and the track keeps the remaining
    // point.
    ASSERT_EQ(otros.Count(), 1);
    EXPECT_EQ(otros[0]->NumPuntos(), 1); // the item with the wrong size word was not read
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, WaypointsThatCannotBeFilledAreDropped) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    TBalizas balizas;
    p.Lee_Balizas(&monitor, balizas, &enlace);
    // Items that cannot be filled vanish without an exception, and the ones kept stay in order, so
    // a caller learns of a drop only from the count.
    ASSERT_EQ(balizas.Count(), 2);
    EXPECT_STREQ(balizas.At(0)->GetSubString(TBaliza::kNombre).c_str(), "ONE");
    EXPECT_STREQ(balizas.At(1)->GetSubString(TBaliza::kNombre).c_str(), "TWO");
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, AMissingDownloadEntryPointSaysSo) {
    TProtocolo_Externo p("R|nodownload");
    ASSERT_NE(p.PlugIn(), nullptr);
    TPuertoCom enlace;
    // Binding and connecting succeed without the download function; its absence shows only when a
    // download is asked for.
    Conecta(p, enlace);
    TBalizas balizas;
    try {
        p.Lee_Balizas(&monitor, balizas, &enlace);
        ADD_FAILURE() << "the download must fail";
    } catch (const TErrorPr& e) {
        EXPECT_STREQ(e.mensaje.c_str(), "OrvanPlugIn_GPS_Download_Data function not found in the DLL plugin");
    }
    EXPECT_EQ(balizas.Count(), 0);
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, UploadsSendEveryPointAndStopAtTheFirstRefusal) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    TBalizas balizas;
    // The plug-in receives the list's name without folder or extension: this path arrives as
    // "Waypoints1" in the opening call.
    balizas.SetNombre(TStringNomFitx("/data/Waypoints1.wpt"));
    for (const char* nombre : {"ONE", "TWO"}) {
        auto* b = new TBaliza(&balizas);
        // Longitude comes first, then latitude.
        b->punto.De_Doubles(7.42, 43.73);
        b->SetSubString(TBaliza::kNombre, nombre);
        balizas.Inserta(b, -1, false);
    }
    p.Envia_Balizas(&monitor, balizas, &enlace);
    auto guardado = Funcion<const char* (*)(int32_t)>("TestGps_Guardado");
    // Four records: the opening, one for each of the two points, and the closing.
    ASSERT_EQ(Funcion<int32_t (*)()>("TestGps_Guardados")(), 4);
    EXPECT_STREQ(guardado(0), "open Waypoints1");
    EXPECT_STREQ(guardado(1), "ONE");
    EXPECT_STREQ(guardado(2), "TWO");
    EXPECT_STREQ(guardado(3), "close");
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_TipoPeticion")(), 2);

    // With the first point refused, the second is not sent and the closing call is not made. The
    // library's record starts afresh at the opening, so the count is 1 and not 5.
    balizas.At(0)->SetSubString(TBaliza::kNombre, "REFUSED");
    EXPECT_THROW(p.Envia_Balizas(&monitor, balizas, &enlace), TErrorPr);
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_Guardados")(), 1); // opened, not closed

    p.Borra_Rutas(&enlace);
    EXPECT_EQ(Funcion<int32_t (*)()>("TestGps_TipoPeticion")(), -3);
    p.Desconecta(&enlace);
}

TEST_F(PlugInSource, TheTrackListDescribesEachTrackByItsStartAndDuration) {
    TProtocolo_Externo p("R|testgps");
    TPuertoCom enlace;
    Conecta(p, enlace);
    VectorP<TTracksDisp> lista(5, 5, true);
    p.Lista_Tracks(&monitor, lista, &enlace);
    ASSERT_EQ(lista.Count(), 2);
    // The start is followed by the duration in hours, minutes and seconds: 1:02:05 is 3725
    // seconds. The second track shows a description made of the start alone.
    EXPECT_STREQ(lista[0]->descripcion.c_str(), "2023-11-14 22:13:20     1:02:05");
    EXPECT_EQ(lista[0]->identificador, 7);
    EXPECT_STREQ(lista[1]->descripcion.c_str(), "2024-02-03 04:05:06");
    EXPECT_EQ(lista[1]->identificador, 8);
    p.Desconecta(&enlace);
}

// The read callback with an end character returns at the first piece that holds it, long before its
// time-out; without one it reads what comes. The write callback reaches the device.
class PlugInSourceLink : public test_support::TempFolderTest {
protected:
    // Built from the temporary folder, which belongs to the base class and therefore exists before
    // this member is initialised.
    test_support::PseudoTerminal pty{dir};
};

TEST_F(PlugInSourceLink, TheReadCallbackStopsAtThePieceHoldingTheEndCharacter) {
    ASSERT_TRUE(pty.Ok());
    TRscombase enlace;
    ASSERT_TRUE(enlace.Abre(0, 4800, true));
    // A record filled by hand lets the static callbacks run with no plug-in loaded. The braces
    // zero the fields not set below.
    TConexionGPSPlugIn c{};
    c.tamanyo = int32_t(sizeof c);
    c.enlace = &enlace;
    c.fin_frase = '\n';
    // Sent before the read, so the sentence with its end character can be waiting when the
    // callback starts.
    pty.Envia("$GPGGA,1\n");
    char buffer[64];
    constexpr int32_t kTimeout = 20000;
    const uint32_t inicio = GetTickCountAdv();
    const int32_t n = TProtocolo_Externo::Lee(&c, kTimeout, buffer, sizeof buffer);
    EXPECT_LT(GetTickCountAdv() - inicio, uint32_t(kTimeout)); // it did not wait the time-out out
    // Eight visible characters and the line feed make 9: the end character is kept and counted.
    // Building a string from the buffer below also needs the callback to add a closing zero.
    ASSERT_EQ(n, 9);
    EXPECT_EQ(std::string(buffer), "$GPGGA,1\n");

    c.fin_frase = 0;
    pty.Envia("abc");
    std::string leido;
    // Without an end character a read may return only part of "abc", or nothing within its 200 ms,
    // so the pieces are joined until three characters have come.
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const int32_t m = TProtocolo_Externo::Lee(&c, 200, buffer, sizeof buffer);
        if (m > 0) leido.append(buffer, size_t(m));
        return leido.size() >= 3;
    }));
    EXPECT_EQ(leido, "abc");

    // A length of -1 makes the callback measure the zero-terminated text itself; the result 1
    // means success, not the number of characters written.
    EXPECT_EQ(TProtocolo_Externo::Escribe(&c, "hello", -1), 1);
    ASSERT_TRUE(test_support::WaitUntil([&] { return pty.Escrito().size() >= 5; }));
    EXPECT_EQ(pty.Escrito(), "hello");
    // Bad arguments are answered, not followed: a read with no record or no room gives -1, while a
    // write with no text gives 0, the opposite of the success value 1.
    EXPECT_EQ(TProtocolo_Externo::Lee(nullptr, 10, buffer, sizeof buffer), -1);
    EXPECT_EQ(TProtocolo_Externo::Lee(&c, 10, buffer, 0), -1);
    EXPECT_EQ(TProtocolo_Externo::Escribe(&c, nullptr, 3), 0);
}

} // namespace
