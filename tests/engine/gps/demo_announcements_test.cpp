// Announcements along a road route of Monaco, end to end: the demonstration's start workspace (Monaco's
// vector map), navigation to a place with automatic routing from the live position at the junction of
// routino's route (tests/data/routing/routino_demo_route.txt), the road route searched on the routing thread
// and detailed for guidance, then driven by its own shape: the shape's positions written as an NMEA log and
// replayed on a pseudo-terminal (tools/demo/replay_nmea.py) that slot 0 reads. The sound lists asked of the
// sound queue (the program log's "Ejecuta_WAVs" lines, sound muted) must come in route order, each when the
// next point is at one of its announcement distances, with "then" and the following instruction when that
// point is under 250 m further on; the route's end, once reached, is said at once and ends the navigation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "demo_viewer_fixture.h"
#include "gps/live/fleet.h"
#include "gps/live/live_routing.h"
#include "gps/protocols/protocol_list.h"
#include "live_fixtures.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/gps_events.h"
#include "model/elements/attachments.h"
#include "model/elements/element_block.h"
#include "model/elements/polyline.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/spoken_instructions.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/program_log_capture.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "viewer/device_viewer.h"

namespace {

using demo_test::Frase;
using demo_test::Fuente;
using demo_test::GradosNMEA;
using demo_test::Lee;
using demo_test::LeeRoutino;
using demo_test::Punto;
using demo_test::RutaRoutino;
using demo_test::Seccion;
using live_test::Ajuste;

constexpr int kAncho = 800;
constexpr int kAlto = 480;
// The drive: 12 m/s (43 km/h), one fix a second, replayed six times faster than real time.
constexpr double kVelocidad = 12.0;
constexpr const char* kVelocidadReplay = "6";
constexpr double kNudo = 0.514444;
constexpr double kPi = 3.14159265358979323846;
// The next instruction follows with "then" when its point is nearer than this to the announced one.
constexpr float kDistanciaEntonces = 250.0f;
// Announcements of points farther than this say the distance.
constexpr float kDistanciaConPalabras = 100.0f;
// How near the route's end the navigation may end (the end is taken within 20 m of it), with two fixes' steps.
constexpr double kFinAlcanzado = 20.0 + 2.0 * kVelocidad;
// Points nearer than this to the route's start may be announced while the mobile still stands there.
constexpr float kInicio = 200.0f;

// The places every kVelocidad metres along a line, with the course at each (degrees).
struct Paso {
    TPuntoCoord punto;
    double rumbo = 0.0;
};

std::vector<Paso> Recorre(const std::vector<TPuntoCoord>& linea) {
    std::vector<Paso> pasos;
    double falta = 0.0; // metres of the current segment before the next place
    for (size_t i = 0; i + 1 < linea.size(); ++i) {
        const TPuntoCoord& a = linea[i];
        const TPuntoCoord& b = linea[i + 1];
        const double largo = a.Distancia(b, 1);
        if (largo < 0.01) continue;
        const double rumbo = double(a.Rumbo(b, false)) * 180.0 / kPi;
        for (double d = falta; d < largo; d += kVelocidad) {
            const double f = d / largo;
            Paso p;
            p.punto.De_Doubles(a.Longitud() + f * (b.Longitud() - a.Longitud()),
                               a.Latitud() + f * (b.Latitud() - a.Latitud()));
            p.rumbo = rumbo;
            pasos.push_back(p);
            falta = d + kVelocidad - largo;
        }
    }
    if (!linea.empty()) pasos.push_back({linea.back(), pasos.empty() ? 0.0 : pasos.back().rumbo});
    return pasos;
}

// The receiver's log of the drive: GGA and RMC once a second from 22:30:00 on the date of the demonstration.
std::string LogConduccion(const std::vector<Paso>& pasos) {
    std::string log;
    for (size_t i = 0; i < pasos.size(); ++i) {
        const int s = int(i);
        char hora[32];
        std::snprintf(hora, sizeof hora, "22%02d%02d.00", (30 + s / 60) % 60, s % 60);
        const TPuntoCoord& p = pasos[i].punto;
        // Minutes with six decimals: the drive keeps to the route's shape within centimetres.
        const std::string lugar =
            GradosNMEA(p.Latitud(), 2, 'N', 'S', 6) + "," + GradosNMEA(p.Longitud(), 3, 'E', 'W', 6);
        char movimiento[32];
        std::snprintf(movimiento, sizeof movimiento, "%.2f,%.1f", kVelocidad / kNudo, pasos[i].rumbo);
        log += Frase(std::string("GPGGA,") + hora + "," + lugar + ",1,08,0.9,38.1,M,48.0,M,,");
        log += Frase(std::string("GPRMC,") + hora + ",A," + lugar + "," + movimiento + ",141123,,,A");
    }
    return log;
}

// The route's whole shape: every leg's road shape, or the straight leg without one.
std::vector<TPuntoCoord> Forma(const TRuta& ruta) {
    std::vector<TPuntoCoord> linea;
    auto anyade = [&](const TPuntoCoord& p) {
        if (linea.empty() || linea.back().Distancia(p, 1) > 0.01) linea.push_back(p);
    };
    for (int k = 0; k + 1 < ruta.Count(); ++k) {
        if (const TPolilineaCoords* f = ruta.Forma_Tramo(k); f != nullptr && f->puntos.size() >= 2) {
            for (const TPuntoCoord& p : f->puntos)
                anyade(p);
        } else {
            anyade(ruta.At(k)->punto);
            anyade(ruta.At(k + 1)->punto);
        }
    }
    return linea;
}

// A file's name and extension.
std::string Nombre(const TStringNomFitx& f) {
    const std::string s = f.c_str();
    return s.substr(s.find_last_of("/\\") + 1);
}

std::vector<std::string> Nombres(const VectorS<TStringNomFitx>& lista) {
    std::vector<std::string> r;
    for (int i = 0; i < lista.Count(); ++i)
        r.push_back(Nombre(*lista[i]));
    return r;
}

// The voice words of a point's instruction (empty when it has none).
std::vector<std::string> Instruccion(const TBaliza& b) {
    VectorS<TStringNomFitx> lista;
    SonidosInstruccion(b.codigo_icono, lista, b.codigo_overlay);
    return Nombres(lista);
}

std::vector<std::string> PalabrasDistancia(float d) {
    VectorS<TStringNomFitx> lista;
    SonidosDistancia(d, lista);
    return Nombres(lista);
}

// The complete sound lists of the program log from the n-th on.
std::vector<std::vector<std::string>> Peticiones(const std::string& log, size_t desde) {
    std::vector<std::vector<std::string>> r;
    std::istringstream in(log);
    std::string linea;
    const std::string cabecera = "*** Ejecuta_WAVs (salen al reves):",
                      cierre = "*** Ejecuta_WAVs (salen al reves) }}}}", item = "  >>>>>>> ";
    std::vector<std::string> actual;
    bool dentro = false;
    size_t n = 0;
    while (std::getline(in, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (linea.find(cierre) != std::string::npos) {
            if (dentro && n++ >= desde) r.push_back(actual);
            dentro = false;
        } else if (linea.find(cabecera) != std::string::npos) {
            actual.clear();
            dentro = true;
        } else if (const size_t p = linea.find(item); p != std::string::npos && dentro) {
            actual.push_back(linea.substr(p + item.size()));
        }
    }
    return r;
}

std::string Junta(const std::vector<std::string>& palabras) {
    std::string s;
    for (const std::string& p : palabras)
        s += (s.empty() ? "" : " ") + p;
    return s;
}

class DemoAnnouncements : public demo_test::DemoViewerTest {
protected:
    Ajuste<TboolConfig, bool> mudo{Config().Volumen_Mute, true};
    // The program log, captured until the fixture's TearDown has stopped the reader and routing threads that
    // write to it.
    test_support::CapturedProgramLog log{tmp.Path("program.log")};
};

// What the test sees of the mobile between two fixes.
struct Estado {
    bool en_ruta = false;
    int siguiente = -1; // index of the next point
    float distancia = -1.0f;
    bool operator==(const Estado& o) const {
        return en_ruta == o.en_ruta && siguiente == o.siguiente && distancia == o.distancia;
    }
};

TEST_F(DemoAnnouncements, TheRoadRouteDrivenFromNMEAIsAnnouncedInOrderAtTheAnnouncementDistances) {
    Ajuste<TintConfig, int> algoritmo(Config().Algorithm_Shortest_Route, 2);
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    Ajuste<TstringConfig, const char*> tabla(Config().Dispositivos_Puertos, perfil["Dispositivos_Puertos"].c_str());
    TstringConfig registro0(true, "Com", "config0", &Config(), "");
    Ajuste<TstringConfig, const char*> slot0(registro0, perfil["config0"].c_str());
    Config().LoadComPorts();

    visor.Carga_AutoOpen1("", kAncho, kAlto, "");
    ASSERT_EQ(datos.Mapas().NumMapas(), 1) << "the start workspace opens Monaco's map";
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);

    // The own mobile stands at the junction; the place is navigated to by road.
    int segundos = 0;
    auto fix = [&] {
        bool cambiado = false;
        flota->RecibePosicion(0, live_test::Fix(suya.lon_a, suya.lat_a, live_test::kT0 + ++segundos), cambiado);
        flota->SetIndiceMovilActual(0);
        visor.NuevoPuntoGPS(flota->Movil(0), true, false);
    };
    fix();
    fix();
    ASSERT_TRUE(visor.Navega_A_Lugar(Punto(suya.lon_b, suya.lat_b), "Fontvieille"));
    TDatosMovilMovingMap* movil = flota->MovilActual(false);
    ASSERT_NE(movil, nullptr);
    auto* ruta = dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo));
    ASSERT_NE(ruta, nullptr);
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            return ruta->Get_Tramos_OnRoad() != nullptr;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(20)))
        << "no road route came from the routing thread";

    // The announcement distances of the detailed points, taken before any is used up, by point.
    std::map<const TBaliza*, std::vector<float>> avisos;
    auto toma_avisos = [&](int desde) {
        TThreadBlockElem bloqueo(ruta, true, "DemoAnnouncements");
        for (int k = std::max(desde, 0); k < ruta->Count(); ++k) {
            TBaliza* b = ruta->At(k);
            if (b == nullptr || avisos.count(b) != 0) continue;
            TContenedor* c = b->GetContenedor(0);
            if (c == nullptr || c->avisos.Count() == 0) continue;
            std::vector<float>& d = avisos[b];
            for (int i = 0; i < c->avisos.Count(); ++i)
                d.push_back(c->avisos[i]->distancia);
        }
    };
    // The first legs are detailed at a processed fix after the hand-over: the announcement lists are taken
    // right after it, before the next fix's navigation uses any.
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            toma_avisos(0);
            return !avisos.empty();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the road route was not detailed for guidance";
    // The first detailing pass covers the route's first ten legs, whose turns on today's map of Monaco are
    // three announced manoeuvres.
    ASSERT_GE(avisos.size(), 3u) << "the detailed route has manoeuvres with announcements";
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            return movil->distancia_final > 0.0f;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20)));
    ASSERT_EQ(static_cast<TElementoGPS*>(movil->objetivo), ruta);
    const float largo = ruta->Longitud_Total();
    std::printf("road route: %d points, %.0f m, %zu announced points\n", ruta->Count(), largo, avisos.size());

    // The drive along the route's own shape, read from the replayed receiver on slot 0.
    std::vector<Paso> pasos = Recorre(Forma(*ruta));
    ASSERT_GT(pasos.size(), 50u);
    // On past the end, straight ahead, for four fixes.
    for (int i = 0; i < 4; ++i) {
        Paso p = pasos.back();
        const double r = p.rumbo * kPi / 180.0;
        p.punto.De_Doubles(p.punto.Longitud() +
                               std::sin(r) * kVelocidad / (111195.0 * std::cos(p.punto.Latitud() * kPi / 180.0)),
                           p.punto.Latitud() + std::cos(r) * kVelocidad / 111195.0);
        pasos.push_back(p);
    }
    test_support::Spit(tmp.Path("drive.nmea"), LogConduccion(pasos));
    const size_t antes = Peticiones(log.Text(), 0).size();
    replay.Arranca(tmp.Path("drive.nmea"), tmp.Path("gps-receiver"), kVelocidadReplay);
    datos.Conmuta_Movil(0, true, nullptr, true, 0);
    ASSERT_TRUE(flota->FuenteActiva(0)) << "slot 0 reads the replayed receiver";

    // Every new sound list is paired with where the mobile stood when it was asked: the state sampled
    // before and after reading the log must agree (fixes come every 1/6 s).
    struct Anuncio {
        std::vector<std::string> palabras;
        Estado estado;
    };
    std::vector<Anuncio> anuncios;
    auto muestra = [&] {
        // The navigation step runs on the reader's thread under the mobile's block.
        TThreadBlockElem bloqueo(movil, false, "test: the navigation state");
        Estado e;
        e.en_ruta = static_cast<TElementoGPS*>(movil->objetivo) == ruta;
        if (e.en_ruta) {
            e.siguiente = int(std::floor(movil->parametro_posicion)) + 1;
            e.distancia = movil->distancia_siguiente;
        }
        return e;
    };
    std::uintmax_t tamanyo = 0;
    bool llego = false;
    Estado en_ruta; // the last state read on the route
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < limite) {
        Mensaje();
        Estado e = muestra();
        // Points are detailed ahead at the processed fix: their lists are taken at once.
        if (e.en_ruta) toma_avisos(e.siguiente);
        std::error_code error;
        const std::uintmax_t t = std::filesystem::file_size(log.Path(), error);
        if (!error && t != tamanyo) {
            std::vector<std::vector<std::string>> nuevas;
            Estado despues;
            do {
                e = muestra();
                nuevas = Peticiones(log.Text(), antes + anuncios.size());
                despues = muestra();
            } while (!(e == despues));
            tamanyo = t;
            for (auto& p : nuevas)
                anuncios.push_back({p, e});
        }
        // The drive ends at its last place, past the route's end. The navigation ends where the end is
        // reached (within 20 m of it, or past it), and nowhere else.
        TPuntoCoord aqui;
        flota->PosicionMovilActual(aqui);
        if (aqui.Distancia(pasos.back().punto, 1) < 1.0) {
            llego = true;
            break;
        }
        if (!e.en_ruta) {
            // Last seen on the route heading for its end, that near (the state read may be a fix or two late).
            ASSERT_EQ(movil->objetivo, nullptr) << "the mobile left the road route before its end";
            ASSERT_EQ(en_ruta.siguiente, ruta->Count() - 1) << "the navigation ended before the route's last leg";
            ASSERT_LT(en_ruta.distancia, kFinAlcanzado) << "the navigation ended away from the route's end";
        } else {
            en_ruta = e;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ASSERT_TRUE(llego) << "the drive did not reach its end (" << anuncios.size() << " sound lists)";
    replay.Termina();

    const std::string entonces = [] {
        TStringNomFitx f;
        return SonidoManiobra(maniobra::kEntonces, f) ? Nombre(f) : std::string("?");
    }();
    const std::string despues = [] {
        TStringNomFitx f;
        RutaSonidoVoz("after", f);
        return Nombre(f);
    }();
    // A notice is said once the next point is within its distance plus the look-ahead (four seconds at
    // the speed, one second for the point's last notice) and the margin (half a second); later than that
    // by more than the margin it is not said at all.
    const float margen = std::max(float(kVelocidad) / 2.0f, 5.0f);
    auto adelanto = [&](const TBaliza* w, float d) {
        return d == avisos[w].back() ? float(kVelocidad) : float(kVelocidad) * float(Config().Avanzar_Avisos_Maniobras);
    };
    std::map<const TBaliza*, std::vector<float>> dichos; // the distances announced, by point
    float ultimo_lugar = -1.0f;
    int con_entonces = 0, con_distancia = 0;
    for (const Anuncio& a : anuncios) {
        const std::string texto = Junta(a.palabras);
        // The end, said at once as it is reached, ends the navigation: the last list, the end's instruction.
        if (!a.estado.en_ruta) {
            EXPECT_EQ(&a, &anuncios.back()) << texto;
            EXPECT_EQ(a.palabras, Instruccion(*ruta->At(ruta->Count() - 1))) << texto;
            continue;
        }
        const int k = a.estado.siguiente;
        ASSERT_TRUE(k >= 0 && k < ruta->Count()) << texto;
        const TBaliza* w = ruta->At(k);
        ASSERT_EQ(avisos.count(w), 1u) << "announced a point without announcements: " << texto;
        // Route order: never a point behind one announced before.
        const float lugar = ruta->Distancia_Desde_Inicio(k);
        EXPECT_GE(lugar, ultimo_lugar) << texto;
        ultimo_lugar = lugar;

        // Its announcement distance: one of the point's, not said before, with the words of that distance
        // when it is over 100 m, said while the point was that far plus the look-ahead (the state read may be
        // a fix or two later on a busy machine).
        const bool con_palabras = !a.palabras.empty() && a.palabras[0] == despues;
        const float x = a.estado.distancia;
        float distancia = -1.0f;
        size_t palabras_distancia = 0;
        for (float d : avisos[w]) {
            if ((d > kDistanciaConPalabras) != con_palabras) continue;
            const auto& ya = dichos[w];
            if (std::find(ya.begin(), ya.end(), d) != ya.end()) continue;
            const float a_tiempo = d + adelanto(w, d);
            if (x < a_tiempo - margen - 2.0f * float(kVelocidad) || x > a_tiempo + margen + 1.0f) continue;
            const std::vector<std::string> dw = con_palabras ? PalabrasDistancia(d) : std::vector<std::string>{};
            if (a.palabras.size() < dw.size() || !std::equal(dw.begin(), dw.end(), a.palabras.begin())) continue;
            distancia = d;
            palabras_distancia = dw.size();
            break;
        }
        ASSERT_GE(distancia, 0.0f) << "point " << k << " announced " << x << " m before it: " << texto;
        if (!dichos[w].empty()) {
            EXPECT_LT(distancia, dichos[w].back()) << texto;
        }
        dichos[w].push_back(distancia);
        if (palabras_distancia > 0) ++con_distancia;

        // Then the point's instruction, and "then" with the next one when that is under 250 m further on.
        std::vector<std::string> esperado(a.palabras.begin(), a.palabras.begin() + palabras_distancia);
        const std::vector<std::string> propia = Instruccion(*w);
        esperado.insert(esperado.end(), propia.begin(), propia.end());
        if (k + 1 < ruta->Count() && ruta->Distancia_Entre_Puntos(k, k + 1) < kDistanciaEntonces) {
            const std::vector<std::string> siguiente = Instruccion(*ruta->At(k + 1));
            if (!siguiente.empty()) {
                esperado.push_back(entonces);
                esperado.insert(esperado.end(), siguiente.begin(), siguiente.end());
                ++con_entonces;
            }
        }
        EXPECT_EQ(a.palabras, esperado) << "point " << k << " at " << x << " m";
        std::printf("point %d (%.0f m along) at %.0f m: %s\n", k, lugar, x, texto.c_str());
    }
    std::printf("%zu sound lists, %d with distance words, %d with \"then\"\n", anuncios.size(), con_distancia,
                con_entonces);

    // Every point past the start that becomes the next point before its last notice is due was announced,
    // its nearest notice last. (A point closer behind another is said after "then" in the other's.)
    int puntos = 0;
    for (int k = 1; k < ruta->Count(); ++k) {
        const TBaliza* w = ruta->At(k);
        if (avisos.count(w) == 0 || ruta->Distancia_Desde_Inicio(k) < kInicio) continue;
        const float ultimo = avisos[w].back();
        if (ruta->Distancia_Entre_Puntos(k - 1, k) < ultimo + adelanto(w, ultimo) + margen + float(kVelocidad))
            continue;
        ++puntos;
        ASSERT_FALSE(dichos[w].empty()) << "point " << k << " at " << ruta->Distancia_Desde_Inicio(k)
                                        << " m was never announced";
        EXPECT_EQ(dichos[w].back(), ultimo) << "point " << k;
    }
    EXPECT_GE(puntos, 2);
    EXPECT_GE(con_distancia, 1);
    EXPECT_GE(con_entonces, 1);
}

} // namespace
