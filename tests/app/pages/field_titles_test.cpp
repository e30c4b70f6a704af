// The titles of the field rows the user sees, in English and in Spanish: every card of the default data
// pages, a data page of every field the field chooser offers, and the properties pages of a waypoint, the
// Monaco track and a settings group. No title may be the field catalogue's error name ("Error (n)").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/page_properties.h"
#include "app/elements/label.h"
#include "app/pages/data/page_polivalent_data.h"
#include "app/pages/pages_registration.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/forms/options_model.h"
#include "tests/app/navpages/data_field_fixture.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_list.h"

namespace {

using datatest::App;

// Fields a layout-11 card holds, and the cards put on one data page.
constexpr int kCamposPorCarta = 8;
constexpr int kCartasPorPagina = 4;
// The first item of a data-page list is the moving map's data bar, not a card.
constexpr const char* kBarraDatos = "{R137}_0:21";

bool EsNombreError(const std::string& texto) {
    return texto.rfind("Error (", 0) == 0 || texto.find("_???_") != std::string::npos;
}

// The text of every label shown under an element (hidden elements and what they hold left out).
void Textos(TPDAUIEngineElement* e, std::vector<std::string>& salida) {
    if (!e || !e->visible) return;
    if (auto* l = dynamic_cast<TPDAUIEngineElementLabel*>(e)) salida.emplace_back(l->label.c_str());
    if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
        for (int i = 0; i < b->GetChildCount(); ++i)
            Textos(b->ChildAt(i), salida);
}

// The titles a properties grid gives the rows of an object: the names of its fields and sub-fields.
void TitulosFilas(const TCampos& campos, std::vector<std::string>& salida) {
    for (int i = 0; i < campos.Count(); ++i) {
        const TDatosCampo& d = campos.Dato(i);
        DString t;
        Nombre_Campo(d.campo, t, 0);
        salida.emplace_back(std::to_string(int(d.campo)) + " " + t.c_str());
        if (d.SubCampos()) TitulosFilas(*d.SubCampos(), salida);
    }
}

class FieldTitles : public datatest::DataFields {
protected:
    void SetUp() override {
        DataFields::SetUp();
        RegisterDialogPages();
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    }
    void TearDown() override {
        IdiomaGPS().Cambia_Idioma_Configurado(0);
        DataFields::TearDown();
    }
    TPagePolivalentData* OpenData(const std::string& lista) {
        Config().Campos_Status_MovingMap_OnOffRoad11 = lista.c_str();
        Config().UIPagePolivalentDataIndex = 0;
        return Show(static_cast<TPagePolivalentData*>(CreaPagina(App(), "TPagePolivalentData")));
    }
    // Fails for every label of the page whose text is an error name.
    static void CompruebaPagina(TPDAUIEngineElement* pagina, const std::string& que, int idioma) {
        std::vector<std::string> textos;
        Textos(pagina, textos);
        EXPECT_FALSE(textos.empty()) << que;
        for (const std::string& t : textos)
            if (EsNombreError(t)) ADD_FAILURE() << que << ", language " << idioma << ": " << t;
    }
    void Cierra() {
        while (engine->pages.Count() > 1) {
            TPDAUIEngineElementPage* top = engine->TopPage();
            engine->pages.Elimina_Ptr(top);
            delete top;
        }
    }
};

TEST_F(FieldTitles, DataPagesShowANameForEveryField) {
    // Every field the field chooser offers, eight to a card, four cards to a page after the data bar.
    TCampos oferta;
    oferta.Set_Campos_Disponibles_MovingMap(3);
    ASSERT_GT(oferta.Count(), 50);
    std::vector<std::string> listas;
    std::vector<int> cartas;
    for (int i = 0; i < oferta.Count(); ++i) {
        if (i % (kCamposPorCarta * kCartasPorPagina) == 0) {
            listas.emplace_back(kBarraDatos);
            cartas.push_back(0);
        }
        if (i % kCamposPorCarta == 0) {
            listas.back() += ";{H166}_11:";
            ++cartas.back();
        }
        listas.back() += std::to_string(int(oferta.Dato(i).campo)) + ",";
    }
    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        CompruebaPagina(OpenData(kListaPaginasDatosDefecto), "the default data pages", idioma);
        Cierra();
        for (size_t l = 0; l < listas.size(); ++l) {
            TPagePolivalentData* p = OpenData(listas[l]);
            EXPECT_EQ(p->VisibleCards(), cartas[l]) << listas[l];
            CompruebaPagina(p, "the offered fields", idioma);
            Cierra();
        }
    }
}

TEST_F(FieldTitles, PropertiesOfAWaypointTheMonacoTrackAndASettingsGroupHaveNamedRows) {
    DString error;
    const std::string demo = std::string(ORVAN_SOURCE_DIR) + "/data/demo/";
    TTrack track;
    ASSERT_TRUE(track.LeeEx(TStringNomFitx((demo + "monaco_drive.gpx").c_str()), error, nullptr, false, ""))
        << error.c_str();
    TBalizas balizas;
    ASSERT_TRUE(balizas.LeeEx(TStringNomFitx((demo + "monaco_pois.gpx").c_str()), error, nullptr, false, ""))
        << error.c_str();
    ASSERT_GT(balizas.Count(), 0);
    const std::string antes = TCarpetasConocidas::Ret_Path_Exe().c_str();
    TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/OrvanDuvari").c_str());
    TConfigManagerMain opciones(nullptr);
    const bool leidas = opciones.LeeXML(error);
    // The setter takes a program's path and keeps its folder.
    TCarpetasConocidas::Set_this_Path_Exe(antes.empty() ? "" : (antes + "/OrvanDuvari").c_str());
    ASSERT_TRUE(leidas) << error.c_str();
    ASSERT_GT(opciones.NumPaginas(), 0);

    struct Objeto {
        const char* que;
        TElementoGPS* elemento;
    } const objetos[] = {
        {"a waypoint", balizas.At(0)},
        {"the Monaco track", &track},
        {"a settings group", opciones.Pagina(0)},
    };
    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        Retraduce_Campos_Registrados();
        for (const Objeto& o : objetos) {
            App().ShowProperties(o.elemento, 0, nullptr, "", nullptr);
            auto* pagina = dynamic_cast<TPageProperties3*>(engine->TopPage());
            ASSERT_NE(pagina, nullptr) << o.que;
            CompruebaPagina(pagina, o.que, idioma);
            // The rows the grid builds, each titled by its field's name.
            TCampos campos;
            o.elemento->Obten_Campos_Props(campos);
            o.elemento->InflaSubCampos(campos);
            std::vector<std::string> filas;
            TitulosFilas(campos, filas);
            EXPECT_GT(filas.size(), 2u) << o.que;
            for (const std::string& f : filas)
                if (EsNombreError(f.substr(f.find(' ') + 1)))
                    ADD_FAILURE() << o.que << ", language " << idioma << ": " << f;
            Cierra();
        }
    }
    IdiomaGPS().Cambia_Idioma_Configurado(0);
    Retraduce_Campos_Registrados();
}

} // namespace
