// The projection list: built-ins and their order, projection files in an archive with ids in name
// order and their warnings, look-ups by name and alias, and the factories and extended points that
// consult the registered list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "datum_table.h"
#include "geodesy/projection_list.h"
#include "geodesy/transverse_mercator.h"
#include "test_support/temp_folder.h"

namespace {
struct TAviso {
    int codigo;
    std::string texto;
};
std::vector<TAviso> g_avisos;
double g_reloj = 1e9;

void Recoge(void*, int codigo, const char* texto, int) {
    g_avisos.push_back({codigo, texto});
}
// Each warning a minute after the last, past the repeat filter.
double Reloj() {
    return g_reloj += 60;
}

class ProjectionList : public testing::Test {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        g_avisos.clear();
        anterior = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(Recoge, nullptr);
        Warning_Orvandal_SetClock(Reloj);
        // A program folder without projection files, so that Carga finds only the built-ins.
        TCarpetasConocidas::Set_this_Path_Exe((folder.Path("programa") + "/program").c_str());
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(anterior, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
    int Avisos(int codigo) const {
        int n = 0;
        for (const auto& a : g_avisos)
            if (a.codigo == codigo) ++n;
        return n;
    }
    TFuncWarningOrvandal anterior = nullptr;
    test_support::TempFolder folder;
};
} // namespace

TEST_F(ProjectionList, BuiltInsAloneAreSortedFromPositionSix) {
    std::string vacia = folder.MakeFolder("sin_proyecciones");
    TCarpetasConocidas::Set_this_Path_Exe((vacia + "/program").c_str());
    TListaProyecciones l;
    ASSERT_TRUE(l.Carga());
    ASSERT_EQ(l.Numero(), TListaProyecciones::kNumeroIncorporadas);
    EXPECT_EQ(Avisos(58001), 1);
    ASSERT_FALSE(g_avisos.empty());
    EXPECT_EQ(g_avisos[0].texto.find("Error: file projections.zip not found") != std::string::npos, true);
    const int primeros[] = {
        kProyDefault, kProyUTM, kProyLatLon, kProyMercator, kProyMercatorEliptica, kProyTransversalMercator};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l.GetId(i), primeros[i]) << i;
    for (int i = 7; i < l.Numero(); ++i)
        EXPECT_LE(std::strcmp(l.Get(i - 1)->Nombre(), l.Get(i)->Nombre()), 0) << i;
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 25, 26, 27, 29, 30, 31, 32})
        EXPECT_GE(l.Indice_Id(id), 0) << id;
    EXPECT_EQ(l.Busca_Id(13), nullptr);
    EXPECT_FALSE(l.Pregunta_Entrada(l.Indice_Id(kProyDefault)));
    EXPECT_TRUE(l.Pregunta_Entrada(l.Indice_Id(kProySuiza)));
}

TEST_F(ProjectionList, ArchiveFilesGetIdsInNameOrderAndBadOnesWarn) {
    TListaProyecciones l;
    std::string zip = std::string(ORVAN_TEST_DATA) + "/projections/list_files.zip";
    ASSERT_TRUE(l.Lee_Ficheros(zip.c_str())); // only files, no base projections yet
    EXPECT_EQ(Avisos(58002), 1);              // OrvanTMProy_a.dat: wrong version
    EXPECT_EQ(Avisos(58003), 3);              // every OrvanProy file: the list has no bases
    ASSERT_EQ(l.Numero(), 1);
    EXPECT_EQ(l.GetId(0), 100);
    EXPECT_STREQ(l.Get(0)->Nombre(), "Test TM");

    g_avisos.clear();
    TListaProyecciones c;
    ASSERT_TRUE(c.Carga());
    // Built-ins first, then a fresh read of the archive from the absolute path.
    int antes = c.Numero();
    ASSERT_TRUE(c.Lee_Ficheros(zip.c_str()));
    ASSERT_EQ(c.Numero(), antes + 2);
    const TProyeccionVirtual* tm = c.Busca_Id(100);
    const TProyeccionVirtual* st = c.Busca_Id(101);
    ASSERT_NE(tm, nullptr);
    ASSERT_NE(st, nullptr);
    EXPECT_STREQ(tm->Nombre(), "Test TM");
    EXPECT_EQ(st->tipo, 101);
    EXPECT_STREQ(st->Nombre(), "Test Stereo");
    EXPECT_STREQ(st->fichero.c_str(), "OrvanProy_c.dat");
    EXPECT_TRUE(st->Definida());
    bool mascara = false, base = false;
    for (const auto& a : g_avisos) {
        if (a.codigo == 58003 && a.texto.find("OrvanProy_d.dat : parameter mask error") != std::string::npos)
            mascara = true;
        if (a.codigo == 58003 && a.texto.find("Base projection not found: Nowhere") != std::string::npos) base = true;
    }
    EXPECT_TRUE(mascara);
    EXPECT_TRUE(base);
    EXPECT_EQ(Avisos(58002), 1);
}

TEST_F(ProjectionList, MissingFolderFindsNothing) {
    TListaProyecciones l;
    EXPECT_FALSE(l.Lee_Ficheros(folder.Path("no_such_folder").c_str()));
    EXPECT_EQ(l.Numero(), 0);
}

TEST_F(ProjectionList, NamesDisplayNamesAndAliasesIgnoreCase) {
    std::string vacia = folder.Path("sin_proyecciones2");
    TCarpetasConocidas::Set_this_Path_Exe((vacia + "/program").c_str());
    TListaProyecciones l;
    l.Carga();
    struct {
        const char* nombre;
        int id;
    } casos[] = {
        {"lambert 93", kProyLambert93},
        {"LAMBERT CONFORMAL CONIC", kProyLambert2SP}, // display name of the 2SP
        {"albers conical equal area", kProyAlbers},   // alias
        {"Mercator (spherical)", kProyMercator},      // display name
        {"swiss grid", kProySuiza},
        {"Oblique Stereographic", kProyObliqueStereographic},
    };
    for (const auto& c : casos) {
        const TProyeccionVirtual* p = l.Busca_Nombre(DString(c.nombre));
        ASSERT_NE(p, nullptr) << c.nombre;
        EXPECT_EQ(p->tipo, c.id) << c.nombre;
    }
    EXPECT_EQ(l.Busca_Nombre(DString("Albers Conical")), nullptr);
}

TEST_F(ProjectionList, FactoriesAndExtendedPointsUseTheRegisteredList) {
    TCarpetasConocidas::Set_this_Path_Exe((folder.Path("sin_proyecciones3") + "/program").c_str());
    TListaProyecciones l;
    l.Carga();
    std::string zip = std::string(ORVAN_TEST_DATA) + "/projections/list_files.zip";
    l.Lee_Ficheros(zip.c_str());

    TProyeccion h;
    ASSERT_TRUE(h.Crea_Por_Id(101));
    EXPECT_EQ(h.GetTipo(), 101);
    EXPECT_FALSE(h.Crea_Por_Id(13));
    EXPECT_TRUE(h.Es_Vacia());
    ASSERT_TRUE(h.Crea_Por_Id(17));
    EXPECT_EQ(h.GetTipo(), kProyLatLon);
    ASSERT_TRUE(h.Crea_Por_Id(kProyAlbers));

    struct {
        const char* nombre;
        int tipo;
        int zona;
        bool norte;
    } nombres[] = {
        {"NUTM31", kProyUTM, 31, true},
        {"SUTM", kProyUTM, 0, false},
        {"(UTM) zone as in the map", kProyUTM, 0, true},
        {"LM2FRANC", kProyLambertII, -1, true},
        {"albers conical equal area", kProyAlbers, -1, true},
        {"(SUI) Swiss", kProySuiza, -1, true},
        {"Polyconic (American)", kProyPolyconic, -1, true},
    };
    for (const auto& c : nombres) {
        ASSERT_TRUE(h.Crea_Por_Nombre(DString(c.nombre))) << c.nombre;
        EXPECT_EQ(h.GetTipo(), c.tipo) << c.nombre;
        if (c.zona >= 0) {
            char z[2];
            h.GetZona(z);
            EXPECT_EQ(z[0], c.zona) << c.nombre;
            auto* utm = dynamic_cast<TProyeccionUTM*>(h.Get());
            ASSERT_NE(utm, nullptr);
            EXPECT_EQ(utm->norte != 0, c.norte) << c.nombre;
        }
    }
    EXPECT_FALSE(h.Crea_Por_Nombre(DString("No such projection")));

    // A point held in file projection 101 (the test stereographic) converts through the list.
    TPuntoCoordE e;
    e.kind = 101;
    e.x = 500000;
    e.y = 500000;
    TPuntoReal r;
    ASSERT_TRUE(e.A_PuntoReal(r, 0));
    EXPECT_NEAR(r.x, 25, 1e-6);
    EXPECT_NEAR(r.y, 46, 1e-6);
}

TEST_F(ProjectionList, ShippedGridsLoadAndAgreeWithPROJ) {
    TListaProyecciones l;
    std::string zip = std::string(ORVAN_DATA_DIR) + "/projections.zip";
    ASSERT_TRUE(l.Lee_Ficheros(zip.c_str()));
    EXPECT_EQ(Avisos(58002), 0);
    EXPECT_EQ(l.Numero(), 6);    // the transverse Mercator files need no base
    EXPECT_EQ(Avisos(58003), 4); // an empty list has no bases for the definitions
    // The bases of the definitions come from a loaded list.
    g_avisos.clear();
    TCarpetasConocidas::Set_this_Path_Exe((folder.Path("sin_proyecciones4") + "/program").c_str());
    TListaProyecciones c;
    c.Carga();
    int antes = c.Numero();
    ASSERT_TRUE(c.Lee_Ficheros(zip.c_str()));
    EXPECT_EQ(Avisos(58002) + Avisos(58003), 0);
    EXPECT_EQ(c.Numero() - antes, l.Numero() + 4);
    // Points by PROJ 9.1.1 cct on the grids' own parameters (WGS 84 ellipsoid for the test):
    //   echo "5.0 52.0 0 0" | cct -d 4 +proj=sterea +lat_0=52.156160555556 +lon_0=5.387638888889
    //        +k=0.9999079 +x_0=155000 +y_0=463000 +ellps=WGS84          -> 128380.2207 445696.8218
    //   echo "4.5 50.5 0 0" | cct -d 4 +proj=lcc +lat_1=49.833333333333 +lat_2=51.166666666667
    //        +lat_0=50.797815 +lon_0=4.359215833333 +x_0=649328 +y_0=665262 +ellps=WGS84
    //                                                                   -> 659315.8778 632144.1578
    struct {
        const char* nombre;
        double lon, lat, e, n;
    } casos[] = {
        {"RD New", 5.0, 52.0, 128380.2207, 445696.8218},
        {"Belgian Lambert 2008", 4.5, 50.5, 659315.8778, 632144.1578},
    };
    for (const auto& k : casos) {
        const TProyeccionVirtual* p = c.Busca_Nombre(DString(k.nombre));
        ASSERT_NE(p, nullptr) << k.nombre;
        EXPECT_GE(p->tipo, kProyPrimeraDeFichero);
        auto q = p->Clona();
        TPuntoReal g;
        g.x = k.lon;
        g.y = k.lat;
        vector3D v;
        ASSERT_TRUE(q->Proyecta_Real(g, v, 0)) << k.nombre;
        EXPECT_NEAR(v.x, k.e, 0.01) << k.nombre;
        EXPECT_NEAR(v.y, k.n, 0.01) << k.nombre;
    }
}

TEST_F(ProjectionList, PlainFolderIsReadWhenTheArchiveIsMissing) {
    std::string programa = folder.Path("programa_con_carpeta");
    test_support::Spit(programa + "/projections/OrvanProy_z.dat",
                       "VERSION=1\r\nPROJECTION=lambert 1sp\r\nNAME=Folder Lambert\r\nLAT_ORIGIN=18\r\n"
                       "LON_ORIGIN=-77\r\nSCALE_FACTOR=1\r\nFE=250000\r\nFN=150000\r\n");
    test_support::Spit(programa + "/projections/OrvanProy_a.dat", "no assignment here\r\n");
    TCarpetasConocidas::Set_this_Path_Exe((programa + "/program").c_str());
    TListaProyecciones l;
    ASSERT_TRUE(l.Carga());
    EXPECT_EQ(Avisos(58001), 1);
    EXPECT_EQ(Avisos(58003), 1); // OrvanProy_a.dat
    ASSERT_EQ(l.Numero(), TListaProyecciones::kNumeroIncorporadas + 1);
    const TProyeccionVirtual* p = l.Busca_Id(100);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Nombre(), "Folder Lambert");
    EXPECT_TRUE(l.Pregunta_Entrada(l.Indice_Id(100)));
    // A holder made from it keeps the file's id, and converts with its parameters.
    TProyeccion h;
    ASSERT_TRUE(h.Crea_Por_Id(100));
    EXPECT_EQ(h.GetTipo(), 100);
    TPuntoCoord punto;
    punto.De_Doubles(-77, 18);
    double xy[2];
    ASSERT_TRUE(h.Proyecta_Punto(punto, xy, 0));
    EXPECT_NEAR(xy[0], 250000, 0.05); // points are stored to about a centimetre
    EXPECT_NEAR(xy[1], 150000, 0.05);
}
