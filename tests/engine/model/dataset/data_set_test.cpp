// The data set: the element factory, adding and finding loaded elements, ownership and its destruction,
// the message box, the device variant's view answers and external command, the loaded-elements node and
// the navigation preview.
#include "model/dataset/data_set.h"

#include <gtest/gtest.h>

#include <string>

#include "base/program_language.h"
#include "gps/live/fleet.h"
#include "geodesy/datums.h"
#include "geodesy/rect_coord.h"
#include "maps/map_set.h"
#include "model/elements/attachments.h"
#include "model/dataset/device_data_set.h"
#include "model/elements/element_root.h"
#include "model/elements/element_saver.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "online/online_data.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "waypoints/photos.h"
#include "waypoints/waypoints.h"
#include "test_support/data_set_double.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"

namespace {

using test_support::CapturedProgramLog;
using test_support::TempFolder;

// Counts the deaths of its objects.
class TContado : public TTrack {
public:
    explicit TContado(int* muertes) : muertes(muertes) {}
    // The count goes through a pointer into the test, so the counter must be declared outside the
    // scope that destroys the data set; otherwise this destructor would write to a dead variable.
    ~TContado() override { ++*muertes; }
    int* muertes;
};

class DataSet : public ::testing::Test {
protected:
    // The data set keeps hold of this root as its parent, so the order of these two members
    // matters: the root is built first and destroyed last.
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
};

TEST(DataSetFactory, MakesTheTypesItKnowsAndNothingElse) {
    for (int tipo : {0, 1, 2, 3, 6, 7, 35, 36, 73}) {
        // The factory hands over a bare pointer that the caller must free, so each result goes
        // straight into a unique_ptr.
        std::unique_ptr<TElementoGPS> e(TDatos_Orvandal::CreaElementoGPS(tipo, nullptr));
        ASSERT_NE(e, nullptr) << tipo;
        EXPECT_EQ(int(e->Tipo_Obj()), tipo);
    }
    // The temporary unique_ptr lives until the end of the full expression, so the cast pointer is
    // compared with null while its track still exists. Storing that pointer for later use would
    // leave it dangling.
    EXPECT_NE(dynamic_cast<TTrack*>(std::unique_ptr<TElementoGPS>(TDatos_Orvandal::CreaElementoGPS(0, nullptr)).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TBalizas*>(std::unique_ptr<TElementoGPS>(TDatos_Orvandal::CreaElementoGPS(3, nullptr)).get()),
        nullptr);
    // Codes without a maker and codes outside 0-255 are nothing.
    for (int tipo : {4, 59, 255, -1, 256, 100000})
        EXPECT_EQ(TDatos_Orvandal::CreaElementoGPS(tipo, nullptr), nullptr) << tipo;
    // Declared before the attachment so that the parent outlives the child that points to it.
    TElementoRaiz padre;
    std::unique_ptr<TElementoGPS> adjunto(TDatos_Orvandal::CreaElementoGPS(73, &padre));
    EXPECT_EQ(adjunto->GetPadre(), &padre);
    EXPECT_EQ(static_cast<TFitxCont*>(adjunto.get())->contenedor, nullptr);
}

TEST(DataSetFactory, AMakerAnsweringAnotherTypeIsRefused) {
    constexpr int kCodigo = 201;
    // The maker registered for 201 builds a track, whose own type code is not 201. The factory
    // compares the two and answers null instead of passing on an element that contradicts the code
    // asked for.
    ASSERT_TRUE(RegistraCreadorElemento(kCodigo, [](TElementoGPS* p) -> TElementoGPS* { return new TTrack(p); }));
    EXPECT_EQ(TDatos_Orvandal::CreaElementoGPS(kCodigo, nullptr), nullptr);
    // The table of makers is shared by the whole test program, so the entry is cleared with a null
    // maker before the next test runs.
    RegistraCreadorElemento(kCodigo, nullptr);
    // Valid codes are 0 to 255: 256 and -1 lie just outside each end and are turned down even with
    // a null maker.
    EXPECT_FALSE(RegistraCreadorElemento(256, nullptr));
    EXPECT_FALSE(RegistraCreadorElemento(-1, nullptr));
}

// An element that reads by its options: "fail" fails with a text, "warn" succeeds leaving a text.
class TLeible : public TElementoGPS {
public:
    static constexpr int kCodigo = 200;
    explicit TLeible(TElementoGPS* p) : TElementoGPS(TTipoObjetoGPS(kCodigo), p) {}
    // Success and text are independent here: "warn" returns true and still sets the error, while
    // an empty option returns true and leaves the error as it came. A null option counts as empty.
    bool LeeEx(const TStringNomFitx&, DString& error, TMonitorProc*, bool, const char* opciones) override {
        const std::string o = opciones ? opciones : "";
        if (o == "fail") error = "cannot read";
        if (o == "warn") error = "read with a warning";
        return o != "fail";
    }
};

// The result is null in each case, so the error text is what tells the stages apart. Code 4 has no
// maker and 300 is out of range, which give the creation error. Code 200 is made and read but
// finds no collection: with "" the generic adding error appears, with "warn" the reader's own text
// is kept instead.
TEST_F(DataSet, ElementFromFileReportsEachFailureAndKeepsTheReadersText) {
    RegistraCreadorElemento(TLeible::kCodigo, [](TElementoGPS* p) -> TElementoGPS* { return new TLeible(p); });
    struct Caso {
        int tipo;
        const char* opciones;
        const char* error;
    } casos[] = {
        {4, "", TDatos_Orvandal::kErrorCrea},
        {300, "", TDatos_Orvandal::kErrorCrea},
        {TLeible::kCodigo, "fail", "cannot read"},
        {TLeible::kCodigo, "", "Fallo en  DatosC->Anyade_Objeto"}, // read, but no collection takes it
        {TLeible::kCodigo, "warn", "read with a warning"},
        {0, "", "Error: a.gpx File not found"}, // the track reader's own text (the file layer's)
    };
    for (const Caso& c : casos) {
        // A fresh string for each case, so that a text left by the one before cannot satisfy the
        // comparison.
        DString error;
        EXPECT_EQ(datos.Crea_Elemento_Fichero(c.tipo, TStringNomFitx("a.gpx"), c.opciones, error, nullptr), nullptr);
        EXPECT_STREQ(error.c_str(), c.error) << c.tipo << " " << c.opciones;
    }
    RegistraCreadorElemento(TLeible::kCodigo, nullptr);
    // Type 0 is a track that was made but could not be read; the count shows that it was not left
    // behind in the collection.
    EXPECT_EQ(datos.Tracks().Count(), 0);
}

TEST_F(DataSet, TracksOfOtherProgramsAreMarkedWithoutTouchingTheModifiedFlag) {
    // The origin field becomes 4 for the gpx and kml names and stays 0 for trk and btrk, with the
    // extension compared regardless of case ("own.TRK" also gives 0).
    struct Caso {
        const char* fichero;
        bool modificado;
        double origen;
    } casos[] = {{"walk.gpx", false, 4.0}, {"walk.gpx", true, 4.0}, {"ride.kml", false, 4.0},
                 {"own.trk", false, 0.0},  {"own.TRK", true, 0.0},  {"own.btrk", false, 0.0}};
    for (const Caso& c : casos) {
        auto* t = new TTrack;
        t->SetNombre(TStringNomFitx(c.fichero));
        // The flag is set before adding, with both values for gpx, so the test notices if marking
        // the origin either raises or clears it.
        t->PonFlag(TElementoGPS::kFlagModificado, c.modificado);
        DString error;
        ASSERT_TRUE(datos.Anyade_Objeto(t, error)) << c.fichero;
        EXPECT_EQ(t->Modificado(), c.modificado) << c.fichero;
        EXPECT_FALSE(datos.Tracks().Modificado()) << c.fichero;
        EXPECT_DOUBLE_EQ((*t)[TTrack::kCampoOrigen].AsDouble(), c.origen) << c.fichero;
        EXPECT_EQ(t->GetPadre(), &datos.Tracks());
        EXPECT_TRUE(datos.Tracks().Propio(t));
    }
    // All six stay, although "walk.gpx" comes twice and "own.trk" differs from "own.TRK" just in
    // case: unlike waypoint lists, tracks are not refused for a repeated file name.
    EXPECT_EQ(datos.Tracks().Count(), 6);
}

TEST_F(DataSet, AddingRefusesTypesWithoutCollectionAndElementsOfTheWrongClass) {
    DString error;
    // Type codes that name a class the element is not of.
    TElementoGPS falso_track(OBJ_TRACK, nullptr), falsa_lista(OBJ_LISTA_BALIZAS, nullptr),
        falsa_ruta(OBJ_RUTA, nullptr);
    TElementoGPS baliza(OBJ_BALIZA, nullptr), conjunto(OBJ_CONJUNTO, nullptr);
    // These elements live on the stack, so a refusal must leave them with the caller. A data set
    // that kept or freed one would corrupt memory. The first three carry a code that has a
    // collection, but their class is plain TElementoGPS, so the code alone is not enough to be
    // accepted.
    for (TElementoGPS* e : {&falso_track, &falsa_lista, &falsa_ruta, &baliza, &conjunto}) {
        EXPECT_FALSE(datos.Anyade_Objeto(e, error)) << e->Tipo_Obj();
        EXPECT_STREQ(error.c_str(), "");
    }
    EXPECT_FALSE(datos.Anyade_Objeto(nullptr, error));
    // An element of the map type that is no map is refused with a reason; it stays the caller's.
    TElementoGPS mapa(OBJ_MAPA, nullptr);
    EXPECT_FALSE(datos.Anyade_Objeto(&mapa, error));
    EXPECT_NE(std::string(error.c_str()).find("Not a map"), std::string::npos);
    // The parent is still null, which shows that the refused map was not left half attached to the
    // map set.
    EXPECT_EQ(mapa.GetPadre(), nullptr);
    // The waypoint count is 0 too: this test does not ask for the current list, and the default
    // one is not there from the start.
    EXPECT_EQ(datos.Tracks().Count() + datos.Balizas().Count() + datos.Rutas().Count(), 0);
}

TEST_F(DataSet, FirstWaypointListReplacesTheDefaultEmptyOne) {
    // Asking for the current list yields an empty default one, so the collection counts 1 while
    // the data set still reports itself as empty.
    TElementoGPS* defecto = datos.GetBalizasActual();
    ASSERT_NE(defecto, nullptr);
    ASSERT_EQ(datos.Balizas().Count(), 1);
    EXPECT_TRUE(datos.OnlyDefaultData());
    EXPECT_TRUE(datos.IsEmpty());

    auto* lista = new TBalizas;
    lista->SetNombre(TStringNomFitx("camp.wpt"));
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error));
    // The count stays at 1, not 2: the loaded list took the place of the empty default one.
    ASSERT_EQ(datos.Balizas().Count(), 1);
    EXPECT_EQ(datos.Balizas()[0], lista);
    EXPECT_FALSE(datos.OnlyDefaultData());
    EXPECT_FALSE(datos.IsEmpty());

    // Once there is data, more lists are appended; a list with the same file name is not.
    auto* otra = new TBalizas;
    otra->SetNombre(TStringNomFitx("peaks.wpt"));
    ASSERT_TRUE(datos.Anyade_Objeto(otra, error));
    EXPECT_EQ(datos.Balizas().Count(), 2);
    // Adding a list that is already loaded changes nothing.
    EXPECT_FALSE(datos.Anyade_Objeto(lista, error));
    EXPECT_EQ(datos.Balizas().Count(), 2);
    // A list on the stack is enough here because it must be refused and so never changes owner.
    // "CAMP.wpt" matches the loaded "camp.wpt", as file names are compared without regard to case;
    // the search by file below does the same.
    TBalizas repetida;
    repetida.SetNombre(TStringNomFitx("CAMP.wpt"));
    EXPECT_FALSE(datos.AddWaypointListIfNew(&repetida));
    EXPECT_EQ(datos.Busca_Por_Fichero(TStringNomFitx("Peaks.WPT")), otra);
}

TEST_F(DataSet, ContainmentCoversTheLoadedDataAndNotThePoiCollectionItself) {
    DString error;
    auto* t = new TTrack;
    ASSERT_TRUE(datos.Anyade_Objeto(t, error));
    auto* lista = new TBalizas;
    auto* b = new TBaliza;
    // The waypoint goes into its list before the list is added, so the containment check further
    // down has to look inside the lists to find it.
    lista->Inserta(b, -1, false);
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error));
    auto* poi = new TBalizas;
    // This list is put directly into the POI collection, not through Anyade_Objeto, which would
    // file it with the ordinary waypoint lists.
    ASSERT_GE(datos.POIs().Anyade(poi, -1, true), 0);
    auto* foto = new TFoto;
    ASSERT_TRUE(datos.Anyade_Objeto(foto, error));
    auto* relieve = new TRelieve;
    ASSERT_TRUE(datos.Anyade_Objeto(relieve, error));

    EXPECT_FALSE(datos.ContainsElement(nullptr));
    // The collection is not contained, yet the list inside it is. The track and map collections do
    // count as contained, so the POI collection is an exception to remember.
    EXPECT_FALSE(datos.ContainsElement(&datos.POIs()));
    TTrack suelto;
    EXPECT_FALSE(datos.ContainsElement(&suelto));
    for (const TElementoGPS* e :
         {static_cast<const TElementoGPS*>(t), static_cast<const TElementoGPS*>(lista),
          static_cast<const TElementoGPS*>(b), static_cast<const TElementoGPS*>(poi),
          static_cast<const TElementoGPS*>(foto), static_cast<const TElementoGPS*>(relieve),
          static_cast<const TElementoGPS*>(&datos.Tracks()), static_cast<const TElementoGPS*>(&datos.Mapas()),
          static_cast<const TElementoGPS*>(datos.LoadedElements()),
          static_cast<const TElementoGPS*>(&datos.NavigationPreview())})
        EXPECT_TRUE(datos.ContainsElement(e));
    EXPECT_EQ(datos.TrackOfElement(t), t);
    EXPECT_EQ(datos.TrackOfElement(&suelto), nullptr);
    EXPECT_EQ(datos.LoadedElement(lista), lista);
    // In spite of the method's name, the answer for a waypoint is the waypoint itself and not the
    // list that holds it.
    EXPECT_EQ(datos.WaypointListOfElement(b), b);
    EXPECT_EQ(datos.ReliefOfElement(relieve), relieve);
    EXPECT_TRUE(datos.HasAltitudeData());
    EXPECT_FALSE(datos.HasPhotos()); // a photo, but no photo folder
}

TEST_F(DataSet, SetMembersAreListedButStayTheSets) {
    auto* set = new TConjuntoElemsGPS(&datos.Conjuntos());
    auto* t = new TTrack;
    auto* r = new TRuta;
    auto* l = new TBalizas;
    // The members join the set before it is registered, because registering is what enters them in
    // the track, route and waypoint collections.
    for (TElementoGPS* e :
         {static_cast<TElementoGPS*>(t), static_cast<TElementoGPS*>(r), static_cast<TElementoGPS*>(l)})
        set->Anyade_Hijo(e);
    datos.Conjuntos().Anyade_Hijo(set);
    datos.Registra_Conjunto(set);
    EXPECT_TRUE(datos.Tracks().Contiene(t));
    // Listed is not the same as owned: Contiene is true and Propio false, so the collection must
    // not free this track. Its parent remains the set.
    EXPECT_FALSE(datos.Tracks().Propio(t));
    EXPECT_TRUE(datos.Rutas().Contiene(r));
    EXPECT_TRUE(datos.Balizas().Contiene(l));
    EXPECT_EQ(t->GetPadre(), set);
    EXPECT_EQ(datos.TrackOfElement(t), t);
    EXPECT_EQ(datos.RouteOfElement(r), r);

    TVectorElementosGPS v;
    datos.CollectTracks(v);
    EXPECT_EQ(v.Count(), 1); // listed once although both the collection and the set hold it

    // Taking out one element removes it from the listing and leaves the other members alone;
    // taking out the set afterwards removes the route and the list that were still there.
    EXPECT_TRUE(datos.Desregistra_Elemento(t));
    EXPECT_FALSE(datos.Tracks().Contiene(t));
    datos.Desregistra_Elemento(set);
    EXPECT_FALSE(datos.Rutas().Contiene(r));
    EXPECT_FALSE(datos.Balizas().Contiene(l));
    // The set still owns all three; the data set's end frees each once (the sanitizer checks).
}

TEST(DataSetLife, DeletingTheDataSetDeletesParkedAndOwnedElements) {
    // The counter sits outside the inner block because the three destructors write to it while the
    // data set is being destroyed.
    int muertes = 0;
    {
        TElementoRaiz raiz;
        TDatosSinVista datos(&raiz);
        DString error;
        ASSERT_TRUE(datos.Anyade_Objeto(new TContado(&muertes), error));
        auto* aparcado = new TContado(&muertes);
        ASSERT_TRUE(datos.Anyade_Objeto(aparcado, error));
        // Quita takes the track out without deleting it. It then belongs to nobody until Aparca
        // accepts it, so nothing should come between these two calls.
        datos.Tracks().Quita(aparcado);
        ASSERT_TRUE(datos.Aparca(aparcado));
        datos.Elementos().Inserta(new TContado(&muertes));
        EXPECT_EQ(datos.Garbage().Count(), 1);
        EXPECT_EQ(TDatos_Orvandal::Instancia(), &datos);
    }
    // One death for each way of being held: in the track collection, parked, and in the general
    // element list. Fewer would be a leak and more a double deletion.
    EXPECT_EQ(muertes, 3);
    EXPECT_EQ(TDatos_Orvandal::Instancia(), nullptr);
}

// The application's message box: records what it was asked.
struct TCaja {
    int llamadas = 0;
    std::string texto, titulo;
    uint32_t flags = 0;
    // Has the signature that the data set expects of its callback. The first argument is the
    // context pointer given to SetCallbackMessageBox, here the TCaja itself.
    static int Responde(void* c, const char* texto, const char* titulo, uint32_t flags, int, TCallbackOrvan*) {
        auto* caja = static_cast<TCaja*>(c);
        ++caja->llamadas;
        caja->texto = texto;
        caja->titulo = titulo;
        caja->flags = flags;
        // A fixed answer that differs from the 1 of a suppressed box, so the caller's result shows
        // whether the question got this far.
        return 6;
    }
};

TEST_F(DataSet, MessageBoxIsLoggedUnlessSuppressed) {
    TempFolder carpeta;
    CapturedProgramLog log(carpeta.Path("log.txt"));
    TCaja caja;
    datos.SetCallbackMessageBox(&TCaja::Responde, &caja);
    // With MENSAJE_SIN_CAJA the call answers 1 by itself: the callback is not reached and the text
    // is not logged.
    EXPECT_EQ(datos.MessageBox("quiet please", "T", MENSAJE_SIN_CAJA | MENSAJE_SI_NO), 1);
    EXPECT_EQ(caja.llamadas, 0);
    EXPECT_EQ(log.Text().find("quiet please"), std::string::npos);

    EXPECT_EQ(datos.MessageBox("Save the track?", "Title", 35), 6);
    EXPECT_EQ(caja.llamadas, 1);
    EXPECT_EQ(caja.texto, "Save the track?");
    EXPECT_EQ(caja.titulo, "Title");
    EXPECT_EQ(caja.flags, 35u);
    EXPECT_NE(log.Text().find("MessageBox Save the track?"), std::string::npos);
    // The element saver asks through the same callback.
    EXPECT_EQ(GuardaElementos().Mensaje("Overwrite?", "Saver", 4), 6);
    EXPECT_EQ(caja.texto, "Overwrite?");
}

TEST(DataSetLife, TheSaverStopsAskingThroughADeletedDataSet) {
    // The box outlives the data set, so a saver that still held the callback would raise the count
    // here instead of writing to freed memory.
    TCaja caja;
    {
        TElementoRaiz raiz;
        TDatosSinVista datos(&raiz);
        datos.SetCallbackMessageBox(&TCaja::Responde, &caja);
    }
    GuardaElementos().Mensaje("after", "Saver", 0x40000000u);
    EXPECT_EQ(caja.llamadas, 0);
}

// The viewer as the device data set sees it.
class TVisorPrueba : public TVisorDatos, public TElementoGPS {
public:
    TVisorPrueba() : TElementoGPS(OBJ_VISOR, nullptr) {}
    // An arbitrary value that the test can recognise when the data set passes the view's answer
    // on.
    int Actu_Rect_Datos(int, int, int) override { return 7; }
    void Repinta(int, int) override { ++repintados; }
    bool SinPosicionViva() const override { return sin_posicion; }
    float FactorZoom() const override { return zoom; }
    float EscalaMetros() const override { return metros; }
    // The viewer has two unrelated bases; this gives a holder of the TVisorDatos side the element
    // side, where fields such as the current waypoint are asked for.
    TElementoGPS* ElementoVisor() override { return this; }
    // Answers true for the current waypoint even when there is none, so whoever asks has to check
    // the object for null as well.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& p) override {
        if (campo != CAMPO_BALIZA_ACTUAL) return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, p);
        valor.objeto = actual;
        return true;
    }
    bool sin_posicion = false;
    float zoom = 2.0f, metros = 0.5f;
    int repintados = 0;
    TElementoGPS* actual = nullptr;
};

TEST(DeviceDataSet, WithoutViewerTheViewOperationsDoNothing) {
    TElementoRaiz raiz;
    TDatos_Orvandal_Duvari datos(&raiz);
    EXPECT_EQ(datos.Actu_Rect_Datos(1, 2), 0);
    datos.Repinta(0, 0);
    datos.Repinta2(0, 0);
    // The reply starts with a text so that an untouched reply can be told from an emptied one.
    DString respuesta("kept");
    // Command "c" counts as handled even with no viewer to ask, whereas an unknown command and a
    // null one answer false.
    EXPECT_TRUE(datos.EjecutaComandoApiExtra("c", respuesta));
    EXPECT_STREQ(respuesta.c_str(), "kept");
    EXPECT_FALSE(datos.EjecutaComandoApiExtra("d", respuesta));
    EXPECT_FALSE(datos.EjecutaComandoApiExtra(nullptr, respuesta));
}

TEST(DeviceDataSet, ScalesComeFromTheViewAndTinyProductsAreNotInverted) {
    TElementoRaiz raiz;
    TDatos_Orvandal_Duvari datos(&raiz);
    TVisorPrueba visor;
    datos.SetVisor(&visor);
    EXPECT_EQ(datos.Actu_Rect_Datos(0, 0), 7);
    datos.Repinta2(0, 0);
    EXPECT_EQ(visor.repintados, 1);
    struct Caso {
        float metros;
        double esperado;
    } casos[] = {{0.5f, 2.0}, {0.00001f, double(0.00001f)}, {0.0f, 0.0}, {0.00002f, 1.0 / double(0.00002f)}};
    // The result is the inverse of the view's EscalaMetros: 0.5 gives 1 / 0.5 = 2. The zoom of 2
    // plays no part, or the answer would be 1. Values of 0.00001 and below come back as they are,
    // which also avoids dividing by zero, while 0.00002 is inverted to about 50000.
    for (const Caso& c : casos) {
        visor.metros = c.metros;
        EXPECT_DOUBLE_EQ(datos.GetMetrosPixel(), c.esperado) << c.metros;
    }
    EXPECT_DOUBLE_EQ(datos.GetEscala(), 2.0);
    // Without a live position both scales answer 0, although the view still has a zoom and a scale
    // to give.
    visor.sin_posicion = true;
    EXPECT_EQ(datos.GetEscala(), 0.0);
    EXPECT_EQ(datos.GetMetrosPixel(), 0.0);
}

TEST(DeviceDataSet, CommandCRepliesTheCurrentWaypointsName) {
    TElementoRaiz raiz;
    TDatos_Orvandal_Duvari datos(&raiz);
    TVisorPrueba visor;
    datos.SetVisor(&visor);
    TBaliza b;
    b.SetSubString(TBaliza::kNombre, "Summit");
    DString respuesta("before");
    // No waypoint is current yet: the command is still handled and the reply keeps its earlier
    // text.
    EXPECT_TRUE(datos.EjecutaComandoApiExtra("c", respuesta));
    EXPECT_STREQ(respuesta.c_str(), "before");
    visor.actual = &b;
    EXPECT_TRUE(datos.EjecutaComandoApiExtra("c", respuesta));
    EXPECT_STREQ(respuesta.c_str(), "Summit");
    // A current object that is not a waypoint must be recognised by its class; reading a
    // waypoint's name from a track would be wrong, so the reply stays as it was.
    TTrack no_baliza;
    visor.actual = &no_baliza;
    respuesta = "again";
    EXPECT_TRUE(datos.EjecutaComandoApiExtra("c", respuesta));
    EXPECT_STREQ(respuesta.c_str(), "again");
}

TEST(DeviceDataSet, EventWindowSinkPostsToTheWindowsQueue) {
    // Declared outside the block because the queue has to outlive the data set whose sink posts to
    // it.
    orvan_platform::ColaMensajesUI cola;
    {
        TElementoRaiz raiz;
        TDatos_Orvandal_Duvari datos(&raiz);
        EXPECT_EQ(datos.EventoGPS(), nullptr);
        datos.SetEventWindow(&cola);
        ASSERT_NE(datos.EventoGPS(), nullptr);
        EXPECT_TRUE(datos.EventoGPS()->PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 0));
        // The same message again is not queued twice, yet the call still answers true, since one
        // is already waiting. That is why the count below is 2: one fix and one state.
        EXPECT_TRUE(datos.EventoGPS()->PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, 0));
        auto* estado = new TMensajeEstadoGPS;
        EXPECT_TRUE(datos.EventoGPS()->PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealEstado,
                                                        reinterpret_cast<intptr_t>(estado)));
        EXPECT_EQ(cola.Count(), 2u);
    }
    // The data set is gone; what it posted is still the queue's, freed when the queue closes.
    cola.Cierra();
    EXPECT_EQ(cola.Count(), 0u);
}

// A map set that keeps maps, for the tree of loaded elements.
class TMapasPrueba : public TCjtoChartsBase {
public:
    using TCjtoChartsBase::TCjtoChartsBase;
    ~TMapasPrueba() override { mapas.Vacia(true); }
    bool Anyade_Mapa(TElementoGPS* mapa, DString&) override { return mapas.Inserta(mapa) >= 0; }
    bool SinMapas() const override { return mapas.Count() == 0; }
    // Returns the size of the whole vector, including whatever the caller had already put in it,
    // not just the number of maps added here.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams*) override {
        for (int i = 0; i < mapas.Count(); ++i)
            hijos.Inserta(mapas[i]);
        return hijos.Count();
    }
    // Accepts each move, so a true answer from the tree node shows that it passed the request on
    // to the map set.
    bool Desplaza_Orden_hijo(TElementoGPS*, int) override { return true; }
    TVectorElementosGPS mapas{10, 10, true};
};

class LoadedElements : public ::testing::Test {
protected:
    // The maker must be replaced before a data set is built. The test therefore creates its own
    // data set in its body: one held as a fixture member would be constructed before SetUp runs.
    void SetUp() override {
        antes_mapas = CreadorVecino(TVecinoDatos::Mapas);
        RegistraCreadorVecino(TVecinoDatos::Mapas,
                              [](TElementoGPS* p, TDatos_Orvandal*) -> TElementoGPS* { return new TMapasPrueba(p); });
        ramas = Config().Tree_Open_Branched;
        Config().Tree_Open_Branched = false;
    }
    void TearDown() override {
        // Both the maker and the setting are global, so they are put back for the tests that
        // follow.
        RegistraCreadorVecino(TVecinoDatos::Mapas, antes_mapas);
        Config().Tree_Open_Branched = ramas;
    }
    TCreadorVecino antes_mapas = nullptr;
    bool ramas = false;
};

TEST_F(LoadedElements, FlatTreeListsTheMapThenTheTracks) {
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    TLoadedElements& nodo = *datos.LoadedElements();
    EXPECT_EQ(nodo.GetPadre(), &raiz);
    EXPECT_EQ(datos.Tracks().GetPadre(), &nodo);

    TVectorElementosGPS vacio;
    // The node claims to have children even while it is empty, and an expansion that finds none
    // does not count as the first one.
    EXPECT_EQ(nodo.TieneHijos(), 1);
    EXPECT_EQ(nodo.ObtenHijos_Adv(vacio, nullptr), 0);
    EXPECT_FALSE(nodo.ExpandidoUnaVez());

    DString error;
    auto* t1 = new TTrack;
    auto* t2 = new TTrack;
    ASSERT_TRUE(datos.Anyade_Objeto(t1, error));
    // The map is loaded between the two tracks on purpose: the listing below must put it first by
    // kind, not by order of loading.
    auto* mapa = new TElementoGPS(OBJ_MAPA, nullptr);
    ASSERT_TRUE(datos.Anyade_Objeto(mapa, error));
    ASSERT_TRUE(datos.Anyade_Objeto(t2, error));

    TVectorElementosGPS hijos;
    ASSERT_EQ(nodo.ObtenHijos_Adv(hijos, nullptr), 3);
    EXPECT_EQ(hijos[0], mapa);
    EXPECT_EQ(hijos[1], t1);
    EXPECT_EQ(hijos[2], t2);
    EXPECT_TRUE(nodo.ExpandidoUnaVez());
    EXPECT_EQ(datos.Busca_Elemento(mapa), nullptr); // the test map set does not search

    EXPECT_TRUE(nodo.Desplaza_Orden_hijo(mapa, 1));
    // In the flat tree the map's move goes to the map set, which accepts it, while a track cannot
    // be moved this way.
    EXPECT_FALSE(nodo.Desplaza_Orden_hijo(t1, 1));

    // The setting is read at each call, so the same node changes from a flat list to branches
    // without being rebuilt. Moves are then refused for the map as well.
    Config().Tree_Open_Branched = true;
    // This local vector hides the fixture's member of the same name, which holds the saved setting
    // for TearDown.
    TVectorElementosGPS ramas;
    nodo.ObtenHijos_Adv(ramas, nullptr);
    ASSERT_GE(ramas.Count(), 5);
    EXPECT_EQ(ramas[0], &datos.Mapas());
    EXPECT_EQ(ramas[1], &datos.Tracks());
    EXPECT_FALSE(nodo.Desplaza_Orden_hijo(mapa, 1));
    EXPECT_FALSE(nodo.Desplaza_Orden_hijo(t1, 1));
}

class TMovilPrueba : public TMovilNavegacion {
public:
    int ModoEntrenamiento() const override { return modo; }
    bool Navegando() const override { return navegando; }
    int modo = 0;
    bool navegando = false;
};

TEST(NavigationPreview, FieldsFollowTheMobilesTrainingMode) {
    TElementoRaiz raiz;
    TDatosNavigationPreview preview(&raiz);
    // Turns the field codes into one text, in order and with a space after each, so a single
    // comparison covers both which fields appear and their sequence.
    auto campos_de = [&preview]() {
        TCampos c;
        preview.Obten_Campos_Props(c);
        std::string s;
        for (int i = 0; i < c.Count(); ++i)
            s += std::to_string(int(c[i]->campo)) + " ";
        return s;
    };
    EXPECT_EQ(campos_de(), "329 520 ");
    TMovilPrueba movil;
    preview.movil = &movil;
    struct Caso {
        int modo;
        bool navegando;
        const char* campos;
    } casos[] = {{527, false, "329 301 520 "}, {528, false, "329 301 520 "}, {529, true, "329 303 520 "},
                 {530, true, "329 520 "},      {-1, true, "329 520 "},       {0, true, "329 301 520 "},
                 {0, false, "329 520 "}};
    // Modes 527 and 528 add field 301 even when not navigating, and 529 adds 303. Mode 0 adds 301
    // just while navigating, and 530 and -1 add nothing even then. The extra field sits between
    // the two fixed ones.
    for (const Caso& c : casos) {
        movil.modo = c.modo;
        movil.navegando = c.navegando;
        EXPECT_EQ(campos_de(), c.campos) << c.modo;
    }
    TValCampo v;
    // A preview with no parent answers false for field 329, even though that field is among those
    // it lists.
    EXPECT_FALSE(TDatosNavigationPreview(nullptr).Retorna_Val_Campo_Global2(TEnumCampo(329), v, TParamsRetValCampo()));
}

TEST_F(DataSet, ExtentFallsBackToAllDataAndWidensATinyOne) {
    // Distances in metres need the datum table, so the test stops here if it cannot be loaded.
    ASSERT_TRUE(test_support::LoadDatumTable());
    TConfig& config = Config();
    const bool antes = config.Centrar_Waypoints;
    config.Centrar_Waypoints = false;
    // A waypoint's extent takes in its circle (the default radius when it has none): a tiny one here.
    const float radio = float(config.Radio_Default_Balizas_Ruta);
    config.Radio_Default_Balizas_Ruta = 0.1f;
    TRectCoord vacio;
    // With nothing loaded, even the unfiltered pass finds no point and the rectangle stays
    // unfilled, with no margin added around nothing.
    datos.Incre_Extremos(vacio, true);
    EXPECT_FALSE(vacio.Rellenado());

    auto* lista = new TBalizas;
    auto* b = new TBaliza;
    b->punto.De_Doubles(2.0, 41.0);
    lista->Inserta(b, -1, false);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error));
    // Waypoints are not asked for, but an empty extent takes the unfiltered pass.
    TRectCoord rect;
    datos.Incre_Extremos(rect, true);
    ASSERT_TRUE(rect.Rellenado());
    // One point, widened by a margin of 5 km each way.
    EXPECT_GT(rect.Ancho_Metros(), 5000.0);
    EXPECT_GT(rect.Alto_Metros(), 5000.0);
    config.Centrar_Waypoints = antes;
    config.Radio_Default_Balizas_Ruta = radio;
}

TEST_F(DataSet, CollectionsAreNamedInTheCurrentLanguage) {
    datos.Actualiza_Textos();
    EXPECT_STREQ(datos.LoadedElements()->Nombre().c_str(), IdiomaGPS().menu[255].c_str());
    // Menu texts use '&' to mark the shortcut letter; it has to be taken out before the text
    // serves as a collection's name.
    EXPECT_EQ(std::string(datos.Tracks().Nombre().c_str()).find('&'), std::string::npos);
}

TEST(DataSetMembers, ListsTracksAndRoutesTakenOverByASetAreNoFilesOfTheirOwn) {
    TConjuntoElemsGPS set(nullptr);
    set.SetNombre(TStringNomFitx("trip.gpx"));
    TVectorElementosGPS leidos(10, 10, true);
    auto* lista = new TBalizas;
    auto* track = new TTrack;
    auto* ruta = new TRuta;
    for (TElementoGPS* e :
         {static_cast<TElementoGPS*>(lista), static_cast<TElementoGPS*>(track), static_cast<TElementoGPS*>(ruta)}) {
        EXPECT_TRUE(e->IsFile());
        leidos.Inserta(e);
    }
    // Before this call each element is a file in its own right; afterwards the set is the one to
    // be saved, in the single file "trip.gpx".
    set.Asigna_Hijos(leidos);
    for (TElementoGPS* e :
         {static_cast<TElementoGPS*>(lista), static_cast<TElementoGPS*>(track), static_cast<TElementoGPS*>(ruta)}) {
        EXPECT_FALSE(e->IsFile()) << e->Tipo_Obj();
        EXPECT_EQ(e->GetPersistentElem(), &set); // saving it saves the set's file
    }
}

TEST_F(DataSet, NeighboursAreTheSubsystemsOwnClasses) {
    EXPECT_NE(dynamic_cast<TVecVuelos*>(&datos.Tracks()), nullptr);
    EXPECT_NE(dynamic_cast<TVecBalizas*>(&datos.Balizas()), nullptr);
    EXPECT_NE(dynamic_cast<TVecBalizasPOIs*>(&datos.POIs()), nullptr);
    EXPECT_NE(dynamic_cast<TVecRutas*>(&datos.Rutas()), nullptr);
    // Also fails if the test maker of LoadedElements was left registered, as TMapasPrueba is not a
    // TCjtoCharts.
    EXPECT_NE(dynamic_cast<TCjtoCharts*>(&datos.Mapas()), nullptr);
    EXPECT_NE(dynamic_cast<TIndiceMapas*>(&datos.Indice()), nullptr);
    EXPECT_NE(dynamic_cast<TControlFlota*>(&datos.Flota()), nullptr);
    EXPECT_NE(dynamic_cast<TCjtoFotos*>(datos.Fotos()), nullptr);
    EXPECT_NE(dynamic_cast<TBalizas*>(&datos.ListaPOIsInfo()), nullptr);
    EXPECT_STREQ(datos.ListaPOIsInfo().Nombre().c_str(), "Navionics POI info");
    // Maps and reliefs point at each other, so both links are checked; replacing one of the two
    // means setting the other's pointer again.
    EXPECT_EQ(datos.Mapas().relieves, &datos.Relieves());
    EXPECT_EQ(datos.Relieves().mapas, &datos.Mapas());
    EXPECT_EQ(datos.Mapas().GetPadre(), datos.LoadedElements());
    // The selection tolerance grows with the interface scale: a scale of 1 gives 15 and a scale of
    // 2 gives 20.
    EXPECT_FLOAT_EQ(float(Config().tolerancia_seleccion), float(Config().UIWindowsScale) * 5.0f + 10.0f);
}

// A banner controller that records its cancellation.
class TBannersPrueba : public InAppAdsController {
public:
    explicit TBannersPrueba(std::string* registro) : registro(registro) {}
    // The destructor writes to the test's string, which must therefore outlive the data set that
    // owns this controller.
    ~TBannersPrueba() override { *registro += "deleted "; }
    void CancelDownload() override { *registro += "cancelled "; }
    std::string* registro;
};

TEST(DataSetLife, OnlineObjectsAreOwnedAndBannersCancelledFirst) {
    std::string registro;
    {
        TElementoRaiz raiz;
        TDatosSinVista datos(&raiz);
        datos.SetFriends(std::make_unique<TFriends>(&raiz));
        datos.SetRemoteData(std::make_unique<TRemoteData>(nullptr));
        datos.SetBanners(std::make_unique<TBannersPrueba>(&registro));
        TVectorElementosGPS hijos;
        datos.LoadedElements()->ObtenHijos_Adv(hijos, nullptr);
        EXPECT_EQ(hijos.Busca(datos.Friends()), hijos.Count() - 1); // the friends list comes last
    }
    // The test calls neither step itself: the data set's end cancels the download and then deletes
    // the controller, each once and in that order.
    EXPECT_EQ(registro, "cancelled deleted ");
}

} // namespace
