// Golden frames of the properties page with its grid in the program's own skin and English texts, at 480 x 272
// and 800 x 480, classic and third-layout: a waypoint of the demonstration's POI file, the demonstration's
// Monaco track and the first group of the settings model (data/options.qxml). The objects' fields are laid
// out by the program's definitions (data/properties.qxml), read afresh from the build's data folder for each
// test, as the program reads them from its own folder. The object's commands are the program's default tools. The PNGs
// are in tests/data/raster (properties_*.png); ORVAN_REGEN_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/application/page_properties.h"
#include "app/elements/vscrollbar.h"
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

// WCAG's relative luminance of an RGB565 pixel.
double LuminanciaIndicador(uint16_t c) {
    const auto canal = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const int r = (c >> 11) << 3, g = ((c >> 5) & 63) << 2, b = (c & 31) << 3;
    return 0.2126 * canal(r) + 0.7152 * canal(g) + 0.0722 * canal(b);
}

// The slim indicator of a long settings page, as a user reads it: the part of its column that stands out (the
// lighter pixels) is the thumb. At the first rows it touches the track's top, at the last rows its bottom, half
// way it lies half way; and it stands out from the track (3:1, WCAG's figure for what is not text).
TEST_F(PropertyFrames, TheScrollIndicatorsThumbShowsWhereTheRowsAre) {
    for (const auto& [w, h] : {std::pair{480, 272}, std::pair{800, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine->OnResize(0, 0, w, h);
        auto* base = new TPDAUIEngineElementPage("pageMain");
        base->keep = 1;
        App().rootPage = base;
        engine->ShowPage(base, nullptr, false);
        // The first group whose rows do not fit.
        TPDAUIEngineElementVScrollBar* barra = nullptr;
        TPDAUIEngineElementPage* page = nullptr;
        for (int i = 0; i < opciones->NumPaginas() && !barra; ++i) {
            App().ShowProperties(opciones->Pagina(i), 0, nullptr, "", nullptr);
            page = engine->TopPage();
            auto* p = dynamic_cast<TPageProperties3*>(page);
            ASSERT_NE(p, nullptr);
            page->Relayout();
            auto* rejilla = dynamic_cast<TUserControlProperties*>(p->grid);
            auto* b = rejilla && rejilla->boxFields
                          ? dynamic_cast<TPDAUIEngineElementVScrollBar*>(rejilla->boxFields->scrollBar)
                          : nullptr;
            if (b && b->visible && b->Scrollable()) {
                barra = b;
            } else {
                CloseAbove();
            }
        }
        ASSERT_NE(barra, nullptr) << "no settings group is longer than the screen";
        const float fin = float(barra->contentHeight - barra->viewHeight);
        for (const float posicion : {0.0f, fin / 2, fin}) {
            SCOPED_TRACE("position " + std::to_string(posicion) + " of " + std::to_string(fin));
            barra->position = posicion;
            widgettest::Canvas canvas(w, h);
            page->Paint(canvas.device.dc, 0, 0);
            const TRectIG r = barra->GetScreenRect();
            const int x = r.right - 1;
            std::vector<double> columna;
            for (int y = r.top; y < r.bottom; ++y)
                columna.push_back(LuminanciaIndicador(canvas.at(x, y)));
            const auto [menor, mayor] = std::minmax_element(columna.begin(), columna.end());
            ASSERT_GE((*mayor + 0.05) / (*menor + 0.05), 3.0) << "the thumb does not stand out from its track";
            const double umbral = (*mayor + *menor) / 2;
            int arriba = -1, abajo = -1;
            for (int k = 0; k < int(columna.size()); ++k) {
                if (columna[size_t(k)] < umbral) continue;
                if (arriba < 0) arriba = k;
                ASSERT_TRUE(abajo < 0 || abajo == k) << "the light part of the column is not one piece";
                abajo = k + 1;
            }
            const int largo = int(columna.size());
            const int pulgar = abajo - arriba;
            ASSERT_LT(pulgar, largo) << "the whole column is light";
            const int esperado = int(std::lround(double(largo - pulgar) * posicion / fin));
            EXPECT_NEAR(arriba, esperado, 2) << "thumb [" << arriba << ", " << abajo << ") of a track of " << largo;
        }
        CloseAbove();
        engine->pages.Elimina_Ptr(base);
        delete base;
        App().rootPage = nullptr;
    }
}

} // namespace
