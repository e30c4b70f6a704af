// Golden frames of the properties page with its grid in the program's own skin and English texts, at 480 x 272
// and 800 x 480, classic and third-layout: a waypoint of the demonstration's POI file, the demonstration's
// Monaco track and the first group of the settings model (data/options.qxml). The objects' fields are laid
// out by the program's definitions (data/properties.qxml), read afresh from the build's data folder for each
// test, as the program reads them from its own folder. The object's commands are the program's default tools. The PNGs are in tests/data/raster (properties_*.png);
// ORVAN_REGEN_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application/page_properties.h"
#include "app/navpages/navpages_registration.h"
#include "app/navpages/properties_control.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "model/fields/field_properties.h"
#include "model/forms/options_model.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "test_support/receiver_link.h"
#include "tests/app/elements/widget_fixture.h"
#include "tests/app/navpages/map_fixture.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_list.h"

namespace {

using maptest::App;

// The grid with the program's default tools (data/SvTools_D.qxml) as the object's commands: no viewer runs
// here to give its menus.
class RejillaConComandas : public TUserControlProperties {
public:
    using TUserControlProperties::TUserControlProperties;
    static void Comandas(TVectorComandas& list) {
        for (int comanda : {2451, 501, 3060, 106})
            list.Anyade_Comanda(comanda);
    }
    bool Herramientas(TVectorComandas* list, TElementoGPS*, uint32_t) override {
        if (list) Comandas(*list);
        return true;
    }
    bool MenuContexto(TVectorComandas& list, uint32_t, TElementoGPS*) override {
        Comandas(list);
        return true;
    }
    void MenuContextoMapa(TVectorComandas& list, uint32_t, TElementoGPS*) override { Comandas(list); }
};

TRejillaPropiedades* HazRejillaFrames(TSarvikApp& app, TElementoGPS* object, int mode) {
    return new RejillaConComandas(app, object, mode);
}

class PropertyFrames : public maptest::MapPages {
protected:
    void SetUp() override {
        MapPages::SetUp();
        RegisterNavPages();
        RegistraCreadorRejillaPropiedades(&HazRejillaFrames);
        DString error;
        ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
        engine->skin.screenPageTransitionsEnabled = 0;
        ASSERT_TRUE(test_support::CargaIdiomaGPS());
        IdiomaGPS().Cambia_Idioma_Configurado(0);
        engine->translateTextHook = [](TPDAUIEngineApplication*, DString& text, int) {
            IdiomaGPS().Sustituye_Id_Idioma(text);
        };
        EXPECT_TRUE(
            engine->fontManager.RegisterFontFile(widgettest::kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial"));
        Config().num_idioma = 0;
        Config().Advanced_Level = 0;

        // The definitions are read once per process from the program's folder: whatever folder an earlier test
        // left them read from (or none), these frames are laid out by the program's own.
        exeAntes = TCarpetasConocidas::Ret_Path_Exe().c_str();
        TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/OrvanDuvari").c_str());
        Borra_CamposXML();
        const std::string demo = std::string(ORVAN_SOURCE_DIR) + "/data/demo/";
        ASSERT_TRUE(track.LeeEx(TStringNomFitx((demo + "monaco_drive.gpx").c_str()), error, nullptr, false, ""))
            << error.c_str();
        ASSERT_TRUE(balizas.LeeEx(TStringNomFitx((demo + "monaco_pois.gpx").c_str()), error, nullptr, false, ""))
            << error.c_str();
        ASSERT_GT(balizas.Count(), 0);
        opciones = std::make_unique<TConfigManagerMain>(nullptr);
        ASSERT_TRUE(opciones->LeeXML(error)) << error.c_str();
        ASSERT_GT(opciones->NumPaginas(), 0);
    }
    void TearDown() override {
        RegistraCreadorRejillaPropiedades(nullptr);
        engine->translateTextHook = nullptr;
        App().newStyleSkin = false;
        MapPages::TearDown();
        opciones.reset();
        // Set_this_Path_Exe takes a program's path and keeps its folder.
        TCarpetasConocidas::Set_this_Path_Exe(exeAntes.empty() ? "" : (exeAntes + "/OrvanDuvari").c_str());
        Borra_CamposXML();
    }
    // The properties page of the object at w x h in a skin layout, painted and compared with its golden.
    void Frame(TElementoGPS* object, const std::string& nombre) {
        for (const bool tercero : {false, true}) {
            for (const auto& [w, h] : {std::pair{480, 272}, std::pair{800, 480}}) {
                const std::string golden = "properties_" + nombre + (tercero ? "_third_" : "_classic_") +
                                           std::to_string(w) + "x" + std::to_string(h);
                SCOPED_TRACE(golden);
                App().newStyleSkin = tercero;
                engine->OnResize(0, 0, w, h);
                auto* base = new TPDAUIEngineElementPage("pageMain");
                base->keep = 1;
                App().rootPage = base;
                engine->ShowPage(base, nullptr, false);
                App().ShowProperties(object, 0, nullptr, "", nullptr);
                auto* page = dynamic_cast<TPageProperties3*>(engine->TopPage());
                ASSERT_NE(page, nullptr);
                ASSERT_NE(dynamic_cast<RejillaConComandas*>(page->grid), nullptr);
                widgettest::Canvas canvas(w, h);
                page->Relayout();
                page->Paint(canvas.device.dc, 0, 0);
                goldenimage::CompruebaDorada(golden, canvas.device);
                CloseAbove();
                engine->pages.Elimina_Ptr(base);
                delete base;
                App().rootPage = nullptr;
            }
        }
    }
    TTrack track;
    TBalizas balizas;
    std::unique_ptr<TConfigManagerMain> opciones;
    std::string exeAntes;
};

TEST_F(PropertyFrames, AWaypoint) {
    Frame(balizas.At(0), "waypoint");
}

TEST_F(PropertyFrames, ATrack) {
    Frame(&track, "track");
}

TEST_F(PropertyFrames, ASettingsGroup) {
    Frame(opciones->Pagina(0), "settings");
}

} // namespace
