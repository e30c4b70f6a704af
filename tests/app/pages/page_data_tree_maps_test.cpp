// The data tree page on the data set's set of loaded maps: the maps in use show ticked check boxes, the
// map index's maps that are not open show empty ones after them; ticking an index entry opens its map
// through the data set, which then shows ticked among the maps in use, and the entry leaves the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/known_folders.h"
#include "data_tree_fixture.h"
#include "geodesy/datums.h"
#include "maps/map_index.h"
#include "model/dataset/device_data_set.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace {

using namespace treetest;

// The elements a tree on the root can show: the root and the children of every expanded element under it.
void Vivos(TElementoGPS* e, std::unordered_set<const TElementoGPS*>& vivos, int profundidad) {
    vivos.insert(e);
    if (profundidad > 8) return;
    TVectorElementosGPS hijos(10, 10, false);
    e->ObtenHijos_Adv(hijos, nullptr);
    for (int i = 0; i < hijos.Count(); ++i)
        if (!vivos.count(hijos[i])) Vivos(hijos[i], vivos, profundidad + 1);
}

// The test's tree services over real elements: every element the engine gives is alive.
const TServiciosArbol& ServiciosMapas() {
    static const TServiciosArbol s = [] {
        TServiciosArbol t = ServiciosArbolPrueba();
        t.vivos = [](TSarvikApp&, TElementoGPS* raiz, std::unordered_set<const TElementoGPS*>& v) {
            Vivos(raiz, v, 0);
        };
        t.existe = [](TSarvikApp&, TElementoGPS*) { return true; };
        return t;
    }();
    return s;
}

class DataTreeMaps : public Trees {
protected:
    void SetUp() override {
        Trees::SetUp();
        SetServiciosArbol(&ServiciosMapas());
        ASSERT_TRUE(test_support::LoadDatumTable());
        TCarpetasConocidas::Set_this_Path_de_AppData(carpeta.MakeFolder("data").c_str());
        mapas = carpeta.MakeFolder("Maps");
        std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf", mapas + "/monaco.mpvf");
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        visor.SetDatos(datos.get());
        indice = dynamic_cast<TIndiceMapas*>(&datos->Indice());
        ASSERT_NE(indice, nullptr);
        indice->carpetas_explicitas = mapas.c_str();
        indice->Carga(nullptr, true);
        ASSERT_EQ(indice->NumMapas(), 1);
    }
    void TearDown() override {
        Trees::TearDown();
        datos.reset();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // The rows: name, and "[x]" or "[ ]" for a check box.
    static std::vector<std::string> Casillas(TPageArbolDeDatos* p) {
        std::vector<std::string> r;
        for (int i = 0; i < p->List()->items.Count(); ++i) {
            TTreeItem* t = p->Row(i);
            if (!t->visible) continue;
            r.push_back(std::string(t->label.c_str()) + (t->showCheckBox ? (t->checked ? " [x]" : " [ ]") : ""));
        }
        return r;
    }

    test_support::TempFolder carpeta;
    std::string mapas;
    TVisor_OrvandalDuvari visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
    TIndiceMapas* indice = nullptr;
};

TEST_F(DataTreeMaps, AnIndexedMapNotOpenShowsAnEmptyBoxAndTickingItOpensIt) {
    TElementoGPS* set = &datos->Mapas();
    TPageArbolDeDatos* p = Arbol(0, false, false, nullptr, set);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Casillas(p), (std::vector<std::string>{"monaco [ ]"}));

    Elige(p, p->Row(0)->elemento);
    Envia(p, "listBoxElementCheckedUnchecked");
    // The data set tells every page its data changed.
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(Casillas(p), (std::vector<std::string>{"monaco [x]"})) << "the map is in use, the entry gone";
    ASSERT_EQ(p->List()->items.Count(), 1);
    EXPECT_EQ(dynamic_cast<TChartIndex*>(p->Row(0)->elemento), nullptr) << "the row is the open map's";

    // Unticking it closes the map: the index's entry comes back.
    Elige(p, p->Row(0)->elemento);
    Envia(p, "listBoxElementCheckedUnchecked");
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(Casillas(p), (std::vector<std::string>{"monaco [ ]"}));
}

} // namespace
