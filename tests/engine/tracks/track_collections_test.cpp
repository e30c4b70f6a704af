// Tests of the route and track collections: the itinerary route, what the route collection accepts on a
// drop, the track statistics, and the taking over of tracks received from a GPS receiver (naming by flight
// number, cutting at gaps, trimming the stationary start, dropping empty tracks).
#include "tracks/track_collections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "track_point_fixture.h"
#include "tracks/route.h"
#include "tracks/tracks.h"

namespace {

using test_support::TempFolderTest;

// 2026-03-10 00:00:00 UTC and one day.
constexpr double kDia0 = 1773100800.0;
// Adding multiples of it to kDia0 gives midnight of the following dates, which the tests on
// numbering per date rely on.
constexpr double kDia = 86400.0;

// n points from time t0, paso seconds apart, moving east by metros per point (0: standing); the line is
// continuous.
std::unique_ptr<TTrack> Track(double t0, int n, double paso = 10.0, double metros = 40.0) {
    // The track starts without a parent; the collection becomes its parent when it takes the track
    // over.
    auto t = std::make_unique<TTrack>(nullptr);
    // The default step of 40 m is 40 / 84000, about 0.00048 degrees, and takes 10 s, so the track
    // moves at 4 m/s. With 0 metres the points share one place.
    const double grados = metros / 84000.0; // about one metre per 1/84000 degree of longitude at 41 N
    for (int i = 0; i < n; ++i) {
        // A start time of 0 gives all points the time 0, which makes a track without times.
        TPuntVol p = tracktest::Punto(2.0 + grados * i, 41.0, 100.0f, t0 > 0 ? t0 + paso * i : 0.0);
        p.Pon_Flag(kPuntoEnlazado, true);
        p.Pon_Flag(kPuntoValido, true);
        t->Anyade_Punto(p, -1, true);
    }
    return t;
}

// Appends n points continuing the track after a pause of hueco seconds; the line breaks before the first
// of them (the last point so far is not linked to it).
void Continua(TTrack& t, double hueco, int n) {
    // The break is marked on the last old point before that point is copied, so the copies start
    // without the link and get it back in the loop.
    t.PuntoMod(t.NumPuntos() - 1)->Pon_Flag(kPuntoEnlazado, false);
    // This is a copy and not a reference, because adding points may move the storage of the track.
    const TPuntVol ultimo = *t.Punto(t.NumPuntos() - 1);
    for (int i = 0; i < n; ++i) {
        TPuntVol p = ultimo;
        p.punto.De_Doubles(ultimo.punto.Longitud() + 0.0005 * (i + 1), 41.0);
        // The first new point comes hueco seconds after the old end and the others follow 10 s
        // apart. With a pause of 700 the new points lie at +700, +710 and so on.
        p.tiempo = ultimo.tiempo + hueco + 10.0 * i;
        p.Pon_Flag(kPuntoEnlazado, true);
        t.Anyade_Punto(p, -1, true);
    }
}

// Each test works in a temporary folder that serves both as data folder and as folder of recorded
// tracks. The settings are global, so SetUp keeps the old values in the members and TearDown
// writes them back.
class TrackCollection : public TempFolderTest {
protected:
    void SetUp() override {
        datos_antes = Config().Data.texto.d_str();
        Config().Data.texto = dir.c_str();
        // The folder setting has a text and a parsed form; Parse has to follow a change of the
        // text, here and again when the old text returns.
        Config().Data.Parse(true);
        grabados_antes = Config().Recorded_Tracks4.d_str();
        Config().Recorded_Tracks4 = dir.c_str();
        separa_antes = bool(Config().Separate_Downloaded_Tracks);
        recorta_antes = bool(Config().Trim_Downloaded_Tracks);
        nombres_antes = int(Config().Default_Naming_Track);
        // Together with the name TST below, this naming mode gives file names such as
        // 2026-03-10-OVP-TST-01, which the tests compare.
        Config().Default_Naming_Track = 5;
        igc_antes = Config().Default_IGC_Name.d_str();
        Config().Default_IGC_Name = "TST";
        vuelos = std::make_unique<TVecVuelos>(nullptr, nullptr);
    }
    void TearDown() override {
        // The collection goes first, so that it is destroyed while the settings still point to the
        // temporary folder.
        vuelos.reset();
        Config().Data.texto = datos_antes;
        Config().Data.Parse(true);
        Config().Recorded_Tracks4 = grabados_antes;
        Config().Separate_Downloaded_Tracks = separa_antes;
        Config().Trim_Downloaded_Tracks = recorta_antes;
        Config().Default_Naming_Track = nombres_antes;
        Config().Default_IGC_Name = igc_antes;
    }

    // Hands the tracks over as a successful download; the report.
    std::string Recibe(std::vector<std::unique_ptr<TTrack>> tracks, bool recibido = true) {
        // The vector is handed over by reference, and the collection must leave it empty in each
        // case, including a failed download. The returned report is empty when there is nothing to
        // tell.
        DString informe;
        vuelos->Anyade_Tracks_Recibidos(recibido, tracks, informe, nullptr);
        EXPECT_TRUE(tracks.empty());
        return informe.c_str();
    }
    // The file name (no folder) of the track that starts at the time.
    std::string Nombre_Con_Inicio(double inicio) const {
        // Tracks are found by their start time, so the tests do not depend on their order in the
        // collection. The times are whole seconds stored unchanged, which makes the exact
        // comparison of doubles work. Tracks without points are passed over before point 0 is
        // read.
        for (int i = 0; i < vuelos->Count(); ++i) {
            TTrack* t = vuelos->Track(i);
            if (t->NumPuntos() > 0 && t->Punto(0)->tiempo == inicio) return t->Nombre().nom_fitx_ext();
        }
        return "(none)";
    }

    DString datos_antes, grabados_antes, igc_antes;
    bool separa_antes = true, recorta_antes = true;
    int nombres_antes = 5;
    std::unique_ptr<TVecVuelos> vuelos;
};

TEST_F(TrackCollection, ReceivedTracksTakeConsecutiveFlightNumbersPerDate) {
    // Tracks a and b start at 10:00 and 13:00 on the first date; c, d and e start at 09:00 on the
    // next three. So a and b get the numbers 01 and 02, and the others get 01 on their own dates.
    const double a = kDia0 + 10 * 3600.0, b = kDia0 + 13 * 3600.0, c = kDia0 + kDia + 9 * 3600.0,
                 d = kDia0 + 2 * kDia + 9 * 3600.0, e = kDia0 + 3 * kDia + 9 * 3600.0;
    std::vector<std::unique_ptr<TTrack>> recibidos;
    // Receivers send the newest first; the collection numbers from the oldest.
    for (double inicio : {e, d, c, b, a})
        recibidos.push_back(Track(inicio, 12));
    EXPECT_EQ(Recibe(std::move(recibidos)), "");
    ASSERT_EQ(vuelos->Count(), 5);
    const std::string na = Nombre_Con_Inicio(a), nb = Nombre_Con_Inicio(b);
    // Searching backwards from position 0 matches just the beginning of the name, so the extension
    // stays open.
    EXPECT_EQ(na.rfind("2026-03-10-OVP-TST-01.", 0), 0u) << na;
    EXPECT_EQ(nb.rfind("2026-03-10-OVP-TST-02.", 0), 0u) << nb;
    EXPECT_EQ(Nombre_Con_Inicio(c).rfind("2026-03-11-OVP-TST-01.", 0), 0u) << Nombre_Con_Inicio(c);
    EXPECT_EQ(Nombre_Con_Inicio(d).rfind("2026-03-12-OVP-TST-01.", 0), 0u) << Nombre_Con_Inicio(d);
    EXPECT_EQ(Nombre_Con_Inicio(e).rfind("2026-03-13-OVP-TST-01.", 0), 0u) << Nombre_Con_Inicio(e);
    // A track taken over must have the collection as its parent and carry the flag for new
    // elements.
    for (int i = 0; i < vuelos->Count(); ++i) {
        EXPECT_EQ(vuelos->Track(i)->GetPadre(), vuelos.get());
        EXPECT_TRUE(vuelos->Track(i)->TieneFlag(TElementoGPS::kFlagNuevo));
    }
}

TEST_F(TrackCollection, NameOfALoadedTrackIsNotGivenAgain) {
    const double inicio = kDia0 + 10 * 3600.0;
    std::vector<std::unique_ptr<TTrack>> primero;
    primero.push_back(Track(inicio, 12));
    Recibe(std::move(primero));
    std::vector<std::unique_ptr<TTrack>> segundo;
    // The second download starts an hour later on the same date. Number 01 belongs to the track
    // already loaded, so this one must become 02.
    segundo.push_back(Track(inicio + 3600.0, 12));
    Recibe(std::move(segundo));
    ASSERT_EQ(vuelos->Count(), 2);
    EXPECT_EQ(Nombre_Con_Inicio(inicio).rfind("2026-03-10-OVP-TST-01.", 0), 0u);
    EXPECT_EQ(Nombre_Con_Inicio(inicio + 3600.0).rfind("2026-03-10-OVP-TST-02.", 0), 0u);
}

TEST_F(TrackCollection, TracksOfOneDateApartInTheDownloadGetDifferentNames) {
    const double a = kDia0 + 10 * 3600.0, b = kDia0 + kDia + 10 * 3600.0;
    std::vector<std::unique_ptr<TTrack>> recibidos;
    // Read from the oldest, the dates are the 10th, the 11th and again the 10th, so the two tracks
    // of the 10th are not neighbours when the numbers are given.
    for (double inicio : {a + 7200.0, b, a})
        recibidos.push_back(Track(inicio, 12));
    Recibe(std::move(recibidos));
    ASSERT_EQ(vuelos->Count(), 3);
    EXPECT_EQ(Nombre_Con_Inicio(a).rfind("2026-03-10-OVP-TST-01.", 0), 0u) << Nombre_Con_Inicio(a);
    EXPECT_EQ(Nombre_Con_Inicio(b).rfind("2026-03-11-OVP-TST-01.", 0), 0u) << Nombre_Con_Inicio(b);
    // The date starts again at 1, but 1 was given a moment ago.
    EXPECT_EQ(Nombre_Con_Inicio(a + 7200.0).rfind("2026-03-10-OVP-TST-02.", 0), 0u) << Nombre_Con_Inicio(a + 7200.0);
}

TEST_F(TrackCollection, WhenEveryFlightNumberIsTakenTheNameIsStillNew) {
    const double a = kDia0 + 10 * 3600.0;
    std::vector<std::unique_ptr<TTrack>> primero;
    primero.push_back(Track(a, 12));
    Recibe(std::move(primero));
    ASSERT_EQ(vuelos->Count(), 1);
    // The first track holds number 01. Its full name and extension are kept to build the file
    // names below and to compare with the second track.
    const std::string uno = vuelos->Track(0)->Nombre().c_str();
    const std::string extension = vuelos->Track(0)->Nombre().extension();
    // Numbers 02 to 98 are taken by files on disk, not by loaded tracks, so the search for a free
    // name has to look at both.
    for (int n = 2; n <= 98; ++n) {
        char nombre[64];
        std::snprintf(nombre, sizeof nombre, "2026-03-10-OVP-TST-%02d.%s", n, extension.c_str());
        test_support::Spit(P(nombre), "x");
    }
    std::vector<std::unique_ptr<TTrack>> segundo;
    segundo.push_back(Track(a + 3600.0, 12));
    Recibe(std::move(segundo));
    ASSERT_EQ(vuelos->Count(), 2);
    const std::string dos = vuelos->Track(1)->Nombre().c_str();
    EXPECT_NE(dos, uno);
    // A name that already exists on disk would let the new track overwrite that file when it is
    // saved.
    EXPECT_FALSE(test_support::Exists(dos)) << dos;
}

TEST_F(TrackCollection, GapOfMoreThanTenMinutesSplitsWhenAsked) {
    struct Caso {
        bool separa;
        int tracks;
    } casos[] = {{true, 2}, {false, 1}};
    for (const Caso& c : casos) {
        // The collection is shared by the cases, so it is emptied before each one.
        vuelos->Vacia();
        Config().Separate_Downloaded_Tracks = c.separa;
        auto t = Track(kDia0 + 10 * 3600.0, 10);
        // The pause of 700 s exceeds the limit of 600 s, so with the setting on the track is cut
        // between its two groups of 10 points.
        Continua(*t, 700.0, 10);
        std::vector<std::unique_ptr<TTrack>> recibidos;
        recibidos.push_back(std::move(t));
        Recibe(std::move(recibidos));
        ASSERT_EQ(vuelos->Count(), c.tracks) << c.separa;
        int puntos = 0;
        for (int i = 0; i < vuelos->Count(); ++i) {
            TTrack* v = vuelos->Track(i);
            puntos += v->NumPuntos();
            // The pieces must arrive already calculated: no recalculation pending and a distance
            // above zero.
            EXPECT_EQ(v->recalcular, 0) << c.separa;
            EXPECT_GT(v->distancia_2d, 0.0f) << c.separa;
        }
        // Cutting must not lose or repeat a point, so the sum is 20 with and without the split.
        EXPECT_EQ(puntos, 20);
        if (c.tracks == 2) {
            EXPECT_EQ(vuelos->Track(0)->NumPuntos(), 10);
            EXPECT_STRNE(vuelos->Track(0)->Nombre().c_str(), vuelos->Track(1)->Nombre().c_str());
        }
    }
}

TEST_F(TrackCollection, GapsAtTheEndOrOfTenMinutesDoNotSplit) {
    auto t = Track(kDia0, 10);
    Continua(*t, 600.0, 5);  // not more than 600 s
    Continua(*t, 5000.0, 2); // a break at one of the last two points
    std::vector<std::unique_ptr<TTrack>> recibidos;
    recibidos.push_back(std::move(t));
    Recibe(std::move(recibidos));
    ASSERT_EQ(vuelos->Count(), 1);
    // Both breaks are kept inside one track, which gives 10 + 5 + 2 = 17 points.
    EXPECT_EQ(vuelos->Track(0)->NumPuntos(), 17);
}

TEST_F(TrackCollection, TracksWithoutTimesAreAddedAndReported) {
    auto t = Track(0.0, 8);
    // The track is calculated first, before it is asked whether it has no times.
    t->RecalculateTodo();
    ASSERT_TRUE(t->Sin_Tiempos());
    std::vector<std::unique_ptr<TTrack>> recibidos;
    recibidos.push_back(std::move(t));
    const std::string informe = Recibe(std::move(recibidos));
    // This is the one case here with a text in the report; it comes from the language table, so
    // the test does not fix its wording.
    EXPECT_EQ(informe, IdiomaGPS().vuelos[224].c_str());
    ASSERT_EQ(vuelos->Count(), 1);
    // Without times the start is not taken for standing still: the track keeps what a recalculation of
    // its own keeps.
    auto igual = Track(0.0, 8);
    igual->RecalculateTodo();
    igual->recalcular = 1;
    igual->Recalculate(true, true, true, nullptr);
    // The expected number comes from a twin built the same way and not from the literal 8.
    EXPECT_EQ(vuelos->Track(0)->NumPuntos(), igual->NumPuntos());
}

TEST_F(TrackCollection, StationaryStartIsTrimmedOnlyWhileTheSettingIsOn) {
    struct Caso {
        bool recorta;
        bool firmado;
        int puntos;
    } casos[] = {{true, false, 22}, {false, false, 40}, {true, true, 40}};
    for (const Caso& c : casos) {
        vuelos->Vacia();
        Config().Trim_Downloaded_Tracks = c.recorta;
        // 20 points standing, then 20 moving 60 m every 10 s; the walk back from where the flight leaves the
        // ground box stops at point 18, the last one whose neighbours stand.
        auto t = Track(kDia0 + 10 * 3600.0, 20, 10.0, 0.0);
        // The moving points are made from the last standing one, so they keep its flags and
        // height, and their times continue without a pause.
        const TPuntVol quieto = *t->Punto(19);
        for (int i = 1; i <= 20; ++i) {
            TPuntVol p = quieto;
            // Steps of 60 m in 10 s are 6 m/s. Trimming removes the 18 points before index 18,
            // which leaves 40 - 18 = 22.
            p.punto.De_Doubles(2.0 + 60.0 * i / 84000.0, 41.0);
            p.tiempo = quieto.tiempo + 10.0 * i;
            t->Anyade_Punto(p, -1, true);
        }
        t->tipo_planeador = "Glider"; // only flights are trimmed
        // A track with this record keeps its 40 points even while trimming is switched on.
        if (c.firmado) t->registro_g = "GABCDEF";
        std::vector<std::unique_ptr<TTrack>> recibidos;
        recibidos.push_back(std::move(t));
        Recibe(std::move(recibidos));
        ASSERT_EQ(vuelos->Count(), 1);
        EXPECT_EQ(vuelos->Track(0)->NumPuntos(), c.puntos) << c.recorta << c.firmado;
    }
}

TEST_F(TrackCollection, EmptyAndFailedDownloadsAddNothingButTheRealTracks) {
    // Of the five entries just the one with 5 points counts: two are empty, one is null and one
    // has a single point. The missing ones cause no report.
    std::vector<std::unique_ptr<TTrack>> recibidos;
    recibidos.push_back(std::make_unique<TTrack>(nullptr));
    recibidos.push_back(Track(kDia0, 5));
    recibidos.push_back(nullptr);
    recibidos.push_back(Track(kDia0 + 3600.0, 1)); // fewer than two points
    recibidos.push_back(std::make_unique<TTrack>(nullptr));
    EXPECT_EQ(Recibe(std::move(recibidos)), "");
    ASSERT_EQ(vuelos->Count(), 1);
    EXPECT_EQ(vuelos->Track(0)->NumPuntos(), 5);

    std::vector<std::unique_ptr<TTrack>> fallidos;
    fallidos.push_back(Track(kDia0, 5));
    // The same kind of track that was accepted above is dropped when the download is marked as
    // failed.
    Recibe(std::move(fallidos), false);
    EXPECT_EQ(vuelos->Count(), 1);
    Recibe({});
    EXPECT_EQ(vuelos->Count(), 1);
}

TEST_F(TrackCollection, StatisticsSumOverTheTracks) {
    TValCampo v;
    const TParamsRetValCampo params;
    // An empty collection still answers these fields with true and a value of 0, while field 108
    // below is refused.
    for (int campo : {1901, 1902, 124, 186, 153}) {
        ASSERT_TRUE(vuelos->Retorna_Val_Campo_Global2(TEnumCampo(campo), v, params)) << campo;
        EXPECT_EQ(v.AsDouble(), 0.0) << campo;
    }
    EXPECT_TRUE(vuelos->Retorna_Val_Campo_Global2(TEnumCampo(2706), v, params));
    EXPECT_FALSE(vuelos->Retorna_Val_Campo_Global2(TEnumCampo(108), v, params));

    auto a = Track(kDia0, 5);
    auto b = Track(kDia0 + 100.0, 7);
    a->RecalculateTodo();
    b->RecalculateTodo();
    // After release the test no longer owns the tracks; the collection holds them from here on.
    vuelos->Anyade(a.release(), -1, true);
    vuelos->Anyade(b.release(), -1, true);
    ASSERT_TRUE(vuelos->Retorna_Val_Campo_Global2(TEnumCampo(1901), v, params));
    EXPECT_EQ(v.AsDouble(), 2.0);
    ASSERT_TRUE(vuelos->Retorna_Val_Campo_Global2(TEnumCampo(1902), v, params));
    // Field 1901 counts the tracks, and field 1902 adds up their points, 5 + 7 = 12.
    EXPECT_EQ(v.AsDouble(), 12.0);
    EXPECT_EQ(vuelos->Primer_Track(), vuelos->Track(0));
}

TEST_F(TrackCollection, SortingByDistanceWithoutACentreListsUnsorted) {
    // The later track is added first, so the order of adding differs from the order of time.
    for (double inicio : {kDia0 + 500.0, kDia0}) {
        auto t = Track(inicio, 3);
        t->SetNombre(TStringNomFitx(std::to_string(int(inicio)).c_str()));
        vuelos->Anyade(t.release(), -1, true);
    }
    // There is no centre to measure from, so the order stays marked as needed, and the listing
    // still returns both tracks as they stand.
    vuelos->SortBy(TEnumCampo(713), 1, nullptr);
    EXPECT_TRUE(vuelos->IsReorderNeeded());
    TVectorElementosGPS hijos(4, 4, false);
    TObtenHijosParams params;
    ASSERT_EQ(vuelos->ObtenHijos_Adv(hijos, &params), 2);
    EXPECT_EQ(hijos[0], vuelos->Track(0));
    // Only tracks and folder files are asked for.
    params.tipo = OBJ_RUTA;
    TVectorElementosGPS rutas(4, 4, false);
    EXPECT_EQ(vuelos->ObtenHijos_Adv(rutas, &params), 0);
}

TEST(RouteCollection, ItineraryRouteIsMadeOnce) {
    TVecRutas rutas(nullptr);
    // The search alone does not create the route. The first call of Obten_Ruta_Itinerario makes
    // it, and the second must return the same object, so the count stays at 1.
    EXPECT_EQ(rutas.Busca_Ruta_Itinerario(), nullptr);
    TRuta* r = rutas.Obten_Ruta_Itinerario();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->Nombre().c_str(), "ItineraryRoute.rte");
    EXPECT_EQ(rutas.Obten_Ruta_Itinerario(), r);
    EXPECT_EQ(rutas.Count(), 1);
    EXPECT_EQ(rutas.Busca_Ruta_Itinerario(), r);
    EXPECT_EQ(rutas.Ruta_Calculada(), nullptr);
}

TEST_F(TrackCollection, LiveTrackLogsAreRemovedAndLeftOutOnRequest) {
    auto vivo = Track(kDia0, 3);
    vivo->MarcaTrackLog();
    // The pointer is kept before ownership passes on, so the track can be recognised in the
    // collection afterwards.
    TTrack* log = vivo.get();
    vuelos->Anyade(Track(kDia0 + 50.0, 3).release(), -1, true);
    vuelos->Anyade(vivo.release(), -1, true);
    TObtenHijosParams params;
    // This switch leaves live logs out of the listing, so one of the two tracks remains.
    params.bytes[5] = true;
    TVectorElementosGPS sin_vivos(4, 4, false);
    EXPECT_EQ(vuelos->ObtenHijos_Adv(sin_vivos, &params), 1);
    // The earlier start of the live log makes it the first track.
    EXPECT_EQ(vuelos->Primer_Track(), log);
    // From here on, log no longer points to a track of the collection.
    vuelos->Elimina_Tracks_Vivos();
    ASSERT_EQ(vuelos->Count(), 1);
    EXPECT_FALSE(vuelos->Track(0)->EsTrackLog());
    // A non-track is no child to take out.
    TBaliza baliza;
    EXPECT_FALSE(vuelos->Saca_Hijo(&baliza));
}

TEST(RouteCollection, CalculatedRoutesAreNotListed) {
    TVecRutas rutas(nullptr);
    auto* calculada = new TRuta(nullptr);
    // An empty leg list is enough to make the route a calculated one. It can be reached through
    // Ruta_Calculada but stays out of the list of children.
    calculada->SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    auto* propia = new TRuta(nullptr);
    rutas.Anyade(calculada, -1, true);
    rutas.Anyade(propia, -1, true);
    EXPECT_EQ(rutas.Ruta_Calculada(), calculada);
    TVectorElementosGPS hijos(4, 4, false);
    ASSERT_EQ(rutas.ObtenHijos_Adv(hijos, nullptr), 1);
    EXPECT_EQ(hijos[0], propia);
    TVectorComandas menu;
    EXPECT_TRUE(rutas.SetMenuPopup(menu, EFlagsContextMenuElemGPS(0), 0));
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_EQ(menu[0].command, 803);
    EXPECT_EQ(menu[1].command, 151);
}

TEST(RouteCollection, DroppedWaypointIsTakenWhileAtMostOneRouteIsThere) {
    TVecRutas rutas(nullptr);
    TBaliza baliza;
    TTrack track;
    for (int n : {0, 1, 2}) {
        // The collection is not emptied between rounds; it is filled up to n, so it holds 0, 1 and
        // then 2 routes. The waypoint is accepted for the first two and refused for the third.
        while (rutas.Count() < n)
            rutas.Anyade(new TRuta(nullptr), -1, true);
        EXPECT_EQ(rutas.Aceptas_Drag(&baliza, false), n <= 1) << n;
    }
    // For a track the second argument decides the answer, whereas a null element is refused even
    // when it is true.
    EXPECT_FALSE(rutas.Aceptas_Drag(&track, false));
    EXPECT_TRUE(rutas.Aceptas_Drag(&track, true));
    EXPECT_FALSE(rutas.Aceptas_Drag(nullptr, true));
    TValCampo v;
    // The memory is filled in, yet the answer is false.
    EXPECT_FALSE(rutas.Retorna_Val_Campo_Global2(TEnumCampo(2706), v, TParamsRetValCampo()));
    EXPECT_GT(v.AsDouble(), 0.0);
}

} // namespace
