// The names of the fields each kind of element shows in its property page: the waypoints, the track and the
// route of real files, the Monaco map, a field alarm and every group of the options pages, opened as the
// program opens them and walked with their sub-groups, in English and in Spanish. No name may be the
// catalogue's error name ("Error (n)") or a missing language text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/threads.h"
#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "model/elements/field_alarms.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/forms/options_model.h"
#include "model/interfaces/system_numbers.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "viewer/device_viewer.h"

namespace {

// How far the walk goes down the element tree, and how many children of one element it visits.
constexpr int kProfundidad = 4;
constexpr int kHijosPorElemento = 6;

class FieldNames : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        ASSERT_TRUE(test_support::LoadDatumTable());
    }
    void SetUp() override {
        TThreadZVK__SetThisAsMainThread();
        visor.SetDatos(&datos);
        antes_ = TCarpetasConocidas::Ret_Path_Exe().c_str();
        // The options definitions are read from the program folder: the shipped data folder stands in for it.
        TCarpetasConocidas::Set_this_Path_Exe((std::string(test_support::BuildDataFolder()) + "/OrvanDuvari").c_str());
    }
    void TearDown() override {
        IdiomaGPS().Cambia_Idioma_Configurado(0);
        // The setter takes a program's path and keeps its folder: the folder read before is given a name.
        TCarpetasConocidas::Set_this_Path_Exe(antes_.empty() ? "" : (antes_ + "/OrvanDuvari").c_str());
    }

    static std::string Fuente(const char* nombre) { return std::string(test_support::SourceFolder()) + nombre; }

    // Every field an element lists in its property page, its groups' sub-fields too.
    static void RecogeCampos(const TCampos& campos, std::set<int>& salida) {
        for (int i = 0; i < campos.Count(); ++i) {
            const TDatosCampo& d = campos.Dato(i);
            salida.insert(int(d.campo));
            if (d.SubCampos()) RecogeCampos(*d.SubCampos(), salida);
        }
    }
    static void Recorre(TElementoGPS* e, int profundidad, std::set<int>& campos, std::set<int>& tipos) {
        if (!e || profundidad > kProfundidad) return;
        tipos.insert(int(e->Tipo_Obj()));
        TCampos propios;
        e->Obten_Campos_Props(propios);
        e->InflaSubCampos(propios);
        RecogeCampos(propios, campos);
        TVectorElementosGPS hijos(10, 10, false);
        e->ObtenHijos_Adv(hijos, nullptr);
        for (int i = 0; i < hijos.Count() && i < kHijosPorElemento; ++i)
            Recorre(hijos[i], profundidad + 1, campos, tipos);
    }

    // The names that are wrong, in the current language, with the field that has them.
    static std::vector<std::string> NombresMalos(const std::set<int>& campos) {
        std::vector<std::string> malos;
        for (int campo : campos) {
            if (campo < 0) continue;
            for (int forma = 0; forma < 3; ++forma) {
                DString t;
                Nombre_Campo(TEnumCampo(campo), t, forma);
                const std::string n = t.c_str();
                if (n.rfind("Error (", 0) == 0 || n.find("_???_") != std::string::npos)
                    malos.push_back(std::to_string(campo) + ": " + n);
            }
        }
        return malos;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
    std::string antes_;
};

TEST_F(FieldNames, EveryPropertyOfTheOpenedElementsHasAName) {
    std::set<int> campos, tipos;
    for (const char* fichero :
         {"/data/demo/monaco_drive.gpx", "/data/demo/monaco_pois.gpx", "/tests/data/exchange/route.gpx",
          "/tests/data/exchange/gdb-sample.gpx", "/data/maps/monaco.mpvf"}) {
        TElementoGPS* e = visor.Abre_Archivo(Fuente(fichero).c_str(), nullptr, "/nothread", 0, -1);
        ASSERT_NE(e, nullptr) << fichero;
        Recorre(e, 0, campos, tipos);
    }
    TListaAlarmas alarmas(nullptr);
    ASSERT_NE(alarmas.Alarma(TEnumCampo(21)), nullptr);
    Recorre(&alarmas, 0, campos, tipos);

    // The walk met each kind the property pages show, and each lists fields.
    std::string vistos;
    for (int t : tipos)
        vistos += std::to_string(t) + " ";
    for (int tipo : {OBJ_TRACK, OBJ_RUTA, OBJ_BALIZA, OBJ_MAPA, OBJ_ALARMA_CAMPO})
        EXPECT_TRUE(tipos.count(tipo)) << "no element of kind " << tipo << " among " << vistos;
    std::string lista;
    for (int x : campos)
        lista += std::to_string(x) + " ";
    EXPECT_GT(campos.size(), 25u) << lista;

    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        for (const std::string& malo : NombresMalos(campos))
            ADD_FAILURE() << "language " << idioma << ": " << malo;
    }
}

TEST_F(FieldNames, EveryOptionsGroupAndItsOptionsHaveNames) {
    DString error;
    TElementoGPS* raiz = visor.GetConfigManager(error, 1, "");
    ASSERT_NE(raiz, nullptr) << error.c_str();
    auto* opciones = dynamic_cast<TConfigManager*>(raiz);
    ASSERT_NE(opciones, nullptr);
    ASSERT_GT(opciones->NumPaginas(), 3) << "the shipped options file has its groups";

    // Every page of the tree, at any depth: the options model keeps its sub-pages as its own children.
    std::set<int> campos;
    std::vector<TConfigManager*> pendientes{opciones};
    int paginas = 0;
    while (!pendientes.empty()) {
        TConfigManager* p = pendientes.back();
        pendientes.pop_back();
        ++paginas;
        TCampos propios;
        p->Obten_Campos_Props(propios);
        p->InflaSubCampos(propios);
        RecogeCampos(propios, campos);
        for (int i = 0; i < p->NumPaginas(); ++i)
            pendientes.push_back(p->Pagina(i));
    }
    EXPECT_GT(paginas, 5);
    EXPECT_GT(campos.size(), 20u);

    for (int idioma : {0, 1}) {
        IdiomaGPS().Cambia_Idioma_Configurado(idioma);
        Retraduce_Campos_Registrados();
        for (const std::string& malo : NombresMalos(campos))
            ADD_FAILURE() << "language " << idioma << ": " << malo;
    }
    IdiomaGPS().Cambia_Idioma_Configurado(0);
    Retraduce_Campos_Registrados();
}

} // namespace
