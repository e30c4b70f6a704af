// The table of supported file types: the types and filter a request of a file kind gets, the combined
// entry and its length limit, finding a type by extension, the remembered folders and the engine's
// file request through the chooser hook.
#include "model/dataset/file_types_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program_language.h"
#include "model/interfaces/shell_services.h"
#include "settings/config.h"

namespace {

struct TPeticion {
    int modo = 0;
    DString filtro, extension, carpeta, carpetas, nombre;
    TVecDatosSubtipo tabla;
    int seleccionado = -1;
    bool ok = false;
    TPeticion(int m, bool guardar, const char* actual = "") : modo(m) {
        ok = Datos_Tipo_Fichero(m, filtro, extension, carpeta, carpetas, nombre, guardar, TStringNomFitx(actual), tabla,
                                seleccionado);
    }
    std::vector<int> Tipos() const {
        std::vector<int> t;
        for (int i = 0; i < tabla.Count(); ++i)
            t.push_back(tabla[i]->tipo);
        return t;
    }
};

TEST(FileTypes, TrackRequestsOfferTheirTypesInOrder) {
    TPeticion guardar(0, true, "/a/b.igc");
    EXPECT_EQ(guardar.Tipos(), (std::vector<int>{0, 1, 10, 14})); // TRK, IGC, GPX, TCX; no combined entry
    EXPECT_STREQ(guardar.extension.c_str(), "igc");
    TPeticion abrir(0, false);
    EXPECT_EQ(abrir.Tipos(), (std::vector<int>{-1, 0, 1, 13, 10, 14, 12, 3, 5, 6, 7, 11, 8}));
    EXPECT_STREQ(abrir.extension.c_str(), "trk");
    // Every entry is stamped with the kind; the pairs of the filter follow the table.
    for (int i = 0; i < abrir.tabla.Count(); ++i)
        EXPECT_EQ(abrir.tabla[i]->modo, 0);
    const std::string f = abrir.filtro.c_str();
    EXPECT_NE(f.find("|*.trk|"), std::string::npos);
    EXPECT_NE(f.find("|*.tcx;*.crs|"), std::string::npos);
    EXPECT_NE(f.find("Google Earth Track Files (*.kmz, *.kml)|*.kmz;*.kml"), std::string::npos);
}

TEST(FileTypes, TheCombinedEntryComesFirstAndAtMostFortyCharacters) {
    // 40 characters stay: "T (*.aaaa,*.bbbb,*.cccc,*.dddd,*.eeeeee)" is built from these extensions.
    const struct {
        const char* titulo;
        bool reemplazado;
    } kCasos[] = {{"T", false}, {"TT", true}};
    for (const auto& c : kCasos) {
        TVecDatosSubtipo tabla;
        DString filtro("old|*.x");
        for (const char* ext : {"aaaa", "bbbb", "cccc", "dddd", "eeeeee"}) {
            auto* e = new TDatosSubtipo();
            DString d(ext);
            e->extensiones.Inserta(&d);
            tabla.Inserta(e);
        }
        Anyade_Combinado(tabla, c.titulo, filtro, "/data");
        const std::string f = filtro.c_str();
        const std::string patrones = "|*.aaaa;*.bbbb;*.cccc;*.dddd;*.eeeeee|old|*.x";
        ASSERT_GT(f.size(), patrones.size());
        EXPECT_EQ(f.substr(f.size() - patrones.size()), patrones) << f;
        const std::string descripcion = f.substr(0, f.size() - patrones.size());
        if (c.reemplazado) {
            const char* e299 = IdiomaGPS().gps.Texto(299);
            EXPECT_EQ(descripcion, e299 && e299[0] ? std::string(e299) : std::string("E299"));
        } else {
            EXPECT_EQ(descripcion, "T (*.aaaa,*.bbbb,*.cccc,*.dddd,*.eeeeee)");
            EXPECT_EQ(descripcion.size(), 40u);
        }
        EXPECT_EQ(tabla[0]->tipo, kTipoCombinado);
        EXPECT_STREQ(tabla[0]->carpeta.c_str(), "/data");
    }
    // A single entry gets no combined entry: kind 12 opens with the pair of type 502 alone.
    TPeticion p(12, false);
    EXPECT_EQ(p.Tipos(), (std::vector<int>{502}));
    EXPECT_STREQ(p.filtro.c_str(), "Orvandal DEM (*.qdem)|*.qdem");
}

TEST(FileTypes, UnknownTypesAndKindsAddNothing) {
    TVecDatosSubtipo tabla;
    DString filtro("a|*.a");
    Anyade_Subtipo(tabla, 1001, filtro);
    EXPECT_EQ(tabla.Count(), 0);
    EXPECT_STREQ(filtro.c_str(), "a|*.a");
    for (int modo : {7, 59, 60, -1}) {
        TPeticion p(modo, false);
        EXPECT_FALSE(p.ok) << modo;
        EXPECT_EQ(p.tabla.Count(), 0);
    }
}

TEST(FileTypes, TypesAreFoundByExtensionIgnoringCase) {
    TPeticion p(5, false);
    EXPECT_EQ(p.Tipos(), (std::vector<int>{800, 801, 802, 803}));
    EXPECT_EQ(Tipo_Extension(p.tabla, TStringNomFitx("/x/ROUTE.RTE"), 5), 800);
    EXPECT_EQ(Indice_Extension(p.tabla, TStringNomFitx("/x/ROUTE"), 5), -1);
    EXPECT_EQ(Indice_Extension(p.tabla, TStringNomFitx("/x/ROUTE.RTE"), 4), -1); // stamped with kind 5
    EXPECT_EQ(Indice_Extension(p.tabla, TStringNomFitx("/x/ROUTE.RTE"), -1), 0);
    EXPECT_EQ(Indice_Tipo(p.tabla, 803), 3);
    EXPECT_EQ(Indice_Tipo(p.tabla, 10), -1);
}

TEST(FileTypes, ARememberedFolderWinsUntilShutdown) {
    const std::string datos = DString(Config().ListEntryText(false)).c_str();
    TPeticion antes(4, false);
    EXPECT_EQ(std::string(antes.carpeta.c_str()), datos);
    SetUltimaCarpeta(4, "/picked/here");
    TPeticion despues(4, false);
    EXPECT_STREQ(despues.carpeta.c_str(), "/picked/here");
    BorraUltimasCarpetas();
    TPeticion fin(4, false);
    EXPECT_EQ(std::string(fin.carpeta.c_str()), datos);
}

struct TSelector {
    std::string elegido;
    int tipo_elegido = -1; // -1: the preselected one
    int modo = -1, tipo = -1;
    std::string nombre, carpeta;
    static int Elige(void* c, TOpenFileNameOrvan& p) {
        auto* s = static_cast<TSelector*>(c);
        s->modo = p.modo;
        s->tipo = p.tipo;
        s->nombre = p.nombre.c_str();
        s->carpeta = p.carpeta.c_str();
        if (s->elegido.empty()) return 0;
        p.nombre = s->elegido.c_str();
        if (s->tipo_elegido >= 0) p.tipo = s->tipo_elegido;
        p.aceptado = true;
        return 1;
    }
};

TEST(FileTypes, TheFileRequestShowsTheChooserAndRemembersTheFolder) {
    TSelector s;
    SetElegirFichero(&TSelector::Elige, &s);
    TStringNomFitx nombre("/old/walk.gpx");
    int32_t subtipo = 0;
    // Cancelled: nothing changes.
    EXPECT_FALSE(PideNombreFichero(0, nombre, 2, "Save", -1, subtipo));
    EXPECT_STREQ(nombre.c_str(), "/old/walk.gpx");
    EXPECT_EQ(s.tipo, 3); // the GPX entry of a kind-0 save, counted from 1
    EXPECT_EQ(s.nombre, "walk");
    s.elegido = "/new/place/walk2";
    EXPECT_TRUE(PideNombreFichero(0, nombre, 2, "Save", -1, subtipo));
    EXPECT_STREQ(nombre.c_str(), "/new/place/walk2.gpx");
    EXPECT_EQ(subtipo, 10);
    EXPECT_STREQ(UltimaCarpeta(0).c_str(), "/new/place");
    BorraUltimasCarpetas();
    SetElegirFichero(nullptr, nullptr);
    EXPECT_FALSE(PideNombreFichero(0, nombre, 0, "Open", -1, subtipo));
}

// The request the chooser is shown: a save proposes the name without its extension with that extension's
// type preselected; an open preselects nothing by extension; the preselected type and the start folder are
// the same entry of the table, in the numbering the answer is read with.
TEST(FileTypes, ARequestPreselectsOneTypeCountedFromOne) {
    TOpenFileNameOrvan guardar;
    ASSERT_TRUE(Prepara_OpenFileName(guardar, 0, "track.gpx", 3, "Save"));
    ASSERT_GT(guardar.tipo, 0);
    ASSERT_TRUE(guardar.tipos.Existe(guardar.tipo - 1));
    EXPECT_EQ(guardar.tipos[guardar.tipo - 1]->tipo, 10); // GPX
    EXPECT_STREQ(guardar.nombre.c_str(), "track");
    EXPECT_STREQ(guardar.extension.c_str(), "gpx");

    TOpenFileNameOrvan abrir;
    ASSERT_TRUE(Prepara_OpenFileName(abrir, 0, "track.gpx", 0, "Open"));
    EXPECT_EQ(abrir.tipo, 0);
    EXPECT_STREQ(abrir.nombre.c_str(), "track.gpx");

    TOpenFileNameOrvan por_id;
    ASSERT_TRUE(Prepara_OpenFileName(por_id, 0, "", 0, "Open", 10));
    ASSERT_GT(por_id.tipo, 0);
    EXPECT_EQ(por_id.tipos[por_id.tipo - 1]->tipo, 10);
    // Each type's folder, in table order.
    int barras = 0;
    for (const char* c = por_id.carpetas_tipo.c_str(); *c; ++c)
        barras += *c == '|';
    EXPECT_EQ(barras, por_id.tipos.Count());
}

// Saving a waypoint, route or track file under a new name proposes its own format, GPX for a GPX file; a
// file without extension gets no preselection, so the page shows the kind's first type.
TEST(FileTypes, SaveAsPreselectsTheFilesOwnFormat) {
    const struct {
        int tipo_fichero;
        const char* nombre;
        int32_t esperado; // the type code preselected, -1 none
    } casos[] = {
        {4, "/data/pois.gpx", 705}, {4, "/data/Waypoints1.wpt", 700},
        {4, "/data/pois.GPX", 705}, {5, "/data/way.gpx", 803},
        {5, "/data/way.rte", 800},  {0, "/data/walk.gpx", 10},
        {0, "/data/walk.trk", 0},   {4, "/data/pois", -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TOpenFileNameOrvan p;
        ASSERT_TRUE(Prepara_OpenFileName(p, c.tipo_fichero, c.nombre, 3, "Save"));
        if (c.esperado < 0) {
            EXPECT_EQ(p.tipo, 0);
            continue;
        }
        ASSERT_GT(p.tipo, 0);
        ASSERT_TRUE(p.tipos.Existe(p.tipo - 1));
        EXPECT_EQ(p.tipos[p.tipo - 1]->tipo, c.esperado);
    }
}

TEST(FileTypes, TheChosenPositionOfKind41IsRemembered) {
    TSelector s;
    s.elegido = "/data/a.gpx";
    s.tipo_elegido = 2;
    SetElegirFichero(&TSelector::Elige, &s);
    TConfig& c = Config();
    const int antes = c.Last_Open_Format;
    TStringNomFitx nombre("");
    int32_t subtipo = 0;
    TOpenFileNameOrvan prueba;
    if (!Prepara_OpenFileName(prueba, kModoUltimoFormato, "", 0, "Open") || prueba.tipos.Count() < 2) {
        SetElegirFichero(nullptr, nullptr);
        GTEST_SKIP() << "kind 41 offers fewer than two types";
    }
    EXPECT_TRUE(PideNombreFichero(kModoUltimoFormato, nombre, 0, "Open", -1, subtipo));
    EXPECT_EQ(int(c.Last_Open_Format), 2);
    EXPECT_EQ(subtipo, prueba.tipos[1]->tipo);
    c.Last_Open_Format = antes;
    SetElegirFichero(nullptr, nullptr);
    BorraUltimasCarpetas();
}

// A file request nobody can answer (no chooser registered, in either of the two ways a request is made)
// tells the user instead of acting as if the user had cancelled.
TEST(FileTypes, AFileRequestWithoutAChooserTellsTheUser) {
    class TMensajes : public TServiciosFachada {
    public:
        TMensajes() { SetServiciosFachada(this); }
        ~TMensajes() override { SetServiciosFachada(nullptr); }
        int MensajeUsuario(const char* texto, const char* titulo, uint32_t botones) override {
            mensajes.push_back(std::string(titulo ? titulo : "") + "|" + (texto ? texto : "") + "|" +
                               std::to_string(botones));
            return RESPUESTA_OK;
        }
        std::vector<std::string> mensajes;
    } servicios;
    const std::string esperado = std::string("Open|") + kErrorSinSelectorFicheros + "|" + std::to_string(MENSAJE_ERROR);

    SetElegirFichero(nullptr, nullptr);
    TStringNomFitx nombre("/old/walk.gpx");
    int32_t subtipo = 0;
    EXPECT_FALSE(PideNombreFichero(0, nombre, 0, "Open", -1, subtipo));
    EXPECT_STREQ(nombre.c_str(), "/old/walk.gpx");
    EXPECT_EQ(servicios.mensajes, std::vector<std::string>{esperado});

    servicios.mensajes.clear();
    int sub = 0;
    EXPECT_FALSE(ServiciosFachada().PideNombreFichero(0, nombre, 0, "Open", sub));
    EXPECT_EQ(servicios.mensajes, std::vector<std::string>{esperado});
}

} // namespace
