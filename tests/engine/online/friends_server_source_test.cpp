// The friends' server as a position source (gps/protocols/friends_server_protocol.h): the identifier
// normalisation, the login failures that end the reader, when a cycle exchanges or waits, queued requests
// going out before the exchange, the status text, the friends' records, and the own position reaching the
// service through the fleet's sender, against a scripted client and against the loopback friends service.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "gps/gps_state.h"
#include "gps/live/real_time_links.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/friends_server_protocol.h"
#include "online/friend_chat.h"
#include "online/friends_client.h"
#include "online/friends_client_port.h"
#include "online/friends_list.h"
#include "settings/config.h"
#include "test_support/friends_service.h"
#include "tracks/track_point.h"

namespace {

// A client that records the operations the source asks for and answers as scripted.
class ScriptedClient : public TClienteAmigos {
public:
    // A non-zero loginCode is copied to nerror and refuses the login without touching sid; zero
    // leaves nerror and error alone and opens session 9. The call is recorded before the outcome
    // is decided, so a refused login shows up in calls too.
    bool Login(const DString& id, DString& error, int& nerror, TMonitorProc*) override {
        calls.push_back("Login " + std::string(id.c_str()));
        if (loginCode != 0) {
            nerror = loginCode;
            error = "refused by the service";
            return false;
        }
        sid = 9;
        return true;
    }
    // This call and the other plain stubs below succeed or return a fixed value without adding to
    // calls. The tests compare that vector whole, so recording here would break their expected
    // sequences.
    bool Register(const DString&, const char*, DString&, int&, TMonitorProc*) override { return true; }
    bool Unregister(int, DString&, TMonitorProc*) override { return true; }
    void Logout() override { sid = 0; }
    int32_t LoginId() const override { return sid; }
    int32_t MsgCounter() const override { return counter; }
    TFrMessage* TakeNewMessage() override { return nullptr; }
    TFrMessage* TakeReadMessage() override { return nullptr; }
    TFriend* TakeMovedFriend() override { return nullptr; }
    TCriticalSectionZVK& FriendsLock() override { return lock; }
    TItemXML* FriendsAnswer() override { return answer.get(); }
    int CheckId(const DString&, DString&) override { return 1; }
    // The recorded text tells whether the source handed over an own position. A scripted failure
    // still counts as an attempted exchange, because the entry is pushed first.
    bool Exchange(const TPuntVol* punto, DString& error, TMonitorProc*, bool) override {
        calls.push_back(punto ? "Exchange with position" : "Exchange");
        if (!exchangeOk) error = "exchange failed";
        return exchangeOk;
    }
    void ParseFriends(TListaAmigosPosicion*, bool) override { calls.push_back("ParseFriends"); }
    bool GetMessages(TListaAmigosPosicion*, int32_t, int, DString&, TMonitorProc*) override {
        calls.push_back("GetMessages");
        return true;
    }
    int32_t ContadorAmigos() const override { return counter; }
    // Lowering counter makes it differ from listCounter, which nothing here changes after setup: 4
    // and 4 become 3 and 4. The interval test relies on that difference to see messages fetched.
    void BajaContadorAmigos() override { --counter; }
    int32_t ContadorLista(const TListaAmigosPosicion*) const override { return listCounter; }
    // Uses the real position parser, so the records test exercises genuine parsing of the "pos"
    // texts although the client is scripted.
    bool LeePosicion(const char* texto, TPuntoCoord& punto) const override {
        return TZPosClient::ParsePos(texto, punto);
    }
    DString Usuario() const override { return DString(); }
    TZPosClient* ZPos() override { return nullptr; }
    DString Identificador(const TFriend*) const override { return "+34600111222"; }
    int32_t IdMensaje(const TFrMessage*) const override { return 77; }
    void MarcaMensajes(TFriend*, int, int) override {}
    // Records the request's numeric code, which lets a test check both which request left the
    // queue and its place relative to the exchange.
    bool Ejecuta(TDatosProcLento_zPos& d, TListaAmigosPosicion*, DString&, TMonitorProc*) override {
        calls.push_back("Request " + std::to_string(d.codigo));
        return true;
    }

    // Starts as an open session, so a cycle goes straight to waiting or exchanging. A test that
    // wants the login path must set it to 0 first.
    int32_t sid = 9;
    int loginCode = 0;
    bool exchangeOk = true;
    int32_t counter = 4;
    int32_t listCounter = 4;
    TCriticalSectionZVK lock;
    std::unique_ptr<TItemXML> answer;
    std::vector<std::string> calls;
};

// A friends list of the kind the source attaches (TFriends), without a protocol of its own.
struct Source {
    // The members are initialised in declaration order: client must stand before source, which
    // takes ownership of that same object. The list stands before source too, so it is destroyed
    // after the source that was given its address.
    Source() : list(nullptr), client(new ScriptedClient), source(std::unique_ptr<TClienteAmigos>(client)) {
        source.SetAmigos(&list);
    }
    // Runs one cycle on a list that holds a single fresh record. The tests read the result as 1
    // when the reader goes on, even after a failed exchange, and 0 when it has to end.
    int Cycle(TErrorPr& error) {
        lista.Vacia(true);
        lista.Inserta(new TDatosGPSActual());
        return source.Pregunta_Datos_Actual(lista, nullptr, 0, error, &monitor);
    }
    // Seconds since 1970, the same scale as ultimoIntercambio, so a test can place the last
    // exchange a chosen number of seconds in the past.
    static double Now() {
        TTempsUTC t;
        t.Set_Ahora();
        return t.Segs1970();
    }
    TFriends list;
    ScriptedClient* client; // owned by the source
    TProtocolo_zPosServer source;
    TMonitorProc progress;
    // Keeps the address of progress, which is declared before it and therefore outlives it.
    TProgresoComm monitor{nullptr, &progress};
    VectorP<TDatosGPSActual> lista{5, 5, true};
};

TEST(FriendsServerSource, IdentifiersLoseTheirBlanksAndALeadingDoubleZeroBecomesPlus) {
    TProtocolo_zPosServer source(CreaClienteAmigosZPos());
    // The expected kind is 1 for a phone number, 2 for an e-mail address and 0 for a refusal.
    // "0034 600 11\t22 33" loses its spaces and tab to give "0034600112233", and its leading "00"
    // then becomes "+". "0034" is rewritten to "+34" even though it is refused as too short, while
    // the text with an "x" loses its blanks but keeps its zeros.
    struct Case {
        const char* in;
        int kind;
        const char* out;
        const char* error;
    } cases[] = {
        {"0034 600 11\t22 33", 1, "+34600112233", ""},       {"+34 600 112 233", 1, "+34600112233", ""},
        {"0034", 0, "+34", "Error, tel/email too short"},    {"ann@example.com", 2, "ann@example.com", ""},
        {"00 34 6x0 11 22 33", 0, "00346x0112233", nullptr},
    };
    for (const Case& c : cases) {
        DString text(c.in), error;
        EXPECT_EQ(source.Normaliza_Telefono(text, error), c.kind) << c.in;
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
        // A null expected error means the refusal's wording is left open; an empty string demands
        // that no error was written.
        if (c.error) {
            EXPECT_STREQ(error.c_str(), c.error) << c.in;
        }
    }
}

// Four refusals show how message and detail vary separately: codes 5 and 3 give an empty message
// with a retry detail, 6 gives both, and 2 gives the service's message with no detail.
TEST(FriendsServerSource, ALoginRefusalEndsTheReaderWithTheRetryDetail) {
    struct Case {
        int code;
        const char* message;
        const char* detail;
    } cases[] = {{5, "", "FriendsRetry 5"},
                 {3, "", "FriendsRetry 3"},
                 {6, "refused by the service", "FriendsRetry 6"},
                 {2, "refused by the service", ""}};
    for (const Case& c : cases) {
        Source s;
        // Without a session the cycle has to log in first, which is where the scripted refusal
        // strikes.
        s.client->sid = 0;
        s.client->loginCode = c.code;
        Config().GPRS_Sending_Email = "ann@example.com";
        Config().GPRS_Sending_Config_Ok = true;
        TErrorPr error;
        EXPECT_EQ(s.Cycle(error), 0) << c.code;
        EXPECT_STREQ(error.mensaje.c_str(), c.message) << c.code;
        EXPECT_STREQ(error.detalle.c_str(), c.detail) << c.code;
        // The login code travels in palabra, while reintento stays 0 in the four cases, the retry
        // ones included.
        EXPECT_EQ(error.reintento, 0);
        EXPECT_EQ(error.palabra, c.code);
        // The login is the sole recorded call, so a refused cycle neither exchanges nor fetches
        // anything.
        EXPECT_EQ(s.client->calls, std::vector<std::string>{"Login ann@example.com"}) << c.code;
        EXPECT_EQ(s.source.Estado(), TProtocolo_zPosServer::kEstadoOff);
    }
    // The configuration is shared by the whole process, so the identity is cleared again for the
    // tests that follow.
    Config().GPRS_Sending_Email = "";
    Config().GPRS_Sending_Config_Ok = false;
}

TEST(FriendsServerSource, ACycleExchangesOnlyOnceTheIntervalHasPassed) {
    Config().GPRS_Sending_Timing = 15;
    Source s;
    TErrorPr error;
    // With an interval of 15 seconds, an exchange 10 seconds ago is too recent and the cycle
    // waits; the 16 seconds set further down are past the limit and the cycle exchanges.
    s.source.ultimoIntercambio = Source::Now() - 10;
    ASSERT_EQ(s.Cycle(error), 1);
    EXPECT_TRUE(s.client->calls.empty()); // it only waited on the wake event
    EXPECT_EQ(s.source.Estado(), TProtocolo_zPosServer::kEstadoOff);

    s.source.ultimoIntercambio = Source::Now() - 16;
    ASSERT_EQ(s.Cycle(error), 1);
    EXPECT_EQ(s.client->calls, (std::vector<std::string>{"Exchange", "ParseFriends"}));
    EXPECT_EQ(s.source.Estado(), TProtocolo_zPosServer::kEstadoEsperando);
    // The success moved the time forward from 16 seconds ago to about now. The 5 seconds of slack
    // absorb a slow run and still tell the two apart.
    EXPECT_GE(s.source.ultimoIntercambio.load(), Source::Now() - 5);

    // A refresh lowers the client's counter: the next cycle exchanges and fetches the messages at once.
    s.client->calls.clear();
    s.source.Refresca();
    ASSERT_EQ(s.Cycle(error), 1);
    // The last exchange happened a moment ago, so the interval alone would have made this cycle
    // wait. GetMessages appears here, unlike in the previous cycle, because the client's counter
    // is now 3 against the list's 4.
    EXPECT_EQ(s.client->calls, (std::vector<std::string>{"Exchange", "ParseFriends", "GetMessages"}));

    // A failed exchange leaves the error state and does not end the reader.
    s.client->calls.clear();
    s.client->exchangeOk = false;
    // Zero lies in 1970, so the interval has long passed and the cycle is bound to try the failing
    // exchange.
    s.source.ultimoIntercambio = 0.0;
    EXPECT_EQ(s.Cycle(error), 1);
    EXPECT_EQ(s.source.Estado(), TProtocolo_zPosServer::kEstadoError);
}

TEST(FriendsServerSource, AQueuedMessageGoesOutBeforeTheNextExchange) {
    Config().GPRS_Sending_Timing = 15;
    Source s;
    std::unique_ptr<TFrMessage> message(TFrMessage::Crea(&s.list, 0));
    DString error;
    // The returned 77 is the id the scripted IdMensaje gives. Queuing answers at once: the client
    // sees nothing until a cycle runs, as the next two checks show.
    EXPECT_EQ(s.source.Envia_Mensaje(message.get(), false, error), 77);
    EXPECT_EQ(s.source.Pendientes(), 1);
    EXPECT_TRUE(s.client->calls.empty());
    s.source.ultimoIntercambio = Source::Now(); // no reason to exchange but the queued request
    TErrorPr fallo;
    ASSERT_EQ(s.Cycle(fallo), 1);
    // The request is sent first and the exchange follows within the same cycle, although the
    // interval has not passed. The queue is empty afterwards.
    EXPECT_EQ(s.client->calls, (std::vector<std::string>{"Request 6", "Exchange", "ParseFriends"}));
    EXPECT_EQ(s.source.Pendientes(), 0);

    // Status requests are always queued; the friends list's plain sends are queued too.
    s.client->calls.clear();
    TFriend amigo(&s.list);
    EXPECT_TRUE(s.source.SetMessagesStatusB(&amigo, TFrMessage::kEstadoLeido, 1));
    // Goes through the TPeticionesAmigos interface, the view of the source that a friends list
    // uses for its requests.
    EXPECT_TRUE(static_cast<TPeticionesAmigos&>(s.source).SendMessage(message.get(), false, error));
    EXPECT_EQ(s.source.Pendientes(), 2);
    EXPECT_TRUE(s.client->calls.empty());
}

TEST(FriendsServerSource, TheStatusTextCountsTheSecondsOfTheStateAndSinceTheLastSuccess) {
    // The lambda below captures nothing, so the simulated clock in milliseconds has to be static
    // for it to be readable there.
    static uint32_t tick = 0;
    GetTickCountAdv_SetSource([] { return tick; });
    {
        Source s;
        DString text;
        s.source.Texto_Estado(text);
        EXPECT_STREQ(text.c_str(), "off");
        tick = 10001;
        s.source.ultimoIntercambio = 0.0;
        TErrorPr error;
        ASSERT_EQ(s.Cycle(error), 1); // a successful exchange at 10.001 s
        tick = 10001 + 27500;
        int code = 0;
        DString fallo;
        // Logging in restarts the clock of the state but not the one of the last success, which
        // makes the two numbers in the text differ.
        ASSERT_TRUE(s.source.Login(DString("ann@example.com"), fallo, code)); // waiting from 37.501 s
        tick = 10001 + 40000;
        s.source.Texto_Estado(text);
        // The clock stands at 50001 ms. The state began at 37501, so 12500 ms are shown as 12; the
        // last success was at 10001, so 40000 ms are shown as 40. Fractions of a second are
        // dropped.
        EXPECT_STREQ(text.c_str(), "waiting 12 40");
        s.source.Desconecta();
        s.source.Texto_Estado(text);
        EXPECT_STREQ(text.c_str(), "off");
        // Disconnecting reached the client's Logout, which clears the session id.
        EXPECT_EQ(s.client->sid, 0);
    }
    // Puts the normal tick source back once the Source using the simulated clock has been
    // destroyed.
    GetTickCountAdv_SetSource(nullptr);
}

TEST(FriendsServerSource, FriendsWithAPositionBecomeRecordsAndTheirNamesProperties) {
    Source s;
    s.client->answer = std::make_unique<TItemXML>("Friends");
    // Builds one friend with a fixed time, so the cases differ just in their identifier, position,
    // name and mid.
    auto add = [&](const char* tel, const char* pos, const char* name, const char* mid) {
        TItemXML* f = s.client->answer->Nuevo_Item("Friend");
        f->Anyade_Item("tel", tel);
        f->Anyade_Item("pos", pos);
        f->Anyade_Item("name", name);
        f->Anyade_Item("mid", mid);
        f->Anyade_Item("time", "2024-01-02T03:04:05Z");
    };
    // Of the six elements two become records: Ann, and the nameless friend whose position has no
    // altitude. An empty position, a longitude of 999, a text that is no position and an element
    // not called "Friend" are left out without stopping the reading.
    add("+34600111222", "7.42,43.73,12", "Ann", "5");
    add("+34600111333", "", "No position", "6");
    add("+34600111444", "7.43,43.74", "", "7");
    add("+34600111555", "999,43.74", "Far away", "8");
    add("+34600111666", "not a position", "Broken", "x");
    s.client->answer->Nuevo_Item("Other")->Anyade_Item("pos", "1,2");
    VectorP<TDatosGPSActual> lista(5, 5, true);
    s.source.Lee_Registros_Amigos(lista);
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_STREQ(lista[0]->identificador.c_str(), "+34600111222");
    // The name is placed between "=" and "*". A friend with an empty name gets no properties at
    // all, as the last check of this test shows.
    EXPECT_STREQ(lista[0]->propiedades.c_str(), "vvvvvvX904=Ann*");
    EXPECT_STREQ(lista[0]->protocolo.c_str(), "Friends-z");
    EXPECT_TRUE(lista[0]->fixValido);
    EXPECT_NEAR(lista[0]->posicion.Longitud(), 7.42, 1e-6);
    EXPECT_FLOAT_EQ(lista[0]->posicion.altitude, 12.0f);
    TTempsUTC esperada(2024, 1, 2, 3, 4, 5);
    EXPECT_DOUBLE_EQ(lista[0]->hora.Segs1970(), esperada.Segs1970());
    EXPECT_STREQ(lista[1]->identificador.c_str(), "+34600111444");
    EXPECT_TRUE(lista[1]->propiedades.IsEmpty());
}

// The own fix the fleet hands to the registered sender reaches the service in the next exchange.
TEST(FriendsServerSource, TheOwnPositionFromTheFleetReachesTheService) {
    test_support::FriendsService service;
    Config().GPRS_Friends_Sending_Host__ = service.server.Url("").c_str();
    Config().GPRS_Sending_Email = "+34600111222";
    // The source starts without a session, so its cycle logs in before it sends the position; both
    // answers are prepared beforehand.
    service.Answer("Login", {"<rx sid=\"6\"><MyData mid=\"40\"/></rx>"});
    service.Answer("MyPosition", {"<rx><Friends posCounter=\"3\"><Friend tel=\"+34600999000\" pos=\"7.4,43.7\" "
                                  "mid=\"41\" name=\"Bo\"/></Friends></rx>"});
    TFriends list(nullptr);
    TProtocolo_zPosServer source(CreaClienteAmigosZPos());
    source.SetAmigos(&list);
    // The registered sender is global. The previous one is kept and put back before source goes
    // out of scope, so the registry does not hold the address of a destroyed object.
    TEmisorPosicionPropia* previo = EmisorPosicionPropia();
    RegistraEmisorPosicionPropia(&source);
    TPuntVol punto;
    punto.punto.De_Doubles(7.4215, 43.7384);
    punto.punto.altitude = 55.0f;
    punto.tiempo = 1.7e9;
    // Handed over through the registry and not through source directly, to cover the way a
    // position takes from the fleet.
    EmisorPosicionPropia()->PosicionPropia(punto);

    VectorP<TDatosGPSActual> lista(5, 5, true);
    // The list already holds one record when the cycle runs, so the friend from the answer is
    // appended as the second, at index 1.
    lista.Inserta(new TDatosGPSActual());
    TMonitorProc progress;
    TProgresoComm monitor{nullptr, &progress};
    TErrorPr error;
    ASSERT_EQ(source.Pregunta_Datos_Actual(lista, nullptr, 0, error, &monitor), 1) << error.mensaje.c_str();
    RegistraEmisorPosicionPropia(previo);

    const std::vector<test_support::FriendsService::Exchange> sent = service.Exchanges();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "Login");
    EXPECT_EQ(sent[1].name, "MyPosition");
    // Coordinates are written longitude first with six decimals and the altitude with one: 7.4215
    // becomes 7.421500 and 55 becomes 55.0. The searched text has no closing quote, which leaves
    // open what follows the altitude.
    EXPECT_NE(sent[1].text.find("pos=\"7.421500,43.738400,55.0"), std::string::npos) << sent[1].text;
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_STREQ(lista[1]->identificador.c_str(), "+34600999000");
    EXPECT_STREQ(lista[1]->propiedades.c_str(), "vvvvvvX904=Bo*");
    DString texto;
    EXPECT_EQ(source.Estado(texto), TProtocolo_zPosServer::kEstadoEsperando);
    source.Desconecta();
    Config().GPRS_Sending_Email = "";
    // Restores the default address, since the loopback server goes away with this test.
    Config().GPRS_Friends_Sending_Host__ = Config().GPRS_Friends_Sending_Host__.Defecto();
}

TEST(FriendsServerSource, AnUnknownRequestCodeFailsWithItsText) {
    std::unique_ptr<TClienteAmigos> client = CreaClienteAmigosZPos();
    TDatosProcLento_zPos d;
    // A code the client does not know is refused before anything else is needed, so the test
    // passes neither a friends list nor a monitor and sets up no service.
    d.codigo = 16;
    DString error;
    EXPECT_FALSE(client->Ejecuta(d, nullptr, error, nullptr));
    EXPECT_STREQ(error.c_str(), TProtocolo_zPosServer::kErrorCodigo);
}

} // namespace
