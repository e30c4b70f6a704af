// The external programming interface: the transport's packets and replies, and the numbered commands a
// client program sends the running navigator through the instance socket, answered on its queue pair.
#include "viewer/external_api.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mqueue.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/simulated_port.h"
#include "platform/api_channels.h"
#include "platform/instance_socket.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "test_support/api_client.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using test_support::ClienteApi;

// ---- The transport ----

TEST(ApiTransport, PacketsSplitAtTheFirstBarAndAreBounded) {
    // 302 bytes in all. Parte_Paquete looks at no more than the first 200, so the expected
    // argument is 200 - 2 for "F|" = 198 letters.
    const std::string largo = "F|" + std::string(300, 'x');
    // In the cases with ok false the last two members are placeholders and are not compared. The
    // rest cover where the text ends: a line feed or a NUL stops it ("D|ab\0cd" gives "ab", its
    // length 7 being passed because a plain literal would already end at the NUL). "F\n|0" and the
    // 10 KB case fail because their bar comes after that end or after the limit.
    struct Caso {
        std::string bytes;
        bool ok;
        const char* comando;
        std::string argumento;
    } casos[] = {
        {"F|0", true, "F", "0"},
        {"I|3219,a|b", true, "I", "3219,a|b"},
        {"E|$GPGGA\nsecond line", true, "E", "$GPGGA"},
        {std::string("D|ab\0cd", 7), true, "D", "ab"},
        {"|", true, "", ""},
        {largo, true, "F", std::string(198, 'x')},
        {"no bar here", false, "", ""},
        {"", false, "", ""},
        {"F\n|0", false, "", ""},
        {std::string(10 * 1024, '\x01') + "|x", false, "", ""},
    };
    for (const Caso& c : casos) {
        DString comando, argumento, error;
        const bool ok = TTransporteApi::Parte_Paquete(c.bytes, comando, argumento, error);
        // Only the first 20 bytes go into the failure message, since one case is 10 KB long.
        EXPECT_EQ(ok, c.ok) << c.bytes.substr(0, 20);
        if (ok) {
            EXPECT_STREQ(comando.c_str(), c.comando);
            EXPECT_EQ(std::string(argumento.c_str()), c.argumento);
        } else {
            // Each malformed packet gives the same text, whatever was wrong with it.
            EXPECT_STREQ(error.c_str(), TTransporteApi::kErrorFormato);
        }
    }
}

TEST(ApiTransport, ChannelThreeBeforeAnyPairFails) {
    // The transport is one shared object, so a pair left open by an earlier test would make
    // channel 3 readable. Closing it first makes the failure certain.
    TTransporteApi::Inst().Cierra();
    DString comando, argumento, error;
    EXPECT_FALSE(TTransporteApi::Inst().Lee_Paquete(TTransporteApi::kCanalColaAbierta, comando, argumento, error));
    // rfind with position 0 is a prefix test: the message has to start with kErrorLeeCola, and
    // more text may follow it.
    EXPECT_EQ(std::string(error.c_str()).rfind(TTransporteApi::kErrorLeeCola, 0), 0u) << error.c_str();
}

TEST(ApiTransport, AChannelAboveThreeReadsItsPairAndRepliesOnIt) {
    // Channel 5 is pair 2: the names the client program opens.
    EXPECT_EQ(TTransporteApi::NombreColaTx(2), "/OrvanApiMsgQ2_tx");
    EXPECT_EQ(TTransporteApi::NombreColaRx(2), "/OrvanApiMsgQ2_rx");
    // The instance name is not used here, because nothing is announced through the socket. The
    // packet is written to the pair's tx queue through a second handle and Lee_Paquete is called
    // directly, which leaves the viewer out of the test.
    ClienteApi cliente("unused", 2);
    ASSERT_TRUE(cliente.Abierto());
    int e = 0;
    orvan_platform::ColaApi tx;
    ASSERT_TRUE(tx.Abre(TTransporteApi::NombreColaTx(2), false, e));
    ASSERT_TRUE(tx.Escribe("F|0,more", 1000, e));
    DString comando, argumento, error;
    ASSERT_TRUE(TTransporteApi::Inst().Lee_Paquete(5, comando, argumento, error)) << error.c_str();
    EXPECT_STREQ(comando.c_str(), "F");
    EXPECT_STREQ(argumento.c_str(), "0,more");
    // Responde puts "G|" before the text, and the reply leaves on the rx queue of the same pair,
    // where the client reads it.
    ASSERT_TRUE(TTransporteApi::Inst().Responde("hello world!", 5));
    EXPECT_EQ(cliente.Respuesta(), "G|hello world!");
    // Channel 3 keeps reading the pair now open.
    ASSERT_TRUE(tx.Escribe("A|", 1000, e));
    ASSERT_TRUE(TTransporteApi::Inst().Lee_Paquete(3, comando, argumento, error)) << error.c_str();
    // The three reply forms.
    ASSERT_TRUE(TTransporteApi::Inst().Confirma(3));
    EXPECT_EQ(cliente.Respuesta(), "A|");
    // A refusal is "B|" and its number in decimal, so 13 gives "B|13". The command tests below
    // meet these three: 13 for a sentence not accepted, 14 for no map with roads, 5 for no GPS
    // fix.
    for (int numero : {13, 14, 5}) {
        ASSERT_TRUE(TTransporteApi::Inst().Rechaza(numero, 3));
        EXPECT_EQ(cliente.Respuesta(), "B|" + std::to_string(numero));
    }
    // Leaves the shared transport without an open pair for the tests that follow.
    TTransporteApi::Inst().Cierra();
}

TEST(ApiTransport, ExchangeFilesCarryPacketsAndRepliesWithTheEvent) {
    const std::string tx = orvan_platform::RutaCanalApi(TTransporteApi::kFicheroTx);
    const std::string rx = orvan_platform::RutaCanalApi(TTransporteApi::kFicheroRx);
    // Checked before the path is used to delete and write a file.
    ASSERT_FALSE(tx.empty());
    ::unlink(tx.c_str());
    DString comando, argumento, error;
    // No packet file: false without a message.
    EXPECT_FALSE(TTransporteApi::Inst().Lee_Paquete(0, comando, argumento, error));
    // An empty error tells "nothing to read" apart from a real failure, which fills the text as
    // the closed channel 3 does.
    EXPECT_TRUE(error.IsEmpty());
    // 10 KB without a line feed: only the first 200 bytes are read.
    test_support::Spit(tx, "W|" + std::string(10 * 1024, 'y'));
    // Channels 0, 1 and 2 use the exchange files instead of queues. The limit is the same 200
    // bytes, so "W|" leaves 198 letters of argument.
    ASSERT_TRUE(TTransporteApi::Inst().Lee_Paquete(1, comando, argumento, error)) << error.c_str();
    EXPECT_EQ(std::string(argumento.c_str()), std::string(198, 'y'));
    // The event is opened before the reply is made, so that the signal given by Confirma has a
    // listener. The reply file is read only after the event has arrived.
    const int evento = orvan_platform::AbreEventoApi(TTransporteApi::kEvento);
    ASSERT_GE(evento, 0);
    ASSERT_TRUE(TTransporteApi::Inst().Confirma(2));
    EXPECT_TRUE(orvan_platform::EsperaEventoApi(evento, 5000));
    ::close(evento);
    EXPECT_EQ(test_support::Slurp(rx), "A|");
    struct stat st {};
    ASSERT_EQ(::stat(rx.c_str(), &st), 0);
    // 0077 selects the bits of group and others: a file of mode 0600 gives 0, one of mode 0644
    // would give 044 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the reply file is the user's only";
    ::unlink(tx.c_str());
    ::unlink(rx.c_str());
}

TEST(ApiTransport, AQueueOthersMayUseIsRefused) {
    // The process number keeps two runs at the same time from sharing a queue name.
    const std::string nombre = "/OrvanApiTestOpen" + std::to_string(::getpid());
    mq_attr attr{};
    attr.mq_maxmsg = 4;
    attr.mq_msgsize = 64;
    // mq_open removes the umask bits from the mode it is given. With a common mask of 022 the
    // queue would be 0644 instead of 0666, so the mask is cleared for this one call and put back
    // at once, as it belongs to the whole process.
    const mode_t antes = ::umask(0);
    const mqd_t q = ::mq_open(nombre.c_str(), O_RDWR | O_CREAT, 0666, &attr);
    ::umask(antes);
    ASSERT_NE(q, mqd_t(-1));
    orvan_platform::ColaApi cola;
    int e = 0;
    // This same user has just opened the queue with mq_open, so EACCES here comes from the queue's
    // open mode and not from a lack of access.
    EXPECT_FALSE(cola.Abre(nombre, true, e));
    EXPECT_EQ(e, EACCES);
    ::mq_close(q);
    // A queue name outlives its descriptors, so closing is not enough to remove it.
    orvan_platform::ColaApi::Borra(nombre);
}

// ---- The commands, from a client program through the running instance ----

class Visor : public TVisor_OrvandalDuvari {
public:
    // The base viewer is complete before the member is built, so each side can be given the other:
    // the data set takes its viewer, then the viewer takes its data set.
    Visor() : datos(this) { SetDatos(&datos); }
    TDatos_Orvandal_Duvari datos;
};

// Record of the quit callback. It is a global because the callback is a plain function, and SetUp
// resets it since it lasts from one test to the next.
struct Cierre {
    ClienteApi* cliente = nullptr;
    std::string respuesta_antes; // what the client had received when the program started closing
    int veces = 0;
};
Cierre g_cierre;
void AlCerrar(void*) {
    ++g_cierre.veces;
    // Takes whatever reply is already there, without waiting, at the moment the program begins to
    // close. The reply is consumed, so a later Respuesta does not see it again.
    if (g_cierre.cliente) g_cierre.respuesta_antes = g_cierre.cliente->Respuesta(0);
}

// Runs a command along its whole path in one process: the client sends to the instance socket, the
// instance puts a message in cola, Entrega hands it to the viewer, and the viewer answers on the
// client's queue pair. No window loop runs, so a message waits in cola until the test calls
// Entrega.
class ApiCommands : public ::testing::Test {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        nombre = "OrvanApiTest" + std::to_string(::getpid());
        ASSERT_TRUE(instancia.Toma(nombre, &cola));
        cliente = std::make_unique<ClienteApi>(nombre, ClienteApi::ParPropio());
        ASSERT_TRUE(cliente->Abierto());
        g_cierre = Cierre();
        g_cierre.cliente = cliente.get();
        visor.Callbacks().quit.Set(&AlCerrar, nullptr);
        // The simulated port is shared by all tests, so it is emptied before and after each one.
        // Otherwise a sentence left behind would be counted as read by the next test.
        TPuertoSimulado::Vacia();
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 320;
        dc.height = 240;
        dc.BindWindow(nullptr, nullptr);
    }
    void TearDown() override {
        TTransporteApi::Inst().Cierra();
        // The instance is released explicitly while cola, where it delivers its messages, still
        // exists.
        instancia.Libera();
        // Command 3219 writes this setting, and the configuration outlives the fixture.
        Config().SetValorDefault("GPRS", "GPRS_iOS_pushToken");
        TPuertoSimulado::Vacia();
    }
    // Waits for the next message of the socket and hands it to the viewer, as the program's window does.
    bool Entrega() {
        // The message is put in the queue by the instance's own thread, so it may not be there yet
        // when the client's send returns.
        if (!test_support::WaitUntil([&] { return cola.Count() > 0; })) return false;
        orvan_platform::MensajeUI m;
        if (!cola.Toma(m)) return false;
        EXPECT_EQ(m.mensaje, orvan_platform::kMensajeApi);
        const auto* texto = reinterpret_cast<const std::string*>(m.lparam);
        // The low 32 bits of wparam are the command code and the high 32 its parameter. The text
        // travels as a string pointer in lparam, and a null pointer is passed on as an empty text.
        visor.Ejec_Orvandal_API(uint32_t(m.wparam), uint32_t(m.wparam >> 32), texto ? texto->c_str() : "");
        // Released only after the command has run, because the viewer was given a pointer into the
        // message's own text.
        orvan_platform::ColaMensajesUI::Libera(m);
        return true;
    }
    // Sends a packet through the queue, serves its announcement and returns the reply. The command
    // has already run when Respuesta is called, and an empty result means that no reply came
    // within the wait.
    std::string Paquete(const std::string& bytes) {
        EXPECT_TRUE(cliente->Paquete(bytes));
        EXPECT_TRUE(Entrega());
        return cliente->Respuesta(200);
    }
    // The same round trip for a numbered message, whose text goes through the socket with no
    // packet in the queue. Its reply still arrives on the client's pair.
    std::string Mensaje(uint32_t codigo, const std::string& texto) {
        EXPECT_TRUE(cliente->Mensaje(codigo, texto));
        EXPECT_TRUE(Entrega());
        return cliente->Respuesta(200);
    }

    std::string nombre;
    // Declared before instancia, which holds its address: members are destroyed in reverse order,
    // so the queue outlives the instance that fills it.
    orvan_platform::ColaMensajesUI cola;
    orvan_platform::InstanciaUnica instancia;
    std::unique_ptr<ClienteApi> cliente;
    Visor visor;
};

constexpr const char* kGGA = "$GPGGA,120000.00,4344.0000,N,00725.0000,E,1,08,1.0,10.0,M,0.0,M,,*47\r\n";

TEST_F(ApiCommands, NmeaByCodeIsReadWhateverTheFlagButThePacketWaitsForCodeTwo) {
    visor.Clear_All(false);
    EXPECT_FALSE(visor.nmea_aceptado);
    EXPECT_EQ(Mensaje(3, kGGA), "A|");
    DString leido;
    // Toma also takes the sentence out of the port, which is why the check after the refused
    // packet can expect exactly 0.
    EXPECT_GT(TPuertoSimulado::Toma(leido, 0), 0);
    EXPECT_NE(std::string(leido.c_str()).find("$GPGGA"), std::string::npos);

    EXPECT_EQ(Paquete(std::string("E|") + kGGA), "B|13");
    EXPECT_EQ(TPuertoSimulado::Toma(leido, 0), 0) << "a refused sentence is not read";
    EXPECT_EQ(Mensaje(2, ""), "") << "code 2 has no reply";
    EXPECT_TRUE(visor.nmea_aceptado);
    EXPECT_EQ(Paquete(std::string("E|") + kGGA), "A|");
    EXPECT_GT(TPuertoSimulado::Toma(leido, 0), 0);
}

TEST_F(ApiCommands, QueriesAnswerWithExactlyOneReply) {
    // The number before the first comma chooses the query, so "0,and more text" is still query 0.
    // An unknown query is answered with its whole argument, "9,x", and an empty one with nothing
    // after the colon.
    struct Caso {
        const char* paquete;
        const char* respuesta;
    } casos[] = {
        {"F|0", "G|hello world!"},
        {"F|0,and more text", "G|hello world!"},
        {"F|1", "G|Comanda NO Implementada!"},
        {"F|9,x", "G|Error: command unknown:9,x"},
        {"F|", "G|Error: command unknown:"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Paquete(c.paquete), c.respuesta) << c.paquete;
        // The first reply has been taken already, so anything found here would be a second one.
        EXPECT_EQ(cliente->Respuesta(50), "") << "a second reply to " << c.paquete;
    }
}

TEST_F(ApiCommands, FleetQueryThreeAnswersTheMobileOfTheIndexOnce) {
    auto* flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
    ASSERT_NE(flota, nullptr);
    // Two different identifiers, one of them empty, must make two mobiles. Indexes start at 0, so
    // "F|3,1" asks for the one called "second".
    for (const char* id : {"", "second"}) {
        TDatosGPSActual d;
        d.posicion.De_Doubles(7.42, 43.73);
        d.identificador = id;
        bool cambiado = false;
        flota->RecibePosicion(0, d, cambiado);
    }
    ASSERT_EQ(flota->NumMoviles(), 2);
    const std::string r = Paquete("F|3,1");
    EXPECT_EQ(r.rfind("G|", 0), 0u) << r;
    EXPECT_NE(r.find("second"), std::string::npos) << r;
    EXPECT_EQ(cliente->Respuesta(50), "");
    // Query 2 answers the number of mobiles.
    EXPECT_EQ(Paquete("F|2"), "G|2");
}

TEST_F(ApiCommands, LetterIRunsTheCommandWithTheTextAfterTheFirstComma) {
    // Command 3219 keeps its argument in a setting, which shows what it was given.
    struct Caso {
        const char* paquete;
        const char* argumento;
    } casos[] = {{"I|3219,one,two", "one,two"}, {"I|3219", ""}, {"I|3219,x", "x"}};
    for (const Caso& c : casos) {
        // Set again before each case, so that a command that did nothing would leave "before".
        // This matters most for "I|3219", where the expected argument is empty.
        Config().SetValorStr("GPRS", "GPRS_iOS_pushToken", "before");
        EXPECT_EQ(Paquete(c.paquete), "A|") << c.paquete;
        DString valor;
        Config().GetValorStr("GPRS", "GPRS_iOS_pushToken", valor);
        EXPECT_STREQ(valor.c_str(), c.argumento) << c.paquete;
    }
}

TEST_F(ApiCommands, RepliesOfTheLetterCommands) {
    // Executors 19 and 20 refuse without a map with roads (14); the GPS state is not a fix (5).
    EXPECT_EQ(Paquete("V|city=Monaco;street=PAPALINS"), "B|14");
    EXPECT_EQ(Paquete("W|city=Monaco;street=PAPALINS"), "B|14");
    EXPECT_EQ(Paquete("a|"), "B|5");
    EXPECT_EQ(Paquete("M|x"), "A|");
    EXPECT_EQ(Paquete("H|x"), "") << "H has no reply";
    EXPECT_EQ(Paquete("Z|x"), "") << "unknown letters have no reply";
    EXPECT_EQ(Mensaje(99, "text"), "") << "unknown codes have no reply";
    EXPECT_EQ(Mensaje(13, "bad,args"), "A|");
}

TEST_F(ApiCommands, QuitRepliesBeforeTheProgramStartsClosing) {
    // Empty because AlCerrar has already taken the "A|" while Entrega was running the command. The
    // two checks below show that it was sent before the callback was called.
    EXPECT_EQ(Paquete("R|"), "");
    EXPECT_EQ(g_cierre.veces, 1);
    EXPECT_EQ(g_cierre.respuesta_antes, "A|");
}

TEST_F(ApiCommands, QuittingAsksAboutUnsavedDataInsteadOfDroppingIt) {
    // The letter "R" and code 25 both quit: a modified waypoint list is asked about first and stays open.
    struct Caso {
        bool paquete;
        const char* que;
    } casos[] = {{true, "R|"}, {false, ""}};
    for (const Caso& c : casos) {
        auto* lista = new TBalizas;
        lista->SetNombre(TStringNomFitx("/nonexistent/unsaved.wpt"));
        auto* b = new TBaliza;
        b->punto.De_Doubles(7.42, 43.73);
        lista->Inserta(b, -1, false);
        DString error;
        ASSERT_TRUE(visor.datos.Anyade_Objeto(lista, error)) << error.c_str();
        // The list must look like a file that was changed after it was opened: no longer new, but
        // modified. Both are set after Anyade_Objeto, so adding it cannot alter them.
        lista->PonFlag(TElementoGPS::kFlagNuevo, false);
        lista->TeModifique(TeModifiqueParam(0));
        if (c.paquete)
            EXPECT_EQ(Paquete(c.que), "A|");
        else
            EXPECT_EQ(Mensaje(25, c.que), "A|");
        // "A|" acknowledges the command and does not mean that the program closed. The count is
        // not reset between the two cases, so it must stay 0 through both.
        EXPECT_EQ(g_cierre.veces, 0) << (c.paquete ? "R" : "code 25");
        EXPECT_TRUE(visor.datos.ContainsElement(lista));
        EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGuardarCerrar);
        EXPECT_EQ(visor.ElementoPeticion(), lista);
        // The user keeps it open: nothing quits.
        visor.Respuesta_MessageBox(RESPUESTA_CANCELAR);
        EXPECT_EQ(g_cierre.veces, 0);
        EXPECT_TRUE(visor.datos.ContainsElement(lista));
        // The list is marked as saved and removed, so the next case starts without it and its
        // pending question can only be about its own list.
        lista->TeGuarde();
        visor.Elimina_Objeto(lista, nullptr, false);
    }
}

TEST_F(ApiCommands, AnUnreadablePacketGetsNoReply) {
    // Announced but never queued, and queued without a bar: nothing runs, nothing answers.
    EXPECT_TRUE(cliente->Mensaje(15, ""));
    EXPECT_TRUE(Entrega());
    EXPECT_EQ(cliente->Respuesta(100), "");
    // The letter is R on purpose: if the packet were accepted without its bar the program would
    // quit, which the count at the end would show.
    EXPECT_EQ(Paquete("R no bar"), "");
    // The length 5 is given so that the NUL and the bar behind it are really sent.
    EXPECT_EQ(Paquete(std::string("\x01\x02\xff\0|", 5)), "");
    EXPECT_EQ(g_cierre.veces, 0);
}

TEST_F(ApiCommands, EveryMessageIsLoggedWithItsCode) {
    test_support::TempFolder tmp;
    // Declared after the folder, so the capture ends before the folder holding its file is
    // removed.
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    Mensaje(99, "");
    Paquete("F|0");
    EXPECT_NE(log.Text().find("TVisor_OrvandalDuvari::Ejec_Orvandal_API 99"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find(">> APIORVANDAL_SENDDATAFILE F"), std::string::npos) << log.Text();
}

TEST_F(ApiCommands, MessagesSentBackToBackOnOneConnectionAreAllServedInOrder) {
    // The client keeps one connection to the instance: every record on it reaches the queue.
    const char* sentencias[] = {"$GPGGA,1*00\r\n", "$GPGGA,2*00\r\n", "$GPGGA,3*00\r\n"};
    // The three are sent before any is served, so they have to wait in the queue and keep their
    // order.
    for (const char* s : sentencias)
        ASSERT_TRUE(cliente->Mensaje(3, s));
    for (const char* s : sentencias) {
        ASSERT_TRUE(Entrega());
        EXPECT_EQ(cliente->Respuesta(200), "A|");
        DString leido;
        ASSERT_GT(TPuertoSimulado::Toma(leido, 0), 0);
        // The first 8 characters, such as "$GPGGA,1", reach just as far as the digit that tells
        // the sentences apart.
        EXPECT_NE(std::string(leido.c_str()).find(std::string(s).substr(0, 8)), std::string::npos) << leido.c_str();
    }
    // Packets too, on the client's own channel and then on channel 3 (the pair left open).
    EXPECT_EQ(Paquete("F|0"), "G|hello world!");
    // Works only after the previous packet: channel 3 has no number of its own and uses the pair
    // that packet left open.
    EXPECT_TRUE(cliente->Paquete("F|0", true));
    EXPECT_TRUE(Entrega());
    EXPECT_EQ(cliente->Respuesta(200), "G|hello world!");
}

// A record of the socket: message number, text length, text (little-endian words).
std::string RegistroSocketApi(uint32_t mensaje, uint32_t longitud, const std::string& texto) {
    // The length is a parameter of its own and is not taken from the text, so a test can build a
    // header that claims more than it sends. The lowest byte goes first: 31 becomes 1F 00 00 00.
    std::string r;
    for (uint32_t v : {mensaje, longitud})
        for (int i = 0; i < 4; ++i)
            r += char((v >> (8 * i)) & 0xFF);
    return r + texto;
}

TEST_F(ApiCommands, RecordsArrivingInPiecesOrTogetherAreServedWholeAndInOrder) {
    // A plain socket is used instead of ClienteApi, because the test has to choose where each send
    // is cut.
    const std::string ruta = orvan_platform::CarpetaInstancia() + "/" + nombre + ".sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    // Strictly less, because the copy below includes the final NUL.
    ASSERT_LT(ruta.size(), sizeof dir.sun_path);
    std::memcpy(dir.sun_path, ruta.c_str(), ruta.size() + 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    auto registro = [](uint32_t codigo, const std::string& texto) {
        // The numbered message's text has the same layout: code, parameter, the parameter's text.
        const std::string t = RegistroSocketApi(codigo, 7, texto);
        // One record lies inside another. For "first" the inner one has 4 + 4 + 5 = 13 bytes, and
        // the outer header of 8 makes 21.
        return RegistroSocketApi(orvan_platform::kMensajeApi, uint32_t(t.size()), t);
    };
    // Three records: the first cut inside its header and inside its text, the last two in one send.
    const std::string uno = registro(31, "first");
    const std::string flujo = uno + registro(32, "") + registro(33, std::string(5000, 'x'));
    // With a first record of 21 bytes the cuts are 3 (inside the outer header), 12 (4 bytes into
    // its text), 22 (its end and one byte of the second record) and 5053, the end: 21 + 16 + 5016.
    // The reader must therefore keep a partial header, a partial text and the start of the next
    // record.
    const size_t cortes[] = {3, 12, uno.size() + 1, flujo.size()};
    size_t desde = 0;
    for (size_t hasta : cortes) {
        // MSG_NOSIGNAL makes a closed connection an error that fails the check, instead of a
        // SIGPIPE that would end the whole test program.
        ASSERT_EQ(::send(fd, flujo.data() + desde, hasta - desde, MSG_NOSIGNAL), ssize_t(hasta - desde));
        desde = hasta;
        // Gives the instance's thread the chance to read each piece on its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(test_support::WaitUntil([&] { return cola.Count() >= 3; }));
    const std::pair<uint32_t, std::string> esperados[] = {{31, "first"}, {32, ""}, {33, std::string(5000, 'x')}};
    for (const auto& [codigo, texto] : esperados) {
        orvan_platform::MensajeUI m;
        // The messages are taken straight from the queue and not through Entrega, since only their
        // contents are tested and no command should run.
        ASSERT_TRUE(cola.Toma(m));
        EXPECT_EQ(m.mensaje, orvan_platform::kMensajeApi);
        EXPECT_EQ(uint32_t(m.wparam), codigo);
        EXPECT_EQ(uint32_t(m.wparam >> 32), 7u);
        const auto* t = reinterpret_cast<const std::string*>(m.lparam);
        // A record with empty text, such as 32, still carries a string and not a null pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(*t, texto) << codigo;
        orvan_platform::ColaMensajesUI::Libera(m);
    }
    // A record that claims more than a text may hold ends the connection; nothing reaches the queue.
    const std::string largo = RegistroSocketApi(orvan_platform::kMensajeApi, orvan_platform::kMaxTexto + 1, "");
    ASSERT_EQ(::send(fd, largo.data(), largo.size(), MSG_NOSIGNAL), ssize_t(largo.size()));
    pollfd pf{fd, POLLIN, 0};
    // Waiting with a limit first makes an instance that keeps the connection open fail the test,
    // where recv alone would block forever.
    ASSERT_EQ(::poll(&pf, 1, 5000), 1);
    char c;
    // recv returns 0 when the other end has closed the connection in order.
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "closed by the instance";
    EXPECT_EQ(cola.Count(), 0u);
    ::close(fd);
}

TEST_F(ApiCommands, AClientReachesARestartedInstance) {
    EXPECT_EQ(Paquete("F|0"), "G|hello world!");
    // The instance ends and another takes its place: the client's next message connects again.
    instancia.Libera();
    // The same name and the same queue, so the client, which was not told of the change, finds the
    // new instance where the old one was.
    ASSERT_TRUE(instancia.Toma(nombre, &cola));
    EXPECT_EQ(Paquete("F|0"), "G|hello world!");
}

TEST_F(ApiCommands, AnotherUserCannotReachTheProgram) {
    // As another user (the test runs as root to try it): neither the socket nor the queues open.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // Taken before the fork, so the child tries the pair of the running client and not one worked
    // out in its own process.
    const uint32_t par = ClienteApi::ParPropio();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. The child leaves with _exit, so it does not run the fixture's clean-up or the
        // rest of the tests.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        int salida = 0;
        // Code 25 asks the program to quit. Each access that succeeds sets its own bit, so the
        // exit status is 0 only if both were refused.
        if (orvan_platform::EnviaMensajeApi(nombre, 25, 0, "")) salida |= 1;
        orvan_platform::ColaApi tx;
        int e = 0;
        if (tx.Abre(TTransporteApi::NombreColaTx(par), false, e)) salida |= 2;
        ::_exit(salida);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "1: the socket took the message; 2: the queue opened";
    // Checked in the parent, whose queue would hold the message if the instance had accepted it.
    EXPECT_EQ(cola.Count(), 0u);
}

} // namespace
