// The waypoint list and file: unique names, the proximity search of alarms and speed cameras, reordering,
// dropping files onto files, the save-as name, the data-tree listing and clones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

#include "model/elements/attachments.h"
#include "model/elements/element_clone.h"
#include "model/elements/element_lifetime.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "waypoints/geocache_visits.h"
#include "waypoints/waypoint_list.h"

namespace {

// Builds a waypoint and appends it to the list, which holds it from then on; the returned pointer
// is for further changes, not for deleting. The radius is the alarm circle in metres, zero when
// omitted. Callers that search afterwards call Recalcula_Extremos once all waypoints are in.
TBaliza* Nueva(TBalizas& lista, double lon, double lat, const char* nombre, float radio = 0.0f) {
    auto* b = new TBaliza(&lista);
    b->punto.De_Doubles(lon, lat);
    b->SetSubString(TBaliza::kNombre, nombre);
    b->SetRadio(radio);
    lista.Inserta(b, -1, false);
    return b;
}

// A point east of p by the metres (small distances).
TPuntoCoord AlEste(const TPuntoCoord& p, double metros) {
    TPuntoCoord r;
    // The bearing is in radians clockwise from north, so half of pi points east. The result comes
    // back through the first argument.
    p.Punto_Por_Rumbo_Distancia(r, std::numbers::pi / 2, metros);
    return r;
}

// Asks two different lists for a name with the same prefix and expects consecutive numbers, which
// shows that the counter does not belong to either list. The tests compare numbers relative to
// each other because earlier tests in the process may have moved the counter.
TEST(WaypointList, UniqueNamesCountAcrossLists) {
    TBalizas a, b;
    Nueva(a, 1.0, 1.0, "wpt001");
    TBaliza x, y;
    // The counter is program-wide: whatever it stands at, the next name is past every taken one.
    a.Nombre_Unico(x, "wpt");
    const DString primero = x.GetSubString(TBaliza::kNombre);
    EXPECT_NE(primero, "wpt001");
    EXPECT_EQ(std::strncmp(primero.c_str(), "wpt", 3), 0);
    b.Nombre_Unico(y, "wpt");
    // The number starts right after the three letters of the prefix; atoi also copes with its
    // leading zeros.
    const int n1 = std::atoi(primero.c_str() + 3), n2 = std::atoi(y.GetSubString(TBaliza::kNombre).c_str() + 3);
    EXPECT_EQ(n2, n1 + 1);
    EXPECT_GT(x.tiempo, 1.0); // a waypoint without a name is stamped now
}

TEST(WaypointList, UniqueNameSkipsTakenNames) {
    TBalizas a;
    TBaliza sonda;
    a.Nombre_Unico(sonda, "zz");
    // The probe shows where the counter stands, since its value cannot be known beforehand. If the
    // probe gets zz005, the list is given a waypoint zz006, and the next request has to pass over
    // it and answer zz007.
    const int n = std::atoi(sonda.GetSubString(TBaliza::kNombre).c_str() + 2);
    char siguiente[16];
    std::snprintf(siguiente, sizeof siguiente, "zz%03d", n + 1);
    Nueva(a, 1.0, 1.0, siguiente);
    TBaliza otra;
    a.Nombre_Unico(otra, "zz");
    char esperado[16];
    std::snprintf(esperado, sizeof esperado, "zz%03d", n + 2);
    EXPECT_STREQ(otra.GetSubString(TBaliza::kNombre).c_str(), esperado);
}

// Switches the waypoint alarm on for each test and puts back both settings the tests touch, as the
// configuration is shared by the whole process.
class Proximity : public ::testing::Test {
protected:
    void SetUp() override {
        alarma = bool(Config().Waypoint_Alarm);
        radar = float(Config().DefaultRADAR_radius);
        Config().Waypoint_Alarm = true;
    }
    void TearDown() override {
        Config().Waypoint_Alarm = alarma;
        Config().DefaultRADAR_radius = radar;
    }
    bool alarma = true;
    float radar = 1000.0f;
};

// A waypoint counts when the traveller is inside its own circle, and the nearest of those wins. At
// 80 m with radius 100 "far" counts, at 30 m with radius 100 "near" counts, and at 20 m with
// radius 10 "small" does not, so the answer is "near" with distance 30.
TEST_F(Proximity, WithoutHeadingTheNearestWithinItsRadius) {
    TBalizas lista;
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    const TPuntoCoord p1 = AlEste(aqui, 80.0), p2 = AlEste(aqui, 30.0), p3 = AlEste(aqui, 20.0);
    Nueva(lista, p1.Longitud(), p1.Latitud(), "far", 100.0f);
    Nueva(lista, p2.Longitud(), p2.Latitud(), "near", 100.0f);
    Nueva(lista, p3.Longitud(), p3.Latitud(), "small", 10.0f); // nearer, but its circle is smaller
    lista.Recalcula_Extremos();
    float d = 0.0f;
    // A negative heading means that the direction of travel is unknown, so position and radius
    // alone decide.
    TBaliza* b = lista.BuscaProximidad(aqui, -1.0f, d);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), "near");
    EXPECT_NEAR(d, 30.0f, 1.0f);
    // The index of the last match is remembered in the list; "near" was inserted second.
    EXPECT_EQ(lista.UltimaCercana(), 1);
    TPuntoCoord lejos;
    // One degree of longitude at this latitude is about 84 km, far outside each circle. A search
    // without a match must also clear the remembered index, or the previous waypoint would still
    // pass for the current one.
    lejos.De_Doubles(3.0, 41.0);
    EXPECT_EQ(lista.BuscaProximidad(lejos, -1.0f, d), nullptr);
    EXPECT_EQ(lista.UltimaCercana(), -1);
}

// Both cameras have a circle of 500 m that includes the traveller, so distance alone makes the
// difference: at 40 m it is reported although it is not ahead, at 200 m it is not.
TEST_F(Proximity, SpeedCameraBehindCountsOnlyWhenVeryClose) {
    Config().DefaultRADAR_radius = 1000.0f;
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    const float norte = 0.0f; // heading north, cameras to the east are off to the side
    struct Caso {
        double metros;
        bool hallada;
        float distancia;
    };
    for (const Caso& c : {Caso{40.0, true, -40.0f}, Caso{200.0, false, 0.0f}}) {
        TBalizas lista;
        // Marks the list as one of speed cameras, for which the heading matters.
        lista.SetRadar(true);
        const TPuntoCoord p = AlEste(aqui, c.metros);
        Nueva(lista, p.Longitud(), p.Latitud(), "cam", 500.0f); // its circle reaches the traveller
        lista.Recalcula_Extremos();
        float d = 0.0f;
        TBaliza* b = lista.BuscaProximidad(aqui, norte, d);
        EXPECT_EQ(b != nullptr, c.hallada) << c.metros;
        if (b) {
            // The sign carries information: a camera that is not ahead is reported with a negative
            // distance, here -40 for one 40 m away. Callers must take the absolute value to get
            // metres.
            EXPECT_NEAR(d, c.distancia, 1.0f);
        }
    }
}

// The camera is 300 m straight ahead with a circle of 500 m, so position and distance are right in
// all cases and its own direction is what decides. 40 degrees off the heading is accepted and 46
// is refused, so the limit lies between them.
TEST_F(Proximity, CameraDirectionMustMatchTheHeading) {
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    TPuntoCoord delante;
    aqui.Punto_Por_Rumbo_Distancia(delante, 0.0, 300.0); // north, ahead
    struct Caso {
        int grados_camara;
        bool hallada;
    };
    for (const Caso& c : {Caso{0, true}, Caso{40, true}, Caso{46, false}, Caso{180, false}}) {
        TBalizas lista;
        lista.SetRadar(true);
        TBaliza* cam = Nueva(lista, delante.Longitud(), delante.Latitud(), "cam", 500.0f);
        // The direction is stored halved so that a full circle fits in a byte: 40 degrees is
        // stored as 20 and 180 as 90. The cases use even degrees, as an odd one would lose its
        // last unit.
        cam->SetDireccion(uint8_t(c.grados_camara / 2));
        lista.Recalcula_Extremos();
        float d = 0.0f;
        EXPECT_EQ(lista.BuscaProximidad(aqui, 0.0f, d) != nullptr, c.hallada) << c.grados_camara;
    }
}

// Small lists are scanned whole; from 201 waypoints the scan stops at the first one north of the
// band around the traveller. That shortcut relies on the list being ordered from south to north.
// This list breaks the order on purpose, so the target 20 m away is found with 200 waypoints and
// missed with 201.
TEST_F(Proximity, LatitudeBandOnlyFromTwoHundredAndOneWaypoints) {
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    const TPuntoCoord cerca = AlEste(aqui, 20.0);
    for (int n : {200, 201}) {
        TBalizas lista;
        // A waypoint well north of the band comes first: in a large list it ends the scan.
        Nueva(lista, 2.0, 41.5, "north");
        // One waypoint in the north, n - 2 in the south and the target add up to n, which the
        // assertion on Count confirms.
        for (int i = 1; i < n - 1; ++i)
            Nueva(lista, 2.0 + i * 1e-4, 40.9, "south");
        Nueva(lista, cerca.Longitud(), cerca.Latitud(), "target", 100.0f);
        ASSERT_EQ(lista.Count(), n);
        lista.Recalcula_Extremos();
        float d = 0.0f;
        TBaliza* b = lista.BuscaProximidad(aqui, -1.0f, d);
        if (n == 200) {
            ASSERT_NE(b, nullptr);
            EXPECT_STREQ(b->GetSubString(TBaliza::kNombre).c_str(), "target");
        } else {
            EXPECT_EQ(b, nullptr);
        }
    }
}

// Every waypoint sits exactly on the traveller with a circle of 100 m, so any of them would match.
// The null answer can therefore come only from the list being one over the limit.
TEST_F(Proximity, LargeListsAreRefused) {
    TBalizas lista;
    for (int i = 0; i < TBalizas::kMaximoProximidad + 1; ++i)
        Nueva(lista, 2.0, 41.0, "x", 100.0f);
    lista.Recalcula_Extremos();
    TPuntoCoord aqui;
    aqui.De_Doubles(2.0, 41.0);
    float d = 0.0f;
    EXPECT_EQ(lista.BuscaProximidad(aqui, -1.0f, d), nullptr);
}

// Fixes the starting state of a list and what a load changes in it. New means without a file of
// its own, which is different from modified: a fresh list is new but not modified, and a loaded
// one is neither.
TEST(WaypointList, AFreshFileIsEmptyAndNewUntilALoadSaysOtherwise) {
    TBalizas lista;
    EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagNuevo)) << "never saved under a name of its own";
    EXPECT_FALSE(lista.Modificado());
    EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagExpandido));
    EXPECT_EQ(lista.Nombre().strlen(), 0);
    EXPECT_EQ(lista.UltimaCercana(), -1);
    EXPECT_FLOAT_EQ(lista.EscalaMaxima(), -1.0f);
    test_support::TempFolder carpeta("fresh");
    const std::string ruta = carpeta.Root() + "/a.wpt";
    Nueva(lista, 1.0, 1.0, "a");
    DString error;
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
    // The flags are checked on a second list that was loaded, so they come from LeeEx and not from
    // the save.
    TBalizas leida;
    ASSERT_TRUE(leida.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, false, "")) << error.c_str();
    EXPECT_FALSE(leida.TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_FALSE(leida.Modificado());
    EXPECT_EQ(leida.Count(), 1);
}

// A list without a name gets one at its first change: a numbered Waypoints file in the first
// folder of the data setting. Waypoints1.wpt is created beforehand, so the number has to move past
// a name in use.
TEST(WaypointList, ANewListIsNamedInTheFirstDataFolder) {
    test_support::TempFolder carpeta("wpt_name");
    const DString datos_antes = Config().Data.texto.d_str();
    // The setting holds several folders separated by semicolons, and the temporary one comes
    // first. Changing the text is not enough: Parse has to run before the folder list follows it.
    Config().Data.texto = (carpeta.Root() + ";/elsewhere").c_str();
    Config().Data.Parse(true);
    // A name that exists is never handed out.
    FILE* f = std::fopen((carpeta.Root() + "/Waypoints1.wpt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    TBalizas lista;
    Nueva(lista, 1.0, 1.0, "a");
    lista.TeModifique(TeModifiqueParam(0));
    // The name is copied and the settings are put back before the assertions that follow, because
    // a failed ASSERT leaves the function at once and would skip the restoring.
    const std::string nombre = lista.Nombre().c_str();
    Config().Data.texto = datos_antes.c_str();
    Config().Data.Parse(true);
    const std::string prefijo = carpeta.Root() + "/Waypoints";
    ASSERT_EQ(nombre.rfind(prefijo, 0), 0u) << nombre;
    // There must be at least one character between the prefix and the four of ".wpt". This also
    // keeps the lengths used by the substr calls below from wrapping around.
    ASSERT_GT(nombre.size(), prefijo.size() + 4);
    EXPECT_EQ(nombre.substr(nombre.size() - 4), ".wpt") << nombre;
    const std::string numero = nombre.substr(prefijo.size(), nombre.size() - 4 - prefijo.size());
    EXPECT_EQ(numero.find_first_not_of("0123456789"), std::string::npos) << nombre;
    EXPECT_NE(nombre, carpeta.Root() + "/Waypoints1.wpt");
    // Getting a name does not write a file, so the list still counts as new.
    EXPECT_TRUE(lista.TieneFlag(TElementoGPS::kFlagNuevo));
}

// A list read from a KMZ is offered a WPT name in the same folder, with the extension in capitals,
// while a GPX keeps its own name. The paths need not exist, as the names are merely set on the
// list.
TEST(WaypointList, SaveAsNameOfAKmzIsWpt) {
    TBalizas lista;
    lista.SetNombre(TStringNomFitx("/data/a.kmz"));
    EXPECT_STREQ(lista.Get_Nom_Guardar_Como().c_str(), "/data/a.WPT");
    lista.SetNombre(TStringNomFitx("/data/b.gpx"));
    EXPECT_STREQ(lista.Get_Nom_Guardar_Como().c_str(), "/data/b.gpx");
}

// While the list is ordered by distance a move by hand is refused, since the order does not belong
// to the user then. With no sort field, -1, the move by one place works until the waypoint is
// last. The checks are EXPECTs, so the line restoring the setting is reached even when one fails.
TEST(WaypointList, ReorderingRefusedWhileSortedByDistance) {
    const int antes = int(Config().Wpts_Ordenar.Campo);
    TBalizas lista;
    TBaliza* a = Nueva(lista, 1.0, 1.0, "a");
    Nueva(lista, 1.0, 1.1, "b");
    Config().Wpts_Ordenar.Campo = 713;
    EXPECT_FALSE(lista.Desplaza_Orden_hijo(a, 1));
    Config().Wpts_Ordenar.Campo = -1;
    EXPECT_TRUE(lista.Desplaza_Orden_hijo(a, 1));
    EXPECT_EQ(lista.At(1), a);
    EXPECT_FALSE(lista.Desplaza_Orden_hijo(a, 1)); // no slot past the end
    Config().Wpts_Ordenar.Campo = antes;
}

TEST(WaypointList, DroppingAFileAppendsCopiesAndDeletesIt) {
    TBalizas destino;
    Nueva(destino, 1.0, 1.0, "own");
    // On the heap because Inserta_Hijo deletes the dropped list after taking its waypoints; a
    // local object would be destroyed twice. The pointer must not be used after the call.
    auto* soltado = new TBalizas;
    Nueva(*soltado, 2.0, 2.0, "a");
    Nueva(*soltado, 3.0, 3.0, "b");
    DString error;
    EXPECT_EQ(destino.Inserta_Hijo(soltado, TParamsInsertaHijo(), error), &destino); // soltado is deleted
    ASSERT_EQ(destino.Count(), 3);
    EXPECT_STREQ(destino.At(2)->GetSubString(TBaliza::kNombre).c_str(), "b");
    // The appended waypoints have to name the new list as their parent, since the old one no
    // longer exists.
    EXPECT_EQ(destino.At(2)->GetPadre(), &destino);
    EXPECT_TRUE(destino.TieneFlag(TElementoGPS::kFlagModificado));
}

// A waypoint with everything that points back at it: a shape, attachments and a link.
struct Agrupada : ::testing::Test {
    // Leaves three waypoints, w0 to w2, and hangs everything on the middle one, w1. Its
    // attachments and shape hold a pointer to it as their parent, and the link table holds its
    // address, so moving it in memory means correcting all of these.
    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            Nueva(lista, 1.0 + i, 1.0, ("w" + std::to_string(i)).c_str());
        lista.Elimina_SubObjeto(3); // a hole-free end; the grouping must also skip holes elsewhere
        TBaliza* b = lista.At(1);
        b->CreateContenedor(b);
        b->GetContenedor(0)->Anyade_Fichero("/data/picture.jpg", nullptr, ADJ_IMAGEN);
        auto forma = std::make_unique<TPolilineaCoords>();
        TPuntoCoord p;
        p.De_Doubles(5.0, 5.0);
        forma->puntos.push_back(p);
        // The shape passes to the waypoint here; forma is empty afterwards.
        b->PonForma(std::move(forma));
        TTablaLinksElemGPS::Linka(&socio, b);
    }
    // The link table knows the partner by its address, so it has to be told before the partner is
    // destroyed. Tests may already have done so, and this call then finds no link left.
    void TearDown() override { TTablaLinksElemGPS::Deleted(&socio); }

    TBalizas lista;
    TElementoGPS socio{OBJ_TEXTO, nullptr};
};

// Agrupa moves the waypoints into one block of memory, which changes their addresses. Pointers
// taken before it are stale, so the test fetches the waypoint again by index and uses the old
// pointer for comparison, without following it.
TEST_F(Agrupada, GroupingKeepsOrderShapeAttachmentsAndLinks) {
    const TBaliza* antes = lista.At(1);
    lista.Agrupa();
    ASSERT_TRUE(lista.Agrupada());
    ASSERT_EQ(lista.Count(), 3);
    TBaliza* b = lista.At(1);
    EXPECT_NE(b, antes) << "the waypoints live in the block now";
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(lista.At(i)->GetSubString(TBaliza::kNombre).c_str(), ("w" + std::to_string(i)).c_str());
        EXPECT_EQ(lista.At(i)->GetPadre(), &lista);
    }
    ASSERT_NE(b->GetContenedor(0), nullptr);
    EXPECT_EQ(b->GetContenedor(0)->GetPadre(), b);
    EXPECT_STREQ(b->GetContenedor(0)->Lista_Nombres().c_str(), "picture.jpg");
    ASSERT_NE(b->Forma(), nullptr);
    EXPECT_EQ(b->Forma()->GetPadre(), b);
    // The link is asked from both ends: correcting one direction alone would leave the other
    // pointing at the old address.
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&socio), b);
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(b), &socio);
    // The partner dies: the waypoint at its new address is told (a stale address would be a use after
    // free under the address sanitizer).
    TTablaLinksElemGPS::Deleted(&socio);
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(b), nullptr);
}

// Walks through operations that a block cannot absorb, grouping the list again between them. After
// each, the waypoints must be complete, with their parents and links following them to the new
// addresses.
TEST_F(Agrupada, ChangesInTheMiddleLeaveTheBlockWithTheWaypointsWhole) {
    lista.Agrupa();
    ASSERT_TRUE(lista.Agrupada());
    // A new waypoint beyond the block's room: every waypoint moves to a slot of its own, links included.
    TBaliza* nueva = lista.Anyade_Nueva();
    EXPECT_FALSE(lista.Agrupada());
    EXPECT_EQ(nueva->GetPadre(), &lista);
    ASSERT_EQ(lista.Count(), 4);
    // Fetched again because leaving the block has moved the waypoint once more.
    TBaliza* b = lista.At(1);
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&socio), b);
    ASSERT_NE(b->GetContenedor(0), nullptr);
    EXPECT_EQ(b->GetContenedor(0)->GetPadre(), b);
    EXPECT_EQ(b->Forma()->GetPadre(), b);
    // Grouped again, then sorted: sorting leaves the block first.
    lista.Agrupa();
    ASSERT_TRUE(lista.Agrupada());
    // The arguments are swapped in the comparison, which sorts by latitude in the opposite
    // direction to CompararLatitud.
    lista.Ordena([](const TBaliza* x, const TBaliza* y) { return TBalizasBase::CompararLatitud(y, x); });
    EXPECT_FALSE(lista.Agrupada());
    EXPECT_EQ(lista.Count(), 4);
    // Deleting in the middle of a block keeps the others.
    lista.Agrupa();
    EXPECT_TRUE(lista.Elimina_SubObjeto(0));
    EXPECT_EQ(lista.Count(), 3);
    // The sort may have changed the place of the linked waypoint, so it is reached through the
    // link and not through an index.
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(&socio)->GetPadre(), &lista);
}

// There are two ways to take a waypoint out. Saca_Hijo promises that the address passed in stays
// valid for the caller, which a slot inside a block cannot offer, so it refuses and changes
// nothing. SueltaBaliza takes a position and returns the address to use from then on, dissolving
// the block for it.
TEST_F(Agrupada, AGroupedWaypointIsNotLetGoByItsAddress) {
    lista.Agrupa();
    TBaliza* b = lista.At(2);
    // Its address dies with the block: whoever asked would be left holding freed memory.
    EXPECT_FALSE(lista.Saca_Hijo(b));
    EXPECT_EQ(lista.Count(), 3);
    // Taking it out by position gives it a place of its own first.
    TElementoGPS* suelta = lista.SueltaBaliza(2);
    ASSERT_NE(suelta, nullptr);
    EXPECT_FALSE(lista.Agrupada());
    EXPECT_EQ(suelta->GetPadre(), nullptr);
    EXPECT_STREQ(static_cast<TBaliza*>(suelta)->GetSubString(TBaliza::kNombre).c_str(), "w2");
    // Once let go, the waypoint has no parent and belongs to the caller, who has to delete it.
    delete suelta;
    EXPECT_EQ(lista.Count(), 2);
}

// A block holds plain waypoints, so a derived one moved into it would lose its type. One such
// element is enough to leave the entire list ungrouped, and the cast proves that it is still a
// TRkBaliza.
TEST(WaypointList, MarksOfTrackPointsAreNeverGroupedIntoPlainWaypoints) {
    TBalizas lista;
    Nueva(lista, 1.0, 1.0, "a");
    lista.Inserta(new TRkBaliza(&lista), -1, false);
    lista.Agrupa();
    EXPECT_FALSE(lista.Agrupada());
    EXPECT_NE(dynamic_cast<TRkBaliza*>(lista.At(1)), nullptr);
}

// Moves the waypoints and the attachments of the second list into the first without copying, so
// the source ends with neither. The new parent matters because b is left empty and may die at any
// time.
TEST(WaypointList, AbsorbTakesWaypointsAndReparentsThem) {
    TBalizas a, b;
    Nueva(a, 1.0, 1.0, "a");
    Nueva(b, 2.0, 2.0, "b");
    b.CreateContenedor(&b);
    a.Absorbe(b);
    EXPECT_EQ(b.Count(), 0);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.At(1)->GetPadre(), &a);
    EXPECT_NE(a.GetContenedor(0), nullptr);
    EXPECT_EQ(b.GetContenedor(0), nullptr);
    // Searching for "B" finds "b": the lookup ignores case.
    EXPECT_EQ(a.Busca_Nombre("B"), 1);
    EXPECT_EQ(a.Mas_Cercana(a.At(1)->punto), 1);
}

// The listing of a data tree, with the visit log of a test folder.
class WaypointListing : public test_support::TempFolderTest {
protected:
    // Points the data folder at the temporary one, so that the visit log is a test file and not
    // the user's. Olvida comes after Parse, so that visits remembered from the previous folder are
    // dropped once the new one is in force; TearDown repeats the same order with the old folder.
    void SetUp() override {
        antes_datos = Config().Data.texto.c_str();
        Config().Data.texto = dir.c_str();
        Config().Data.Parse(true);
        TVisitasGeocache::Olvida();
        antes_campo = int(Config().Wpts_Ordenar.Campo);
        antes_ocultar = bool(Config().Hide_Found_Geocaches);
        // Without a sort field the children are listed in the order of insertion, which the
        // expected texts rely on.
        Config().Wpts_Ordenar.Campo = -1;
    }
    void TearDown() override {
        Config().Data.texto = antes_datos.c_str();
        Config().Data.Parse(true);
        TVisitasGeocache::Olvida();
        Config().Wpts_Ordenar.Campo = antes_campo;
        Config().Hide_Found_Geocaches = antes_ocultar;
    }
    // Joins the names of the listed elements with commas, so that one comparison covers which
    // elements are present and in what order.
    static std::string Nombres(const TVectorElementosGPS& v) {
        std::string s;
        for (int i = 0; i < v.Count(); ++i) {
            DString n;
            v[i]->Nom__Elemento(n);
            s += (i ? "," : "") + std::string(n.c_str());
        }
        return s;
    }
    DString antes_datos;
    int antes_campo = -1;
    bool antes_ocultar = true;
};

// Three conditions must meet for a waypoint to be hidden: the setting is on, the list counts as a
// geocache file, and the visit says it was found. GC2 has a visit that failed and GC3 none, so
// both remain listed in every case.
TEST_F(WaypointListing, FoundGeocachesOfAGeocacheFileAreHiddenWhileTheSettingSaysSo) {
    TVisitasGeocache::Pon_Campo("GC1", CAMPO_VISITA_TIPO, "Found it");
    TVisitasGeocache::Pon_Campo("GC2", CAMPO_VISITA_TIPO, "Didn't find it");
    struct Caso {
        const char* fichero;
        bool ocultar;
        const char* hijos;
    } casos[] = {
        {"/x/caches.loc", true, "GC2,GC3"},
        {"/x/caches.loc", false, "GC1,GC2,GC3"},
        {"/x/plain.wpt", true, "GC1,GC2,GC3"}, // no geocache in it: nothing hidden
    };
    for (const Caso& c : casos) {
        Config().Hide_Found_Geocaches = c.ocultar;
        TBalizas lista;
        // The extension of the name is what tells the first cases from the last; nothing is read
        // from that path.
        lista.SetNombre(TStringNomFitx(c.fichero));
        for (const char* n : {"GC1", "GC2", "GC3"})
            Nueva(lista, 1.0, 1.0, n);
        TVectorElementosGPS hijos(4, 4, false);
        TObtenHijosParams params;
        const int n = lista.ObtenHijos_Adv(hijos, &params);
        EXPECT_EQ(n, hijos.Count());
        EXPECT_EQ(Nombres(hijos), c.hijos) << c.fichero << " " << c.ocultar;
        EXPECT_EQ(params.campo_orden, -1) << "the sort field is reported";
    }
}

// Widens the request step by step over the same data: waypoints alone give 2, no filter adds the
// list's own attachment for 3, and the additional switch adds the photo of the first waypoint for
// 4. A type that the list does not contain gives 0.
TEST_F(WaypointListing, TypeFilterAndAttachmentsOfTheChildren) {
    TBalizas lista;
    TBaliza* a = Nueva(lista, 1.0, 1.0, "a");
    Nueva(lista, 1.0, 1.0, "b");
    lista.CreateContenedor(&lista);
    lista.GetContenedor(0)->Anyade_Fichero("/x/list.txt", nullptr, 0);
    a->CreateContenedor(a);
    a->GetContenedor(0)->Anyade_Fichero("/x/photo.jpg", nullptr, 0);

    TVectorElementosGPS hijos(4, 4, false);
    TObtenHijosParams solo_balizas;
    solo_balizas.tipo = OBJ_BALIZA;
    lista.ObtenHijos_Adv(hijos, &solo_balizas);
    EXPECT_EQ(hijos.Count(), 2);

    // Emptied between requests so that each count belongs to one call. The false goes with
    // elements that the list still owns and that must survive the emptying.
    hijos.Vacia(false);
    TObtenHijosParams todo;
    lista.ObtenHijos_Adv(hijos, &todo);
    EXPECT_EQ(hijos.Count(), 3) << "the waypoints and the list's own attachment";

    hijos.Vacia(false);
    // Asks for the attachments of the children too, not just those of the list itself.
    todo.bytes[7] = true;
    lista.ObtenHijos_Adv(hijos, &todo);
    EXPECT_EQ(hijos.Count(), 4) << "and the attachments of the waypoints";

    hijos.Vacia(false);
    TObtenHijosParams rutas;
    rutas.tipo = OBJ_RUTA;
    EXPECT_EQ(lista.ObtenHijos_Adv(hijos, &rutas), 0);
}

// Clonate copies into an object the caller supplies, and the type in the parameters has to agree
// with both the source and the target. A list clone replaces what the target held: "old"
// disappears and two waypoints remain.
TEST(WaypointList, ClonesCopyIntoTheTargetOfTheirType) {
    TBalizas fuente;
    fuente.SetNombre(TStringNomFitx("/x/fuente.wpt"));
    Nueva(fuente, 1.0, 2.0, "a", 25.0f);
    Nueva(fuente, 3.0, 4.0, "b");
    TBalizas destino;
    Nueva(destino, 9.0, 9.0, "old");

    TElementoGPS::TParamsClonate params;
    params.tipo = OBJ_LISTA_BALIZAS;
    params.destino = &destino;
    ASSERT_TRUE(fuente.Clonate(params));
    ASSERT_EQ(destino.Count(), 2);
    EXPECT_STREQ(destino.At(0)->GetSubString(TBaliza::kNombre).c_str(), "a");
    // The copies are separate objects with the target as parent, so either list can be changed or
    // destroyed without touching the other.
    EXPECT_NE(destino.At(0), fuente.At(0));
    EXPECT_EQ(destino.At(0)->GetPadre(), &destino);
    EXPECT_FLOAT_EQ(destino.At(0)->Radio(), 25.0f);
    EXPECT_STREQ(destino.Nombre().c_str(), "/x/fuente.wpt");
    EXPECT_TRUE(destino.TieneFlag(TElementoGPS::kFlagModificado));
    EXPECT_EQ(fuente.Count(), 2);

    TBaliza copia;
    params.tipo = OBJ_BALIZA;
    params.destino = &copia;
    ASSERT_TRUE(fuente.At(1)->Clonate(params));
    EXPECT_STREQ(copia.GetSubString(TBaliza::kNombre).c_str(), "b");
    EXPECT_DOUBLE_EQ(copia.punto.Longitud(), fuente.At(1)->punto.Longitud());

    // A target of another type is no clone of either.
    params.destino = &destino;
    // The type still says waypoint while the target is a list; the call below tries the opposite
    // mismatch. Both must answer false, since writing into an object of the wrong class would
    // corrupt it.
    EXPECT_FALSE(fuente.At(1)->Clonate(params));
    params.tipo = OBJ_LISTA_BALIZAS;
    params.destino = &copia;
    EXPECT_FALSE(fuente.Clonate(params));
}

} // namespace
