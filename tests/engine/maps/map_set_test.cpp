// Tests of the set of loaded maps: the map count limit and which map it evicts, the order of the maps in
// use, the blank default map, the primary end, the pinned relief and every way its map leaves, the map at
// a place, the memory fields and the map memory budget; and the painting of the set: where it stops, the
// slow-paint lines, the transparent colour and relief rules, the underlay hints, the loading progress and
// the reload of maps whose reload time ran out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "graphics/image_format.h"
#include "maps/map_index.h"
#include "maps/map_memory_budget.h"
#include "maps/map_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

// A map over a rectangle in degrees whose opening only records its options.
class MapaPrueba : public TMapa {
public:
    // The rectangle is calibrated as 1000 by 1000 pixels. The default corners put (7.5, 43.5) in
    // its middle, which is where the painting fixture aims its view, so a test that passes no
    // corners gets a map that covers the whole view.
    MapaPrueba(const char* nombre, int32_t tipo_mapa, float metros_pixel, double lon0 = 7.0, double lat0 = 43.0,
               double lon1 = 8.0, double lat1 = 44.0) {
        TPuntoCoordE a, b;
        a.kind = b.kind = kTipoGrados;
        a.x = lon0, a.y = lat0, b.x = lon1, b.y = lat1;
        Calibra_Rectangulo(a, b, 1000, 1000, nullptr);
        mapa_blanco = 0;
        SetNombre(TStringNomFitx(nombre));
        tipo = tipo_mapa;
        escala_mapa = metros_pixel;
    }
    // Each opening adds one entry with its options, and null options count as an empty text. The
    // return value is `abre`, so opening succeeds unless a test clears that field first.
    bool Carga_Datos(DString& /*error*/, bool, TMonitorProc*, const char* opciones) override {
        cargas.emplace_back(opciones ? opciones : "");
        return abre;
    }
    std::vector<std::string> cargas;
    bool abre = true;
};

// A vector map that paints nothing of its own.
class VectorialPrueba : public TMapaVectorialBase {
public:
    VectorialPrueba() : TMapaVectorialBase(nullptr) {}
    bool Abre(const TStringNomFitx&, DString&, TMonitorProc*, TPolilineaCoords&, const TProyeccion*) override {
        return true;
    }
    float MetrosPorPixel() const override { return 2.0f; }
    int32_t Tipo() const override { return 1; }
    int32_t Datum() const override { return 0; }
};

// The set with its painting watched: each painting is recorded with the hints the view held then, and
// may take a given time on the test's clock.
class CjtoPrueba : public TCjtoCharts {
public:
    using TCjtoCharts::TCjtoCharts;
    struct Pintura {
        // A borrowed pointer, meant for comparing addresses. After the set has been emptied, old
        // entries may name maps that are gone, so the tests clear `pinturas` before they paint
        // again.
        TElementoGPS* mapa;
        // Copied at the moment of painting, because the hints change from map to map.
        // `PistasFondo()` read after `PintaMapas` gives only the state at the end.
        int32_t pistas[2];
        int32_t transparente;
        int32_t alfa;
        int32_t opcion;
    };
    std::vector<Pintura> pinturas;
    // Zero leaves the clock still, so a painting seems to take no time unless a test asks for it.
    uint32_t ms_por_pintura = 0;
    // Static because the clock source is a lambda without captures, which can reach no fixture
    // object. The value therefore survives from one test to the next, and the painting fixture
    // sets it back to 1000.
    static uint32_t reloj;

protected:
    // Stands in for the drawing of one map. It stores the colour, alpha and option the set chose,
    // then moves the clock on, so the set measures exactly `ms_por_pintura` around the call.
    bool Pinta_Capas(TElementoGPS& mapa, IDCcoord& dc, TParamsPintaMapas&, TPinturaMapa& p) override {
        (void)dc;
        pinturas.push_back(
            {&mapa, {PistasFondo()[0], PistasFondo()[1]}, p.color_transparente, p.alfa, p.opcion_bitmap});
        reloj += ms_por_pintura;
        return true;
    }
};
uint32_t CjtoPrueba::reloj = 1000;

class MapSet : public ::testing::Test {
protected:
    // The settings are global to the test program, so they are saved before they are changed.
    // Tests derived from this fixture must call this set-up first and its tear-down last.
    void SetUp() override {
        Carga_Tabla_Datums();
        TConfig& c = Config();
        // TearDown restores these values by position, so a setting added here needs its place in
        // the same order there.
        guardados = {int(c.MapsMaxNumber), int(c.MapOrderMode), int(c.PrimaryMapMode), int(c.Maximum_MegaRAM_for_Maps),
                     int(c.Maximum_MegaRAM_Cache_Maps_v25)};
        // The common start is room for three maps, new maps on top and no memory limit from the
        // settings. Tests that need more than three maps set the count to 0, which lifts the
        // limit.
        c.MapsMaxNumber = 3;
        c.MapOrderMode = 1;
        c.PrimaryMapMode = 1;
        c.Maximum_MegaRAM_for_Maps = 0;
        // The set and the reliefs point at each other. `Sincroniza_Relieves` needs this link to
        // bring the reliefs held by `relieves` among the maps in use.
        set.relieves = &relieves;
        relieves.mapas = &set;
        GetTickCountAdv_SetSource([]() { return CjtoPrueba::reloj; });
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        TConfig& c = Config();
        c.MapsMaxNumber = guardados[0];
        c.MapOrderMode = guardados[1];
        c.PrimaryMapMode = guardados[2];
        c.Maximum_MegaRAM_for_Maps = guardados[3];
        c.Maximum_MegaRAM_Cache_Maps_v25 = guardados[4];
        // The budget record is global too. Without this reset a limit or an in-use callback set by
        // one test would decide which maps stay loaded in the next.
        PresupuestoMemoriaMapas() = TPresupuestoMemoriaMapas();
    }
    // The map is handed to the set as a raw pointer and the test never deletes it. The returned
    // pointer is borrowed, and adding more maps may evict the map it names.
    MapaPrueba* Anyade(const char* nombre, int32_t tipo = 2, float mpp = 10.0f) {
        auto* m = new MapaPrueba(nombre, tipo, mpp);
        DString error;
        EXPECT_TRUE(set.Anyade_Mapa(m, "", 0, 0, error)) << error.c_str();
        return m;
    }
    // Names from the top map to the bottom one, the reverse of the order in which `PintaMapas`
    // paints them.
    std::vector<std::string> EnUso() const {
        std::vector<std::string> n;
        for (TElementoGPS* e : set.EnUso())
            n.emplace_back(e->Nombre().c_str());
        return n;
    }
    // Names in the order of loading, which decides the eviction and stays apart from the order in
    // which the maps lie on each other.
    std::vector<std::string> Cargados() const {
        std::vector<std::string> n;
        for (int i = 0; i < set.NumMapas(); ++i)
            n.emplace_back(set.Mapa(i)->Nombre().c_str());
        return n;
    }

    std::vector<int> guardados;
    // Declared before `set`, so it is destroyed after it, and the set's pointer to the reliefs
    // stays valid while the set is torn down.
    TRelieves relieves{nullptr};
    CjtoPrueba set{nullptr};
};

using Nombres = std::vector<std::string>;

TEST_F(MapSet, AFourthMapEvictsTheFirstSharingATypeBitElseTheFirst) {
    Anyade("a", 0x2);
    Anyade("b", 0x4);
    Anyade("c", 0x8);
    // The new type is 0x14. Against a (0x2) the common bits are 0, against b (0x4) they are 0x4,
    // so b goes although a was loaded earlier.
    Anyade("d", 0x4 | 0x10);
    EXPECT_EQ(Cargados(), (Nombres{"a", "c", "d"})) << "b shares bit 0x4 with d";
    // 0x100 has no bit in common with 0x2, 0x8 or 0x14, so the choice falls back to the oldest
    // map, a.
    Anyade("e", 0x100);
    EXPECT_EQ(Cargados(), (Nombres{"c", "d", "e"})) << "no type bit shared: the first loaded map goes";
}

TEST_F(MapSet, NewMapsLieByResolutionOrOnTopWithMapOrderMode) {
    // In mode 0 a map with fewer metres per pixel lies nearer the top. Of two equal ones the later
    // goes below, so "equal" ends under "coarse".
    Config().MapOrderMode = 0;
    Config().MapsMaxNumber = 0;
    Anyade("coarse", 2, 100.0f);
    Anyade("equal", 2, 100.0f);
    Anyade("fine", 2, 1.0f);
    Anyade("middle", 2, 10.0f);
    EXPECT_EQ(EnUso(), (Nombres{"fine", "middle", "coarse", "equal"}));
    Config().MapOrderMode = 1;
    // The coarsest map of all still comes first, which shows that mode 1 does not look at
    // resolution. The maps already there are not sorted again.
    Anyade("top", 2, 1000.0f);
    EXPECT_EQ(EnUso().front(), "top");
}

TEST_F(MapSet, ARealMapReplacesTheBlankDefaultMap) {
    set.PonMapaEnBlanco();
    EXPECT_TRUE(set.SinMapas());
    EXPECT_EQ(set.TieneHijos(), 0);
    Anyade("real");
    // The blank map is gone from the loaded maps, not merely covered, so it takes no place in the
    // map count.
    EXPECT_EQ(Cargados(), (Nombres{"real"}));
    EXPECT_FALSE(set.SinMapas());
}

TEST_F(MapSet, TheDataTreeListsTheMapsInUseButTheBlankMapEachWithACheckBox) {
    set.PonMapaEnBlanco();
    TVectorElementosGPS hijos(10, 10, false);
    EXPECT_EQ(set.ObtenHijos_Adv(hijos, nullptr), 0) << "the blank default map is no row";
    Config().MapsMaxNumber = 0;
    MapaPrueba* a = Anyade("a", 2, 10.0f);
    MapaPrueba* b = Anyade("b", 4, 1.0f);
    ASSERT_EQ(set.EnUso().size(), 2u);
    EXPECT_EQ(set.ObtenHijos_Adv(hijos, nullptr), 2);
    for (int i = 0; i < hijos.Count(); ++i) {
        EXPECT_EQ(hijos[i], set.EnUso()[size_t(i)]) << "in the order of the maps in use";
        EXPECT_TRUE(hijos[i]->TieneFlag(TElementoGPS::kFlagMarcado));
    }
    EXPECT_TRUE(a->Load_Modificable());
    EXPECT_TRUE(b->Load_Modificable());
}

// A calibration file over the rectangle lon0..lon1, lat0..lat1 with the given lines added to its map section.
std::string ImpSet(double lon0, double lat0, double lon1, double lat1, const std::string& mapa) {
    // `std::to_string` writes six decimals, so 7.0 becomes 7.000000, which is ample for the whole
    // degrees used here.
    const auto n = [](double v) { return std::to_string(v); };
    // Pixel rows count downwards while latitude grows upwards, so row 0 gets `lat1` and row 800
    // gets `lat0`. The three points are the upper left, lower right and upper right corners.
    return "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
           "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmapWidth=1000\r\nBitmapHeight=800\r\n" +
           mapa + "</Map>\r\n<Calibration>\r\nP0=0,0,A," + n(lon0) + "," + n(lat1) + "\r\nP1=1000,800,A," + n(lon1) +
           "," + n(lat0) + "\r\nP2=1000,0,A," + n(lon1) + "," + n(lat1) + "\r\n</Calibration>\r\n";
}

// An elevation header of the test's text files: "rows cols step_x step_y x1 y1 x2 y2".
bool LeeCabeceraDemPrueba(TDemIndex& e, const TStringNomFitx& fichero, DString&) {
    std::ifstream in(fichero.c_str());
    // The first number that is missing or unreadable makes the whole read fail, as does a file
    // that cannot be opened. "10 10 90 90 7 43 8 44" gives 10 rows and 10 columns, a step of 90
    // and the rectangle 7..8, 43..44.
    if (!(in >> e.filas >> e.columnas >> e.paso_x >> e.paso_y >> e.x1 >> e.y1 >> e.x2 >> e.y2)) return false;
    e.proyeccion = "metres";
    return true;
}

// The data tree under the set also offers what the map index holds and is not open.
class MapSetTree : public MapSet {
protected:
    void SetUp() override {
        MapSet::SetUp();
        TCarpetasConocidas::Set_this_Path_de_AppData(carpeta.MakeFolder("data").c_str());
        mapas = carpeta.MakeFolder("Maps");
        // With this reader the test's elevation files can be one line of text, since the index
        // needs only their header values.
        SetLectorCabeceraDem(LeeCabeceraDemPrueba);
        indice.carpetas_explicitas = mapas.c_str();
        set.indice = &indice;
    }
    // The index is a member of this class and is destroyed before the set in the base class. The
    // set must let go of it here, or it would hold a dangling pointer during its own destruction.
    void TearDown() override {
        set.indice = nullptr;
        SetLectorCabeceraDem(nullptr);
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        MapSet::TearDown();
    }
    std::string M(const std::string& nombre) const { return mapas + "/" + nombre; }
    // Gives each row's file name with its extension, followed by " *" when the row is checked. One
    // comparison thus covers the order of the rows, their presence and their marks.
    std::vector<std::string> Hijos() {
        TVectorElementosGPS hijos(10, 10, false);
        const int n = set.ObtenHijos_Adv(hijos, nullptr);
        EXPECT_EQ(n, hijos.Count());
        std::vector<std::string> r;
        for (int i = 0; i < hijos.Count(); ++i)
            r.push_back(std::string(hijos[i]->Nombre().nom_fitx_ext()) +
                        (hijos[i]->TieneFlag(TElementoGPS::kFlagMarcado) ? " *" : ""));
        return r;
    }

    // Declared first and so destroyed last, after the index built from the files inside it.
    test_support::TempFolder carpeta;
    std::string mapas;
    TIndiceMapas indice{nullptr};
};

TEST_F(MapSetTree, TheIndexsMapsAndElevationFilesNotOpenFollowTheMapsInUseInTheirGroups) {
    test_support::Spit(M("b.imp"), ImpSet(7.0, 43.0, 8.0, 44.0, "Bitmap=b.png\r\n"));
    test_support::Spit(M("A.imp"), ImpSet(7.0, 43.0, 8.0, 44.0, "Bitmap=a.png\r\n"));
    std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf", M("v.mpvf"));
    test_support::Spit(M("remote.imp"), ImpSet(7.0, 43.0, 8.0, 44.0, "Bitmap=r.png\r\nRemote=1\r\n"));
    test_support::Spit(M("c_web.imp"), ImpSet(7.0, 43.0, 8.0, 44.0, "Bitmap=http://tiles.invalid/x.png\r\n"));
    test_support::Spit(M("open.imp"), ImpSet(7.0, 43.0, 8.0, 44.0, "Bitmap=o.png\r\n"));
    test_support::Spit(M("far.imp"), ImpSet(20.0, 43.0, 21.0, 44.0, "Bitmap=f.png\r\n"));
    test_support::Spit(M("N43E007.qdem"), "10 10 90 90 7 43 8 44");
    test_support::Spit(M("held.qdem"), "10 10 90 90 7 43 8 44");
    test_support::Spit(M("far.qdem"), "10 10 90 90 20 43 21 44");
    // The files must be written before this call, since it is what fills the index. The counts
    // below are six .imp files and one .mpvf, and three .qdem files.
    indice.Carga(nullptr, true);
    ASSERT_EQ(indice.NumMapas(), 7);
    ASSERT_EQ(indice.NumDems(), 3);

    Config().MapsMaxNumber = 0;
    // Opened under the same full path the index holds, so that the set can tell it is already in
    // use and list it once. The same goes for held.qdem below.
    Anyade(M("open.imp").c_str());
    auto propio = std::make_unique<TRelieve>(nullptr);
    propio->SetNombre(TStringNomFitx(M("held.qdem").c_str()));
    ASSERT_TRUE(relieves.Anyade_Propio(propio.release()));
    set.Sincroniza_Relieves();

    // The place lies within 7..8 and 43..44 but not within 20..21, so both "far" files drop out.
    // The rows not open come in groups: vector map, local pictures, remote pictures, elevation. An
    // http picture puts c_web.imp among the remote ones without a Remote line.
    set.lugar_referencia.De_Doubles(7.42, 43.73); // in Monaco
    EXPECT_EQ(Hijos(), (std::vector<std::string>{"open.imp *", "held.qdem *", "v.mpvf", "A.imp", "b.imp", "c_web.imp",
                                                 "remote.imp", "N43E007.qdem"}));
    // Here far.qdem is expected before N43E007.qdem. Plain byte order would put the capital N
    // first, so names are compared without regard to case.
    set.lugar_referencia = TPuntoCoord();
    EXPECT_EQ(Hijos(), (std::vector<std::string>{"open.imp *", "held.qdem *", "v.mpvf", "A.imp", "b.imp", "far.imp",
                                                 "c_web.imp", "remote.imp", "far.qdem", "N43E007.qdem"}))
        << "an unset place lists the whole index";
    // The set has no index: the maps in use alone.
    set.indice = nullptr;
    EXPECT_EQ(Hijos(), (std::vector<std::string>{"open.imp *", "held.qdem *"}));
}

TEST_F(MapSet, PrimaryMapModeTwoMakesTheFirstLoadedMapCurrent) {
    Config().MapsMaxNumber = 0;
    MapaPrueba* a = Anyade("a");
    MapaPrueba* b = Anyade("b");
    EXPECT_EQ(set.MapaActual(), b);
    // No map is added or activated between the two questions, so the current map follows the
    // setting as soon as it changes.
    Config().PrimaryMapMode = 2;
    EXPECT_EQ(set.MapaActual(), a);
    // A map with a zoom limit never stays at the primary end while one without is loaded.
    Config().PrimaryMapMode = 1;
    auto* limitado = new MapaPrueba("limited", 2, 10.0f);
    // Set before the map is handed over, so the set already sees the zoom limit when it chooses
    // the place of the new map.
    limitado->zoom_maximo = 50.0f;
    DString error;
    ASSERT_TRUE(set.Anyade_Mapa(limitado, "", 0, 0, error));
    EXPECT_NE(set.MapaActual(), limitado);
}

TEST_F(MapSet, APinnedReliefIsCurrentUntilItLeavesByAnyPath) {
    struct Caso {
        const char* via;
        // A plain function pointer, so the lambdas capture nothing and receive the set, the
        // reliefs and the relief as arguments.
        void (*quita)(CjtoPrueba& set, TRelieves& relieves, TElementoGPS* relieve);
    } casos[] = {
        {"Saca_Hijo", [](CjtoPrueba& s, TRelieves&, TElementoGPS* r) { s.Saca_Hijo(r); }},
        {"relief set",
         [](CjtoPrueba& s, TRelieves& rs, TElementoGPS* r) {
             rs.Saca_Hijo(r);
             s.Sincroniza_Relieves();
         }},
        {"Vacia", [](CjtoPrueba& s, TRelieves&, TElementoGPS*) { s.Vacia(); }},
        {"QuitaMapa", [](CjtoPrueba& s, TRelieves&, TElementoGPS* r) { s.QuitaMapa(r); }},
        {"activating a map", [](CjtoPrueba& s, TRelieves&, TElementoGPS*) { s.Activa_Mapa(s.Mapa(0)); }},
    };
    for (const Caso& c : casos) {
        // Some of the paths leave the relief in `relieves`. Both sets are emptied so that each
        // path starts with one map and one relief.
        set.Vacia();
        relieves.Vacia();
        Anyade("map");
        auto relieve = std::make_unique<TRelieve>(nullptr);
        relieve->SetNombre(TStringNomFitx("relief.qdem"));
        TRelieve* r = relieve.get();
        ASSERT_TRUE(relieves.Anyade_Propio(relieve.release()));
        // Adding to `relieves` does not by itself put the relief among the maps in use. This call
        // does, and it lands at the bottom, under the map.
        set.Sincroniza_Relieves();
        ASSERT_EQ(set.EnUso().back(), r) << "own reliefs are painted with the maps";
        set.Activa_Mapa(r);
        EXPECT_EQ(set.MapaActual(), r) << c.via;
        std::unique_ptr<TElementoGPS> fuera;
        // These two paths take the relief out of its owner, so the test must free it. On the other
        // paths it stays with its owner, and freeing it here would delete it twice.
        if (std::string(c.via) == "Saca_Hijo" || std::string(c.via) == "relief set") fuera.reset(r);
        c.quita(set, relieves, r);
        EXPECT_NE(set.MapaActual(), r) << c.via;
        // Freed only after the comparison above, so the address of `r` cannot have been given to
        // another object by then.
        fuera.reset();
        // The answer after the relief is gone must not touch it (ASan sees a dangling pin).
        set.MapaActual();
    }
}

TEST_F(MapSet, MapAtAPlaceSecondPassTakesTheRadiusAndFaintMapsNeverAnswerTheFirst) {
    Config().MapsMaxNumber = 0;
    auto* faint = new MapaPrueba("faint", 2, 10.0f, 7.0, 43.0, 8.0, 44.0);
    faint->necesita_transparencia = 1;
    faint->opacidad = 32;
    auto* lejano = new MapaPrueba("far", 2, 10.0f, 9.0, 43.0, 10.0, 44.0);
    DString error;
    ASSERT_TRUE(set.Anyade_Mapa(lejano, "", 0, 0, error));
    ASSERT_TRUE(set.Anyade_Mapa(faint, "", 0, 0, error));
    TPuntoCoord dentro, cerca, lejos;
    dentro.De_Doubles(7.5, 43.5);
    // The gap is 0.0005 degrees of longitude, about 56 m at the equator, times the cosine of 43.5
    // degrees, 0.73. Radius 0 therefore misses the map and 100 m reaches it, while "faint" ends a
    // whole degree further west.
    cerca.De_Doubles(8.9995, 43.5); // about 40 m west of "far"
    lejos.De_Doubles(20.0, 43.5);
    EXPECT_EQ(set.MapaEnPunto(dentro, 0.0, 0), faint) << "only the second pass takes the faint map";
    faint->opacidad = 33;
    EXPECT_EQ(set.MapaEnPunto(dentro, 0.0, 0), faint);
    EXPECT_EQ(set.MapaEnPunto(cerca, 0.0, 0), nullptr);
    EXPECT_EQ(set.MapaEnPunto(cerca, 100.0, 0), lejano);
    EXPECT_EQ(set.MapaEnPunto(lejos, 100.0, 0), nullptr);
}

TEST_F(MapSet, MemoryFieldsReportTheLoadedMaps) {
    auto* m = Anyade("a");
    m->memoria_uso = 2500000;
    TValCampo v;
    TParamsRetValCampo p;
    ASSERT_TRUE(set.Retorna_Val_Campo_Global2(TEnumCampo(807), v, p));
    // The megabyte shown counts 1000000 bytes. With 1048576 the text would begin with 2.38, so
    // this unit differs from the one the memory budget uses.
    EXPECT_EQ(std::string(v.texto.c_str()).rfind("2.5", 0), 0u) << v.texto.c_str();
    EXPECT_NE(std::string(v.texto.c_str()).find(" MB"), std::string::npos);
    ASSERT_TRUE(set.Retorna_Val_Campo_Global2(TEnumCampo(823), v, p));
    EXPECT_STREQ(v.texto.c_str(), "0 MB");
    ASSERT_TRUE(set.Retorna_Val_Campo_Global2(TEnumCampo(812), v, p));
    EXPECT_STREQ(v.texto.c_str(), m->proyeccion.Get() ? m->proyeccion.Get()->Nombre() : "");
    // An identifier that is not one of the set's fields is refused by the return value.
    EXPECT_FALSE(set.Retorna_Val_Campo_Global2(TEnumCampo(1), v, p));
}

int64_t EnUso6Mb(void*, int64_t) {
    // Ignores its arguments and gives the same amount each time, so taking maps out of the set
    // never lowers the memory in use.
    return 6 * 1048576;
}

TEST_F(MapSet, MemoryBudgetChecks) {
    struct Caso {
        int mb_mapas;   // Maximum_MegaRAM_for_Maps
        int64_t limite; // the record's
        // Stands in when the setting is 0. With both at 0 nothing is limited, as the first case
        // shows with a size of 2 to the 40th.
        int mb_cache;   // Maximum_MegaRAM_Cache_Maps_v25
        // Taken off the record's limit for the cache check: 8 MB less 6 MB leaves 2 MB, so 2 MB
        // less one byte fits and 2 MB does not. When 6 less 6 leaves 0, the cache has no limit,
        // while the map check still refuses.
        bool con_uso;   // 6 MB in use
        int64_t tamanyo;
        // The two checks part at the exact limit. With 6 MB in use and a limit of 10, a size of 4
        // MB passes for a map but not for the cache. With nothing in use, a size equal to the
        // limit fails both.
        bool cabe_mapa, cabe_cache;
    } casos[] = {
        {0, 0, 6, true, int64_t(1) << 40, true, true},
        {10, 0, 6, false, 10485759, true, true},
        {10, 0, 6, false, 10485760, false, false},
        {0, 8 * 1048576, 6, false, 2 * 1048576 - 1, true, true},
        {0, 8 * 1048576, 6, false, 2 * 1048576, true, false},
        {0, 6 * 1048576, 6, false, int64_t(1) << 40, false, true},
        {10, 0, 6, true, 4 * 1048576 - 1, true, true},
        {10, 0, 6, true, 4 * 1048576, true, false},
    };
    for (const Caso& c : casos) {
        Config().Maximum_MegaRAM_for_Maps = c.mb_mapas;
        Config().Maximum_MegaRAM_Cache_Maps_v25 = c.mb_cache;
        PresupuestoMemoriaMapas().limite = c.limite;
        PresupuestoMemoriaMapas().tamanyo_extra = c.con_uso ? EnUso6Mb : nullptr;
        EXPECT_EQ(CabeMemoriaMapa(c.tamanyo), c.cabe_mapa) << c.mb_mapas << " " << c.limite << " " << c.tamanyo;
        EXPECT_EQ(CabeMemoriaCache(c.tamanyo), c.cabe_cache) << c.mb_mapas << " " << c.limite << " " << c.tamanyo;
    }
}

TEST_F(MapSet, MapsGoWhileTheBudgetRefusesANewOne) {
    Config().MapsMaxNumber = 0;
    Anyade("a");
    Anyade("b");
    // Lowered only after a and b are in, so that they are loaded without any limit.
    Config().Maximum_MegaRAM_for_Maps = 10;
    PresupuestoMemoriaMapas().tamanyo_extra = EnUso6Mb;
    auto* grande = new MapaPrueba("big", 2, 10.0f);
    grande->fichero_bitmap = "big.png";
    grande->ancho = 1000;
    // At two bytes a pixel this is 2000000 bytes. With the 6291456 in use it makes 8291456, under
    // the limit of 10485760, so nothing has to go.
    grande->alto = 1000; // 2 MB of picture: 8 MB with what is in use
    DString error;
    ASSERT_TRUE(set.Anyade_Mapa(grande, "", 0, 0, error));
    EXPECT_EQ(Cargados(), (Nombres{"a", "b", "big"}));
    auto* enorme = new MapaPrueba("huge", 2, 10.0f);
    enorme->fichero_bitmap = "huge.png";
    enorme->ancho = 2000;
    // 8000000 and 6291456 make 14291456, over the limit. Since the callback's answer never falls,
    // each eviction leaves the check failing until no map is left.
    enorme->alto = 2000; // 8 MB: never fits; every map goes, then it is added anyway
    ASSERT_TRUE(set.Anyade_Mapa(enorme, "", 0, 0, error));
    EXPECT_EQ(Cargados(), (Nombres{"huge"}));
}

// ---- Painting ----

class MapSetPaint : public MapSet {
protected:
    void SetUp() override {
        MapSet::SetUp();
        TProyeccion utm;
        ASSERT_TRUE(utm.Crea_Por_Id(kProyUTM));
        // UTM zone 32 spans 6 to 12 degrees east and band T 40 to 48 north, so the view's centre
        // at (7.5, 43.5) lies inside.
        const char zona[2] = {32, 'T'};
        utm.SetZona(zona);
        dc.width = 800.0f;
        dc.height = 480.0f;
        dc.SetProyeccion(utm);
        // 50 m per pixel around (7.5, 43.5): the view lies well inside the test maps' degree.
        TPuntoCoord centro;
        centro.De_Doubles(7.5, 43.5);
        vector3D c;
        ASSERT_TRUE(dc.ProyectaPunto(centro, c));
        // Pixels per metre. The 800 by 480 view then spans 40 by 24 km, against roughly 81 by 111
        // km for a degree square at this latitude.
        const double s = 1.0 / 50.0;
        TMatriz3 m;
        // The offsets bring the projected centre to pixel (400, 240), the middle of the view. The
        // vertical scale is negative because northing grows upwards and pixel rows grow downwards.
        m.m[0][0] = s, m.m[0][2] = 400.0 - s * c.x;
        m.m[1][1] = -s, m.m[1][2] = 240.0 + s * c.y;
        dc.SetScale(float(s));
        ASSERT_TRUE(dc.PushTransform(m, false, false, 1.0f));
        sombreado = bool(Config().DrawMapsShadingRelief);
        // The clock and the count of slow lines are static, so without this a test would start
        // with what the one before it left.
        CjtoPrueba::reloj = 1000;
        TCjtoCharts::ReiniciaLineasPintadoLento();
    }
    // With `con_imagen` false the map names a picture but holds none, which is the state of a map
    // still loading. An empty image object is enough to count as loaded.
    MapaPrueba* Raster(const char* nombre, bool con_imagen = true) {
        MapaPrueba* m = Anyade(nombre);
        m->fichero_bitmap = "picture.png";
        if (con_imagen) m->imagen = std::make_unique<TDibIGformat>();
        return m;
    }
    MapaPrueba* Vector(const char* nombre) {
        MapaPrueba* m = Anyade(nombre);
        m->vectorial = std::make_unique<VectorialPrueba>();
        return m;
    }
    // Maps in the order they were painted, bottom first.
    std::vector<TElementoGPS*> Pintados() const {
        std::vector<TElementoGPS*> v;
        for (const auto& p : set.pinturas)
            v.push_back(p.mapa);
        return v;
    }
    void TearDown() override {
        Config().DrawMapsShadingRelief = sombreado;
        MapSet::TearDown();
    }
    IDCcoord dc;
    TParamsPintaMapas params;
    bool sombreado = true;
};

TEST_F(MapSetPaint, PaintingStopsUnderTheFirstOpaqueRasterCoveringTheView) {
    Config().MapsMaxNumber = 0;
    Config().MapOrderMode = 1;
    MapaPrueba* abajo = Raster("below");
    MapaPrueba* opaco = Raster("opaque");
    MapaPrueba* arriba = Vector("above");
    // A value painting would not produce by itself, so finding it unchanged proves the hidden map
    // was not touched.
    abajo->factor_pintado[0] = 0.25f;
    set.PintaMapas(dc, params, nullptr);
    EXPECT_EQ(Pintados(), (std::vector<TElementoGPS*>{opaco, arriba})) << "bottom first, nothing under the opaque map";
    EXPECT_FLOAT_EQ(abajo->factor_pintado[0], 0.25f) << "a map under the bottom keeps its fraction";
    EXPECT_FLOAT_EQ(arriba->factor_pintado[0], 1.0f);
    // A translucent map lets the one under it show.
    set.pinturas.clear();
    // Anything less than full opacity ends the search for a covering map, so the walk down goes on
    // to "below".
    opaco->opacidad = 200;
    set.PintaMapas(dc, params, nullptr);
    EXPECT_EQ(Pintados(), (std::vector<TElementoGPS*>{abajo, opaco, arriba}));
}

TEST_F(MapSetPaint, SlowPaintingsAreLoggedTenTimesARun) {
    test_support::TempFolder tmp;
    // Declared after the folder and so closed before the folder is removed.
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    Raster("slow.png.imp");
    set.ms_por_pintura = 3001;
    // One painting more than the limit, so a missing cap would show as an eleventh line.
    for (int i = 0; i < 11; ++i)
        set.PintaMapas(dc, params, nullptr);
    const std::string texto = log.Text();
    int lineas = 0;
    for (size_t at = texto.find(TCjtoCharts::kLineaLenta); at != std::string::npos;
         at = texto.find(TCjtoCharts::kLineaLenta, at + 1))
        ++lineas;
    EXPECT_EQ(lineas, 10);
    EXPECT_NE(texto.find("SlowRepaint Pinta_Mapa_Raster_pda : 3001 slow.png.imp"), std::string::npos) << texto;
    EXPECT_EQ(TCjtoCharts::LineasPintadoLento(), 10);
    set.ms_por_pintura = 3000;
    // The count stands at its limit of ten. Without the reset it could not show that 3000 ms adds
    // nothing.
    TCjtoCharts::ReiniciaLineasPintadoLento();
    set.PintaMapas(dc, params, nullptr);
    EXPECT_EQ(TCjtoCharts::LineasPintadoLento(), 0) << "3000 ms is not slow";
}

TEST_F(MapSetPaint, ASingleMapKeepsItsOwnColoursAndAReliefPaintsInViewModeOne) {
    MapaPrueba* m = Raster("a");
    m->color_transparente = 0x00FF00;
    set.PintaMapas(dc, params, nullptr);
    ASSERT_EQ(set.pinturas.size(), 1u);
    EXPECT_EQ(set.pinturas[0].transparente, -1) << "one map alone: no transparent colour";
    // The lower opacity keeps "a" visible under it. An opaque "b" on top would hide "a" and leave
    // a single painting.
    Raster("b")->opacidad = 200;
    set.pinturas.clear();
    set.PintaMapas(dc, params, nullptr);
    ASSERT_EQ(set.pinturas.size(), 2u);
    EXPECT_EQ(set.pinturas[0].transparente, 0x00FF00);

    // A relief alone paints in view mode 1; among other maps it does not.
    Config().DrawMapsShadingRelief = false;
    set.Vacia();
    auto relieve = std::make_unique<TRelieve>(nullptr);
    TRelieve* r = relieve.get();
    relieves.Anyade_Propio(relieve.release());
    auto* blanco = new MapaPrueba("blank", 2, 10.0f);
    DString error;
    ASSERT_TRUE(set.Anyade_Mapa(blanco, "", 0, 0, error));
    // Hidden but still loaded, so the relief is the only map to paint although the set is not
    // empty.
    blanco->PonFlag(TElementoGPS::kFlagVisible, false);
    set.Sincroniza_Relieves();
    dc.mode = 1;
    set.pinturas.clear();
    set.PintaMapas(dc, params, nullptr);
    EXPECT_EQ(Pintados(), (std::vector<TElementoGPS*>{r}));
    blanco->PonFlag(TElementoGPS::kFlagVisible, true);
    set.pinturas.clear();
    set.PintaMapas(dc, params, nullptr);
    EXPECT_EQ(Pintados(), (std::vector<TElementoGPS*>{blanco}));
    dc.mode = 0;
}

TEST_F(MapSetPaint, AVectorMapLearnsWhatLiesUnderIt) {
    Config().MapsMaxNumber = 0;
    MapaPrueba* raster = Raster("raster");
    raster->opacidad = 200; // not opaque: nothing is hidden
    MapaPrueba* vector = Vector("vector");
    set.PintaMapas(dc, params, nullptr);
    ASSERT_EQ(set.pinturas.size(), 2u);
    EXPECT_EQ(set.pinturas[1].mapa, vector);
    // The vector map is painted second, so its entry holds the hints left by the raster under it,
    // with bit 0x1 for a raster.
    EXPECT_EQ(set.pinturas[1].pistas[0], 2);
    EXPECT_EQ(set.pinturas[1].pistas[1], 0x1);
    EXPECT_EQ(set.PistasFondo()[1], 1);
    // The request's own value replaces the first hint.
    params.numero3 = 7;
    set.pinturas.clear();
    set.PintaMapas(dc, params, nullptr);
    EXPECT_EQ(set.pinturas[1].pistas[0], 7);

    // Over reliefs only: bit 0x2 alone, and the shading pass paints the relief once more.
    params.numero3 = -1;
    set.Vacia();
    auto relieve = std::make_unique<TRelieve>(nullptr);
    TRelieve* r = relieve.get();
    relieves.Anyade_Propio(relieve.release());
    Vector("vector2");
    set.Sincroniza_Relieves();
    set.pinturas.clear();
    set.PintaMapas(dc, params, nullptr);
    ASSERT_EQ(set.pinturas.size(), 3u);
    EXPECT_EQ(set.pinturas[0].mapa, r);
    EXPECT_EQ(set.pinturas[1].pistas[1], 0x2);
    EXPECT_EQ(set.pinturas[2].mapa, r) << "the shading pass";
    EXPECT_EQ(set.pinturas[2].alfa, 257);
    EXPECT_EQ(set.pinturas[2].opcion, 2);
    EXPECT_EQ(set.PistasFondo()[1], 0x2);
}

TEST_F(MapSetPaint, LoadingProgressOfPlainBitmaps) {
    Config().MapsMaxNumber = 0;
    Raster("a");
    Raster("b");
    double p = 0, q = 0;
    DString texto;
    // Starts as true so that the false expected below proves the call wrote it.
    bool recarga = true;
    EXPECT_FALSE(set.EstadoCargaTiles(p, texto, q, recarga, &dc));
    EXPECT_DOUBLE_EQ(p, 100.0);
    EXPECT_DOUBLE_EQ(q, -1.0);
    EXPECT_FALSE(recarga);
    Raster("c", false);
    EXPECT_TRUE(set.EstadoCargaTiles(p, texto, q, recarga, &dc));
    // Two of three pictures are present, so the progress is 100 * 2 / 3, about 66.67, and the
    // return value says loading goes on.
    EXPECT_NEAR(p, 200.0 / 3.0, 1e-9);
}

TEST_F(MapSetPaint, AMapWhoseReloadTimeRanOutIsReloaded) {
    MapaPrueba* m = Raster("live");
    m->tiempo_recarga = 60.0;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    m->tiempo_contenidos = ahora;
    // The contents are 61 s old against a period of 60 s, so the time has run out by one second.
    m->tiempo_contenidos -= TDifTemps(61.0);
    // Adding the map already recorded one opening with empty options, which must not be mistaken
    // for a reload.
    m->cargas.clear();
    double p = 0, q = 0;
    DString texto;
    bool recarga = false;
    set.EstadoCargaTiles(p, texto, q, recarga, &dc);
    EXPECT_TRUE(recarga);
    EXPECT_EQ(m->cargas, (std::vector<std::string>{"/forceReload"}));
    m->cargas.clear();
    // The reload renewed the time of the contents, so a call straight after it finds almost the
    // whole 60 s left and opens nothing.
    set.EstadoCargaTiles(p, texto, q, recarga, &dc);
    EXPECT_TRUE(m->cargas.empty()) << "reloaded now: the period starts again";
}

} // namespace
