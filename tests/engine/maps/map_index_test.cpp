// Tests of the map index: "indexmap.dat" written and read back (maps, elevation files and the countries of
// Monaco's vector map), the reasons a file is not used (version, language, borders date, too many
// countries) and damaged files; the folder scan (file times, tiled-raster folders, an image and its
// calibration, "mainfile.imp", linked folders in a loop, the scan interval); the best map and elevation
// file for a place; the country list; and look-ups while another thread scans.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "maps/map_index.h"
#include "maps/map_index_outlines.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/data_set_double.h"
#include "test_support/program_log_capture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/tm_view.h"

namespace fs = std::filesystem;

namespace {

using test_support::Slurp;
using test_support::Spit;

std::string Imp(const std::string& bitmap = "m.png") {
    return "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
           "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=" +
           bitmap +
           "\r\nBitmapWidth=1000\r\nBitmapHeight=800\r\n</Map>\r\n"
           "<Calibration>\r\nP0=0,0,A,7.0,44.0\r\nP1=1000,800,A,8.0,43.0\r\nP2=1000,0,A,8.0,44.0\r\n"
           "</Calibration>\r\n";
}

std::string Monaco() {
    return std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf";
}

// Little-endian bytes of an index file made by hand.
struct Bytes {
    std::string b;
    Bytes& I(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char((uint32_t(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& S(const std::string& s) {
        b += char(s.size() & 0xFF);
        b += char(s.size() >> 8);
        b += s;
        b += '\0';
        return *this;
    }
    Bytes& FechaVacia() {
        b.append(28, '\0');
        return *this;
    }
};

// An elevation header of the test's text files: "rows cols step_x step_y x1 y1 x2 y2" (steps in metres,
// corners in degrees).
bool LeeCabeceraPrueba(TDemIndex& e, const TStringNomFitx& fichero, DString&) {
    std::ifstream in(fichero.c_str());
    if (!(in >> e.filas >> e.columnas >> e.paso_x >> e.paso_y >> e.x1 >> e.y1 >> e.x2 >> e.y2)) return false;
    e.proyeccion = "metres";
    return true;
}

// An elevation header reader that holds the scan calling it until the test lets it go (bounded both ways).
struct EsperaEscaneo {
    std::mutex m;
    std::condition_variable cv;
    bool dentro = false;
    bool sigue = false;
};
EsperaEscaneo g_espera;

bool LeeCabeceraQueEspera(TDemIndex& e, const TStringNomFitx& fichero, DString& error) {
    {
        std::unique_lock<std::mutex> l(g_espera.m);
        g_espera.dentro = true;
        g_espera.cv.notify_all();
        g_espera.cv.wait_for(l, std::chrono::seconds(60), [] { return g_espera.sigue; });
    }
    return LeeCabeceraPrueba(e, fichero, error);
}

class MapIndex : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        mapas = folder.MakeFolder("Maps");
        programa = folder.MakeFolder("program");
        TCarpetasConocidas::Set_this_Path_de_AppData(folder.MakeFolder("data").c_str());
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/x").c_str());
        TConfig& c = Config();
        maps_antes = c.Maps2.texto.d_str();
        intervalo_antes = TDifTemps(c.Scan_forMaps_Interval).Segundos();
        c.Maps2.texto = mapas.c_str();
        c.Maps2.Parse(true);
        c.Scan_forMaps_Interval = TDifTemps(0);
        SetLectorCabeceraDem(LeeCabeceraPrueba);
    }
    void TearDown() override {
        SetLectorCabeceraDem(nullptr);
        TConfig& c = Config();
        c.Maps2.texto = maps_antes.c_str();
        c.Maps2.Parse(true);
        c.Scan_forMaps_Interval = TDifTemps(intervalo_antes);
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        TCarpetasConocidas::Set_this_Path_Exe("");
    }
    std::string M(const std::string& nombre) const { return mapas + "/" + nombre; }
    std::string IndexFile() const { return indice.FicheroIndice().c_str(); }
    std::vector<std::string> Nombres(const TIndiceMapas& i) const {
        std::vector<std::string> n;
        for (int k = 0; k < i.NumMapas(); ++k)
            n.push_back(fs::path(i.FicheroMapa(k).c_str()).lexically_relative(mapas).string());
        return n;
    }
    bool Escanea(bool& cambiado) {
        cambiado = false;
        return indice.Escanea(nullptr, {DString(mapas.c_str())}, cambiado);
    }

    std::string mapas, programa;
    DString maps_antes;
    double intervalo_antes = 0.0;
    TIndiceMapas indice{nullptr};
};

TEST_F(MapIndex, IndexFileRoundTripKeepsMapsElevationsAndCountries) {
    Spit(M("a.imp"), Imp());
    fs::copy_file(Monaco(), M("monaco.mpvf"));
    Spit(M("N43E007.qdem"), "1201 1201 90 90 7 43 8 44");
    indice.Carga(nullptr, true);
    ASSERT_EQ(Nombres(indice), (std::vector<std::string>{"a.imp", "monaco.mpvf"}));
    ASSERT_EQ(indice.NumDems(), 1);
    ASSERT_TRUE(fs::exists(IndexFile()));
    EXPECT_EQ(indice.fichero_valido, 1);
    const std::vector<TPaisIndice> paises = indice.Paises();

    TIndiceMapas leido(nullptr);
    DString error;
    ASSERT_TRUE(leido.LeeIndice(error, nullptr)) << error.c_str();
    EXPECT_EQ(Nombres(leido), Nombres(indice));
    ASSERT_EQ(leido.NumDems(), 1);
    auto d = leido.EntradaDem(0);
    EXPECT_EQ(d->filas, 1201);
    EXPECT_DOUBLE_EQ(d->paso_x, 90.0);
    EXPECT_DOUBLE_EQ(d->x2, 8.0);
    const std::vector<TPaisIndice> leidos = leido.Paises();
    ASSERT_EQ(leidos.size(), paises.size());
    for (size_t i = 0; i < paises.size(); ++i) {
        EXPECT_EQ(leidos[i].nombre, paises[i].nombre);
        EXPECT_EQ(leidos[i].nombre2, paises[i].nombre2);
        EXPECT_EQ(leidos[i].fichero, paises[i].fichero);
        EXPECT_EQ(leidos[i].clave1, paises[i].clave1);
    }
    // The map record brings the calibration back: the map covers its place.
    TPuntoCoord p;
    p.De_Doubles(7.5, 43.5);
    EXPECT_TRUE(leido.EntradaMapa(0)->Cubre_Punto(p, 0));
}

// Maps inside the home are stored through the home's folder macro, so a copied home reads its own; an index
// of an older program (absolute paths) in a copied home names the old home's files: they are read in this
// home, once, with a log line, and the index is written again in this home's terms.
TEST_F(MapIndex, AnIndexInACopiedHomeNamesTheCopysMaps) {
    const std::string viejo = folder.MakeFolder("old");
    const std::string mapasViejo = viejo + "/SarvikData/Maps";
    fs::create_directories(mapasViejo);
    Spit(mapasViejo + "/a.imp", Imp());
    fs::copy_file(Monaco(), mapasViejo + "/monaco.mpvf");
    auto indexa = [&](const std::string& casa) {
        TCarpetasConocidas::Set_this_Path_de_AppData(casa.c_str());
        TIndiceMapas i(nullptr);
        bool cambiado = false;
        EXPECT_TRUE(i.Escanea(nullptr, {DString((casa + "/SarvikData/Maps").c_str())}, cambiado));
        DString error;
        EXPECT_TRUE(i.GrabaIndice(error, nullptr)) << error.c_str();
        return Slurp(casa + "/indexmap.dat");
    };
    const std::string guardado = indexa(viejo);
    EXPECT_NE(guardado.find("$(OrvandalData)/SarvikData/Maps/a.imp"), std::string::npos);
    EXPECT_EQ(guardado.find(viejo), std::string::npos) << "the home's path is stored";

    // The same maps indexed by an older program: the paths are absolute.
    const std::string otro = folder.MakeFolder("other");
    TCarpetasConocidas::Set_this_Path_de_AppData(otro.c_str());
    {
        TIndiceMapas i(nullptr);
        bool cambiado = false;
        ASSERT_TRUE(i.Escanea(nullptr, {DString(mapasViejo.c_str())}, cambiado));
        DString error;
        ASSERT_TRUE(i.GrabaIndice(error, nullptr)) << error.c_str();
    }
    const std::string absoluto = Slurp(otro + "/indexmap.dat");
    ASSERT_NE(absoluto.find(mapasViejo + "/a.imp"), std::string::npos);

    for (const std::string* indice_viejo : {&guardado, &absoluto}) {
        SCOPED_TRACE(indice_viejo == &guardado ? "relative index" : "absolute index");
        const std::string nuevo = folder.Path(indice_viejo == &guardado ? "copy1" : "copy2");
        fs::copy(viejo, nuevo, fs::copy_options::recursive);
        Spit(nuevo + "/indexmap.dat", *indice_viejo);
        TCarpetasConocidas::Set_this_Path_de_AppData(nuevo.c_str());
        test_support::CapturedProgramLog log(folder.Path(indice_viejo == &guardado ? "log1" : "log2"), true);
        TIndiceMapas leido(nullptr);
        DString error;
        ASSERT_TRUE(leido.LeeIndice(error, nullptr)) << error.c_str();
        ASSERT_EQ(leido.NumMapas(), 2);
        for (int k = 0; k < leido.NumMapas(); ++k)
            EXPECT_EQ(std::string(leido.FicheroMapa(k).c_str()).rfind(nuevo + "/SarvikData/Maps/", 0), 0u)
                << leido.FicheroMapa(k).c_str();
        const bool mapeado = indice_viejo == &absoluto;
        EXPECT_EQ(log.Text().find("named in another home") != std::string::npos, mapeado) << log.Text();
        const std::string escrito = Slurp(nuevo + "/indexmap.dat");
        EXPECT_EQ(escrito.find(viejo), std::string::npos) << "the old home is still named";
        EXPECT_NE(escrito.find("$(OrvandalData)/SarvikData/Maps/"), std::string::npos);
    }
}

TEST_F(MapIndex, AFileOfAnotherVersionLanguageOrBordersDateIsNotUsed) {
    Spit(M("a.imp"), Imp());
    Spit(programa + "/borders.dat", std::string(8, '\0'));
    indice.Carga(nullptr, true);
    ASSERT_TRUE(fs::exists(IndexFile()));
    const std::string bueno = Slurp(IndexFile());
    DString error;

    // Version 15.
    std::string v15 = bueno;
    v15[0] = 15;
    Spit(IndexFile(), v15);
    EXPECT_FALSE(indice.LeeIndice(error, nullptr));
    EXPECT_STREQ(error.c_str(), "version != VERSION_ACTUAL  version= 15");

    // Another language: refused without a text.
    Bytes otro;
    otro.I(16).S("xyz").I(0).I(0);
    Spit(IndexFile(), otro.b);
    error = "";
    EXPECT_FALSE(indice.LeeIndice(error, nullptr));
    EXPECT_TRUE(error.IsEmpty());

    // The borders file moved by less than a day, then by more.
    Spit(IndexFile(), bueno);
    const auto t = fs::last_write_time(programa + "/borders.dat");
    fs::last_write_time(programa + "/borders.dat", t + std::chrono::hours(23));
    error = "";
    EXPECT_TRUE(indice.LeeIndice(error, nullptr)) << error.c_str();
    fs::last_write_time(programa + "/borders.dat", t + std::chrono::hours(25));
    EXPECT_FALSE(indice.LeeIndice(error, nullptr));
    EXPECT_NE(std::string(error.c_str()).find(" fails in fechaBorders dif="), std::string::npos) << error.c_str();
}

TEST_F(MapIndex, MoreThan500CountriesDeleteTheFile) {
    for (int paises : {500, 501}) {
        Bytes b;
        b.I(16).S(IdiomaGPS().idiomas.nombre_corto.c_str()).I(0).I(0).FechaVacia().I(paises);
        for (int i = 0; i < paises; ++i)
            b.S("C").S("m.mpvf").I(1).I(2).S("C");
        b.I(0);
        Spit(IndexFile(), b.b);
        DString error;
        EXPECT_EQ(indice.LeeIndice(error, nullptr), paises == 500) << error.c_str();
        EXPECT_EQ(fs::exists(IndexFile()), paises == 500);
        if (paises == 501) {
            EXPECT_STREQ(error.c_str(), " fails, npaises=501");
        }
    }
}

TEST_F(MapIndex, CountryListIsSortedWithoutRepeats) {
    Bytes b;
    b.I(16).S(IdiomaGPS().idiomas.nombre_corto.c_str()).I(0).I(0).FechaVacia().I(4);
    for (const char* n : {"Monaco", "France", "Monaco", "Andorra"})
        b.S(n).S("m.mpvf").I(1).I(2).S(n);
    b.I(0);
    Spit(IndexFile(), b.b);
    DString error;
    ASSERT_TRUE(indice.LeeIndice(error, nullptr)) << error.c_str();
    std::vector<DString> lista;
    indice.ListaPaises(lista);
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_STREQ(lista[0].c_str(), "Andorra");
    EXPECT_STREQ(lista[1].c_str(), "France");
    EXPECT_STREQ(lista[2].c_str(), "Monaco");
    TStringNomFitx f;
    EXPECT_TRUE(indice.FicheroDePais("monaco", f));
    EXPECT_FALSE(indice.FicheroDePais("Spain", f));
}

TEST_F(MapIndex, DamagedIndexFilesAreRefusedWithoutCrashing) {
    Spit(M("a.imp"), Imp());
    Spit(M("b.imp"), Imp("b.png"));
    Spit(M("N43E007.qdem"), "10 10 90 90 7 43 8 44");
    indice.Carga(nullptr, true);
    const std::string bueno = Slurp(IndexFile());
    DString error;
    for (size_t n = 0; n < bueno.size(); ++n) {
        Spit(IndexFile(), bueno.substr(0, n));
        EXPECT_FALSE(indice.LeeIndice(error, nullptr)) << "cut at " << n;
    }
    Spit(IndexFile(), bueno);
    EXPECT_TRUE(indice.LeeIndice(error, nullptr));
    // Lying counts of maps and of elevation files.
    Bytes mentira;
    mentira.I(16).S(IdiomaGPS().idiomas.nombre_corto.c_str()).I(0).I(0x7FFFFFFF);
    Spit(IndexFile(), mentira.b);
    EXPECT_FALSE(indice.LeeIndice(error, nullptr));
    Bytes dems;
    dems.I(16).S(IdiomaGPS().idiomas.nombre_corto.c_str()).I(0).I(0).FechaVacia().I(0).I(1000000);
    Spit(IndexFile(), dems.b);
    EXPECT_FALSE(indice.LeeIndice(error, nullptr));
    // Paths to nowhere read fine; the next scan drops them.
    Spit(IndexFile(), bueno);
    fs::remove(M("b.imp"));
    fs::remove(M("N43E007.qdem"));
    indice.Carga(nullptr, false);
    EXPECT_EQ(Nombres(indice), (std::vector<std::string>{"a.imp"}));
    EXPECT_EQ(indice.NumDems(), 0);
}

// A missing index (a first start) or one written in another language is made by the scan without troubling
// the user; a file that is there and cannot be read is told (warning 24001 of type 0, which the program shows).
TEST_F(MapIndex, OnlyAnIndexFileThatCannotBeReadIsToldToTheUser) {
    static std::vector<std::pair<int, int>> avisos;
    avisos.clear();
    const TFuncWarningOrvandal previo = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver([](void*, int codigo, const char*, int tipo) { avisos.emplace_back(codigo, tipo); },
                                 nullptr);
    Spit(M("a.imp"), Imp());
    indice.Carga(nullptr, false);
    ASSERT_TRUE(fs::exists(IndexFile()));
    // The same index under another language name of the same length (after the version and the length).
    std::string otro = Slurp(IndexFile());
    const size_t largo = IdiomaGPS().idiomas.nombre_corto.strlen();
    ASSERT_GT(otro.size(), 6 + largo);
    otro.replace(6, largo, std::string(largo, 'x'));
    Spit(IndexFile(), otro);
    indice.Carga(nullptr, false);
    EXPECT_EQ(Nombres(indice), (std::vector<std::string>{"a.imp"}));
    Spit(IndexFile(), "damaged");
    indice.Carga(nullptr, false);
    Warning_Orvandal_SetReceiver(previo, nullptr);
    EXPECT_EQ(avisos, (std::vector<std::pair<int, int>>{{24001, 1}, {24001, 1}, {24001, 0}}));
    EXPECT_EQ(Nombres(indice), (std::vector<std::string>{"a.imp"}));
}

// Each start makes a new index under the language loaded then and loads it. The same maps and language
// at the next start: the file is read, no scan. A change of the language while a load runs (the interface
// thread's) does not reach the load. Another language at a start: the index is made again.
TEST_F(MapIndex, ASecondStartReadsTheIndexAndOnlyAnotherLanguageMakesItAgain) {
    const std::string ruta_log = P("log.txt");
    test_support::CapturedProgramLog log(ruta_log, true);
    auto escaneos = [&log] {
        const std::string t = log.Text();
        int n = 0;
        for (size_t p = t.find("Scaning Maps -> full"); p != std::string::npos; p = t.find("Scaning Maps", p + 1))
            ++n;
        return n;
    };
    Config().Scan_forMaps_Interval = TDifTemps(3600.0);
    Spit(M("a.imp"), Imp());
    DString& corto = IdiomaGPS().idiomas.nombre_corto;
    const DString antes = corto;
    struct Arranque {
        const char* idioma;  // loaded at the start
        const char* durante; // set while the load runs (null: unchanged)
        bool escanea;
    } arranques[] = {{"en", nullptr, true},
                     {"en", nullptr, false},
                     {"en", "es", false},
                     {"es", nullptr, true},
                     {"es", nullptr, false}};
    for (const Arranque& a : arranques) {
        corto = a.idioma;
        TIndiceMapas nuevo{nullptr};
        if (a.durante) corto = a.durante;
        const int n = escaneos();
        nuevo.Carga(nullptr, false);
        EXPECT_EQ(escaneos() - n, a.escanea ? 1 : 0) << a.idioma;
        EXPECT_EQ(Nombres(nuevo), (std::vector<std::string>{"a.imp"})) << a.idioma;
        EXPECT_STREQ(nuevo.Idioma().c_str(), a.idioma);
    }
    corto = antes;
}

TEST_F(MapIndex, AFileTimeMovedByMoreThanAMinuteIsIndexedAgain) {
    Spit(M("a.imp"), Imp());
    bool cambiado = false;
    Escanea(cambiado);
    EXPECT_TRUE(cambiado);
    const auto t = fs::last_write_time(M("a.imp"));
    struct Caso {
        int segundos;
        bool reindexa;
    } casos[] = {{0, false}, {60, false}, {-60, false}, {61, true}};
    // The entry keeps the first time while it is kept.
    for (const Caso& c : casos) {
        fs::last_write_time(M("a.imp"), t + std::chrono::seconds(c.segundos));
        auto antes = indice.EntradaMapa(0);
        Escanea(cambiado);
        EXPECT_EQ(cambiado, c.reindexa) << c.segundos;
        EXPECT_EQ(indice.EntradaMapa(0) != antes, c.reindexa) << c.segundos;
    }
}

TEST_F(MapIndex, ScanSkipsTiledRasterFoldersAndFollowsLinksOnce) {
    fs::create_directories(M("x_RTMAP"));
    fs::create_directories(M("_RTMAPfirst"));
    fs::create_directories(M(".hidden"));
    fs::create_directories(M("loop"));
    Spit(M("x_RTMAP/t.imp"), Imp());
    Spit(M("_RTMAPfirst/f.imp"), Imp("f.png"));
    Spit(M(".hidden/h.imp"), Imp("h.png"));
    Spit(M("loop/l.imp"), Imp("l.png"));
    fs::create_directory_symlink(mapas, M("loop/back"));
    bool cambiado = false;
    ASSERT_TRUE(Escanea(cambiado));
    EXPECT_EQ(Nombres(indice), (std::vector<std::string>{"_RTMAPfirst/f.imp", "loop/l.imp"}));
}

TEST_F(MapIndex, AnImageAndItsCalibrationGiveOneEntryAndMainfileStandsForItsFolder) {
    Spit(M("a.imp"), Imp("a.tif"));
    Spit(M("a.tif"), "not read");
    fs::create_directories(M("set"));
    Spit(M("set/mainfile.imp"), Imp("s.png"));
    bool cambiado = false;
    Escanea(cambiado);
    EXPECT_EQ(Nombres(indice), (std::vector<std::string>{"a.imp", "set"}));
}

TEST_F(MapIndex, AScanIntervalBelowOneSecondScansAtEveryStart) {
    Spit(M("a.imp"), Imp());
    indice.Carga(nullptr, false);
    ASSERT_EQ(indice.NumMapas(), 1);
    Spit(M("b.imp"), Imp("b.png"));
    Config().Scan_forMaps_Interval = TDifTemps(0.5);
    indice.Carga(nullptr, false);
    EXPECT_EQ(indice.NumMapas(), 2) << "scanned again";
    Spit(M("c.imp"), Imp("c.png"));
    Config().Scan_forMaps_Interval = TDifTemps(3600.0);
    indice.Carga(nullptr, false);
    EXPECT_EQ(indice.NumMapas(), 2) << "read from the file: scanned an instant ago";
}

TEST_F(MapIndex, BestMapAtAPlaceByRule) {
    for (const char* n : {"a.imp", "b.imp", "c.imp"})
        Spit(M(n), Imp(std::string(n) + ".png"));
    bool cambiado = false;
    Escanea(cambiado);
    const float metros_pixel[] = {1.0f, 10.0f, 100.0f}; // resolutions 1, 0.1, 0.01
    for (int i = 0; i < 3; ++i)
        indice.EntradaMapa(i)->escala_mapa = metros_pixel[i];
    TPuntoCoord p;
    p.De_Doubles(7.5, 43.5);
    struct Caso {
        int regla;
        double resolucion;
        const char* mapa;
    } casos[] = {
        {2, 0.12, "b.imp"}, {2, 0.02, "c.imp"}, {3, 0.12, "a.imp"}, {3, 2.0, nullptr},
        {4, 0.12, "c.imp"}, {4, 0.3, "b.imp"},  {4, 0.05, nullptr}, {0, 0.0, "a.imp"},
    };
    for (const Caso& c : casos) {
        const int i = indice.MejorMapaEnPunto(p, true, c.resolucion, c.regla, {});
        if (c.mapa == nullptr) {
            EXPECT_EQ(i, -1) << c.regla << " " << c.resolucion;
        } else {
            ASSERT_GE(i, 0) << c.regla << " " << c.resolucion;
            EXPECT_STREQ(indice.FicheroMapa(i).nom_fitx_ext(), c.mapa) << c.regla << " " << c.resolucion;
        }
    }
    TPuntoCoord fuera;
    fuera.De_Doubles(20.0, 43.5);
    EXPECT_EQ(indice.MejorMapaEnPunto(fuera, true, 0.0, 0, {}), -1);
    indice.MarcaExcluido(indice.FicheroMapa(0));
    EXPECT_STREQ(indice.FicheroMapa(indice.MejorMapaEnPunto(p, true, 0.0, 0, {})).nom_fitx_ext(), "b.imp");
}

TEST_F(MapIndex, BestElevationFileTakesFinerCellsOrSmallerGridsOfAlikeCells) {
    Spit(M("d1.qdem"), "100 100 90 90 7 43 8 44");
    Spit(M("d2.qdem"), "50 50 85 85 7 43 8 44");   // within 1.1 of 90 and smaller: taken
    Spit(M("d3.qdem"), "200 200 82 82 7 43 8 44"); // within 1.1 of 85 but larger: not taken
    Spit(M("d4.qdem"), "300 300 70 70 7 43 8 44"); // below 0.9 of 85: taken
    Spit(M("d5.qdem"), "10 10 1 1 9 43 10 44");    // elsewhere
    Spit(M("d6.qdem"), "broken");                  // not an elevation file: dropped
    bool cambiado = false;
    Escanea(cambiado);
    ASSERT_EQ(indice.NumDems(), 5);
    TPuntoCoord p;
    p.De_Doubles(7.5, 43.5);
    EXPECT_STREQ(indice.FicheroDem(indice.MejorDemEnPunto(p, true)).nom_fitx_ext(), "d4.qdem");
    fs::remove(M("d4.qdem"));
    Escanea(cambiado);
    EXPECT_STREQ(indice.FicheroDem(indice.MejorDemEnPunto(p, true)).nom_fitx_ext(), "d2.qdem");
    std::vector<std::shared_ptr<TDemIndex>> lista;
    indice.DemsEnPunto(p, lista, "", false);
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_STREQ(lista[0]->Nombre().nom_fitx_ext(), "d3.qdem") << "finest cells first";
}

// A rescan keeps the index's countries in view until its lists replace them: the address search asks for them
// at any time and settles the "DefaultCountry" setting against them, so an empty list while a scan runs would
// clear the user's country. So whether the index file reads or not (a file gone or of another language scans
// from no entries); after the scan the countries are those of the maps it found (the map under a new name).
TEST_F(MapIndex, TheCountriesStayWhileARescanRunsAndAreTheScansAfterIt) {
    TConfig& c = Config();
    const DString pais_antes = c.DefaultCountry.d_str();
    const struct {
        const char* que;
        bool sin_fichero;
    } casos[] = {{"the index file read", false}, {"the index file gone", true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.que);
        fs::remove_all(mapas);
        fs::create_directories(mapas);
        fs::copy_file(Monaco(), M("monaco.mpvf"));
        TElementoRaiz raiz;
        TDatosSinVista datos(&raiz);
        auto* ix = dynamic_cast<TIndiceMapas*>(&datos.Indice());
        ASSERT_NE(ix, nullptr);
        ix->Carga(nullptr, true);
        const std::vector<TPaisIndice> antes = ix->Paises();
        ASSERT_FALSE(antes.empty());
        std::vector<DString> lista;
        int posicion = -1;
        c.DefaultCountry = antes.back().nombre2.c_str();
        ASSERT_TRUE(datos.GetCountryList(lista, posicion));
        const std::string pais = c.DefaultCountry.d_str().c_str();
        ASSERT_FALSE(pais.empty());

        fs::rename(M("monaco.mpvf"), M("monaco2.mpvf"));
        Spit(M("a.qdem"), "1201 1201 90 90 7 43 8 44");
        if (k.sin_fichero) fs::remove(ix->FicheroIndice().c_str());
        g_espera.dentro = g_espera.sigue = false;
        SetLectorCabeceraDem(LeeCabeceraQueEspera);
        std::thread escaner([ix] { ix->Carga(nullptr, true); });
        bool dentro = false;
        {
            std::unique_lock<std::mutex> l(g_espera.m);
            dentro = g_espera.cv.wait_for(l, std::chrono::seconds(30), [] { return g_espera.dentro; });
        }
        EXPECT_TRUE(dentro) << "the scan read no elevation header";
        std::vector<TPaisIndice> durante = ix->Paises();
        lista.clear();
        const bool hay = datos.GetCountryList(lista, posicion);
        const std::string pais_durante = c.DefaultCountry.d_str().c_str();
        {
            std::lock_guard<std::mutex> l(g_espera.m);
            g_espera.sigue = true;
            g_espera.cv.notify_all();
        }
        escaner.join();
        SetLectorCabeceraDem(LeeCabeceraPrueba);

        ASSERT_EQ(durante.size(), antes.size()) << "the countries went while the scan ran";
        for (size_t i = 0; i < antes.size(); ++i) {
            EXPECT_EQ(durante[i].nombre, antes[i].nombre);
            EXPECT_EQ(durante[i].fichero, antes[i].fichero);
        }
        EXPECT_TRUE(hay);
        EXPECT_EQ(pais_durante, pais) << "the country setting changed while the scan ran";

        const std::vector<TPaisIndice> despues = ix->Paises();
        ASSERT_EQ(despues.size(), antes.size());
        for (size_t i = 0; i < despues.size(); ++i) {
            EXPECT_EQ(despues[i].nombre, antes[i].nombre);
            EXPECT_STREQ(despues[i].fichero.nom_fitx_ext(), "monaco2.mpvf");
        }
        EXPECT_EQ(ix->NumDems(), 1);
        lista.clear();
        EXPECT_TRUE(datos.GetCountryList(lista, posicion));
        EXPECT_EQ(std::string(c.DefaultCountry.d_str().c_str()), pais);
    }
    c.DefaultCountry = pais_antes;
}

TEST_F(MapIndex, LookUpsWhileAnotherThreadScans) {
    for (int i = 0; i < 20; ++i)
        Spit(M("m" + std::to_string(i) + ".imp"), Imp("m" + std::to_string(i) + ".png"));
    std::atomic<bool> fin{false};
    std::thread escaner([&] {
        for (int i = 0; i < 5; ++i) {
            bool cambiado = false;
            indice.Escanea(nullptr, {DString(mapas.c_str())}, cambiado);
            indice.Vacia();
        }
        fin = true;
    });
    TPuntoCoord p;
    p.De_Doubles(7.5, 43.5);
    int vueltas = 0;
    while (!fin || vueltas == 0) {
        const int n = indice.NumMapas();
        EXPECT_GE(n, 0);
        indice.MejorMapaEnPunto(p, false, 0.0, 0, {});
        TStringNomFitx f("m3.png");
        indice.BuscaFicheroMapa(f);
        if (auto e = indice.EntradaMapa(n - 1)) {
            EXPECT_GT(e->Nombre().strlen(), 0);
        }
        ++vueltas;
    }
    escaner.join();
}

} // namespace

namespace {

// A calibration file of a map over lon0..lon1, lat0..lat1 with an optional outline (lon, lat vertices).
std::string ImpEn(const std::string& bitmap, double lon0, double lat0, double lon1, double lat1,
                  const std::vector<std::pair<double, double>>& borde = {}) {
    const auto n = [](double v) { return std::to_string(v); };
    std::string t = "Orvandal MAP File\r\n<Header>\r\nVersion=2\r\nProjection=1,Lat/Long,\r\nCoordinates=1\r\n"
                    "Datum=WGS 84\r\n</Header>\r\n<Map>\r\nBitmap=" +
                    bitmap + "\r\nBitmapWidth=1000\r\nBitmapHeight=1000\r\n</Map>\r\n<Calibration>\r\nP0=0,0,A," +
                    n(lon0) + "," + n(lat1) + "\r\nP1=1000,1000,A," + n(lon1) + "," + n(lat0) + "\r\nP2=1000,0,A," +
                    n(lon1) + "," + n(lat1) + "\r\n</Calibration>\r\n";
    if (!borde.empty()) {
        t += "<MainPolygonCoords>\r\n";
        for (size_t i = 0; i < borde.size(); ++i)
            t += "M" + std::to_string(i) + "=" + n(borde[i].first) + "," + n(borde[i].second) + "\r\n";
        t += "</MainPolygonCoords>\r\n";
    }
    return t;
}

} // namespace

// The view: transverse Mercator on meridian 0, (0, 0) at screen (100, 100), one pixel a kilometre (a
// hundredth of a degree is about 1.1 pixels).
TEST_F(MapIndex, AMapOutlineWithinNinePixelsOfThePointIsPicked) {
    IDCcoord dc;
    ASSERT_TRUE(test_support::VistaTM(dc, 0.001f, 100, 100));
    fs::create_directories(M("outlines"));
    // "rect" has the rectangle of its image as outline, "poly" an outline of its own.
    Spit(M("outlines/rect.imp"), ImpEn("rect.png", 0.0, 0.0, 0.5, 0.5));
    Spit(M("outlines/poly.imp"),
         ImpEn("poly.png", 1.0, 0.0, 1.5, 0.5, {{1.0, 0.0}, {1.5, 0.1}, {1.5, 0.5}, {1.0, 0.5}}));
    Spit(M("other.imp"), ImpEn("other.png", 3.0, 0.0, 3.5, 0.5));
    indice.Carga(nullptr, true);
    ASSERT_EQ(indice.NumMapas(), 3);
    const auto numero = [&](const char* nombre) {
        for (int i = 0; nombre && i < indice.NumMapas(); ++i)
            if (std::string(indice.FicheroMapa(i).nom_fitx_ext()) == nombre) return i;
        return -1;
    };
    const auto pantalla = [&](double lon, double lat, int abajo) {
        TPuntoCoord c;
        c.De_Doubles(lon, lat);
        double x = 0, y = 0;
        EXPECT_TRUE(dc.GeoToScreenReal(c, x, y));
        return TPointIG(int32_t(std::lround(x)), int32_t(std::lround(y)) + abajo);
    };
    TConfig& c = Config();
    const DString carpeta_antes = c.Dir_Mapas_Marcos.d_str();
    struct Caso {
        const char* que;
        TPointIG punto;
        const char* carpeta;
        const char* entrada; // null: none
    } casos[] = {
        {"on the outline", pantalla(1.0, 0.25, 0), "", "poly.imp"},
        {"8 pixels under the outline", pantalla(1.0, 0.0, 8), "", "poly.imp"},
        {"12 pixels under the outline", pantalla(1.0, 0.0, 12), "", nullptr},
        {"8 pixels under the image's rectangle", pantalla(0.25, 0.0, 8), "", "rect.imp"},
        {"outside the folder", pantalla(3.25, 0.0, 0), "outlines", nullptr},
        {"every entry without a folder", pantalla(3.25, 0.0, 0), "", "other.imp"},
    };
    for (const Caso& k : casos) {
        c.Dir_Mapas_Marcos = k.carpeta[0] ? M(k.carpeta).c_str() : "";
        float mejor = -1.0f;
        int entrada = -1;
        BuscaMarcoIndice(indice, k.punto, mejor, entrada, dc);
        EXPECT_EQ(entrada, numero(k.entrada)) << k.que;
        EXPECT_EQ(mejor, k.entrada ? 0.0f : -1.0f) << k.que;
    }
    // An entry without outline comes nearest by its rectangle: a corner by its horizontal plus vertical
    // pixels plus 1, an edge by its distance.
    c.Dir_Mapas_Marcos = "";
    auto sin_borde = indice.EntradaMapa(numero("other.imp"));
    sin_borde->borde_coords.puntos.clear();
    sin_borde->borde_pixels.clear();
    const TPointIG esquina = pantalla(3.5, 0.0, 0);
    struct Cerca {
        TPointIG punto;
        float mejor;
    } cercas[] = {
        {pantalla(3.25, 0.0, 20), 20.0f},
        {TPointIG(esquina.x + 6, esquina.y + 8), 15.0f},
    };
    for (const Cerca& k : cercas) {
        float mejor = -1.0f;
        int entrada = -1;
        BuscaMarcoIndice(indice, k.punto, mejor, entrada, dc);
        EXPECT_EQ(entrada, numero("other.imp"));
        EXPECT_NEAR(mejor, k.mejor, 0.6f);
    }
    c.Dir_Mapas_Marcos = carpeta_antes.c_str();
}

// The data set paints the outlines of the indexed maps inside the outline folder into the view (golden
// image tests/data/raster/map_index_outlines.png: the image rectangle of "rect" and the polygon of "poly",
// not "other", which lies outside the folder); nothing with the outlines switched off or while the index is
// being rebuilt.
TEST_F(MapIndex, TheDataSetPaintsTheOutlinesOfTheIndexedMapsInsideTheOutlineFolder) {
    fs::create_directories(M("outlines"));
    Spit(M("outlines/rect.imp"), ImpEn("rect.png", 0.0, 0.0, 0.5, 0.5));
    Spit(M("outlines/poly.imp"),
         ImpEn("poly.png", 1.0, 0.0, 1.5, 0.5, {{1.0, 0.0}, {1.5, 0.1}, {1.5, 0.5}, {1.0, 0.5}}));
    Spit(M("other.imp"), ImpEn("other.png", 3.0, 0.0, 3.5, 0.5));
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    auto* ix = dynamic_cast<TIndiceMapas*>(&datos.Indice());
    ASSERT_NE(ix, nullptr);
    ix->Carga(nullptr, true);
    ASSERT_EQ(ix->NumMapas(), 3);

    TConfig& c = Config();
    const DString carpeta_antes = c.Dir_Mapas_Marcos.d_str();
    const bool recuadros_antes = c.Pintar_RecuadrosMapas;
    const TColorIG blanco(255, 255, 255);
    struct Caso {
        const char* que;
        bool recuadros;
        uint8_t ocupado;
        bool pinta;
    } casos[] = {
        {"outlines on", true, 0, true},
        {"outlines off", false, 0, false},
        {"index being rebuilt", true, 1, false},
    };
    c.Dir_Mapas_Marcos = M("outlines").c_str();
    for (const Caso& k : casos) {
        c.Pintar_RecuadrosMapas = k.recuadros;
        ix->ocupado = k.ocupado;
        // The view of the outline pick test, (0, 0) at (10, 120): about 1.1 pixels a hundredth of a degree.
        rastertest::DispositivoDe<IDCcoord> v(420, 160, blanco);
        ASSERT_TRUE(test_support::VistaTM(v.dc, 0.001f, 10.0f, 120.0f));
        v.dc.BeginPaint(v.img, nullptr);
        datos.Pinta_Marcos_Mapas(v.dc);
        const auto en = [&](double lon, double lat) {
            TPuntoCoord p;
            p.De_Doubles(lon, lat);
            TPointIG s;
            EXPECT_TRUE(v.dc.GeoToScreen(p, s));
            return v.at(s.x, s.y);
        };
        const uint16_t fondo = blanco.Col16bits_565();
        if (!k.pinta) {
            EXPECT_EQ(v.Distintos(fondo), 0) << k.que;
            continue;
        }
        EXPECT_NE(en(0.0, 0.25), fondo) << "the left edge of rect";
        EXPECT_NE(en(1.5, 0.3), fondo) << "the right edge of poly";
        EXPECT_EQ(en(3.0, 0.25), fondo) << "other lies outside the outline folder";
        EXPECT_EQ(en(0.25, 0.25), fondo) << "inside an outline nothing is drawn";
        rastertest::CompruebaDorada("map_index_outlines", v);
    }
    ix->ocupado = 0;
    c.Pintar_RecuadrosMapas = recuadros_antes;
    c.Dir_Mapas_Marcos = carpeta_antes.c_str();
}

TEST_F(MapIndex, AnEntrysMenuOpensItsFileOrInListsHandlesTheFile) {
    TChartIndex mapa;
    mapa.PonFichero(TStringNomFitx(M("monaco.mpvf").c_str()));
    TDemIndex dem;
    dem.SetNombre(TStringNomFitx(M("N43E007.qdem").c_str()));
    struct Caso {
        int flags;
        std::vector<int32_t> comandas;
    } casos[] = {
        {MENU_MINIMO, {}},
        {MENU_MINIMO | MENU_EN_LISTA, {}},
        {MENU_EN_LISTA, {COMANDA_BORRAR_FICHERO}},
        {MENU_EN_LISTA | MENU_REDUCIDO, {343, 364, COMANDA_BORRAR_FICHERO}},
        {MENU_NORMAL, {361, 329}},
    };
    for (const Caso& k : casos)
        for (TElementoGPS* e : {static_cast<TElementoGPS*>(&mapa), static_cast<TElementoGPS*>(&dem)}) {
            TVectorComandas comandas;
            EXPECT_TRUE(e->SetMenuPopup(comandas, EFlagsContextMenuElemGPS(k.flags), 0));
            std::vector<int32_t> dadas;
            for (int i = 0; i < comandas.Count(); ++i)
                dadas.push_back(comandas[i].command);
            EXPECT_EQ(dadas, k.comandas) << "flags " << k.flags << " " << e->Nombre().c_str();
        }
    TVectorComandas comandas;
    mapa.SetMenuPopup(comandas, MENU_NORMAL, 0);
    const std::string etiqueta = comandas[0].name.c_str();
    EXPECT_EQ(etiqueta, std::string(IdiomaGPS().mapas[104].c_str()) + ": \"monaco.mpvf\"");
}
