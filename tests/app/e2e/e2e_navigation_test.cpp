// The navigation demonstration end to end (./run.sh --navigate): the program started with a navigate-to
// address as its command line (6 Avenue des Papalins) on the demonstration home with the navigation workspace
// (data/demo/navigation.cjt), and the navigation drive (data/demo/monaco_navigation.nmea, made by
// tools/demo/make_navigation.sh from the router's road route) sent as the receiver, epoch by epoch on the
// test's clock (each fix taken by the program before the next goes). The car waits at the start: the place
// was named before any position, so the first fixes bring the road route. Then it drives, takes a wrong turn
// half-way, turns round, comes back onto its route and stands at the house. Checked on the way: the first
// instruction is asked for while the car heads for that manoeuvre within its announcement distances, the map's
// status line reads the recalculation's notice once the car has left the route and a new route is taken over,
// and at the route's end the arrival is said at once and the navigation ends; the words of the first
// instruction and, after the last instruction, the arrival reach the audio output (SDL's disk driver writes
// them to a file). A golden frame per state, each looked at: heading for the first manoeuvre
// (navigation_before_turn: its arrow, the distance to it, the distance and time to go and the arrival time),
// at it (navigation_at_turn), recalculating (navigation_recalculating_<code of the manoeuvre headed for>: the
// router is held while the car is off its route, so that the search and its notice wait for the frame; the
// guidance is read on all the while, the pages never waiting for a search; which manoeuvre a car off its
// route heads for depends on the timing, so the gadget is judged to show its picture and the box is compared
// with that manoeuvre's golden where there is one) and arrived (navigation_arrived); the
// arrival time (when shown) and the clock are blanked in each, as the program's clock runs on while the test
// waits. The three states of a moving car compare the next manoeuvre's box alone (the map under the row zooms
// with the speed, the distances move on between fixes: they are checked as texts, the time to go against the
// navigation's seconds, the distance as fitting its box). Arrived is the whole frame: the car stands at the
// house while the drive's last standing fixes keep coming (the receiver talking, the speed zoom at its standing
// scale), its map course-up within the turn's tolerance (then set to the course itself, as where in that
// tolerance the turn stops is the machine's speed), and the frame is taken once three fixes in a row leave it
// the same. On the way the speed box is checked to show the speed while the fixes come.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/elements/auto_fit_label.h"
#include "app/elements/guidance_gadgets.h"
#include "app/elements/map_scale.h"
#include "app/navpages/page_map.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/text/font_manager.h"
#include "e2e_program.h"
#include "graphics/vector_math.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "maps/map_set.h"
#include "routing/network/map_set_routing.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/spoken_instructions.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "base/threads.h"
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
// Standing epochs added after the drive's own, repeating its last one a second apart.
constexpr int kReposoExtra = 60;
// How far (radians) the followed map's heading may stay from the course once it stops turning.
constexpr float kToleranciaGiro = 0.02f + 1e-4f;
// Headings closer than this (radians) count as the same: the view keeps a heading it is given normalised.
constexpr float kRumboIgual = 1e-5f;
// The longest wait for the first road route before the car leaves the start.
constexpr int kRutaMs = 90000;
// The farthest announcement distance, metres, and the margin of a fix's step.
constexpr double kAvisoMasLejano = 800.0 + 30.0;
// The frames of the drive's states: heading for the first manoeuvre from this far (metres, up to the second
// figure), and at it (closer than this).
constexpr double kAntesDelGiro = 120.0;
constexpr double kAntesDelGiroHasta = 400.0;
constexpr double kEnElGiro = 40.0;
// The longest wait for the page to show what a state wants.
constexpr int kEstadoMs = 20000;
// The distance to the next manoeuvre keeps at least this far (pixels) from either side of its box.
constexpr int kMargenDistancia = 3;
// Road speeds (m/s) between which the time to go of a distance to go is believable: a time in other units
// (minutes, hours) or from other speeds falls outside.
constexpr double kVelocidadRutaMinima = 3.0;
constexpr double kVelocidadRutaMaxima = 40.0;

using e2e::Flota;
using e2e::Movil;
using e2e::RutaSeguida;
namespace fs = std::filesystem;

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

using e2e::PorId;
using e2e::Textos;

// The element of that id when it and every box it lies in are shown; else nothing.
TPDAUIEngineElement* PorIdVisible(TPDAUIEngineElement* e, const char* id) {
    if (e == nullptr || !e->visible) return nullptr;
    if (std::strcmp(e->id.c_str(), id) == 0) return e;
    if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < b->GetChildCount(); ++i)
            if (TPDAUIEngineElement* h = PorIdVisible(b->ChildAt(i), id)) return h;
    return nullptr;
}

// The map's status line is on the screen: the scale bar's control shown (whether the tool bars are or not)
// and slid to its status card.
bool LineaEstadoEnPantalla(TPDAUIEngineElement* pagina) {
    auto* control = dynamic_cast<TUserControlMapScaleOrStatus*>(PorIdVisible(pagina, "usercontrolMapScaleOrStatus"));
    if (control == nullptr || control->IsShowingScale()) return false;
    const TRectIG r = control->GetScreenRect();
    return r.Width() > 0 && r.Height() > 0;
}

// The metres a distance text reads ("250 m", "1.2 km"); -1 without a number.
double Metros(const std::string& t) {
    const size_t i = t.find_first_of("0123456789");
    if (i == std::string::npos) return -1.0;
    size_t fin = i;
    while (fin < t.size() && (std::isdigit(static_cast<unsigned char>(t[fin])) || t[fin] == '.' || t[fin] == ','))
        ++fin;
    std::string numero = t.substr(i, fin - i);
    std::replace(numero.begin(), numero.end(), ',', '.');
    const double v = std::atof(numero.c_str());
    while (fin < t.size() && t[fin] == ' ')
        ++fin;
    return t.compare(fin, 2, "km") == 0 ? v * 1000.0 : v;
}

// What the driver reads over the map while navigating: the next-manoeuvre gadget (whether it paints the
// picture of the manoeuvre headed for), the distance box beside it and the row of what is left (distance,
// time and arrival time), with the navigation's own values to hold them against. UI thread.
struct Guia {
    bool gadget = false;     // the next-manoeuvre gadget is shown
    bool fila = false;       // the row of the distances beside it is shown
    int codigo = -1;         // the manoeuvre code of the route point headed for
    bool flecha = false;     // the gadget paints that manoeuvre's picture
    std::string distancia;   // the distance box's text
    double siguiente = -1.0; // the navigation's distance to the next point, metres
    std::string restante;    // the row of what is left: the distance to go ...
    std::string tiempo;      // ... the time to go
    std::string llegada;     // ... and the arrival time
    double final = -1.0;     // the navigation's distance to go, metres
    TRectIG rect_llegada;    // where the arrival time stands on the screen
    TRectIG rect_reloj;      // and the clock
    TRectIG rect_barra;      // the next manoeuvre's box
    double segundos = -1.0;  // the navigation's time to go, seconds
    // The distance as painted: the text its label was last fitted for, that text's width at the fitted font,
    // the label's width and the distance box's width, pixels.
    std::string pintada;
    int ancho_texto = 0, ancho_etiqueta = 0, ancho_caja = 0;
    // The painted distance fits its label and keeps clear of its box's sides.
    bool DistanciaCabe() const {
        return ancho_texto <= ancho_etiqueta + 1 && ancho_texto + 2 * kMargenDistancia <= ancho_caja;
    }
    // The time to go reads the navigation's seconds as hours and minutes (the part of a minute left out), and
    // those seconds come from believable road speeds.
    bool TiempoCuadra() const {
        int h = -1, m = -1;
        if (std::sscanf(tiempo.c_str(), "%d:%d", &h, &m) != 2 || !(segundos > 0.0) || !(final > 0.0)) return false;
        return h * 60 + m == int(segundos) / 60 && segundos >= final / kVelocidadRutaMaxima &&
               segundos <= final / kVelocidadRutaMinima;
    }
    std::string Describe() const {
        return "gadget " + std::to_string(int(gadget)) + ", row " + std::to_string(int(fila)) + ", code " +
               std::to_string(codigo) + ", picture " + std::to_string(int(flecha)) + ", distance \"" + distancia +
               "\" (" + std::to_string(siguiente) + " m), to go \"" + restante + "\" (" + std::to_string(final) +
               " m), \"" + tiempo + "\" (" + std::to_string(segundos) + " s), \"" + llegada + "\", painted \"" +
               pintada + "\" " + std::to_string(ancho_texto) + " px in a label of " + std::to_string(ancho_etiqueta) +
               " and a box of " + std::to_string(ancho_caja);
    }
};

Guia LeeGuia(TSarvikApp& app) {
    Guia g;
    auto* mapa = dynamic_cast<TPageMap*>(app.mapPage);
    TDatosMovilMovingMap* m = Movil(app);
    if (mapa == nullptr || m == nullptr) return g;
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(mapa->boxNextManuobre);
    auto* gadget =
        caja != nullptr && caja->GetChildCount() == 1 ? dynamic_cast<TGadgetNextManuobre*>(caja->ChildAt(0)) : nullptr;
    g.gadget = gadget != nullptr && caja->visible && mapa->boxNextManuobreContainer != nullptr &&
               mapa->boxNextManuobreContainer->visible;
    g.siguiente = m->distancia_siguiente;
    g.final = m->distancia_final;
    g.segundos = m->tiempo_final;
    TRuta* r = RutaSeguida(app);
    const int k = int(std::floor(m->parametro_posicion)) + 1;
    if (r != nullptr && k >= 0 && k < r->NumPuntos()) {
        g.codigo = r->At(k)->codigo_icono;
        TStringNomFitx simbolo;
        TValCampo v;
        g.flecha = gadget != nullptr && SimboloManiobra(g.codigo, simbolo) &&
                   app.ReadGlobalField(CAMPO_IMAGEN_BALIZA, v) && v.bitmap != nullptr &&
                   gadget->imageBitmap == v.bitmap && std::strcmp(v.texto.c_str(), simbolo.c_str()) == 0;
    }
    g.fila = mapa->boxNavigationNextDistance != nullptr && mapa->boxNavigationNextDistance->visible;
    g.distancia = Textos(mapa->boxNavigationNextDistanceGadget);
    // The distance gadget's value label, as its last paint fitted it.
    auto* caja_distancia = dynamic_cast<TPDAUIEngineElementBox*>(mapa->boxNavigationNextDistanceGadget);
    auto* item = caja_distancia != nullptr && caja_distancia->GetChildCount() == 1
                     ? dynamic_cast<TPDAUIEngineElementBox*>(caja_distancia->ChildAt(0))
                     : nullptr;
    auto* etiqueta = item != nullptr && item->GetChildCount() > 0
                         ? dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(item->ChildAt(0))
                         : nullptr;
    if (etiqueta != nullptr && app.engine != nullptr && !etiqueta->lastFittedText.IsEmpty()) {
        g.pintada = etiqueta->lastFittedText.c_str();
        g.ancho_texto = app.engine->MeasureText(etiqueta->font, etiqueta->lastFittedText, 9999, kTextSingleLine).cx;
        g.ancho_etiqueta = etiqueta->GetScreenRect().Width();
        g.ancho_caja = caja_distancia->GetScreenRect().Width();
    }
    g.restante = Textos(PorId(app.mapPage, "usercontrolNavigationToGo301"));
    g.tiempo = Textos(PorId(app.mapPage, "usercontrolNavigationToGo303"));
    TPDAUIEngineElement* llegada = PorId(app.mapPage, "usercontrolNavigationToGo305");
    g.llegada = Textos(llegada);
    if (llegada != nullptr) g.rect_llegada = llegada->GetScreenRect();
    if (mapa->boxNextManuobreContainer != nullptr) g.rect_barra = mapa->boxNextManuobreContainer->GetScreenRect();
    if (TPDAUIEngineElement* reloj = PorId(app.mapPage, "lblTime"); reloj != nullptr && reloj->visible)
        g.rect_reloj = reloj->GetScreenRect();
    return g;
}

// A text with a figure in it.
bool ConCifras(const std::string& t) {
    return t.find_first_of("0123456789") != std::string::npos;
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
    int puntos = 0;              // its points
    int codigo = -1;             // the manoeuvre of the point headed for
    TPuntoCoord fin_ruta;        // its last point
    int codigo_fin = -1;         // and that point's manoeuvre
    float velocidad = 0.0f;      // the car's speed, m/s
    std::string caja_velocidad;  // the speed box's texts as last painted
    Guia guia;                   // what the driver read over the map
};

// The last place in the audio output where the samples were heard; npos when nowhere.
size_t UltimaVezOido(const std::string& oido, const std::vector<uint8_t>& muestras) {
    size_t ultima = std::string::npos;
    for (size_t desde = 0; desde < oido.size();) {
        const size_t q = e2e::DondeSeOyo(oido.substr(desde), muestras);
        if (q == std::string::npos) break;
        ultima = desde + q;
        desde = ultima + 1;
    }
    return ultima;
}

// The instruction word of a sound list: its first word that is no distance, no "after" and no "then".
std::string Instruccion(const std::vector<std::string>& lista) {
    for (const std::string& w : lista)
        if (w != "after" && w != "meters" && w != "then" && w != "1Km" && w != "3Km" &&
            w.find_first_not_of("0123456789") != std::string::npos)
            return w;
    return std::string();
}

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
        std::vector<e2e::Epoca> log = e2e::LeeEpocas(demo + "/monaco_navigation.nmea");
        // The car stands on at the house as long as the arrived view needs to settle: the drive's own standing
        // fixes at the end are fewer than a loaded machine's zoom to the standing scale may take.
        for (int s = 1; s <= kReposoExtra && !log.empty(); ++s)
            log.push_back(e2e::EpocaDespues(log.back(), 1));
        const size_t epocas = log.size();
        e2e::Receptor gps(casa.Receptor(), log);
        ASSERT_TRUE(gps.Ok());
        Programa programa(casa);
        programa.lineaComandos = kDireccion;
        programa.audioDisco = audio;
        programa.Corre([&](Programa& p) {
            // The named place is navigated to during the start: its preview and what follows it are answered.
            ASSERT_TRUE(e2e::AceptaInicioNavegacion(p, e2e::kArranqueMs)) << "the navigation start was not answered\n"
                                                                          << casa.Log();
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
            int primera_maniobra = -1, codigo_primera = -1;
            std::string palabra_primera;
            int activaciones_antes = 0;
            ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                TRuta* r = RutaSeguida(app);
                ASSERT_NE(r, nullptr);
                EXPECT_STREQ(r->Nombre().c_str(), TVecRutas::kRutaNavegacion);
                EXPECT_LT(r->At(r->NumPuntos() - 1)->punto.Distancia(casa_, 1), kCercaDeLaCasa);
            }));
            // The first manoeuvre that has a voice: the first instruction the driver hears. A point gets its
            // manoeuvre once its leaving leg is detailed, which the fixes at the start (still being taken)
            // bring about: it is waited for among the detailed legs.
            p.EsperaUI(
                [&](TSarvikApp& app) {
                    TRuta* r = RutaSeguida(app);
                    const TTramosOnRoad* tramos = r != nullptr ? r->Get_Tramos_OnRoad() : nullptr;
                    if (tramos == nullptr) return false;
                    const int hasta = std::min(tramos->detallados, r->NumPuntos() - 1);
                    for (int i = 1; i < hasta && primera_maniobra < 0; ++i) {
                        TStringNomFitx f;
                        if (SonidoManiobra(r->At(i)->codigo_icono, f)) {
                            primera_maniobra = i;
                            codigo_primera = r->At(i)->codigo_icono;
                            palabra_primera = f.nom_fitx_sinext().c_str();
                        }
                    }
                    return primera_maniobra > 0;
                },
                kRutaMs);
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

            // A state of the drive: what the driver reads as esperado wants it (waited for: the page shows a
            // fix's values at its next refresh), then the settled frame against its golden, with the arrival
            // time (when shown) and the clock blanked (the program's clock goes on while the test waits).
            // The golden is named by dorada from what the page showed ("": none to compare with).
            auto Estado = [&](const char* nombre, bool solo_barra,
                              const std::function<bool(TSarvikApp&, const Guia&)>& esperado,
                              const std::function<std::string(const Guia&)>& dorada = nullptr) {
                Guia g;
                const bool visto =
                    p.EsperaUI([&](TSarvikApp& app) { return esperado(app, g = LeeGuia(app)); }, kEstadoMs);
                EXPECT_TRUE(visto) << nombre << ": " << g.Describe();
                // The map view at rest (no flight, zoom or turn running), as the frame's map depends on it.
                EXPECT_TRUE(p.EsperaUI(
                    [](TSarvikApp& app) {
                        TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                        return v != nullptr && !v->Modo_CPU100();
                    },
                    kEstadoMs))
                    << nombre << ": the map view did not come to rest";
                e2e::Captura c;
                ASSERT_TRUE(p.FrameEstable(c)) << nombre << ": the frame did not settle";
                for (const TRectIG* t : {g.fila ? &g.rect_llegada : nullptr, &g.rect_reloj})
                    for (int y = t ? std::max(0, int(t->top)) : 0; t && y < std::min(c.h, int(t->bottom)); ++y)
                        for (int x = std::max(0, int(t->left)); x < std::min(c.w, int(t->right)); ++x)
                            c.px[size_t(y) * size_t(c.w) + size_t(x)] = 0;
                if (solo_barra) {
                    // Under a moving car the map zooms with the speed and the distances move on between fixes
                    // (they are checked as texts above): the next manoeuvre's box alone is compared.
                    const TRectIG& b = g.rect_barra;
                    c = e2e::Recorte(c, int(b.left), int(b.top), int(b.right), int(b.bottom));
                    ASSERT_TRUE(c.w > 0 && c.h > 0) << nombre << ": no next manoeuvre's box";
                }
                const std::string archivo = dorada ? dorada(g) : std::string(nombre);
                if (!archivo.empty()) e2e::CompruebaDorada(archivo, c);
            };
            // Heading for the first manoeuvre: its picture in the gadget, the distance to it in the box beside
            // it (as the navigation counts it) and what is left of the drive in the row after them.
            auto Guiado = [&](const Guia& g) {
                const double leido = Metros(g.distancia), resto = Metros(g.restante);
                return g.gadget && g.fila && g.flecha && g.codigo == codigo_primera && g.siguiente >= 0.0 &&
                       std::fabs(leido - g.siguiente) <= std::max(15.0, 0.1 * g.siguiente) &&
                       std::fabs(resto - g.final) <= std::max(60.0, 0.05 * g.final) && g.TiempoCuadra() &&
                       ConCifras(g.llegada) && g.DistanciaCabe();
            };
            bool antes_del_giro = false, en_el_giro = false, recalculo_visto = false;
            // While the car is off its route the router is held, so that the search for the new route (and its
            // notice) waits for the frame of that state.
            TCriticalSectionZVK* cierre_router = nullptr;
            std::unique_ptr<TCriticalSectionZVKEntra> router_tomado;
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
                    if (TRuta* r = RutaSeguida(app)) {
                        paso.siguiente = int(std::floor(m->parametro_posicion)) + 1;
                        paso.distancia = m->distancia_siguiente;
                        paso.puntos = r->NumPuntos();
                        if (paso.puntos > 0) {
                            paso.fin_ruta = r->At(paso.puntos - 1)->punto;
                            paso.codigo_fin = r->At(paso.puntos - 1)->codigo_icono;
                        }
                        if (paso.siguiente >= 0 && paso.siguiente < paso.puntos)
                            paso.codigo = r->At(paso.siguiente)->codigo_icono;
                    }
                    paso.velocidad = m->velocidad;
                    paso.caja_velocidad = Textos(PorId(app.mapPage, "boxVelocity"));
                    // Also while the router is held: the pages never wait for a road search.
                    paso.guia = LeeGuia(app);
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
                if (!antes_del_giro && paso.ruta == original && paso.siguiente == primera_maniobra &&
                    paso.distancia > kAntesDelGiro && paso.distancia < kAntesDelGiroHasta) {
                    antes_del_giro = true;
                    ASSERT_NO_FATAL_FAILURE(Estado("navigation_before_turn", true, [&](TSarvikApp&, const Guia& g) {
                        return Guiado(g) && Metros(g.distancia) > kAntesDelGiro - 20.0;
                    }));
                }
                if (!en_el_giro && paso.ruta == original && paso.siguiente == primera_maniobra &&
                    paso.distancia >= 0.0 && paso.distancia < kEnElGiro) {
                    en_el_giro = true;
                    ASSERT_NO_FATAL_FAILURE(Estado("navigation_at_turn", true, [&](TSarvikApp&, const Guia& g) {
                        return Guiado(g) && Metros(g.distancia) < kEnElGiro + 20.0;
                    }));
                }
                // Back on the route before any search: the router goes free again (the road ahead is detailed
                // only while no search holds it).
                if (router_tomado && paso.fuera == 0 && progreso != kRecalculando) router_tomado.reset();
                if (paso.fuera != 0 && paso.ruta == original && !recalculo_visto && !router_tomado) {
                    ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                        TDatos_Orvandal* d = app.engineInterface.Datos();
                        auto* mapas = d != nullptr ? dynamic_cast<TCjtoCharts*>(&d->Mapas()) : nullptr;
                        TRouterMapas* rm = mapas != nullptr ? RouterDeMapas(*mapas) : nullptr;
                        cierre_router = rm != nullptr ? &rm->Bloqueo() : nullptr;
                    }));
                    ASSERT_NE(cierre_router, nullptr) << "no router";
                    router_tomado = std::make_unique<TCriticalSectionZVKEntra>(cierre_router);
                }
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
                if (router_tomado && !recalculo_visto && progreso == kRecalculando) {
                    // The search waits for the router: the notice stays while the frame is taken. Which
                    // manoeuvre the car off its route heads for then depends on how many fixes the notice took to
                    // come (it waits for seconds off the route) and on whether the locator searched the whole
                    // route among them: the arrow is judged by that state, the gadget showing the picture of the
                    // manoeuvre headed for, and the box is compared with the golden of that manoeuvre
                    // (navigation_recalculating_<code>) where one was made.
                    recalculo_visto = true;
                    Estado(
                        "navigation_recalculating", true,
                        [&](TSarvikApp& app, const Guia& g) {
                            TUserControlMapStatus* estado = LineaEstado(app.mapPage);
                            TStringNomFitx simbolo;
                            return estado != nullptr && estado->Update() && estado->lblValue != nullptr &&
                                   std::strcmp(estado->lblValue->label.c_str(), kRecalculando) == 0 &&
                                   LineaEstadoEnPantalla(app.mapPage) && g.gadget &&
                                   (g.flecha || !SimboloManiobra(g.codigo, simbolo));
                        },
                        [](const Guia& g) {
                            const std::string nombre = "navigation_recalculating_" + std::to_string(g.codigo);
                            auto activo = [](const char* v) {
                                return std::getenv(v) && std::string(std::getenv(v)) == "1";
                            };
                            const bool rehace = activo("ORVAN_REGEN_GOLDEN") || activo("ORVAN_UPDATE_GOLDEN");
                            if (rehace || fs::exists(std::string(ORVAN_TEST_DATA) + "/e2e/" + nombre + ".png"))
                                return nombre;
                            std::printf("recalculating: heading for manoeuvre %d, which has no golden: judged by the "
                                        "state alone\n",
                                        g.codigo);
                            return std::string();
                        });
                    router_tomado.reset();
                    ASSERT_FALSE(::testing::Test::HasFatalFailure());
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
            router_tomado.reset();
            ASSERT_GT(pasos.size(), 100u) << "the drive was not sent (" << gps.Enviadas() << " epochs)";
            EXPECT_TRUE(antes_del_giro) << "the car never headed for its first manoeuvre from afar";
            EXPECT_TRUE(en_el_giro) << "the car never came close to its first manoeuvre";
            EXPECT_TRUE(recalculo_visto) << "no frame of the recalculation";
            // While the fixes come, the speed box shows the speed (a silent receiver shows none: the fixes
            // stop while a state's frame is taken, so a fix or two after each state may still show none), and
            // every distance to the next manoeuvre painted on the way fits its box with room to spare.
            int en_marcha = 0, con_velocidad = 0;
            for (const Paso& q : pasos) {
                if (q.velocidad > 2.0f) {
                    ++en_marcha;
                    if (ConCifras(q.caja_velocidad)) ++con_velocidad;
                }
                EXPECT_TRUE(q.guia.pintada.empty() || q.guia.DistanciaCabe())
                    << "fix " << q.epoca << ": the distance overflows its box: " << q.guia.Describe();
            }
            EXPECT_GT(en_marcha, 100);
            EXPECT_GE(2 * con_velocidad, en_marcha) << "the speed box showed the speed at " << con_velocidad << " of "
                                                    << en_marcha << " fixes while driving";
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

            // The arrival: the car passed the end of the route it followed (the house, code 402), its end was
            // said at once and the navigation ended there; the car then stands at the house, the guidance gone
            // from the screen.
            size_t llegada = 0;
            for (size_t i = 1; i < pasos.size(); ++i)
                if (pasos[i - 1].ruta != nullptr && pasos[i].ruta == nullptr) llegada = i;
            ASSERT_GT(llegada, 0u) << "the navigation never ended: the arrival was not taken";
            const Paso& antes = pasos[llegada - 1];
            // Heading for the last point, or just past it as the fix that ends the navigation is being
            // computed (on the receiver's thread, while the test looks on the user-interface thread).
            EXPECT_GE(antes.siguiente, antes.puntos - 1) << "the navigation ended before the route's end";
            EXPECT_EQ(antes.codigo_fin, 402) << "the route's end is not the arrival";
            EXPECT_LT(pasos[llegada].lugar.Distancia(antes.fin_ruta, 1), 25.0) << "ended away from the route's end";
            EXPECT_LT(pasos.back().lugar.Distancia(casa_, 1), 20.0);
            EXPECT_EQ(pasos.back().ruta, nullptr) << "a route is followed again after the arrival";
            ASSERT_FALSE(listas.empty());
            const auto& [donde_llegada, lista_llegada] = listas.back();
            EXPECT_TRUE(std::find(lista_llegada.begin(), lista_llegada.end(), "arrive") != lista_llegada.end())
                << "the last words said are not the arrival";
            EXPECT_GE(donde_llegada, llegada - 1) << "the arrival was said before the route's end was reached";
            EXPECT_LE(donde_llegada, llegada + 2) << "the arrival was said late";
            std::string ultima_instruccion;
            for (size_t k = 0; k + 1 < listas.size(); ++k)
                if (const std::string w = Instruccion(listas[k].second); !w.empty() && w != "arrive")
                    ultima_instruccion = w;
            ASSERT_FALSE(ultima_instruccion.empty()) << "no instruction before the arrival";
            // The guidance gone from the page.
            Guia llegado;
            EXPECT_TRUE(p.EsperaUI(
                [&](TSarvikApp& app) {
                    llegado = LeeGuia(app);
                    return !llegado.gadget && !llegado.fila;
                },
                kEstadoMs))
                << "the guidance is still shown after the arrival: " << llegado.Describe();
            // The arrived frame, whole. The car stands at the house while the drive's standing fixes keep coming:
            // a receiver gone silent would turn the car into the lost-fix mark and empty the speed box, and the
            // speed zoom settles at its standing scale only after some standing fixes. After each fix a frame of
            // the view at rest; the frame is the one that three fixes in a row leave the same (a frame left the
            // same by two was seen, rarely, a little off the one the view settles at). The clock is blanked.
            // The map turns course-up by steps that the time between frames sizes and stops turning once within
            // the turn's tolerance of the course, so where in that tolerance it stops is the machine's speed: the
            // heading at rest is checked to lie within it, then set to the course itself, and the whole frame is
            // compared.
            e2e::Captura llegada_frame, anterior;
            bool asentado = false;
            int iguales = 0;
            float deriva_mayor = 0.0f;
            std::string traza;
            while (!asentado && gps.Enviadas() < epocas) {
                ASSERT_TRUE(EnviaYToma()) << "fix " << gps.Enviadas() << " was not taken\n" << casa.Log();
                bool en_reposo = false;
                uint32_t motivos = 0;
                float deriva = 0.0f;
                TRectIG reloj;
                ASSERT_TRUE(p.EnUI([&](TSarvikApp& app) {
                    TVisor_OrvandalDuvari* v = app.engineInterface.Visor();
                    en_reposo = v != nullptr && !v->Modo_CPU100();
                    motivos = v != nullptr ? v->MotivosMovimiento() : 0;
                    if (TPDAUIEngineElement* r = PorId(app.mapPage, "lblTime"); r != nullptr && r->visible)
                        reloj = r->GetScreenRect();
                    IDC_Orvandal* dc = v != nullptr ? v->ContextoMapa() : nullptr;
                    TDatosMovilMovingMap* m = Movil(app);
                    if (!en_reposo || dc == nullptr || m == nullptr) return;
                    const float rumbo = float(-std::remainder(double(m->Rumbo_Mostrado()), 2.0 * std::numbers::pi));
                    deriva = AngleDifference(dc->heading, rumbo);
                    if (std::fabs(deriva) > kRumboIgual) {
                        dc->SetHeading(rumbo);
                        dc->UpdateCamera();
                        v->Invalida_Mapa();
                    }
                }));
                if (!en_reposo || std::fabs(deriva) > kRumboIgual) {
                    traza += "fix " + std::to_string(gps.Enviadas()) +
                             (en_reposo ? ": at rest, the heading set to the course from " + std::to_string(deriva) +
                                              " rad off"
                                        : ": moving (" + std::to_string(motivos) + ")") +
                             "\n";
                    deriva_mayor = std::max(deriva_mayor, std::fabs(deriva));
                    anterior = e2e::Captura();
                    iguales = 0;
                    continue;
                }
                e2e::Captura c;
                ASSERT_TRUE(p.Frame(c));
                for (int y = std::max(0, int(reloj.top)); y < std::min(c.h, int(reloj.bottom)); ++y)
                    for (int x = std::max(0, int(reloj.left)); x < std::min(c.w, int(reloj.right)); ++x)
                        c.px[size_t(y) * size_t(c.w) + size_t(x)] = 0;
                iguales = c == anterior ? iguales + 1 : 0;
                traza += "fix " + std::to_string(gps.Enviadas()) + ": at rest, " +
                         (iguales > 0 ? "the same frame" : "another frame") + "\n";
                asentado = iguales >= 2;
                anterior = c;
                llegada_frame = c;
            }
            ASSERT_TRUE(asentado) << "the view of the car at the house did not settle in the drive's standing fixes:\n"
                                  << traza;
            std::printf("the view of the car at the house:\n%s", traza.c_str());
            EXPECT_LE(deriva_mayor, kToleranciaGiro) << "the standing car's map is not course-up:\n" << traza;
            e2e::CompruebaDorada("navigation_arrived", llegada_frame);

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
            // Heard: the arrival after the last instruction.
            std::vector<uint8_t> m_llegada, m_ultima;
            TStringNomFitx llegada_wav, ultima_wav;
            RutaSonidoVoz("arrive", llegada_wav);
            RutaSonidoVoz(ultima_instruccion.c_str(), ultima_wav);
            ASSERT_TRUE(e2e::MuestrasDeSalida(llegada_wav.c_str(), m_llegada)) << llegada_wav.c_str();
            ASSERT_TRUE(e2e::MuestrasDeSalida(ultima_wav.c_str(), m_ultima)) << ultima_wav.c_str();
            size_t en_llegada = std::string::npos, en_ultima = std::string::npos;
            EXPECT_TRUE(app_test::Espera(
                [&] {
                    const std::string oido = test_support::Slurp(audio);
                    en_llegada = UltimaVezOido(oido, m_llegada);
                    en_ultima = UltimaVezOido(oido, m_ultima);
                    return en_llegada != std::string::npos && en_ultima != std::string::npos && en_llegada > en_ultima;
                },
                30000))
                << "\"arrive\" not heard after \"" << ultima_instruccion << "\" (at " << en_llegada << " and "
                << en_ultima << ")";
        });
    });
}

} // namespace
