// The Garmin protocol's operations against the scripted receiver on a pseudo-terminal: identification
// (echoing line, receivers without protocol array or serial number, product 96, lying product data),
// waypoints, routes and track logs down and up, laps, the current data from the PVT stream or by
// request, and the receiver's clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "garmin_fake_receiver.h"
#include "gps/garmin/garmin_protocol.h"
#include "gps/garmin/garmin_records.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/serial_link.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::F32Garmin;
using test_support::F64Garmin;
using test_support::PaqueteGarmin;
using test_support::ReceptorGarminFalso;
using test_support::U16Garmin;
using test_support::U32Garmin;

constexpr double kPi = 3.14159265358979323846;

std::string Comm(int n) {
    return test_support::TextoComm(n);
}

std::string S(const DString& d) {
    return test_support::Texto(d);
}

std::string Semicirculos(double lat, double lon) {
    // Positions travel as semicircles, where 2^31 stands for 180 degrees: 45 degrees become
    // 536870912 and -90 become 0xC0000000. The cast goes through the signed type first, because
    // converting a negative double straight to an unsigned integer is undefined in C++. Latitude
    // comes before longitude.
    return U32Garmin(uint32_t(int32_t(lat * 2147483648.0 / 180.0))) +
           U32Garmin(uint32_t(int32_t(lon * 2147483648.0 / 180.0)));
}

// A D108 waypoint as a receiver sends it.
PaqueteGarmin Baliza108(int id, const std::string& nombre, double lat, double lon) {
    // The fixed part takes 48 bytes (4 + 2 + 18 + 8 + 4 + 12), and the zero-terminated texts
    // follow, the name first. The first literal needs its explicit length because it begins with a
    // zero byte.
    std::string d = std::string("\x00\xFF\x00\x60", 4) + U16Garmin(18) + std::string(18, '\0') +
                    Semicirculos(lat, lon) + F32Garmin(100.0f) + std::string(12, '\0') + nombre + '\0' + "comment" +
                    '\0' + '\0' + '\0';
    // Offsets 10 and 11 lie inside the 18-byte block, which starts at offset 6.
    d[10] = d[11] = '\xFF';
    return {id, d};
}

// A D301 track point.
PaqueteGarmin Punto301(double lat, double lon, uint32_t tiempo, bool nuevo_tramo) {
    // Eight bytes of position, four of time and two floats put the segment flag at offset 20, the
    // byte the upload test reads back as `datos[20]`.
    return {34, Semicirculos(lat, lon) + U32Garmin(tiempo) + F32Garmin(50.0f) + F32Garmin(1.0e25f) +
                    std::string(1, nuevo_tramo ? '\x01' : '\x00')};
}

PaqueteGarmin Cabecera310(const std::string& nombre, int color) {
    // The name starts at offset 2, behind a byte of 1 and the colour number; a colour of 255 still
    // fits the single byte.
    return {99, std::string(1, '\x01') + char(color) + nombre + '\0'};
}

// Order carries meaning here: the D entries belong to the A entry before them, which is why D108
// stands once under A100 and again under A201.
const std::vector<std::string> kProtocolos = {"L001", "A010", "A100", "D108", "A201", "D202", "D108", "D210",
                                              "A301", "D310", "D301", "A600", "D600", "A700", "D700"};

// Runs the protocol's operations on an open port against the scripted receiver. The receiver
// starts to answer inside `Identifica`, so a test may set its fields directly before that call and
// must use `Guion` afterwards, when the other thread reads them. Most operations depend on the
// capabilities that identification stores in `garmin`, hence the call to `Identificado` at the
// start of those tests.
class GarminProtocol : public test_support::ReceptorEnPty {
protected:
    void SetUp() override {
        test_support::ReceptorEnPty::SetUp();
        AbreEnlace(9600);
        Config().Comm_Timeout_Garmin = 300;
        receptor.protocolos = ReceptorGarminFalso::Protocolos(kProtocolos);
    }
    // Timeout and fast mode sit in the shared configuration and would leak into other tests, so
    // both get fixed values again here.
    void TearDown() override {
        Config().Comm_Timeout_Garmin = 500;
        Config().Comm_Fast_Garmin = true;
        pty.Atiende(nullptr); // the receiver goes before the pseudo-terminal
        test_support::ReceptorEnPty::TearDown();
    }
    void Atiende() {
        pty.Atiende([this](const std::string& b) { return receptor.Responde(b); });
    }
    bool Identifica(TErrorPr& error, bool insistir = true) {
        Atiende();
        return garmin.Identifica(nullptr, &datos, &enlace, insistir, 4, error);
    }
    // For tests that merely need an identified receiver. The ASSERT leaves this helper, not the
    // test that called it, so a failed identification is reported but the test body continues.
    void Identificado() {
        TErrorPr error;
        ASSERT_TRUE(Identifica(error)) << S(error.mensaje) << " " << S(error.detalle);
    }

    ReceptorGarminFalso receptor; // answers on the pseudo-terminal's thread until TearDown
    TProtocoloGarmin garmin;
    TDatosReceptor datos;
};

TEST_F(GarminProtocol, IdentifiesProductArrayAndSerial) {
    receptor.textosProducto = {"VERBMAP Americas 1.00"};
    receptor.extendidos = {"PART 006-B0000-00"};
    Identificado();
    EXPECT_EQ(S(datos.textos[TDatosReceptor::kNombre]), receptor.descripcion);
    EXPECT_EQ(S(datos.textos[TDatosReceptor::kNumeroSerie]), "12345678");
    EXPECT_EQ(datos.modelo, 100);
    // The detail text joins the product texts, the extended texts and the protocol list with line
    // breaks. The list puts a space behind each entry, so the text ends in one.
    EXPECT_EQ(S(datos.textos[TDatosReceptor::kDetalle]),
              "VERBMAP Americas 1.00\r\nPART 006-B0000-00\r\nL001 A010 A100 D108 A201 D202 D108 D210 A301 D310 D301 "
              "A600 D600 A700 D700 ");
    EXPECT_EQ(garmin.Capacidades_Garmin().tipoBaliza, 108);
    EXPECT_EQ(garmin.Capacidades_Garmin().tipoCabeceraTrack, 310);
    EXPECT_EQ(receptor.Recibidos(28).size(), 1u);
}

TEST_F(GarminProtocol, EchoingLineFailsAtOnceWithText19) {
    receptor.modo = ReceptorGarminFalso::Modo::kEco;
    TErrorPr error;
    EXPECT_FALSE(Identifica(error));
    EXPECT_EQ(S(error.mensaje), Comm(19));
    // The detail names the packet that came back: 254 without data is the program's own product
    // request, which is how an echoing line gives itself away.
    EXPECT_EQ(S(error.detalle), "Pid=254 datos.len=0");
}

TEST_F(GarminProtocol, SilentLineWithoutKeepTryingIsANoResponseError) {
    receptor.modo = ReceptorGarminFalso::Modo::kSilencio;
    TErrorPr error;
    // With `insistir` false a silent line is reported as an error. It is marked both as "no
    // answer" and as worth another try, so a caller can tell silence from bad data.
    EXPECT_FALSE(Identifica(error, false));
    EXPECT_EQ(error.sinRespuesta, 1);
    EXPECT_EQ(error.reintento, 1);
}

TEST_F(GarminProtocol, ReceiverWithoutArrayOrSerialGetsDefaultsAndAnswersPositionRequests) {
    receptor.conProtocolos = false;
    receptor.conSerie = false;
    Identificado();
    EXPECT_EQ(S(datos.textos[TDatosReceptor::kNumeroSerie]), "NA");
    const TCapacidadesGarmin& c = garmin.Capacidades_Garmin();
    // Without a protocol array the capabilities fall back to the basic record types. A PVT
    // protocol of -1 means there is no position stream, so the current data has to be requested
    // piece by piece.
    EXPECT_EQ(c.tipoBaliza, 100);
    EXPECT_EQ(c.tipoCabeceraRuta, 201);
    EXPECT_EQ(c.tipoPuntoTrack, 300);
    EXPECT_EQ(c.protocoloPVT, -1);

    receptor.Guion([&] {
        // Position is two doubles in radians, latitude first. The date record is month, day,
        // 16-bit year, 16-bit hour, minute and second: 0x0C and 0x0F are 15 December, 0x2E is
        // minute 46.
        receptor.posicion = {17, F64Garmin(43.7 * kPi / 180.0) + F64Garmin(7.42 * kPi / 180.0)};
        receptor.fecha = {14,
                          std::string("\x0C\x0F", 2) + U16Garmin(2019) + U16Garmin(20) + std::string("\x2E\x39", 2)};
    });
    TListaDatosGPS lista;
    TErrorPr error;
    EXPECT_EQ(garmin.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 1);
    const TDatosGPSActual& d = *lista.Actual();
    EXPECT_TRUE(d.fixValido);
    EXPECT_NEAR(d.posicion.Latitud(), 43.7, 1e-6);
    EXPECT_NEAR(d.posicion.Longitud(), 7.42, 1e-6);
    EXPECT_EQ(d.hora.anyo, 2019);
    EXPECT_EQ(d.hora.minuto, 46);
    // Neither the position nor the date record carries a satellite count, so it stays at -1,
    // unknown.
    EXPECT_EQ(d.satelites, -1);
    EXPECT_EQ(receptor.Recibidos(10).size(), 3u) << "serial, position and time requests";
}

TEST_F(GarminProtocol, ASerialWithoutArrayIsRefused) {
    receptor.conProtocolos = false;
    TErrorPr error;
    EXPECT_FALSE(Identifica(error));
    EXPECT_EQ(S(error.mensaje).rfind("No caps found for Garmin 255,", 0), 0u) << S(error.mensaje);
    // A retry would meet the same receiver with the same missing list, so the error does not ask
    // for one. The receiver record is left without a name.
    EXPECT_EQ(error.reintento, 0);
    EXPECT_TRUE(datos.textos[TDatosReceptor::kNombre].IsEmpty());
}

TEST_F(GarminProtocol, Product96IsNeverAskedItsSerial) {
    receptor.producto = 96;
    Identificado();
    EXPECT_TRUE(receptor.Recibidos(28).empty());
    EXPECT_EQ(S(datos.textos[TDatosReceptor::kNumeroSerie]), "NA");
}

TEST_F(GarminProtocol, ProductDataShorterThanItsTextIsARetryableError) {
    // The first answer is one byte, less than the 16-bit product number. The second has the number
    // and the 16-bit field after it, but its text lacks the closing zero, so a reader that trusts
    // the terminator would run past the packet's end.
    for (const std::string& crudo : {std::string("\x64", 1), std::string("\x64\x00\x2C\x01NoEnd", 9)}) {
        receptor.Guion([&] { receptor.productoCrudo = crudo; }); // the second round's receiver answers already
        TErrorPr error;
        EXPECT_FALSE(Identifica(error)) << crudo.size();
        EXPECT_EQ(error.reintento, 1);
    }
}

TEST_F(GarminProtocol, WaypointsGoUpAndComeBackEqual) {
    Identificado();
    TBalizas lista;
    const struct {
        const char* nombre;
        double lat, lon;
    } puntos[] = {{"Casino", 43.7396, 7.4277}, {"Port", 43.7347, 7.4206}, {"South", -33.8568, 151.2153}};
    for (const auto& p : puntos) {
        TBaliza* b = lista.Anyade_Nueva();
        b->SetSubString(TBaliza::kNombre, p.nombre);
        b->SetSubString(TBaliza::kDescripcion, "note");
        // `De_Doubles` takes longitude before latitude, the reverse of the table above and of the
        // order in the packets.
        b->punto.De_Doubles(p.lon, p.lat);
        b->punto.altitude = 15.0f;
    }
    garmin.Envia_Balizas(nullptr, lista, &enlace);
    const std::vector<PaqueteGarmin> enviadas = receptor.Recibidos(35);
    ASSERT_EQ(enviadas.size(), 3u);
    // The transfer opens with packet 27, the number of records as 16 bits, and ends with a single
    // packet 12.
    EXPECT_EQ(receptor.Recibidos(27).at(0).datos, U16Garmin(3));
    EXPECT_EQ(receptor.Recibidos(12).size(), 1u);

    // What the program sent becomes what the receiver offers, so the download decodes the upload's
    // own packets.
    receptor.Guion([&] { receptor.balizas = enviadas; });
    TBalizas leidas;
    garmin.Lee_Balizas(nullptr, leidas, &enlace);
    ASSERT_EQ(leidas.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(S(leidas.At(i)->GetSubString(TBaliza::kNombre)), puntos[i].nombre);
        EXPECT_EQ(S(leidas.At(i)->GetSubString(TBaliza::kDescripcion)), "note");
        // One semicircle is about 8.4e-8 degrees, so rounding to the packet's integers stays well
        // inside the tolerance of 1e-6.
        EXPECT_NEAR(leidas.At(i)->punto.Latitud(), puntos[i].lat, 1e-6);
        EXPECT_NEAR(leidas.At(i)->punto.Longitud(), puntos[i].lon, 1e-6);
        EXPECT_FLOAT_EQ(leidas.At(i)->punto.altitude, 15.0f);
    }
}

TEST_F(GarminProtocol, RoutesGoUpWithLinksAndComeBack) {
    Identificado();
    TRuta ruta;
    ruta.SetNombre(TStringNomFitx("/routes/tour.rte"));
    for (int i = 0; i < 3; ++i) {
        TPuntoCoord p;
        p.De_Doubles(7.42 + i * 0.001, 43.73);
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(p, ("R" + std::to_string(i)).c_str()));
    }
    garmin.Envia_Rutas(nullptr, ruta, &enlace);
    // The announced count is the header plus three points. Links are sent but not counted.
    EXPECT_EQ(receptor.Recibidos(27).at(0).datos, U16Garmin(4));
    // The route's name on the receiver is the file name without folder and extension.
    EXPECT_EQ(receptor.Recibidos(29).at(0).datos, std::string("tour\0", 5));
    EXPECT_EQ(receptor.Recibidos(30).size(), 3u);
    EXPECT_EQ(receptor.Recibidos(98).size(), 3u) << "route protocol A201 sends links";

    std::vector<PaqueteGarmin> rutas;
    // Headers, points and links are kept in the order they were sent; commands, counts and end
    // marks are left out, as they are not route records.
    for (const PaqueteGarmin& p : receptor.Recibidos())
        if (p.id == 29 || p.id == 30 || p.id == 98) rutas.push_back(p);
    rutas.push_back({29, std::string("two\0", 4)});
    // The second route has a single point and no link packet, and the reader must accept that too.
    rutas.push_back(Baliza108(30, "X", 1.0, 2.0));
    receptor.Guion([&] { receptor.rutas = rutas; });
    VectorP<TRuta> leidas(2, 2, true);
    garmin.Lee_Rutas(nullptr, leidas, &enlace);
    ASSERT_EQ(leidas.Count(), 2);
    EXPECT_EQ(std::string(leidas[0]->Nombre().c_str()), "tour");
    ASSERT_EQ(leidas[0]->Count(), 3);
    EXPECT_EQ(S(leidas[0]->At(2)->GetSubString(TBaliza::kNombre)), "R2");
    EXPECT_EQ(leidas[1]->Count(), 1);
}

TEST_F(GarminProtocol, RouteDownloadStartingWithAWaypointFailsWithTheContainerError) {
    Identificado();
    // A point needs a route to go into, and a header is what opens one. With the point first there
    // is none, so the download stops with an error and the list stays empty.
    receptor.Guion([&] { receptor.rutas = {Baliza108(30, "X", 1.0, 2.0)}; });
    VectorP<TRuta> leidas(2, 2, true);
    try {
        garmin.Lee_Rutas(nullptr, leidas, &enlace);
        ADD_FAILURE();
    } catch (const TErrorPr& e) {
        EXPECT_EQ(S(e.mensaje).rfind("VDGerr:7", 0), 0u) << S(e.mensaje);
    }
    EXPECT_EQ(leidas.Count(), 0);
}

// The parameter goes into `Comm_Fast_Garmin`, so the tests below run once with the fast mode and
// once without.
class GarminTrackLog : public GarminProtocol, public ::testing::WithParamInterface<bool> {};

TEST_P(GarminTrackLog, ThreeHeadersGiveThreeTracksAndSegmentsAreKept) {
    Config().Comm_Fast_Garmin = GetParam();
    Identificado();
    const uint32_t t0 = 946684800u; // 2019-12-29
    receptor.Guion([&] {
        receptor.tracks = {Cabecera310("ONE", 1),
                           Punto301(43.70, 7.40, t0, true),
                           Punto301(43.71, 7.41, t0 + 1, false),
                           Punto301(43.72, 7.42, t0 + 2, true),
                           Cabecera310("TWO", 255),
                           Punto301(43.73, 7.43, t0 + 3, true),
                           Cabecera310("THREE", 4),
                           Punto301(43.74, 7.44, 0, true)};
    });
    VectorP<TTrack> tracks(2, 2, true);
    // The first header finds this empty track and gives it its name; the next two headers add
    // tracks of their own, which makes three and not four.
    tracks.Inserta(new TTrack()); // what the transfer job makes for an empty list
    garmin.Lee_Tracks(nullptr, tracks, &enlace, true);
    ASSERT_EQ(tracks.Count(), 3);
    EXPECT_EQ(S(tracks[0]->nombre_track), "ONE") << "the header over the empty track renames it";
    EXPECT_EQ(tracks[0]->color, TColoresIG::F_DarkRed());
    EXPECT_EQ(S(tracks[1]->nombre_track), "TWO");
    EXPECT_EQ(S(tracks[2]->nombre_track), "THREE");
    ASSERT_EQ(tracks[0]->NumPuntos(), 3);
    EXPECT_EQ(tracks[1]->NumPuntos(), 1);
    // The two sides mark a segment break differently. The receiver flags the first point of the
    // new segment, the program clears the link flag on the last point of the old one. The third
    // point starts a segment, so point 0 stays linked and point 1 does not.
    EXPECT_TRUE(tracks[0]->Punto(0)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FALSE(tracks[0]->Punto(1)->Tiene_Flag(kPuntoEnlazado)) << "the next point starts a segment";
    EXPECT_NEAR(tracks[0]->Punto(2)->punto.Latitud(), 43.72, 1e-6);
    // Times in the packets are counted from the receiver's own epoch; adding `kEpocaGarmin` moves
    // them to the program's.
    EXPECT_DOUBLE_EQ(tracks[0]->Punto(1)->tiempo, t0 + 1 + kEpocaGarmin);
    EXPECT_EQ(tracks[0]->sin_tiempos, 0);
    EXPECT_EQ(tracks[2]->sin_tiempos, 1) << "a point of 1989 has no time";
}

// A receiver that falls silent after announcing its track log: the download ends with the link's own account
// of it (no answer) as the error's detail and as its no-answer flag, not with the bare communications text.
TEST_P(GarminTrackLog, AReceiverThatFallsSilentIsSaidToNotAnswer) {
    Config().Comm_Fast_Garmin = GetParam();
    // An empty text is found at position 0 of any string, which would make the search for it in
    // the detail meaningless.
    ASSERT_FALSE(Comm(garmin::kTextoErrorComm).empty());
    Identificado();
    receptor.Guion([&] { receptor.tracks = {Punto301(43.70, 7.40, 946684800u, true)}; });
    bool callado = false; // the pseudo-terminal's thread alone
    pty.Atiende([this, &callado](const std::string& b) {
        if (callado) return std::string();
        const std::string respuesta = receptor.Responde(b);
        // The flag is set after the answer has been made, so the track log command (10 with data
        // 6) still gets its reply and the silence starts with the following bytes.
        callado = !receptor.Recibidos(10).empty() && receptor.Recibidos(10).back().datos[0] == 6;
        return respuesta; // the command's acknowledgement and the count of records, then nothing
    });
    VectorP<TTrack> tracks(2, 2, true);
    try {
        garmin.Lee_Tracks(nullptr, tracks, &enlace, true);
        ADD_FAILURE() << "a silent receiver gave a track log";
    } catch (const TErrorPr& e) {
        EXPECT_EQ(S(e.mensaje), Comm(garmin::kTextoErrorComm));
        EXPECT_NE(S(e.detalle).find("No response"), std::string::npos) << S(e.detalle);
        EXPECT_EQ(S(e.detalle).find(Comm(garmin::kTextoErrorComm)), std::string::npos)
            << "the communications text again in place of the cause: " << S(e.detalle);
        EXPECT_EQ(e.sinRespuesta, 1);
    }
    pty.Atiende(nullptr); // before the flag it reads goes
}

INSTANTIATE_TEST_SUITE_P(FastAndPlain, GarminTrackLog, ::testing::Bool());

TEST_F(GarminProtocol, TracksGoUpAndComeBackEqual) {
    receptor.protocolos = ReceptorGarminFalso::Protocolos({"L001", "A100", "D108", "A302", "D301", "D310", "A1006"});
    Identificado();
    VectorP<TTrack> tracks(2, 2, true);
    auto* t = new TTrack();
    t->SetNombre(TStringNomFitx("/t/morning.trk"));
    t->color = TColoresIG::F_Yellow();
    for (int i = 0; i < 12; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(7.4 + i * 0.001, 43.7);
        p.punto.altitude = float(10 * i);
        p.tiempo = 1576442817.0 + i;
        // The sixth point, index 5, lacks the link, so the track breaks between 5 and 6 and the
        // packet of point 6 must carry the start flag.
        p.Pon_Flag(kPuntoEnlazado, i != 5);
        t->Anyade_Punto(p, -1);
    }
    tracks.Inserta(t);
    garmin.Envia_Tracks(nullptr, tracks, &enlace);
    const std::vector<PaqueteGarmin> puntos = receptor.Recibidos(34);
    ASSERT_EQ(puntos.size(), 12u);
    EXPECT_EQ(receptor.Recibidos(99).at(0).datos, std::string("\x01\x0Bmorning\0", 10));
    EXPECT_EQ(puntos[0].datos[20], 1) << "the first point starts a segment";
    EXPECT_EQ(puntos[6].datos[20], 1) << "after a point without the link flag";
    EXPECT_EQ(puntos[5].datos[20], 0);

    const std::vector<PaqueteGarmin> cabeceras = receptor.Recibidos(99);
    receptor.Guion([&] {
        // Headers go in before points, because the reader needs the name and colour first and then
        // fills that track.
        receptor.tracks = cabeceras;
        receptor.tracks.insert(receptor.tracks.end(), puntos.begin(), puntos.end());
    });
    VectorP<TTrack> leidos(2, 2, true);
    garmin.Lee_Tracks(nullptr, leidos, &enlace, true);
    ASSERT_EQ(leidos.Count(), 1);
    ASSERT_EQ(leidos[0]->NumPuntos(), 12);
    EXPECT_EQ(S(leidos[0]->nombre_track), "morning");
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(leidos[0]->Punto(i)->punto.Longitud(), 7.4 + i * 0.001, 1e-6);
        EXPECT_FLOAT_EQ(leidos[0]->Punto(i)->punto.altitude, float(10 * i));
        // The link flags survive the change of convention in both directions, also on the last
        // point, which has no successor.
        EXPECT_EQ(leidos[0]->Punto(i)->Tiene_Flag(kPuntoEnlazado), i != 5) << i;
    }
}

TEST_F(GarminProtocol, LapsSplitTheTrackAndAddTheirEnergy) {
    receptor.protocolos = ReceptorGarminFalso::Protocolos({"L001", "A301", "D310", "D301", "A906", "D1001"});
    Identificado();
    const uint32_t t0 = 946684800u;
    auto vuelta = [](uint32_t inicio, unsigned calorias) {
        // The start time stands at offset 4 and the calories at offset 36, after 28 bytes of zeros
        // this test does not look at.
        std::string d = U32Garmin(0) + U32Garmin(inicio) + std::string(28, '\0') + U16Garmin(calorias) + U16Garmin(0);
        return PaqueteGarmin{149, d};
    };
    receptor.Guion([&] {
        for (int i = 0; i < 6; ++i)
            receptor.tracks.push_back(Punto301(43.7, 7.4 + i * 0.001, t0 + uint32_t(i * 10), i == 0));
        // The points are ten seconds apart, so the second lap, at t0 + 30, begins exactly on point
        // 3.
        receptor.vueltas = {vuelta(t0, 10), vuelta(t0 + 30, 5)};
    });
    VectorP<TTrack> tracks(2, 2, true);
    garmin.Lee_Tracks(nullptr, tracks, &enlace, true);
    ASSERT_EQ(tracks.Count(), 1);
    // The laps' 10 and 5 kilocalories are added and converted to joules: 15 * 4186 = 62790.
    EXPECT_FLOAT_EQ(tracks[0]->escala_color.energia, float(15 * 4186.0));
    // The second lap starts at the fourth point: the track breaks there (the point is doubled to start the
    // new segment).
    ASSERT_EQ(tracks[0]->NumPuntos(), 7);
    // Six points became seven: point 3 closes the first segment and its copy at index 4 opens the
    // second.
    EXPECT_FALSE(tracks[0]->Punto(3)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_TRUE(tracks[0]->Punto(2)->Tiene_Flag(kPuntoEnlazado));
}

TEST_F(GarminProtocol, FifthFailedPvtReadClearsTheFixAndReturns) {
    receptor.protocolos = ReceptorGarminFalso::Protocolos({"L001", "A800", "D800"});
    Identificado();
    // Packet 99 is no position record, so these reads fail, and no further answers are scripted.
    receptor.Guion([&] { receptor.pvt = {{99, "x"}, {99, "x"}, {99, "x"}}; });
    TListaDatosGPS lista;
    // Set by hand beforehand, so that the check below proves the call cleared it. The call still
    // returns 1.
    lista.Actual()->fixValido = true;
    TErrorPr error;
    EXPECT_EQ(garmin.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr), 1);
    EXPECT_FALSE(lista.Actual()->fixValido);
    EXPECT_EQ(S(lista.Actual()->protocolo), "PVT");
}

TEST_F(GarminProtocol, ClockIsSetWithADateRecord) {
    Identificado();
    garmin.Pon_Fecha_Hora(&enlace, TTempsUTC(2026, 12, 15, 8, 30, 5));
    const std::vector<PaqueteGarmin> fechas = receptor.Recibidos(14);
    ASSERT_EQ(fechas.size(), 1u);
    // Same layout as the date read from the receiver: 0x0C and 0x0F for 15 December, the year and
    // the hour as 16 bits, 0x1E for minute 30 and 5 seconds.
    EXPECT_EQ(fechas[0].datos,
              std::string("\x0C\x0F", 2) + U16Garmin(2026) + U16Garmin(8) + std::string("\x1E\x05", 2));
}

} // namespace

namespace {

// What gpsbabel's Garmin serial host downloads from the scripted receiver, as GPX; empty when it fails.
std::string Gpsbabel(const std::string& opciones, const std::string& dispositivo) {
    // The `timeout` command ends a host that waits forever on the line, so the test cannot hang
    // there.
    const std::string orden =
        "timeout 60 gpsbabel " + opciones + " -i garmin -f " + dispositivo + " -o gpx -F - 2>/dev/null";
    std::string salida;
    if (FILE* f = popen(orden.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
            salida.append(buf, n);
        // A failing exit status discards partial output, so the caller sees one sign of failure:
        // an empty text.
        if (pclose(f) != 0) salida.clear();
    }
    return salida;
}

// The values of one attribute or element in the order they stand in a GPX text.
std::vector<std::string> Valores(const std::string& gpx, const std::string& antes, const std::string& despues) {
    std::vector<std::string> r;
    for (size_t i = gpx.find(antes); i != std::string::npos; i = gpx.find(antes, i + 1)) {
        const size_t a = i + antes.size();
        // The value runs from the end of `antes` to the next `despues`: with `<name>` and
        // `</name>`, "<name>PORT</name>" gives "PORT".
        r.push_back(gpx.substr(a, gpx.find(despues, a) - a));
    }
    return r;
}

} // namespace

// The scripted receiver is first checked against an independent host (gpsbabel's Garmin serial reader);
// the program's download of the same script must give the same waypoints and track points.
TEST_F(GarminProtocol, DownloadsEqualWhatGpsbabelGetsFromTheSameReceiver) {
    if (std::system("gpsbabel -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
    receptor.balizas = {Baliza108(35, "CASINO", 43.7396, 7.4277), Baliza108(35, "PORT", 43.7347, 7.4206)};
    const uint32_t t0 = 946684800u;
    receptor.tracks = {Cabecera310("WALK", 1), Punto301(43.70, 7.40, t0, true), Punto301(43.71, 7.41, t0 + 60, false)};
    // The external program opens the same terminal device itself, so the test's own link is closed
    // first and reopened for the program's download.
    enlace.Cierra();
    Atiende();
    const std::string gpx_balizas = Gpsbabel("-w", pty.Esclavo());
    const std::string gpx_tracks = Gpsbabel("-t", pty.Esclavo());
    if (gpx_balizas.empty() || gpx_tracks.empty()) GTEST_SKIP() << "gpsbabel could not talk to the pseudo-terminal";
    const std::vector<std::string> nombres = Valores(gpx_balizas, "<name>", "</name>");
    // If the independent host reads other names, the receiver's script is at fault and comparing
    // the program with it would prove nothing.
    ASSERT_EQ(nombres, (std::vector<std::string>{"CASINO", "PORT"})) << gpx_balizas;
    const std::vector<std::string> latitudes = Valores(gpx_tracks, "<trkpt lat=\"", "\"");
    ASSERT_EQ(latitudes.size(), 2u);

    ASSERT_TRUE(enlace.TRscombase::Abre(0, 9600, true));
    Identificado();
    TBalizas balizas;
    garmin.Lee_Balizas(nullptr, balizas, &enlace);
    ASSERT_EQ(balizas.Count(), 2);
    const std::vector<std::string> lat_balizas = Valores(gpx_balizas, "<wpt lat=\"", "\"");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(S(balizas.At(i)->GetSubString(TBaliza::kNombre)), nombres[size_t(i)]);
        EXPECT_NEAR(balizas.At(i)->punto.Latitud(), std::stod(lat_balizas[size_t(i)]), 1e-6);
    }
    // No track is put in beforehand here, and the header must then create the first one.
    VectorP<TTrack> tracks(2, 2, true);
    garmin.Lee_Tracks(nullptr, tracks, &enlace, true);
    ASSERT_EQ(tracks.Count(), 1);
    ASSERT_EQ(tracks[0]->NumPuntos(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(tracks[0]->Punto(i)->punto.Latitud(), std::stod(latitudes[size_t(i)]), 1e-6);
    EXPECT_NE(gpx_tracks.find("<name>WALK</name>"), std::string::npos);
}

namespace {

TEST_F(GarminProtocol, TrackUploadAsksForItsModeAndFailsWhenNobodyAnswers) {
    receptor.protocolos = ReceptorGarminFalso::Protocolos({"L001", "A100", "D108", "A301", "D301", "D310"});
    Identificado();
    VectorP<TTrack> tracks(2, 2, true);
    auto* t = new TTrack();
    t->SetNombre(TStringNomFitx("/t/ride.trk"));
    TPuntVol p;
    p.punto.De_Doubles(7.4, 43.7);
    p.tiempo = 1576442817.0;
    t->Anyade_Punto(p, -1);
    tracks.Inserta(t);

    // From a worker while the user-interface thread answers nothing: no mode, nothing sent, an error.
    std::string error;
    // The exception has to be caught inside the thread, since one that leaves a thread's function
    // ends the process. `error` needs no lock: it is read after the join.
    std::thread trabajador([&] {
        try {
            garmin.Envia_Tracks(nullptr, tracks, &enlace);
        } catch (const TErrorPr& e) {
            error = e.mensaje.c_str();
        }
    });
    // While this thread waits in the join it cannot answer the worker's question about the upload
    // mode, which is the situation under test.
    trabajador.join();
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(error, TProtocoloGarmin::kErrorSinModoTrack);
    EXPECT_TRUE(receptor.Recibidos(34).empty());

    // Asked on the user-interface thread, the engine's answer sends the tracks as they are.
    garmin.Envia_Tracks(nullptr, tracks, &enlace);
    EXPECT_EQ(receptor.Recibidos(34).size(), 1u);
    // The first two bytes of the header, the display byte and the colour, are skipped to compare
    // the name alone.
    EXPECT_EQ(receptor.Recibidos(99).at(0).datos.substr(2), std::string("ride\0", 5));
}

} // namespace
