// The live track of a mobile (which fixes become recorded points, the provisional tip, gap links, saves and
// their log lines, names, segments, recording switched off and on) and its trip counters.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gps/live/mobile.h"
#include "live_fixtures.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using namespace live_test;

// Points after the first that carry segment data (each starts a segment of its own).
int ConDatosTramo(const TTrack& t) {
    int n = 0;
    for (int i = 1; i < t.NumPuntos(); ++i)
        n += t.Punto(i)->tramo != nullptr;
    return n;
}

std::vector<double> Tiempos(const TTrack& t) {
    std::vector<double> r;
    for (int i = 0; i < t.NumPuntos(); ++i)
        r.push_back(t.Punto(i)->tiempo - kT0);
    return r;
}

// How many times part stands in text.
int VecesEn(const std::string& texto, const std::string& parte) {
    int n = 0;
    for (size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1))
        ++n;
    return n;
}

// Moves the device clock forward (the saves are at least ten seconds apart on it).
void AdelantaReloj(double segundos) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    TTempsUTC(ahora + TDifTemps(segundos)).Set_Hora_PC();
}

class LiveTrackLog : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        track.SetNombre(TStringNomFitx(carpeta.Path("live.trk").c_str()));
        movil.Asigna_Track(&track);
    }
    void TearDown() override {
        track.propietario_log = nullptr;
        orvan_platform::ResetSimulatedClock();
    }
    Ajuste<TboolConfig, bool> sin_backup{Config().GravarTrack_MovingMap_BAK, false};
    Ajuste<TintConfig, int> graba{Config().GravarTrack_MovingMap, 1};
    test_support::TempFolder carpeta;
    TTrack track;
    TDatosMovilMovingMap movil{nullptr, nullptr};
};

TEST_F(LiveTrackLog, ByTimeEveryThreeSecondsWithTheNewestFixAsTip) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 3);
    for (int s = 0; s <= 10; ++s)
        movil.Anyade(true, FixNorte(2.0 * s, kT0 + s), true);
    // The first two fixes, then every third second from the last recorded one; the tip repeats the newest.
    EXPECT_EQ(Tiempos(track), (std::vector<double>{0, 1, 4, 7, 10, 10}));
    movil.Anyade(true, FixNorte(22.0, kT0 + 11), true);
    EXPECT_EQ(Tiempos(track), (std::vector<double>{0, 1, 4, 7, 10, 11}));
}

TEST_F(LiveTrackLog, TheGapLimitFollowsLongIntervals) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    struct Caso {
        int intervalo;
        double hueco;
        bool enlazado;
    } casos[] = {{3, 899.0, true}, {3, 901.0, false}, {60, 1799.0, true}, {60, 1801.0, false}};
    for (const Caso& c : casos) {
        Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, c.intervalo);
        TTrack t;
        TDatosMovilMovingMap m(nullptr, nullptr);
        m.Asigna_Track(&t);
        m.Anyade(true, FixNorte(0.0, kT0), true);
        m.Anyade(true, FixNorte(5.0, kT0 + 1), true);
        m.Anyade(true, FixNorte(10.0, kT0 + 1 + c.hueco), true);
        ASSERT_GE(t.NumPuntos(), 3) << c.intervalo;
        EXPECT_EQ(t.Punto(1)->Tiene_Flag(kPuntoEnlazado), c.enlazado) << c.intervalo << " " << c.hueco;
        t.propietario_log = nullptr;
    }
}

TEST_F(LiveTrackLog, ByDistanceTheTipMovesUntilTenMetres) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 1);
    movil.Anyade(true, FixNorte(0.0, kT0), true);
    movil.Anyade(true, FixNorte(0.0, kT0 + 1), true);
    ASSERT_EQ(Tiempos(track), (std::vector<double>{0, 1, 1}));
    movil.Anyade(true, FixNorte(9.9, kT0 + 2), true);
    EXPECT_EQ(Tiempos(track), (std::vector<double>{0, 1, 2}));
    movil.Anyade(true, FixNorte(10.03, kT0 + 3), true);
    EXPECT_EQ(Tiempos(track), (std::vector<double>{0, 1, 3, 3}));
}

// Saves come more than ten seconds apart, by the fixes' times or by the clock, so that a killed program loses
// little of its recording.
TEST_F(LiveTrackLog, SavesTenSecondsApartAndTheFileReadsBack) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 3);
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    for (int s = 0; s <= 30; ++s)
        movil.Anyade(true, FixNorte(2.0 * s, kT0 + s), true);
    std::string texto = log.Text();
    EXPECT_NE(texto.find("Starts recording MovingMap track n=2 " + carpeta.Path("live.trk")), std::string::npos)
        << texto;
    // Recorded points at 1, 4, 7 ... 28 s: saved with those of 1, 13 and 25 s.
    EXPECT_EQ(VecesEn(texto, "Starts recording MovingMap track"), 3) << texto;
    EXPECT_EQ(VecesEn(texto, "Ends recording MovingMap track t="), 3) << texto;
    AdelantaReloj(11.0);
    movil.Anyade(true, FixNorte(2.0 * 31, kT0 + 31), true);
    texto = log.Text();
    EXPECT_EQ(VecesEn(texto, "Ends recording MovingMap track t="), 4) << "ten seconds by the clock\n" << texto;
    // The file holds the recorded points: all but the tip.
    std::vector<double> esperados = Tiempos(track);
    esperados.pop_back();
    TTrack leido;
    DString error;
    ASSERT_TRUE(leido.LeeEx(TStringNomFitx(carpeta.Path("live.trk").c_str()), error, nullptr, false, ""))
        << error.c_str();
    EXPECT_EQ(Tiempos(leido), esperados);
    for (int i = 0; i < leido.NumPuntos(); ++i)
        EXPECT_NEAR(leido.Punto(i)->punto.Latitud(), track.Punto(i)->punto.Latitud(), 1e-6) << i;
}

// A recording killed without warning (SIGKILL) after 150 s of fixes keeps in its file every point but those of
// the last ten seconds and the one being recorded.
TEST_F(LiveTrackLog, AKilledRecordingLosesAtMostTheLastTenSeconds) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 1);
    constexpr int kSegundos = 150;
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        ::close(tubo[0]);
        for (int s = 0; s <= kSegundos; ++s)
            movil.Anyade(true, FixNorte(3.0 * s, kT0 + s), true);
        const char hecho = 'd';
        (void)!::write(tubo[1], &hecho, 1);
        for (;;)
            ::pause(); // killed here, in the middle of recording
    }
    ::close(tubo[1]);
    char c = 0;
    const bool llego = ::read(tubo[0], &c, 1) == 1;
    ::kill(hijo, SIGKILL);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ::close(tubo[0]);
    ASSERT_TRUE(llego) << "the recording process ended before its fixes were in";
    TTrack leido;
    DString error;
    ASSERT_TRUE(leido.LeeEx(TStringNomFitx(carpeta.Path("live.trk").c_str()), error, nullptr, false, ""))
        << error.c_str();
    ASSERT_GT(leido.NumPuntos(), 0);
    const double ultimo = leido.Punto(leido.NumPuntos() - 1)->tiempo - kT0;
    EXPECT_GE(ultimo, kSegundos - 1 - TDatosMovilMovingMap::kSegundosEntreGuardados)
        << leido.NumPuntos() << " points in the file";
    EXPECT_GE(leido.NumPuntos(), kSegundos - 11);
}

TEST_F(LiveTrackLog, AnUnwritableFileIsLoggedAndRecordingGoesOn) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    track.SetNombre(TStringNomFitx(carpeta.Path("missing-folder/x/live.trk").c_str()));
    for (int s = 0; s <= 6; ++s)
        movil.Anyade(true, FixNorte(2.0 * s, kT0 + s), true);
    const std::string texto = log.Text();
    EXPECT_NE(texto.find(" error= "), std::string::npos) << texto;
    EXPECT_GE(track.NumPuntos(), 3);
}

// Once more than 500 older points wait, a save thins them in memory; the save's log says so between its
// start and end lines, with the counts before and after. A GPX recording is appended to, so its file keeps
// the thinned points.
TEST_F(LiveTrackLog, ThinningIsLogged) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 1);
    Ajuste<TintConfig, int> completos(Config().ViewTrackRecordingPoints, 10);
    track.SetNombre(TStringNomFitx(carpeta.Path("live.gpx").c_str()));
    test_support::CapturedProgramLog log(carpeta.Path("program.log"));
    constexpr int kFijos = 700;
    for (int s = 0; s <= kFijos; ++s)
        movil.Anyade(true, FixNorte(3.0 * s + (s % 2), kT0 + s), true);
    const std::string texto = log.Text();
    const size_t reduccion = texto.find("**** TRACK REDUCTION **** ");
    ASSERT_NE(reduccion, std::string::npos) << texto;
    int antes = 0;
    int despues = 0;
    ASSERT_EQ(std::sscanf(texto.c_str() + reduccion, "**** TRACK REDUCTION **** %d -> %d", &antes, &despues), 2);
    EXPECT_GT(antes, 500);
    EXPECT_LT(despues, antes);
    const size_t inicio = texto.rfind("Starts recording MovingMap track", reduccion);
    const size_t fin = texto.find("Ends recording MovingMap track", reduccion);
    ASSERT_NE(inicio, std::string::npos);
    ASSERT_NE(fin, std::string::npos);
    EXPECT_GT(texto.find("Starts recording MovingMap track", inicio + 1), fin) << "another save in between";
    // The end line gives the count after thinning.
    const std::string linea_fin = texto.substr(fin, texto.find('\n', fin) - fin);
    EXPECT_NE(linea_fin.find("ms,n=" + std::to_string(despues)), std::string::npos) << linea_fin;
    EXPECT_LT(track.NumPuntos(), kFijos) << "the thinned points left memory";
}

// A recording's saves append to its file: what earlier saves wrote stays in place (but the summary line, which
// is written again where it stands), after every save the file reads back with every recorded point, and
// once more than 500 older points wait the track in memory is thinned while its file keeps them all.
TEST_F(LiveTrackLog, EverySaveAppendsAndLeavesTheFileReadable) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 1);
    Ajuste<TintConfig, int> completos(Config().ViewTrackRecordingPoints, 10);
    Ajuste<TintConfig, int> reduccion(Config().Track_Reduction, 80);
    constexpr int kFijos = 700;
    constexpr size_t kLineaResumen = 256; // the summary line's fixed width
    for (const char* nombre : {"rec.trk", "rec.igc", "rec.gpx"}) {
        SCOPED_TRACE(nombre);
        const bool gpx = std::string(nombre) == "rec.gpx";
        const std::string fichero = carpeta.Path(nombre);
        TTrack t;
        t.SetNombre(TStringNomFitx(fichero.c_str()));
        TDatosMovilMovingMap m(nullptr, nullptr);
        m.Asigna_Track(&t);
        AlSalir suelta([&] { t.propietario_log = nullptr; });
        ASSERT_NE(t.firmando, nullptr) << "a recording track signs its file";
        std::string antes;      // the file after the previous save
        int64_t fin_previo = 0; // where the previous save's points end in it
        int guardados = 0;
        for (int s = 0; s < kFijos; ++s) {
            const double previo = t.tiempo_ultimo_append.Es_Vacio() ? 0.0 : t.tiempo_ultimo_append.Segs1970();
            m.Anyade(true, FixNorte(3.0 * s, kT0 + s), true);
            if (t.tiempo_ultimo_append.Es_Vacio() || t.tiempo_ultimo_append.Segs1970() == previo) continue;
            ++guardados;
            // Every fix is recorded: the file holds fixes 0 to s.
            const std::string ahora = test_support::Slurp(fichero);
            TTrack leido;
            DString error;
            ASSERT_TRUE(leido.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) << s << error.c_str();
            ASSERT_EQ(leido.NumPuntos(), s + 1) << s;
            EXPECT_DOUBLE_EQ(leido.Punto(s)->tiempo, kT0 + s);
            if (!antes.empty()) {
                ASSERT_GT(fin_previo, 0);
                ASSERT_GE(ahora.size(), size_t(fin_previo));
                std::string viejo = antes.substr(0, size_t(fin_previo));
                std::string nuevo = ahora.substr(0, size_t(fin_previo));
                if (!gpx) {
                    const size_t z = size_t(t.vuelo.pos_resumen);
                    ASSERT_GT(z, 0u);
                    viejo.replace(z, kLineaResumen, kLineaResumen, ' ');
                    nuevo.replace(z, kLineaResumen, kLineaResumen, ' ');
                }
                ASSERT_EQ(nuevo, viejo) << "save " << guardados << " rewrote what was written";
            }
            antes = ahora;
            fin_previo = gpx ? int64_t(ahora.size() - std::strlen(TTrack::kCierreGPX)) : t.firmando->posicion;
        }
        EXPECT_GE(guardados, kFijos / 11);
        EXPECT_LT(t.NumPuntos(), kFijos / 2) << "the older points were thinned in memory";
        EXPECT_GT(t.puntos_reducidos, 0);
        t.Vacia();
    }
}

// Cut at any byte of its last append (a crash while writing it), a recording's TRK or IGC file still reads
// back with every point of the saves before. (A GPX document cut short is no document; its append is one
// write call.)
TEST_F(LiveTrackLog, AFileCutInItsLastAppendKeepsTheEarlierSaves) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 1);
    for (const char* nombre : {"cut.trk", "cut.igc"}) {
        SCOPED_TRACE(nombre);
        const std::string fichero = carpeta.Path(nombre);
        TTrack t;
        t.SetNombre(TStringNomFitx(fichero.c_str()));
        TDatosMovilMovingMap m(nullptr, nullptr);
        m.Asigna_Track(&t);
        AlSalir suelta([&] { t.propietario_log = nullptr; });
        // Saves with the recorded fixes of 1, 12 and 23 s (the first recorded point, then more than ten seconds
        // apart by the fixes' times): the file holds 13 points before the last append.
        int s = 0;
        for (; s <= 12; ++s)
            m.Anyade(true, FixNorte(3.0 * s, kT0 + s), true);
        ASSERT_NE(t.firmando, nullptr);
        const size_t firma = size_t(t.firmando->posicion);
        for (; s <= 23; ++s)
            m.Anyade(true, FixNorte(3.0 * s, kT0 + s), true);
        ASSERT_DOUBLE_EQ(t.tiempo_ultimo_append.Segs1970(), kT0 + 23);
        const std::string todo = test_support::Slurp(fichero);
        ASSERT_GT(todo.size(), firma);
        for (size_t corte = firma; corte <= todo.size(); corte += 5) {
            const std::string f = carpeta.Path(std::to_string(corte) + "-" + nombre);
            test_support::Spit(f, todo.substr(0, corte));
            TTrack leido;
            DString error;
            ASSERT_TRUE(leido.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << corte << error.c_str();
            ASSERT_GE(leido.NumPuntos(), 13) << "cut at " << corte;
            for (int i = 0; i < 13; ++i)
                ASSERT_DOUBLE_EQ(leido.Punto(i)->tiempo, kT0 + i) << "cut at " << corte;
        }
        t.Vacia();
    }
}

TEST_F(LiveTrackLog, FileNamesOfRemoteMobiles) {
    TDatosMovilMovingMap m(nullptr, nullptr);
    m.identificador = "alice";
    m.gps.hora.SetSegs1970(kT0);
    const TTempsLocal local(m.gps.hora);
    char dia[16];
    std::snprintf(dia, sizeof dia, "%04d-%02d-%02d", local.anyo, local.mes, local.dia);
    Ajuste<TstringConfig, const char*> carpeta_tracks(Config().Recorded_Tracks4, carpeta.Root().c_str());
    struct Caso {
        int tipo, nombrado;
        std::string nombre;
    } casos[] = {{TDatosMovilMovingMap::kPropio, 5, std::string("TrackMovingMap- alice-") + dia + ".trk"},
                 {TDatosMovilMovingMap::kAmigo, 5, std::string("TrkAmigo- alice-") + dia + ".trk"},
                 {TDatosMovilMovingMap::kAmigo, 4, std::string("alice-") + dia + ".trk"}};
    for (const Caso& c : casos) {
        Ajuste<TintConfig, int> nombrado(Config().Default_Naming_Track, c.nombrado);
        m.tipo = c.tipo;
        TStringNomFitx nombre;
        DString texto;
        EXPECT_TRUE(m.Nombre_Fichero_Track(nombre, texto));
        EXPECT_STREQ(nombre.nom_fitx_ext(), c.nombre.c_str());
    }
}

TEST_F(LiveTrackLog, SegmentsColoursStylesAndRecordingSwitchedOffAndOn) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    for (int s = 0; s <= 7; ++s)
        movil.Anyade(true, FixNorte(3.0 * s, kT0 + s), true);
    track.Recalculate(true, false, false, nullptr);
    const int datos = ConDatosTramo(track);
    const int puntos = track.NumPuntos(); // the recorded 0, 1, 4, 7 and the tip
    EXPECT_TRUE(movil.Cambia_Ploteo());
    // The next recorded fix splits the track at the last recorded point: a copy of it starts the segment.
    movil.Anyade(true, FixNorte(30.0, kT0 + 10), true);
    ASSERT_EQ(track.NumPuntos(), puntos + 2);
    EXPECT_EQ(Tiempos(track)[size_t(puntos - 2)], 7.0);
    EXPECT_FALSE(track.Punto(puntos - 2)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(Tiempos(track)[size_t(puntos - 1)], 7.0);
    EXPECT_NE(track.Punto(puntos - 1)->tramo, nullptr);
    EXPECT_TRUE(track.Punto(puntos - 1)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(track.Inicio_Tramo(track.NumPuntos() - 1), puntos - 1);
    EXPECT_EQ(ConDatosTramo(track), datos + 1);
    // Asked once, split once.
    movil.Anyade(true, FixNorte(39.0, kT0 + 13), true);
    EXPECT_EQ(ConDatosTramo(track), datos + 1);
    EXPECT_EQ(track.Inicio_Tramo(track.NumPuntos() - 1), puntos - 1);

    movil.Nuevo_Estilo_Tramo();
    const int inicio = std::max(0, track.Inicio_Tramo(track.NumPuntos() - 1));
    ASSERT_NE(track.Punto(inicio)->tramo, nullptr);
    EXPECT_EQ(track.Punto(inicio)->tramo->tipo_linea, 1);
    track.PuntoMod(inicio)->tramo->tipo_linea = 9;
    movil.Nuevo_Estilo_Tramo();
    EXPECT_EQ(track.Punto(inicio)->tramo->tipo_linea, 10);
    movil.Nuevo_Estilo_Tramo();
    EXPECT_EQ(track.Punto(inicio)->tramo->tipo_linea, 1);
    movil.Nuevo_Color_Tramo();
    EXPECT_NE(track.Punto(inicio)->tramo->color, -1);

    // Switched off, the link is cut at the last point; switched on, the track resumes at the mobile.
    movil.Cambia_Modo_Grabacion(0);
    const int n = track.NumPuntos();
    EXPECT_FALSE(track.Punto(n - 1)->Tiene_Flag(kPuntoEnlazado));
    movil.Anyade(true, FixNorte(100.0, kT0 + 30), true);
    movil.Cambia_Modo_Grabacion(1);
    EXPECT_NEAR(track.Punto(track.NumPuntos() - 1)->punto.Latitud(), movil.Ultimo_Punto().punto.Latitud(), 1e-9);
    // The marks the segments made go while their track is whole.
    track.Vacia();
}

TEST_F(LiveTrackLog, ANewSegmentNeedsPointsAndStartsAfterAGapAtTheNewPoint) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 1);
    EXPECT_FALSE(movil.Cambia_Ploteo()) << "nothing recorded yet";
    for (int s = 0; s <= 3; ++s)
        movil.Anyade(true, FixNorte(3.0 * s, kT0 + s), true);
    const int datos = ConDatosTramo(track);
    EXPECT_TRUE(movil.Cambia_Ploteo());
    // Past the gap limit the line is already broken: the new point itself starts the segment.
    movil.Anyade(true, FixNorte(12.0, kT0 + 2000), true);
    const int n = track.NumPuntos();
    ASSERT_GE(n, 3);
    EXPECT_NEAR(track.Punto(n - 2)->tiempo - kT0, 2000.0, 1e-9);
    EXPECT_NE(track.Punto(n - 2)->tramo, nullptr);
    EXPECT_FALSE(track.Punto(n - 3)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(ConDatosTramo(track), datos + 1);
    EXPECT_EQ(track.Inicio_Tramo(n - 1), n - 2);
    track.Vacia();
}

// What the recalculation of a track derives from its points, as text to compare.
std::string Derivado(const TTrack& t) {
    std::ostringstream o;
    o.precision(17);
    o << "n=" << t.NumPuntos() << " d=" << t.distancia_2d << "," << t.distancia_3d << " sin=" << int(t.sin_tiempos)
      << " mismo=" << int(t.mismo_tiempo) << " nombre=" << int(t.tramo_con_nombre)
      << " varios=" << int(t.varios_datos_tramo) << " medias=" << t.tiempo_medio_puntos << ","
      << t.distancia_media_puntos << " vz=" << t.velocidad_vertical_minima << "," << t.velocidad_vertical_maxima
      << " alt=" << t.altitud_minima << "," << t.altitud_maxima << " proy=" << t.proyeccion_stock
      << " rec=" << int(t.recalcular) << " ext=" << t.extension.estado << ":" << t.extension.esquina1.x << ","
      << t.extension.esquina1.y << "," << t.extension.esquina2.x << "," << t.extension.esquina2.y << "\n";
    for (const TTrack::TMarcaTrack& m : t.marcas)
        o << "mark " << m.indice << "\n";
    for (const auto& s : t.tramos)
        o << "segment " << s->tipo << " " << s->primero << "-" << s->ultimo << " #" << s->numero << " "
          << s->velocidad_vertical << " " << s->velocidad_vertical_maxima << " " << s->velocidad_vertical_minima << " "
          << s->planeo << " " << s->duracion << " " << s->distancia << " " << s->distancia_recta << " "
          << s->velocidad_media << " " << s->desnivel << " " << s->rumbo << " " << s->ascenso << " " << s->descenso
          << "\n";
    for (int i = 0; i < t.NumPuntos(); ++i) {
        const TPuntVol& p = *t.Punto(i);
        o << i << " " << p.tiempo << " " << int(p.flags) << " " << p.distancia << " " << (p.baliza != nullptr) << "\n";
    }
    return o.str();
}

// A long recording (past the size where the whole statistics are made) recalculates its newest point from
// what it kept of the points before: after every fix the track holds what a whole recalculation gives,
// through climbs and descents, a gap that breaks the line, a mark, a new segment command and a save.
TEST_F(LiveTrackLog, EveryFixLeavesWhatAWholeRecalculationGives) {
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 1);
    Ajuste<TfloatConfig, float> umbral(Config().Minumum_Altitude_Acumulation, 5.0f);
    Ajuste<TintConfig, int> completos(Config().ViewTrackRecordingPoints, 100);
    Ajuste<TintConfig, int> reduccion(Config().Track_Reduction, 80);
    // Saves append to the file (the track keeps a signature state), so a save thins the points in memory.
    track.Inicia_Firma();
    double t = kT0;
    for (int s = 0; s < 1400; ++s) {
        // Waves of climbs and descents with small steps on them.
        const float alt = 50.0f + 20.0f * float(std::sin(s / 40.0)) + (s % 7 == 0 ? 1.5f : 0.0f);
        t += s == 1100 ? 1000.0 : 1.0; // a gap past the limit: the line breaks
        if (s == 1200) AdelantaReloj(61.0);
        movil.Anyade(true, FixNorte(3.0 * s, t, alt), true);
        if (s == 1120) movil.Marca_Ultimo_Punto();
        if (s == 1150) {
            EXPECT_TRUE(movil.Cambia_Ploteo());
        }
        if (s < 990 || s % 13 != 0) continue;
        SCOPED_TRACE(s);
        const std::string por_punto = Derivado(track);
        track.recalcular = 1;
        track.Recalculate(true, false, true, nullptr);
        ASSERT_EQ(por_punto, Derivado(track));
    }
    EXPECT_FALSE(track.marcas.empty()) << "the mark is listed";
    // The run went through the save's thinning and the new segment's data.
    EXPECT_LT(track.NumPuntos(), 1300) << "the save at the minute thinned the older points";
    EXPECT_GE(ConDatosTramo(track), 1) << "the new segment starts with its data";
    track.Vacia();
}

// ---- Trip counters ----

class TripCounters : public ::testing::Test {
protected:
    void SetUp() override { Prepara(); }
    Ajuste<TfloatConfig, float> umbral{Config().Minumum_Altitude_Acumulation, 5.0f};
    Ajuste<TfloatConfig, float> moviendo{Config().MinSpeed_Moving2, 0.14f};
    Ajuste<TfloatConfig, float> odometro{Config().Total_Odometer, 0.0f};
    Ajuste<TfloatConfig, float> co2{Config().Counter_CO2, 0.0f};
    Ajuste<TstringConfig, const char*> odometros{Config().Append_Odometros, ""};
    TDatosMovilMovingMap movil{nullptr, nullptr};
};

TEST_F(TripCounters, AscentCountsOncePastTheThresholdAndADescentClearsIt) {
    TContadorViaje& subida = movil.contadores[3];
    movil.Actualiza_Contador(subida, 10.0f, 4.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(subida.valor, 0.0f);
    EXPECT_FLOAT_EQ(subida.subida_pendiente, 4.0f);
    movil.Actualiza_Contador(subida, 10.0f, 2.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(subida.valor, 6.0f);
    EXPECT_FLOAT_EQ(subida.subida_pendiente, 0.0f);
    movil.Actualiza_Contador(subida, 10.0f, 4.0f, 2.0f, 0.0f);
    movil.Actualiza_Contador(subida, 10.0f, -6.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(subida.subida_pendiente, 0.0f);
    EXPECT_FLOAT_EQ(subida.valor, 6.0f);
}

TEST_F(TripCounters, AStoppedMobileAddsNoDistanceButAscent) {
    movil.Actualiza_Contadores(50.0f, 6.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(movil.contadores[0].valor, 0.0f);
    EXPECT_FLOAT_EQ(movil.contadores[5].valor, 0.0f);
    EXPECT_FLOAT_EQ(movil.contadores[3].valor, 6.0f);
    movil.Actualiza_Contadores(30.0f, 40.0f, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(movil.contadores[0].valor, 50.0f); // the 3D distance
    EXPECT_FLOAT_EQ(movil.contadores[10].valor, 30.0f);
}

TEST_F(TripCounters, ResetByWholeStepsKeepsTheRemainder) {
    TContadorViaje& c = movil.contadores[0];
    c.valor = c.acumulado = 12500.0f;
    movil.Reinicia_Contador(c, 5000.0, 0.0);
    EXPECT_FLOAT_EQ(c.valor, 2500.0f);
    EXPECT_FLOAT_EQ(c.acumulado, 2500.0f);
    c.valor = 100.0f;
    c.acumulado = 12500.0f;
    c.cuenta_atras = true;
    movil.Reinicia_Contador(c, 5000.0, 0.0);
    EXPECT_FLOAT_EQ(c.valor, 10100.0f);
    EXPECT_FALSE(c.cuenta_atras);
}

TEST_F(TripCounters, OdometerAndCo2SettingsAreWrittenPastTheirSteps) {
    Ajuste<TintConfig, int> vehiculo(Config().Vehicle_Type, 2);
    Ajuste<TintConfig, int> consumo(Config().Comsumo_CO2_g_per_km, 100000); // 0.1 kg a metre
    TContadorViaje& odo = movil.contadores[TContadorViaje::kOdometroTotal];
    TContadorViaje& kg = movil.contadores[TContadorViaje::kCO2];
    for (int i = 0; i < 5; ++i)
        movil.Actualiza_Contador(odo, 1000.0f, 0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(float(Config().Total_Odometer), 0.0f);
    movil.Actualiza_Contador(odo, 1000.0f, 0.0f, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(float(Config().Total_Odometer), 6000.0f);
    movil.Actualiza_Contador(kg, 15.0f, 0.0f, 5.0f, 0.0f); // 1.5 kg
    EXPECT_FLOAT_EQ(float(Config().Counter_CO2), 0.0f);
    movil.Actualiza_Contador(kg, 6.0f, 0.0f, 5.0f, 0.0f); // 2.1 kg
    EXPECT_NEAR(float(Config().Counter_CO2), 2.1f, 1e-4f);
}

TEST_F(TripCounters, CounterFiveResetsOncePerRunAndReadsZeroBefore) {
    TDatosMovilMovingMap::Contador5Reiniciado() = false;
    TContadorViaje& c = movil.contadores[TContadorViaje::kParcialUnaVez];
    c.valor = 700.0f;
    EXPECT_FLOAT_EQ(movil.Valor_Contador(5), 0.0f);
    movil.Reinicia_Contador(c, 0.0, 0.0);
    EXPECT_FLOAT_EQ(movil.Valor_Contador(5), 0.0f);
    c.valor = 300.0f;
    EXPECT_FLOAT_EQ(movil.Valor_Contador(5), 300.0f);
    movil.Reinicia_Contador(c, 0.0, 0.0);
    EXPECT_FLOAT_EQ(c.valor, 300.0f);
}

TEST_F(TripCounters, CountersSurviveThroughTheSettings) {
    movil.contadores[7].valor = 42.5f;
    movil.contadores[TContadorViaje::kOdometroTotal].valor = 1234.0f;
    movil.Guarda_Contadores();
    TDatosMovilMovingMap otro(nullptr, nullptr);
    EXPECT_FLOAT_EQ(otro.contadores[7].valor, 42.5f);
    EXPECT_FLOAT_EQ(otro.contadores[TContadorViaje::kOdometroTotal].valor, 1234.0f);
}

TEST_F(TripCounters, DamagedSavedCountersReadAsZero) {
    Config().Append_Odometros = "nan,1,2;1e40,0,0;7.5;-inf,5,5;4,1000,500;";
    TDatosMovilMovingMap leido(nullptr, nullptr);
    EXPECT_FLOAT_EQ(leido.contadores[0].valor, 0.0f);
    EXPECT_FLOAT_EQ(leido.contadores[3].valor, 0.0f);
    EXPECT_FLOAT_EQ(leido.contadores[4].valor, 4.0f);
    leido.Actualiza_Contador(leido.contadores[0], 10.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(leido.contadores[0].valor, 10.0f);
}

} // namespace
