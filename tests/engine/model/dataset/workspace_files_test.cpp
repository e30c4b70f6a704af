// Workspace files: the text form written and read back, old and newer versions, empty names, the XML form
// with its left-out attributes checked by xmllint against a committed file, map order, lying view corners,
// UTM corners against GeographicLib, and damaged files.
#include "model/dataset/workspace_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "test_support/fixture_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/gpsbabel_output.h"

namespace {

namespace fs = std::filesystem;
using test_support::Slurp;
using test_support::Spit;

class Workspace : public test_support::TempFolderTest {
protected:
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        Carga_Tabla_Datums();
    }
    static void Anyade(VectorP<TFitxPerfil>& lista, const std::string& nombre, bool visible = true, int transp = -1) {
        auto* e = new TFitxPerfil;
        e->nom = nombre.c_str();
        e->visible = visible;
        e->transparencia = transp;
        lista.Inserta(e);
    }
    TStringNomFitx F(const std::string& nombre) const { return TStringNomFitx(P(nombre).c_str()); }
    static std::string Nombre(const VectorP<TFitxPerfil>& lista, int i) { return lista[i]->nom.c_str(); }
    // A file that exists, so that saving keeps its entry.
    std::string Real(const std::string& nombre) {
        Spit(P(nombre), "x");
        return P(nombre);
    }
};

TEST_F(Workspace, TextFormRoundTripsEveryList) {
    TEspacioTrabajo w;
    Anyade(w.tracks, Real("a.trk"));
    Anyade(w.relieves, Real("dem.hdr"));
    Anyade(w.rutas, Real("r.rte"));
    Anyade(w.mapas, Real("m1.rmap"));
    Anyade(w.mapas, "http://tiles.example/{z}/{x}/{y}.png");
    Anyade(w.balizas, Real("w.wpt"));
    Anyade(w.fotos, dir + "/photos");
    Anyade(w.espacios, dir + "/other.cjt");
    w.logbook.nom = (dir + "/log.txt").c_str();
    TPuntoCoord p1, p2;
    p1.De_Doubles(-3.70, 40.40);
    p2.De_Doubles(-3.60, 40.50);
    w.rect_vista = TRectCoord(p1, p2);
    w.modo3D = 2;
    w.angulo_x = 12.5f;
    w.angulo_z = -30.25f;
    w.ojo.De_Doubles(-3.65, 40.45);
    w.ojo.altitude = 1500.0f;
    w.centro.De_Doubles(-3.66, 40.46);
    w.centro.altitude = 700.0f;
    DString error;
    ASSERT_TRUE(w.Guarda(F("w.prf"), error)) << error.c_str();

    const std::string texto = Slurp(P("w.prf"));
    EXPECT_EQ(texto.rfind("VOID\r\n1\r\na.trk\r\n1\r\ndem.hdr\r\n10\r\n", 0), 0u) << texto;

    TEspacioTrabajo r;
    ASSERT_TRUE(r.Lee(F("w.prf"), error)) << error.c_str();
    ASSERT_EQ(r.tracks.Count(), 1);
    EXPECT_EQ(Nombre(r.tracks, 0), P("a.trk")); // written relative, read back against the file's folder
    ASSERT_EQ(r.relieves.Count(), 1);
    ASSERT_EQ(r.rutas.Count(), 1);
    EXPECT_EQ(Nombre(r.rutas, 0), P("r.rte"));
    ASSERT_EQ(r.mapas.Count(), 2);
    EXPECT_EQ(Nombre(r.mapas, 1), "http://tiles.example/{z}/{x}/{y}.png");
    ASSERT_EQ(r.balizas.Count(), 1);
    ASSERT_EQ(r.fotos.Count(), 1);
    ASSERT_EQ(r.espacios.Count(), 1);
    EXPECT_EQ(std::string(r.logbook.nom.c_str()), dir + "/log.txt");
    EXPECT_TRUE(r.vista_definida);
    EXPECT_EQ(r.modo3D, 2);
    EXPECT_FLOAT_EQ(r.angulo_x, 12.5f);
    EXPECT_FLOAT_EQ(r.angulo_z, -30.25f);
    // UTM to the metre: about 1e-5 degrees.
    EXPECT_NEAR(r.ojo.Longitud(), -3.65, 2e-5);
    EXPECT_NEAR(r.ojo.Latitud(), 40.45, 2e-5);
    EXPECT_FLOAT_EQ(r.ojo.altitude, 1500.0f);
    EXPECT_NEAR(r.centro.Latitud(), 40.46, 2e-5);
    TPuntoCoord q1 = r.rect_vista.esquina1.A_PuntoCoord();
    EXPECT_NEAR(q1.Longitud(), -3.70, 2e-5);
    EXPECT_NEAR(q1.Latitud(), 40.40, 2e-5);
}

// Without a view the corners' zones are empty: they must not shift the lines that follow.
TEST_F(Workspace, TextFormWithoutViewKeepsTheLinesAfterIt) {
    TEspacioTrabajo w;
    Anyade(w.rutas, Real("r.rte"));
    Anyade(w.mapas, Real("m.rmap"));
    DString error;
    ASSERT_TRUE(w.Guarda(F("w.prf"), error)) << error.c_str();
    TEspacioTrabajo r;
    ASSERT_TRUE(r.Lee(F("w.prf"), error)) << error.c_str();
    EXPECT_FALSE(r.vista_definida);
    ASSERT_EQ(r.rutas.Count(), 1);
    ASSERT_EQ(r.mapas.Count(), 1);
    EXPECT_EQ(Nombre(r.mapas, 0), P("m.rmap"));
}

struct CasoTexto {
    const char* nombre;
    const char* texto;
    bool ok;
    int mapas, tracks, relieves, rutas;
};

class WorkspaceText : public Workspace, public ::testing::WithParamInterface<CasoTexto> {};

TEST_P(WorkspaceText, ReadsWhatTheVersionHolds) {
    const CasoTexto& c = GetParam();
    Spit(P("w.prf"), c.texto);
    TEspacioTrabajo r;
    DString error;
    EXPECT_EQ(r.Lee(F("w.prf"), error), c.ok) << error.c_str();
    EXPECT_EQ(r.mapas.Count(), c.mapas);
    EXPECT_EQ(r.tracks.Count(), c.tracks);
    EXPECT_EQ(r.relieves.Count(), c.relieves);
    EXPECT_EQ(r.rutas.Count(), c.rutas);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceText,
    ::testing::Values(
        // An old file ends after the elevation files; its first line names a map.
        CasoTexto{"OldWithoutVersion", "old.rmap\r\n2\r\nt1.trk\r\nt2.trk\r\n1\r\nd.hdr\r\n", true, 1, 2, 1, 0},
        // Comments and blank lines are skipped.
        CasoTexto{"Comments", "VOID ; no map\r\n\r\n1\r\n   \r\nt.trk\r\n0\r\n", true, 0, 1, 0, 0},
        // A version above 10 is refused; what came before it stays.
        CasoTexto{"Version11", "VOID\r\n1\r\nt.trk\r\n0\r\n11\r\n", false, 0, 1, 0, 0},
        // Version 2 has routes but no map list; version 3 adds the maps, dropping empty names.
        CasoTexto{"Version2", "VOID\r\n0\r\n0\r\n2\r\n0\r\n0\r\nVOID\r\n0\r\n0\r\nVOID\r\n1\r\nr.rte\r\n", true, 0, 0,
                  0, 1},
        CasoTexto{"Version3EmptyMap",
                  "VOID\r\n0\r\n0\r\n3\r\n0\r\n0\r\nVOID\r\n0\r\n0\r\nVOID\r\n0\r\n2\r\nVOID\r\nm.rmap\r\n", true, 1, 0,
                  0, 0},
        // A lying count reads only the lines that are there.
        CasoTexto{"HugeCount", "VOID\r\n2000000000\r\na.trk\r\nb.trk\r\n", true, 0, 2, 0, 0},
        CasoTexto{"Empty", "", true, 0, 0, 0, 0},
        // A count or a version that is not a number, or a line with control characters: not a workspace.
        CasoTexto{"CountIsNotANumber", "old.rmap\r\nlots\r\nt.trk\r\n", false, 1, 0, 0, 0},
        CasoTexto{"VersionIsNotANumber", "VOID\r\n0\r\n0\r\nten\r\n", false, 0, 0, 0, 0},
        CasoTexto{"ControlCharacters", "\x01\x02map\x7f\r\n", false, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A file of random bytes under a workspace's name is reported as damaged, never read as an empty workspace.
TEST_F(Workspace, RandomBytesAreReportedDamaged) {
    std::mt19937 azar(171);
    for (int vez = 0; vez < 20; ++vez) {
        std::string bytes(4096, 0);
        for (char& c : bytes)
            c = static_cast<char>(azar());
        if (bytes[0] == '<') bytes[0] = 'x'; // the XML form has its own reader and errors
        for (const char* nombre : {"w.prf", "w.cjt"}) {
            Spit(P(nombre), bytes);
            TEspacioTrabajo r;
            DString error;
            EXPECT_FALSE(r.Lee(F(nombre), error)) << vez << " " << nombre;
            EXPECT_EQ(std::string(error.c_str()), "The workspace file is damaged: " + P(nombre)) << vez;
        }
    }
}

TEST_F(Workspace, NewerVersionGivesItsLanguageText) {
    Spit(P("w.prf"), "VOID\r\n0\r\n0\r\n11\r\n");
    TEspacioTrabajo r;
    DString error;
    ASSERT_FALSE(r.Lee(F("w.prf"), error));
    EXPECT_GT(error.strlen(), 0);
    const char* e49 = Texto_Idioma_Seccion("DezorOZI", 49);
    if (e49 && *e49) {
        EXPECT_STREQ(error.c_str(), e49);
    }
}

TEST_F(Workspace, EmptyMapNameIsWrittenVoidAndVanishes) {
    TEspacioTrabajo w;
    Anyade(w.mapas, "http://a.example/x");
    Anyade(w.mapas, "http://b.example/y");
    w.mapas[0]->nom = "";
    // An empty name is dropped on saving as a missing file; written directly it must still read back as none.
    w.mapas[0]->nom = "ecwp://server/img.ecw";
    DString error;
    ASSERT_TRUE(w.Guarda(F("w.prf"), error));
    std::string texto = Slurp(P("w.prf"));
    const std::string lista = "2\r\necwp://server/img.ecw\r\nhttp://b.example/y\r\n";
    ASSERT_NE(texto.find(lista), std::string::npos) << texto;
    texto.replace(texto.find(lista), lista.size(), "2\r\nVOID\r\nhttp://b.example/y\r\n");
    Spit(P("v.prf"), texto);
    TEspacioTrabajo r;
    ASSERT_TRUE(r.Lee(F("v.prf"), error)) << error.c_str();
    ASSERT_EQ(r.mapas.Count(), 1);
    EXPECT_EQ(Nombre(r.mapas, 0), "http://b.example/y");
}

TEST_F(Workspace, SavingDropsMissingFilesButKeepsAddresses) {
    TEspacioTrabajo w;
    Anyade(w.mapas, P("gone.rmap"));
    Anyade(w.mapas, "http://server/tiles");
    Anyade(w.mapas, "ecwp://server/img.ecw");
    Anyade(w.mapas, Real("here.rmap"));
    Anyade(w.tracks, P("gone.trk"));
    DString error;
    ASSERT_TRUE(w.Guarda(F("w.xcjt"), error)) << error.c_str();
    EXPECT_EQ(w.mapas.Count(), 3);
    EXPECT_EQ(w.tracks.Count(), 0);
}

TEST_F(Workspace, UnknownExtensionIsRefused) {
    TEspacioTrabajo w;
    DString error;
    EXPECT_FALSE(w.Guarda(F("w.txt"), error));
    EXPECT_EQ(std::string(error.c_str()), "Unknown file format: " + P("w.txt"));
    EXPECT_FALSE(w.Lee(F("w.txt"), error));
    EXPECT_FALSE(w.Lee(F("missing.cjt"), error));
    EXPECT_GT(error.strlen(), 0);
}

// The XML form of a known workspace against the committed file, compared in canonical form by xmllint.
TEST_F(Workspace, XmlFormMatchesTheCommittedFile) {
    std::string salida;
    if (!test_support::RunCommand("xmllint --version 2>&1", salida)) GTEST_SKIP() << "xmllint is not installed";
    TEspacioTrabajo w;
    Anyade(w.mapas, "http://server/a", false, 60);
    Anyade(w.mapas, "http://server/b");
    Anyade(w.fotos, "/data/photos", true, 20);
    Anyade(w.espacios, "/data/start.cjt");
    w.logbook.nom = "/data/logbook.txt";
    TPuntoCoord p1, p2;
    p1.De_Doubles(100.0, 41.0);
    p2.De_Doubles(100.5, 41.5);
    w.rect_vista = TRectCoord(p1, p2);
    DString error;
    ASSERT_TRUE(w.Guarda(F("w.cjt"), error)) << error.c_str();
    EXPECT_EQ(Slurp(P("w.cjt")).find("<XCJT"), Slurp(P("w.cjt")).find('<', 5)) << "a CJT is written as XML";

    ASSERT_TRUE(test_support::RunCommand("xmllint --noout '" + P("w.cjt") + "' 2>&1", salida)) << salida;
    std::string nuestro, esperado;
    auto canonico = [](const std::string& f, std::string& out) {
        return test_support::RunCommand("xmllint --noblanks '" + f + "' | xmllint --c14n -", out);
    };
    ASSERT_TRUE(canonico(P("w.cjt"), nuestro));
    ASSERT_TRUE(canonico(std::string(ORVAN_TEST_DATA) + "/workspaces/expected.xcjt", esperado));
    EXPECT_EQ(nuestro, esperado);

    // Read back: the maps come in reverse order of the element, with their visibility and transparency.
    TEspacioTrabajo r;
    ASSERT_TRUE(r.Lee(F("w.cjt"), error)) << error.c_str();
    ASSERT_EQ(r.mapas.Count(), 2);
    EXPECT_EQ(Nombre(r.mapas, 0), "http://server/b");
    EXPECT_TRUE(r.mapas[0]->visible);
    EXPECT_EQ(r.mapas[0]->transparencia, -1);
    EXPECT_EQ(Nombre(r.mapas, 1), "http://server/a");
    EXPECT_FALSE(r.mapas[1]->visible);
    EXPECT_EQ(r.mapas[1]->transparencia, 60);
    EXPECT_EQ(r.fotos[0]->transparencia, 20);
    EXPECT_TRUE(r.vista_definida);
    EXPECT_NEAR(r.rect_vista.esquina2.A_PuntoCoord().Latitud(), 41.5, 1e-6);
}

TEST_F(Workspace, CjtStartingWithXmlAfterByteOrderMarkReadsAsXml) {
    Spit(P("w.cjt"), "\xEF\xBB\xBF<XCJT version=\"10\"><trks><file name=\"/t/a.trk\"/><file name=\"\"/></trks>"
                     "<maps><file name=\"http://m/1\"/><file name=\"http://m/2\"/><file name=\"http://m/3\"/></maps>"
                     "</XCJT>");
    TEspacioTrabajo r;
    DString error;
    ASSERT_TRUE(r.Lee(F("w.cjt"), error)) << error.c_str();
    ASSERT_EQ(r.tracks.Count(), 1);
    ASSERT_EQ(r.mapas.Count(), 3);
    EXPECT_EQ(Nombre(r.mapas, 0), "http://m/3");
    EXPECT_EQ(Nombre(r.mapas, 2), "http://m/1");
}

// Byte 0xFF has no place in a UTF-8 document: a name read with it keeps its character ("\xC3\xBF") through
// a save and a read instead of turning into the writer's stand-in; a name without it is kept byte for byte.
TEST_F(Workspace, NamesWithByte0xFFKeepTheirNameThroughASave) {
    const struct {
        const char* fichero;
        std::string texto;
    } casos[] = {
        {"w.xcjt", "<XCJT version=\"10\"><maps><file name=\"http://s/a\xFF\xFF\"/>"
                   "<file name=\"http://s/\xC3\xA9\xE9\"/></maps>"
                   "<logbook><file name=\"http://s/l\xFF\"/></logbook></XCJT>"},
        {"w.cjt", "\xEF\xBB\xBF<XCJT version=\"10\"><maps><file name=\"http://s/a\xFF\xFF\"/>"
                  "<file name=\"http://s/\xC3\xA9\xE9\"/></maps>"
                  "<logbook><file name=\"http://s/l\xFF\"/></logbook></XCJT>"},
    };
    for (const auto& c : casos) {
        Spit(P(c.fichero), c.texto);
        TEspacioTrabajo w;
        DString error;
        ASSERT_TRUE(w.Lee(F(c.fichero), error)) << c.fichero << error.c_str();
        ASSERT_EQ(w.mapas.Count(), 2) << c.fichero;
        EXPECT_EQ(Nombre(w.mapas, 1), "http://s/a\xC3\xBF\xC3\xBF") << c.fichero;
        EXPECT_EQ(Nombre(w.mapas, 0), "http://s/\xC3\xA9\xE9") << c.fichero;
        ASSERT_TRUE(w.Guarda(F("again.xcjt"), error)) << error.c_str();
        TEspacioTrabajo r;
        ASSERT_TRUE(r.Lee(F("again.xcjt"), error)) << error.c_str();
        ASSERT_EQ(r.mapas.Count(), 2) << c.fichero;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Nombre(r.mapas, i), Nombre(w.mapas, 1 - i)) << c.fichero << " " << i;
        EXPECT_STREQ(r.logbook.nom.c_str(), "http://s/l\xC3\xBF") << c.fichero;
    }
}

TEST_F(Workspace, CornerWithOnlyXIsNotTaken) {
    Spit(P("w.xcjt"), "<XCJT version=\"10\"><view mode3D=\"0\"><rect><p1 x=\"2\"/><p2 x=\"3\" y=\"42\"/></rect>"
                      "</view></XCJT>");
    TEspacioTrabajo r;
    DString error;
    ASSERT_TRUE(r.Lee(F("w.xcjt"), error)) << error.c_str();
    EXPECT_FALSE(r.vista_definida);
    Spit(P("v.xcjt"), "<XCJT version=\"10\"><view><rect><p1 x=\"2\" y=\"41\"/><p2 x=\"3\" y=\"42\"/></rect>"
                      "</view></XCJT>");
    TEspacioTrabajo v;
    ASSERT_TRUE(v.Lee(F("v.xcjt"), error)) << error.c_str();
    EXPECT_TRUE(v.vista_definida);
}

TEST_F(Workspace, BrokenXmlFailsWithText) {
    Spit(P("w.xcjt"), "<XCJT version=\"10\"><maps><file name=\"a\"></maps>");
    TEspacioTrabajo r;
    DString error;
    EXPECT_FALSE(r.Lee(F("w.xcjt"), error));
    EXPECT_GT(error.strlen(), 0);
}

// The view corners of the text form are UTM as GeographicLib gives them (to the metre), and read back to the
// same point.
TEST_F(Workspace, UtmCornersAgreeWithGeographicLib) {
    for (const test_support::TableLine& l : test_support::ReadTable("workspaces/utm_corners.txt")) {
        SCOPED_TRACE(l.text);
        TPuntoCoord p;
        p.De_Doubles(l.Number(1), l.Number(0));
        TEspacioTrabajo w;
        w.rect_vista = TRectCoord(p, p);
        DString error;
        ASSERT_TRUE(w.Guarda(F("w.prf"), error)) << error.c_str();
        const std::string texto = Slurp(P("w.prf"));
        // Lines 4 to 7: version, easting, northing, zone.
        size_t at = texto.find("\r\n10\r\n");
        ASSERT_NE(at, std::string::npos);
        at += 6;
        auto linea = [&texto, &at]() {
            const size_t fin = texto.find("\r\n", at);
            std::string s = texto.substr(at, fin - at);
            at = fin + 2;
            return s;
        };
        const double este = std::stod(linea()), norte = std::stod(linea());
        EXPECT_NEAR(este, l.Number(3), 1.0);
        EXPECT_NEAR(norte, l.Number(4), 1.0);
        EXPECT_EQ(linea(), l.fields[2]);

        TEspacioTrabajo r;
        ASSERT_TRUE(r.Lee(F("w.prf"), error)) << error.c_str();
        ASSERT_TRUE(r.vista_definida);
        TPuntoCoord q = r.rect_vista.esquina1.A_PuntoCoord();
        EXPECT_NEAR(q.Latitud(), l.Number(0), 2e-5);
        EXPECT_NEAR(q.Longitud(), l.Number(1), 2e-5);
    }
}

} // namespace

// A home copied elsewhere: its workspace names the files inside it relative to the workspace, so the copy
// opens its own; a workspace of an older program names them by the old home's absolute paths, and those are
// read in the copy (with a log line) and saved relative again.
TEST_F(Workspace, AWorkspaceInACopiedHomeNamesTheCopysFiles) {
    const std::string viejo = folder.MakeFolder("old");
    const std::string nuevo = folder.Path("new");
    fs::create_directories(viejo + "/SarvikData/Data");
    const std::string gpx = viejo + "/SarvikData/Data/walk.gpx";
    Spit(gpx, "x");
    struct Caso {
        const char* nombre;
        const char* casaAlGuardar; // the home when the workspace was written: old, or a third one
    };
    for (const Caso& c : {Caso{"relative", "old"}, Caso{"absolute", "elsewhere"}}) {
        SCOPED_TRACE(c.nombre);
        std::error_code ec;
        fs::remove_all(nuevo, ec);
        // Written where the home was (the workspace lies in the home's root, as default.cjt does), or, as an
        // older program wrote, with absolute paths (a workspace outside the home).
        const std::string donde = std::string(c.casaAlGuardar) == "old" ? viejo : folder.MakeFolder("elsewhere");
        TCarpetasConocidas::Set_this_Path_de_AppData(donde.c_str());
        {
            TEspacioTrabajo w;
            Anyade(w.tracks, gpx);
            DString error;
            ASSERT_TRUE(w.Guarda(TStringNomFitx((donde + "/default.cjt").c_str()), error)) << error.c_str();
        }
        EXPECT_EQ(Slurp(donde + "/default.cjt").find(viejo) == std::string::npos, donde == viejo)
            << Slurp(donde + "/default.cjt");
        fs::copy(viejo, nuevo, fs::copy_options::recursive);
        fs::copy_file(donde + "/default.cjt", nuevo + "/default.cjt", fs::copy_options::overwrite_existing);

        TCarpetasConocidas::Set_this_Path_de_AppData(nuevo.c_str());
        test_support::CapturedProgramLog log(P(std::string("log-") + c.nombre), true);
        TEspacioTrabajo r;
        DString error;
        ASSERT_TRUE(r.Lee(TStringNomFitx((nuevo + "/default.cjt").c_str()), error)) << error.c_str();
        ASSERT_EQ(r.tracks.Count(), 1);
        EXPECT_EQ(Nombre(r.tracks, 0), nuevo + "/SarvikData/Data/walk.gpx");
        EXPECT_EQ(log.Text().find("named in another home") != std::string::npos, donde != viejo) << log.Text();
        ASSERT_TRUE(r.Guarda(TStringNomFitx((nuevo + "/default.cjt").c_str()), error)) << error.c_str();
        EXPECT_EQ(Slurp(nuevo + "/default.cjt").find(viejo), std::string::npos) << Slurp(nuevo + "/default.cjt");
    }
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}
