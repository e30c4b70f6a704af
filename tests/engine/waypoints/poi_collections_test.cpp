// Tests of the POI collection: the POI folder mirrored as a layer tree, the speed-camera import with its
// categories and icons, the POIs listed around a point, and which files are drawn.
#include "waypoints/poi_collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "graphics/symbol_cache.h"
#include "model/dataset/geocode_results.h"
#include "base/progress_monitor.h"
#include "model/interfaces/shell_services.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::TempFolderTest;

// Two different pictures serve as icons, so that a camera given the wrong sign is also given
// different content.
const std::string kImagen = std::string(ORVAN_TEST_DATA) + "/images/png/grey.png";
const std::string kImagen2 = std::string(ORVAN_TEST_DATA) + "/images/png/palette.png";

// Writes a WPT file of n waypoints north of (2, 41), 0.001 degrees apart; the speed digit of each.
void Escribe(const std::string& ruta, int n, int digito = 0) {
    TBalizas lista;
    for (int i = 0; i < n; ++i) {
        auto* b = new TBaliza(&lista);
        // The first waypoint lies farthest north: n = 3 gives latitudes 41.003, 41.002 and 41.001.
        // The file is thus in falling latitude, and a load that sorts by rising latitude visibly
        // reverses it.
        b->punto.De_Doubles(2.0, 41.0 + 0.001 * (n - i));
        b->SetSubString(TBaliza::kNombre, ("P" + std::to_string(i)).c_str());
        b->SetVelocidad(digito);
        lista.Inserta(b, -1, false);
    }
    lista.Recalcula_Extremos();
    DString error;
    // A failed assertion leaves only this helper; the calling test carries on, with the failure
    // recorded.
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(ruta.c_str()), error, nullptr, "")) << error.c_str();
}

void Copia(const std::string& de, const std::string& a) {
    test_support::Spit(a, test_support::Slurp(de));
}

// Points the POI and speed-camera folders of the settings at two empty temporary folders, so a
// load sees only what the test wrote. Tests write files first, then load a TVecBalizasPOIs and
// inspect its files and layer trees.
class PoiCollection : public TempFolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        // The settings are copied into strings before they are overwritten, since TearDown needs
        // the old values.
        pois_antes = Config().POIs.d_str().c_str();
        radares_antes = Config().SpeedCams.d_str().c_str();
        mostrar_antes = bool(Config().ShowRADAR_alert);
        sistema = int(Config().Sistema_Guardar);
        Config().Sistema_Guardar = 1;
        Config().POIs = folder.MakeFolder("POI").c_str();
        Config().SpeedCams = folder.MakeFolder("Radars").c_str();
    }
    void TearDown() override {
        Config().POIs = pois_antes.c_str();
        Config().SpeedCams = radares_antes.c_str();
        Config().ShowRADAR_alert = mostrar_antes;
        Config().Sistema_Guardar = sistema;
    }
    // Finds a loaded file by its name without folder and extension, so "Pizza" finds Pizza.wpt.
    // The first match decides. The answer is null when no file has the name or when the match is
    // not a TBalizasPOIs.
    const TBalizasPOIs* Fichero(const TVecBalizasPOIs& c, const char* nombre) const {
        for (int i = 0; i < c.Count(); ++i)
            if (std::string(c[i]->Nombre().nom_fitx_sinext().c_str()) == nombre)
                return dynamic_cast<const TBalizasPOIs*>(c[i]);
        return nullptr;
    }

    std::string pois_antes, radares_antes;
    bool mostrar_antes = true;
    int sistema = 0;
};

TEST_F(PoiCollection, PoiFolderBecomesALayerTree) {
    folder.MakeFolder("POI/Food/Empty");
    Escribe(P("POI/Food/Pizza.wpt"), 3);
    Escribe(P("POI/Fuel.wpt"), 2);
    Escribe(P("POI/None.wpt"), 0);
    test_support::Spit(P("POI/notes.txt"), "not a POI file");

    TVecBalizasPOIs c(nullptr);
    c.Carga_POIs(nullptr);
    ASSERT_NE(c.capas_pois, nullptr);
    EXPECT_STREQ(c.capas_pois->fichero_referencia.c_str(), P("POI/PersonalPOIs.qlayb").c_str());
    // Only Pizza and Fuel count: None.wpt holds no waypoints and notes.txt is not a POI file.
    // Neither gets a layer, as the lookups below confirm.
    ASSERT_EQ(c.Count(), 2);
    const TCapasPolilineasMain& t = *c.capas_pois;
    // An id of 0 means that no layer has that name, so it must be ruled out before the id is used
    // to fetch the layer.
    const int32_t food = t.Busca_Id_Por_Nombre("Food", 0);
    ASSERT_NE(food, 0);
    const TCapaPolilineas* capa_food = t.Busca_Capa(food);
    ASSERT_NE(capa_food->Subcapas(), nullptr);
    // The empty subfolder leaves no layer behind.
    EXPECT_EQ(t.Busca_Id_Por_Nombre("Empty", 0), 0);
    ASSERT_EQ(capa_food->Subcapas()->capas.Count(), 1);
    EXPECT_STREQ(capa_food->Subcapas()->capas[0]->Nombre().c_str(), "Pizza");
    EXPECT_NE(t.Busca_Id_Por_Nombre("Fuel", 0), 0);
    EXPECT_EQ(t.Busca_Id_Por_Nombre("None", 0), 0);
    EXPECT_EQ(t.Busca_Id_Por_Nombre("notes", 0), 0);

    const TBalizasPOIs* pizza = Fichero(c, "Pizza");
    ASSERT_NE(pizza, nullptr);
    // The file points at the very layer object in the tree, not at a copy, so switching the layer
    // acts on the file.
    EXPECT_EQ(pizza->capa, capa_food->Subcapas()->capas[0]);
    EXPECT_FALSE(pizza->radar);
    // Sorted by latitude, given the POI scale limit, and never saved back over the user's file.
    EXPECT_LT(pizza->At(0)->punto.Latitud(), pizza->At(2)->punto.Latitud());
    EXPECT_FLOAT_EQ(pizza->At(0)->LimiteEscala(), TVecBalizasPOIs::kEscalaPOIs);
    EXPECT_TRUE(pizza->SaveProhibido());
    EXPECT_TRUE(c.Busca_Elemento_GPS(capa_food));
    // A load leaves this at 1, and it stays so until a drawing has handed the icons to the layers.
    EXPECT_EQ(c.recargar_iconos, 1);
}

TEST_F(PoiCollection, LayersOfVanishedFilesAreRemoved) {
    Escribe(P("POI/Keep.wpt"), 1);
    {
        // The tree is saved and destroyed inside this block, so the load below can learn of its
        // layers only from the file.
        TCapasPolilineasMain previo;
        previo.Anyade_Capa("Gone", true, 0.0f, nullptr, nullptr, 1.0f, -1);
        // Stored switched off and with id 7, values that a newly made layer would be unlikely to
        // have by chance. They show whether the load reuses the stored layer or makes another.
        previo.Anyade_Capa("Keep", false, 0.0f, nullptr, nullptr, 1.0f, 7);
        DString error;
        ASSERT_TRUE(previo.GravateComo(TStringNomFitx(P("POI/PersonalPOIs.qlayb").c_str()), error, nullptr, ""));
    }
    TVecBalizasPOIs c(nullptr);
    c.Carga_POIs(nullptr);
    ASSERT_EQ(c.capas_pois->capas.Count(), 1);
    // The stored layer keeps its id and its switch.
    EXPECT_EQ(c.capas_pois->capas[0]->id, 7);
    EXPECT_FALSE(c.capas_pois->capas[0]->TieneFlag(TElementoGPS::kFlagVisible));
}

// Counts the slow processes the loads ask for and runs each at once, as the built-in services do.
class ProcesosContados : public TServiciosFachada {
public:
    bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char* progreso,
                               const char* titulo) override {
        ++llamadas;
        // Handing the call on to the base class makes the load really run. A bare count would
        // leave the collections empty.
        return TServiciosFachada::Ejecuta_Proceso_Lento(funcion, argumento, error, progreso, titulo);
    }
    int llamadas = 0;
};

TEST_F(PoiCollection, FilesLoadAsSlowProcessesOnlyWithoutAMonitor) {
    Escribe(P("Radars/cams50.wpt"), 2, 9);
    Escribe(P("Radars/plain.wpt"), 1, 0);
    test_support::Spit(P("POI/shops.wpt"), "not a waypoint file");
    Escribe(P("POI/bars.wpt"), 3);
    ProcesosContados procesos;
    // The services object is a local of this test. It is withdrawn with a null pointer before the
    // test ends, so nothing keeps a pointer to it afterwards.
    SetServiciosFachada(&procesos);
    TVecBalizasPOIs sin(nullptr);
    sin.Carga_Total(nullptr);
    // Kept before the second load. The total staying equal afterwards means that the load with a
    // monitor asked for no slow process at all.
    const int sin_monitor = procesos.llamadas;
    TMonitorProc monitor;
    TVecBalizasPOIs con(nullptr);
    con.Carga_Total(&monitor);
    SetServiciosFachada(nullptr);
    EXPECT_EQ(sin_monitor, 4) << "one slow process per file, the one that fails too";
    EXPECT_EQ(procesos.llamadas, sin_monitor) << "with the caller's monitor the loads run in place";
    // Four files were tried, two in each folder. shops.wpt is not a waypoint file and is left out,
    // so three remain, whichever way the load ran.
    EXPECT_EQ(sin.Count(), 3);
    EXPECT_EQ(con.Count(), 3);
}

TEST(PoiCategories, CodesAfterTheFirstCharacterChooseTheCategory) {
    struct Caso {
        const char* nombre;
        const char* capa;
        int posicion;
    };
    // A code counts only after the first character: "ECcams" has EC at the start and stays without
    // a category, while "xEC" gets one. With both LZC and EC in the name, EC decides. Case
    // matters, so "aec" matches none. A file without a category keeps its own name and gets
    // position 255.
    const Caso casos[] = {
        {"ECcams", "ECcams", 255}, {"xEC", "{G241}", 2}, {"a_LZC_EC", "{G241}", 2}, {"a_LZC", "{G240}", 1},
        {"mCC", "{G239}", 3},      {"_FC", "{G238}", 0}, {"zBP", "{G243}", 5},      {"zBT", "{G244}", 4},
        {"plain", "plain", 255},   {"aec", "aec", 255},
    };
    for (const Caso& k : casos) {
        DString capa;
        // Starts at a value that no row expects, so a call that forgot to set the position would
        // be noticed.
        int posicion = -1;
        Categoria_Radar(k.nombre, capa, posicion);
        EXPECT_STREQ(capa.c_str(), k.capa) << k.nombre;
        EXPECT_EQ(posicion, k.posicion) << k.nombre;
    }
}

TEST_F(PoiCollection, SpeedCameraIconsFollowTheLimitInTheNameAndThePoints) {
    Escribe(P("Radars/cams50.wpt"), 1, 9);
    Escribe(P("Radars/other50.wpt"), 1, 9);
    Escribe(P("Radars/plain.wpt"), 1, 0);
    Copia(kImagen, P("Radars/50.png"));
    Copia(kImagen2, P("Radars/90.png"));
    Copia(kImagen, P("Radars/radar1.png"));
    TVecBalizasPOIs c(nullptr);
    c.Carga_Radares(nullptr);
    ASSERT_EQ(c.Count(), 3);
    // Symbols are asked for by path without the extension. The load gave the cameras these same
    // cached pictures, so comparing pointers is enough further down.
    TDibIG* i50 = CacheBMP::GetSymbol(P("Radars/50").c_str(), false);
    TDibIG* i90 = CacheBMP::GetSymbol(P("Radars/90").c_str(), false);
    TDibIG* radar1 = CacheBMP::GetSymbol(P("Radars/radar1").c_str(), false);
    ASSERT_NE(i50, nullptr);
    ASSERT_NE(i90, nullptr);
    const TBalizasPOIs* cams = Fichero(c, "cams50");
    ASSERT_NE(cams, nullptr);
    EXPECT_TRUE(cams->radar);
    EXPECT_TRUE(cams->Agrupada()) << "a prepared camera file keeps its points in one block";
    EXPECT_EQ(cams->At(0)->GetPadre(), cams);
    // Digit 9 takes the sign of 90 when the folder has it.
    EXPECT_EQ(cams->At(0)->icono, i90);
    // Neither the name nor the speed digit gives a limit here, so the general radar1 icon is used.
    EXPECT_EQ(Fichero(c, "plain")->At(0)->icono, radar1);
    // A radius of -1 and the cleared name bit are part of what preparing a camera file does to
    // each of its points.
    EXPECT_FLOAT_EQ(cams->At(0)->Radio(), -1.0f);
    EXPECT_FALSE(cams->At(0)->TieneBit(TBaliza::kAtrNombre));
    EXPECT_TRUE(cams->SaveProhibido());
    ASSERT_NE(c.capas_radares, nullptr);
    EXPECT_NE(c.capas_radares->Busca_Id_Por_Nombre("cams50", 0), 0);
    EXPECT_EQ(cams->capa, c.capas_radares->Busca_Capa(c.capas_radares->Busca_Id_Por_Nombre("cams50", 0)));
}

// The shipped icons (drawn by tools/radar_icons in the build) beside a camera file.
TEST_F(PoiCollection, ShippedIconsAreChosenByTheLimits) {
    const std::string shipped = std::string(ORVAN_DATA_DIR) + "/SarvikData/Radars/";
    for (const char* n : {"radar1", "30", "50", "90", "130"})
        Copia(shipped + n + ".png", P(std::string("Radars/") + n + ".png"));
    // The digit stands for tens and goes before the number in the name: 9 takes the 90 sign
    // although the file is called cams50. In fixed.wpt the digit 3 alone leads to 30.
    Escribe(P("Radars/cams50.wpt"), 1, 9);
    Escribe(P("Radars/fixed.wpt"), 1, 3);
    Escribe(P("Radars/plain.wpt"), 1, 0);
    Escribe(P("Radars/fast130.wpt"), 1, 0);
    TVecBalizasPOIs c(nullptr);
    c.Carga_Radares(nullptr);
    ASSERT_EQ(c.Count(), 4);
    auto icono = [&](const char* n) { return CacheBMP::GetSymbol(P(std::string("Radars/") + n).c_str(), false); };
    // Checked first because two null pointers compare equal, so missing icons would let the
    // comparisons below pass.
    for (const char* n : {"radar1", "30", "50", "90", "130"})
        ASSERT_NE(icono(n), nullptr) << n;
    EXPECT_EQ(Fichero(c, "cams50")->At(0)->icono, icono("90"));
    EXPECT_EQ(Fichero(c, "fixed")->At(0)->icono, icono("30"));
    EXPECT_EQ(Fichero(c, "plain")->At(0)->icono, icono("radar1"));
    // "130" also holds "30": the largest limit in the name wins.
    EXPECT_EQ(Fichero(c, "fast130")->At(0)->icono, icono("130"));
}

TEST_F(PoiCollection, SpeedCameraWithoutTheLimitSignTakesTheFileIcon) {
    // Digit 9 asks for the 90 sign, but only 50.png is in the folder. The icon falls back to the
    // one for the 50 in the file's name.
    Escribe(P("Radars/cams50.wpt"), 2, 9);
    Copia(kImagen, P("Radars/50.png"));
    TVecBalizasPOIs c(nullptr);
    c.Carga_Radares(nullptr);
    ASSERT_EQ(c.Count(), 1);
    const TBalizasPOIs* f = Fichero(c, "cams50");
    EXPECT_EQ(f->At(0)->icono, CacheBMP::GetSymbol(P("Radars/50").c_str(), false));
    EXPECT_NE(f->At(0)->icono, nullptr);
}

TEST_F(PoiCollection, CategoriesKeepTheirOrder) {
    // Written in an order unlike the expected one, so the sorted result cannot come from the order
    // of writing.
    for (const char* n : {"xEC", "plain", "xLZC", "xFC", "xBP"})
        Escribe(P(std::string("Radars/") + n + ".wpt"), 1);
    TVecBalizasPOIs c(nullptr);
    c.Carga_Radares(nullptr);
    ASSERT_EQ(c.Count(), 5);
    std::vector<int> posiciones;
    for (int i = 0; i < c.Count(); ++i)
        posiciones.push_back(dynamic_cast<const TBalizasPOIs*>(c[i])->posicion_categoria);
    // In order these are xFC, xLZC, xEC, xBP and plain, whose 255 puts files without a category at
    // the end.
    EXPECT_EQ(posiciones, (std::vector<int>{0, 1, 2, 5, 255}));
}

TEST_F(PoiCollection, LargeCameraFilesDropTheirNamesAndPoiFilesKeepThem) {
    Escribe(P("POI/Big.wpt"), 4000);
    Escribe(P("Radars/Big.wpt"), 4000);
    TVecBalizasPOIs c(nullptr);
    c.Carga_Total(nullptr);
    ASSERT_EQ(c.Count(), 2);
    // Carga_Total puts the POI files ahead of the camera files, which is why index 0 is the POI
    // file and index 1 the camera file.
    const auto* poi = dynamic_cast<const TBalizasPOIs*>(c[0]);
    const auto* cam = dynamic_cast<const TBalizasPOIs*>(c[1]);
    ASSERT_FALSE(poi->radar);
    ASSERT_TRUE(cam->radar);
    // Escribe numbers its points from north to south and the load sorts them from south to north,
    // so position 10 holds number 3999 - 10 = 3989.
    EXPECT_STREQ(poi->At(10)->GetSubString(TBaliza::kNombre).c_str(), "P3989");
    EXPECT_STREQ(cam->At(10)->GetSubString(TBaliza::kNombre).c_str(), "");
}

TEST_F(PoiCollection, CamerasAreHiddenOnlyWithTheirAlertSetting) {
    Escribe(P("POI/Fuel.wpt"), 1);
    Escribe(P("Radars/cams.wpt"), 1);
    TVecBalizasPOIs c(nullptr);
    c.Carga_Total(nullptr);
    ASSERT_EQ(c.Count(), 2);
    Config().ShowRADAR_alert = true;
    VectorP<TBalizasPOIs> v(10, 10, false);
    c.Ficheros_Visibles(v);
    EXPECT_EQ(v.Count(), 2);
    Config().ShowRADAR_alert = false;
    VectorP<TBalizasPOIs> w(10, 10, false);
    c.Ficheros_Visibles(w);
    // An assertion that stops the test, because w[0] is used from here on.
    ASSERT_EQ(w.Count(), 1);
    EXPECT_FALSE(w[0]->radar);
    // A layer switched off hides its file.
    w[0]->capa->PonFlag(TElementoGPS::kFlagVisible, false);
    VectorP<TBalizasPOIs> x(10, 10, false);
    c.Ficheros_Visibles(x);
    EXPECT_EQ(x.Count(), 0);
    // ... and the proximity search passes over it, until the layer is on again.
    TBalizasPOIs* poi = w[0];
    ASSERT_GT(poi->Count(), 0);
    poi->At(0)->SetRadio(100.0f);
    // The radius was changed on the point itself, so the extents of the file are worked out again
    // before a search relies on them.
    poi->Recalcula_Extremos();
    // The search starts at the POI's own place, well within its radius of 100. Only the layer's
    // switch can explain the null answer, and the second search proves it by finding the POI.
    const TPuntoCoord aqui = *poi->At(0)->CoordPtr(0);
    float d = -1.0f;
    EXPECT_EQ(poi->BuscaProximidad(aqui, -1.0f, d), nullptr);
    poi->capa->PonFlag(TElementoGPS::kFlagVisible, true);
    EXPECT_NE(poi->BuscaProximidad(aqui, -1.0f, d), nullptr);
}

TEST_F(PoiCollection, DrawingGivesEachLayerItsFilesIcon) {
    Escribe(P("POI/Fuel.wpt"), 1);
    Escribe(P("Radars/cams.wpt"), 2);
    Copia(kImagen, P("Radars/radar1.png"));
    TVecBalizasPOIs c(nullptr);
    c.Carga_Total(nullptr);
    ASSERT_EQ(c.Count(), 2);
    const auto* cam = dynamic_cast<const TBalizasPOIs*>(c[1]);
    ASSERT_TRUE(cam->radar);
    ASSERT_NE(cam->At(0)->icono, nullptr);
    EXPECT_EQ(c.recargar_iconos, 1);
    // Cameras are drawn only with their alert setting on. Without it the drawing would pass over
    // the file whose layer is checked.
    Config().ShowRADAR_alert = true;
    IDCcoord dc;
    c.Pinta(dc);
    // Drawing hands the icon of the file's first point to the layer and remembers it in the file.
    // The request to reload icons drops from 1 to 0 once this is done.
    EXPECT_EQ(cam->capa->estilo_dia.icono, cam->At(0)->icono);
    EXPECT_EQ(cam->icono_recordado, cam->At(0)->icono);
    EXPECT_EQ(c.recargar_iconos, 0);
}

// A repeatable stream of numbers in [0, 1): a linear congruential generator, so that every run places the
// same POIs.
struct Aleatorio {
    uint32_t semilla;
    double operator()() {
        // The product is meant to overflow: unsigned arithmetic wraps at 2 to the 32nd, which is
        // the modulus of the generator.
        semilla = semilla * 1103515245u + 12345u;
        // Drops the low 8 bits, the least random ones of such a generator, and divides the
        // remaining 24 by 2 to the 24th. The largest result is 16777215 / 16777216, still below 1.
        return (semilla >> 8) / 16777216.0;
    }
};

// The 50 nearest the file lists for the point are those of measuring every POI: the same distances and, equal
// distances in the file's order, the same POIs. donde: what a failure names.
void CompruebaComoBusquedaCompleta(TBalizasPOIs& f, const TPuntoCoord& p, const std::string& donde) {
    // Pairs each distance with the POI's index in the file. The distance is narrowed to float
    // first, because ties are judged at that precision.
    std::vector<std::pair<float, int>> todas;
    for (int i = 0; i < f.Count(); ++i)
        todas.push_back({float(p.Distancia(f.At(i)->punto, 1)), i});
    // Compares distances only. The sort being stable is what leaves equal distances in the file's
    // order; std::sort would not promise that.
    std::stable_sort(todas.begin(), todas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    VectorP<TGeoCode> r;
    f.Lista_Cercanos(p, r);
    const int n = std::min(f.Count(), 50);
    // Must hold before the loop, which indexes the results up to n. A file with fewer than 50 POIs
    // has to list all of them.
    ASSERT_EQ(r.Count(), n) << donde;
    for (int k = 0; k < n; ++k) {
        const TBaliza* b = f.At(todas[size_t(k)].second);
        // Exact equality on purpose: the search has to measure distance the same way, not merely
        // come close.
        EXPECT_EQ(r[k]->distancia, todas[size_t(k)].first) << donde << " " << k;
        EXPECT_STREQ(r[k]->A_StrCurt().c_str(), b->GetSubString(TBaliza::kNombre).c_str()) << donde << " " << k;
        EXPECT_STREQ(r[k]->nombre.c_str(), b->GetSubString(TBaliza::kNombre).c_str()) << donde << " " << k;
        EXPECT_STREQ(r[k]->Nombre().c_str(), b->GetSubString(TBaliza::kNombre).c_str()) << donde << " " << k;
        EXPECT_TRUE(r[k]->coord.lat == b->punto.lat && r[k]->coord.lon == b->punto.lon) << donde << " " << k;
        EXPECT_EQ(r[k]->icono, b->icono) << donde << " " << k;
        EXPECT_TRUE(r[k]->icono_buscado) << donde << " " << k;
    }
}

TEST(PoiNearby, ResultsAreSortedByDistanceAndCutTo50) {
    TBalizasPOIs f(nullptr);
    // 120 POIs: pairs at the same place, farther and farther from the point, in shuffled order.
    for (int i = 0; i < 120; ++i) {
        auto* b = new TBaliza(&f);
        // 37 and 60 share no factor, so i from 0 to 59 reaches each step once in a mixed order,
        // and i + 60 lands on the same step as i. POIs 0 and 60 therefore share the nearest place,
        // 0.001 degrees or about 111 metres away.
        const int paso = (i * 37) % 60;
        b->punto.De_Doubles(2.0, 41.0 + 0.001 * (paso + 1));
        b->SetSubString(TBaliza::kNombre, std::to_string(i).c_str());
        f.Inserta(b, -1, false);
    }
    TPuntoCoord centro;
    centro.De_Doubles(2.0, 41.0);
    VectorP<TGeoCode> r;
    auto* previo = new TGeoCode;
    // A result already in the list at 300 metres, which lies between the second place at about 222
    // and the third at about 333. It must be merged into the order and must count towards the 50,
    // leaving 49 for POIs.
    previo->distancia = 300.0;
    previo->SetNombre(TStringNomFitx("earlier"));
    r.Inserta(previo);
    f.Lista_Cercanos(centro, r);
    ASSERT_EQ(r.Count(), 50);
    for (int i = 1; i < r.Count(); ++i)
        EXPECT_LE(r[i - 1]->distancia, r[i]->distancia);
    EXPECT_NEAR(r[0]->distancia, 111.0, 1.0);
    // The two POIs at the nearest place keep the file's order.
    EXPECT_STREQ(r[0]->A_StrCurt().c_str(), "0");
    EXPECT_STREQ(r[1]->A_StrCurt().c_str(), "60");
    bool hay_previo = false;
    for (int i = 0; i < r.Count(); ++i)
        hay_previo = hay_previo || r[i] == previo;
    EXPECT_TRUE(hay_previo);
}

// A file sorted by latitude is searched from the point's latitude outward: the answer must be what a
// search of every POI gives.
TEST(PoiNearby, SortedFilesGiveWhatAFullSearchGives) {
    TBalizasPOIs f(nullptr);
    Aleatorio aleatorio{99u};
    for (int i = 0; i < 3000; ++i) {
        auto* b = new TBaliza(&f);
        // Coarse positions, so that equal distances occur.
        b->punto.De_Doubles(2.0 + std::round(aleatorio() * 200.0) / 100.0,
                            41.0 + std::round(aleatorio() * 150.0) / 100.0);
        b->SetSubString(TBaliza::kNombre, std::to_string(i).c_str());
        f.Inserta(b, -1, false);
    }
    // Puts the file in rising latitude, the order that the loads give their files.
    f.Ordena(TBalizasBase::CompararLatitud);
    // The points lie inside the area, at its south-west corner, beyond its north-east corner,
    // south of it and just under its northern edge. A search working outward in latitude thus also
    // meets the cases where one side has no POIs.
    const double consultas[][2] = {{3.0, 41.7}, {2.0, 41.0}, {5.0, 45.0}, {3.3, 40.0}, {2.55, 42.49}};
    for (const auto& q : consultas) {
        TPuntoCoord p;
        p.De_Doubles(q[0], q[1]);
        // A fatal failure inside the helper ends only the helper. The wrapper passes it on, so the
        // test stops at the first query that disagrees.
        ASSERT_NO_FATAL_FAILURE(CompruebaComoBusquedaCompleta(f, p, std::to_string(q[0]) + " " + std::to_string(q[1])));
    }
}

// The same over the whole globe and a dense cluster across the antimeridian near the pole: the longitude
// bound of the search passes over none that a full search keeps.
TEST(PoiNearby, SortedFilesGiveWhatAFullSearchGivesAcrossTheGlobe) {
    TBalizasPOIs f(nullptr);
    Aleatorio aleatorio{7u};
    for (int i = 0; i < 6000; ++i) {
        auto* b = new TBaliza(&f);
        // One POI in three is spread over the globe. The other two fall in a one-degree square
        // around the antimeridian, where longitudes jump from 180 to -180 although the places are
        // neighbours.
        if (i % 3 == 0)
            b->punto.De_Doubles(-180.0 + aleatorio() * 360.0, -85.0 + aleatorio() * 170.0);
        else
            b->punto.De_Doubles(179.5 + aleatorio(), 69.5 + aleatorio()); // wraps past 180 to -179.5
        b->SetSubString(TBaliza::kNombre, std::to_string(i).c_str());
        f.Inserta(b, -1, false);
    }
    f.Ordena(TBalizasBase::CompararLatitud);
    // Two points on either side of the antimeridian beside the cluster, one far from it at the
    // equator, two near the poles, where a degree of longitude is very short, and one well south
    // of the cluster.
    const double consultas[][2] = {{179.99, 70.0}, {-179.9, 69.8}, {0.0, 0.0},
                                   {10.0, 84.0},   {-60.0, -84.9}, {179.0, 50.0}};
    for (const auto& q : consultas) {
        TPuntoCoord p;
        p.De_Doubles(q[0], q[1]);
        ASSERT_NO_FATAL_FAILURE(CompruebaComoBusquedaCompleta(f, p, std::to_string(q[0]) + " " + std::to_string(q[1])));
    }
}

// The latitude order is copied once per file: an unsorted file, a POI without a position, a moved POI, a
// new one and a removed one still give what a search of every POI gives.
TEST(PoiNearby, TheNearestFollowTheFileAsItChanges) {
    TBalizasPOIs f(nullptr);
    Aleatorio aleatorio{4242u};
    for (int i = 0; i < 400; ++i) {
        auto* b = new TBaliza(&f);
        // POI 7 is left without a position, and the comparison still includes it.
        if (i != 7) b->punto.De_Doubles(2.0 + aleatorio(), 41.0 + aleatorio());
        b->SetSubString(TBaliza::kNombre, std::to_string(i).c_str());
        f.Inserta(b, -1, false);
    }
    TPuntoCoord p;
    p.De_Doubles(2.5, 41.5);
    // Every step runs the full comparison on the same file and point, so an answer kept from
    // before a change would be caught. The step's name shows up in the failure.
    auto comprueba = [&](const char* paso) { CompruebaComoBusquedaCompleta(f, p, paso); };
    comprueba("unsorted, one without a position");
    TBaliza* lejana = f.At(300);
    lejana->punto.De_Doubles(2.5001, 41.5001);
    // The position was written straight into the point, so this call is what reports the move. It
    // has to come before the next search.
    lejana->TeModifique(static_cast<TeModifiqueParam>(0));
    comprueba("moved next to the point");
    auto* nueva = new TBaliza(&f);
    nueva->punto.De_Doubles(2.4999, 41.4999);
    nueva->SetSubString(TBaliza::kNombre, "new");
    // Inserted at place 100, not at the end, so every later POI moves up by one and any remembered
    // index beyond it becomes wrong.
    f.Inserta(nueva, 100, false);
    comprueba("inserted");
    f.Ordena(TBalizasBase::CompararLatitud);
    comprueba("sorted");
    // The index is looked up at this moment because the sort has moved the POI away from place
    // 100.
    ASSERT_TRUE(f.Elimina_SubObjeto(f.Busca(nueva)));
    comprueba("removed");
}

// Many queries anywhere over clusters, a band along the antimeridian and a few points near the poles: the
// distances of the 50 found are those of a search of every POI.
TEST(PoiNearby, RandomQueriesGiveWhatAFullSearchGives) {
    TBalizasPOIs f(nullptr);
    Aleatorio aleatorio{31337u};
    for (int i = 0; i < 2000; ++i) {
        auto* b = new TBaliza(&f);
        // Four groups of 500: the whole globe, a tight cluster about a kilometre across, a narrow
        // band on both sides of the antimeridian, and the last two degrees before the north pole.
        switch (i % 4) {
        case 0:
            b->punto.De_Doubles(-180.0 + 360.0 * aleatorio(), -89.0 + 178.0 * aleatorio());
            break;
        case 1:
            b->punto.De_Doubles(2.0 + 0.01 * aleatorio(), 41.0 + 0.01 * aleatorio());
            break;
        case 2:
            b->punto.De_Doubles(aleatorio() < 0.5 ? 179.9 + 0.1 * aleatorio() : -180.0 + 0.1 * aleatorio(),
                                -60.0 + 120.0 * aleatorio());
            break;
        default:
            b->punto.De_Doubles(-180.0 + 360.0 * aleatorio(), 88.0 + 1.9 * aleatorio());
            break;
        }
        b->SetSubString(TBaliza::kNombre, std::to_string(i).c_str());
        f.Inserta(b, -1, false);
    }
    for (int q = 0; q < 200; ++q) {
        TPuntoCoord p;
        // One query in five falls in the cluster and one beside the antimeridian; the others fall
        // anywhere, the poles included.
        if (q % 5 == 0)
            p.De_Doubles(2.0 + 0.01 * aleatorio(), 41.0 + 0.01 * aleatorio());
        else if (q % 5 == 1)
            p.De_Doubles(aleatorio() < 0.5 ? 179.95 : -179.95, -60.0 + 120.0 * aleatorio());
        else
            p.De_Doubles(-180.0 + 360.0 * aleatorio(), -90.0 + 180.0 * aleatorio());
        std::vector<float> todas;
        for (int i = 0; i < f.Count(); ++i)
            todas.push_back(float(p.Distancia(f.At(i)->punto, 1)));
        // Only distances are compared here, so the order among equal ones does not matter and a
        // plain sort is enough.
        std::sort(todas.begin(), todas.end());
        VectorP<TGeoCode> r;
        f.Lista_Cercanos(p, r);
        ASSERT_EQ(r.Count(), 50);
        for (int k = 0; k < 50; ++k)
            ASSERT_EQ(r[k]->distancia, todas[size_t(k)]) << p.Longitud() << " " << p.Latitud() << " " << k;
    }
}

// Where the index's order and the distance part ways (the flat measure of a few metres, the pole), or where
// distances tie at the edge of what the index hands over first (a ring, one place shared by many): the 50
// found are those of measuring every POI, equal distances in the file's order.
TEST(PoiNearby, TheIndexAnswersAsMeasuringEveryPoi) {
    Aleatorio aleatorio{2718u};
    struct Caso {
        const char* nombre;
        double lon, lat; // the point (NAN: none)
        // Receives the query point as well as the file, so a case can place its POIs relative to
        // that point.
        std::function<void(TBalizasPOIs&, const TPuntoCoord&)> llena;
    };
    // Adds one POI, or one without a position when p is null. Its name is the number of POIs
    // before it, which is its index in the file, so names reveal the order among equal distances.
    auto anyade = [](TBalizasPOIs& f, const TPuntoCoord* p) {
        auto* b = new TBaliza(&f);
        if (p != nullptr) b->punto = *p;
        b->SetSubString(TBaliza::kNombre, std::to_string(f.Count()).c_str());
        f.Inserta(b, -1, false);
    };
    auto en = [&](TBalizasPOIs& f, double lon, double lat) {
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        anyade(f, &p);
    };
    // Picks any bearing and a distance from 0 up to metros. Distances are spread evenly, so the
    // POIs crowd towards the centre.
    auto alrededor = [&](TBalizasPOIs& f, const TPuntoCoord& centro, double metros) {
        TPuntoCoord p;
        centro.Punto_Por_Rumbo_Distancia(p, aleatorio() * 2.0 * M_PI, aleatorio() * metros);
        anyade(f, &p);
    };
    const Caso casos[] = {
        {"within a few metres", 7.42, 43.73,
         [&](TBalizasPOIs& f, const TPuntoCoord& q) {
             // Half of the POIs lie within 8 metres and half within 2000, so the 50 nearest are
             // decided among distances of a few metres.
             for (int i = 0; i < 300; ++i)
                 alrededor(f, q, i % 2 ? 8.0 : 2000.0);
         }},
        {"a few metres from the pole", 30.0, 89.99995,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             for (int i = 0; i < 400; ++i)
                 en(f, -180.0 + 360.0 * aleatorio(), i % 2 ? 89.9999 + 0.0001 * aleatorio() : 89.9 + 0.1 * aleatorio());
         }},
        {"at the pole", -45.0, 89.999,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             // Two in three sit exactly on the pole under different longitudes. That is one and
             // the same place, so many distances tie even though the coordinates differ.
             for (int i = 0; i < 180; ++i)
                 en(f, -180.0 + 2.0 * i, i % 3 ? 90.0 : 89.99 + 0.01 * aleatorio());
         }},
        {"a ring of equal distances", 2.35, 48.85,
         [&](TBalizasPOIs& f, const TPuntoCoord& q) {
             // The first 120 POIs stand on a circle of 500 metres, 3 degrees apart, and the rest
             // lie at 1000 metres or more. All 50 answers must come from the ring, where
             // differences are no more than rounding.
             for (int i = 0; i < 320; ++i) {
                 TPuntoCoord p;
                 q.Punto_Por_Rumbo_Distancia(p, i * 2.0 * M_PI / 120.0,
                                             i < 120 ? 500.0 : 1000.0 + 2000.0 * aleatorio());
                 anyade(f, &p);
             }
         }},
        {"one place shared by many", -3.7, 40.4,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             // 200 of the 250 share one place about 330 metres north of the point, with 50
             // scattered around. More POIs tie than fit in the answer, so the file's order decides
             // which of them are listed.
             for (int i = 0; i < 250; ++i)
                 if (i % 5 == 4)
                     en(f, -3.7 + 0.004 * aleatorio(), 40.4 + 0.004 * aleatorio());
                 else
                     en(f, -3.7, 40.403);
         }},
        {"across the antimeridian", 179.9999, -16.5,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             // Neighbours alternate between the two sides of 180 degrees, a few hundred metres
             // apart on the ground but almost 360 degrees apart in number.
             for (int i = 0; i < 300; ++i)
                 en(f, i % 2 ? 179.99 + 0.01 * aleatorio() : -180.0 + 0.01 * aleatorio(), -16.51 + 0.02 * aleatorio());
         }},
        {"POIs without a position", 2.0, 41.0,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             // 54 of the 160 have no position, mixed in among the 106 that do, so indexes among
             // the placed POIs do not match those of the file.
             for (int i = 0; i < 160; ++i)
                 if (i % 3 == 0)
                     anyade(f, nullptr);
                 else
                     en(f, 2.0 + aleatorio(), 41.0 + aleatorio());
         }},
        {"an empty file", 2.0, 41.0, [&](TBalizasPOIs&, const TPuntoCoord&) {}},
        {"fewer than 50", 179.99, 89.5,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             // With 30 POIs the answer has to hold the whole file, from both sides of the
             // antimeridian.
             for (int i = 0; i < 30; ++i)
                 en(f, i % 2 ? 179.9 + 0.1 * aleatorio() : -180.0 + 0.1 * aleatorio(), 89.0 + aleatorio());
         }},
        {"more than 50, fewer placed than the index is asked for", -179.999, -89.99,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             // 24 of the 72 have no position, which leaves 48 placed. The answer still has to hold
             // 50, so at least two of those without a position belong in it.
             for (int i = 0; i < 72; ++i)
                 if (i % 3 == 0)
                     anyade(f, nullptr);
                 else
                     en(f, -180.0 + 360.0 * aleatorio(), -90.0 + 2.0 * aleatorio());
         }},
        {"a point without a position", NAN, NAN,
         [&](TBalizasPOIs& f, const TPuntoCoord&) {
             for (int i = 0; i < 120; ++i)
                 en(f, 2.0 + aleatorio(), 41.0 + aleatorio());
         }},
    };
    for (const Caso& caso : casos) {
        TBalizasPOIs f(nullptr);
        TPuntoCoord q;
        // A case marked with NAN leaves the query point as constructed, without a position. The
        // answer must still match measuring every POI from such a point.
        if (!std::isnan(caso.lat)) q.De_Doubles(caso.lon, caso.lat);
        // Runs before the comparison with the file still unsorted, so the search cannot count on
        // the POIs being in latitude order.
        caso.llena(f, q);
        ASSERT_NO_FATAL_FAILURE(CompruebaComoBusquedaCompleta(f, q, caso.nombre));
    }
}

} // namespace
