// The viewer's small services for the program and its pages: the empty-data check behind the save and
// close-all commands, the text view of text files and attachments, the message to the main window, and the
// extra text the common viewer does not have.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/rich_text.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "platform/ui_message_queue.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_callbacks.h"

namespace {

// The viewer with its data set, as the engine interface binds them.
struct VisorServicios {
    // The viewer and its data set point at each other: datos takes the viewer's address when it is
    // built, and SetDatos closes the loop. Members are built in declaration order and destroyed in
    // reverse, so visor must stay declared above datos for the viewer to outlive the data set that
    // refers to it.
    VisorServicios() : datos(&visor) { visor.SetDatos(&datos); }
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

// Asks the viewer for the command's state and passes on only the enabled flag. The flag starts
// false, so a command the viewer leaves untouched reads as disabled.
bool Habilitado(TVisor_Orvandal_Comun& visor, int comanda) {
    int tipo = 0, valor = 0;
    bool visible = false, habilitado = false;
    TCommandOrvandaladv r(comanda, "", nullptr);
    visor.GetCommandState(r, tipo, valor, visible, habilitado);
    return habilitado;
}

TEST(ViewerServices, SaveAndCloseAllAreEnabledOnlyWithData) {
    VisorServicios v;
    EXPECT_TRUE(v.visor.DatosVacios(0));
    for (int c : {COMANDA_GUARDAR_FICHEROS, COMANDA_CERRAR_TODO})
        EXPECT_FALSE(Habilitado(v.visor, c)) << c;

    auto* track = new TTrack();
    // Two points, 0.001 degrees of longitude and 60 seconds apart: times 100000 and 100060.
    for (int i = 0; i < 2; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(7.42 + i * 0.001, 43.73);
        p.tiempo = 1.0e5 + i * 60.0;
        track->Anyade_Punto_Temps(p, 900.0);
    }
    DString error;
    // From here the data set owns the track, so the test must not delete it.
    ASSERT_TRUE(v.datos.Anyade_Objeto(track, error)) << error.c_str();
    EXPECT_FALSE(v.visor.DatosVacios(0));
    for (int c : {COMANDA_GUARDAR_FICHEROS, COMANDA_CERRAR_TODO})
        EXPECT_TRUE(Habilitado(v.visor, c)) << c;
}

TEST(ViewerServices, TheCommonViewerHasNoExtraText) {
    VisorServicios v;
    // The string starts filled so that the empty result proves the call clears it even though it
    // returns false.
    DString texto("left over");
    EXPECT_FALSE(v.visor.Obten_Texto_Extra(texto));
    EXPECT_STREQ(texto.c_str(), "");
}

// What the program's text view was handed.
struct VistaTexto {
    int llamadas = 0;
    std::string texto, titulo;
    int modo = -1;
};

// The app argument is the pointer given to Set along with this function, here the test's
// VistaTexto. Null strings are stored as empty because assigning a null pointer to a std::string
// is undefined.
bool RecibeTexto(void* app, const char* texto, const char* titulo, int modo) {
    auto* v = static_cast<VistaTexto*>(app);
    ++v->llamadas;
    v->texto = texto ? texto : "";
    v->titulo = titulo ? titulo : "";
    v->modo = modo;
    return true;
}

class TextView : public test_support::TempFolderTest {};

TEST_F(TextView, AMissingFileIsAnErrorThatNamesIt) {
    VisorServicios v;
    VistaTexto vista;
    // The view is registered although it must stay unused: the zero count at the end then shows
    // that the failure comes before any call to it.
    v.visor.CallbacksDevice().text_views.Set(&RecibeTexto, &vista);
    TStringNomFitx f(P("absent.txt").c_str());
    DString error;
    EXPECT_FALSE(v.visor.Muestra_Texto(nullptr, f, error, "Notes", TVisor_Orvandal_Comun::kModoTextoNormal));
    EXPECT_NE(std::string(error.c_str()).find("absent.txt"), std::string::npos) << error.c_str();
    EXPECT_EQ(vista.llamadas, 0);
}

TEST_F(TextView, WithoutTheProgramsViewAnExistingFileCountsAsShown) {
    VisorServicios v;
    test_support::Spit(P("note.txt"), "Bring water.\n");
    TStringNomFitx f(P("note.txt").c_str());
    DString error;
    EXPECT_TRUE(v.visor.Muestra_Texto(nullptr, f, error, "Notes", TVisor_Orvandal_Comun::kModoTextoNormal));
}

TEST_F(TextView, APageReachesTheViewConvertedWithItsTitleAndMode) {
    VisorServicios v;
    VistaTexto vista;
    v.visor.CallbacksDevice().text_views.Set(&RecibeTexto, &vista);
    test_support::Spit(P("page.html"), "<html><body><p>Summit <b>ahead</b></p></body></html>");
    TStringNomFitx f(P("page.html").c_str());
    DString error;
    ASSERT_TRUE(v.visor.Muestra_Texto(nullptr, f, error, "Guide", TVisor_Orvandal_Comun::kModoTextoModal));
    ASSERT_EQ(vista.llamadas, 1);
    // The expected text comes from the same converter, so this line holds whatever spacing the
    // converter produces. The two searches below check independently that the words survive and
    // the tags do not.
    EXPECT_EQ(vista.texto, TConversorTextoEnriquecido(f).Texto());
    EXPECT_NE(vista.texto.find("Summit"), std::string::npos);
    EXPECT_EQ(vista.texto.find("<b>"), std::string::npos) << "the markup is converted, not shown";
    EXPECT_EQ(vista.titulo, "Guide");
    EXPECT_EQ(vista.modo, TVisor_Orvandal_Comun::kModoTextoModal);
}

TEST_F(TextView, TextAttachmentsOpenInTheViewModalWhenTheirNameAsks) {
    VisorServicios v;
    VistaTexto vista;
    v.visor.CallbacksDevice().text_views.Set(&RecibeTexto, &vista);
    test_support::Spit(P("story.txt"), "Once upon a pass.\n");
    // Only story.txt is written to disk. The second case still has to succeed and deliver that
    // file's text, so the {MODAL} mark selects the mode and is not part of the name that gets
    // opened.
    struct Caso {
        std::string nombre;
        int modo;
    } casos[] = {{P("story.txt"), TVisor_Orvandal_Comun::kModoTextoNormal},
                 {P("story{MODAL}.txt"), TVisor_Orvandal_Comun::kModoTextoModal}};
    for (const Caso& c : casos) {
        TStringNomFitx f(c.nombre.c_str());
        DString texto;
        EXPECT_TRUE(v.visor.Ejecuta_Adjunto(nullptr, f, texto, false, 0, nullptr, "Story")) << c.nombre;
        EXPECT_EQ(vista.modo, c.modo) << c.nombre;
        EXPECT_EQ(vista.titulo, "Story");
        EXPECT_NE(vista.texto.find("Once upon a pass."), std::string::npos);
    }
    // The record is not reset between cases, so one call for each of the two names adds up to 2.
    EXPECT_EQ(vista.llamadas, 2);
}

TEST_F(TextView, ATextFileOpenedByNameGoesToTheView) {
    VisorServicios v;
    VistaTexto vista;
    v.visor.CallbacksDevice().text_views.Set(&RecibeTexto, &vista);
    test_support::Spit(P("readme.txt"), "Route notes\n");
    EXPECT_TRUE(v.visor.Muestra_Texto_Fichero(P("readme.txt").c_str()));
    ASSERT_EQ(vista.llamadas, 1);
    EXPECT_EQ(vista.modo, TVisor_Orvandal_Comun::kModoTextoNormal);
    // A missing file gives false and leaves the count at 1, so the view is not opened with empty
    // text.
    EXPECT_FALSE(v.visor.Muestra_Texto_Fichero(P("gone.txt").c_str()));
    EXPECT_EQ(vista.llamadas, 1);
}

TEST(ViewerServices, AWindowMessageReachesTheMainWindowsQueue) {
    orvan_platform::ColaMensajesUI cola; // outlives the data set that posts into it
    VisorServicios v;
    EXPECT_FALSE(v.visor.Post_Mensaje_Ventana(0x8001, 7, 9)) << "no window yet";
    v.datos.SetEventWindow(&cola);
    ASSERT_TRUE(v.visor.Post_Mensaje_Ventana(0x8001, 7, 9));
    orvan_platform::MensajeUI m;
    ASSERT_TRUE(cola.Toma(m));
    // The two parameters differ, 7 and 9, so swapping them on the way would show.
    EXPECT_EQ(m.mensaje, 0x8001u);
    EXPECT_EQ(m.wparam, 7u);
    EXPECT_EQ(m.lparam, 9);
    // The data set still has the queue as its window, so the false below comes from the closed
    // queue refusing the message, unlike the first false, when no window was set.
    cola.Cierra();
    EXPECT_FALSE(v.visor.Post_Mensaje_Ventana(0x8001, 7, 9)) << "a closed queue takes nothing";
}

} // namespace
