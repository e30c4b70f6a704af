// The viewer's automatic maps over a maps folder of its own holding the Monaco vector map, indexed by the
// map index as at start-up: the live position over Monaco loads it and elsewhere nothing, the view-centre
// and tap commands, a map that no longer opens, a damaged index file, the order of the maps on screen and
// the view kept when the current map changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "gps/live/fleet.h"
#include "maps/map.h"
#include "maps/map_index.h"
#include "maps/map_plugins.h"
#include "maps/map_set.h"
#include "maps/raster_cache.h"
#include "model/dataset/device_data_set.h"
#include "model/elements/element_lifetime.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace fs = std::filesystem;

namespace {

constexpr double kMonacoLon = 7.4230, kMonacoLat = 43.7355;

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The device viewer that records the errors it shows.
class TVisorPrueba : public TVisor_OrvandalDuvari {
public:
    void ShowError(const char* texto) override { errores.emplace_back(texto ? texto : ""); }
    std::vector<std::string> errores;
};

// An application-data folder and a maps folder of the test's own; the settings the automatic maps read are
// put back at the end.
class AutoMaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("app").c_str());
        carpeta_mapas = tmp.MakeFolder("maps");
        const std::string origen = std::string(test_support::TestDataFolder()) + "/vectormaps/";
        fs::copy_file(origen + "monaco.mpvf", carpeta_mapas + "/monaco.mpvf");
        fs::copy_file(origen + "monaco.qlay", carpeta_mapas + "/monaco.qlay");
        TConfig& c = Config();
        maps_antes = c.Maps2.texto.d_str();
        c.Maps2.texto = carpeta_mapas.c_str();
        c.Maps2.Parse(true);
        on_antes = c.AutomapasON;
        preferencia_antes = c.AutomapasPreference;
        relieves_antes = c.Autorelieves_MovingMap;
        pais_antes = c.DefaultCountry.d_str();
        c.AutomapasON = true;
        c.AutomapasPreference = 1;
        c.Autorelieves_MovingMap = 0;

        NuevoVisor();
    }
    void TearDown() override {
        datos.reset();
        visor_.reset();
        if (con_plugins) {
            CierraCacheRaster();
            TListaMapasPlugIn::Inst().DescargaTodos();
            TCarpetasConocidas::Set_this_Path_Exe("");
        }
        TConfig& c = Config();
        c.Maps2.texto = maps_antes.c_str();
        c.Maps2.Parse(true);
        c.AutomapasON = on_antes;
        c.AutomapasPreference = preferencia_antes;
        c.Autorelieves_MovingMap = relieves_antes;
        c.DefaultCountry = pais_antes.c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }

    // A fresh viewer with an 800 x 480 view and its data set, the map index loaded from the maps folder.
    void NuevoVisor() {
        datos.reset();
        visor_ = std::make_unique<TVisorPrueba>();
        datos = std::make_unique<TDatos_Orvandal_Duvari>(visor_.get());
        visor_->SetDatos(datos.get());
        visor_->Contexto().width = 800.0f;
        visor_->Contexto().height = 480.0f;
        visor_->Contexto().fixedRect = TRectIG(0, 0, 800, 480);
        visor_->Contexto().fixedRectOn = true;
        Indice().Carga(nullptr, true);
    }
    // The raster of Monaco (an OziExplorer calibration of the map tests' tiled picture) joins the maps folder and the
    // index.
    void AnyadeRaster() {
        // Pictures are read by the program's image plug-ins.
        TCarpetasConocidas::Set_this_Path_Exe((std::string(test_support::BuildDataFolder()) + "/program").c_str());
        DString error;
        TListaMapasPlugIn::Inst().Init(error);
        ASSERT_TRUE(TListaMapasPlugIn::Inst().HayPlugInPNG()) << error.c_str();
        con_plugins = true;
        // The picture as the tile set of the map tests (maps open paged pictures only).
        const std::string origen = std::string(test_support::TestDataFolder()) + "/maps/";
        for (const auto& f : fs::directory_iterator(origen + "tiles"))
            fs::copy_file(f.path(), carpeta_mapas + "/" + f.path().filename().string());
        std::string calibracion = test_support::Slurp(origen + "monaco_ll.map");
        const size_t at = calibracion.find("monaco.png");
        ASSERT_NE(at, std::string::npos);
        calibracion.replace(at, std::strlen("monaco.png"), "monaco.rmapt");
        test_support::Spit(carpeta_mapas + "/monaco_ll.map", calibracion);
        Indice().Carga(nullptr, true);
        ASSERT_EQ(Indice().NumMapas(), 2);
    }
    TIndiceMapas& Indice() { return static_cast<TIndiceMapas&>(datos->Indice()); }
    TCjtoCharts& Mapas() { return static_cast<TCjtoCharts&>(datos->Mapas()); }
    // The file names of the loaded maps.
    std::vector<std::string> Cargados() {
        std::vector<std::string> nombres;
        for (int i = 0; i < Mapas().NumMapas(); ++i) {
            auto* m = dynamic_cast<TMapa*>(Mapas().Mapa(i));
            if (m && !m->mapa_blanco) nombres.emplace_back(m->Nombre().nom_fitx_ext());
        }
        return nombres;
    }
    // The demonstration's points of interest, all in Monaco: the view shows them without a map.
    void VistaSobreMonacoSinMapa() {
        const std::string pois = std::string(test_support::BuildDataFolder()) + "/demo/monaco_pois.gpx";
        ASSERT_NE(visor_->Abre_Archivo(pois.c_str(), nullptr, "/nothread/norecent", 0, -1), nullptr);
        datos->Actu_Rect_Datos(1, 0);
        ASSERT_TRUE(Mapas().SinMapas());
        ASSERT_FALSE(visor_->SinPosicionVista());
    }

    test_support::TempFolder tmp;
    std::string carpeta_mapas;
    bool con_plugins = false;
    std::unique_ptr<TVisorPrueba> visor_;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;

private:
    DString maps_antes, pais_antes;
    bool on_antes = true;
    int preferencia_antes = 1, relieves_antes = 1;
};

TEST_F(AutoMaps, TheIndexKnowsTheMonacoMap) {
    ASSERT_EQ(Indice().NumMapas(), 1);
    EXPECT_STREQ(Indice().FicheroMapa(0).nom_fitx_ext(), "monaco.mpvf");
    EXPECT_TRUE(fs::exists(Indice().FicheroIndice().c_str()));
}

// The live position: over Monaco the indexed map loads (the preference for image maps finds none, any map
// is taken then), flagged as opened automatically, and the view comes to it at the map's scale; a second fix
// there loads nothing more. Elsewhere, or with the automatic maps off, nothing loads.
TEST_F(AutoMaps, ThePositionOverMonacoLoadsItsMapAndElsewhereNothing) {
    struct Caso {
        const char* nombre;
        double lon, lat;
        bool automapas;
        bool carga;
    };
    const Caso casos[] = {
        {"Monaco", kMonacoLon, kMonacoLat, true, true},
        {"Paris", 2.3522, 48.8566, true, false},
        {"Nice", 7.2620, 43.6961, true, false},
        {"Monaco with the automatic maps off", kMonacoLon, kMonacoLat, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevoVisor();
        Config().AutomapasON = c.automapas;
        visor_->Automapas_Posicion(Punto(c.lon, c.lat), nullptr, true);
        if (!c.carga) {
            EXPECT_TRUE(Cargados().empty());
            EXPECT_TRUE(visor_->errores.empty());
            continue;
        }
        ASSERT_EQ(Cargados(), std::vector<std::string>{"monaco.mpvf"});
        auto* mapa = dynamic_cast<TMapa*>(Mapas().MapaActual());
        ASSERT_NE(mapa, nullptr);
        EXPECT_EQ(mapa->abierto_automatico, 1);
        TPuntoCoord centro;
        float escala = 0.0f;
        ASSERT_TRUE(visor_->Contexto().GetCentreAndScale(centro, escala));
        EXPECT_NEAR(centro.Longitud(), c.lon, 1e-4);
        EXPECT_NEAR(centro.Latitud(), c.lat, 1e-4);
        EXPECT_NEAR(escala, Mapas().ResolucionMapaActual(), 1e-3 * Mapas().ResolucionMapaActual());
        visor_->Automapas_Posicion(Punto(c.lon + 0.001, c.lat), nullptr, true);
        EXPECT_EQ(Cargados().size(), 1u);
        EXPECT_TRUE(visor_->errores.empty());
    }
}

// Going on the roads loads the road map at the own mobile's position at once; off the roads or with the
// automatic maps off nothing loads.
TEST_F(AutoMaps, ThePositionOpensTheIndexElevationFileWhereItCoversAndKeepsOneLayer) {
    const std::string dem = std::string(test_support::BuildDataFolder()) + "/maps/N43E007.qdem";
    fs::copy_file(dem, carpeta_mapas + "/N43E007.qdem");
    Indice().Carga(nullptr, true);
    ASSERT_GE(Indice().MejorDemEnPunto(Punto(kMonacoLon, kMonacoLat), true), 0);
    Config().Autorelieves_MovingMap = 1;
    TRelieves& relieves = datos->Relieves();

    // Paris lies outside the tile: nothing opens.
    visor_->Automapas_Posicion(Punto(2.35, 48.85), nullptr, true);
    EXPECT_LT(relieves.RelieveEnPunto(Punto(2.35, 48.85), true), 0);
    EXPECT_EQ(relieves.NumRelieves(), 0);

    visor_->Automapas_Posicion(Punto(kMonacoLon, kMonacoLat), nullptr, true);
    EXPECT_GE(relieves.RelieveEnPunto(Punto(kMonacoLon, kMonacoLat), true), 0);
    const int abiertos = relieves.NumRelieves();
    EXPECT_GE(abiertos, 1);
    // The next fix over the same tile leaves the one layer.
    visor_->Automapas_Posicion(Punto(kMonacoLon + 0.001, kMonacoLat), nullptr, true);
    EXPECT_EQ(relieves.NumRelieves(), abiertos);
}

TEST_F(AutoMaps, GoingOnTheRoadsLoadsTheRoadMapAtThePosition) {
    struct Caso {
        const char* nombre;
        int modo;
        bool automapas, carga;
    };
    const Caso casos[] = {
        {"on the roads", 1, true, true},
        {"off the roads", 0, true, false},
        {"automatic maps off", 1, false, false},
    };
    struct Restaura {
        ~Restaura() { Config().SetValorDefault("TiempoReal", "OffRoadOnRoadMode2"); }
    } restaura;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        NuevoVisor();
        Config().AutomapasON = c.automapas;
        Config().OffRoadOnRoadMode2 = c.modo;
        auto* flota = dynamic_cast<TControlFlota*>(&datos->Flota());
        ASSERT_NE(flota, nullptr);
        TDatosGPSActual d;
        d.posicion = Punto(kMonacoLon, kMonacoLat);
        d.horaValida = d.fechaValida = d.fixValido = true;
        d.satelites = 8;
        d.hdop = 1.0f;
        d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        bool cambiado = false;
        flota->RecibePosicion(0, d, cambiado);
        flota->SetIndiceMovilActual(0);
        visor_->Cambia_Modo_OnRoad();
        if (c.carga) {
            ASSERT_EQ(Cargados(), std::vector<std::string>{"monaco.mpvf"});
            auto* mapa = dynamic_cast<TMapa*>(Mapas().MapaActual());
            ASSERT_NE(mapa, nullptr);
            EXPECT_EQ(mapa->abierto_automatico, 1);
            EXPECT_NE(Mapas().MapaParaServicio(TCjtoCharts::kServicioRed), nullptr);
        } else {
            EXPECT_TRUE(Cargados().empty());
        }
        EXPECT_TRUE(visor_->errores.empty());
    }
}

// Switching between the roads and open country swaps the maps at the position: on the roads the road map
// comes and the picture map leaves, off the roads the picture map comes and the road map leaves. A map with
// unsaved changes is never dropped.
TEST_F(AutoMaps, SwitchingRoadModeSwapsTheRoadAndPictureMaps) {
    AnyadeRaster();
    struct Restaura {
        ~Restaura() { Config().SetValorDefault("TiempoReal", "OffRoadOnRoadMode2"); }
    } restaura;
    auto* flota = dynamic_cast<TControlFlota*>(&datos->Flota());
    ASSERT_NE(flota, nullptr);
    TDatosGPSActual d;
    d.posicion = Punto(kMonacoLon, kMonacoLat);
    d.horaValida = d.fechaValida = d.fixValido = true;
    d.satelites = 8;
    d.hdop = 1.0f;
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    bool cambiado = false;
    flota->RecibePosicion(0, d, cambiado);
    flota->SetIndiceMovilActual(0);
    auto modo = [&](int m) {
        Config().OffRoadOnRoadMode2 = m;
        visor_->Cambia_Modo_OnRoad();
    };
    modo(1);
    EXPECT_EQ(Cargados(), std::vector<std::string>{"monaco.mpvf"});
    modo(0);
    EXPECT_EQ(Cargados(), std::vector<std::string>{"monaco_ll.map"});
    modo(1);
    EXPECT_EQ(Cargados(), std::vector<std::string>{"monaco.mpvf"});
    EXPECT_NE(Mapas().MapaParaServicio(TCjtoCharts::kServicioRed), nullptr);
    // The picture map with unsaved changes stays on the roads.
    modo(0);
    ASSERT_EQ(Cargados(), std::vector<std::string>{"monaco_ll.map"});
    TElementoGPS* raster = nullptr;
    for (int i = 0; i < Mapas().NumMapas(); ++i)
        if (auto* m = dynamic_cast<TMapa*>(Mapas().Mapa(i)); m && !m->mapa_blanco) raster = m;
    ASSERT_NE(raster, nullptr);
    raster->TeModifique(static_cast<TeModifiqueParam>(0));
    ASSERT_TRUE(raster->Modificado());
    modo(1);
    std::vector<std::string> cargados = Cargados();
    std::sort(cargados.begin(), cargados.end());
    EXPECT_EQ(cargados, (std::vector<std::string>{"monaco.mpvf", "monaco_ll.map"}));
    EXPECT_TRUE(visor_->errores.empty());
}

// Commands 330 and 331 take the view centre and look among the raster maps for the next more (330) or less
// (331) detailed one than the current map: nothing while the view shows nothing, the raster of Monaco when it
// shows Monaco (the vector map is no raster map), then nothing further. The view stays where it was.
TEST_F(AutoMaps, TheViewCentreCommandsStepThroughTheRasterMapsUnderTheCentre) {
    AnyadeRaster();
    EXPECT_FALSE(visor_->Carga_Mapas_Centro());
    EXPECT_TRUE(visor_->Ejecuta_Comanda(330, nullptr, ""));
    EXPECT_TRUE(Cargados().empty());

    VistaSobreMonacoSinMapa();
    TPuntoCoord antes;
    float escala_antes = 0.0f;
    ASSERT_TRUE(visor_->Contexto().GetCentreAndScale(antes, escala_antes));
    EXPECT_TRUE(visor_->Ejecuta_Comanda(330, nullptr, ""));
    ASSERT_EQ(Cargados(), std::vector<std::string>{"monaco_ll.map"});
    TPuntoCoord despues;
    float escala_despues = 0.0f;
    ASSERT_TRUE(visor_->Contexto().GetCentreAndScale(despues, escala_despues));
    EXPECT_NEAR(despues.Longitud(), antes.Longitud(), 1e-5);
    EXPECT_NEAR(despues.Latitud(), antes.Latitud(), 1e-5);
    EXPECT_NEAR(escala_despues, escala_antes, 1e-3 * escala_antes);
    EXPECT_FALSE(visor_->Carga_Mapas_Centro());
    EXPECT_FALSE(visor_->Carga_Mapas_Centro_Todas());
    EXPECT_EQ(Cargados().size(), 1u);
}

// A tap (command 351) takes the user's image maps: the raster, although the vector map is more detailed. The
// corners of the view (command 323) take the most detailed map holding both.
TEST_F(AutoMaps, ATapTakesImageMapsAndTheViewCornersTheMostDetailedMapHoldingThem) {
    AnyadeRaster();
    VistaSobreMonacoSinMapa();
    visor_->Contexto().CenterOn(Punto(kMonacoLon, kMonacoLat), 1.0f);
    EXPECT_TRUE(visor_->Carga_Mapa_Punto(TPointIG(400, 240)));
    EXPECT_EQ(Cargados(), std::vector<std::string>{"monaco_ll.map"});
    EXPECT_FALSE(visor_->Carga_Mapa_Punto(TPointIG(400, 240))) << "the raster is the current map";
    visor_->Contexto().CenterOn(Punto(kMonacoLon, kMonacoLat), 1.0f);
    EXPECT_TRUE(visor_->Carga_Mapa_Vista());
    EXPECT_EQ(Cargados().size(), 2u);
    EXPECT_NE(Mapas().MapaPorNombre("monaco.mpvf"), nullptr);
}

// A map file that no longer opens is left out of the automatic choice and dropped from the index: no message,
// and the next fix does not try it again.
TEST_F(AutoMaps, AMapThatNoLongerOpensIsDroppedFromTheIndexWithoutAMessage) {
    ASSERT_EQ(Indice().NumMapas(), 1);
    test_support::Spit(carpeta_mapas + "/monaco.mpvf", std::string(4096, '\x5a'));
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    visor_->Automapas_Posicion(Punto(kMonacoLon, kMonacoLat), nullptr, true);
    EXPECT_TRUE(Cargados().empty());
    EXPECT_TRUE(visor_->errores.empty());
    EXPECT_EQ(Indice().NumMapas(), 0);
    const auto aperturas = [&] {
        const std::string t = log.Text();
        int n = 0;
        for (size_t at = t.find("---> Abre Archivo : "); at != std::string::npos;
             at = t.find("---> Abre Archivo : ", at + 1))
            ++n;
        return n;
    };
    const int primera = aperturas();
    EXPECT_GE(primera, 1);
    visor_->Automapas_Posicion(Punto(kMonacoLon, kMonacoLat), nullptr, true);
    EXPECT_EQ(aperturas(), primera) << "tried again";
}

// A damaged index file is refused and the next load scans the folders again: the rewritten index is read back
// and the automatic maps find Monaco.
TEST_F(AutoMaps, ADamagedIndexFileIsRebuiltByTheNextLoad) {
    const std::string fichero = Indice().FicheroIndice().c_str();
    const std::string bueno = test_support::Slurp(fichero);
    ASSERT_GT(bueno.size(), 16u);
    const std::string danyados[] = {"", bueno.substr(0, bueno.size() / 2), std::string(bueno.size(), '\xff'),
                                    bueno.substr(0, 4) + std::string(64, '\x7f')};
    for (const std::string& d : danyados) {
        SCOPED_TRACE(d.size());
        test_support::Spit(fichero, d);
        Indice().Vacia();
        Indice().Carga(nullptr, false);
        ASSERT_EQ(Indice().NumMapas(), 1);
        DString error;
        EXPECT_TRUE(Indice().LeeIndice(error, nullptr)) << error.c_str();
    }
    visor_->Automapas_Posicion(Punto(kMonacoLon, kMonacoLat), nullptr, true);
    EXPECT_EQ(Cargados(), std::vector<std::string>{"monaco.mpvf"});
}

// The order on screen as the user sets it: to the back (the map then on top is selected) and to the front, each
// time flagged as the user's choice and no longer chosen automatically; making the other map current keeps the
// view where it is.
TEST_F(AutoMaps, TheUserOrdersTheMapsOnScreenAndTheViewStaysWhenTheCurrentMapChanges) {
    fs::copy_file(carpeta_mapas + "/monaco.mpvf", carpeta_mapas + "/monaco2.mpvf");
    fs::copy_file(carpeta_mapas + "/monaco.mpvf", carpeta_mapas + "/monaco3.mpvf");
    Indice().Carga(nullptr, true);
    ASSERT_EQ(Indice().NumMapas(), 3);
    const auto abre = [&](const char* nombre) {
        return visor_->Abre_Archivo((carpeta_mapas + "/" + nombre).c_str(), nullptr, "/nothread", 0, -1);
    };
    TElementoGPS* uno = abre("monaco.mpvf");
    TElementoGPS* dos = abre("monaco2.mpvf");
    TElementoGPS* tres = abre("monaco3.mpvf");
    ASSERT_NE(uno, nullptr);
    ASSERT_NE(dos, nullptr);
    ASSERT_NE(tres, nullptr);
    visor_->Contexto().CenterOn(Punto(kMonacoLon, kMonacoLat), 0.5f);

    visor_->Mapa_Al_Fondo(uno);
    EXPECT_EQ(Mapas().EnUso().back(), uno);
    EXPECT_EQ(visor_->ObjetoSeleccionado(), Mapas().MapaSuperior());
    EXPECT_EQ(static_cast<TMapa*>(uno)->elegido_usuario, 1);
    EXPECT_EQ(Indice().BuscaEntrada(TStringNomFitx((carpeta_mapas + "/monaco.mpvf").c_str()))->excluido, 1);

    visor_->Mapa_Al_Frente(uno);
    EXPECT_EQ(Mapas().MapaSuperior(), uno);
    // A map brought forward later goes after the one the user chose.
    Mapas().SubeMapa(tres, true);
    ASSERT_EQ(Mapas().EnUso().size(), 3u);
    EXPECT_EQ(Mapas().EnUso()[0], uno);
    EXPECT_EQ(Mapas().EnUso()[1], tres);

    TPuntoCoord antes;
    float escala_antes = 0.0f;
    ASSERT_TRUE(visor_->Contexto().GetCentreAndScale(antes, escala_antes));
    TElementoGPS* otro = Mapas().MapaActual() == uno ? dos : uno;
    visor_->Activa_Mapa_Vista(otro);
    EXPECT_EQ(Mapas().MapaActual(), otro);
    TPuntoCoord despues;
    float escala_despues = 0.0f;
    ASSERT_TRUE(visor_->Contexto().GetCentreAndScale(despues, escala_despues));
    EXPECT_NEAR(despues.Longitud(), kMonacoLon, 1e-5);
    EXPECT_NEAR(despues.Latitud(), kMonacoLat, 1e-5);
    EXPECT_NEAR(escala_despues, 0.5f, 1e-4);
}

// A country the index does not know opens nothing; one it knows opens its map and becomes the default country.
TEST_F(AutoMaps, ACountryOpensTheMapThatServesIt) {
    EXPECT_FALSE(visor_->Abre_Pais("Atlantis"));
    EXPECT_FALSE(visor_->Abre_Pais(""));
    EXPECT_TRUE(Cargados().empty());
    const std::vector<TPaisIndice> paises = Indice().Paises();
    ASSERT_FALSE(paises.empty()) << "the Monaco map names its country";
    EXPECT_TRUE(visor_->Abre_Pais(paises[0].nombre2.c_str()));
    EXPECT_EQ(Cargados(), std::vector<std::string>{"monaco.mpvf"});
    EXPECT_STREQ(Config().DefaultCountry.d_str().c_str(), paises[0].nombre.c_str());
}

} // namespace

namespace {

// A map the user opens from outside the map folders becomes known to the index, so the automatic choice
// finds it too; one indexed already is not added twice.
TEST_F(AutoMaps, AMapTheUserOpensBecomesKnownToTheIndex) {
    const std::string otro = tmp.MakeFolder("elsewhere") + "/monaco3.mpvf";
    fs::copy_file(carpeta_mapas + "/monaco.mpvf", otro);
    ASSERT_NE(visor_->Abre_Archivo(otro.c_str(), nullptr, "/nothread", 0, -1), nullptr);
    EXPECT_TRUE(Indice().BuscaEntrada(TStringNomFitx(otro.c_str())));
    EXPECT_EQ(Indice().NumMapas(), 2);
    ASSERT_NE(visor_->Abre_Archivo((carpeta_mapas + "/monaco.mpvf").c_str(), nullptr, "/nothread", 0, -1), nullptr);
    EXPECT_EQ(Indice().NumMapas(), 2);
}

// A map opened for an element that went away meanwhile is linked with its entry of the map index instead.
TEST_F(AutoMaps, AMapLinkedForAnElementThatWentAwayKeepsItsIndexEntryAsPartner) {
    TElementoGPS ido(OBJ_NINGUNO, nullptr); // held by no viewer and no data set
    const std::string fichero = carpeta_mapas + "/monaco.mpvf";
    TElementoGPS* e = visor_->Abre_Fichero_Link(fichero.c_str(), nullptr, "/nothread", &ido);
    ASSERT_NE(e, nullptr);
    const auto entrada = Indice().BuscaEntrada(TStringNomFitx(fichero.c_str()));
    ASSERT_TRUE(entrada);
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(e), entrada.get());
    EXPECT_NE(TTablaLinksElemGPS::GetOtro(e), &ido);
}

} // namespace

namespace {

// The country list of the address search: the map index's countries, with the default country among them.
// The routing map's countries come first in the choice: a default country it does not serve gives way to the
// map's first. The setting keeps what the list found.
TEST_F(AutoMaps, TheCountryListHoldsTheRoutingMapsCountriesAndKeepsTheDefaultOne) {
    struct Caso {
        const char* antes;
        bool con_mapa;
        const char* esperado; // the chosen row and the setting afterwards ("" for none)
    };
    const Caso casos[] = {
        {"", true, "Monaco"},         // nothing chosen yet: the routing map's first country
        {"France", true, "France"},   // one the routing map serves stays
        {"FRANCE", true, "France"},   // in other capitals too
        {"Atlantis", true, "Monaco"}, // one it does not serve gives way to the map's first
        {"France", false, "France"},  // without a routing map, the index's entry
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.antes) + (c.con_mapa ? " with the map open" : " without a map"));
        NuevoVisor();
        if (c.con_mapa) {
            ASSERT_NE(visor_->Abre_Archivo((carpeta_mapas + "/monaco.mpvf").c_str(), nullptr, "/nothread", 0, -1),
                      nullptr);
        }
        Config().DefaultCountry = c.antes;
        std::vector<DString> lista;
        int posicion = -1;
        ASSERT_TRUE(datos->GetCountryList(lista, posicion));
        std::vector<std::string> nombres;
        for (const DString& n : lista)
            nombres.emplace_back(n.c_str());
        EXPECT_EQ(nombres, (std::vector<std::string>{"France", "Monaco"}));
        ASSERT_GE(posicion, 0);
        ASSERT_LT(posicion, int(lista.size()));
        EXPECT_STREQ(lista[size_t(posicion)].c_str(), c.esperado);
        EXPECT_STRCASEEQ(Config().DefaultCountry.d_str().c_str(), c.esperado);
    }
}

// Without a routing map, a default country the index does not list is not made up: the list's first row is
// the one shown and the setting stays as it is.
TEST_F(AutoMaps, WithoutARoutingMapAnUnknownDefaultCountryStaysAsItIs) {
    Config().DefaultCountry = "";
    std::vector<DString> lista;
    int posicion = -1;
    ASSERT_TRUE(datos->GetCountryList(lista, posicion));
    EXPECT_EQ(posicion, 0);
    EXPECT_STREQ(Config().DefaultCountry.d_str().c_str(), "");
}

} // namespace
