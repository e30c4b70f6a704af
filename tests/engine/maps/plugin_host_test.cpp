// The host side of format plug-in libraries: loading and refusing libraries, declared file types and
// the queries over them, rasters read zone by zone (directly and through the cell cache), bad values a
// plug-in writes, calibrations, map data, image saving and the GPS wrappers. The libraries are the test
// plug-ins of plugin/test_raster_plugin.cpp.
#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/progress_monitor.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/datums.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"
#include "maps/format_plugins.h"
#include "maps/map.h"
#include "maps/map_plugins.h"
#include "maps/plugin_host.h"
#include "maps/raster_cache.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// One list serves the whole test process, so plug-ins loaded by one test would still be there in
// the next if the fixture did not unload them.
TListaMapasPlugIn& Lista() {
    return TListaMapasPlugIn::Inst();
}

// A counter the full test plug-in exports.
int32_t Contador(const char* nombre) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so the counter read is
    // that of the copy the host is using and the call cannot load one by itself. Both a library
    // not loaded and a missing symbol give -1.
    void* h = dlopen(ORVAN_RASTER_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    if (!h) return -1;
    auto f = reinterpret_cast<int32_t (*)()>(dlsym(h, nombre));
    const int32_t n = f ? f() : -1;
    // Gives back just the reference taken above; the host's own reference keeps the library
    // loaded.
    dlclose(h);
    return n;
}

// The text returned belongs to the plug-in and is not copied. It stays readable after dlclose
// because the host still holds the library, but the next call that changes the options replaces
// it, so compare it at once.
const char* Texto(const char* nombre) {
    void* h = dlopen(ORVAN_RASTER_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    if (!h) return "";
    auto f = reinterpret_cast<const char* (*)()>(dlsym(h, nombre));
    const char* t = f ? f() : "";
    dlclose(h);
    return t;
}

// Every test of this fixture starts with the full test plug-in as the single loaded format, at
// index 0, and with a 300 x 200 "pic.png" in its folder. Copies of that picture under other names
// bring out the plug-in's special behaviours.
class PlugInHost : public ::testing::Test {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        // Clears what an earlier test may have left, since the index 0 expected below depends on
        // an empty list.
        Lista().DescargaTodos();
        DString error;
        // The answer is the index of the new format in the list, or -1 when the library is
        // refused.
        ASSERT_EQ(Lista().CargaPlugIn(ORVAN_RASTER_PLUGIN, error), 0) << error.c_str();
        // A 300 x 200 picture with a different colour in every pixel.
        TDibIG dib;
        // The negative height makes a top-down bitmap, so row 0 is the top of the picture.
        ASSERT_TRUE(dib.Crea(300, -200, 24, TDibIG::kOrdenBGR));
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                dib.SetPixel(x, y, TColorIG(uint8_t(x), uint8_t(y), uint8_t((x * 7 + y) & 255)), 255);
        ASSERT_TRUE(Lista().GuardaRaster(dib, TStringNomFitx(P("pic.png").c_str()), error, nullptr)) << error.c_str();
    }
    void TearDown() override { Lista().DescargaTodos(); }

    std::string P(const std::string& nombre) const { return dir.Path(nombre); }
    // The picture under another name (its words steer the test plug-in).
    std::string Copia(const std::string& nombre) const {
        // Overwriting is allowed so that a name can be used again without an error from copy_file.
        fs::copy_file(P("pic.png"), P(nombre), fs::copy_options::overwrite_existing);
        return P(nombre);
    }

    test_support::TempFolder dir{"plugin_host"};
};

// ---- Declarations and loading ----

TEST(PlugInDeclarations, FieldsAreTakenThreeAtATime) {
    struct Caso {
        const char* declaracion;
        std::vector<std::tuple<int32_t, std::string, std::string, bool>> tipos;
    };
    // The number in front splits into a type and a thousands part: 1001 is type 1 that can be
    // written, while 2012 is type 12 that cannot. An incomplete triple at the end is dropped, and
    // types 0, 4, 7, 13 and 999 give no entry at all.
    const Caso casos[] = {
        {"1|desc|xyz|1001|desc|abc", {{1, "desc", "xyz", false}, {1, "desc", "abc", true}}},
        {"1|desc|xyz|1001|desc", {{1, "desc", "xyz", false}}},
        {"5|five|fiv|2012|grid|bil", {{12, "grid", "bil", false}}},
        {"0|zero|zer|4|four|fou|7|seven|sev|13|x|x|999|y|y", {}},
        {"", {}},
        {"10|Receiver|NAME", {{10, "Receiver", "NAME", false}}},
    };
    for (const Caso& c : casos) {
        const auto tipos = TFormatMapaPlugIn::LeeDeclaracion(c.declaracion);
        // Fatal on purpose: the loop below indexes both lists with the same i.
        ASSERT_EQ(tipos.size(), c.tipos.size()) << c.declaracion;
        for (size_t i = 0; i < tipos.size(); ++i) {
            EXPECT_EQ(tipos[i].codigo, std::get<0>(c.tipos[i])) << c.declaracion;
            EXPECT_STREQ(tipos[i].descripcion.c_str(), std::get<1>(c.tipos[i]).c_str());
            EXPECT_STREQ(tipos[i].extension.c_str(), std::get<2>(c.tipos[i]).c_str());
            EXPECT_EQ(tipos[i].escribe, std::get<3>(c.tipos[i])) << c.declaracion;
        }
    }
}

TEST_F(PlugInHost, LibrariesThatCannotServeAreRefusedWithTheirReason) {
    struct Caso {
        const char* ruta;
        std::string error;
    };
    // The messages are compared whole. The version refusal ends with the library's file name, and
    // the others name the entry point that was looked for.
    const Caso casos[] = {
        {ORVAN_RASTER_PLUGIN_OLD,
         "Error: This PlugIn is compatible with an older version of Orvandal. OrvanPlugIn_TestOld.so"},
        {ORVAN_RASTER_PLUGIN_NOTYPES, "Error: Function Ptr_OrvanPlugIn_GetTipoArchivos not found."},
        {ORVAN_RASTER_PLUGIN_NOINIT, "Error: Function Ptr_OrvanPlugIn_Init not found."},
    };
    for (const Caso& c : casos) {
        DString error;
        EXPECT_EQ(Lista().CargaPlugIn(c.ruta, error), -1);
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
    // The refused libraries leave no entry behind; the one format is the plug-in loaded by SetUp.
    EXPECT_EQ(Lista().NumFormatos(), 1);
}

TEST_F(PlugInHost, TheFirstLoadedAnswersAndOneNameLoadsOnce) {
    DString error;
    // The second library also declares "tpn", so from here on two formats could open the same
    // file.
    ASSERT_EQ(Lista().CargaPlugIn(ORVAN_RASTER_PLUGIN_SECOND, error), 1) << error.c_str();
    TRasterPlugIn raster{};
    // The record carries its own size, the field the host also checks to notice a damaged record,
    // and -1 in indice stands for no plug-in yet.
    raster.tamanyo = sizeof raster;
    raster.indice = -1;
    TParamsPlugIn params;
    ASSERT_EQ(Lista().Abre_Raster(TStringNomFitx(Copia("a.tpn").c_str()), raster, params, error, nullptr, nullptr), 1);
    // Index 0 shows that the earlier library was chosen; closing has to put back -1.
    EXPECT_EQ(raster.indice, 0);
    Lista().Cierra_Raster(raster);
    EXPECT_EQ(raster.indice, -1);

    // The same library under its name in another case is not loaded again by the scan.
    fs::copy_file(ORVAN_RASTER_PLUGIN, P("OrvanPlugIn_TESTRASTER.so"));
    DString errores;
    // The mask finds the copy just made. The scan answers 1 and reports no error, yet the count
    // below stays at 2 because the name differs from a loaded one in case alone.
    EXPECT_EQ(Lista().CargaFicheros(TStringNomFitx(P("OrvanPlugIn_*.so").c_str()), errores, nullptr), 1);
    EXPECT_EQ(Lista().NumFormatos(), 2);
    EXPECT_STREQ(errores.c_str(), "");
}

// ---- Queries ----

TEST_F(PlugInHost, TypeQueriesFollowTheCodesAndTheWriteRule) {
    struct Caso {
        const char* fichero;
        bool imagen, imagen_escribe, calibracion, dem, dem_imagen, tipo, tipo_escribe, balizas, raster, vectorial;
    };
    // "a.HID" shows that extensions match in either case and that a "$" type is accepted for
    // reading. "a.bil" is both an image and an elevation image, "a.trs" is a raster without being
    // an image, and the receiver name "scripted" is no file type for any of these queries.
    const Caso casos[] = {
        {"a.tpn", true, true, false, false, false, false, false, false, true, false},
        {"a.HID", true, false, false, false, false, false, false, false, true, false},
        {"a.tcl", false, false, true, false, false, false, false, false, false, false},
        {"a.bil", true, true, false, false, true, false, false, false, true, false},
        {"a.ttk", false, false, false, false, false, true, true, false, false, false},
        {"a.twp", false, false, false, false, false, false, false, true, false, false},
        {"a.tvc", false, false, false, false, false, false, false, false, false, true},
        {"a.tdm", false, false, false, true, false, false, false, false, false, false},
        {"a.trs", false, false, false, false, false, false, false, false, true, false},
        {"a.scripted", false, false, false, false, false, false, false, false, false, false},
    };
    for (const Caso& c : casos) {
        const TStringNomFitx f(c.fichero);
        EXPECT_EQ(Lista().AceptaFicheroImagen(f, false), c.imagen) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroImagen(f, true), c.imagen_escribe) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroCalibracion(f), c.calibracion) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroDEM(f), c.dem) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroDEMImagen(f), c.dem_imagen) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroTipo(f, false), c.tipo) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroTipo(f, true), c.tipo_escribe) << c.fichero;
        EXPECT_EQ(Lista().AceptaFichero(f), c.balizas) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroRaster(f), c.raster) << c.fichero;
        EXPECT_EQ(Lista().AceptaFicheroVectorial(f), c.vectorial) << c.fichero;
    }
    EXPECT_TRUE(Lista().HayPlugInPNG());
}

TEST_F(PlugInHost, DialogFiltersTakeTheirEntries) {
    struct Caso {
        std::function<void(TVecDatosSubtipo&, DString&)> filtra;
        const char* texto;
    };
    // Each call must append to the "x" already in the text. The waypoint type is declared without
    // the 1000 that marks writing, so it is missing when writable types are asked for. The
    // "$Hidden test images" type shows in neither image list.
    const Caso casos[] = {
        {[](TVecDatosSubtipo& t, DString& f) { Lista().FiltrosMapas(t, f); },
         "x|Test calibration (*.tcl)|*.tcl|Test vector maps (*.tvc)|*.tvc"},
        {[](TVecDatosSubtipo& t, DString& f) { Lista().FiltrosImagenes(t, f, true); },
         "x|Test PNG tiles (*.tpn)|*.tpn"},
        {[](TVecDatosSubtipo& t, DString& f) { Lista().FiltrosImagenes(t, f, false); },
         "x|Test PNG tiles (*.tpn)|*.tpn"},
        {[](TVecDatosSubtipo& t, DString& f) { Lista().FiltrosTracks(t, f, true); }, "x|Test tracks (*.ttk)|*.ttk"},
        {[](TVecDatosSubtipo& t, DString& f) { Lista().FiltrosWpts(t, f, true); }, "x"},
        {[](TVecDatosSubtipo& t, DString& f) { Lista().FiltrosWpts(t, f, false); }, "x|Test waypoints (*.twp)|*.twp"},
    };
    for (const Caso& c : casos) {
        TVecDatosSubtipo tabla;
        DString filtro("x");
        c.filtra(tabla, filtro);
        EXPECT_STREQ(filtro.c_str(), c.texto);
        for (int i = 0; i < tabla.Count(); ++i)
            EXPECT_EQ(tabla[i]->tipo, kTipoPlugIn);
    }
    TVecDatosSubtipo tabla;
    DString filtro;
    Lista().FiltrosMapas(tabla, filtro);
    // The entries follow the order of the declaration: the calibration type comes first and the
    // vector maps second.
    ASSERT_EQ(tabla.Count(), 2);
    EXPECT_STREQ(tabla[1]->extensiones[0]->c_str(), "tvc");
}

TEST_F(PlugInHost, ProtocolsAreListedAndFoundByExactName) {
    std::vector<DString> lista;
    Lista().ListaProtocolos(lista);
    ASSERT_EQ(lista.size(), 1u);
    // Of the types the plug-in declares, just the receiver is listed, as description and name
    // joined by a bar.
    EXPECT_STREQ(lista[0].c_str(), "Scripted receiver|scripted");
    EXPECT_NE(Lista().BuscaProtocolo("scripted"), nullptr);
    // Unlike file extensions, protocol names are compared with their case.
    EXPECT_EQ(Lista().BuscaProtocolo("Scripted"), nullptr);
}

// ---- Parameters ----

TEST(PlugInParameters, KeysOfTheTableAreRead) {
    TParamsPlugIn p;
    DString error;
    // Besides good values the text holds a line without an equals sign, a key in capitals and a
    // key given twice; none of them may make the reading fail.
    ASSERT_TRUE(TFormatMapaPlugIn::LeeParametros(
        "constant_palete=0\r\ncache_it=1\r\ncache_dx=128\r\ncache_dy=64\r\ncache_canRecell=1\r\ncache_quality=0.8\r\n"
        "cache_multithread=1\r\nreload=1\r\nlayer_scales=1,2.5,40\r\nbarritas=0\r\ncutsburder=1\r\ncache_disk=1\r\n"
        "copyright=1\r\nshow_dib_error=0\r\npixelformat=565\r\npalette=ff0000,00FF00,0x0000ff\r\nnumcolors=3\r\n"
        "copyrightdata=(c) Test=1\r\nnum_levels=2\r\nno equals sign\r\nCACHE_DX=9\r\ncache_dy=65",
        p, error))
        << error.c_str();
    EXPECT_FALSE(p.constant_palete);
    EXPECT_TRUE(p.cache_it);
    // "CACHE_DX=9" comes later in the text and does not replace 128, because keys are matched in
    // their exact case.
    EXPECT_EQ(p.cache_dx, 128);
    EXPECT_EQ(p.cache_dy, 65); // the last value of a key given twice
    EXPECT_TRUE(p.cache_canRecell);
    EXPECT_DOUBLE_EQ(p.cache_quality, 0.8);
    EXPECT_TRUE(p.cache_multithread);
    EXPECT_TRUE(p.reload);
    EXPECT_EQ(p.layer_scales, (std::vector<double>{1, 2.5, 40}));
    EXPECT_FALSE(p.barritas);
    EXPECT_TRUE(p.cutsburder);
    EXPECT_TRUE(p.cache_disk);
    EXPECT_TRUE(p.copyright);
    EXPECT_FALSE(p.show_dib_error);
    EXPECT_EQ(p.pixelformat, 565);
    // Colours are hexadecimal with the red byte highest; the 0x prefix is optional and letters may
    // be in either case.
    EXPECT_EQ(p.palette, (std::vector<uint32_t>{0xff0000, 0x00ff00, 0x0000ff}));
    EXPECT_EQ(p.numcolors, 3);
    // The value runs from the first equals sign to the end of the line, so the second one stays
    // part of it.
    EXPECT_STREQ(p.copyrightdata.c_str(), "(c) Test=1");
    EXPECT_EQ(p.num_levels, 2);
}

TEST(PlugInParameters, BadTextsAreRefusedAndChangeNothing) {
    const std::string largo = "copyrightdata=" + std::string(1 << 20, 'x');
    // In turn: letters that are not hexadecimal, nine digits for one colour, a list of empty
    // entries and a text over the length limit.
    const char* malos[] = {"palette=ff0000,00zz00", "palette=123456789", "palette=,", largo.c_str()};
    for (const char* t : malos) {
        TParamsPlugIn p;
        p.cache_dx = 7;
        DString error;
        // The good "cache_dx=9" comes before the bad line, so the 7 expected afterwards shows that
        // nothing is applied unless the whole text is accepted.
        EXPECT_FALSE(TFormatMapaPlugIn::LeeParametros((std::string("cache_dx=9\r\n") + t).c_str(), p, error));
        EXPECT_GT(error.strlen(), 0);
        EXPECT_EQ(p.cache_dx, 7);
        EXPECT_TRUE(p.palette.empty());
    }
}

// ---- Rasters ----

TEST_F(PlugInHost, ASourceOpensOnceAndSkipsEmptyZones) {
    DString error;
    auto source = Lista().NuevoVisorPlugIn(error);
    // The counter is never reset and other openings may have raised it, so the test compares with
    // a reading taken beforehand.
    const int antes = Contador("TestPlugIn_Aperturas");
    const TStringNomFitx f(Copia("a.tpn").c_str());
    ASSERT_TRUE(source->Abre(f, error, 1, nullptr, nullptr)) << error.c_str();
    // Opening the same file again on the same source succeeds without a second call to the
    // plug-in, hence antes + 1 and not + 2.
    ASSERT_TRUE(source->Abre(f, error, 1, nullptr, nullptr));
    EXPECT_EQ(Contador("TestPlugIn_Aperturas"), antes + 1);
    EXPECT_EQ(source->Width(), 300);
    EXPECT_EQ(source->Height(), -200);
    EXPECT_EQ(source->Bits_Per_Pixel(), 24);

    const int zonas = Contador("TestPlugIn_Zonas");
    TDibIG dib;
    TParamsSubTDib params(&dib);
    // The left and right edges are both 10, so the zone has no width; the next call has no height.
    // Both must be refused before the plug-in is asked, which the unchanged zone counter shows.
    EXPECT_FALSE(source->Lee_Zona_Ex(TRectIG(10, 10, 10, 50), TRectIG(0, 0, 0, 40), params));
    EXPECT_FALSE(source->Lee_Zona_Ex(TRectIG(10, 10, 50, 10), TRectIG(0, 0, 40, 0), params));
    EXPECT_EQ(Contador("TestPlugIn_Zonas"), zonas);
    TParamsSubTDib sin_dib;
    EXPECT_FALSE(source->Lee_Zona_Ex(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), sin_dib));
    EXPECT_STREQ(sin_dib.error.c_str(), "params.dib==NULL !");

    // The plug-in's parameters and place query.
    auto* visor = dynamic_cast<TVisorPlugInRasters*>(source.get());
    ASSERT_NE(visor, nullptr);
    EXPECT_TRUE(visor->Copyright());
    std::vector<double> escalas;
    EXPECT_TRUE(visor->EscalasCapas(escalas));
    EXPECT_EQ(escalas, (std::vector<double>{1, 2.5}));
    EXPECT_EQ(source->GetNumLevels(), 3);
    DString lugar;
    EXPECT_TRUE(visor->Localizacion(7.5, 43.25, lugar));
    EXPECT_STREQ(lugar.c_str(), "Place at 7.500,43.250");
    EXPECT_FALSE(visor->Localizacion(120, 43.25, lugar));
    // The plug-in refuses longitudes over 100. The refusal is written into the same text as a
    // place would be, with "Err1 " in front of the plug-in's message.
    EXPECT_STREQ(lugar.c_str(), "Err1 no place here");
}

TEST_F(PlugInHost, NoDataGivesALightGreySquareAndCounts) {
    DString error;
    auto source = Lista().NuevoVisorPlugIn(error);
    ASSERT_TRUE(source->Abre(TStringNomFitx(Copia("nodata.tpn").c_str()), error, 1, nullptr, nullptr));
    TDibIG dib;
    TParamsSubTDib params(&dib);
    // The plug-in answers 2 here, for no data, and the read still counts as a success.
    ASSERT_TRUE(source->Lee_Zona_Ex(TRectIG(0, 0, 100, 100), TRectIG(0, 0, 50, 50), params)) << params.error.c_str();
    // The square has a fixed size: 16 x 16 at 16 bits, although 50 x 50 was asked for.
    EXPECT_EQ(dib.Width(), 16);
    EXPECT_EQ(dib.Height(), -16);
    EXPECT_EQ(dib.Bits_Per_Pixel(), 16);
    const TColorIG c = dib.GetPixel(5, 5);
    const TColorIG gris = TColoresIG::F_LtGray();
    // A 16-bit pixel keeps as few as 5 bits of a channel, which gives steps of 8, so the grey can
    // come back that far from the original.
    EXPECT_NEAR(c.Red(), gris.Red(), 8);
    EXPECT_NEAR(c.Green(), gris.Green(), 8);
    EXPECT_NEAR(c.Blue(), gris.Blue(), 8);
}

TEST_F(PlugInHost, OnlyTheFirstFailedZonesAreLogged) {
    test_support::CapturedProgramLog log(P("log.txt"), true);
    // The count of failed zones outlives a test. Without the reset, earlier failures would use up
    // part of the log's allowance and change both numbers below.
    ReiniciaFallosZonaPlugIn();
    DString error;
    auto source = Lista().NuevoVisorPlugIn(error);
    ASSERT_TRUE(source->Abre(TStringNomFitx(Copia("failzone.tpn").c_str()), error, 1, nullptr, nullptr));
    for (int i = 0; i < 25; ++i) {
        TDibIG dib;
        TParamsSubTDib params(&dib);
        EXPECT_FALSE(source->Lee_Zona_Ex(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), params));
        // The plug-in's message has to reach the caller every time, also for the failures that are
        // no longer logged.
        EXPECT_STREQ(params.error.c_str(), "Test plug-in: zone failed");
    }
    EXPECT_EQ(FallosZonaPlugIn(), 25);
    const std::string texto = log.Text();
    size_t n = 0;
    // Each search starts one character after the last hit, so every logged line with the message
    // is counted once.
    for (size_t p = texto.find("zone failed"); p != std::string::npos; p = texto.find("zone failed", p + 1))
        ++n;
    // 25 failures are counted but 19 reach the log, so the twentieth is the first one left out.
    EXPECT_EQ(n, 19u);
}

TEST_F(PlugInHost, AFileTypeOptionRoutesAnyFileToItsPlugIn) {
    TDibIGformat image;
    DString error;
    const std::string f = Copia("pic.weird");
    // No reader is found for the extension alone; the same file opens on the next line because the
    // option names the type.
    EXPECT_FALSE(image.Lee(f.c_str(), error));
    ASSERT_TRUE(image.Lee(f.c_str(), error, nullptr, "/x /ftype=tpn; /notiles")) << error.c_str();
    EXPECT_EQ(image.Width(), 300);
    // The plug-in receives the option text as well, so it can read switches of its own from it.
    EXPECT_NE(std::string(Texto("TestPlugIn_OpcionesRaster")).find("/ftype=tpn;"), std::string::npos);
}

// Every pixel of a whole read of the source equals the picture the built-in reader decodes.
void IgualALaImagen(TVisorGrandesBitmaps& source, const TDibIG& imagen) {
    TDibIG zona;
    TParamsSubTDib params(&zona);
    params.multithread = false;
    // A fatal assertion leaves just this helper, and the calling test goes on with its next case.
    ASSERT_TRUE(source.Lee_Zona_Ex(TRectIG(0, 0, 300, 200), TRectIG(0, 0, 300, 200), params)) << params.error.c_str();
    // The plug-in's zones come at the scale 1, and the read says so.
    EXPECT_DOUBLE_EQ(params.valor_informado, 1.0);
    ASSERT_EQ(zona.Width(), 300);
    ASSERT_EQ(zona.AHeight(), 200);
    // Differences are counted so that a bad read gives one failure instead of up to 300 * 200 =
    // 60,000.
    int distintos = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (zona.GetPixel(x, y).Col24inv() != imagen.GetPixel(x, y).Col24inv()) ++distintos;
    EXPECT_EQ(distintos, 0) << zona.Bits_Per_Pixel() << " " << std::hex << zona.GetPixel(5, 7).Col24inv() << " "
                            << imagen.GetPixel(5, 7).Col24inv();
}

TEST_F(PlugInHost, TheCacheIsUsedWhenAskedAndZonesEqualThePicture) {
    TDibIGformat referencia;
    DString error;
    ASSERT_TRUE(referencia.Lee(P("pic.png").c_str(), error)) << error.c_str();

    struct Caso {
        const char* nombre;
        const char* opciones;
        // Whether the source should be wrapped in the cell cache. The file's own parameters decide
        // through cache_it, and an option overrules them: "/forcetiles" turns the cache on for a
        // plain file and "/notiles" turns it off for one that asks for it.
        bool cache;
    };
    // clang-format off
    const Caso casos[] = {
        {"plain.tpn", nullptr, false},
        {"cached.tpn", nullptr, true},
        {"plain2.tpn", "/forcetiles", true},
        {"cached2.tpn", "/notiles", false},
        {"cached_noerrors.tpn", nullptr, true},
    };
    // clang-format on
    for (const Caso& c : casos) {
        // Adds the case name to failures reported from inside IgualALaImagen, which does not know
        // the file.
        SCOPED_TRACE(c.nombre);
        TDibIGformat image;
        ASSERT_TRUE(image.Lee(Copia(c.nombre).c_str(), error, nullptr, c.opciones)) << c.nombre << " " << error.c_str();
        TVisorGrandesBitmaps* visor = image.Visor();
        if (c.opciones && std::string(c.opciones) == "/notiles") {
            // Loaded whole through the plug-in.
            ASSERT_EQ(visor, nullptr) << c.nombre;
            int distintos = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    if (image.GetPixel(x, y).Col24inv() != referencia.GetPixel(x, y).Col24inv()) ++distintos;
            EXPECT_EQ(distintos, 0);
            continue;
        }
        ASSERT_NE(visor, nullptr) << c.nombre;
        // The cast fails exactly when something other than the plug-in's own source was returned,
        // which is how the test recognises the cache.
        EXPECT_EQ(dynamic_cast<TVisorPlugInRasters*>(visor) == nullptr, c.cache) << c.nombre;
        // The cells show error pictures unless the plug-in says otherwise.
        if (auto* celdas = dynamic_cast<TVisorOrvandalFormat_Cache*>(visor)) {
            // The "noerrors" file sends show_dib_error=0, which has to arrive as the first painter
            // option switched off.
            EXPECT_EQ(celdas->opciones_pintor[0], std::string(c.nombre).find("noerrors") == std::string::npos);
        }
        // The "cached" files ask for cells of 64 x 64, so the 300 x 200 read also checks the seams
        // where cells are joined.
        IgualALaImagen(*visor, referencia);
    }
}

TEST_F(PlugInHost, AZoneAnsweredWithAFileIsReadFromIt) {
    TDibIGformat referencia;
    DString error;
    ASSERT_TRUE(referencia.Lee(P("pic.png").c_str(), error));
    auto source = Lista().NuevoVisorPlugIn(error);
    ASSERT_TRUE(source->Abre(TStringNomFitx(Copia("fileanswer.tpn").c_str()), error, 1, nullptr, nullptr));
    TDibIG dib;
    TParamsSubTDib params(&dib);
    // Zone and target are both 100 x 60, so no scaling can blur the comparison of the corners.
    ASSERT_TRUE(source->Lee_Zona_Ex(TRectIG(20, 30, 120, 90), TRectIG(0, 0, 100, 60), params)) << params.error.c_str();
    ASSERT_EQ(dib.Width(), 100);
    ASSERT_EQ(dib.AHeight(), 60);
    EXPECT_EQ(dib.GetPixel(0, 0).Col24inv(), referencia.GetPixel(20, 30).Col24inv());
    // The right and bottom edges are not part of the zone: the last target pixel, 99,59, is 20 +
    // 99 = 119 across and 30 + 59 = 89 down.
    EXPECT_EQ(dib.GetPixel(99, 59).Col24inv(), referencia.GetPixel(119, 89).Col24inv());

    // A web page in place of the picture.
    auto pagina = Lista().NuevoVisorPlugIn(error);
    ASSERT_TRUE(pagina->Abre(TStringNomFitx(Copia("html.tpn").c_str()), error, 1, nullptr, nullptr));
    TParamsSubTDib p2(&dib);
    // The page starts with "<HTML><body>Se". Those 14 bytes are skipped and the next 40 characters
    // make up the message, which is why it ends in "pleas" without the last letter.
    EXPECT_FALSE(pagina->Lee_Zona_Ex(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), p2));
    EXPECT_STREQ(p2.error.c_str(), // the six bytes looked at and the eight after them are skipped
                 "html error: rvice unavailable: try again later pleas");
}

TEST_F(PlugInHost, BadValuesFromAPlugInAreRefused) {
    struct Caso {
        const char* nombre;
        // Tells where the bad value must be caught: false for those refused on opening, true for
        // those that show up when a zone is read.
        bool abre;
        const char* error; // part of the error text
    };
    // The empty text for "noterm.tpn" is found in any string, so for that case the length check
    // below is what demands a message.
    const Caso casos[] = {
        {"negwidth.tpn", true, "refused the bitmap"},
        {"hugewidth.tpn", true, "refused the bitmap"},
        {"nullpix.tpn", true, "returned no pixels"},
        {"noterm.tpn", true, ""},
        {"badzone.tpn", true, "damaged the zone record"},
        {"bigparams.tpn", false, "parameter text is longer"},
        {"badpalette.tpn", false, "palette"},
        {"badsize.tpn", false, "damaged the raster record"},
        {"negsize.tpn", false, "an image of -1 x -200"},
        {"unopenable.tpn", false, "Test plug-in: cannot open"},
    };
    for (const Caso& c : casos) {
        DString error;
        auto source = Lista().NuevoVisorPlugIn(error);
        const bool abre = source->Abre(TStringNomFitx(Copia(c.nombre).c_str()), error, 1, nullptr, nullptr);
        ASSERT_EQ(abre, c.abre) << c.nombre << " " << error.c_str();
        if (!abre) {
            EXPECT_NE(std::string(error.c_str()).find(c.error), std::string::npos) << c.nombre << ": " << error.c_str();
            // For a refused opening the message was the whole test; there is no zone to read.
            continue;
        }
        TDibIG dib;
        TParamsSubTDib params(&dib);
        EXPECT_FALSE(source->Lee_Zona_Ex(TRectIG(0, 0, 64, 64), TRectIG(0, 0, 64, 64), params)) << c.nombre;
        EXPECT_GT(params.error.strlen(), 0) << c.nombre;
        EXPECT_NE(std::string(params.error.c_str()).find(c.error), std::string::npos)
            << c.nombre << ": " << params.error.c_str();
    }
}

TEST(PlugInZoneBitmap, TheCreationCallbackRefusesWhatTheBitmapCannotHold) {
    struct Caso {
        int32_t ancho, alto, bits, colores;
        bool crea;
    };
    // The last refusals are about size: 1,000,000,000 pixels at 24 bits need about 3 GB, 40000 x
    // 40000 at 32 bits need 6.4 GB, and 300 colours do not fit the 256 values of an 8-bit pixel. A
    // negative height is fine, since it just means top-down rows.
    const Caso casos[] = {
        {10, 10, 24, 0, true},         {10, -10, 24, 0, true},        {1, 1, 1, 2, true},
        {10, 10, 16, 0, true},         {0, 10, 24, 0, false},         {-1, 10, 24, 0, false},
        {10, 0, 24, 0, false},         {10, 10, 7, 0, false},         {10, 10, 0, 0, false},
        {1000000000, 1, 24, 0, false}, {40000, -40000, 32, 0, false}, {10, 10, 8, 300, false},
    };
    for (const Caso& c : casos) {
        TDibIG dib;
        // Zeroed so that pixeles starts as null; the check after the call relies on this when the
        // bitmap is refused.
        TZonaPlugIn zona{};
        zona.tamanyo = sizeof zona;
        // The callback gets nothing but the record, so the bitmap it has to create travels inside
        // it.
        zona.dib = &dib;
        zona.ancho = c.ancho;
        zona.alto = c.alto;
        zona.bits = c.bits;
        zona.colores = c.colores;
        EXPECT_EQ(CreaBitmapZonaPlugIn(&zona) == 1, c.crea) << c.ancho << "x" << c.alto << "x" << c.bits;
        EXPECT_EQ(zona.pixeles != nullptr, c.crea);
        if (c.crea) {
            // The sign is kept too, so a plug-in that asks for top-down rows gets them.
            EXPECT_EQ(dib.Height(), c.alto);
            EXPECT_EQ(zona.bytes_fila, dib.LineSizeBytes());
            if (c.bits == 16) {
                // For 16-bit bitmaps this field comes back with the pixel layout, 565, in place of
                // the 0 passed in.
                EXPECT_EQ(zona.colores, 565);
            }
        }
    }
}

TEST_F(PlugInHost, AnElevationGridOpensAsAnElevationImage) {
    // A 3 x 2 grid of 16-bit heights.
    std::ofstream(P("g.hdr")) << "NROWS 2\nNCOLS 3\nNBITS 16\nBYTEORDER I\n";
    // Two rows of three samples. The negative height and 8848 need the full signed 16 bits.
    const int16_t alturas[] = {100, 200, 300, -5, 0, 8848};
    // Opened as binary so that no byte is translated, and closed at the end of the statement,
    // before the source reads the file.
    std::ofstream(P("g.bil"), std::ios::binary).write(reinterpret_cast<const char*>(alturas), sizeof alturas);
    DString error;
    auto source = Lista().NuevoVisorPlugIn(error);
    ASSERT_TRUE(source->Abre(TStringNomFitx(P("g.bil").c_str()), error, 1, nullptr, nullptr)) << error.c_str();
    EXPECT_EQ(source->Bits_Per_Pixel(), 16);
    TDibIG dib;
    TParamsSubTDib params(&dib);
    ASSERT_TRUE(source->Lee_Zona_Ex(TRectIG(0, 0, 3, 2), TRectIG(0, 0, 3, 2), params)) << params.error.c_str();
    // The second row starts one line size further on, which may be more than its 6 bytes of
    // samples. Since the rows are top-down, it is also the second row of the file.
    const uint8_t* fila1 = dib.GetBits() + dib.LineSizeBytes();
    int16_t h = 0;
    // Column 2 at 2 bytes a sample, which is the last of the six heights; memcpy avoids reading
    // through a wrongly typed pointer.
    std::memcpy(&h, fila1 + 2 * 2, 2);
    EXPECT_EQ(h, 8848);
}

// ---- Calibrations and map data ----

TEST_F(PlugInHost, ACalibrationFileOpensAsAMapOrSaysWhyNot) {
    // The content does not matter: the test plug-in makes up its calibration from the file name.
    std::ofstream(P("m.tcl")) << "x";
    TMapa mapa;
    DString error;
    ASSERT_TRUE(mapa.LeeEx(TStringNomFitx(P("m.tcl").c_str()), error, nullptr, false, nullptr)) << error.c_str();
    // Comes from BitmapWidth in the text the plug-in returned.
    EXPECT_EQ(mapa.ancho, 100);

    std::ofstream(P("baddatum.tcl")) << "x";
    TMapa malo;
    EXPECT_FALSE(malo.LeeEx(TStringNomFitx(P("baddatum.tcl").c_str()), error, nullptr, false, nullptr));
    const std::string t = error.c_str();
    // The error has to name the map on a line of its own besides giving the unknown datum, so that
    // a user with many maps can tell which one failed.
    EXPECT_NE(t.find("\r\nmap=" + P("baddatum.tcl") + "\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Nowhere Datum"), std::string::npos) << t;
}

TEST_F(PlugInHost, AddressesComeBackAsWaypointsAndTheSamePointAnswersAtOnce) {
    const TStringNomFitx f(P("m.tcl").c_str());
    TBalizas resultado(nullptr);
    DString error;
    ASSERT_TRUE(TMapa::InfoDireccion_PlugIn(f, 7.5, 43.75, 0.5f, resultado, 0, error)) << error.c_str();
    // The request reaches the plug-in as text, with six decimals for the position and the radius
    // and the mode at the end.
    EXPECT_STREQ(Texto("TestPlugIn_OpcionesDatos"), "/posX=7.500000 /posY=43.750000 /rad=0.500000 /readMode=0");
    // The list's one waypoint takes every item after the first: it holds the last.
    ASSERT_EQ(resultado.Count(), 1);
    const TBaliza* primera = resultado.At(0);
    EXPECT_STREQ(primera->GetSubString(TBaliza::kNombre).c_str(), "Second street");

    // Asked again for the same point: nothing is read.
    ASSERT_TRUE(TMapa::InfoDireccion_PlugIn(f, 8.5, 43.75, 0.5f, resultado, 1, error));
    // The longitude changed from 7.5 to 8.5, so this call does reach the plug-in, with mode 1.
    EXPECT_STREQ(Texto("TestPlugIn_OpcionesDatos"), "/posX=8.500000 /posY=43.750000 /rad=0.500000 /readMode=1");
    ASSERT_TRUE(TMapa::InfoDireccion_PlugIn(f, 8.5, 43.75, 0.5f, resultado, 0, error));
    // Still shows readMode=1 although the last call passed 0. Had the plug-in been asked again,
    // the text would end in readMode=0.
    EXPECT_STREQ(Texto("TestPlugIn_OpcionesDatos"), "/posX=8.500000 /posY=43.750000 /rad=0.500000 /readMode=1");
    // The waypoint taken at the start is still the one in the list: later answers were written
    // into it and did not replace it.
    EXPECT_EQ(resultado.At(0), primera);
    // The plug-in's failure is the answer.
    EXPECT_FALSE(TMapa::InfoDireccion_PlugIn(f, 99.5, 43.75, 0.5f, resultado, 0, error));
    EXPECT_STREQ(error.c_str(), "Test plug-in: nothing at that point");
    // A failed request empties the list, so an old address cannot be taken for the answer.
    EXPECT_EQ(resultado.Count(), 0);
}

// ---- Image saving ----

TEST_F(PlugInHost, SavedImagesReachThePlugInInTheRowOrderItAsks) {
    // Bottom-up at 32 bits; the plug-in asks for 24 bits top-down.
    TDibIG dib;
    // The positive height makes the bitmap bottom-up, the opposite of the order the plug-in
    // requests.
    ASSERT_TRUE(dib.Crea(20, 10, 32, TDibIG::kOrdenBGR));
    // Blue everywhere but the top row, which a bottom-up bitmap stores last; blue first in memory.
    for (int fila = 0; fila < 10; ++fila) {
        // Addresses the rows in memory order, so fila 9 is the top row of the picture; it becomes
        // red and the others blue.
        uint8_t* p = dib.GetBits() + fila * dib.LineSizeBytes();
        for (int x = 0; x < 20; ++x, p += 4) {
            p[0] = fila == 9 ? 0 : 255;
            p[1] = 0;
            p[2] = fila == 9 ? 255 : 0;
            p[3] = 255;
        }
    }
    DString error;
    const TStringNomFitx f(P("out.tpn").c_str());
    ASSERT_TRUE(Lista().GuardaRaster(dib, f, error, nullptr)) << error.c_str();
    TDibIGformat leida;
    // The option picks the built-in PNG reader. By its extension the file would go back to the
    // plug-in, and a mistake made in both directions could cancel out.
    ASSERT_TRUE(leida.Lee(f, error, nullptr, "/ftype=png;")) << error.c_str();
    // Red at the top and blue at the bottom prove the flip; rows passed on in memory order would
    // put blue at 0 and red at 9.
    EXPECT_EQ(leida.GetPixel(3, 0).Col24inv(), TColorIG(255, 0, 0).Col24inv());
    EXPECT_EQ(leida.GetPixel(3, 9).Col24inv(), TColorIG(0, 0, 255).Col24inv());

    // "hid" has a plug-in but is not declared as writable, while "zzz" has none, and each must
    // give its own message.
    EXPECT_FALSE(Lista().Save_Raster(dib, TStringNomFitx(P("out.hid").c_str()), error, nullptr));
    EXPECT_STREQ(error.c_str(), "This PlugIn cannot save images.");
    EXPECT_FALSE(Lista().Save_Raster(dib, TStringNomFitx(P("out.zzz").c_str()), error, nullptr));
    EXPECT_STREQ(error.c_str(), "There is No plugIn for this extension.");
}

// ---- GPS receivers ----

TEST_F(PlugInHost, GpsWrappersAnswerTheirPlugIn) {
    TFormatMapaPlugIn* p = Lista().BuscaProtocolo("scripted");
    ASSERT_NE(p, nullptr);
    // The plug-in keeps its connected flag in this variable, so the same address has to go into
    // every call that follows.
    int32_t conexion = 0;
    DString error, version, datos;
    // A name the plug-in does not know fails and leaves the flag at 0.
    EXPECT_EQ(p->GPS_Open("other", &conexion, error), 0);
    EXPECT_STREQ(error.c_str(), "No such device");
    ASSERT_EQ(p->GPS_Open("scripted", &conexion, error), 1);
    ASSERT_EQ(p->GPS_GetVersion(&conexion, version, error), 1);
    EXPECT_STREQ(version.c_str(), "Scripted GPS 2.1");
    TMonitorProc monitor;
    // The answer is the number of items the plug-in reports, not a plain success flag.
    EXPECT_EQ(p->GPS_Download_Data(&conexion, 1, nullptr, &monitor, error), 5);
    EXPECT_EQ(p->GPS_Download_Data(&conexion, 2, nullptr, &monitor, error), 0);
    EXPECT_STREQ(error.c_str(), "Nothing of that kind");
    EXPECT_EQ(p->GPS_GetRealTimeData(&conexion, datos, nullptr, error), 0);
    // The call failed, yet the text the plug-in had already set must not be lost.
    EXPECT_STREQ(datos.c_str(), "$GPGGA,partial");
    EXPECT_STREQ(error.c_str(), "No fix");

    // Entry points the plug-in does not export.
    error = "";
    EXPECT_EQ(p->GPS_GetTrackList(&conexion, nullptr, &monitor, error), 0);
    EXPECT_STREQ(error.c_str(), "OrvanPlugIn_GPS_GetTrackList function not found in the DLL plugin");
    DString e2;
    // The second library is built without the GPS functions and becomes format 1, which shows that
    // each wrapper looks in its own plug-in.
    ASSERT_EQ(Lista().CargaPlugIn(ORVAN_RASTER_PLUGIN_SECOND, e2), 1);
    TFormatMapaPlugIn* segundo = Lista().Formato(1);
    EXPECT_EQ(segundo->GPS_Download_Data(&conexion, 1, nullptr, &monitor, e2), 0);
    EXPECT_STREQ(e2.c_str(), "OrvanPlugIn_GPS_Download_Data function not found in the DLL plugin");
    // A missing entry point gives 0 here too, while the plug-in that does export it returns 1.
    EXPECT_EQ(segundo->GPS_Close(&conexion), 0);
    EXPECT_EQ(p->GPS_Close(&conexion), 1);
}

} // namespace
