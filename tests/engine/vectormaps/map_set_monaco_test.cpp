// From start to picture as a new user meets it: an empty data root seeded from the installed defaults,
// the start sequence (plug-in scan, the PNG question, the map index loaded on a start-up thread after the
// plug-ins), the best map for Monaco's centre opened from the index, and the set of loaded maps painting
// it at 800 x 480 on the software context, compared with a golden image
// (tests/data/raster/monaco_map_set.png, rewritten with ORVAN_REGEN_GOLDEN=1; look at it before
// committing a new one). Then shutdown leaves no reading thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "graphics/color_ramp.h"
#include "maps/map_plugins.h"
#include "maps/map_set.h"
#include "maps/raster_cache.h"
#include "maps/relief.h"
#include "model/dataset/geocode_results.h"
#include "model/dataset/loaded_elements.h"
#include "model/elements/element_root.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/data_set_double.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace fs = std::filesystem;

namespace {

constexpr int kAncho = 800, kAlto = 480;
constexpr double kCentroLon = 7.4230, kCentroLat = 43.7355;
constexpr double kMetrosPixel = 2.5;

// The data set's map opening as the set asks it: the map is read whole and added to the set.
TElementoGPS* AbreEnElConjunto(void* contexto, const TStringNomFitx& fichero, const char* /*opciones*/) {
    auto* set = static_cast<TCjtoCharts*>(contexto);
    auto mapa = std::make_unique<TMapa>(set);
    DString error;
    if (!mapa->Lee(fichero, error, nullptr) || !set->Anyade_Mapa(mapa.get(), error)) return nullptr;
    return mapa.release();
}

TEST(MapSetMonaco, ANewUserSeesMonacoFromTheIndexedMaps) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    test_support::TempFolder tmp;
    const std::string raiz = tmp.Path("home");
    test_support::ScopedEnv home("ORVAN_HOME", raiz);
    test_support::ScopedEnv instalado("ORVAN_DATA_DIR", std::string(test_support::BuildDataFolder()));
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_de_AppData("");
    TStringNomFitx ini("gps.ini");
    ASSERT_TRUE(TCarpetasConocidas::Set_Path_AppData(ini)); // seeds the empty data root
    TCarpetasConocidas::Set_this_Path_Exe((std::string(test_support::BuildDataFolder()) + "/program").c_str());
    ASSERT_TRUE(fs::exists(std::string(test_support::BuildDataFolder()) + "/maps/monaco.mpvf"));
    TConfig& c = Config();
    const DString maps_antes = c.Maps2.texto.d_str();
    // The default map folders of a fresh start: the data root's and the program's demonstration maps.
    c.Maps2.texto = (raiz + "/Maps;" + test_support::BuildDataFolder() + "/maps").c_str();
    c.Maps2.Parse(true);
    CacheCeldasMPVF::Vacia();

    // Start: the plug-in scan, then the index on a start-up thread once the plug-ins are in.
    TListaMapasPlugIn& plugins = TListaMapasPlugIn::Inst();
    DString error;
    plugins.Init(error);
    EXPECT_TRUE(plugins.HayPlugInPNG());
    ColoresHipsometricos().Carga_Config(); // the global ramp (its default without a file of the data root)
    TIndiceMapas indice(nullptr);
    std::thread arranque([&] {
        TMonitorProc monitor;
        plugins.WaintUntillAllLoaded(&monitor);
        indice.Carga(&monitor, false);
    });
    arranque.join();
    ASSERT_GE(indice.NumMapas(), 1);
    EXPECT_TRUE(fs::exists(indice.FicheroIndice().c_str())) << "the first scan writes the index";

    TRelieves relieves(nullptr);
    TCjtoCharts set(nullptr);
    set.indice = &indice;
    set.relieves = &relieves;
    set.SetAbreFichero(AbreEnElConjunto, &set);
    TPuntoCoord centro;
    centro.De_Doubles(kCentroLon, kCentroLat);
    const int mejor = indice.MejorMapaEnPunto(centro, true, 0.0, 0, {});
    ASSERT_GE(mejor, 0);
    EXPECT_STREQ(indice.FicheroMapa(mejor).nom_fitx_ext(), "monaco.mpvf");
    TElementoGPS* abierto = set.AbreMapaIndice(false, mejor);
    ASSERT_NE(abierto, nullptr);
    EXPECT_EQ(set.MapaActual(), abierto);
    auto* mapa = dynamic_cast<TMapa*>(abierto);
    auto* v = dynamic_cast<TMapaVectorialFast*>(mapa->vectorial.get());
    ASSERT_NE(v, nullptr);
    // The relief under it: the index's best elevation file for the centre, opened as the program opens
    // it (a relief layer of the set's own), shaded over the maps.
    const int dem = indice.MejorDemEnPunto(centro, true);
    ASSERT_GE(dem, 0);
    EXPECT_STREQ(indice.FicheroDem(dem).nom_fitx_ext(), "N43E007.qdem");
    auto relieve = std::make_unique<TRelieve>(nullptr);
    ASSERT_TRUE(relieve->Lee(indice.FicheroDem(dem), error, nullptr)) << error.c_str();
    relieves.mapas = &set;
    ASSERT_TRUE(relieves.Anyade_Propio(relieve.release()));
    set.Sincroniza_Relieves();

    TColorIG fondo;
    Config().MapBackgroundColor(fondo);
    rastertest::Lienzo lienzo(kAncho, kAlto, 0);
    IDCcoord dc;
    dc.width = float(kAncho);
    dc.height = float(kAlto);
    dc.BeginPaintRasterizer(&lienzo.r);
    dc.SetProyeccion(v->proyeccion);
    vector3D p;
    ASSERT_TRUE(v->proyeccion.Proyecta(centro, p, v->datum));
    const double s = 1.0 / kMetrosPixel;
    TMatriz3 m;
    m.m[0][0] = s, m.m[0][2] = kAncho / 2.0 - s * p.x;
    m.m[1][1] = -s, m.m[1][2] = kAlto / 2.0 + s * p.y;
    dc.SetScale(float(s));
    ASSERT_TRUE(dc.PushTransform(m, false, false, 1.0f));
    TParamsPintaMapas params;
    params.flag1 = true; // the background first
    set.PintaMapas(dc, params, nullptr);
    EXPECT_GT(lienzo.Pintados(fondo.Col16bits_565()), kAncho * kAlto / 50) << v->texto_pintado.c_str();
    rastertest::CompruebaDorada("monaco_map_set", lienzo);

    // Shutdown.
    CierraCacheRaster();
    plugins.DescargaTodos();
    EXPECT_FALSE(CacheRasterOcupada());
    c.Maps2.texto = maps_antes.c_str();
    c.Maps2.Parse(true);
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_Exe("");
}

// The country chooser lists the countries of the indexed maps and of the routing map, and the default
// country stays when it is among them.
TEST(MapSetMonaco, TheCountryListHoldsTheIndexedCountriesAndKeepsTheDefault) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    test_support::TempFolder tmp;
    const std::string mapas = tmp.MakeFolder("Maps");
    fs::copy_file(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf", mapas + "/monaco.mpvf");
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    auto* set = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
    auto* indice = dynamic_cast<TIndiceMapas*>(&datos.Indice());
    ASSERT_NE(set, nullptr);
    ASSERT_NE(indice, nullptr);
    indice->carpetas_explicitas = mapas.c_str();
    indice->Carga(nullptr, true);
    ASSERT_EQ(indice->NumMapas(), 1);
    std::vector<DString> indexados;
    indice->ListaPaises(indexados);
    ASSERT_FALSE(indexados.empty());

    TConfig& c = Config();
    const DString antes = c.DefaultCountry.d_str();
    struct Caso {
        bool abierto;
    } casos[] = {{false}, {true}};
    for (const Caso& caso : casos) {
        if (caso.abierto) {
            set->SetAbreFichero(AbreEnElConjunto, set);
            ASSERT_NE(set->AbreMapaIndice(false, 0), nullptr);
            ASSERT_NE(set->MapaVectorialRouting(), nullptr) << "Monaco's map routes";
        }
        c.DefaultCountry = indexados.back().c_str();
        std::vector<DString> lista;
        int posicion = -1;
        ASSERT_TRUE(datos.GetCountryList(lista, posicion)) << "opened " << caso.abierto;
        for (const DString& n : indexados)
            EXPECT_EQ(std::count(lista.begin(), lista.end(), n), 1) << n.c_str() << ", opened " << caso.abierto;
        ASSERT_GE(posicion, 0);
        ASSERT_LT(size_t(posicion), lista.size());
        EXPECT_STREQ(lista[size_t(posicion)].c_str(), indexados.back().c_str());
        EXPECT_STREQ(c.DefaultCountry.c_str(), indexados.back().c_str()) << "the default country is kept";
        // The address search is offered once a map with address data routes; its keyboard is the map's.
        EXPECT_EQ((datos.GetAdvGeocodingCaps() & TDatos_Orvandal::kGeocodingDirecciones) != 0, caso.abierto);
        if (caso.abierto) {
            auto* v = dynamic_cast<TMapaVectorialFast*>(set->MapaVectorialRouting());
            ASSERT_TRUE(v && v->indice);
            EXPECT_EQ(std::u16string(datos.GetCountryMapKeyboard()), v->indice->GetTeclado());
        } else {
            EXPECT_EQ(std::u16string(datos.GetCountryMapKeyboard()),
                      std::u16string(TIdiomaDef::GetStaticCountryKeyboard()));
        }
    }
    c.DefaultCountry = antes;
}

// An address in a country no map in use serves opens the country's map from the index; the search then
// answers from it, and a country no map serves finds nothing.
TEST(MapSetMonaco, AnAddressSearchOpensTheMapOfItsCountryFromTheIndex) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    test_support::TempFolder tmp;
    const std::string mapas = tmp.MakeFolder("Maps");
    fs::copy_file(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf", mapas + "/monaco.mpvf");
    TIndiceMapas indice(nullptr);
    indice.carpetas_explicitas = mapas.c_str();
    indice.Carga(nullptr, true);
    TStringNomFitx fichero;
    ASSERT_TRUE(indice.FicheroDePais("Monaco", fichero));
    TRelieves relieves(nullptr);
    TCjtoCharts set(nullptr);
    set.indice = &indice;
    set.relieves = &relieves;
    set.SetAbreFichero(AbreEnElConjunto, &set);
    TConfig& c = Config();
    const DString antes = c.DefaultCountry.d_str();

    const auto consulta = [](const char* pais, const char* ciudad) {
        TGeoCode q;
        q.pais = pais;
        q.ciudad = ciudad;
        q.pais.SetCodepage(TFicheroZVK::kCpUtf8);
        q.ciudad.SetCodepage(TFicheroZVK::kCpUtf8);
        return q;
    };
    VectorP<TGeoCode> r(5, 5, true);
    DString siguientes;
    c.DefaultCountry = "";
    EXPECT_EQ(set.Geocode_a_Coords(consulta("Atlantis", "MON"), r, 0, 10, siguientes, TPuntoCoord()), -1);
    EXPECT_EQ(set.NumMapas(), 0) << "no map serves Atlantis";
    EXPECT_EQ(r.Count(), 0);

    const TGeoCode q = consulta("Monaco", "MON");
    EXPECT_GT(set.Geocode_a_Coords(q, r, 0, 10, siguientes, TPuntoCoord()), 0);
    ASSERT_EQ(set.NumMapas(), 1) << "Monaco's map opened from the index";
    ASSERT_GE(r.Count(), 1);
    EXPECT_STREQ(r[0]->ciudad.c_str(), "Monaco");
    EXPECT_STREQ(q.pais.c_str(), "Monaco") << "the query is left as it was";

    // An empty country is the default one; a country the open map does not serve answers -1.
    struct Caso {
        const char* pais;
        const char* por_defecto;
        bool halla;
    } casos[] = {{"", "Monaco", true}, {"", "", false}, {"Atlantis", "Monaco", false}};
    for (const Caso& k : casos) {
        c.DefaultCountry = k.por_defecto;
        VectorP<TGeoCode> otra(5, 5, true);
        const int cuenta = set.Geocode_a_Coords(consulta(k.pais, "MON"), otra, 0, 10, siguientes, TPuntoCoord());
        EXPECT_EQ(cuenta > 0, k.halla) << "country '" << k.pais << "', default '" << k.por_defecto << "'";
        EXPECT_EQ(otra.Count() > 0, k.halla);
    }
    EXPECT_EQ(set.NumMapas(), 1);
    c.DefaultCountry = antes;
}

} // namespace
