// Folder listings: month groups, hidden empty folders and data folders, staleness after a generation change,
// summaries read on the job thread (also when the node goes before the completion), loading and unloading
// through a node, and folders with broken entries.
#include "model/dataset/folder_managers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "base/threads.h"
#include "base/threads_jobs.h"
#include "base/xml.h"
#include "model/commands/commands.h"
#include "model/elements/element_lifetime.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

using test_support::Spit;

// The texts of the children as the data tree gets them.
std::vector<std::string> Textos(TManagerFiles& nodo) {
    // Asking for the children is also what fills the listing, so the tests call this before they
    // reach for a child node.
    TVectorElementosGPS v;
    nodo.Obten_Hijos(v, true, nullptr);
    std::vector<std::string> t;
    for (int i = 0; i < v.Count(); ++i)
        t.push_back(static_cast<TManagerFiles*>(v[i])->texto.c_str());
    return t;
}

// A listing of one folder, headed by its main node.
std::unique_ptr<TManagerFilesMain> Listado(const std::string& carpeta, TElementoGPS* padre = nullptr) {
    auto m = std::make_unique<TManagerFilesMain>(padre, OBJ_TRACK);
    m->tipo_nodo = TManagerFiles::kCarpeta;
    m->SetNombre(carpeta.c_str());
    return m;
}

// The listings' clock in seconds, moved by hand so that ageing needs no waiting. It is not set
// back between tests, which therefore rely on differences and not on its value.
double g_ahora = 1000.0;
double Reloj() {
    return g_ahora;
}

// The summary the fake reader gives: field 112 answers the file's size in bytes.
class TResumenPrueba : public TResumenListado {
public:
    // The distance is really the file's size, so a test picks the answer through the contents:
    // "12345" gives 5.
    explicit TResumenPrueba(double d) : distancia(d) {}
    bool Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) override {
        if (campo != static_cast<TEnumCampo>(112)) return false;
        valor.SetDouble(distancia);
        return true;
    }
    double distancia;
};

// Atomic because the job thread adds to it while the test thread polls it.
std::atomic<int> g_lecturas{0};
std::thread::id g_hilo_lector;
TEventZVK* g_bloqueo = nullptr; // when set, the reader waits for it
// When set, it is signalled as the reader starts, so a test can know that a job is running and no
// longer just queued.
TEventZVK* g_empezado = nullptr;

// Stands in for the real track reader on the job thread. The file name picks the outcome: "throws"
// throws, "bad" fails with an error text, "hidden" gives a summary marked as not to be listed, and
// other names succeed.
bool LectorPrueba(const TStringNomFitx& fichero, TMonitorProc*, TResultadoResumen& out, DString& error) {
    g_hilo_lector = std::this_thread::get_id();
    if (g_empezado) g_empezado->SetEvent();
    // The wait is limited to ten seconds, so a test that fails before signalling doesn't block the
    // job thread for good.
    if (g_bloqueo) g_bloqueo->WaitForSingleObject(10000);
    // Counted before the outcome is chosen, so reads that throw or fail are included.
    ++g_lecturas;
    // The engine's containers report their faults by throwing the text.
    if (std::string(fichero.nom_fitx_ext()).find("throws") != std::string::npos) throw "Error in the reader";
    if (std::string(fichero.nom_fitx_ext()).find("bad") != std::string::npos) {
        error = "Unknown file format opening track: ";
        error << fichero.c_str();
        return false;
    }
    out.resumen = std::make_unique<TResumenPrueba>(static_cast<double>(std::filesystem::file_size(fichero.c_str())));
    out.primero.De_Doubles(2.0, 41.0);
    out.listable = std::string(fichero.nom_fitx_ext()).find("hidden") == std::string::npos;
    return true;
}

// Runs the deferred calls until the condition holds, for at most five seconds.
template <class F> bool Espera(F condicion) {
    return test_support::WaitUntil(
        [&] {
            // Completions of the jobs are deferred calls and run in here, on the waiting thread.
            // Without this call the condition would be polled while the nodes never received their
            // summaries.
            TBasePostExecute::BeatTimer();
            return condicion();
        },
        std::chrono::seconds(5));
}

// Gives each test an empty folder, the hand-moved clock and the fake reader, and puts the reader
// that was registered before back afterwards.
class FileListing : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        SetRelojListados(&Reloj);
        lector_previo = SetLectorResumenTrack(&LectorPrueba);
        g_lecturas = 0;
    }
    void TearDown() override {
        SetRelojListados(nullptr);
        SetLectorResumenTrack(lector_previo);
        TThreadColaPost::DeleteGlobals();
        // Runs the deferred calls that are still waiting, so none is carried over into the next
        // test.
        TBasePostExecute::BeatTimer();
    }
    void Fichero(const std::string& nombre, const std::string& datos = "x") { Spit(P(nombre), datos); }
    TLectorResumenTrack lector_previo = nullptr;
};

// Six files in May and five in June make eleven dated ones, one more than the ten that stay
// ungrouped. The year 1899 is outside the accepted range, so that file counts as undated and
// follows the groups.
TEST_F(FileListing, ElevenDatedFilesAreGroupedByMonthBeforeTheUndated) {
    for (int d = 1; d <= 6; ++d)
        Fichero("2012-05-0" + std::to_string(d) + " ride.trk");
    for (int d = 1; d <= 5; ++d)
        Fichero("2012-06-1" + std::to_string(d) + ".gpx", "<gpx><trk></trk></gpx>");
    Fichero("1899-01-01 old.trk");
    Fichero("walk.trk");
    Fichero("notes.rte"); // not a track file: left out
    auto m = Listado(dir);
    EXPECT_EQ(Textos(*m), (std::vector<std::string>{"2012-05", "2012-06", "1899-01-01 old.trk", "walk.trk"}));
    TManagerFiles* mayo = m->Hijo(0);
    ASSERT_EQ(mayo->tipo_nodo, TManagerFiles::kGrupoFecha);
    EXPECT_EQ(mayo->NumHijos(), 6);
    // The key joins year and month in one number, 2012 * 12 + 5 = 24149, so the same month of two
    // years gets different keys.
    EXPECT_EQ(mayo->clave_grupo, 2012 * 12 + 5);
    EXPECT_FALSE(mayo->PermisoBorrarArchivo()); // a date group cannot be deleted
    EXPECT_TRUE(mayo->Hijo(0)->PermisoBorrarArchivo());
    EXPECT_EQ(m->Hijo(1)->NumHijos(), 5);

    // Without the tree the groups give their files.
    TVectorElementosGPS plano;
    // The second argument false asks for a flat list: the groups are replaced by their 6 and 5
    // files, which with the two undated ones makes 13.
    m->Obten_Hijos(plano, false, nullptr);
    EXPECT_EQ(plano.Count(), 13);
}

// Exactly ten dated files of one month are still under the limit, so each stays a direct child.
TEST_F(FileListing, TenFilesAreNotGrouped) {
    for (int d = 0; d < 10; ++d)
        Fichero("2012-05-1" + std::to_string(d) + ".trk");
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 10u);
    for (int i = 0; i < m->NumHijos(); ++i)
        EXPECT_EQ(m->Hijo(i)->tipo_nodo, TManagerFiles::kFichero);
}

// The depth picks the part of the date: 0 the year, 1 the month, 2 the day. With the flag the
// month key includes the year. Years such as 1899 and 2101, names without a date and a bare "2012"
// that has no month give -1.
TEST_F(FileListing, DateKeys) {
    struct {
        const char* texto;
        int profundidad;
        bool anyo;
        int clave;
        const char* etiqueta;
    } casos[] = {
        {"2012-05-17 a.trk", 1, true, 2012 * 12 + 5, "2012-05"},
        {"2012-05-17 a.trk", 0, false, 2012, "2012"},
        {"2012-05-17 a.trk", 2, false, 17, "17"},
        {"1899-01-01.trk", 1, true, -1, ""},
        {"2101-01-01.trk", 1, true, -1, ""},
        {"walk.trk", 1, true, -1, ""},
        {"2012", 1, true, -1, ""},
    };
    for (const auto& c : casos) {
        DString etiqueta;
        EXPECT_EQ(TManagerFiles::Fecha_Nombre(DString(c.texto), c.profundidad, c.anyo, etiqueta), c.clave) << c.texto;
        // A name without a key has no label to compare.
        if (c.clave > 0) {
            EXPECT_STREQ(etiqueta.c_str(), c.etiqueta) << c.texto;
        }
    }
}

// "nested" holds nothing but another empty folder and is hidden too, whereas "deep" is shown
// because a track lies further down. The three configured data folders do contain tracks, so it is
// the settings that hide them.
TEST_F(FileListing, EmptyFoldersAndDataFoldersAreHidden) {
    folder.MakeFolder("empty");
    folder.MakeFolder("nested/inner");
    Fichero("full/a.trk");
    Fichero("deep/inner/b.trk");
    Fichero("cams/c.trk");
    Fichero("pois/d.trk");
    Fichero("backup/e.trk");
    TConfig& c = Config();
    // The configuration is shared by the whole program, so the old paths are kept and put back
    // before the comparison, whatever its result.
    DString viejos[3] = {c.SpeedCams.d_str(), c.POIs.d_str(), c.dir_vuelos_movingmap_backup.d_str()};
    c.SpeedCams = P("cams").c_str();
    c.POIs = P("pois").c_str();
    c.dir_vuelos_movingmap_backup = P("backup").c_str();
    auto m = Listado(dir);
    auto t = Textos(*m);
    c.SpeedCams = viejos[0];
    c.POIs = viejos[1];
    c.dir_vuelos_movingmap_backup = viejos[2];
    // Sorted because the order of the folders is not what this test is about.
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t, (std::vector<std::string>{"deep", "full"}));
}

// A generation change rebuilds a listing once it is a second old, also when it was first seen sooner.
TEST_F(FileListing, ChangedGenerationRebuildsAfterOneSecond) {
    Fichero("a.trk");
    auto m = Listado(dir);
    EXPECT_EQ(Textos(*m).size(), 1u);
    Fichero("b.trk");
    g_ahora += 100.0;
    EXPECT_EQ(Textos(*m).size(), 1u) << "unchanged generation: kept for a year";
    // Emptying the list forces a rebuild without a new generation, and b.trk turns up.
    m->Vacia_Lista();
    EXPECT_EQ(Textos(*m).size(), 2u);
    Fichero("c.trk");
    // From here the age decides: at 0.5 seconds the old two files are still given, and at 1.5 the
    // listing is rebuilt with three.
    IncrementaGeneracionListados();
    g_ahora += 0.5;
    EXPECT_EQ(Textos(*m).size(), 2u) << "changed generation, half a second old";
    g_ahora += 1.0;
    EXPECT_EQ(Textos(*m).size(), 3u) << "changed generation, a second and a half old";
    Fichero("d.trk");
    g_ahora += 10.0;
    EXPECT_EQ(Textos(*m).size(), 3u) << "the generation was taken with the rebuild";
    // A year of 365 days is 31536000 seconds; one second more makes the listing too old even
    // though the generation is unchanged.
    g_ahora += 31536001.0;
    EXPECT_EQ(Textos(*m).size(), 4u) << "after a year";
}

TEST_F(FileListing, RelistingKeepsTheNodesOfFilesStillThere) {
    // The day repeats for d = 10 and 11, so the number after it keeps the twelve names apart.
    // Twelve dated files exceed the limit of ten and fall into a single month group.
    for (int d = 0; d < 12; ++d)
        Fichero("2012-05-1" + std::to_string(d % 10) + "-" + std::to_string(d) + ".trk");
    auto m = Listado(dir);
    Textos(*m);
    TManagerFiles* antes = m->Hijo(0)->Hijo(0);
    antes->posicion.De_Doubles(1.0, 2.0);
    m->Vacia_Lista();
    m->listado = false;
    Textos(*m);
    ASSERT_EQ(m->NumHijos(), 1);
    EXPECT_EQ(m->Hijo(0)->NumHijos(), 12);
}

TEST_F(FileListing, SummaryIsReadOnTheJobThreadAndShownByTheNode) {
    Fichero("a.trk", "12345");
    Fichero("hidden.trk", "1");
    Fichero("bad.trk", "1");
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 3u);
    TManagerFiles* a = m->Hijo(0);
    ASSERT_EQ(a->estado_resumen, TManagerFiles::kResumenPendiente);
    TValCampo v;
    // The first request for a field that needs the summary starts the read and returns without
    // waiting for it; the answer is therefore not checked here, just the change of state.
    a->Retorna_Val_Campo_Global2(static_cast<TEnumCampo>(112), v, TParamsRetValCampo());
    EXPECT_EQ(a->estado_resumen, TManagerFiles::kResumenCargando);
    a->Carga_Cabecera(); // a running job is not started twice
    // Asking for a position needs the summary as well, so it starts the reads of the other two
    // files.
    for (int i = 1; i < 3; ++i)
        m->Hijo(i)->CoordPtr(-1);
    // The count shows that the reader has run for each file, and the empty queue that no
    // completion is still waiting to reach its node.
    ASSERT_TRUE(Espera([&] { return g_lecturas == 3 && TBasePostExecute::PendingCount() == 0; }));
    EXPECT_NE(g_hilo_lector, std::this_thread::get_id());
    // This state means that no read is outstanding, not that there is no summary; Resumen() tells
    // whether one came.
    EXPECT_EQ(a->estado_resumen, TManagerFiles::kSinResumen);
    ASSERT_NE(a->Resumen(), nullptr);
    ASSERT_TRUE(a->Retorna_Val_Campo_Global2(static_cast<TEnumCampo>(112), v, TParamsRetValCampo()));
    EXPECT_EQ(v.AsDouble(), 5.0);
    // The tolerance is there because a stored point is coarser than a double.
    EXPECT_NEAR(a->CoordPtr(-1)->Latitud(), 41.0, 1e-6);
    EXPECT_EQ(g_lecturas, 3) << "one read per file";
    // The track that fails the listing test leaves the listing; the unreadable one stays without summary.
    EXPECT_EQ(Textos(*m), (std::vector<std::string>{"a.trk", "bad.trk"}));
}

// A summary completion that arrives after its node was deleted touches nothing (ASan reports any touch).
TEST_F(FileListing, LateSummaryCompletionAfterNodeDeletedTouchesNothing) {
    Fichero("a.trk", "12345");
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 1u);
    // Afterwards the test waits with the plain WaitUntil and not with Espera, which would run the
    // completion while its node still exists.
    m->Hijo(0)->Carga_Cabecera();
    // The job finished and its completion waits in the deferred-call queue.
    test_support::WaitUntil([] { return TBasePostExecute::PendingCount() > 0; }, std::chrono::seconds(5));
    ASSERT_EQ(g_lecturas, 1);
    ASSERT_GT(TBasePostExecute::PendingCount(), 0);
    // Deletes the node first and runs its completion second; the completion has to notice that the
    // node is gone and still leave the queue empty.
    m.reset();
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(TBasePostExecute::PendingCount(), 0);
}

// Covers the two other moments a node can go: while its file is being read, and while its job is
// still queued. The events hold the reader inside the first file until the listing is deleted.
TEST_F(FileListing, NodeDeletedWhileItsSummaryIsReadIsNeverTouched) {
    Fichero("a.trk", "12345");
    Fichero("b.trk", "12345");
    TEventZVK bloqueo, empezado;
    g_bloqueo = &bloqueo;
    g_empezado = &empezado;
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 2u);
    m->Hijo(0)->Carga_Cabecera();
    m->Hijo(1)->Carga_Cabecera(); // waits behind the first: dropped unrun
    // Deleting the listing before the reader has started would drop both jobs, and the read in
    // progress would not be tested.
    ASSERT_EQ(empezado.WaitForSingleObject(5000), TEventZVK::kSignalled);
    m.reset();
    bloqueo.SetEvent();
    // The events are locals of this test, so the globals must not go on pointing to them for later
    // reads.
    g_bloqueo = nullptr;
    g_empezado = nullptr;
    EXPECT_TRUE(Espera([] { return g_lecturas == 1 && TBasePostExecute::PendingCount() == 0; }));
    TThreadColaPost::DeleteGlobals();
    // One read in all: b.trk's job was dropped with its node and never reached the reader.
    EXPECT_EQ(g_lecturas, 1);
}

// A reader that throws leaves its file without a summary and the files after it get theirs.
TEST_F(FileListing, AReaderThatThrowsLeavesTheOtherSummariesComing) {
    Fichero("a.trk", "12345");
    Fichero("b throws.trk", "1");
    Fichero("c.trk", "123");
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 3u);
    for (int i = 0; i < 3; ++i)
        m->Hijo(i)->Carga_Cabecera();
    // A node returns to this state after a failed read as well as after a good one, so the wait
    // also ends for the file whose reader throws.
    ASSERT_TRUE(Espera([&] {
        for (int i = 0; i < m->NumHijos(); ++i)
            if (m->Hijo(i)->estado_resumen != TManagerFiles::kSinResumen) return false;
        return TBasePostExecute::PendingCount() == 0;
    }));
    // A failed read doesn't take the file out of the listing; it just has no summary.
    ASSERT_EQ(m->NumHijos(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string nombre = m->Hijo(i)->texto.c_str();
        EXPECT_EQ(m->Hijo(i)->Resumen() != nullptr, nombre != "b throws.trk") << nombre;
    }
}

// The data set stand-in: loads a file as a child element and deletes it again.
class TDatos : public TElementoGPS {
public:
    TDatos() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    // The link table is told while the elements still exist, since this body runs before the
    // vector frees them. Otherwise it would keep links to freed elements.
    ~TDatos() override {
        for (auto& e : cargados)
            TTablaLinksElemGPS::Deleted(e.get());
    }
    // The data set keeps the ownership; the caller gets a plain pointer that is valid until
    // DeleteElement or the destructor.
    TElementoGPS* LoadElement(const TStringNomFitx& f, TElementoGPS*, const char*, TElementoGPS*) override {
        auto e = std::make_unique<TElementoGPS>(OBJ_TRACK, this);
        e->SetNombre(f);
        cargados.push_back(std::move(e));
        return cargados.back().get();
    }
    bool DeleteElement(TElementoGPS* e, int) override {
        for (size_t i = 0; i < cargados.size(); ++i)
            if (cargados[i].get() == e) {
                // The links must go before the erase, which frees the element.
                TTablaLinksElemGPS::Deleted(e);
                cargados.erase(cargados.begin() + static_cast<long>(i));
                return true;
            }
        return false;
    }
    // Compares addresses without reading through the pointer, so it can be asked about an element
    // that may already be gone.
    bool Busca_Elemento_GPS(const TElementoGPS* e) const override {
        for (const auto& c : cargados)
            if (c.get() == e) return true;
        return false;
    }
    TElementoGPS* Busca_Elemento_GPS_nom(const TStringNomFitx& f) override {
        for (const auto& c : cargados)
            if (c->Nombre() == f) return c.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<TElementoGPS>> cargados;
};

TEST_F(FileListing, CheckingAFileNodeLoadsAndCheckingAgainUnloads) {
    Fichero("a.trk");
    TDatos datos;
    auto m = Listado(dir, &datos);
    // Keeps loaded files in the listing, so that the same node can be checked again to unload.
    m->link_loaded = false;
    ASSERT_EQ(Textos(*m).size(), 1u);
    TManagerFiles* n = m->Hijo(0);
    ASSERT_TRUE(n->Load());
    ASSERT_EQ(datos.cargados.size(), 1u);
    EXPECT_TRUE(n->IsLoadChecked());
    EXPECT_EQ(TTablaLinksElemGPS::GetOtro(n), datos.cargados[0].get());
    // Load works as a switch: called on a loaded node it deletes the element and still returns
    // true. The third call loads the file afresh.
    ASSERT_TRUE(n->Load());
    EXPECT_TRUE(datos.cargados.empty());
    EXPECT_FALSE(n->IsLoadChecked());
    ASSERT_TRUE(n->Load());
    EXPECT_TRUE(n->IsLoadChecked());

    // A listing that leaves loaded files out hides it, and finds it linked when relisted.
    m->link_loaded = true;
    EXPECT_TRUE(Textos(*m).empty());
    m->link_loaded = false;
    m->Vacia_Lista();
    ASSERT_EQ(Textos(*m).size(), 1u);
    // The rebuilt node finds the element that is already loaded for its file and links to it
    // instead of starting unlinked.
    EXPECT_EQ(m->Hijo(0)->vinculado, datos.cargados[0].get());
    m.reset();
}

TEST_F(FileListing, BrokenEntriesLeaveTheOtherFilesListed) {
    Fichero("a.trk");
    Fichero("sub/b.trk");
    std::filesystem::create_symlink(dir, P("loop"));             // a link to the folder itself
    std::filesystem::create_symlink(P("self"), P("self"));       // a link to itself
    std::filesystem::create_symlink(P("gone"), P("dangle.trk")); // a link to nothing
    std::filesystem::create_directory(P("locked"));
    Fichero("locked/c.trk");
    // Taking all permissions away makes the folder unreadable for an ordinary user, after its file
    // has been written.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::none);
    auto m = Listado(dir);
    auto t = Textos(*m);
    // Given back before the checks, so the temporary folder can be removed even when one of them
    // fails.
    std::filesystem::permissions(P("locked"), std::filesystem::perms::owner_all);
    EXPECT_NE(std::find(t.begin(), t.end(), "a.trk"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "sub"), t.end());
    // Expanding the link to the folder itself goes one level at a time.
    for (int i = 0; i < m->NumHijos(); ++i) {
        // Whether the link is listed at all is left open; if it is, it must expand to the folder's
        // own contents without running on endlessly.
        if (std::string(m->Hijo(i)->texto.c_str()) != "loop") continue;
        TManagerFiles* loop = m->Hijo(i);
        loop->SetBitExpanded(true);
        EXPECT_FALSE(Textos(*loop).empty());
    }
}

// The list comes from XML built in memory, so no server is contacted. The node's text is taken
// from "name", and the icon follows the extension in "url": 45 for gpx and 4 for wpt.
TEST_F(FileListing, FriendsSharedFilesReplaceTheChildren) {
    auto m = std::make_unique<TManagerFilesMain>(nullptr, -1);
    TItemXML lista("Files");
    TItemXML* f = lista.Nuevo_Item("File");
    f->Anyade_Item("url", "http://server/a.gpx");
    f->Anyade_Item("name", "Ride");
    TItemXML* g = lista.Nuevo_Item("File");
    g->Anyade_Item("url", "http://server/b.wpt");
    g->Anyade_Item("name", "Points");
    m->Lee_Lista_Remota(lista);
    ASSERT_EQ(m->NumHijos(), 2);
    EXPECT_STREQ(m->Hijo(0)->texto.c_str(), "Ride");
    EXPECT_EQ(m->Hijo(0)->icono, 45);
    EXPECT_EQ(m->Hijo(1)->icono, 4);
    EXPECT_TRUE(m->listado_remoto);
    // A billion seconds is far beyond the year after which a folder listing would be rebuilt.
    g_ahora += 1e9;
    EXPECT_EQ(Textos(*m).size(), 2u) << "a remote list is never relisted by age";
}

TEST_F(FileListing, TrackFileRowsAreTallerOnlyWithSummaryFields) {
    Fichero("a.trk");
    Fichero("sub/b.trk");
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 2u);
    // Picks the nodes by kind, so the test doesn't depend on whether files or folders come first.
    TManagerFiles* fichero = m->Hijo(0)->tipo_nodo == TManagerFiles::kFichero ? m->Hijo(0) : m->Hijo(1);
    TManagerFiles* carpeta = fichero == m->Hijo(0) ? m->Hijo(1) : m->Hijo(0);
    TConfig& c = Config();
    const DString antes = c.Campos_Resumen_Track_.d_str();
    // Two summary fields make the file's row 2.6 high, while the folder has no summary to show and
    // stays at 1. Without fields the file's row is 1 as well.
    c.Campos_Resumen_Track_ = "153,124";
    EXPECT_FLOAT_EQ(fichero->GetHeightOnTreeView(), 2.6f);
    EXPECT_FLOAT_EQ(carpeta->GetHeightOnTreeView(), 1.0f);
    c.Campos_Resumen_Track_ = "";
    EXPECT_FLOAT_EQ(fichero->GetHeightOnTreeView(), 1.0f);
    c.Campos_Resumen_Track_ = antes;
}

// The node menu the main gives each node: which commands, for files with a summary, folders, date groups,
// the recorded-tracks folder and a listing without deleting.
TEST_F(FileListing, NodeMenusByKindOfNode) {
    Fichero("a.trk", "12345");
    Fichero("sub/b.trk");
    auto m = Listado(dir);
    ASSERT_EQ(Textos(*m).size(), 2u);
    TManagerFiles* fichero = m->Hijo(0)->tipo_nodo == TManagerFiles::kFichero ? m->Hijo(0) : m->Hijo(1);
    TManagerFiles* carpeta = fichero == m->Hijo(0) ? m->Hijo(1) : m->Hijo(0);
    // Starts reading the summary, which the menu needs for its submenu of fields.
    fichero->CoordPtr(-1);
    ASSERT_TRUE(Espera([&] { return fichero->Resumen() != nullptr && TBasePostExecute::PendingCount() == 0; }));
    TConfig& c = Config();
    const DString grabados_antes = c.Recorded_Tracks4.d_str();
    // Cleared so that neither node counts as the recorded-tracks folder in the first checks.
    c.Recorded_Tracks4 = "";

    // The command numbers of a menu, a submenu as -1.
    auto menu = [](TManagerFiles* nodo, int32_t flags) {
        TVectorComandas l;
        EXPECT_FALSE(nodo->SetMenuPopup(l, static_cast<EFlagsContextMenuElemGPS>(flags), -1));
        std::vector<int> v;
        for (int i = 0; i < l.Count(); ++i)
            v.push_back(l[i].EsSubmenu() ? -1 : l[i].command);
        return v;
    };
    // The submenu lists the summary fields, so the folder has none. Command 598 is the deletion:
    // it is the one that disappears below wherever deleting is not allowed.
    EXPECT_EQ(menu(fichero, 0), (std::vector<int>{-1, 598, 2634}));
    EXPECT_EQ(menu(carpeta, 0), (std::vector<int>{598, 2634}));
    // With flag 0x40 the node adds nothing to the menu, even though its summary is loaded.
    EXPECT_EQ(menu(fichero, 0x40), std::vector<int>{});
    {
        TVectorComandas l;
        fichero->SetMenuPopup(l, static_cast<EFlagsContextMenuElemGPS>(0), -1);
        ASSERT_TRUE(l[0].EsSubmenu());
        EXPECT_EQ(l[0].name, IdiomaGPS().gps[163].c_str());
        std::vector<int> campos;
        for (int i = 0; i < l[0].submenu->Count(); ++i)
            campos.push_back((*l[0].submenu)[i].param.atoi());
        // Each entry carries its field number as text in its parameter, and the order is that of
        // the menu.
        EXPECT_EQ(campos, (std::vector<int>{713, 133, 110, 112, 124, 108, 227}));
    }
    c.Recorded_Tracks4 = carpeta->Nombre().c_str();
    EXPECT_EQ(menu(carpeta, 0), std::vector<int>{2634}) << "the recorded-tracks folder is never deleted";
    // The protection covers the recorded-tracks folder itself; a file elsewhere keeps its
    // deletion.
    EXPECT_EQ(menu(fichero, 0), (std::vector<int>{-1, 598, 2634}));
    c.Recorded_Tracks4 = "";
    // The folder node is turned into a date group in place, since two files are too few for the
    // listing to make one, and is turned back afterwards.
    carpeta->tipo_nodo = TManagerFiles::kGrupoFecha;
    EXPECT_EQ(menu(carpeta, 0), std::vector<int>{2634}) << "a date group cannot be deleted";
    carpeta->tipo_nodo = TManagerFiles::kCarpeta;
    // Set on the main node, it takes the deletion from the nodes below it, here from the file, and
    // leaves their other commands.
    m->sin_borrar = true;
    EXPECT_EQ(menu(fichero, 0), (std::vector<int>{-1, 2634}));
    c.Recorded_Tracks4 = grabados_antes.c_str();
}

} // namespace
