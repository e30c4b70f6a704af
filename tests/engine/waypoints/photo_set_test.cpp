// Tests of photo folders and the photo set: which entries a scan keeps, rescans that touch only what
// changed (through the folder's change notice, waited on with a bound), the warnings of unreadable
// entries and empty folders, links that are not followed, and the set's single photos.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "model/elements/element_clone.h"
#include "settings/config.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "waypoints/photos.h"

namespace {

constexpr int kEspera = 5000; // bound of a notice that must come

// One warning as the receiver got it. The text is copied into a string, so it stays readable after
// the call that delivered it has returned.
struct Aviso {
    int codigo;
    std::string texto;
};
// Global because the receiver is a plain function without captures. SetUp empties it, and a test
// that checks a position in it, such as g_avisos[0], empties it again just before the step it
// watches.
std::vector<Aviso> g_avisos;

// A parent that counts the data-modified notices its children post.
struct Raiz : TElementoGPS {
    Raiz() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    int notices = 0;
    // The notice is counted and goes no further, so a test can tell one notice for a whole rescan
    // from one per changed photo.
    void Post_DatosModificados(TElementoGPS*, EFlgaDatosModificados) override { ++notices; }
};

// Gives each test its own temporary folder, a list of the warnings raised, and the subfolder
// setting put back afterwards. The tests fill the folder with PonFoto, read it with Lee and then
// look at the photos and at Avisos.
class PhotoFolders : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        g_avisos.clear();
        // The lambda captures nothing, which lets it convert to a plain function pointer. A null
        // text is stored as an empty string, because building a std::string from a null pointer is
        // undefined.
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char* text, int) {
                g_avisos.push_back({code, text ? text : ""});
            },
            nullptr);
        subcarpetas_ = bool(Config().Abre_Subdirectorios_Fotos);
        // Uses up notices still waiting until Despacha reports none. A leftover one would spoil
        // the test that expects exactly 1 from a single Despacha.
        while (TDirWatcher::Despacha(0) > 0) {
        }
    }
    void TearDown() override {
        Config().Abre_Subdirectorios_Fotos = subcarpetas_;
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
    }
    // Writes the same picture under the given name. All photos then have equal content and an
    // equal position, so tests can tell them apart only by name or by object.
    void PonFoto(const std::string& nombre) {
        test_support::Spit(P(nombre), test_support::SlurpBytes(std::string(ORVAN_TEST_DATA) + "/bitmaps/IMG_2065.JPG"));
    }
    int Avisos(int codigo) const {
        int n = 0;
        for (const Aviso& a : g_avisos)
            n += a.codigo == codigo;
        return n;
    }
    bool subcarpetas_ = false;
};

TEST_F(PhotoFolders, OnlyJpegFilesBecomePhotosWhateverTheirCase) {
    PonFoto("a.jpg");
    PonFoto("B.JPG");
    test_support::Spit(P("c.png"), "png");
    test_support::Spit(P("notes.txt"), "text");
    TFotos f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(dir.c_str()), error, nullptr)) << error.c_str();
    EXPECT_EQ(f.NumFotos(), 2);
    EXPECT_EQ(f.NumSubcarpetas(), 0);
    for (int i = 0; i < f.NumFotos(); ++i) {
        EXPECT_TRUE(f.Foto(i)->posicion.Rellenado());
        EXPECT_EQ(f.Foto(i)->GetPadre(), &f);
    }
    // The file on disk is "a.jpg" and is asked for as "A.JPG", so the lookup passes only when it
    // ignores case.
    EXPECT_NE(f.Busca_Elemento_GPS_nom(TStringNomFitx((dir + "/A.JPG").c_str())), nullptr);
    EXPECT_EQ(Avisos(TFotos::kAvisoLectura), 0);
    VectorS<DString> paths;
    f.Obten_Paths(paths, 0);
    EXPECT_EQ(paths.Count(), 3);
}

TEST_F(PhotoFolders, AFolderNamedLikeAPictureIsTakenAsOneAndWarns) {
    PonFoto("a.jpg");
    // A directory whose name ends like a picture. It counts as a photo, giving 2 in all, but
    // cannot be read as one, which gives the single warning. The read of the whole folder still
    // succeeds.
    ASSERT_EQ(mkdir(P("x.jpg").c_str(), 0755), 0);
    TFotos f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    EXPECT_EQ(f.NumFotos(), 2);
    EXPECT_EQ(Avisos(TFotos::kAvisoLectura), 1);
}

TEST_F(PhotoFolders, EmptySubfolderIsListedAndReportedWhenSubfoldersAreOpened) {
    PonFoto("a.jpg");
    folder.MakeFolder("empty");
    // Set before Lee, since the scan consults it to decide whether subfolders are opened.
    Config().Abre_Subdirectorios_Fotos = true;
    TFotos f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    ASSERT_EQ(f.NumSubcarpetas(), 1);
    EXPECT_EQ(f.Subcarpeta(0)->NumFotos(), 0);
    EXPECT_EQ(Avisos(TFotos::kAvisoLectura), 1);
    // The empty folder on its own answers false with a reason.
    TFotos vacia;
    EXPECT_FALSE(vacia.Lee(TStringNomFitx(P("empty").c_str()), error, nullptr));
    EXPECT_FALSE(error.IsEmpty());
    // Without the setting the subfolder is not looked at.
    Config().Abre_Subdirectorios_Fotos = false;
    // A fresh object, so that no subfolder found by the earlier read can be carried over into this
    // count.
    TFotos sin;
    ASSERT_TRUE(sin.Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    EXPECT_EQ(sin.NumSubcarpetas(), 0);
}

TEST_F(PhotoFolders, ChangeNoticeRescansOnlyWhatChangedAndPostsOnce) {
    PonFoto("a.jpg");
    PonFoto("b.jpg");
    PonFoto("c.jpg");
    // Declared before the owner of the folder. Locals are destroyed in reverse order, so the
    // folder goes first and its parent pointer is valid to the end.
    Raiz raiz;
    auto* f = new TFotos(&raiz);
    std::unique_ptr<TFotos> dueno(f);
    DString error;
    ASSERT_TRUE(f->Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    // Without a running watch the Despacha below would have no notice to deliver, so the test
    // stops here instead.
    ASSERT_TRUE(f->Vigilando());
    ASSERT_EQ(f->NumFotos(), 3);
    TFoto* a = static_cast<TFoto*>(f->Busca_Elemento_GPS_nom(TStringNomFitx(P("a.jpg").c_str())));
    TFoto* c = static_cast<TFoto*>(f->Busca_Elemento_GPS_nom(TStringNomFitx(P("c.jpg").c_str())));
    ASSERT_NE(a, nullptr);
    a->tiempo = 1.5; // a mark that a new read would lose
    // One removal and one addition are both made before the notice is handled, so a single rescan
    // has to take in both: 3 photos less b.jpg plus d.jpg is 3 again.
    ASSERT_EQ(std::remove(P("b.jpg").c_str()), 0);
    PonFoto("d.jpg");
    g_avisos.clear();
    EXPECT_EQ(TDirWatcher::Despacha(kEspera), 1);
    EXPECT_EQ(raiz.notices, 1);
    EXPECT_EQ(f->NumFotos(), 3);
    // Compares addresses: the photo that did not change must be the same object, not an equal one
    // read again. Its time mark of 1.5 confirms it.
    EXPECT_EQ(f->Busca_Elemento_GPS_nom(TStringNomFitx(P("a.jpg").c_str())), a);
    EXPECT_EQ(a->tiempo, 1.5);
    EXPECT_EQ(f->Busca_Elemento_GPS_nom(TStringNomFitx(P("c.jpg").c_str())), c);
    EXPECT_EQ(f->Busca_Elemento_GPS_nom(TStringNomFitx(P("b.jpg").c_str())), nullptr);
    EXPECT_NE(f->Busca_Elemento_GPS_nom(TStringNomFitx(P("d.jpg").c_str())), nullptr);
    ASSERT_EQ(Avisos(TFotos::kAvisoCambio), 1);
    EXPECT_EQ(g_avisos[0].texto, "TFotos::DirModificat() " + dir);
    // A rescan that finds nothing new posts nothing.
    EXPECT_TRUE(f->Refresh());
    EXPECT_EQ(raiz.notices, 1);
}

// Calls the scan directly, with SetNombre giving it the folder that Lee would otherwise have set.
TEST_F(PhotoFolders, ScanWithoutAProgressMonitorReadsEveryEntry) {
    PonFoto("a.jpg");
    PonFoto("b.jpg");
    TFotos f;
    f.SetNombre(TStringNomFitx(dir.c_str()));
    DString error;
    bool cambiado = false;
    EXPECT_TRUE(f.Lee_Directorio(nullptr, error, cambiado));
    EXPECT_TRUE(cambiado);
    EXPECT_EQ(f.NumFotos(), 2);
    // cambiado is still true from the first scan, so the scan itself has to set it back to false
    // when it finds no difference.
    EXPECT_TRUE(f.Lee_Directorio(nullptr, error, cambiado));
    EXPECT_FALSE(cambiado);
}

TEST_F(PhotoFolders, RescansWhileTheFolderIsDrawnNeverPaintFreedPhotos) {
    // The sanitizer build catches a paint of a photo the rescan destroyed.
    PonFoto("a.jpg");
    PonFoto("b.jpg");
    TFotos f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    // Rescans here come only from the explicit Refresh calls. With the watch on, the same file
    // changes could also raise notices.
    f.DejaDeVigilar();
    f.PonFlag(TElementoGPS::kFlagVisible, true);
    std::atomic<bool> fin{false};
    // The canvas, projection and transform live inside the thread. Only the folder and the stop
    // flag are shared, so the folder's own locking is what is put to the test.
    std::thread pintor([&] {
        rastertest::DispositivoDe<IDCcoord> d(64, 64, TColorIG(255, 255, 255));
        TProyeccion tm;
        tm.Crea_TM(15.0);
        d.dc.SetProyeccion(tm.GetCodigo());
        TMatriz3 m;
        // The y scale is -1 because projected coordinates grow northwards while pixel rows grow
        // downwards.
        m.m[0][0] = 1, m.m[1][1] = -1;
        d.dc.PushTransform(m, false, false, 1.0f);
        while (!fin.load())
            f.Pinta_Fotos(d.dc);
    });
    for (int i = 0; i < 10; ++i) {
        const std::string nombre = "n" + std::to_string(i) + ".jpg";
        PonFoto(nombre);
        // Each round adds one photo and removes the one before: round 0 adds n0 and removes b,
        // round 3 adds n3 and removes n2. Every rescan thus has a photo to destroy, and a.jpg and
        // n9.jpg are left at the end.
        ASSERT_EQ(std::remove(P(i == 0 ? "b.jpg" : "n" + std::to_string(i - 1) + ".jpg").c_str()), 0);
        EXPECT_TRUE(f.Refresh());
    }
    // Must come before the join, as the painter loops until it sees the flag.
    fin = true;
    pintor.join();
    EXPECT_EQ(f.NumFotos(), 2);
}

TEST_F(PhotoFolders, SymbolicLinksToFoldersAreNotFollowed) {
    PonFoto("a.jpg");
    const std::string sub = folder.MakeFolder("sub");
    // This link points back to the folder that contains "sub", so a scan that followed it would
    // descend without end.
    ASSERT_EQ(symlink(dir.c_str(), (sub + "/loop").c_str()), 0);
    ASSERT_EQ(symlink(sub.c_str(), P("pics.jpg").c_str()), 0);
    Config().Abre_Subdirectorios_Fotos = true;
    TFotos f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    EXPECT_EQ(f.NumSubcarpetas(), 1);
    EXPECT_EQ(f.Subcarpeta(0)->NumSubcarpetas(), 0); // "loop" is a link, not a folder
    EXPECT_EQ(f.NumFotos(), 2);                      // "pics.jpg" is listed and fails to read
}

TEST_F(PhotoFolders, FolderIsNeverSavedAndClonesItsPhotos) {
    PonFoto("a.jpg");
    TFotos f;
    DString error;
    ASSERT_TRUE(f.Lee(TStringNomFitx((dir + "/").c_str()), error, nullptr));
    EXPECT_STREQ(f.Nombre().c_str(), dir.c_str()); // the trailing separator dropped
    EXPECT_FALSE(f.GravateComo(TStringNomFitx(P("x").c_str()), error, nullptr, ""));
    EXPECT_STREQ(error.c_str(), "_!!! TFotos::Gravate");
    TFotos copia;
    TElementoGPS::TParamsClonate params;
    params.tipo = OBJ_CARPETA_FOTOS;
    params.destino = &copia;
    EXPECT_TRUE(f.Clonate(params));
    ASSERT_EQ(copia.NumFotos(), 1);
    EXPECT_EQ(copia.Foto(0)->posicion, f.Foto(0)->posicion);
}

TEST_F(PhotoFolders, SetHoldsFoldersAndSinglePhotos) {
    PonFoto("a.jpg");
    TCjtoFotos set(nullptr);
    EXPECT_STREQ(set.Nombre().c_str(), "Fotos");
    // A raw pointer, because the set holds the photo after Anyade_Foto. The test takes it back
    // into a unique_ptr once Saca_Hijo has released it.
    auto* suelta = new TFoto();
    DString error;
    ASSERT_TRUE(suelta->Lee(TStringNomFitx(P("a.jpg").c_str()), error, nullptr));
    ASSERT_TRUE(set.Anyade_Foto(suelta));
    EXPECT_EQ(suelta->GetPadre(), &set);
    EXPECT_TRUE(suelta->CanShowCloseX());
    // With one loose photo the set answers that photo itself, and further down, with one folder,
    // that folder.
    EXPECT_EQ(set.GetItemSimple(), suelta);
    ASSERT_NE(set.Sueltas(), nullptr);
    EXPECT_FALSE(set.Sueltas()->Vigilando());
    EXPECT_EQ(set.Busca_Elemento_GPS_nom(TStringNomFitx(P("a.jpg").c_str())), suelta);
    // Taken out, not destroyed.
    EXPECT_TRUE(set.Saca_Hijo(suelta));
    EXPECT_EQ(set.Cuenta_Hijos(), 0);
    std::unique_ptr<TFoto> fuera(suelta);
    auto* carpeta = new TFotos();
    ASSERT_TRUE(carpeta->Lee(TStringNomFitx(dir.c_str()), error, nullptr));
    ASSERT_NE(set.Inserta_Hijo(carpeta, TParamsInsertaHijo(), error), nullptr);
    EXPECT_EQ(set.GetItemSimple(), carpeta);
    EXPECT_TRUE(set.Busca_Elemento_GPS(carpeta->Foto(0)));
    EXPECT_EQ(set.Busca_Elemento_GPS_nom(TStringNomFitx(dir.c_str())), carpeta);
    TRectCoord rect;
    EXPECT_TRUE(set.Incre_Extremos(rect));
    set.Vacia();
    EXPECT_EQ(set.Cuenta_Hijos(), 0);
}

} // namespace
