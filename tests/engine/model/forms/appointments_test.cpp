// The appointment and expense form: the message texts it composes (checked against gpsbabel's IGC
// positions), the refusals in their order, the recipients it lets the page change, and the photo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/forms/appointments.h"
#include "model/fields/field_lists.h"
#include "model/interfaces/friends_access.h"
#include "model/interfaces/system_numbers.h"
#include "test_support/fixture_table.h"

namespace {

// A friends list: the user (id 12) and three friends (ids 345, 6, 7).
class TAmigosPrueba : public TElementoGPS, public TAccesoAmigos {
public:
    // ids is keyed by the addresses of the elements, yo included, so this object must stay where
    // it was built. The ids differ from the indexes, so a mix-up of the two shows in the texts.
    TAmigosPrueba() : TElementoGPS(OBJ_SINGLETON, nullptr) {
        yo.SetNombre(TStringNomFitx("me"));
        ids[&yo] = 12;
        const char* nombres[] = {"ana", "bob", "cai"};
        const int numeros[] = {345, 6, 7};
        for (int i = 0; i < 3; ++i) {
            auto e = std::make_unique<TElementoGPS>(OBJ_SINGLETON, this);
            e->SetNombre(TStringNomFitx(nombres[i]));
            ids[e.get()] = numeros[i];
            lista.push_back(std::move(e));
        }
    }
    // lista owns the friends, which also have this object as their parent. The link is cut first,
    // so no friend is freed while tied to a parent that is itself being destroyed.
    ~TAmigosPrueba() override {
        for (auto& e : lista)
            e->SetPadre(nullptr);
    }
    // The interface is const but hands out an element that can be changed, hence the cast.
    TElementoGPS* AmigoPropio() const override { return const_cast<TElementoGPS*>(&yo); }
    int NumAmigos() const override { return int(lista.size()); }
    // An index out of range, negative ones included, gives null.
    TElementoGPS* Amigo(int i) const override { return i >= 0 && i < NumAmigos() ? lista[size_t(i)].get() : nullptr; }
    // -1 stands for an element that is not in the list, null included.
    int IdAmigo(const TElementoGPS* e) const override {
        auto it = ids.find(e);
        return it == ids.end() ? -1 : it->second;
    }

    // The user has no parent and is not in lista, so NumAmigos counts just the three friends.
    TElementoGPS yo{OBJ_SINGLETON, nullptr};
    std::vector<std::unique_ptr<TElementoGPS>> lista;
    std::map<const TElementoGPS*, int> ids;
};

// A received expense message.
class TMensajePrueba : public TMensajeAmigoBase {
public:
    const char* TextoMensaje() const override { return "taxi"; }
    int IdMensaje() const override { return 77; }
    // The six parts all differ, so a swapped pair would show.
    TTempsUTC TiempoMensaje() const override { return TTempsUTC(2026, 3, 4, 5, 6, 7); }
    // Negative on purpose: the form is expected to take the amount without its sign.
    double ImporteMensaje() const override { return -12.5; }
    TElementoGPS* AmigoMensaje() const override { return nullptr; }
    TDibIG* ImagenMensaje() override { return &imagen; }
    TDibIG imagen;
};

class AppointmentForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The form is a single object shared by the tests, so what one test leaves in it reaches
        // the next; Prepara and the cleared read-only flag give each test the same start, with the
        // user and the first friend as recipients.
        f = TManagerCita::getI();
        f->Prepara(&amigos, amigos.Amigo(0), nullptr);
        f->PonFlag(TElementoGPS::kFlagSoloLectura, false);
        // The form registers its fields when it lists them; the tests look them up by key.
        for (int tipo : {TManagerCita::kGasto, TManagerCita::kCita}) {
            // Each kind lists fields of its own, so both are gone through. The appointment comes
            // last and is the kind the form is left with.
            f->tipo = tipo;
            TCampos campos;
            f->Obten_Campos_Props(campos);
        }
    }
    // The form outlives this fixture's friends list, so it is detached before amigos is destroyed.
    void TearDown() override { f->SetPadre(nullptr); }

    // Tells only whether the value was accepted; the error text is dropped, so a test that needs
    // it calls the form directly.
    bool Pon(TEnumCampo campo, double numero, const char* texto = "") {
        DString error;
        return f->Modifica_Campo_Global2(campo, TValCampo(numero, texto, nullptr), error);
    }
    // For refusals only: a message that is composed after all fails the test here.
    std::string Error() {
        DString cuerpo, parametros, error;
        EXPECT_FALSE(f->Genera_Mensaje(cuerpo, parametros, error));
        return error.c_str();
    }
    // Finds a field by its key, which works once SetUp has made the form register its fields.
    static TEnumCampo Campo(const char* clave) { return Campo_Por_Nombre(clave); }

    TAmigosPrueba amigos;
    TManagerCita* f = nullptr;
};

TEST_F(AppointmentForm, AppointmentBodyHoldsIdsIgcPositionTimeAndText) {
    // Columns: lat lon, the position of gpsbabel's IGC B record (tests/data/appointments/make_fixtures.sh).
    for (const auto& linea : test_support::ReadTable("appointments/igc_positions.txt")) {
        f->Prepara(&amigos, amigos.Amigo(0), nullptr);
        f->tipo = TManagerCita::kCita;
        f->comentario = "dinner";
        // De_Doubles takes the longitude first while the table has the latitude first, hence the
        // crossed columns.
        f->lugar.coord.De_Doubles(linea.Number(1), linea.Number(0));
        f->tiempo = TTempsUTC(2026, 12, 14, 10, 0, 0);
        DString cuerpo, parametros, error;
        ASSERT_TRUE(f->Genera_Mensaje(cuerpo, parametros, error)) << error.c_str();
        // The ids of the user, 12, and of the friend, 345, follow each other with nothing between
        // them. Lines end in CR LF except the last, and the time is UTC.
        EXPECT_EQ(std::string(cuerpo.c_str()),
                  "to:12345\r\npos:" + linea.fields[2] + "\r\ntime:2026-12-14T10:00:00Z\r\ntext:dinner");
        // An appointment goes whole into the body; an expense puts its numbers into the parameters
        // and leaves just the comment in the body.
        EXPECT_TRUE(parametros.IsEmpty());
    }
    // The addressee is the first friend and not the user, who is recipient 0.
    EXPECT_EQ(f->Get_Destinatario(), amigos.Amigo(0));
}

TEST_F(AppointmentForm, AppointmentWithOnlyTheUserHasNoAddressee) {
    // Without a friend the user is the one recipient.
    f->Prepara(&amigos, nullptr, nullptr);
    f->comentario = "x";
    f->lugar.coord.De_Doubles(2.0, 41.0);
    DString cuerpo, parametros, error;
    ASSERT_TRUE(f->Genera_Mensaje(cuerpo, parametros, error));
    // A match at position 0 means that the body starts so; the line end right after 12 shows that
    // no other id follows.
    EXPECT_EQ(std::string(cuerpo.c_str()).rfind("to:12\r\n", 0), 0u);
    EXPECT_EQ(f->Get_Destinatario(), nullptr);
}

TEST_F(AppointmentForm, ExpenseParameterText) {
    struct Caso {
        float importe;
        // Only a positive id gives an idmsgR part: 77 does, 0 and -3 do not.
        int respondido;
        // An index into the recipients, written as that person's id: 0 gives 12, the user, and 1
        // gives 345, the friend.
        int pagador;
        int reparto;
        const char* esperado;
    } casos[] = {
        {2.5f, 0, 1, 1, "val:2.50|pag:345|rept:1"},
        {2.5f, 77, 0, 2, "val:2.50|idmsgR:77|pag:12|rept:2"},
        {0.125f, 0, 0, 0, "val:0.13|pag:12|rept:0"},
        {1234.0f, -3, 1, 0, "val:1234.00|pag:345|rept:0"},
    };
    // 0.125 has an exact binary form, so it is a true tie, and the expected 0.13 means that ties
    // go up; printf's usual rounding to even would give 0.12.
    for (const Caso& c : casos) {
        f->Prepara(&amigos, amigos.Amigo(0), nullptr);
        f->tipo = TManagerCita::kGasto;
        f->comentario = "lunch";
        f->importe = c.importe;
        f->id_respondido = c.respondido;
        f->pagador = c.pagador;
        f->reparto = c.reparto;
        DString cuerpo, parametros, error;
        ASSERT_TRUE(f->Genera_Mensaje(cuerpo, parametros, error)) << error.c_str();
        EXPECT_STREQ(parametros.c_str(), c.esperado);
        EXPECT_STREQ(cuerpo.c_str(), "lunch");
    }
}

TEST_F(AppointmentForm, RefusalsComeInTheirOrder) {
    f->tipo = TManagerCita::kGasto;
    f->importe = 0.005f;
    // The friend goes first because a removal moves the later recipients up: with the user removed
    // first, the friend would be at index 0.
    ASSERT_TRUE(Pon(TManagerCita::Campo_Quien(1), 0, "")); // the friend
    ASSERT_TRUE(Pon(TManagerCita::Campo_Quien(0), 0, "")); // the user
    ASSERT_EQ(f->destinatarios.Count(), 0);
    EXPECT_EQ(Error(), "no friends selected");
    // Brings the recipients back. From here one lack is mended at a time, and the next refusal in
    // the order shows.
    f->Prepara(&amigos, amigos.Amigo(0), nullptr);
    f->tipo = TManagerCita::kGasto;
    f->importe = 0.005f;
    EXPECT_EQ(Error(), "empty Comment");
    f->comentario = "x";
    // 0.005 counts as no amount when the message is composed, although the amount field does show
    // a text for it.
    EXPECT_EQ(Error(), "empty value");
    // The same small amount no longer matters: an appointment is refused for its place instead.
    f->tipo = TManagerCita::kCita;
    f->lugar.coord = TPuntoCoord();
    EXPECT_EQ(Error(), "wrong geocode");
}

TEST_F(AppointmentForm, WhoFieldsRemoveAndAppendRecipients) {
    f->tipo = TManagerCita::kCita;
    TCampos campos;
    f->Obten_Campos_Props(campos);
    // Where, Comment, Who 0..2 (the last one empty), WhenF, WhenH.
    ASSERT_EQ(campos.Count(), 7);
    EXPECT_EQ(campos.Dato(0).campo, Campo("CFriendsCita::Where"));
    EXPECT_EQ(campos.Dato(4).campo, TManagerCita::Campo_Quien(2));
    // A field that holds a friend can be deleted; the empty one at the end cannot.
    EXPECT_TRUE(f->PropiedadDeleteable(TManagerCita::Campo_Quien(1)));
    EXPECT_FALSE(f->PropiedadDeleteable(TManagerCita::Campo_Quien(2)));

    // The extra field offers the friends not yet invited.
    VectorP<TValCampo> lista(4, 4, true);
    ASSERT_TRUE(f->Get_Lista_Campo(nullptr, TManagerCita::Campo_Quien(2), lista));
    ASSERT_EQ(lista.Count(), 2);
    // The value of a choice is the index in the friends list: ana, index 0, is already invited, so
    // the first choice is 1.
    EXPECT_EQ(lista[0]->valor, 1);
    EXPECT_STREQ(lista[1]->texto.c_str(), "cai");

    // Filling the empty field appends a recipient; the form takes the friend from the index 2.
    ASSERT_TRUE(Pon(TManagerCita::Campo_Quien(2), 2, "cai"));
    ASSERT_EQ(f->destinatarios.Count(), 3);
    EXPECT_EQ(f->destinatarios[2], amigos.Amigo(2));
    ASSERT_TRUE(Pon(TManagerCita::Campo_Quien(1), 99, "nobody")); // no such friend: unchanged
    EXPECT_EQ(f->destinatarios[1], amigos.Amigo(0));
    // An empty text removes the recipient, and cai moves from index 2 to 1. The unknown name above
    // had a text and so removed nobody.
    ASSERT_TRUE(Pon(TManagerCita::Campo_Quien(1), 0, ""));
    ASSERT_EQ(f->destinatarios.Count(), 2);
    EXPECT_EQ(f->destinatarios[1], amigos.Amigo(2));
    TValCampo v;
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(TManagerCita::Campo_Quien(1), v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "cai");
}

TEST_F(AppointmentForm, ExpenseKeepsRecipientsDateAndTimeReadOnly) {
    f->tipo = TManagerCita::kGasto;
    TCampos campos;
    f->Obten_Campos_Props(campos);
    // Comment, Importe, Foto, Pagador, Reparto, Who 0 and 1, WhenF, WhenH.
    ASSERT_EQ(campos.Count(), 9);
    for (const char* clave : {"CFriendsCita::WhenF", "CFriendsCita::WhenH"})
        EXPECT_EQ(f->Campo_Global_Editable(Campo(clave)), 0) << clave;
    // The people and the date of an expense are fixed, while its amount can be edited.
    EXPECT_EQ(f->Campo_Global_Editable(TManagerCita::Campo_Quien(0)), 0);
    EXPECT_EQ(f->Campo_Global_Editable(Campo("CFriendsGasto::Importe")), 1);
    EXPECT_FALSE(f->PropiedadDeleteable(TManagerCita::Campo_Quien(1)));
    VectorP<TValCampo> lista(4, 4, true);
    EXPECT_FALSE(f->Get_Lista_Campo(nullptr, TManagerCita::Campo_Quien(1), lista));
    // The read-only flag locks even the fields that the expense leaves open.
    f->PonFlag(TElementoGPS::kFlagSoloLectura, true);
    EXPECT_EQ(f->Campo_Global_Editable(Campo("CFriendsGasto::Importe")), 0);
    f->PonFlag(TElementoGPS::kFlagSoloLectura, false);

    DString texto;
    // The photo field answers with a command instead of being typed in; fields without a command
    // give -1.
    EXPECT_EQ(f->GetComandaCampo(Campo("CFriendsGasto::Foto"), texto), COMANDA_FOTO_GASTO);
    EXPECT_EQ(f->GetComandaCampo(Campo("CFriendsCita::Comment"), texto), -1);
}

TEST_F(AppointmentForm, ExpenseValuesAndTheirBadInput) {
    f->tipo = TManagerCita::kGasto;
    const TEnumCampo importe = Campo("CFriendsGasto::Importe");
    const TEnumCampo reparto = Campo("CFriendsGasto::Reparto");
    const TEnumCampo pagador = Campo("CFriendsGasto::Pagador");
    TValCampo v;
    // An amount below a thousandth is shown as an empty text, while 0.005 is shown.
    ASSERT_TRUE(Pon(importe, 0.0009));
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(importe, v, TParamsRetValCampo()));
    EXPECT_TRUE(v.texto.IsEmpty());
    ASSERT_TRUE(Pon(importe, 0.005));
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(importe, v, TParamsRetValCampo()));
    EXPECT_FALSE(v.texto.IsEmpty());

    ASSERT_TRUE(Pon(reparto, 2));
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(reparto, v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "Prestamo");
    ASSERT_TRUE(Pon(pagador, 1));
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(pagador, v, TParamsRetValCampo()));
    EXPECT_STREQ(v.texto.c_str(), "ana");

    // The amount is kept as a float, whose range ends near 3.4e38, so 1e300 and -1e39 are refused
    // like NaN.
    for (double malo : {double(NAN), 1e300, -1e39})
        EXPECT_FALSE(Pon(importe, malo)) << malo;
    // There are two recipients, so the payer can be 0 or 1.
    EXPECT_FALSE(Pon(pagador, 2));
    EXPECT_FALSE(Pon(pagador, -1));
    // The values of this field end at 2.
    EXPECT_FALSE(Pon(reparto, 3));
    EXPECT_FALSE(Pon(Campo("CFriendsCita::WhenF"), NAN));
    // A refused value leaves the one set before it.
    EXPECT_EQ(f->pagador, 1);
    EXPECT_EQ(f->reparto, 2);
    EXPECT_FALSE(Pon(Campo("CFriendsCita::Where"), 0, "x"));
}

TEST_F(AppointmentForm, DateEditKeepsTheTimeOfDayAndTimeEditReplacesAll) {
    f->tiempo = TTempsUTC(2026, 12, 14, 10, 20, 30);
    const TTempsLocal otro(TTempsUTC(2027, 1, 2, 3, 4, 5));
    // The new date brings its year and day, while 10:20 stays.
    ASSERT_TRUE(Pon(Campo("CFriendsCita::WhenF"), otro.Segs1970()));
    EXPECT_EQ(f->tiempo.anyo, 2027);
    EXPECT_EQ(f->tiempo.dia, 2);
    EXPECT_EQ(f->tiempo.hora, 10);
    EXPECT_EQ(f->tiempo.minuto, 20);
    // The same instant set through the time field brings the hour as well: it goes in from a local
    // time and comes back as 03:04 UTC.
    ASSERT_TRUE(Pon(Campo("CFriendsCita::WhenH"), otro.Segs1970()));
    EXPECT_EQ(f->tiempo.hora, 3);
    EXPECT_EQ(f->tiempo.minuto, 4);
}

TEST_F(AppointmentForm, PreparedFromAMessageTakesItsValues) {
    TMensajePrueba m;
    f->Prepara(&amigos, amigos.Amigo(1), &m);
    EXPECT_STREQ(f->comentario.c_str(), "taxi");
    // The message says -12.5; the form keeps the size of the amount and drops the sign.
    EXPECT_FLOAT_EQ(f->importe, 12.5f);
    EXPECT_EQ(f->id_respondido, 77);
    // The form points at the message's own picture and makes no copy, so the message must outlive
    // that use.
    EXPECT_EQ(f->foto, &m.imagen);
    EXPECT_EQ(f->tiempo.anyo, 2026);
    EXPECT_EQ(f->tiempo.segundos, 7.0f);
    // The user and the friend given to Prepara.
    EXPECT_EQ(f->destinatarios.Count(), 2);
    EXPECT_EQ(f->Get_Fichero_Foto(), nullptr); // the picture holds no image
}

TEST_F(AppointmentForm, LargePhotoIsHalvedAndAnUnreadableOneRefused) {
    const TEnumCampo foto = Campo("CFriendsGasto::Foto");
    const std::string fichero = std::string(ORVAN_TEST_DATA) + "/appointments/receipt_2400x1600.jpg";
    ASSERT_TRUE(Pon(foto, 0, fichero.c_str()));
    // Halved twice: 2400 by 1600 becomes 1200 by 800 and then 600 by 400.
    EXPECT_EQ(f->foto_propia.Width(), 600);
    EXPECT_EQ(std::abs(f->foto_propia.Height()), 400); // a top-down picture has a negative height
    ASSERT_NE(f->Get_Fichero_Foto(), nullptr);
    // The file name is still that of the photo chosen; the reduced picture is held apart in
    // foto_propia.
    EXPECT_EQ(std::string(f->Get_Fichero_Foto()), fichero);

    // A text file stands in for a photo that cannot be read.
    const std::string malo = std::string(ORVAN_TEST_DATA) + "/appointments/igc_positions.txt";
    DString error;
    EXPECT_FALSE(f->Modifica_Campo_Global2(foto, TValCampo(0, malo.c_str(), nullptr), error));
    // The refusal must come with a text for the user.
    EXPECT_FALSE(error.IsEmpty());
}

} // namespace
