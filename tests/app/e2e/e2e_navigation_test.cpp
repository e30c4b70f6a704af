// The navigation demonstration end to end (./run.sh --navigate): the program started with a navigate-to
// address as its command line (6 Avenue des Papalins) on the demonstration home with the navigation workspace
// (data/demo/navigation.cjt), and the navigation drive (data/demo/monaco_navigation.nmea, made by
// tools/demo/make_navigation.sh from the router's road route) sent as the receiver, epoch by epoch on the
// test's clock (each fix taken by the program before the next goes). The car waits at the start: the place
// was named before any position, so the first fixes bring the road route. Then it drives, takes a wrong turn
// half-way, turns round, comes back onto its route and stands at the house. Checked on the way: the first
// instruction is asked for while the car heads for that manoeuvre within its announcement distances, the map's
// status line reads the recalculation's notice once the car has left the route and a new route is taken over,
// and at the end the car heads for the route's last point, the arrival, a few metres ahead; the words of the
// first instruction reach the audio output (SDL's disk driver writes them to a file) in the list's order.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/elements/map_scale.h"
#include "e2e_program.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/spoken_instructions.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "viewer/device_viewer.h"

namespace {

using e2e::Programa;

// The destination: the house of the address (its OpenStreetMap node), as run.sh --navigate names it.
constexpr double kLonCasa = 7.4171877;
constexpr double kLatCasa = 43.7292829;
constexpr const char* kDireccion =
    "sarvik://navigateto/?lat=43.7292829&lon=7.4171877&description=6%20Avenue%20des%20Papalins";
// The road route ends where the house meets its street, some 40 m from the house's node.
constexpr double kCercaDeLaCasa = 100.0;
// The status line's text while the road route is calculated again.
constexpr const char* kRecalculando = "Recalculating the route...";
// Epochs are sent no faster than this, so that the program's off-route time (wall clock) grows as it drives.
constexpr int kPausaEpocaMs = 150;
constexpr int kFixTomadoMs = 20000;
// The longest wait for the first road route before the car leaves the start.
constexpr int kRutaMs = 90000;
// The farthest announcement distance, metres, and the margin of a fix's step.
constexpr double kAvisoMasLejano = 800.0 + 30.0;

TControlFlota* Flota(TSarvikApp& app) {
    TDatos_Orvandal* d = app.engineInterface.Datos();
    return d != nullptr ? dynamic_cast<TControlFlota*>(&d->Flota()) : nullptr;
}

TDatosMovilMovingMap* Movil(TSarvikApp& app) {
    TControlFlota* f = Flota(app);
    return f != nullptr ? f->MovilActual(false) : nullptr;
}

TRuta* RutaSeguida(TSarvikApp& app) {
    TDatosMovilMovingMap* m = Movil(app);
    auto* e = m != nullptr ? static_cast<TElementoGPS*>(m->objetivo) : nullptr;
    return e != nullptr && e->Tipo_Obj() == OBJ_RUTA ? static_cast<TRuta*>(e) : nullptr;
}

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The status line of the map page (the map scale's slider holds it); null when the page has none.
TUserControlMapStatus* LineaEstado(TPDAUIEngineElement* e) {
    if (e == nullptr) return nullptr;
    if (auto* s = dynamic_cast<TUserControlMapStatus*>(e)) return s;
    if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < b->GetChildCount(); ++i)
            if (TUserControlMapStatus* s = LineaEstado(b->ChildAt(i))) return s;
    return nullptr;
}

// The sound lists the program log shows from byte desde on (the sound thread logs each list it is given):
// the words of each, in order.
std::vector<std::vector<std::string>> ListasDelLog(const std::string& log, size_t desde) {
    std::vector<std::vector<std::string>> listas;
    const std::string abre = "*** Ejecuta_WAVs (salen al reves):", palabra = ">>>>>>> ";
    for (size_t p = log.find(abre, desde); p != std::string::npos; p = log.find(abre, p + 1)) {
        std::vector<std::string> lista;
        const size_t fin = log.find("}}}}", p);
        for (size_t w = log.find(palabra, p); w != std::string::npos && w < fin; w = log.find(palabra, w + 1)) {
            size_t e = log.find('\n', w);
            std::string nombre = log.substr(w + palabra.size(), e - w - palabra.size());
            while (!nombre.empty() && (nombre.back() == '\r' || nombre.back() == ' '))
                nombre.pop_back();
            if (nombre.size() > 4 && nombre.compare(nombre.size() - 4, 4, ".wav") == 0)
                nombre.resize(nombre.size() - 4);
            lista.push_back(nombre);
        }
        if (fin == std::string::npos) break;
        listas.push_back(lista);
    }
    return listas;
}

// What the test saw after a fix was taken.
struct Paso {
    size_t epoca = 0;
    TPuntoCoord lugar;
    int siguiente = -1;          // the route point headed for; -1 without a route
    double distancia = -1.0;     // to it, metres
    int fuera = 0;               // the off-route count
    const TRuta* ruta = nullptr; // the route followed
};

TEST(E2eNavigation, TheNavigationDriveIsGuidedRecalculatedAfterItsWrongTurnAndArrives) {
    const std::string demo = std::string(ORVAN_DATA_DIR) + "/demo";
    e2e::CasaDemo casa;
    // The navigation workspace; the user profile as run.sh --navigate seeds it (automatic road routing on),
    // at full volume: the sound output writes the voice's samples unscaled.
    test_support::Spit(casa.inst.datos + "/start.cjt", test_support::Slurp(demo + "/navigation.cjt"));
    test_support::Spit(casa.inst.datos + "/gps01.ini",
                       "[TiempoReal]\r\nAutoRouting=1\r\n[Vistas]\r\nVolumen=100\r\nVolumen_Voces=100\r\n");
    const std::string audio = casa.inst.carpeta.Path("audio.raw");
    app_test::EnHijo([&] {
        const std::vector<e2e::Epoca> log = e2e::LeeEpocas(demo + "/monaco_navigation.nmea");
        const size_t epocas = log.size();
        e2e::Receptor gps(casa.Receptor(), log);
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.lineaComandos = kDireccion;
        programa.audioDisco = audio;
        programa.Corre([&](Programa& p) {
            ASSERT_TRUE(p.EsperaArranque()) << p.estadoArranque;
            const TPuntoCoord casa_ = Punto(kLonCasa, kLatCasa);

            // Sends the next epoch, waits until the program has taken its fix and then runs mira (when given)
            // in the same call on the UI thread.
            auto EnviaYToma = [&](const std::function<void(TSarvikApp&)>& mira = nullptr) -> bool {
                const auto t0 = std::chrono::steady_clock::now();
                if (!gps.Envia(1)) return false;
                const e2e::Epoca e = gps.Ultima();
                const TPuntoCoord donde = Punto(e.lon, e.lat);
                if (!p.EsperaUI(
                        [&](TSarvikApp& app) {
                            TControlFlota* f = Flota(app);
                            if (f == nullptr || !f->HayMovilConPosicion()) return false;
                            TPuntoCoord q;
                            f->PosicionMovilActual(q);
                            if (e.fix && q.Distancia(donde, 1) >= 2.0) return false;
                            if (mira) mira(app);
                            return true;
                        },
                        kFixTomadoMs))
                    return false;
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(kPausaEpocaMs));
                return true;
            };

            // The car waits at the start: its first fixes bring the road route to the named place.
            bool ruta = false;
            size_t esperando = 0;
            const e2e::Epoca primera = *gps.Fix(1);
            auto TieneRuta = [&](TSarvikApp& app) {
                TRuta* r = RutaSeguida(app);
                TDatosMovilMovingMap* m = Movil(app);
                return r != nullptr && r->Get_Tramos_OnRoad() != nullptr && m->distancia_final > 0.0f &&
                       r->NumPuntos() > 10;
            };
            while (!ruta) {
                // The standing start is the route's time on a quiet machine; a loaded one may need longer:
                // the car leaves only once the route came, or after kRutaMs.
                if (gps.Enviadas() < epocas &&
                    (log[gps.Enviadas()].lon != primera.lon || log[gps.Enviadas()].lat != primera.lat))
                    p.EsperaUI([&](TSarvikApp& app) { return TieneRuta(app); }, kRutaMs);
                ASSERT_TRUE(EnviaYToma()) << "fix " << gps.Enviadas() << " was not taken\n" << casa.Log();
                ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) { ruta = TieneRuta(app); }));
                const e2e::Epoca& e = gps.Ultima();
                ASSERT_TRUE(ruta || (e.lon == primera.lon && e.lat == primera.lat))
                    << "the car left the start before the road route came\n"
                    << casa.Log();
                ++esperando;
            }
            std::printf("road route after %zu fixes at the start\n", esperando);
            // The rest of the wait at the start goes at once, as the replayer's start signal cuts it short.
            while (gps.Enviadas() < epocas && log[gps.Enviadas()].lon == primera.lon &&
                   log[gps.Enviadas()].lat == primera.lat)
                ASSERT_TRUE(gps.Envia(1));
            EXPECT_NE(casa.Log().find("straight to the destination, no position"), std::string::npos)
                << "the place was named before any position";
            int primera_maniobra = -1;
            std::string palabra_primera;
            int activaciones_antes = 0;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TRuta* r = RutaSeguida(app);
                ASSERT_NE(r, nullptr);
                EXPECT_STREQ(r->Nombre().c_str(), TVecRutas::kRutaNavegacion);
                EXPECT_LT(r->At(r->NumPuntos() - 1)->punto.Distancia(casa_, 1), kCercaDeLaCasa);
                // The first manoeuvre that has a voice: the first instruction the driver hears.
                for (int i = 1; i < r->NumPuntos() - 1 && primera_maniobra < 0; ++i) {
                    TStringNomFitx f;
                    if (SonidoManiobra(r->At(i)->codigo_icono, f)) {
                        primera_maniobra = i;
                        palabra_primera = f.nom_fitx_sinext().c_str();
                    }
                }
            }));
            ASSERT_GT(primera_maniobra, 0) << "the route's first legs carry no manoeuvre with a voice";
            std::printf("first manoeuvre: point %d, \"%s\"\n", primera_maniobra, palabra_primera.c_str());
            for (size_t q = casa.Log().find("Activando ruta recalculada"); q != std::string::npos;
                 q = casa.Log().find("Activando ruta recalculada", q + 1))
                ++activaciones_antes;
            // The voice pack of the language is in place before the car goes.
            TStringNomFitx primera_wav;
            RutaSonidoVoz(palabra_primera.c_str(), primera_wav);
            ASSERT_TRUE(app_test::Espera([&] { return fs::exists(primera_wav.c_str()); }, 60000))
                << "no voice pack: " << primera_wav.c_str();

            // The drive: what the car heads for at each fix, the sound lists asked for, the status line.
            const size_t log_desde = casa.Log().size();
            const TRuta* original = nullptr;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) { original = RutaSeguida(app); }));
            std::vector<Paso> pasos;
            std::vector<std::pair<size_t, std::vector<std::string>>> listas; // fix index, words
            bool recalculando = false, en_la_linea = false, fuera_antes_del_aviso = false;
            while (gps.Enviadas() < epocas) {
                Paso paso;
                paso.epoca = gps.Enviadas();
                std::string progreso, linea;
                auto Mira = [&](TSarvikApp& app) {
                    TControlFlota* f = Flota(app);
                    f->PosicionMovilActual(paso.lugar);
                    TDatosMovilMovingMap* m = Movil(app);
                    paso.ruta = RutaSeguida(app);
                    paso.fuera = m->fuera_ruta;
                    if (paso.ruta != nullptr) {
                        paso.siguiente = int(std::floor(m->parametro_posicion)) + 1;
                        paso.distancia = m->distancia_siguiente;
                    }
                    TValCampo v;
                    progreso = app.ReadGlobalField(CAMPO_PROGRESO_CARGA, v) ? v.texto.c_str() : "";
                    // The map's status line as its next paint fills it.
                    TUserControlMapStatus* estado = LineaEstado(app.mapPage);
                    linea.clear();
                    if (estado != nullptr && estado->Update() && estado->lblValue != nullptr)
                        linea = estado->lblValue->label.c_str();
                };
                ASSERT_TRUE(EnviaYToma(Mira)) << "fix " << gps.Enviadas() << " was not taken\n" << casa.Log();
                paso.epoca = gps.Enviadas();
                // Off the route the road route is calculated again: the notice lasts while the routing
                // thread searches, and is looked at closely until it has been seen.
                for (int k = 0; k < 30 && paso.fuera != 0 && !recalculando && progreso != kRecalculando; ++k) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ASSERT_TRUE(p.EnUI(Mira));
                }
                if (progreso == kRecalculando && paso.ruta == original) {
                    recalculando = true;
                    fuera_antes_del_aviso = fuera_antes_del_aviso || paso.fuera != 0;
                    en_la_linea = en_la_linea || linea == kRecalculando;
                }
                const std::vector<std::vector<std::string>> dichas = ListasDelLog(casa.Log(), log_desde);
                for (size_t k = listas.size(); k < dichas.size(); ++k)
                    listas.emplace_back(pasos.size(), dichas[k]);
                pasos.push_back(paso);
                // Standing at the house for a few fixes: the drive is done.
                if (paso.lugar.Distancia(casa_, 1) < kCercaDeLaCasa && pasos.size() > 5 &&
                    pasos[pasos.size() - 5].lugar.Distancia(paso.lugar, 1) < 0.5)
                    break;
            }
            ASSERT_GT(pasos.size(), 100u) << "the drive was not sent (" << gps.Enviadas() << " epochs)";
            for (const auto& [i, l] : listas) {
                std::string t;
                for (const std::string& w : l)
                    t += " " + w;
                std::printf("fix %zu, %.0f m before point %d:%s\n", pasos[i].epoca, pasos[i].distancia,
                            pasos[i].siguiente, t.c_str());
            }

            // The first instruction: asked for while the car heads for that manoeuvre of the first route,
            // within its announcement distances.
            auto con = [](const std::vector<std::string>& l, const std::string& w) {
                return std::find(l.begin(), l.end(), w) != l.end();
            };
            auto primera_lista = std::find_if(listas.begin(), listas.end(),
                                              [&](const auto& par) { return con(par.second, palabra_primera); });
            ASSERT_NE(primera_lista, listas.end()) << "\"" << palabra_primera << "\" was never said";
            const Paso& dicho = pasos[primera_lista->first];
            EXPECT_EQ(dicho.ruta, original);
            EXPECT_EQ(dicho.siguiente, primera_maniobra) << "said while heading for another point";
            EXPECT_GE(dicho.distancia, 0.0);
            EXPECT_LE(dicho.distancia, kAvisoMasLejano);

            // The wrong turn: the car left the route, the status line read the notice while the route was
            // calculated again, and the new route was taken over.
            EXPECT_TRUE(recalculando) << "no recalculation notice during the drive";
            EXPECT_TRUE(fuera_antes_del_aviso) << "the notice came while the car was on its route";
            EXPECT_TRUE(en_la_linea) << "the status line did not read \"" << kRecalculando << "\"";
            int activaciones = 0;
            for (size_t q = casa.Log().find("Activando ruta recalculada"); q != std::string::npos;
                 q = casa.Log().find("Activando ruta recalculada", q + 1))
                ++activaciones;
            EXPECT_GT(activaciones, activaciones_antes) << "no recalculated route was taken over";

            // The arrival: the car stands at the route's end, its last point (the house, code 402) a few
            // metres ahead at most, as the next-manoeuvre gadget shows it.
            const Paso& fin = pasos.back();
            EXPECT_LT(fin.lugar.Distancia(casa_, 1), 20.0);
            int codigo_fin = -1, puntos_fin = -1;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TRuta* r = RutaSeguida(app);
                if (r == nullptr || r != fin.ruta) return;
                puntos_fin = r->NumPuntos();
                if (fin.siguiente >= 0 && fin.siguiente < puntos_fin) codigo_fin = r->At(fin.siguiente)->codigo_icono;
            }));
            EXPECT_EQ(fin.siguiente, puntos_fin - 1) << "the car does not head for the route's end";
            EXPECT_EQ(codigo_fin, 402) << "the route's end is not the arrival";
            EXPECT_LE(fin.distancia, 10.0);

            // Heard: the first instruction's words reach the audio output in the list's order.
            std::vector<uint8_t> m_tras, m_primera;
            TStringNomFitx tras;
            RutaSonidoVoz("after", tras);
            ASSERT_TRUE(e2e::MuestrasDeSalida(primera_wav.c_str(), m_primera)) << primera_wav.c_str();
            ASSERT_TRUE(e2e::MuestrasDeSalida(tras.c_str(), m_tras)) << tras.c_str();
            size_t en_tras = std::string::npos, en_primera = std::string::npos;
            EXPECT_TRUE(app_test::Espera(
                [&] {
                    const std::string oido = test_support::Slurp(audio);
                    en_tras = e2e::DondeSeOyo(oido, m_tras);
                    en_primera = e2e::DondeSeOyo(oido, m_primera);
                    return en_tras != std::string::npos && en_primera != std::string::npos;
                },
                30000))
                << "not heard: " << (en_tras == std::string::npos ? "after" : palabra_primera);
            EXPECT_LT(en_tras, en_primera) << "\"" << palabra_primera << "\" was heard before \"after\"";
        });
    });
}

} // namespace
