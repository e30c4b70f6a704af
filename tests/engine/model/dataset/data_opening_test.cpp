// The data set's side of files: exchange files opened as one element or as an element set, the track
// log, the autosave, renaming, maps opened with their usage report and index record, and the waypoint
// lists that WaypointListOfElement leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "platform/file_system.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"

namespace {

using test_support::Slurp;
using test_support::Spit;

// It ends in a slash because Copia appends the bare sample name to it.
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/exchange/";

// Runs the data set without a window: the two repaint hooks do nothing, and the rectangle hook
// returns a running count that a test can compare with the number of updates it expects.
class TDatosPrueba : public TDatos_Orvandal {
public:
    explicit TDatosPrueba(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return ++rects; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
    int rects = 0;
};

// Answers every question with a set button and counts them.
struct TPreguntas {
    // 7 stands for "no" and 6 for "yes", so a question that a test did not prepare for is declined
    // and nothing gets replaced.
    int respuesta = 7;
    int llamadas = 0;
    // Static because the data set takes a plain function with a context pointer. That pointer has
    // to be the address of a TPreguntas, since the cast does not check it.
    static int Responde(void* c, const char*, const char*, uint32_t, int, TCallbackOrvan*) {
        auto* p = static_cast<TPreguntas*>(c);
        ++p->llamadas;
        return p->respuesta;
    }
};

class DataOpening : public test_support::TempFolderTest {
protected:
    // The constructor body runs after all members are built, so the address of preguntas is that
    // of a live object even though it is declared after datos.
    DataOpening() { datos.SetCallbackMessageBox(&TPreguntas::Responde, &preguntas); }
    // Tracks read from exchange files are recalculated, which converts through the datum table.
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    // Tests work on a copy in the temporary folder, so opening, saving or renaming it leaves the
    // shared sample as it was.
    TStringNomFitx Copia(const char* muestra, const char* nombre) {
        Spit(P(nombre), Slurp(kDatos + muestra));
        return TStringNomFitx(P(nombre).c_str());
    }
    // A GPX file of one track of three points.
    TStringNomFitx Track(const char* nombre) {
        // The file holds exactly the text of kUnTrack, which lets the autosave test compare the
        // file with that constant to see whether it was rewritten.
        Spit(P(nombre), kUnTrack);
        return TStringNomFitx(P(nombre).c_str());
    }
    // The track is called "Inner", unlike any file name used here, so a test can tell whether an
    // element was named after its file or after its contents. Only the first of the three points
    // carries a time.
    static constexpr const char* kUnTrack =
        R"(<gpx><trk><name>Inner</name><trkseg><trkpt lat="1" lon="2"><time>2012-05-01T10:00:00Z</time></trkpt>)"
        R"(<trkpt lat="1.1" lon="2"/><trkpt lat="1.2" lon="2"/></trkseg></trk></gpx>)";
    // Has to stay above datos, which receives its address: members are built in the order they are
    // declared.
    TElementoRaiz raiz;
    TDatosPrueba datos{&raiz};
    TPreguntas preguntas;
};

// Two loose waypoints and a track of two points: contents of two kinds, which one plain element
// could not hold, so the opening has to build a set.
const char* kUnTrackDosBalizas = R"(<gpx version="1.1">
<wpt lat="1" lon="2"><name>A</name></wpt><wpt lat="1.5" lon="2.5"><name>B</name></wpt>
<trk><name>T</name><trkseg><trkpt lat="1" lon="2"/><trkpt lat="1.1" lon="2.1"/></trkseg></trk></gpx>)";

TEST_F(DataOpening, AGpxWithOneTrackOpensAsThatTrackNamedAfterTheFile) {
    DString error;
    TElementoGPS* e = datos.Abre_Fichero_XML(Track("one.gpx"), error);
    ASSERT_NE(e, nullptr) << error.c_str();
    EXPECT_EQ(e->Tipo_Obj(), OBJ_TRACK);
    // The full path wins over the "Inner" written inside the file.
    EXPECT_EQ(std::string(e->Nombre().c_str()), P("one.gpx"));
    EXPECT_FALSE(e->Modificado());
    EXPECT_EQ(datos.TrackOfElement(e), e);
    // One opening updates the data rectangle once, however many points were read.
    EXPECT_EQ(datos.rects, 1);
}

TEST_F(DataOpening, ATrackAndTwoWaypointsOpenAsOneElementSet) {
    Spit(P("set.gpx"), kUnTrackDosBalizas);
    DString error;
    TElementoGPS* e = datos.Abre_Fichero_XML(TStringNomFitx(P("set.gpx").c_str()), error);
    ASSERT_NE(e, nullptr) << error.c_str();
    auto* conjunto = dynamic_cast<TConjuntoElemsGPS*>(e);
    ASSERT_NE(conjunto, nullptr);
    EXPECT_EQ(std::string(conjunto->Nombre().c_str()), P("set.gpx"));
    ASSERT_EQ(conjunto->Hijos().Count(), 2); // the waypoint list (two points) and the track
    auto* lista = dynamic_cast<TBalizas*>(conjunto->Hijos()[0]);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 2);
    TElementoGPS* track = conjunto->Hijos()[1];
    EXPECT_EQ(datos.TrackOfElement(track), track);
    // Waypoint B sits in a list that is itself inside a set, and it must still be found there; the
    // answer is the waypoint itself and not its list.
    EXPECT_EQ(datos.WaypointListOfElement(lista->At(1)), lista->At(1));
    EXPECT_EQ(datos.Conjuntos().Hijos().Count(), 1);
}

TEST_F(DataOpening, AnUnreadableFileOpensNothing) {
    // The text stops with two elements still open, so the reader fails after it has already met a
    // track. The checks below make sure that nothing half read stays among the tracks or the sets.
    Spit(P("bad.gpx"), "<gpx><trk>");
    DString error;
    EXPECT_EQ(datos.Abre_Fichero_XML(TStringNomFitx(P("bad.gpx").c_str()), error), nullptr);
    EXPECT_GT(error.strlen(), 0);
    EXPECT_EQ(datos.Tracks().Count(), 0);
    EXPECT_EQ(datos.Conjuntos().Hijos().Count(), 0);
}

TEST_F(DataOpening, TheTrackLogIsFoundAgainAndNeverListedForSaving) {
    bool anyadido = false;
    const TStringNomFitx log(P("log.gpx").c_str());
    // No log.gpx exists yet, so the first call makes the track and sets anyadido. The second call
    // with the same name has to return the same object and turn anyadido back to false, without a
    // second entry in the track list.
    TElementoGPS* t = datos.GetTrackLog(log, anyadido);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(anyadido);
    EXPECT_EQ(datos.GetTrackLog(log, anyadido), t);
    EXPECT_FALSE(anyadido);
    EXPECT_EQ(datos.Tracks().Count(), 1);
    // The log is marked as changed in both ways, through the notification and by the flag itself,
    // so the empty list below cannot be explained by a track that had nothing to save.
    t->TeModifique(static_cast<TeModifiqueParam>(0));
    t->PonFlag(TElementoGPS::kFlagModificado, true);
    TVectorElementosGPS v(4, 4, false);
    datos.GetElemParaGuardar(v);
    EXPECT_EQ(v.Count(), 0);

    // An existing file is read into the log.
    const TStringNomFitx viejo = Copia("24173415.gpx", "old.gpx");
    auto* leido = dynamic_cast<TTrack*>(datos.GetTrackLog(viejo, anyadido));
    ASSERT_NE(leido, nullptr);
    EXPECT_EQ(leido->NumPuntos(), 689);
}

TEST_F(DataOpening, TheAutosaveTakesOnlyElementsMarkedForIt) {
    DString error;
    auto* a = dynamic_cast<TTrack*>(datos.Abre_Fichero_XML(Track("a.gpx"), error));
    ASSERT_NE(a, nullptr);
    // Without the mark nothing is saved.
    a->PonFlag(TElementoGPS::kFlagModificado, true);
    EXPECT_FALSE(datos.Guarda_Elementos_autoguardar());
    // Comparing the whole text shows that the file was left alone, which the false result alone
    // would not prove.
    EXPECT_EQ(Slurp(P("a.gpx")), kUnTrack);
    // With it the track is written and unmodified afterwards.
    a->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
    EXPECT_TRUE(datos.Guarda_Elementos_autoguardar());
    EXPECT_FALSE(a->Modificado());
    EXPECT_NE(Slurp(P("a.gpx")), kUnTrack);
    // A different text only shows that something was written. Reading the file into a separate
    // track shows that the three points survived the saving.
    TTrack otra;
    ASSERT_TRUE(otra.LeeEx(TStringNomFitx(P("a.gpx").c_str()), error, nullptr, false, ""));
    EXPECT_EQ(otra.NumPuntos(), 3);
}

TEST_F(DataOpening, RenamingKeepsTheExtensionAndAsksBeforeReplacing) {
    DString error;
    TElementoGPS* t = datos.Abre_Fichero_XML(Track("a.gpx"), error);
    ASSERT_NE(t, nullptr);
    // The new name has neither folder nor extension; both are taken from the old file, so "b"
    // becomes b.gpx beside a.gpx.
    ASSERT_TRUE(datos.Renombra_Fichero(t, "b"));
    EXPECT_EQ(std::string(t->Nombre().c_str()), P("b.gpx"));
    EXPECT_TRUE(test_support::Exists(P("b.gpx")));
    EXPECT_FALSE(test_support::Exists(P("a.gpx")));

    // This text could not come from writing a track, so the contents of c.gpx tell whether it was
    // replaced.
    Spit(P("c.gpx"), "precious");
    preguntas.respuesta = 7; // no
    EXPECT_FALSE(datos.Renombra_Fichero(t, "c.gpx"));
    // The count covers the whole test so far: the earlier move to b.gpx, which replaced nothing,
    // asked no question.
    EXPECT_EQ(preguntas.llamadas, 1);
    EXPECT_EQ(Slurp(P("c.gpx")), "precious");
    // A declined question must leave the element and the disk in step: the old name is kept and
    // the old file is still there.
    EXPECT_EQ(std::string(t->Nombre().c_str()), P("b.gpx"));
    EXPECT_TRUE(test_support::Exists(P("b.gpx")));

    preguntas.respuesta = 6; // yes
    EXPECT_TRUE(datos.Renombra_Fichero(t, "c.gpx"));
    EXPECT_NE(Slurp(P("c.gpx")), "precious");
    EXPECT_FALSE(test_support::Exists(P("b.gpx")));

    // No file called d exists, so the refusal comes from the read-only flag and not from a name
    // already taken.
    t->PonFlag(TElementoGPS::kFlagSoloLectura, true);
    EXPECT_FALSE(datos.Renombra_Fichero(t, "d"));
}

TEST_F(DataOpening, LostFilesAreDroppedUnlessTheyHoldUnsavedChanges) {
    DString error;
    TElementoGPS* a = datos.Abre_Fichero_XML(Track("a.gpx"), error);
    TElementoGPS* b = datos.Abre_Fichero_XML(Track("b.gpx"), error);
    ASSERT_TRUE(a && b);
    b->PonFlag(TElementoGPS::kFlagModificado, true);
    // Both files vanish behind the data set's back, and the two tracks now differ only in the
    // modified flag. After the clean-up only b may be used, because a has left the track list.
    orvan_platform::RemoveFile(P("a.gpx").c_str());
    orvan_platform::RemoveFile(P("b.gpx").c_str());
    datos.Quita_Ficheros_Perdidos();
    ASSERT_EQ(datos.Tracks().Count(), 1);
    EXPECT_EQ(datos.Tracks()[0], b);
}

TEST_F(DataOpening, WaypointListsOfFileKindThreeAreNotWorkingLists) {
    // The two lists differ in name and in the second constructor argument, 0 against 3, and that
    // argument decides the outcome: both are accepted by the data set, but only the waypoint of
    // the first is found.
    auto* normal = new TBalizas(nullptr, 0);
    auto* otra = new TBalizas(nullptr, 3);
    normal->SetNombre(TStringNomFitx("a.wpt"));
    otra->SetNombre(TStringNomFitx("b.wpt"));
    auto* b1 = new TBaliza();
    auto* b2 = new TBaliza();
    normal->Inserta(b1, -1, false);
    otra->Inserta(b2, -1, false);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(normal, error));
    ASSERT_TRUE(datos.Anyade_Objeto(otra, error));
    EXPECT_EQ(datos.WaypointListOfElement(b1), b1);
    EXPECT_EQ(datos.WaypointListOfElement(b2), nullptr);
}

// ---- Maps ----

class TMapaPrueba : public TElementoGPS {
public:
    explicit TMapaPrueba(TElementoGPS* padre) : TElementoGPS(OBJ_MAPA, padre) {}
    // Reading is decided by the name alone: any path containing "good" succeeds and gives the map
    // its name, so good2.rmap opens while moved.rmap and lost.rmap fail with the error text.
    bool LeeEx(const TStringNomFitx& f, DString& error, TMonitorProc*, bool, const char*) override {
        if (std::string(f.c_str()).find("good") == std::string::npos) {
            error = "cannot read map";
            return false;
        }
        SetNombre(f);
        return true;
    }
};

class TMapasPrueba : public TCjtoChartsBase {
public:
    explicit TMapasPrueba(TElementoGPS* padre) : TCjtoChartsBase(padre) {}
    // The set owns the maps accepted by Anyade_Mapa and deletes them here, so a test must not
    // delete a map it got from an opening.
    ~TMapasPrueba() override {
        for (TElementoGPS* m : mapas)
            delete m;
    }
    bool Anyade_Mapa(TElementoGPS* m, DString&) override {
        mapas.push_back(m);
        return true;
    }
    // Only the exact text "moved.rmap" is known, and f is rewritten in place to a name that
    // TMapaPrueba can read. For other names f stays as it was.
    bool BuscaFicheroMapa(TStringNomFitx& f) const override {
        if (std::string(f.c_str()) != "moved.rmap") return false;
        f = TStringNomFitx("good.rmap");
        return true;
    }
    void Indexa_Mapa(TElementoGPS* m, int) override { indexados.push_back(m); }
    // A fixed number, so the expected report can spell out its MapId.
    int64_t IdMapa(const TElementoGPS*) const override { return 42; }
    int NumMapas() const override { return int(mapas.size()); }
    TElementoGPS* Mapa(int i) const override { return mapas.at(size_t(i)); }
    std::vector<TElementoGPS*> mapas;
    std::vector<TElementoGPS*> indexados;
};

// Writes into a vector owned by the test, because the data set takes the reporter itself by
// unique_ptr.
struct TReportes : TReportadorUsoBase {
    explicit TReportes(std::vector<std::string>* r) : r(r) {}
    void Reporta(const char* evento, const char* datos) override { r->push_back(std::string(evento) + " " + datos); }
    std::vector<std::string>* r;
};

TEST(DataOpeningMaps, AMapIsReportedAndIndexedUnlessAskedNotTo) {
    // The creators are shared by the whole process, so the previous ones are kept here and put
    // back at the end for the tests that follow.
    const TCreadorVecino antes_set = CreadorVecino(TVecinoDatos::Mapas);
    const TCreadorElemento antes_mapa = CreadorElemento(OBJ_MAPA);
    RegistraCreadorVecino(TVecinoDatos::Mapas,
                          [](TElementoGPS* p, TDatos_Orvandal*) -> TElementoGPS* { return new TMapasPrueba(p); });
    RegistraCreadorElemento(OBJ_MAPA, [](TElementoGPS* p) -> TElementoGPS* { return new TMapaPrueba(p); });
    std::vector<std::string> reportes;
    {
        // The inner block destroys the data set and its maps before the creators are put back,
        // while reportes lives on outside it.
        TElementoRaiz raiz;
        TDatosPrueba datos(&raiz);
        datos.SetReportadorUso(std::make_unique<TReportes>(&reportes));
        // The cast is valid only because the test creator was registered before datos was built.
        auto& mapas = static_cast<TMapasPrueba&>(datos.Mapas());
        DString error;
        TElementoGPS* m = datos.Abrir_Archivo_Chart(TStringNomFitx("/maps/good \"x\".rmap"), error, 0, "");
        ASSERT_NE(m, nullptr) << error.c_str();
        EXPECT_EQ(mapas.indexados.size(), 1u);
        ASSERT_EQ(reportes.size(), 1u);
        // The report carries the file name without its folder, and the quotes in the name are
        // escaped so that the text stays valid JSON.
        EXPECT_EQ(reportes[0], "MapOpened {\"Map\":\"good \\\"x\\\".rmap\",\"MapId\":42}");

        EXPECT_NE(datos.Abrir_Archivo_Chart(TStringNomFitx("good2.rmap"), error, 0, "/noindex"), nullptr);
        EXPECT_EQ(mapas.indexados.size(), 1u);
        EXPECT_EQ(mapas.mapas.size(), 2u);

        // The index's name for a file that moved is read instead; a map nobody finds keeps the first text.
        EXPECT_NE(datos.Abrir_Archivo_Chart(TStringNomFitx("moved.rmap"), error, 0, ""), nullptr);
        // The first failed read of moved.rmap may have left the same text behind, so the error is
        // emptied to show that the lost map sets it.
        error.Vacia();
        EXPECT_EQ(datos.Abrir_Archivo_Chart(TStringNomFitx("lost.rmap"), error, 0, ""), nullptr);
        EXPECT_STREQ(error.c_str(), "cannot read map");
        EXPECT_EQ(mapas.mapas.size(), 3u);
        // Three openings succeeded, so there are three reports: "/noindex" kept good2.rmap out of
        // the index but not out of the reports, and the lost map gave none.
        EXPECT_EQ(reportes.size(), 3u);
    }
    RegistraCreadorVecino(TVecinoDatos::Mapas, antes_set);
    RegistraCreadorElemento(OBJ_MAPA, antes_mapa);
}

} // namespace
