// The live tracking service as a position source: the login answer, the fixed-column position record,
// the records of an answer, property items, the broadcast trimming, the channel, and whole connections
// and cycles against a loopback service, with the secrets kept out of every log line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/tracking_protocol.h"
#include "model/interfaces/gps_transfers.h"
#include "settings/config.h"
#include "test_support/loopback_http_server.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::LoopbackHttpServer;

// Points the service's host setting at a loopback server for one test.
class TrackingHost {
public:
    // Make it after the server and before the protocol sends a request. Declared in that order, it
    // is also destroyed first, so the setting changes back while the server still runs.
    explicit TrackingHost(const LoopbackHttpServer& server) {
        Config().WritePrivateProfileString2(TProtocolo_QWL::kSeccionHost, TProtocolo_QWL::kClaveHost,
                                            server.Base().c_str());
    }
    // The host found by the constructor is neither kept nor put back, so two of these must not
    // overlap: the end of one would take the host away from the other.
    ~TrackingHost() {
        Config().WritePrivateProfileString2(TProtocolo_QWL::kSeccionHost, TProtocolo_QWL::kClaveHost, "");
    }
};

// A position piece: fix time (s since 2000), hemisphere letters, latitude and longitude in 0.00001°,
// altitude text (its length sets the piece's).
std::string PiezaB(long tiempo, char ns, long lat, char ew, long lon, const char* altitud) {
    char t[128];
    // The zero padding keeps the columns fixed: B and ten filler digits at 0-10, the time at
    // 11-20, the latitude letter at 21, its digits at 22-28, the longitude letter at 29, its
    // digits at 30-37, and the altitude from 38. Longitude 742000 becomes 00742000. A number wider
    // than its field would shift everything after it. With "001" as altitude the piece has 38 + 3
    // = 41 characters.
    std::snprintf(t, sizeof t, "B0123456789%010ld%c%07ld%c%08ld%s", tiempo, ns, lat, ew, lon, altitud);
    return t;
}

// 2022-03-04 05:06:40 UTC in the service's seconds since 2000.
constexpr long kTiempo = 699685600;

class TrackingSource : public ::testing::Test {
protected:
    // Set before each test, since the interval checks below count on 15 s as the lowest interval
    // the service can ask for.
    void SetUp() override { Config().GPRS_Sending_Timing = 15; }
};

// An answer is a list of name=value pieces joined by &, with blanks around a piece ignored. An
// ERROR wins even when a session id comes with it, and a piece without = fails the whole answer,
// also after a good status.
TEST_F(TrackingSource, LoginAnswersGiveTheSessionOrTheReason) {
    struct Caso {
        const char* respuesta;
        bool ok;
        std::string texto; // the session id, or the error text
    } casos[] = {
        {"STATUS=OK&SESSION_ID=abc", true, "abc"},
        {" STATUS=OK & SESSION_ID=abc ", true, "abc"},
        {"STATUS=OK", false, TProtocolo_QWL::kErrorSinSession},
        {"", false, TProtocolo_QWL::kErrorSinSession},
        {"ERROR=406", false, TProtocolo_QWL::Texto_Error(406).c_str()},
        {"ERROR=999&SESSION_ID=abc", false, "Unknown error: 999"},
        {"STATUS=OK&garbage", false, TProtocolo_QWL::kErrorParseLogin},
        {"<html>not the service</html>", false, TProtocolo_QWL::kErrorParseLogin},
    };
    for (const Caso& c : casos) {
        // A new protocol for each case, so that a session id read by an earlier case cannot hide
        // one wrongly kept after a failure.
        TProtocolo_QWL p;
        DString error;
        EXPECT_EQ(p.Lee_Login(c.respuesta, "http://host/login.php", error), c.ok) << c.respuesta;
        EXPECT_STREQ((c.ok ? p.LoginId() : error).c_str(), c.texto.c_str()) << c.respuesta;
        if (!c.ok) {
            EXPECT_TRUE(p.LoginId().IsEmpty()) << c.respuesta;
        }
    }
    EXPECT_STREQ(TProtocolo_QWL::Texto_Error(406).c_str(), "406 LA AUTENTICACION NO ES CORRECTA");
}

// The hemisphere letter gives the sign and the digits are hundred-thousandths of a degree: S with
// 3385000 reads as -33.85. The altitude may be cut to three digits, but a 40-character piece is
// refused. Text beyond five altitude digits is ignored, so "00123" followed by "999" is still 123.
// A time of 0 is accepted, while one letter among the time's digits refuses the piece.
TEST_F(TrackingSource, PositionPiecesReadByTheirColumns) {
    struct Caso {
        std::string pieza;
        bool lee;
        double lat, lon;
        float altitud;
    } casos[] = {
        {PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123"), true, 43.73, 7.42, 123.0f},
        {PiezaB(kTiempo, 'S', 3385000, 'W', 15120000, "00050"), true, -33.85, -151.2, 50.0f},
        {PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "001"), true, 43.73, 7.42, 1.0f}, // 41 characters
        {PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123") + "999", true, 43.73, 7.42, 123.0f},
        {PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "01"), false, 0, 0, 0}, // 40 characters
        {PiezaB(kTiempo, 'X', 4373000, 'E', 742000, "00123"), false, 0, 0, 0},
        {PiezaB(kTiempo, 'N', 4373000, 'Q', 742000, "00123"), false, 0, 0, 0},
        {PiezaB(kTiempo, 'N', 9500000, 'E', 742000, "00123"), false, 0, 0, 0},   // beyond the pole
        {PiezaB(kTiempo, 'N', 4373000, 'E', 19000000, "00123"), false, 0, 0, 0}, // beyond 180°
        {PiezaB(0, 'N', 4373000, 'E', 742000, "00123"), true, 43.73, 7.42, 123.0f},
        {"B0123456789abcdefghijN4373000E0074200000123", false, 0, 0, 0},
        {"B0123456789069968560xN4373000E0074200000123", false, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        TDatosGPSActual d;
        EXPECT_EQ(TProtocolo_QWL::Lee_Posicion(c.pieza, d), c.lee) << c.pieza;
        // A refused piece must not leave the record marked as a valid fix. The zeros in its case
        // are fillers, so the coordinates are not compared.
        if (!c.lee) {
            EXPECT_FALSE(d.fixValido) << c.pieza;
            continue;
        }
        // The tolerance is a tenth of the record's own step of 0.00001 degrees, so an error of one
        // unit in the last digit is caught.
        EXPECT_NEAR(d.posicion.Latitud(), c.lat, 1e-6) << c.pieza;
        EXPECT_NEAR(d.posicion.Longitud(), c.lon, 1e-6) << c.pieza;
        EXPECT_FLOAT_EQ(d.posicion.altitude, c.altitud) << c.pieza;
        EXPECT_TRUE(d.fixValido);
        EXPECT_EQ(d.estadoEnlace, TDatosGPSActual::kEnlaceRecibiendo);
    }
    TDatosGPSActual d;
    ASSERT_TRUE(TProtocolo_QWL::Lee_Posicion(PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123"), d));
    // The piece counts seconds from 2000 and the record from 1970, so the reader has to add the
    // distance between the two epochs.
    EXPECT_DOUBLE_EQ(d.hora.Segs1970(), double(kTiempo) + TProtocolo_QWL::kEpoca2000);
}

// The list starts with one marked placeholder record. The first position takes its place instead
// of being added after it, so the count stays 1 and the mark is gone.
TEST_F(TrackingSource, AnAnswerReplacesTheReadersSingleRecord) {
    TProtocolo_QWL p;
    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(new TDatosGPSActual());
    lista[0]->identificador = TProtocolo_QWL::kMarca;
    DString error;
    // Order matters here: the A piece names the mobile that the position after it belongs to. The
    // F piece gives the server's time for the whole answer.
    const std::vector<std::string> piezas = {"STATUS=OK", "F700000000", "A7",
                                             PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123")};
    ASSERT_TRUE(p.Lee_Respuesta(piezas, lista, error)) << error.c_str();
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_STREQ(lista[0]->identificador.c_str(), "7");
    EXPECT_STREQ(lista[0]->protocolo.c_str(), "Friends-Q");
    EXPECT_TRUE(lista[0]->fixValido);
    EXPECT_EQ(p.ServidorTiempo(), 700000000u);
}

// One answer mixes good pieces with faulty ones. The short B, the unknown Z and the short D are
// passed over without failing the answer or adding a record. A good D piece changes the position
// before it, so two positions, C, M and X make five records.
TEST_F(TrackingSource, RecordsOfEveryKindAndTheirFaults) {
    TProtocolo_QWL p;
    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(new TDatosGPSActual());
    DString error;
    const std::vector<std::string> piezas = {"STATUS=OK",
                                             "A12",
                                             PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123"),
                                             "D00001F", // a panic alarm of value 31 on that position
                                             "Chello there",
                                             "Mstuck in traffic",
                                             "X905=blue",
                                             "B short piece",
                                             "Zunknown",
                                             "D01",
                                             "F12",
                                             "A13",
                                             PiezaB(kTiempo, 'N', 4374000, 'E', 743000, "00001"),
                                             "D01FFFF",
                                             "G5"};
    ASSERT_TRUE(p.Lee_Respuesta(piezas, lista, error)) << error.c_str();
    ASSERT_EQ(lista.Count(), 5);
    EXPECT_STREQ(lista[0]->identificador.c_str(), "12");
    // A D piece holds two type digits and four hexadecimal value digits: 00 and 001F give a panic
    // of 31, and 01 with FFFF gives door 65535.
    EXPECT_STREQ(lista[0]->descripcion.c_str(), "Panic 31");
    // The C text is turned into a property item for field 907, the same form in which the X piece
    // is kept. Lee_Item_Propiedad reads this form back.
    EXPECT_STREQ(lista[1]->propiedades.c_str(), "PRMLP:X907=hello there");
    EXPECT_FALSE(lista[1]->tomable);
    EXPECT_STREQ(lista[2]->descripcion.c_str(), "stuck in traffic");
    EXPECT_STREQ(lista[3]->propiedades.c_str(), "PRMLP:X905=blue");
    EXPECT_STREQ(lista[4]->identificador.c_str(), "13");
    EXPECT_STREQ(lista[4]->descripcion.c_str(), "Puerta 65535");
    EXPECT_EQ(p.ServidorTiempo(), 12u);
    EXPECT_EQ(p.Intervalo(), 15u); // G 5 is below the configured 15 s

    // The interval belongs to the protocol and lasts from one answer to the next. Here 60 is above
    // the configured 15, so it is taken as sent.
    ASSERT_TRUE(p.Lee_Respuesta({"STATUS=OK", "F13", "G60"}, lista, error));
    EXPECT_EQ(p.Intervalo(), 60u);
    // A G piece that is not a number, is negative or does not fit in 32 bits keeps the last
    // interval, and the answer still succeeds.
    ASSERT_TRUE(p.Lee_Respuesta({"STATUS=OK", "F13", "Gx", "G-4", "G99999999999"}, lista, error));
    EXPECT_EQ(p.Intervalo(), 60u);

    // Without an F record the answer fails, positions or not.
    VectorP<TDatosGPSActual> otra(5, 5, true);
    otra.Inserta(new TDatosGPSActual());
    EXPECT_FALSE(
        p.Lee_Respuesta({"STATUS=OK", "A1", PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123")}, otra, error));
    EXPECT_STREQ(error.c_str(), TProtocolo_QWL::kErrorSinF);
    // An F piece that cannot be read as a number fails the answer too, so a caller always has a
    // server time after success.
    EXPECT_FALSE(p.Lee_Respuesta({"STATUS=OK", "Fnot a number"}, otra, error));
}

// The last argument says whether the text starts with the PRMLP: prefix. The value begins after
// the first = and may hold more of them, so "X904=Ann=B" gives field 904 and "Ann=B".
TEST_F(TrackingSource, PropertyItemsReadTheirFieldAndValue) {
    int campo = 0;
    DString valor;
    ASSERT_TRUE(TProtocolo_QWL::Lee_Item_Propiedad("PRMLP:X907=hello", campo, valor, true));
    EXPECT_EQ(campo, 907);
    EXPECT_STREQ(valor.c_str(), "hello");
    ASSERT_TRUE(TProtocolo_QWL::Lee_Item_Propiedad("X904=Ann=B", campo, valor, false));
    EXPECT_EQ(campo, 904);
    EXPECT_STREQ(valor.c_str(), "Ann=B");
    // The faults are: nothing after the prefix, no = sign, a field that is not a number (with and
    // without the prefix), and no text at all. The flag is worked out from each text, so a refusal
    // is never due to a flag that does not match it.
    for (const char* malo : {"PRMLP:", "X907hello", "Xabc=1", "", "PRMLP:Xx=1"})
        EXPECT_FALSE(TProtocolo_QWL::Lee_Item_Propiedad(malo, campo, valor, std::string(malo).rfind("PRMLP", 0) == 0))
            << malo;
    EXPECT_FALSE(TProtocolo_QWL::Lee_Item_Propiedad(nullptr, campo, valor, false));
}

TEST_F(TrackingSource, TheBroadcastDropsOldRecordsButKeepsTheMessagesOfCurrentMobiles) {
    const double ahora = 1.7e9;
    // Times are seconds since 1970, so a record made with 0 is older than any limit used here.
    auto registro = [](const char* id, double tiempo, const char* descripcion) {
        auto* r = new TDatosGPSActual();
        r->identificador = id;
        r->hora.SetSegs1970(tiempo);
        r->descripcion = descripcion;
        return r;
    };
    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(registro("1", ahora - 7200, ""));    // two hours old: dropped
    lista.Inserta(registro("2", ahora - 60, ""));      // current
    lista.Inserta(registro("2", 0, "old message"));    // old, but its mobile is current
    lista.Inserta(registro("3", 0, "orphan message")); // old, its mobile has nothing current
    // The second argument is the oldest moment still accepted, not an age. Whether a mobile is
    // current has to be judged over the whole list, since its message may come before or after its
    // position.
    TProtocolo_QWL_Broadcast::Recorta(lista, ahora - TProtocolo_QWL_Broadcast::kEdadMaxima);
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_STREQ(lista[0]->identificador.c_str(), "2");
    EXPECT_STREQ(lista[1]->descripcion.c_str(), "old message");

    // The last record stays, however old.
    VectorP<TDatosGPSActual> sola(5, 5, true);
    sola.Inserta(registro("1", ahora - 7200, ""));
    // The limit is an hour back and the record is two hours old, so age alone would remove it and
    // leave the list empty.
    TProtocolo_QWL_Broadcast::Recorta(sola, ahora - 3600);
    EXPECT_EQ(sola.Count(), 1);
}

TEST_F(TrackingSource, TheChannelCarriesThePrivatePassword) {
    TProtocolo_QWL_Broadcast p;
    p.Set_Canal("secret");
    EXPECT_STREQ(p.Canal().c_str(), "X611=secret");
    p.Set_Canal("");
    EXPECT_TRUE(p.Canal().IsEmpty());
    EXPECT_STREQ(p.GetNombre().c_str(), "Orvan-Broadcast");
    EXPECT_STREQ(p.GetNombreCorto().c_str(), "Brod");
    // Only the start is compared, because the text after register= is not fixed by this test.
    EXPECT_EQ(std::string(p.Texto_Login().c_str()).rfind("?login=BROADCAST&register=", 0), 0u);
    EXPECT_FALSE(p.Capacidad(1));
    EXPECT_TRUE(p.Capacidad(4));
    EXPECT_FALSE(p.Capacidad(2));
}

// A secret ends at the next & or line break, so the fields and lines after it stay readable. In
// the channel the X611= part is kept and just the password is masked. Text without secrets comes
// back unchanged.
TEST_F(TrackingSource, SecretsAreHiddenFromLoggedLines) {
    EXPECT_EQ(TProtocolo_QWL::Oculta_Secretos("http://h/gete.php?sid=abc&fecha=1&channel=X611=pw&fgps=1"),
              "http://h/gete.php?sid=***&fecha=1&channel=X611=***&fgps=1");
    EXPECT_EQ(TProtocolo_QWL::Oculta_Secretos("STATUS=OK&SESSION_ID=abc\r\nF1"), "STATUS=OK&SESSION_ID=***\r\nF1");
    EXPECT_EQ(TProtocolo_QWL::Oculta_Secretos("no secrets"), "no secrets");
}

// A whole connection and cycle against a loopback service: login, state and positions requests, the
// exchange log and the error lines, with the session id and the channel password hidden in both.
TEST_F(TrackingSource, AConnectionAndACycleFillTheFleetsRecords) {
    // The folder is declared before the log capture, so it is destroyed after it and the log
    // file's folder outlives the capture.
    test_support::TempFolder carpeta("tracking");
    test_support::CapturedProgramLog registro(carpeta.Path("program.log"));
    // The state answer separates its pieces with & and the positions answer with line breaks, so
    // one cycle covers both ways of splitting.
    LoopbackHttpServer servidor(
        {{"/login.php", "STATUS=OK&SESSION_ID=abc"},
         {"/getstatebroad.php", "STATUS=OK&F700000000&A5&Mhello"},
         {"/getbroad.php", "STATUS=OK\r\nF700000100\r\nA7\r\n" + PiezaB(kTiempo, 'N', 4373000, 'E', 742000, "00123")}});
    ASSERT_TRUE(servidor.Ok());
    TrackingHost host(servidor);
    // The stored time can move the start of the positions request, so it is cleared first. The
    // start is then an hour before the state's F: 700000000 - 3600 = 699996400.
    Config().GPRS_Last_Time = 0;
    TProtocolo_QWL_Broadcast p;
    p.Set_Canal("pw");
    TProgresoComm monitor;
    TErrorPr error;
    TDatosReceptor receptor;
    ASSERT_TRUE(p.ConectaP(&monitor, nullptr, &receptor, 14, false, error)) << error.mensaje.c_str();
    EXPECT_STREQ(p.LoginId().c_str(), "abc");
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kNombre].c_str(), "Orvandal QWL");

    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(new TDatosGPSActual());
    ASSERT_EQ(p.Pregunta_Datos_Actual(lista, nullptr, 0, error, &monitor), 1) << error.mensaje.c_str();
    // The state answer's message is an hour-old record of a mobile that has no current one: trimmed.
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_STREQ(lista[0]->identificador.c_str(), "7");
    // The time kept is the F of the positions answer, 700000100, and not the earlier one of the
    // state answer.
    EXPECT_EQ(Config().GPRS_Last_Time.GetValor(), 700000100);

    const std::vector<std::string> caminos = servidor.Paths();
    // Connecting and one cycle cost exactly three requests, in this order. A repeated login or a
    // retry would show up here.
    ASSERT_EQ(caminos.size(), 3u);
    EXPECT_EQ(caminos[0].rfind("/login.php?login=BROADCAST&register=", 0), 0u);
    EXPECT_EQ(caminos[1], "/getstatebroad.php?sid=abc&channel=X611=pw");
    // The start of the positions is the state's server time, at most an hour back.
    EXPECT_EQ(caminos[2], "/getbroad.php?sid=abc&fecha=699996400&channel=X611=pw");

    const std::string intercambios =
        test_support::Slurp(std::string(TCarpetasConocidas::Ret_Path_AppData().c_str()) + "/regInterMLP.log");
    // This is checked first because the searches for secrets below would also pass on an empty
    // log.
    EXPECT_NE(intercambios.find("gete: tx="), std::string::npos);
    EXPECT_NE(intercambios.find("sid=***"), std::string::npos);
    EXPECT_EQ(intercambios.find("abc"), std::string::npos);
    EXPECT_EQ(intercambios.find("X611=pw"), std::string::npos);
}

TEST_F(TrackingSource, FailuresAreRetriedLoggedWithoutSecretsAndReported) {
    test_support::TempFolder carpeta("tracking");
    test_support::CapturedProgramLog registro(carpeta.Path("program.log"));
    LoopbackHttpServer servidor({{"/login.php", "STATUS=OK&SESSION_ID=abc"},
                                 {"/getstatee.php", "STATUS=OK&F700000000&A5&Mhello"},
                                 {"/regerror.php", "OK"}});
    // Login and state still work and just the positions request fails, so the error comes from the
    // middle of a cycle with a session open.
    servidor.SetStatus("/gete.php", 500);
    TrackingHost host(servidor);
    TProtocolo_QWL p;
    TProgresoComm monitor;
    TErrorPr error;
    ASSERT_TRUE(p.ConectaP(&monitor, nullptr, nullptr, 14, false, error)) << error.mensaje.c_str();
    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(new TDatosGPSActual());
    EXPECT_EQ(p.Pregunta_Datos_Actual(lista, nullptr, 0, error, &monitor), 0);
    // The cycle reports the failure by returning 0 and sets the retry mark, which tells the caller
    // that it may try again.
    EXPECT_EQ(error.reintento, 1);
    EXPECT_EQ(std::string(error.mensaje.c_str()).rfind(TProtocolo_QWL::kErrorConexion, 0), 0u);
    int intentos = 0;
    bool informe = false;
    for (const std::string& c : servidor.Paths()) {
        if (c.rfind("/gete.php", 0) == 0) ++intentos;
        // The report sent to the service carries the real session id. It is masked in the program
        // log, not in the request.
        if (c.rfind("/regerror.php?sid=abc&urlerr=", 0) == 0) informe = true;
    }
    EXPECT_EQ(intentos, TProtocolo_QWL::kIntentos);
    EXPECT_TRUE(informe);
    const std::string texto = registro.Text();
    EXPECT_NE(texto.find("MLPErr:errcode=1004 tx="), std::string::npos);
    EXPECT_NE(texto.find("sid=***"), std::string::npos);
    EXPECT_EQ(texto.find("sid=abc"), std::string::npos);
    // The report's hexadecimal copy of the URL carries no session id either ("abc" is 616263).
    EXPECT_EQ(texto.find("616263"), std::string::npos);
}

TEST_F(TrackingSource, AnExpiredSessionLogsInAgainOnTheFirstOrSecondTry) {
    LoopbackHttpServer servidor(std::map<std::string, std::string>{{"/login.php", "STATUS=OK&SESSION_ID=abc"}});
    // The first request is told that the session has expired, and any later one would get a good
    // answer.
    int pedidos = 0;
    servidor.SetHandler("/getstatee.php", [&pedidos](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Answer a;
        a.body = ++pedidos == 1 ? "ERROR=420" : "STATUS=OK&F700000000&A5&Mhello";
        return a;
    });
    TrackingHost host(servidor);
    TProtocolo_QWL p;
    DString error;
    std::string respuesta;
    std::vector<std::string> piezas;
    ASSERT_TRUE(p.Login(error, nullptr)) << error.c_str();
    const int logins = servidor.Requests();
    EXPECT_TRUE(p.Peticion(servidor.Url("/getstatee.php?sid=abc"), respuesta, piezas, nullptr, error)) << error.c_str();
    // Two and not three: after the new login this call does not send the expired request again,
    // though it returns true.
    EXPECT_EQ(servidor.Requests(), logins + 2); // the expired request and the new login
    EXPECT_STREQ(p.LoginId().c_str(), "abc");

    // Any other server error fails at once with its text.
    servidor.SetHandler("/gete.php", [](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Answer a;
        a.body = "ERROR=409";
        return a;
    });
    EXPECT_FALSE(p.Peticion(servidor.Url("/gete.php"), respuesta, piezas, nullptr, error));
    EXPECT_STREQ(error.c_str(), TProtocolo_QWL::Texto_Error(409).c_str());
}

// Without a session the cycle stops with its own error text and the retry mark, and a null monitor
// is accepted. Sending a position is refused by throwing a TErrorPr, so callers must catch it
// instead of testing a result.
TEST_F(TrackingSource, WithoutALoginTheCycleFailsAndSendingIsRefused) {
    TProtocolo_QWL p;
    VectorP<TDatosGPSActual> lista(5, 5, true);
    lista.Inserta(new TDatosGPSActual());
    TErrorPr error;
    EXPECT_EQ(p.Pregunta_Datos_Actual(lista, nullptr, 0, error, nullptr), 0);
    EXPECT_STREQ(error.mensaje.c_str(), TProtocolo_QWL::kErrorSinLogin);
    EXPECT_EQ(error.reintento, 1);
    // The reserved argument only marks the newest record.
    EXPECT_EQ(p.Pregunta_Datos_Actual(lista, nullptr, 1, error, nullptr), 1);
    EXPECT_TRUE(lista[0]->fixValido);
    EXPECT_THROW(p.Envia_Posicion(nullptr, *lista[0]), TErrorPr);
}

} // namespace
