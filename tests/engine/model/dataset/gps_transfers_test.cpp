// The data set's GPS transfer commands, position-source switch and mail: what is handed to the transfer
// jobs, which questions the user gets and what the answers do, over recording jobs, a scripted message
// box and a fleet that records what it is told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "model/interfaces/gps_transfers.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"
#include "test_support/data_set_double.h"
#include "test_support/engine_hooks.h"
#include "tracks/route.h"

namespace {

// Kept outside the jobs object because the data set owns that object; a test reads the calls from
// here. Each vector gets one entry per call, so its size is the number of jobs and an empty one
// proves that nothing was sent.
struct Registro {
    std::vector<int> waypoints_slots;
    std::vector<int> tracks_enviados; // tracks per job
    std::vector<bool> rutas_con_puntos;
    std::vector<int> comprobados;
    int identificados = 0;
};

// Stands in for the GPS link: the send methods log their argument and report success with 1, while
// the public flags below let a test choose how identification and the link check turn out.
class TTrabajosPrueba : public TTrabajosGPS {
public:
    explicit TTrabajosPrueba(Registro& r) : r_(r) {}
    int EnviaWaypoints(TElementoGPS* lista, int slot) override {
        r_.waypoints_slots.push_back(slot);
        // Borrowed, and kept just to compare addresses, which tells which of several lists was
        // handed over.
        ultima_lista = lista;
        return 1;
    }
    int EnviaTracks(const TVectorElementosGPS& tracks) override {
        r_.tracks_enviados.push_back(tracks.Count());
        return 1;
    }
    int EnviaRutas(TElementoGPS*, bool con_puntos) override {
        r_.rutas_con_puntos.push_back(con_puntos);
        return 1;
    }
    int Identifica(TDatosReceptor& datos) override {
        // Counted before the flag is looked at, so an identification that fails still shows up as
        // an attempt.
        ++r_.identificados;
        if (!identifica) return 0;
        datos.textos[0] = "Receiver 3.1";
        datos.textos[1] = "8812";
        datos.textos[2] = "line three";
        datos.textos[3] = "line four";
        return 1;
    }
    int CompruebaGPS(int slot) override {
        r_.comprobados.push_back(slot);
        return enlace_bueno ? 1 : 0;
    }
    bool RutaConPuntos() const override { return con_puntos; }

    bool identifica = true;
    bool enlace_bueno = true;
    bool con_puntos = true;
    TElementoGPS* ultima_lista = nullptr;

private:
    Registro& r_;
};

// A fleet whose sources are what the test says; records stops and starts.
class TFlotaFuentes : public TControlFlotaBase {
public:
    using TControlFlotaBase::ParaFuente;
    using TControlFlotaBase::TControlFlotaBase;
    // One type at most is active. The start value -99 matches no type used here, so the fleet
    // begins with no active source.
    bool FuenteActiva(int tipo) const override { return tipo == activa; }
    void ParaFuente(int tipo, IDCcoord*) override { paradas.push_back(tipo); }
    bool ActivaFuente(int tipo, TEventoGPSb* evento, int opciones, bool inicia) override {
        activadas.push_back(tipo);
        ultimo_evento = evento;
        ultimas_opciones = opciones;
        ultimo_inicia = inicia;
        // Echoes the start request, so a call with inicia false is logged in activadas but reports
        // that nothing was started.
        return inicia;
    }
    int activa = -99;
    std::vector<int> paradas, activadas;
    TEventoGPSb* ultimo_evento = nullptr;
    int ultimas_opciones = -1;
    bool ultimo_inicia = false;
};

struct Caja {
    std::string texto, titulo;
    uint32_t flags;
};

// Swaps the creator of the fleet neighbour for one that builds the recording fleet, and puts the
// earlier creator back on destruction. The old one is saved in the initializer list, before the
// body overwrites the registration.
struct ConFlota {
    ConFlota() : antes(CreadorVecino(TVecinoDatos::Flota)) {
        RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* d) -> TElementoGPS* {
            return new TFlotaFuentes(padre, d);
        });
    }
    ~ConFlota() { RegistraCreadorVecino(TVecinoDatos::Flota, antes); }
    TCreadorVecino antes;
};

// Member order matters. registro_flota comes before datos so that the recording fleet's creator is
// registered while datos is built, and the constructor body then drops the registration at once.
// reg and raiz also come before datos, so they outlive the jobs object and the data set that refer
// to them.
class GpsTransfers : public ::testing::Test {
public:
    GpsTransfers() {
        registro_flota.reset();
        auto t = std::make_unique<TTrabajosPrueba>(reg);
        // The raw pointer is taken before the move, since the data set owns the jobs afterwards.
        // It stays valid as long as datos keeps this object.
        trabajos = t.get();
        datos.SetTrabajosGPS(std::move(t));
        // The hook is a plain function pointer, so the lambda captures nothing and gets the
        // fixture back through the context pointer. The same respuesta answers each box, a
        // question as well as a notice.
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*) {
                auto* self = static_cast<GpsTransfers*>(c);
                self->cajas.push_back({texto, titulo, flags});
                return self->respuesta;
            },
            this);
    }
    // The mail hook is global and may point at a MailVisto local to a test, so it is cleared here
    // even when an assertion ends that test early.
    ~GpsTransfers() override { SetEnviaMail(nullptr, nullptr); }
    void AnyadeTracks(int n) {
        for (int i = 0; i < n; ++i) {
            DString error;
            ASSERT_TRUE(datos.Anyade_Objeto(new TTrack, error));
        }
    }
    void AnyadeRutas(int n) {
        for (int i = 0; i < n; ++i) {
            DString error;
            ASSERT_TRUE(datos.Anyade_Objeto(new TRuta, error));
        }
    }
    std::vector<uint32_t> Flags() const {
        std::vector<uint32_t> f;
        for (const Caja& c : cajas)
            f.push_back(c.flags);
        return f;
    }
    // The unchecked cast holds because datos was built while ConFlota was registered. Data sets
    // that a test creates itself come after that registration ended, so this cast must not be used
    // on their fleets.
    TFlotaFuentes& Flota() { return static_cast<TFlotaFuentes&>(datos.Flota()); }

    Registro reg;
    TTrabajosPrueba* trabajos = nullptr;
    std::vector<Caja> cajas;
    // 6 is yes; the tests set 7 for no and 2 for cancel.
    int respuesta = 6;
    std::unique_ptr<ConFlota> registro_flota = std::make_unique<ConFlota>();
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
};

// The question appears from two tracks on. No and cancel both send nothing and return 0, but no
// brings a second box with flags 64 while cancel ends after the question, so the flags tell the
// two apart.
TEST_F(GpsTransfers, SeveralTracksAreSentOnlyOnYes) {
    struct Caso {
        int tracks;
        int respuesta;
        std::vector<uint32_t> cajas;
        std::vector<int> enviados;
    } casos[] = {
        {0, 6, {}, {}},       // nothing loaded: nothing, no question
        {1, 7, {}, {1}},      // one track is sent without asking
        {2, 6, {35}, {2}},    // yes: both in one job
        {2, 7, {35, 64}, {}}, // no: told, nothing sent
        {2, 2, {35}, {}},     // cancel: nothing more
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tracks << " tracks, answer " << c.respuesta);
        // A fresh data set and log per case keep tracks from adding up across rows; the boxes
        // still go to the fixture's list, which is why that one is cleared by hand.
        TElementoRaiz r;
        TDatosSinVista d(&r);
        Registro rg;
        d.SetTrabajosGPS(std::make_unique<TTrabajosPrueba>(rg));
        cajas.clear();
        respuesta = c.respuesta;
        d.SetCallbackMessageBox(
            [](void* ctx, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*) {
                auto* self = static_cast<GpsTransfers*>(ctx);
                self->cajas.push_back({texto, titulo, flags});
                return self->respuesta;
            },
            this);
        for (int i = 0; i < c.tracks; ++i) {
            DString error;
            ASSERT_TRUE(d.Anyade_Objeto(new TTrack, error));
        }
        const int r1 = d.Envia_Tracks_GPS();
        EXPECT_EQ(Flags(), c.cajas);
        EXPECT_EQ(rg.tracks_enviados, c.enviados);
        EXPECT_EQ(r1, c.enviados.empty() ? 0 : 1);
    }
}

// Unlike tracks, which share one job, routes go out in one job each after a single question. The
// log runs on through the test: one route gives {false}, the refusal adds nothing, and yes for the
// now three routes adds three times true, the value RutaConPuntos returns by then.
TEST_F(GpsTransfers, SeveralRoutesAreSentOneByOneOnYes) {
    AnyadeRutas(1);
    trabajos->con_puntos = false;
    EXPECT_EQ(datos.Envia_Rutas_GPS(), 1);
    EXPECT_TRUE(cajas.empty());
    EXPECT_EQ(reg.rutas_con_puntos, std::vector<bool>{false});

    AnyadeRutas(2);
    trabajos->con_puntos = true;
    respuesta = 7;
    EXPECT_EQ(datos.Envia_Rutas_GPS(), 0);
    EXPECT_EQ(Flags(), (std::vector<uint32_t>{35, 64}));
    EXPECT_EQ(reg.rutas_con_puntos.size(), 1u);

    cajas.clear();
    respuesta = 6;
    EXPECT_EQ(datos.Envia_Rutas_GPS(), 1);
    EXPECT_EQ(Flags(), (std::vector<uint32_t>{35}));
    EXPECT_EQ(reg.rutas_con_puntos, (std::vector<bool>{false, true, true, true}));
}

TEST_F(GpsTransfers, NoRouteOrTrackIsNoErrorButNoWaypointIsTold) {
    EXPECT_EQ(datos.Envia_Rutas_GPS(), 0);
    EXPECT_EQ(datos.Envia_Tracks_GPS(), 0);
    EXPECT_TRUE(cajas.empty());
    // The box's answer is passed through as the result. Since 1 is also what a successful send
    // returns, the empty slot log is what proves that no job ran.
    respuesta = 1;
    EXPECT_EQ(datos.Envia_Balizas_GPS(), 1); // the message's answer
    EXPECT_EQ(Flags(), std::vector<uint32_t>{16});
    EXPECT_TRUE(reg.waypoints_slots.empty());
}

TEST_F(GpsTransfers, WaypointsOfTheFirstVisibleListAreSent) {
    // The hidden list is added first, so that the first list and the first visible list differ and
    // the two rules can be told apart.
    auto* oculta = new TBalizas;
    auto* visible = new TBalizas;
    oculta->Inserta(new TBaliza, -1, false);
    visible->Inserta(new TBaliza, -1, false);
    oculta->PonFlag(TElementoGPS::kFlagVisible, false);
    visible->PonFlag(TElementoGPS::kFlagVisible, true);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(oculta, error));
    ASSERT_TRUE(datos.Anyade_Objeto(visible, error));
    EXPECT_EQ(datos.Envia_Balizas_GPS(), 1);
    EXPECT_EQ(reg.waypoints_slots, std::vector<int>{0});
    EXPECT_EQ(trabajos->ultima_lista, visible);
    EXPECT_TRUE(cajas.empty());

    // None visible: the first list.
    visible->PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_EQ(datos.Envia_Balizas_GPS(), 1);
    EXPECT_EQ(trabajos->ultima_lista, oculta);
}

// The result is 0 whether or not the receiver answers, so the number of boxes is what separates
// the cases: it stays at 1 after the second, failed attempt, while identificados reaches 2.
TEST_F(GpsTransfers, IdentityIsShownOnlyWhenTheReceiverAnswers) {
    EXPECT_EQ(datos.Identifica_GPS(), 0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, "Receiver 3.1\r\n SN:8812\r\nline three\r\nline four");
    EXPECT_EQ(cajas[0].flags, 0u);
    trabajos->identifica = false;
    EXPECT_EQ(datos.Identifica_GPS(), 0);
    EXPECT_EQ(cajas.size(), 1u);
    EXPECT_EQ(reg.identificados, 2);
}

struct MailVisto {
    std::string para, asunto, cuerpo, adjunto;
    int llamadas = 0;
    bool falla = false;
};

// Copies the texts into the MailVisto passed as context, so they can be checked after the call.
// The strings are built straight from the pointers, which therefore must not be null. On failure
// the reason goes back through error, the text the user is then shown.
bool MailPrueba(void* c, const char* para, const char*, const char*, const char* asunto, const char* cuerpo,
                const char* adjunto, DString& error, int) {
    auto* m = static_cast<MailVisto*>(c);
    ++m->llamadas;
    m->para = para;
    m->asunto = asunto;
    m->cuerpo = cuerpo;
    m->adjunto = adjunto;
    if (m->falla) error = "mailer refused";
    return !m->falla;
}

// Three stages share one list of boxes: a sent mail adds none, a failing sender adds its own text,
// and with no sender registered the fixed kErrorSinMail text comes second.
TEST_F(GpsTransfers, MailCarriesTheFileAndAFailureShowsTheSendersText) {
    MailVisto m;
    SetEnviaMail(MailPrueba, &m);
    EXPECT_TRUE(datos.Envia_Por_Mail("/data/tracks/day one.gpx"));
    EXPECT_EQ(m.llamadas, 1);
    EXPECT_EQ(m.para, "");
    EXPECT_EQ(m.asunto, "Orvandal Files");
    EXPECT_EQ(m.cuerpo, "");
    EXPECT_EQ(m.adjunto, "/data/tracks/day one.gpx");
    EXPECT_TRUE(cajas.empty());

    m.falla = true;
    EXPECT_FALSE(datos.Envia_Por_Mail("/data/x.gpx"));
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, "mailer refused");
    EXPECT_EQ(cajas[0].flags, 16u);

    SetEnviaMail(nullptr, nullptr);
    EXPECT_FALSE(datos.Envia_Por_Mail("/data/x.gpx"));
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[1].texto, kErrorSinMail);
}

// Each row gives the fleet's state, the arguments and the expected calls. With type 2 inactive and
// a start wanted, the link is checked first: a good link leads to ActivaFuente, a bad one to
// ParaFuente and no start. Without a start there is no check, and ActivaFuente is still called,
// with inicia false.
TEST_F(GpsTransfers, SwitchingAnActiveSourceAlwaysStopsIt) {
    struct Caso {
        int activa;
        bool inicia, sin_comprobar, enlace_bueno;
        std::vector<int> paradas, activadas, comprobados;
        bool inicia_visto;
    } casos[] = {
        {2, true, false, true, {2}, {}, {}, false}, // active: stopped whatever start says
        {2, false, true, true, {2}, {}, {}, false},
        {-99, true, false, true, {}, {2}, {2}, true},   // link checked, then started
        {-99, true, false, false, {2}, {}, {2}, false}, // failed check stops it
        {-99, true, true, false, {}, {2}, {}, true},    // no check asked
        {-99, false, false, false, {}, {2}, {}, false}, // only the pending choice is cleared
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "active " << c.activa << " start " << c.inicia << " nocheck "
                                        << c.sin_comprobar << " link " << c.enlace_bueno);
        TFlotaFuentes& f = Flota();
        f.activa = c.activa;
        f.paradas.clear();
        f.activadas.clear();
        // Rows share one fleet, and ParaFuente leaves this flag alone, so a value from an earlier
        // start would otherwise show up in a row that only stops.
        f.ultimo_inicia = false;
        reg.comprobados.clear();
        trabajos->enlace_bueno = c.enlace_bueno;
        // The 7 must arrive at the fleet as its options, and the 2 is both the source type and the
        // slot whose link is checked.
        datos.Conmuta_Movil(7, c.inicia, nullptr, c.sin_comprobar, 2);
        EXPECT_EQ(f.paradas, c.paradas);
        EXPECT_EQ(f.activadas, c.activadas);
        EXPECT_EQ(reg.comprobados, c.comprobados);
        EXPECT_EQ(f.ultimo_inicia, c.inicia_visto);
        // ultimo_evento and ultimas_opciones are not reset between rows, so they mean something
        // only when this row reached ActivaFuente.
        if (!c.activadas.empty()) {
            EXPECT_EQ(f.ultimo_evento, datos.EventoGPS());
            EXPECT_EQ(f.ultimas_opciones, 7);
        }
    }
}

// A transfer the user starts while no GPS input is loaded to run it is not silently dropped: the user is
// told, once, before any question about what to send.
TEST_F(GpsTransfers, WithoutTheGpsInputEachTransferTellsTheUser) {
    struct Caso {
        const char* nombre;
        // Returns void because ASSERT_TRUE needs a function without a result; a failure there
        // leaves just the loader, not the test.
        void (*carga)(TDatos_Orvandal& d);
        int (*envia)(TDatos_Orvandal& d);
    } casos[] = {
        {"waypoints",
         [](TDatos_Orvandal& d) {
             auto* lista = new TBalizas;
             lista->Inserta(new TBaliza, -1, false);
             DString error;
             ASSERT_TRUE(d.Anyade_Objeto(lista, error));
         },
         [](TDatos_Orvandal& d) { return d.Envia_Balizas_GPS(); }},
        {"two tracks",
         [](TDatos_Orvandal& d) {
             DString error;
             ASSERT_TRUE(d.Anyade_Objeto(new TTrack, error));
             ASSERT_TRUE(d.Anyade_Objeto(new TTrack, error));
         },
         [](TDatos_Orvandal& d) { return d.Envia_Tracks_GPS(); }},
        {"one route",
         [](TDatos_Orvandal& d) {
             DString error;
             ASSERT_TRUE(d.Anyade_Objeto(new TRuta, error));
         },
         [](TDatos_Orvandal& d) { return d.Envia_Rutas_GPS(); }},
        {"two routes",
         [](TDatos_Orvandal& d) {
             DString error;
             ASSERT_TRUE(d.Anyade_Objeto(new TRuta, error));
             ASSERT_TRUE(d.Anyade_Objeto(new TRuta, error));
         },
         [](TDatos_Orvandal& d) { return d.Envia_Rutas_GPS(); }},
        {"identify", [](TDatos_Orvandal&) {}, [](TDatos_Orvandal& d) { return d.Identifica_GPS(); }},
    };
    test_support::THooksMotorAlSalir restaura;
    // With no creator registered and no SetTrabajosGPS call in the loop, each data set has no jobs
    // object, which the TrabajosGPS check confirms before the send.
    RegistraCreadorTrabajosGPS(nullptr);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TElementoRaiz r;
        TDatosSinVista d(&r);
        d.SetCallbackMessageBox(
            [](void* ctx, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*) {
                static_cast<GpsTransfers*>(ctx)->cajas.push_back({texto, titulo, flags});
                // Answers yes, so a question asked before the notice would not stop the command
                // and would show up as an extra box. The two-track and two-route rows rely on
                // this, as they would normally ask first.
                return 6;
            },
            this);
        cajas.clear();
        c.carga(d);
        EXPECT_EQ(d.TrabajosGPS(), nullptr);
        EXPECT_EQ(c.envia(d), 0);
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(cajas[0].texto, kErrorSinTrabajosGPS);
        EXPECT_EQ(cajas[0].flags, 16u);
    }
}

} // namespace
