// The viewer's friends commands on appointments and expenses (3210, 3225, 3226, 3231, 3234), the image
// picker and the map tile switch (396), with a front end, a friends service and facade services of the
// test's own that record what the viewer asks of them.
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/forms/appointments.h"
#include "model/interfaces/friends_access.h"
#include "model/interfaces/shell_services.h"
#include "model/dataset/tile_lists.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
#include "viewer/viewer_services.h"

namespace {

// The viewer's constant converted to the element type enum, so that ana can be built as a friend.
// The user's entry and the message are built as OBJ_SINGLETON instead, which lets the tests tell a
// friend from other elements.
constexpr TTipoObjetoGPS kTipoAmigo = TTipoObjetoGPS(TVisor_Orvandal_Comun::kTipoAmigo);

// The user's own entry: records the picture it is given.
class TPropioPrueba : public TElementoGPS {
public:
    TPropioPrueba() : TElementoGPS(OBJ_SINGLETON, nullptr) { SetNombre(TStringNomFitx("me")); }
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& /*error*/) override {
        // A field other than 3209 is refused and leaves foto as it was, so a non-empty foto proves
        // that the picture came through this field.
        if (campo != TEnumCampo(3209)) return false;
        foto = valor.texto.c_str();
        return true;
    }
    std::string foto;
};

// A received expense message of a friend.
class TMensajePrueba : public TElementoGPS, public TMensajeAmigoBase {
public:
    // The friend is given to the base as parent and also kept in amigo, which AmigoMensaje
    // returns.
    explicit TMensajePrueba(TElementoGPS* amigo) : TElementoGPS(OBJ_SINGLETON, amigo), amigo(amigo) {}
    const char* TextoMensaje() const override { return "taxi"; }
    int IdMensaje() const override { return 77; }
    TTempsUTC TiempoMensaje() const override { return TTempsUTC(2026, 3, 4, 5, 6, 7); }
    // Negative on purpose of the trace in ModifyingAnExpenseAnswersTheMessage: -12.5 here is
    // expected to be sent as val:12.50, without the sign.
    double ImporteMensaje() const override { return -12.5; }
    TElementoGPS* AmigoMensaje() const override { return amigo; }
    TDibIG* ImagenMensaje() override { return nullptr; }
    TElementoGPS* amigo;
};

// A friends list: the user (id 12) and the friend ana (345), whose child is an expense message.
class TAmigosPrueba : public TElementoGPS, public TAccesoAmigos {
public:
    TAmigosPrueba() : TElementoGPS(OBJ_SINGLETON, nullptr) {
        ana.SetNombre(TStringNomFitx("ana"));
        ana.SetPadre(this);
    }
    // The parent links are cut while the list and its members all still exist. Afterwards the
    // members go in reverse order, mensaje, ana, yo, with no parent link left between them.
    ~TAmigosPrueba() override {
        mensaje.SetPadre(nullptr);
        ana.SetPadre(nullptr);
    }
    // The interface is const but hands out elements that can be changed. The cast is valid because
    // the fixture creates the list as a non-const object.
    TElementoGPS* AmigoPropio() const override { return const_cast<TPropioPrueba*>(&yo); }
    int NumAmigos() const override { return 1; }
    TElementoGPS* Amigo(int i) const override { return i == 0 ? const_cast<TElementoGPS*>(&ana) : nullptr; }
    // An element that is neither of the two, a null pointer included, gets -1. The ids come back
    // in the sent texts: to:12345 is 12 directly followed by 345, and pag:12 is the user.
    int IdAmigo(const TElementoGPS* e) const override { return e == &yo ? 12 : e == &ana ? 345 : -1; }

    TPropioPrueba yo;
    // Declared before mensaje, which takes its address as parent, so ana is already constructed by
    // then.
    TElementoGPS ana{kTipoAmigo, nullptr};
    TMensajePrueba mensaje{&ana};
};

// One recorded call of EnviaMensaje. The texts are copied, so they can be checked after the
// caller's buffers are gone.
struct Envio {
    TElementoGPS* amigo;
    std::string texto;
    int tipo;
    std::string fichero;
    std::string parametros;
};

class TServicioPrueba : public TServicioAmigosVisor {
public:
    TElementoGPS* EnviaMensaje(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                               TElementoGPS* /*existente*/, const char* parametros, DString& error) override {
        // Recorded before the error check, so a refused send counts as an attempt too. A null file
        // or parameter text is stored as "", but texto itself must not be null, and amigo is kept
        // as it comes, null included.
        envios.push_back({amigo, texto, tipo, fichero ? fichero : "", parametros ? parametros : ""});
        if (!error_envio.empty()) {
            error = error_envio.c_str();
            return nullptr;
        }
        return &enviado;
    }
    TElementoGPS* ListaGastos(TElementoGPS* amigo, DString& /*error*/) override {
        gastos_de.push_back(amigo);
        return &gastos;
    }
    std::vector<Envio> envios;
    std::vector<TElementoGPS*> gastos_de;
    // Empty means that sending succeeds. With a text, each send fails, returning null and that
    // text as its error, until the test clears it.
    std::string error_envio;
    TElementoGPS enviado{OBJ_SINGLETON, nullptr};
    TElementoGPS gastos{OBJ_SINGLETON, nullptr};
};

// The application's pages: the property page lets the test fill the form as the user would, then
// answers as told.
class TFrontEndPrueba : public TFrontEndVisor {
public:
    int ShowProperties(TElementoGPS* elemento, const char* titulo) override {
        paginas.emplace_back(titulo);
        // The form is filled while the page is being shown and whatever the answer will be, so a
        // cancelled or pending page can hold complete data. With rellena set, the element shown
        // must be a TManagerCita.
        if (rellena) rellena(*dynamic_cast<TManagerCita*>(elemento));
        return respuesta;
    }
    void MuestraLista(TElementoGPS* lista, int modo, int flags, const char* titulo) override {
        listas.push_back({lista, modo, flags, titulo});
    }
    struct Lista {
        TElementoGPS* lista;
        int modo, flags;
        std::string titulo;
    };
    std::function<void(TManagerCita&)> rellena;
    // kAceptada ends the page within the command itself. With kPendiente the command returns
    // first, and the test ends the page later through Respuesta_Propiedades.
    int respuesta = kAceptada;
    std::vector<std::string> paginas;
    std::vector<Lista> listas;
};

// The facade's file chooser answers the file the test sets.
class TServiciosPrueba : public TServiciosFachada {
public:
    bool PideNombreFichero(int tipo, TStringNomFitx& nombre, int modo, const char*, int&) override {
        // The request is noted even when the choice is then cancelled. An empty elegido plays the
        // cancel: false is returned and nombre is not touched.
        pedidos.push_back({tipo, modo});
        if (elegido.empty()) return false;
        nombre = TStringNomFitx(elegido.c_str());
        return true;
    }
    std::string elegido;
    std::vector<std::pair<int, int>> pedidos;
};

class TVisorPrueba : public TVisor_Orvandal_Comun {
public:
    using TVisor_Orvandal_Comun::TVisor_Orvandal_Comun;
    std::vector<std::string> errores;

protected:
    // Errors are collected in order instead of being shown, so a test can check both their number
    // and their text.
    void ShowError(const char* texto) override { errores.emplace_back(texto); }
};

class ViewerFriends : public testing::Test {
protected:
    ViewerFriends() : datos(nullptr), visor(&datos) {
        auto lista = std::make_unique<TAmigosPrueba>();
        // The plain pointer is taken before ownership moves to datos. It stays usable because
        // datos keeps the list for the life of the fixture.
        amigos = lista.get();
        datos.SetFriends(std::move(lista));
        visor.SetFrontEnd(&pages);
        visor.SetServicioAmigos(&servicio);
        // The facade services are set through a free function, not on the viewer, so the
        // destructor has to take them back before servicios is destroyed.
        SetServiciosFachada(&servicios);
    }
    ~ViewerFriends() override {
        SetServiciosFachada(nullptr);
        // The form is one shared object that outlives the fixture. It is emptied and detached
        // here, while the friends still exist, so the next test does not find pointers to
        // destroyed elements in it.
        TManagerCita::getI()->Prepara(nullptr, nullptr, nullptr);
        TManagerCita::getI()->SetPadre(nullptr);
    }

    TDatosSinVista datos;
    TAmigosPrueba* amigos = nullptr;
    TFrontEndPrueba pages;
    TServicioPrueba servicio;
    TServiciosPrueba servicios;
    // Declared last, so it is destroyed first, while the data set, pages and services it was given
    // still exist.
    TVisorPrueba visor;
};

void Cita(TManagerCita& f) {
    f.comentario = "lunch";
    // Longitude 2, latitude 41. An appointment is sent with its position, as the pos: part of the
    // text.
    f.lugar.coord.De_Doubles(2.0, 41.0);
}

void Gasto(TManagerCita& f) {
    f.comentario = "taxi";
    // 12.5 is exact in binary, so the expected 12.50 does not depend on rounding.
    f.importe = 12.5f;
}

TEST_F(ViewerFriends, AnAcceptedAppointmentIsSentToTheFriend) {
    pages.rellena = Cita;
    ASSERT_TRUE(visor.Ejecuta_Comanda(3210, &amigos->ana, nullptr));
    ASSERT_EQ(pages.paginas.size(), 1u);
    EXPECT_EQ(pages.paginas[0], "Click_Command_Friends_Send_Cita X");
    ASSERT_EQ(servicio.envios.size(), 1u);
    const Envio& e = servicio.envios[0];
    EXPECT_EQ(e.amigo, &amigos->ana);
    EXPECT_EQ(e.tipo, 3);
    // rfind with start 0 matches only at the beginning, so this is a prefix test. The coordinates
    // after pos: are left out of the comparison.
    EXPECT_EQ(e.texto.rfind("to:12345\r\npos:", 0), 0u) << e.texto;
    EXPECT_NE(e.texto.find("\r\ntext:lunch"), std::string::npos);
    EXPECT_EQ(e.parametros, "");
    EXPECT_EQ(visor.ObjetoSeleccionado(), &servicio.enviado);
    // Only an expense opens the list of expenses afterwards.
    EXPECT_TRUE(pages.listas.empty());
    EXPECT_TRUE(visor.errores.empty());
}

TEST_F(ViewerFriends, ASentExpenseOpensTheFriendsExpenseList) {
    pages.rellena = Gasto;
    ASSERT_TRUE(visor.Ejecuta_Comanda(3225, &amigos->ana, nullptr));
    EXPECT_EQ(pages.paginas.at(0), "Anyadir Gasto");
    ASSERT_EQ(servicio.envios.size(), 1u);
    EXPECT_EQ(servicio.envios[0].tipo, 5);
    EXPECT_EQ(servicio.envios[0].texto, "taxi");
    // The comment travels as the message text and the rest as parameters: the amount with two
    // decimals, then the user's own id 12. A new expense has no idmsgR part, unlike a modified
    // one.
    EXPECT_EQ(servicio.envios[0].parametros, "val:12.50|pag:12|rept:0");
    ASSERT_EQ(servicio.gastos_de.size(), 1u);
    EXPECT_EQ(servicio.gastos_de[0], &amigos->ana);
    ASSERT_EQ(pages.listas.size(), 1u);
    EXPECT_EQ(pages.listas[0].lista, &servicio.gastos);
    EXPECT_EQ(pages.listas[0].modo, 2184);
    EXPECT_EQ(pages.listas[0].flags, 2);
    // The title ends with the name of the friend whose list was asked for.
    EXPECT_EQ(pages.listas[0].titulo, "Lista de Gastos ana");
}

TEST_F(ViewerFriends, ModifyingAnExpenseAnswersTheMessage) {
    // No rellena is set, so what is sent comes from the message: its text, its amount and its id
    // 77 as idmsgR. The recipient is the message's friend, not the message the command was run on.
    ASSERT_TRUE(visor.Ejecuta_Comanda(3231, &amigos->mensaje, nullptr));
    EXPECT_EQ(pages.paginas.at(0), "Modificar_Gasto");
    ASSERT_EQ(servicio.envios.size(), 1u);
    EXPECT_EQ(servicio.envios[0].amigo, &amigos->ana);
    EXPECT_EQ(servicio.envios[0].texto, "taxi");
    EXPECT_EQ(servicio.envios[0].parametros, "val:12.50|idmsgR:77|pag:12|rept:0");
}

TEST_F(ViewerFriends, APageLeftOpenSendsOnAcceptanceAndStaysOpenOnAnError) {
    pages.respuesta = TFrontEndVisor::kPendiente;
    visor.Ejecuta_Comanda(3210, &amigos->ana, nullptr);
    // The viewer keeps 61 as the answer it waits for until the page is accepted without error or
    // cancelled, then goes back to 0.
    EXPECT_EQ(visor.RespuestaEsperada(), 61);
    EXPECT_TRUE(servicio.envios.empty());

    // Accepted while the description is empty: refused, shown, the page stays open.
    TManagerCita::getI()->lugar.coord.De_Doubles(2.0, 41.0);
    EXPECT_FALSE(visor.Respuesta_Propiedades(true));
    ASSERT_EQ(visor.errores.size(), 1u);
    EXPECT_EQ(visor.errores[0], "empty Comment");
    EXPECT_EQ(visor.RespuestaEsperada(), 61);

    TManagerCita::getI()->comentario = "lunch";
    EXPECT_TRUE(visor.Respuesta_Propiedades(true));
    EXPECT_EQ(servicio.envios.size(), 1u);
    EXPECT_EQ(visor.RespuestaEsperada(), 0);
    // A later page end is nobody's answer.
    EXPECT_TRUE(visor.Respuesta_Propiedades(true));
    EXPECT_EQ(servicio.envios.size(), 1u);
}

TEST_F(ViewerFriends, ACancelledPageSendsNothing) {
    // The appointment is complete, so nothing but the cancel can explain that no message is sent.
    // Both ways are covered: a pending page cancelled later, and a page that answers kCancelada at
    // once.
    pages.rellena = Cita;
    pages.respuesta = TFrontEndVisor::kPendiente;
    visor.Ejecuta_Comanda(3210, &amigos->ana, nullptr);
    EXPECT_TRUE(visor.Respuesta_Propiedades(false));
    EXPECT_TRUE(servicio.envios.empty());
    EXPECT_EQ(visor.RespuestaEsperada(), 0);

    pages.respuesta = TFrontEndVisor::kCancelada;
    visor.Ejecuta_Comanda(3225, &amigos->ana, nullptr);
    EXPECT_TRUE(servicio.envios.empty());
    EXPECT_EQ(visor.RespuestaEsperada(), 0);
}

TEST_F(ViewerFriends, AFormWithoutARecipientOrRefusedBySendingIsShownAndNotListed) {
    // On the user's own entry: the form holds the user alone.
    pages.rellena = Cita;
    visor.Ejecuta_Comanda(3210, &amigos->yo, nullptr);
    EXPECT_TRUE(servicio.envios.empty());
    ASSERT_EQ(visor.errores.size(), 1u);
    EXPECT_EQ(visor.errores[0], "no friends selected");

    pages.rellena = Gasto;
    servicio.error_envio = "server down";
    visor.Ejecuta_Comanda(3225, &amigos->ana, nullptr);
    // Unlike the missing recipient, which is refused before the service is called, this failure
    // comes from the service. The attempt is recorded, but no list of expenses is asked for and
    // nothing becomes selected.
    EXPECT_EQ(servicio.envios.size(), 1u);
    ASSERT_EQ(visor.errores.size(), 2u);
    EXPECT_EQ(visor.errores[1], "server down");
    EXPECT_TRUE(servicio.gastos_de.empty());
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
}

TEST_F(ViewerFriends, AnEmptyTextToAFriendSendsNothing) {
    // The null result here comes without an error text, so a caller cannot take null alone as a
    // failure to report.
    EXPECT_EQ(visor.Friends_SendMessage(&amigos->ana, "", 1, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(servicio.envios.empty());
    EXPECT_TRUE(visor.errores.empty());
}

// Command 3208 sends a kind-2 message with an empty body: to a friend that is nothing at all (an empty body to
// a friend is never sent); for any other element it goes to the service, with no friend.
TEST_F(ViewerFriends, TheMessageCommandSendsAnEmptyKind2MessageToTheServiceForAnythingButAFriend) {
    DString error;
    // True means that nothing failed, not that a message went out: with no element, or with a
    // friend, the service is not called.
    EXPECT_TRUE(visor.Envia_Mensaje(nullptr, "ignored", error));
    EXPECT_TRUE(visor.Envia_Mensaje(&amigos->ana, "ignored", error));
    EXPECT_TRUE(servicio.envios.empty());

    ASSERT_TRUE(visor.Ejecuta_Comanda(3208, &amigos->mensaje, "hello"));
    ASSERT_EQ(servicio.envios.size(), 1u);
    EXPECT_EQ(servicio.envios[0].amigo, nullptr);
    // The "hello" given to the command does not reach the service.
    EXPECT_EQ(servicio.envios[0].texto, "");
    EXPECT_EQ(servicio.envios[0].tipo, 2);

    servicio.error_envio = "server down";
    // A failure of the service is what turns the result false, and its text is handed back in
    // error rather than shown.
    EXPECT_FALSE(visor.Envia_Mensaje(&amigos->mensaje, "", error));
    EXPECT_STREQ(error.c_str(), "server down");
}

TEST_F(ViewerFriends, ThePickedPhotoReachesTheExpenseForm) {
    // The page is left pending so that the form is still being edited when the picture arrives.
    pages.respuesta = TFrontEndVisor::kPendiente;
    visor.Ejecuta_Comanda(3225, &amigos->ana, nullptr);
    TManagerCita* cita = TManagerCita::getI();
    DString texto;
    // The form's photo field names the command that opens the picker, which ties the field to the
    // command run below.
    ASSERT_EQ(cita->GetComandaCampo(TManagerCita::Campo_Foto(), texto), 3234);

    servicios.elegido = std::string(ORVAN_TEST_DATA) + "/appointments/receipt_2400x1600.jpg";
    ASSERT_TRUE(visor.Ejecuta_Comanda(3234, cita, nullptr));
    ASSERT_EQ(servicios.pedidos.size(), 1u);
    EXPECT_EQ(servicios.pedidos[0].second, 50);
    EXPECT_STREQ(TVisor_Orvandal_Comun::FicheroImagen().c_str(), servicios.elegido.c_str());
    // The 2400x1600 picture is reduced by 4 on both sides, to 600x400, while the form keeps the
    // path of the full file. The height is compared without its sign, which can differ with the
    // row order of a bitmap.
    EXPECT_EQ(cita->foto_propia.Width(), 600);
    EXPECT_EQ(std::abs(cita->foto_propia.Height()), 400);
    EXPECT_STREQ(cita->Get_Fichero_Foto(), servicios.elegido.c_str());
    EXPECT_TRUE(visor.errores.empty());

    // A file that is no picture: the reader's text is shown.
    visor.EndImagePicker((std::string(ORVAN_TEST_DATA) + "/appointments/igc_positions.txt").c_str(), cita);
    ASSERT_EQ(visor.errores.size(), 1u);
    EXPECT_FALSE(visor.errores[0].empty());

    // A cancelled picker changes nothing.
    servicios.elegido.clear();
    visor.Ejecuta_Comanda(3234, cita, nullptr);
    EXPECT_EQ(visor.errores.size(), 1u);
}

TEST_F(ViewerFriends, APickedImageGoesToTheSelectedElementOrNowhere) {
    // Nothing selected: nothing happens.
    visor.EndImagePicker("/tmp/x.jpg", nullptr);
    EXPECT_TRUE(amigos->yo.foto.empty());
    EXPECT_TRUE(visor.errores.empty());

    // With a null element the picked file goes to the selected one. The path need not exist, since
    // the user's entry only records it.
    visor.SetObjetoSeleccionado(&amigos->yo, -1);
    visor.EndImagePicker("/tmp/x.jpg", nullptr);
    EXPECT_EQ(amigos->yo.foto, "/tmp/x.jpg");

    // Any other element ignores it.
    visor.EndImagePicker("/tmp/y.jpg", &amigos->ana);
    EXPECT_EQ(amigos->yo.foto, "/tmp/x.jpg");
    EXPECT_TRUE(visor.errores.empty());
}

TEST_F(ViewerFriends, TheCameraGetsAFreeNumberedName) {
    visor.PideFoto(1, nullptr);
    const std::string nombre = TVisor_Orvandal_Comun::FicheroImagen().c_str();
    EXPECT_NE(nombre.find("foto"), std::string::npos) << nombre;
    EXPECT_EQ(nombre.substr(nombre.size() - 4), ".jpg");
    // The camera path chooses the file name itself, so the file chooser is not opened.
    EXPECT_TRUE(servicios.pedidos.empty());
}

// ---- Command 396 ----

class TTilingPrueba : public TDescripcionTiles {
public:
    int NumNiveles() const override { return 1; }
    TNivel Nivel(int) const override { return TNivel{256, 256, true}; }
    bool Existe_Tile(int, int, int) const override { return true; }
    void Celda_de_Punto(int, double, double, int& c, int& f) const override { c = f = 0; }
    // Any name is accepted and placed in cell 0,0, so both listed files become tiles. The count of
    // 2 expected later follows from the names, not from distinct cells.
    bool Tile_de_Nombre(const char*, int& c, int& f, TRectIGd&) const override {
        c = f = 0;
        return true;
    }
    TRectIGd RectTile(int, int) const override { return TRectIGd(); }
    void TamanyoImagen(int& ancho, int& alto) const override { ancho = alto = 256; }
    bool Incrementa_Rect_Geo(const TRectIGd&, TRectCoord&) const override { return false; }
    void Lista_Ficheros(std::vector<DString>& nombres, TMonitorProc*) const override {
        nombres.emplace_back("0_0.png");
        nombres.emplace_back("0_1.png");
    }
};

// A map that lists its tile list among its children.
class TMapaPrueba : public TElementoGPS {
public:
    TMapaPrueba() : TElementoGPS(OBJ_MAPA, nullptr), lista(this, &tiling, 1.0f) {}
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams*) override {
        hijos.Inserta(&lista);
        // Returns the size of the whole list, including what the caller had already put in it.
        return hijos.Count();
    }
    // Declared before lista, whose constructor takes its address.
    TTilingPrueba tiling;
    TManagerTileList lista;
};

TEST(ViewerMapTiles, Command396SwitchesTheTileDisplayOfTheMapAndReadsItsTiles) {
    // The setting is global, so it is put to a known value first and restored at the end to keep
    // the tests independent.
    Config().Draw_Map_File_Tiles = false;
    TVisor_Orvandal_Comun visor(nullptr);
    TMapaPrueba mapa;
    EXPECT_FALSE(visor.Comanda_Marcada(396));

    // From the tile list, a child of the map.
    ASSERT_TRUE(visor.Ejecuta_Comanda(396, &mapa.lista, nullptr));
    EXPECT_TRUE(visor.Comanda_Marcada(396));
    EXPECT_TRUE(mapa.lista.cargado);
    EXPECT_EQ(mapa.lista.tiles.Count(), 2);

    visor.Ejecuta_Comanda(396, &mapa, nullptr);
    EXPECT_FALSE(visor.Comanda_Marcada(396));

    // Outside any map nothing changes.
    TElementoGPS suelto(OBJ_SINGLETON, nullptr);
    visor.Ejecuta_Comanda(396, &suelto, nullptr);
    EXPECT_FALSE(visor.Comanda_Marcada(396));
    Config().Draw_Map_File_Tiles = false;
}

TEST(ViewerCommands, OtherCommandsAreNotTheViewers) {
    TVisor_Orvandal_Comun visor(nullptr);
    // False tells the caller that the viewer did not take the command, so it can be offered
    // elsewhere.
    EXPECT_FALSE(visor.Ejecuta_Comanda(3232, nullptr, nullptr));
    // The viewer does run 3210, but it is an action without an on or off state, so it is not
    // reported as marked.
    EXPECT_FALSE(visor.Comanda_Marcada(3210));
}

} // namespace
