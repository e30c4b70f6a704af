// One transfer with a receiver: what the port search recognises (receivers on a pseudo-terminal that
// answer only at one line speed), which operations connect, and the choice of the tracks to read.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/program_language.h"
#include "gps/comm_thread.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/plugin_protocol.h"
#include "gps/protocols/protocol.h"
#include "model/dataset/gps_events.h"
#include "test_support/receiver_link.h"
#include "tracks/tracks.h"

namespace {

// The sentence is 67 bytes with its line end, over the 40 that recognition needs; the tests cut it
// to get lengths around that limit.
const std::string kGGA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// A sink that counts the transfer's messages and frees the text copies they carry.
class Sumidero : public TEventoGPSb {
public:
    bool Post(uint32_t mensaje, uint64_t wparam, intptr_t lparam) override {
        // These three messages carry their DString in wparam and WM_COMM_RESULTADO carries it in
        // lparam. The sink owns the copies, so another message with text needs its own case here
        // or its copy leaks.
        if (mensaje == WM_COMM_CONECTADO || mensaje == WM_COMM_ERROR || mensaje == WM_COMM_TEXTO)
            delete reinterpret_cast<DString*>(uintptr_t(wparam));
        if (mensaje == WM_COMM_RESULTADO) delete reinterpret_cast<DString*>(lparam);
        // The search tests read this count as the number of passes made.
        if (mensaje == WM_COMM_PROG_TOTAL) ++inicios;
        return true;
    }
    bool PostIfNotPending(uint32_t mensaje, uint64_t wparam, intptr_t lparam) override {
        // Nothing is dropped as already pending, so the text copies are freed by the same path as
        // in Post.
        return Post(mensaje, wparam, lparam);
    }
    std::atomic<int> inicios{0};
};

// A protocol that records what it was asked and lists the tracks it is given.
class ProtocoloFalso : public TProtocolo {
public:
    ProtocoloFalso() : TProtocolo("Fake", "FK") {}
    bool Consulta_Velocidades() override { return false; }
    // The call is recorded and the container left alone, so a track found in it after a transfer
    // was put there by the transfer itself.
    void Lee_Tracks(TProgresoComm*, VectorP<TTrack>&, TPuertoCom*, bool) override { llamadas.push_back("Lee_Tracks"); }
    void Envia_Balizas(TProgresoComm*, TBalizas&, TPuertoCom*) override { llamadas.push_back("Envia_Balizas"); }
    void Desconecta(TPuertoCom*) override { llamadas.push_back("Desconecta"); }
    // Listing leaves no entry in llamadas. Each listed track is numbered with its index in
    // nombres, which stays empty unless a test fills it, as on a receiver without tracks.
    void Lista_Tracks(TProgresoComm*, VectorP<TTracksDisp>& lista, TPuertoCom*) override {
        for (size_t i = 0; i < nombres.size(); ++i)
            lista.Inserta(new TTracksDisp(nombres[i].c_str(), int32_t(i)));
    }
    std::vector<std::string> llamadas;
    std::vector<std::string> nombres;
};

// The transfer with its connection and protocol replaced; the search opens no port unless asked.
class ComunicacionFalsa : public TThreadComm {
public:
    using TThreadComm::TThreadComm;
    bool Conecta(TErrorPr&) override {
        ++conexiones;
        return true;
    }
    // The protocol is a member of the transfer, so the pointer is good while the transfer lives
    // and must not be deleted by its user.
    TProtocolo* Protocolo() override { return &protocolo; }
    bool AbrePuertoBusqueda(TPuertoCom& enlace, int puerto, int velocidad) override {
        // While abrePuertos is false the real opening is not even called, and the search sees a
        // port that would not open.
        return abrePuertos && TThreadComm::AbrePuertoBusqueda(enlace, puerto, velocidad);
    }
    int conexiones = 0;
    bool abrePuertos = false;
    ProtocoloFalso protocolo;
};

TEST(CommThread, RecognisesNmeaAndSirfOnlyWithEnoughBytes) {
    // 38 bytes of the sentence plus the line end make 40, the shortest run taken as NMEA; the next
    // case drops one byte and is refused.
    const std::string nmea40 = kGGA.substr(0, 38) + "\r\n";
    // Twenty bytes, the shortest SiRF sample accepted, with four high bytes: the two start bytes
    // and two more. The cases below take away a byte, a start byte or the two extra high bytes,
    // and each alone is enough to refuse it.
    std::string sirf(20, 'x');
    sirf[0] = char(0xA0);
    sirf[1] = char(0xA2);
    sirf[5] = char(0x81);
    sirf[6] = char(0x82);
    // The other refusals have the 40 bytes but not the content: forty "$" are printable yet form
    // no sentence, and 29 good characters followed by 11 high bytes are not clean text.
    struct Caso {
        std::string bytes;
        TReconocimientoGPS esperado;
    } casos[] = {
        {nmea40, TReconocimientoGPS::kNMEA},
        {nmea40.substr(1), TReconocimientoGPS::kNada}, // 39 bytes of clean NMEA
        {std::string(40, '$'), TReconocimientoGPS::kNada},
        {nmea40.substr(0, 29) + std::string(11, char(0xC3)), TReconocimientoGPS::kNada},
        {sirf, TReconocimientoGPS::kSirf},
        {sirf + sirf + sirf, TReconocimientoGPS::kSirf}, // past 40 bytes, not NMEA: still SiRF
        {sirf.substr(0, 19), TReconocimientoGPS::kNada},
        {std::string(sirf).replace(1, 1, "y"), TReconocimientoGPS::kNada},  // no 0xA2
        {std::string(sirf).replace(5, 2, "zz"), TReconocimientoGPS::kNada}, // 2 high bytes only
        {"", TReconocimientoGPS::kNada},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Reconoce_Datos_GPS(c.bytes.data(), int(c.bytes.size())), c.esperado) << c.bytes.size();
}

TEST(CommThread, TitlesFollowTheOperationTable) {
    ASSERT_TRUE(test_support::CargaIdiomaGPS());
    DString t1, t15, t25;
    EXPECT_TRUE(TituloOperacionComm(1, nullptr, t1));
    // The lookup can return null, from which a std::string must not be built. The "&" that marks a
    // menu's shortcut letter is erased next, since the title does not show it.
    std::string menu35 = Texto_Idioma_Seccion("Menu", 35) ? Texto_Idioma_Seccion("Menu", 35) : "";
    menu35.erase(std::remove(menu35.begin(), menu35.end(), '&'), menu35.end());
    EXPECT_EQ(std::string(t1.c_str()), menu35);
    EXPECT_TRUE(TituloOperacionComm(15, nullptr, t15));
    EXPECT_EQ(std::string(t15.c_str()), std::string(t1.c_str()));
    // An operation without a title returns false and leaves the text empty.
    EXPECT_FALSE(TituloOperacionComm(25, nullptr, t25));
    EXPECT_TRUE(t25.IsEmpty());

    VectorP<TTrack> tracks(2, 2, true);
    auto* t = new TTrack();
    tracks.Inserta(t);
    DString nombre;
    t->Nom__Elemento(nombre);
    // The last value is the index of the track to read, so the title has to end in that track's
    // name after a colon.
    TDatosLecturaTracks d{&tracks, false, 0};
    DString t2;
    ASSERT_TRUE(TituloOperacionComm(2, &d, t2));
    EXPECT_NE(std::string(t2.c_str()).find(std::string(": ") + nombre.c_str()), std::string::npos) << t2.c_str();
}

TEST(CommThread, SearchNeverConnectsAndConnectOnlyDoesNothingElse) {
    ASSERT_TRUE(test_support::CargaIdiomaGPS());
    TProgresoComm progreso;
    TResultadoBusquedaGPS resultado;
    // abrePuertos is still false, so no port opens and the search runs to its end. Text 62 has to
    // reach both the caller's result and the progress.
    ComunicacionFalsa busca(progreso, TThreadComm::kBuscaGPS, &resultado, 0);
    busca.Run();
    EXPECT_EQ(busca.conexiones, 0);
    EXPECT_FALSE(resultado.encontrado);
    EXPECT_EQ(std::string(resultado.mensaje.c_str()), test_support::TextoComm(62));
    EXPECT_EQ(std::string(progreso.ultimoTexto.c_str()), test_support::TextoComm(62));

    TProgresoComm progreso2;
    ComunicacionFalsa conecta(progreso2, TThreadComm::kSoloConecta, nullptr, 0);
    conecta.Run();
    EXPECT_EQ(conecta.conexiones, 1);
    // The list also records Desconecta, so this shows that the connection is not closed through
    // the protocol either.
    EXPECT_TRUE(conecta.protocolo.llamadas.empty());
}

TEST(CommThread, OperationWithoutConnectionReportsTheErrorAndStops) {
    class SinConexion : public ComunicacionFalsa {
    public:
        using ComunicacionFalsa::ComunicacionFalsa;
        bool Conecta(TErrorPr& error) override {
            // The message has to arrive in the progress unchanged. With no connection made,
            // neither Envia_Balizas nor Desconecta may be called.
            error = TErrorPr(0, "no receiver here", "");
            return false;
        }
    };
    TProgresoComm progreso;
    TBalizas balizas;
    SinConexion c(progreso, TThreadComm::kEnviaBalizas, &balizas, 0);
    c.Run();
    EXPECT_EQ(std::string(progreso.ultimoTexto.c_str()), "no receiver here");
    EXPECT_TRUE(c.protocolo.llamadas.empty());
}

TEST(CommThread, TrackChoiceMakesNamedTracksOrReadsWithoutAsking) {
    ASSERT_TRUE(test_support::CargaIdiomaGPS());
    int preguntas = 0;
    // The lambda captures nothing and reaches the counter through datosPregunta, which each block
    // sets beside pregunta.
    auto pregunta = [](void* datos, int) {
        ++*static_cast<int*>(datos);
        return 0;
    };
    {
        // -2: one empty track per listed track, none read.
        TProgresoComm progreso;
        progreso.pregunta = pregunta;
        progreso.datosPregunta = &preguntas;
        VectorP<TTrack> tracks(2, 2, true);
        TDatosLecturaTracks d{&tracks, false, TThreadComm::kCreaTracks};
        ComunicacionFalsa c(progreso, TThreadComm::kLeeTracks, &d, 0);
        c.protocolo.nombres = {"ACTIVE LOG", "RIDE 2"};
        c.Run();
        ASSERT_EQ(tracks.Count(), 2);
        EXPECT_EQ(std::string(tracks[1]->nombre_track.c_str()), "RIDE 2");
        EXPECT_EQ(tracks[0]->NumPuntos(), 0);
        EXPECT_EQ(std::count(c.protocolo.llamadas.begin(), c.protocolo.llamadas.end(), "Lee_Tracks"), 0);
        EXPECT_EQ(preguntas, 0);
    }
    {
        // An empty list on the receiver: -1 without a question, then the tracks are read.
        TProgresoComm progreso;
        progreso.pregunta = pregunta;
        progreso.datosPregunta = &preguntas;
        VectorP<TTrack> tracks(2, 2, true);
        TDatosLecturaTracks d{&tracks, false, -1};
        ComunicacionFalsa c(progreso, TThreadComm::kLeeTracks, &d, 0);
        // The choice is called directly first, to see its value, and then again inside the whole
        // transfer by Run.
        EXPECT_EQ(c.EligeTracks(-1, tracks), -1);
        c.Run();
        EXPECT_EQ(std::count(c.protocolo.llamadas.begin(), c.protocolo.llamadas.end(), "Lee_Tracks"), 1);
        EXPECT_EQ(tracks.Count(), 1); // the empty container got its track
        EXPECT_EQ(preguntas, 0);
    }
    {
        // A listed receiver: the choice is asked; a stop ends the transfer with text 8.
        TProgresoComm progreso;
        // The stop is already set when the choice is reached, so the transfer ends there without
        // an answer and Lee_Tracks is not called.
        progreso.parada = 1;
        VectorP<TTrack> tracks(2, 2, true);
        TDatosLecturaTracks d{&tracks, false, -1};
        ComunicacionFalsa c(progreso, TThreadComm::kLeeTracks, &d, 0);
        c.protocolo.nombres = {"A"};
        c.Run();
        EXPECT_EQ(std::string(progreso.ultimoTexto.c_str()), test_support::TextoComm(8));
        EXPECT_EQ(std::count(c.protocolo.llamadas.begin(), c.protocolo.llamadas.end(), "Lee_Tracks"), 0);
    }
}

// A receiver on COM1 that talks only while the line is set to one speed.
class BusquedaEnPty : public test_support::TempFolderTest {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::CargaIdiomaGPS()); }
    void TearDown() override {
        // The flag has to go up before the join for the loop to end. A test that failed before
        // Arranca has no thread, hence the joinable check.
        fin = true;
        if (hilo.joinable()) hilo.join();
    }
    // Reads the speed that the search has set on its side of the pseudo-terminal. On failure it
    // gives B0, which matches none of the speakers the tests add.
    speed_t Velocidad() {
        termios t{};
        if (tcgetattr(pty.LadoPrograma(), &t) != 0) return B0;
        return cfgetispeed(&t);
    }
    // Sends texto every 50 ms while the line is at velocidad (once when una_vez).
    void Habla(speed_t velocidad, std::string texto, bool una_vez = false) {
        // To be called before Arranca: the thread walks this vector without a lock, and an
        // insertion could move its elements.
        hablantes.push_back({velocidad, std::move(texto), una_vez, false});
    }
    void Arranca() {
        hilo = std::thread([this] {
            while (!fin) {
                const speed_t v = Velocidad();
                // Taken by reference so that hecho persists between rounds. A copy would forget
                // it, and a speaker meant to talk once would repeat every 50 ms.
                for (Hablante& h : hablantes)
                    if (h.velocidad == v && !(h.una_vez && h.hecho)) {
                        pty.Envia(h.texto);
                        h.hecho = true;
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    TResultadoBusquedaGPS Busca(Sumidero& sumidero) {
        TProgresoComm progreso(&sumidero, nullptr);
        TResultadoBusquedaGPS r;
        ComunicacionFalsa c(progreso, TThreadComm::kBuscaGPS, &r, 0);
        c.abrePuertos = true;
        // Run is called directly, so the search blocks the test's own thread while the receiver
        // talks from hilo.
        c.Run();
        return r;
    }

    struct Hablante {
        // A termios constant such as B9600, compared with what cfgetispeed returns; the search
        // result holds the plain number, 9600.
        speed_t velocidad;
        std::string texto;
        bool una_vez;
        bool hecho;
    };
    test_support::PseudoTerminal pty{dir};
    std::vector<Hablante> hablantes;
    std::atomic<bool> fin{false};
    std::thread hilo;
};

TEST_F(BusquedaEnPty, NmeaAt9600IsFoundInTheFirstPassAtTheSecondSpeed) {
    ASSERT_TRUE(pty.Ok());
    // The receiver is silent at other speeds, so finding it shows that the search changed the line
    // to 9600.
    Habla(B9600, kGGA);
    Arranca();
    Sumidero sumidero;
    const TResultadoBusquedaGPS r = Busca(sumidero);
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.puerto, 0);
    EXPECT_EQ(r.velocidad, 9600);
    EXPECT_EQ(std::string(r.protocolo.c_str()), "NMEA");
    EXPECT_EQ(sumidero.inicios.load(), 1);
}

TEST_F(BusquedaEnPty, ThirtyNineBytesOfNmeaAreNotEnoughAndTheSearchGoesOn) {
    ASSERT_TRUE(pty.Ok());
    // The last 39 bytes, one short of the limit, and sent once: a second copy would bring the
    // total to 78 and could be recognised at 4800, where the search must find nothing.
    Habla(B4800, kGGA.substr(kGGA.size() - 39), true);
    Habla(B19200, kGGA);
    Arranca();
    Sumidero sumidero;
    const TResultadoBusquedaGPS r = Busca(sumidero);
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.velocidad, 19200);
}

TEST_F(BusquedaEnPty, SirfIsToldByItsStartBytes) {
    ASSERT_TRUE(pty.Ok());
    static const char kSirf[] = "\xA0\xA2\x00\x29\x02\xFF\xD6\xF7\x8C\xFF\xBE\xFE\x9A\x00\x3E\x0D\x6A\x00\x00"
                                "\x00\xB0\xB3\xA0\xA2\x00\x09\x04\x81\x82\x83\x84\x85\x86\x87\x88\xB0\xB3";
    // The sample contains zero bytes, so its length comes from sizeof, less the terminator;
    // building it from the pointer alone would stop at the third byte. It is 37 bytes, over the 20
    // needed for SiRF and under the 40 for NMEA.
    const std::string sirf(kSirf, sizeof kSirf - 1);
    Habla(B4800, sirf);
    Arranca();
    Sumidero sumidero;
    const TResultadoBusquedaGPS r = Busca(sumidero);
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(std::string(r.protocolo.c_str()), "Sirf");
    EXPECT_EQ(r.velocidad, 4800);
}

} // namespace
