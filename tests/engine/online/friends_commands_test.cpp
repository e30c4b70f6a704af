// Tests of the friends service the viewer holds (online/friends_commands.h): switching on and off, the
// account dialog and the login, leaving, adding and inviting, groups, the timer step, chats and expenses,
// objects and attachments. The friends' server protocol talks to the loopback friends service
// (tests/test_support/friends_service.h); the application's dialogs are callbacks that answer from a script
// and record what was asked; the fleet, the clock, the sounds and the shell are the service's seams.
#include "online/friends_commands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/xml.h"
#include "gps/protocols/friends_server_protocol.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/system_numbers.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_client_port.h"
#include "online/friends_list.h"
#include "online/friends_notifications.h"
#include "online/social_network.h"
#include "online/web_account.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/data_set_double.h"
#include "test_support/datum_table.h"
#include "test_support/friends_service.h"
#include "test_support/temp_folder.h"
#include "viewer/viewer.h"
#include "model/elements/element_vector.h"
#include "viewer/viewer_callbacks.h"
#include "waypoints/waypoint.h"

namespace {

using test_support::FriendsService;

// What the application was asked.
struct Asked {
    std::string kind; // "text", "radio", "list", "box", "close"
    std::string prompt;
    std::string initial;
    int options = 0; // input options, list mode or box flags
    // For "radio" these are the option texts. For "list" the single entry is the context menu
    // flags written as a decimal number, so "2" there is a flag value and not a choice.
    std::vector<std::string> choices;
    TElementoGPS* root = nullptr;
};

// A viewer whose outward effects end in vectors the tests read. Conversations with the user do not
// pass through these overrides but through the callbacks the fixture registers.
class RecordingViewer : public TVisor_Orvandal_Comun {
public:
    using TVisor_Orvandal_Comun::TVisor_Orvandal_Comun;
    void ShowError(const char* texto) override { errors.emplace_back(texto); }
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) override {
        notices.emplace_back(elemento, int(tipo));
    }
    // The friends server switch, recorded (the fleet's sources are not started here).
    void Conecta_Servidor_Amigos(int tipo) override { servers.push_back(tipo); }
    // Unlike the other overrides here, this one also runs the base version, so the viewer really
    // lets go of the element. The stored pointer may outlive its element and is good for comparing
    // addresses, not for reading.
    void Destroying(TElementoGPS* elemento) override {
        forgotten.push_back(elemento);
        TVisor_Orvandal_Comun::Destroying(elemento);
    }
    // The photo request of the viewer, recorded (no camera or file dialog here).
    void PideFoto(int tipo, TElementoGPS* elemento) override { photos.emplace_back(tipo, elemento); }
    std::vector<int> servers;
    std::vector<TElementoGPS*> forgotten;
    std::vector<std::pair<int, TElementoGPS*>> photos;
    std::vector<std::string> errors;
    std::vector<std::pair<TElementoGPS*, int>> notices;
};

// The service with its seams recorded: a fake clock that the stop's work advances, sounds, the shell.
class RecordingService : public TServicioAmigos {
public:
    RecordingService(TVisor_Orvandal_Comun& v, TProtocolo_zPosServer& p, std::string downloads)
        : TServicioAmigos(v), protocol(p), downloads(std::move(downloads)) {}

    // Stands for the friends source being on. ShowDataTree acts as a switch on this state: with
    // false it starts the service and with true it stops it, so tests set it before each call.
    bool running = false;
    // The start goes through the service's own switch (the viewer's) instead of the recorded one.
    bool throughViewer = false;
    int starts = 0, stops = 0, saves = 0;
    // The service's clock in milliseconds. It moves only when a test adds to it, when a stop takes
    // stopTakes or when the service waits, so the timing tests run without real delays and give
    // exact numbers.
    uint64_t now = 1000;
    uint64_t stopTakes = 0;
    std::vector<uint64_t> waits;
    std::vector<std::string> sounds, opened, events, commands;
    int closedTree = 0;
    std::vector<std::pair<TElementoGPS*, std::string>> pages;
    std::unique_ptr<TFuncEvent> pageNext;
    int repaints = 0;
    TProtocolo_zPosServer& protocol;
    std::string downloads;

    TStringNomFitx CarpetaDescargas() const override { return TStringNomFitx(downloads.c_str()); }

protected:
    bool HayFuenteAmigos() override { return running; }
    // With throughViewer set, the call returns before running is touched, so that path shows what
    // reaches the viewer and leaves the source reported as off.
    bool Conecta_Servidor_Amigos(int tipo) override {
        ++starts;
        if (throughViewer) return TServicioAmigos::Conecta_Servidor_Amigos(tipo);
        running = true;
        return true;
    }
    // The stop's work is simulated by moving the clock forward. The service then measures that
    // time as if it had passed and works out the rest of its wait from it.
    void ParaFuenteAmigos() override {
        ++stops;
        running = false;
        now += stopTakes;
    }
    TProtocolo_zPosServer* Protocolo() override { return &protocol; }
    uint64_t AhoraMs() override { return now; }
    // Records the wait and advances the clock by the same amount instead of sleeping. A loop that
    // waits for a deadline therefore still ends, and hundreds of waits cost no time.
    void EsperaMs(uint64_t ms) override {
        waits.push_back(ms);
        now += ms;
    }
    void Sonido(const char* nombre) override { sounds.emplace_back(nombre); }
    bool AbreConShell(const TStringNomFitx& f) override {
        opened.emplace_back(f.c_str());
        return true;
    }
    void EventoUso(const char* e) override { events.emplace_back(e); }
    void CierraPaginaArbol() override { ++closedTree; }
    void Repinta() override { ++repaints; }
    // The page is recorded and left open, with a copy of its continuation kept because the answer
    // comes after this call has returned. The reset comes first so that a page without a
    // continuation does not leave the previous one to be fired.
    int AbrePropiedades(TElementoGPS* e, const char* titulo, TFuncEvent* next) override {
        pages.emplace_back(e, titulo);
        pageNext.reset();
        if (next) {
            pageNext = std::make_unique<TFuncEvent>();
            pageNext->Copia(next);
        }
        return 0; // left open
    }
    void GuardaAjustes() override { ++saves; }
    void EjecutaComanda(int comanda, const char* argumento) override {
        commands.push_back(std::to_string(comanda) + ":" + argumento);
    }
};

// The language texts the questions format, with their "%s", set while it lives (the menu section grown to hold
// them when no language is loaded); the section is put back afterwards.
class MenuTexts {
public:
    // The line count is taken before anything is added, because the destructor cuts the section
    // back to it. The highest index used is 1279, so the section must hold at least 1280 lines
    // before the texts are written.
    MenuTexts() : count(IdiomaGPS().menu.Numero()) {
        const std::pair<int, const char*> texts[] = {
            {781, "Register %s?"},     {801, "Is %s yours?"},      {819, "Leave, keep %s"},
            {820, "Leave, delete %s"}, {821, "Really delete %s?"}, {839, "Mail %s?"},
            {840, "Text %s?"},         {1101, "Social %s?"},       {1279, "Remove %s?"}};
        while (IdiomaGPS().menu.Numero() <= 1279)
            IdiomaGPS().menu.lineas.AppendNew();
        for (const auto& t : texts) {
            // The old text is copied into a std::string before the line is overwritten, since a
            // pointer into the line could not be relied on afterwards.
            saved.emplace_back(t.first, IdiomaGPS().menu[t.first].c_str());
            IdiomaGPS().menu.Modifica_Linea(t.first, t.second);
        }
    }
    // The texts go back while every saved index still exists, and only then are the added lines
    // removed from the end. In the other order the restoring would address lines that are gone.
    ~MenuTexts() {
        for (const auto& t : saved)
            IdiomaGPS().menu.Modifica_Linea(t.first, t.second.c_str());
        while (IdiomaGPS().menu.Numero() > count)
            IdiomaGPS().menu.lineas.Elimina(IdiomaGPS().menu.Numero() - 1);
    }

private:
    int count;
    std::vector<std::pair<int, std::string>> saved;
};

class FriendsCommands : public testing::Test {
protected:
    // The settings changed here are global, so each test starts by forcing them to a known state:
    // the loopback address, no identity, no confirmation and the social login on. The dialogs are
    // then tied to this object, which the static callbacks get back as self.
    FriendsCommands()
        : datos(nullptr), visor(&datos), protocol(CreaClienteAmigosZPos()),
          service(visor, protocol, folder.Path("downloads")) {
        Config().GPRS_Friends_Sending_Host__ = server.server.Url("").c_str();
        Config().GPRS_Sending_Email = "";
        Config().GPRS_Sending_Config_Ok = false;
        Config().FacebookConnect = true;
        visor.SetServicioAmigos(&service);
        auto& cb = visor.Callbacks();
        cb.input_text.Set(&InputText, this);
        cb.ask_radio.Set(&AskRadio, this);
        cb.listas.Set(&Listas, this);
        datos.SetCallbackMessageBox(&Box, this);
    }
    // The order matters. The viewer lets go of the service and the protocol lets go of its
    // borrowed list pointer before SetFriends destroys the list, so neither is left with a pointer
    // to a deleted object.
    ~FriendsCommands() override {
        visor.SetServicioAmigos(nullptr);
        protocol.SetAmigos(nullptr);
        datos.SetFriends(nullptr);
        Config().GPRS_Friends_Sending_Host__ = Config().GPRS_Friends_Sending_Host__.Defecto();
        Config().GPRS_Sending_Email = "";
        Config().GPRS_Sending_Config_Ok = false;
    }

    // A friends list with its own entry (id 1) and the friends given.
    TFriends& List() {
        // Made on first use, or taken over if the service has already made one. The data set owns
        // the list and the protocol only borrows it, so both must be given the same object.
        if (!datos.Friends()) {
            datos.SetFriends(std::make_unique<TFriends>(&visor, &protocol));
            protocol.SetAmigos(static_cast<TFriends*>(datos.Friends()));
        }
        return *static_cast<TFriends*>(datos.Friends());
    }
    // The list takes the new friend, and the returned pointer is borrowed. The name also serves as
    // the telephone, which is why a removal request for "Ana" carries tel "Ana".
    TFriend* AddFriend(int32_t mid, const char* name) {
        auto* f = new TFriend(&List());
        f->mid = mid;
        f->alias = name;
        f->tel = name;
        List().friends.Inserta(f);
        return f;
    }

    // Plays the text page from the typed queue. With no continuation or nothing typed it returns 0
    // and the dialog counts as left open, which is how the tests observe a pending question.
    static int InputText(void* self, const char* /*title*/, const char* prompt, const char* initial, const char*,
                         int options, bool, TFuncEvent* next) {
        auto* t = static_cast<FriendsCommands*>(self);
        t->asked.push_back({"text", prompt ? prompt : "", initial ? initial : "", options, {}, nullptr});
        if (!next || t->typed.empty()) return 0;
        // The page keeps the event while it is open; the test answers until the continuation lets it close.
        TFuncEvent kept;
        kept.Copia(next);
        while (!t->typed.empty()) {
            DString text(t->typed.front().c_str());
            // The answer leaves the queue before the continuation runs, so a second question asked
            // from inside it takes the next text and not the same one again.
            t->typed.pop_front();
            // The flag is set to 1 before each answer, and the continuation clears it to keep the
            // page open. With "1111" refused and "2222" accepted the loop runs twice and keptOpen
            // becomes true, false.
            kept.flag = 1;
            kept.Ejecuta(1, &text);
            t->keptOpen.push_back(kept.flag == 0);
            if (kept.flag != 0) break;
        }
        return 1;
    }
    // Records the options and, if a choice is queued, fires the continuation at once with the
    // chosen index as text. With an empty queue the question is recorded and stays unanswered.
    static int AskRadio(void* self, const char*, const char* prompt, VectorS<DString>* options, int chosen, bool,
                        TFuncEvent* next) {
        auto* t = static_cast<FriendsCommands*>(self);
        Asked a{"radio", prompt ? prompt : "", "", chosen, {}, nullptr};
        for (int i = 0; options && i < options->Count(); ++i)
            a.choices.emplace_back((*options)[i]->c_str());
        t->asked.push_back(a);
        if (next && !t->choices.empty()) {
            const int c = t->choices.front();
            t->choices.pop_front();
            TFuncEvent kept;
            kept.Copia(next);
            DString index;
            index << c;
            kept.Ejecuta(1, &index);
        }
        return 1;
    }
    static int Listas(void* self, TElementoGPS* root, int mode, const TTipoObjetoGPS*, EFlagsContextMenuElemGPS flags,
                      const char* title, TFuncEvent*) {
        auto* t = static_cast<FriendsCommands*>(self);
        t->asked.push_back({"list", title ? title : "", "", mode, {std::to_string(int(flags))}, root});
        return 1;
    }
    // Answers with the next queued button, where 6 is Yes and 7 is No. Without a queued button the
    // answer is No, so a question a test did not foresee is never confirmed.
    static int Box(void* self, const char* text, const char*, uint32_t flags, int, TCallbackOrvan*) {
        auto* t = static_cast<FriendsCommands*>(self);
        t->asked.push_back({"box", text ? text : "", "", int(flags), {}, nullptr});
        if (t->buttons.empty()) return 7;
        const int b = t->buttons.front();
        t->buttons.pop_front();
        return b;
    }

    std::vector<Asked> Of(const std::string& kind) const {
        std::vector<Asked> out;
        for (const Asked& a : asked)
            if (a.kind == kind) out.push_back(a);
        return out;
    }
    std::vector<std::string> Requests() const { return server.Names(); }
    // The attribute of the named request's element, from its recorded document.
    std::string SentAttribute(const std::string& name, const char* element, const char* attribute, size_t which = 0) {
        size_t seen = 0;
        for (const FriendsService::Exchange& e : server.Exchanges()) {
            // The name is compared first, so seen advances only on requests of that name. With
            // which at 1, the first match is passed over and the second is read, whatever other
            // requests lie between.
            if (e.name != name || seen++ != which) continue;
            TItemXML tx;
            TParserXML p;
            if (!p.Lee_String(e.text.c_str(), tx, nullptr)) return "";
            TItemXML* i = tx.Busca_Item(element);
            if (!i) return "";
            // The value may be sent as an attribute or as a child element of the same name, and
            // the attribute is tried first. An empty result can mean no such request, no such
            // element or an empty value.
            const CDString v = i->Atributo(attribute);
            if (!v.IsEmpty()) return v.c_str();
            TItemXML* c = i->Busca_Item(attribute);
            return c ? c->valor.c_str() : "";
        }
        return "";
    }
    // Flags are compared whole and not as a mask, so a notice with extra bits does not count. Zero
    // is a meaningful value here and stands for a plain change.
    int NoticesWithFlags(TElementoGPS* e, int flags) const {
        int n = 0;
        for (const auto& x : visor.notices)
            if (x.first == e && x.second == flags) ++n;
        return n;
    }

    // Members are built in this order and destroyed in reverse. The service refers to the viewer
    // and the protocol and takes its folder from folder, so it must come after them. The texts
    // come first so that they outlast everything that may format a question.
    MenuTexts texts;
    test_support::TempFolder folder;
    FriendsService server;
    TDatosSinVista datos;
    RecordingViewer visor;
    TProtocolo_zPosServer protocol;
    RecordingService service;
    std::vector<Asked> asked;
    std::deque<std::string> typed;
    std::deque<int> choices;
    std::deque<int> buttons;
    std::vector<bool> keptOpen;
};

// ---- Switching on and off ---------------------------------------------------------------------------------

TEST_F(FriendsCommands, AConfirmedAccountStartsWithoutADialogAndShowsTheListUnlessNolist) {
    for (const char* text : {"", "nolist"}) {
        asked.clear();
        // The first pass leaves the source running, and a second ShowDataTree would then switch it
        // off. Clearing the state makes both passes a start, hence the two starts expected at the
        // end.
        service.running = false;
        Config().GPRS_Sending_Email = "+34600112233";
        Config().GPRS_Sending_Config_Ok = true;
        ASSERT_TRUE(service.ShowDataTree(0, text)) << text;
        EXPECT_TRUE(service.running);
        EXPECT_TRUE(Of("text").empty());
        ASSERT_FALSE(service.events.empty());
        EXPECT_EQ(service.events.back(), "AmigosActivated");
        const auto lists = Of("list");
        if (*text) {
            EXPECT_TRUE(lists.empty());
        } else {
            ASSERT_EQ(lists.size(), 1u);
            EXPECT_EQ(lists[0].options, TServicioAmigos::kModoListaAmigos);
            // No list was made by the test, so this also shows that the start itself created the
            // friends list and handed it to the page.
            EXPECT_EQ(lists[0].root, datos.Friends());
        }
    }
    EXPECT_EQ(service.starts, 2);
}

TEST_F(FriendsCommands, TheSwitchStartsTheFriendsServerThroughTheViewerAsKindOne) {
    service.throughViewer = true;
    Config().GPRS_Sending_Email = "+34600112233";
    Config().GPRS_Sending_Config_Ok = true;
    ASSERT_TRUE(service.ShowDataTree(0, "nolist"));
    // running stays false on this route, so the proof is the kind recorded by the viewer: one
    // entry with the value 1.
    EXPECT_EQ(visor.servers, std::vector<int>{1});
}

TEST_F(FriendsCommands, AnEmptyIdentityOpensTheAccountDialogAndStartsNothing) {
    EXPECT_FALSE(service.ShowDataTree(0, ""));
    EXPECT_EQ(service.starts, 0);
    const auto texts = Of("text");
    ASSERT_EQ(texts.size(), 1u);
    // Text 780 is not among those MenuTexts sets, so the expected prompt depends on whether a
    // language is loaded. With a null or empty text the service shows the placeholder "{H780}"
    // instead.
    EXPECT_EQ(texts[0].prompt, IdiomaGPS().menu.Texto(780) && *IdiomaGPS().menu.Texto(780)
                                   ? std::string(IdiomaGPS().menu.Texto(780))
                                   : std::string("{H780}"));
    EXPECT_EQ(texts[0].options, TServicioAmigos::kEntradaCuenta);
    EXPECT_EQ(service.Esperada(), TServicioAmigos::kEsperaCuenta);
    // The viewer must report the same pending request as the service, because the answer to the
    // dialog arrives later and is matched by what is awaited.
    EXPECT_EQ(visor.PeticionPendiente(), TServicioAmigos::kEsperaCuenta);
}

TEST_F(FriendsCommands, TheStopKeepsItsWindowTwoSecondsAndNoticesTheListWithFlags66) {
    struct Case {
        uint64_t takes;
        std::vector<uint64_t> waits;
    };
    // The wait is what remains of 2000 ms after the work: 300 leaves 1700. Work of 2500 leaves
    // nothing, and exactly 2000 must give no wait at all, not a wait of zero.
    for (const Case& c : {Case{300, {1700}}, Case{2500, {}}, Case{2000, {}}}) {
        TFriends& list = List();
        service.running = true;
        service.stopTakes = c.takes;
        service.waits.clear();
        visor.notices.clear();
        ASSERT_TRUE(service.ShowDataTree(0, ""));
        EXPECT_FALSE(service.running);
        EXPECT_EQ(service.waits, c.waits) << c.takes;
        EXPECT_EQ(NoticesWithFlags(&list, TServicioAmigos::kFlagsParada), 1);
        EXPECT_FALSE(bool(Config().GPRS_Sending_Enabled));
    }
    EXPECT_EQ(service.closedTree, 3);
}

TEST_F(FriendsCommands, TheStopWorksAcrossAClockBeyondThirtyTwoBits) {
    // The clock goes from 2^32 - 100 to 2^32 + 200 during the stop. In 64 bits the difference is
    // 300, so the wait is 1700 as in the ordinary case.
    service.now = (uint64_t(1) << 32) - 100; // 49.7 days of uptime: a 32-bit tick would wrap in the stop
    service.running = true;
    service.stopTakes = 300;
    service.ShowDataTree(0, "");
    EXPECT_EQ(service.waits, std::vector<uint64_t>{1700});
}

// ---- The login ------------------------------------------------------------------------------------------

TEST_F(FriendsCommands, ADoubleZeroNumberLogsInWithPlusAndSuccessStoresTheAccount) {
    server.Answer("Login", {"<rx sid=\"6\"><MyData mid=\"40\"/></rx>"});
    // The leading 00 becomes a plus sign and the spaces go, so the request and the stored setting
    // carry the same normalised number.
    EXPECT_TRUE(service.Friends_Login("0034 600 11 22 33"));
    EXPECT_EQ(SentAttribute("Login", "Login", "tel"), "+34600112233");
    EXPECT_STREQ(Config().GPRS_Sending_Email.c_str(), "+34600112233");
    EXPECT_TRUE(bool(Config().GPRS_Sending_Config_Ok));
    EXPECT_EQ(service.saves, 1);
    EXPECT_EQ(service.commands, std::vector<std::string>{"3204:clufok"});
}

TEST_F(FriendsCommands, CodeTwoRefusedClearsTheConfirmationAndRegistersNothing) {
    Config().GPRS_Sending_Config_Ok = true;
    server.Answer("Login", {"<rx nerror=\"2\"/>"});
    // Button 7 refuses the question that code 2 raises. The confirmation was set beforehand so
    // that the refusal can be seen to clear it, and the account then needs a new login.
    buttons = {7};
    EXPECT_FALSE(service.Friends_Login("ana@example.org"));
    const auto boxes = Of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].prompt.find("ana@example.org"), std::string::npos);
    EXPECT_EQ(boxes[0].options, int(MENSAJE_PREGUNTA_SI_NO));
    EXPECT_FALSE(bool(Config().GPRS_Sending_Config_Ok));
    for (const std::string& n : Requests())
        EXPECT_NE(n, "Register");
    EXPECT_TRUE(service.commands.empty());
}

TEST_F(FriendsCommands, CodeThreeAsksForConfirmationBeforeRegistering) {
    server.Answer("Login", {"<rx nerror=\"3\"/>"});
    server.Answer("Register", {"<rx sid=\"9\"/>"});
    // Button 6 accepts, so the refused login continues with a Register request, and the sid in
    // that answer makes the whole login succeed.
    buttons = {6};
    EXPECT_TRUE(service.Friends_Login("bob@example.org"));
    ASSERT_FALSE(Of("box").empty());
    EXPECT_NE(Of("box")[0].prompt.find("bob@example.org"), std::string::npos);
    EXPECT_EQ(Requests().back(), "Register");
}

TEST_F(FriendsCommands, CodeFiveAsksTheValidationCodeAndAWrongCodeKeepsTheDialogOpen) {
    server.Answer("Login", {"<rx nerror=\"5\"/>"});
    // The two answers are served in turn, one for each typed code. The first refuses the code
    // without ending the login, and the second brings the session id.
    server.Answer("Register", {"<rx error=\"wrong code\"/>", "<rx sid=\"12\"/>"});
    typed = {"1111", "2222"};
    EXPECT_TRUE(service.Friends_Login("ana@example.org"));
    const auto texts = Of("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].options, TServicioAmigos::kEntradaCodigo);
    EXPECT_EQ(keptOpen, (std::vector<bool>{true, false}));
    ASSERT_EQ(visor.errors.size(), 1u);
    EXPECT_EQ(visor.errors[0], "wrong code");
    // Index 1 is the second Register request. It must carry the newly typed code and not repeat
    // the refused one.
    EXPECT_EQ(SentAttribute("Register", "Register", "valCode", 1), "2222");
    EXPECT_STREQ(Config().GPRS_Sending_Email.c_str(), "ana@example.org");
    // An account finished through the validation code runs the command with an empty argument,
    // while a direct login passes "clufok". The recorder joins command and argument with a colon.
    EXPECT_EQ(service.commands, std::vector<std::string>{"3204:"});
}

TEST_F(FriendsCommands, AFailedLoginShowsAnErrorBoxAndClearsTheConfirmation) {
    Config().GPRS_Sending_Config_Ok = true;
    server.Answer("Login", {"<rx error=\"service closed\"/>"});
    EXPECT_FALSE(service.Friends_Login("ana@example.org"));
    const auto boxes = Of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].options, int(MENSAJE_ERROR));
    EXPECT_FALSE(bool(Config().GPRS_Sending_Config_Ok));
}

TEST_F(FriendsCommands, AnIdentityWithControlBytesReachesTheServiceWithoutThem) {
    server.Answer("Login", {"<rx sid=\"6\"/>"});
    // Bytes are removed in the middle of the text and at its end, and the cleaned form is both
    // sent and stored. The characters after each hex escape, @ and m, are not hex digits, so the
    // escapes end where intended.
    EXPECT_TRUE(service.Friends_Login("ana\x01@exa\x1bmple.org\r\n"));
    EXPECT_EQ(SentAttribute("Login", "Login", "tel"), "ana@example.org");
    EXPECT_STREQ(Config().GPRS_Sending_Email.c_str(), "ana@example.org");
}

// ---- Leaving the service -----------------------------------------------------------------------------------

TEST_F(FriendsCommands, LeavingOptionsGiveUnregisterKindsOneAndTwoTheSecondAfterAQuestion) {
    struct Case {
        int choice;
        std::vector<int> buttons;
        const char* kind; // of the request; empty: none sent
        int questions;
    };
    // Option 0 sends kind 1 without asking. Option 1 asks first: Yes sends kind 2, and No sends
    // nothing and keeps the stored identity.
    const Case cases[] = {{0, {}, "1", 0}, {1, {6}, "2", 1}, {1, {7}, "", 1}};
    // The server keeps its record across the three cases, so this counts the Unregister requests
    // already checked and picks the right one. The second case reads index 1.
    size_t unregisters = 0;
    for (const Case& c : cases) {
        asked.clear();
        server.Answer("Unregister", {"<rx/>"});
        const size_t before = server.Exchanges().size();
        // A successful departure empties these settings, so each case puts them back before it
        // starts. Otherwise the second case would run without an identity.
        Config().GPRS_Sending_Email = "ana@example.org";
        Config().GPRS_Sending_Config_Ok = true;
        List().Cliente(); // the list exists
        protocol.Cliente()->SetMyData([] {
            TZPosMyData d;
            d.mid = 40;
            return d;
        }());
        choices = {c.choice};
        buttons = std::deque<int>(c.buttons.begin(), c.buttons.end());
        service.Click_Command_Friends_Unregister();
        const auto radios = Of("radio");
        ASSERT_EQ(radios.size(), 1u);
        ASSERT_EQ(radios[0].choices.size(), 2u);
        EXPECT_NE(radios[0].choices[0].find("ana@example.org"), std::string::npos);
        EXPECT_EQ(int(Of("box").size()), c.questions);
        const bool sent = server.Exchanges().size() > before;
        EXPECT_EQ(sent, *c.kind != 0) << c.choice;
        if (*c.kind) {
            EXPECT_EQ(SentAttribute("Unregister", "Unregister", "mode", unregisters), c.kind);
            ++unregisters;
            EXPECT_STREQ(Config().GPRS_Sending_Email.c_str(), "");
            EXPECT_FALSE(bool(Config().GPRS_Sending_Config_Ok));
        } else {
            EXPECT_STREQ(Config().GPRS_Sending_Email.c_str(), "ana@example.org");
        }
    }
}

// ---- Adding friends ----------------------------------------------------------------------------------------

TEST_F(FriendsCommands, OnlyTheIdentifierThatIsNoUserIsInvitedAfterOneQuestion) {
    List();
    // The three identifiers get separate results in one answer. Error 7 marks the one that is no
    // user, and only that one leads to an invitation, while the other two are accepted with their
    // ids.
    server.Answer("FriendsCommit", {"<rx><NewFriend tel=\"+34600000001\" mid=\"7\"/>"
                                    "<NewFriend tel=\"eve@example.org\" nerror=\"7\"/>"
                                    "<NewFriend tel=\"+34600000003\" mid=\"9\"/></rx>"});
    server.Answer("CreateInvitation", {"<rx><CreateInvitation type=\"1\" msg=\"\" title=\"t\"/></rx>"});
    // One Yes is queued for the invitation question. If more boxes follow, they are answered No,
    // which is why the test asks for at least one box and examines the first.
    buttons = {6};
    service.Friends_AddList("+34600000001, eve@example.org; +34600000003", nullptr, true);
    const auto boxes = Of("box");
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].options, int(MENSAJE_ERROR_SI_NO));
    EXPECT_NE(boxes[0].prompt.find("eve@example.org"), std::string::npos);
    EXPECT_EQ(boxes[0].prompt.find("+34600000001"), std::string::npos);
    EXPECT_EQ(boxes[0].prompt, "Mail eve@example.org?");
    EXPECT_EQ(SentAttribute("CreateInvitation", "CreateInvitation", "tel"), "eve@example.org");
}

TEST_F(FriendsCommands, RefusedIdentifiersShowTheErrorALineBreakAndTheName) {
    List();
    server.Answer("FriendsCommit", {"<rx><NewFriend tel=\"+34600000001\" nerror=\"11\" strErr=\"already\"/>"
                                    "<NewFriend tel=\"+34600000002\" nerror=\"12\" strErr=\"blocked\"/></rx>"});
    // Codes 11 and 12 are refusals and not unknown users, so each gives its own error and no
    // invitation question. The order of the errors follows the answer.
    service.Friends_AddList("+34600000001,+34600000002", nullptr, true);
    EXPECT_EQ(visor.errors, (std::vector<std::string>{"already\r\n+34600000001", "blocked\r\n+34600000002"}));
    EXPECT_TRUE(Of("box").empty());
}

TEST_F(FriendsCommands, RemovingAsksWithTheNameAndThenForgetsTheFriendInTheViewerAndTheList) {
    List();
    TFriend* ana = AddFriend(7, "Ana");
    AddFriend(8, "Bob");
    buttons = {7}; // no
    service.Click_Command_Friends_Remove(ana);
    ASSERT_EQ(Of("box").size(), 1u);
    EXPECT_EQ(Of("box")[0].prompt, "Remove Ana?");
    EXPECT_EQ(Of("box")[0].options, int(MENSAJE_PREGUNTA_SI_NO));
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(visor.forgotten.empty());
    ASSERT_EQ(List().FindFriend(7), ana);

    // Yes: the service is told, the viewer forgets it and the answer that no longer lists it drops it.
    server.Answer("FriendsCommit", {"<rx><Friends><Friend mid=\"8\" name=\"Bob\"/></Friends></rx>"});
    buttons = {6};
    service.Click_Command_Friends_Remove(ana);
    const auto r = Requests();
    EXPECT_NE(std::find(r.begin(), r.end(), "FriendsCommit"), r.end());
    EXPECT_EQ(SentAttribute("FriendsCommit", "RemoveFriend", "tel"), "Ana");
    // The friend may already be deleted at this point, so ana is used here only as an address to
    // look up and is never read.
    EXPECT_NE(std::find(visor.forgotten.begin(), visor.forgotten.end(), ana), visor.forgotten.end());
    EXPECT_EQ(List().FindFriend(7), nullptr);
    EXPECT_NE(List().FindFriend(8), nullptr);
    EXPECT_TRUE(visor.errors.empty());
}

TEST_F(FriendsCommands, AnEmptyCommittedListIsRefused) {
    List();
    // The text holds nothing but spaces and separators, so no identifier is left after splitting.
    // The call must then fail before any request is made.
    EXPECT_FALSE(service.Friends_AddList("  ,; ", nullptr, true));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(FriendsCommands, MethodThreeWithTheSocialLoginOffOpensTheSocialPage) {
    // The fixture turns the social login on for each test, so switching it off here needs no
    // restoring. Method 3 then has to offer the social page instead of looking for contacts.
    Config().FacebookConnect = false;
    service.Click_Command_Friends_Add_paso2(3, "");
    ASSERT_EQ(service.pages.size(), 1u);
    EXPECT_EQ(service.pages[0].first, static_cast<TElementoGPS*>(visor.elemento_social.get()));
    const char* h = IdiomaGPS().menu.Texto(1089);
    EXPECT_STREQ(visor.elemento_social->pageText.c_str(), h && *h ? h : "{H1089}");
}

// ---- Groups ------------------------------------------------------------------------------------------------

TEST_F(FriendsCommands, ACancelledGroupIsDeletedAndOneMemberKeepsThePageOpen) {
    TFriends& list = List();
    // Fires the page's continuation as the page would; true when the page may close.
    auto answer = [&](int code) {
        // A fresh copy is fired each time, so the same page can be answered more than once. The
        // flag starts at 1, and a continuation that clears it asks for the page to stay open. Code
        // 0 is a cancel and 1 an acceptance.
        TFuncEvent e;
        e.Copia(service.pageNext.get());
        e.flag = 1;
        e.Dispara(code);
        return e.flag != 0;
    };
    TCommandOrvandaladv create(3228, "", &list);
    ASSERT_TRUE(service.Ejecuta_Comanda_Amigos(create));
    ASSERT_EQ(list.groups.Count(), 1);
    ASSERT_EQ(service.pages.size(), 1u);
    EXPECT_EQ(service.pages[0].second, "Create_Group");
    EXPECT_TRUE(answer(0));
    EXPECT_EQ(list.groups.Count(), 0);

    ASSERT_TRUE(service.Ejecuta_Comanda_Amigos(create));
    ASSERT_EQ(list.groups.Count(), 1);
    TFriendGroup* g = list.groups[0];
    g->SetNombre(TStringNomFitx("hikers"));
    // One member is too few. Accepting must show the error, keep the group so that editing can go
    // on, and send nothing. The later cancel then deletes the group as in the first half.
    g->members.push_back({5, "ana"});
    EXPECT_FALSE(answer(1));
    ASSERT_FALSE(visor.errors.empty());
    EXPECT_EQ(visor.errors.back(), TFriendGroup::kErrorMiembros);
    EXPECT_EQ(list.groups.Count(), 1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(answer(0));
    EXPECT_EQ(list.groups.Count(), 0);
}

// ---- The timer step ----------------------------------------------------------------------------------------

TEST_F(FriendsCommands, NothingMovedRepaintsTheShownListAtMostOnceAMinute) {
    TFriends& list = List();
    service.Friends_TimerStep(); // takes the counters
    service.SetPaginaAmigos(true, nullptr);
    visor.notices.clear();
    service.repaints = 0;
    // The clock started at 1000, so this step happens at 62000 and repaints. The second step at
    // the same time and the one at 63000 fall within the same minute and must not.
    service.now += 61000;
    service.Friends_TimerStep();
    service.Friends_TimerStep();
    service.now += 1000;
    service.Friends_TimerStep();
    EXPECT_EQ(service.repaints, 1);
    // The refresh restarts the minute (62 s): 121.5 s is not a minute later yet.
    service.now += 58500;
    service.Friends_TimerStep();
    EXPECT_EQ(service.repaints, 1);
    // At 122500 the last repaint is 60.5 seconds old, so the second one is due.
    service.now += 1000;
    service.Friends_TimerStep();
    EXPECT_EQ(service.repaints, 2);
    // A repaint is no data notice.
    EXPECT_TRUE(visor.notices.empty());
    // A moved change counter takes another route: a data notice with flags 0 goes out at once,
    // without waiting for the minute.
    ++list.contadorCambios;
    service.Friends_TimerStep();
    EXPECT_EQ(NoticesWithFlags(&list, 0), 1);
}

TEST_F(FriendsCommands, MovedCountersSortTheListAndChangedOnesAlsoPurgeTheMissingFriends) {
    Config().Amigos_Ordenar.Campo = CAMPO_NOMBRE;
    Config().Amigos_Ordenar.Sentido = 1;
    TFriends& list = List();
    AddFriend(5, "zoe");
    TFriend* bob = AddFriend(6, "bob");
    AddFriend(7, "ana");
    auto names = [&list] {
        std::vector<std::string> v;
        // Positions for which Existe is false are skipped, so only friends really present are
        // read.
        for (int i = 0; i < list.friends.Count(); ++i)
            if (list.friends.Existe(i)) v.emplace_back(list.friends[i]->alias.c_str());
        return v;
    };
    service.Friends_TimerStep(); // takes the counters
    // The mark alone does nothing. bob stays through the step where only the moved counter changes
    // and goes when the change counter moves, so a mere change of position never drops a friend.
    bob->missing = true;
    ++list.contadorMovidos; // moved only: sorted, the missing friend kept
    service.Friends_TimerStep();
    EXPECT_EQ(names(), (std::vector<std::string>{"ana", "bob", "zoe"}));
    ++list.contadorCambios; // changed: the missing friend goes
    service.Friends_TimerStep();
    EXPECT_EQ(names(), (std::vector<std::string>{"ana", "zoe"}));
    EXPECT_EQ(list.FindFriend(6), nullptr);
    // The sort settings are global and the fixture's destructor does not restore them, so the test
    // puts back their defaults itself.
    Config().Amigos_Ordenar.Campo = Config().Amigos_Ordenar.Campo.Defecto();
    Config().Amigos_Ordenar.Sentido = Config().Amigos_Ordenar.Sentido.Defecto();
}

TEST_F(FriendsCommands, ANewMessageAndAReturningFriendPlayOnlyTheMessageSound) {
    TFriends& list = List();
    TFriend* ana = AddFriend(5, "ana");
    TZPosClient* c = protocol.Cliente();
    ASSERT_NE(c, nullptr);
    // The list takes the message, and the client's pointers set below only borrow it. It has to be
    // in the list for the reports to refer to a living message.
    auto* m = new TFrMessage(&list, 0);
    list.messages.Inserta(m);
    service.Friends_TimerStep();
    service.sounds.clear();
    // Both reports are pending in the same step. The message wins, its pointer is cleared, and the
    // friend's report is left untouched for the following step, so two sounds never play together.
    c->newMessage = m;
    c->movedFriend = ana;
    service.Friends_TimerStep();
    EXPECT_EQ(service.sounds, std::vector<std::string>{"soundNewMessage.wav"});
    EXPECT_EQ(c->newMessage.load(), nullptr);
    // The friend's report waits for the next step.
    service.Friends_TimerStep();
    EXPECT_EQ(service.sounds, (std::vector<std::string>{"soundNewMessage.wav", "soundNewFriendOn.wav"}));
    c->readMessage = m;
    service.Friends_TimerStep();
    EXPECT_EQ(service.sounds.back(), "soundMessageReaded.wav");
    service.Friends_TimerStep();
    EXPECT_EQ(service.sounds.size(), 3u); // each report plays once
}

// ---- Chats, expenses and badges ---------------------------------------------------------------------------

TEST_F(FriendsCommands, SettlingAsksAndSendsNothing) {
    TFriend* ana = AddFriend(5, "Ana");
    ana->saldo = 12.5f;
    // The first GetChat asks the service for the messages, so an answer is prepared. The number of
    // exchanges is taken after that, and a later difference could only come from the settling
    // command.
    server.Answer("Messages", {"<rx><Messages/></rx>"});
    TFriendChat* chat = ana->GetChat();
    ASSERT_NE(chat, nullptr);
    const size_t before = server.Exchanges().size();
    // Even a Yes must send nothing. The same count before and after proves that the command ends
    // with the question.
    buttons = {6};
    ASSERT_TRUE(service.Ejecuta_Comanda_Amigos(*std::make_unique<TCommandOrvandaladv>(3229, "", chat)));
    const auto boxes = Of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Deseas liquiadar la deuda con Ana de 12.5 ?");
    EXPECT_EQ(boxes[0].options, 4);
    EXPECT_EQ(server.Exchanges().size(), before);
}

TEST_F(FriendsCommands, DeletingAllAsksWithTheFriendsName) {
    TFriend* ana = AddFriend(5, "Ana");
    // No button is queued, so the question is answered No. The test covers the text and the box
    // flags and not the deletion itself.
    TCommandOrvandaladv r(3218, "", ana);
    ASSERT_TRUE(service.Ejecuta_Comanda_Amigos(r));
    ASSERT_EQ(Of("box").size(), 1u);
    EXPECT_EQ(Of("box")[0].prompt, "Do you really want to delete al messages with Ana?");
    EXPECT_EQ(Of("box")[0].options, 36);
}

TEST_F(FriendsCommands, CommandsWithoutActionAnswerAndDoNothing) {
    TFriend* ana = AddFriend(5, "Ana");
    // A result of true means the command belongs to the friends service, even when it has no
    // action. An unknown number such as 9999 gives false, so the caller can tell it was not
    // handled.
    for (int c : {3232, 3233}) {
        TCommandOrvandaladv r(c, "", ana);
        EXPECT_TRUE(service.Ejecuta_Comanda_Amigos(r));
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Requests().empty());
    TCommandOrvandaladv other(9999, "", ana);
    EXPECT_FALSE(service.Ejecuta_Comanda_Amigos(other));
}

TEST_F(FriendsCommands, TheActivityCommandOpensTheFeedInTheListPage) {
    AddFriend(5, "Ana");
    TCommandOrvandaladv r(COMANDA_ACTIVIDAD_AMIGOS, "", nullptr);
    EXPECT_TRUE(service.Ejecuta_Comanda_Amigos(r));
    const auto lists = Of("list");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].prompt, "Actividad");
    EXPECT_EQ(lists[0].options, 2184);
    EXPECT_EQ(lists[0].choices, std::vector<std::string>{"2"});
    EXPECT_EQ(lists[0].root, static_cast<TElementoGPS*>(List().GetActivity()));
}

TEST_F(FriendsCommands, BadgesCountTheChatsUnreadMessages) {
    TFriend* ana = AddFriend(5, "Ana");
    // The friend keeps separate counters for chat and expenses. The expense list under 3226 shows
    // 2, the chat under 3211 shows 3, and the chat under another command shows their sum, 5.
    ana->nmsgC = 3;
    ana->nmsgG = 2;
    server.Answer("Messages", {"<rx><Messages/></rx>"});
    TFriendChat* chat = ana->GetChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(service.GetBadgeNumber(&chat->expenses, 3226), 2);
    EXPECT_EQ(service.GetBadgeNumber(chat, 3211), 3);
    EXPECT_EQ(service.GetBadgeNumber(chat, 1), 5);
    // An element that is neither chat nor expense list, or no element at all, gives 0, so a badge
    // can be asked for on whatever the menu belongs to.
    TElementoGPS map(OBJ_SINGLETON, nullptr);
    EXPECT_EQ(service.GetBadgeNumber(&map, 3226), 0);
    EXPECT_EQ(service.GetBadgeNumber(nullptr, 3226), 0);
}

TEST_F(FriendsCommands, OpeningAChatMarksItsMessagesReadAndTheExpenseListItsExpenses) {
    // The chat opens through the list callback, but the expense list opens through the viewer's
    // front end, so this second recorder is needed to see it.
    struct Pages : TFrontEndVisor {
        int ShowProperties(TElementoGPS*, const char*) override { return kCancelada; }
        void MuestraLista(TElementoGPS* l, int mode, int, const char* title) override {
            shown.push_back({l, mode, title});
        }
        struct Shown {
            TElementoGPS* list;
            int mode;
            std::string title;
        };
        std::vector<Shown> shown;
    } pages;
    visor.SetFrontEnd(&pages);
    TFriend* ana = AddFriend(5, "Ana");
    server.Answer("Messages", {"<rx><Messages/></rx>"});
    TFriendChat* chat = ana->GetChat();
    ASSERT_NE(chat, nullptr);
    ana->nmsgC = 2;
    ana->nmsgG = 1;
    // Marking as read is queued and not sent at once. Comparing with the count before the calls
    // shows that each of the two openings adds exactly one entry.
    const int before = protocol.Pendientes();
    EXPECT_TRUE(service.Click_Command_Friends_Chat(ana, 0));
    ASSERT_EQ(Of("list").size(), 1u);
    EXPECT_EQ(Of("list")[0].options, TServicioAmigos::kModoListaChat);
    EXPECT_EQ(Of("list")[0].root, chat);
    EXPECT_EQ(protocol.Pendientes(), before + 1); // the read marks go out with the next cycle

    ASSERT_TRUE(visor.Ejecuta_Comanda(3226, ana, nullptr));
    ASSERT_EQ(pages.shown.size(), 1u);
    EXPECT_EQ(pages.shown[0].list, &chat->expenses);
    EXPECT_EQ(pages.shown[0].mode, TServicioAmigos::kModoListaGastos);
    EXPECT_EQ(pages.shown[0].title, "Lista de Gastos Ana");
    EXPECT_EQ(protocol.Pendientes(), before + 2);
    // pages is local to the test while the viewer belongs to the fixture and outlives it, so the
    // pointer is taken back before the test ends.
    visor.SetFrontEnd(nullptr);
}

TEST_F(FriendsCommands, AChatWhoseFirstMessagesFailedGoesWithItsFriendCleanly) {
    TFriend* ana = AddFriend(5, "Ana");
    server.Answer("Messages", {"<rx error=\"busy\"/>"});
    // The failed first request makes the opening fail, yet the friend already holds a chat object
    // by then. The list is deleted here, inside the test, to exercise that half-filled state.
    EXPECT_FALSE(service.Click_Command_Friends_Chat(ana, 0));
    // The chat keeps its loading placeholder; deleting the list deletes friend, chat and placeholder once.
    datos.SetFriends(nullptr);
}

TEST_F(FriendsCommands, PhotoSourcesRemoveThePictureOrNeedASocialId) {
    TFriends& list = List();
    // 0 the camera, 1 the file dialog; an unknown source does nothing.
    service.Friends_OnPhotoSource(0);
    service.Friends_OnPhotoSource(1);
    service.Friends_OnPhotoSource(7);
    EXPECT_EQ(visor.photos, (std::vector<std::pair<int, TElementoGPS*>>{
                                {1, nullptr}, {TVisor_Orvandal_Comun::kFotoFichero, nullptr}}));
    EXPECT_TRUE(visor.errors.empty());
    // Source 3 removes the own picture. The sign of it is one plain notice for the own entry, with
    // no request to the camera or the file dialog.
    service.Friends_OnPhotoSource(3);
    EXPECT_EQ(NoticesWithFlags(&list.Myself(), 0), 1);
    // The own entry has no social id in this test, so there is no picture to fetch and the call
    // reports the error text.
    service.Friends_SetFacebookPicture();
    ASSERT_FALSE(visor.errors.empty());
    EXPECT_EQ(visor.errors.back(), TServicioAmigos::kErrorFotoSocial);
}

TEST_F(FriendsCommands, AChatWithoutAFriendWarns) {
    TElementoGPS map(OBJ_SINGLETON, nullptr);
    EXPECT_FALSE(service.Click_Command_Friends_Chat(&map, 0));
}

// ---- Objects ------------------------------------------------------------------------------------------------

TEST_F(FriendsCommands, TheSendToChooserListsTheFriendsWithoutTheOwnEntry) {
    TFriends& list = List();
    TFriend* ana = AddFriend(5, "Ana");
    TFriend* bob = AddFriend(6, "Bob");
    TElementoGPS object(OBJ_SINGLETON, nullptr);
    // The command only prepares the sending. The object is remembered, the chooser opens and the
    // service waits for a friend, so nothing is sent here.
    TCommandOrvandaladv r(2626, "", &object);
    ASSERT_TRUE(service.Ejecuta_Comanda_Amigos(r));
    auto* chooser = dynamic_cast<TElementoGPSvec*>(service.ElegidorEnvio());
    ASSERT_NE(chooser, nullptr);
    std::vector<TElementoGPS*> items;
    for (int i = 0; i < chooser->NumElementos(); ++i)
        items.push_back(chooser->Elemento(i));
    EXPECT_EQ(items.size(), 2u);
    EXPECT_NE(std::find(items.begin(), items.end(), ana), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), bob), items.end());
    // The own entry lives in the same friends list as Ana and Bob, so it has to be left out
    // explicitly when the chooser is filled.
    EXPECT_EQ(std::find(items.begin(), items.end(), &list.Myself()), items.end());
    ASSERT_EQ(Of("list").size(), 1u);
    EXPECT_EQ(Of("list")[0].options, TServicioAmigos::kModoListaEnvio);
    EXPECT_EQ(service.Esperada(), TServicioAmigos::kEsperaAmigoObjeto);
}

TEST_F(FriendsCommands, AnElementWithoutAFileIsNotSent) {
    TFriend* ana = AddFriend(5, "Ana");
    TElementoGPS object(OBJ_SINGLETON, nullptr);
    service.Friends_SendObject(&object, ana, "look");
    ASSERT_FALSE(visor.errors.empty());
    EXPECT_EQ(visor.errors.back(), TServicioAmigos::kErrorSinFichero);
}

TEST_F(FriendsCommands, AWaypointGoesAsATemporaryFileWithAFilteredNameDeletedAfterwards) {
    TFriend* ana = AddFriend(5, "Ana");
    server.Answer("Messages", {"<rx><Messages/></rx>"});
    // Writing the waypoint to a file depends on the datum table, so a failed load stops the test
    // here and is not mistaken for a failed send.
    ASSERT_TRUE(test_support::LoadDatumTable());
    TBaliza waypoint(nullptr);
    // The slash and the colon cannot stay in a file name. They are dropped and not replaced, so
    // "a/b:c" becomes abc and the file is wpt_abc.wpt.
    waypoint.SetSubString(TBaliza::kNombre, "a/b:c");
    service.Friends_SendObject(&waypoint, ana, "meet here");
    // The request names the file and carries its checksum, which is read from the file while it exists.
    bool sent = false;
    for (const FriendsService::Exchange& e : server.Exchanges())
        if (e.name == "Messages" && e.text.find("wpt_abc.wpt") != std::string::npos &&
            e.text.find("crc") != std::string::npos)
            sent = true;
    EXPECT_TRUE(sent);
    // The probe only reveals which folder temporary files go to. It is deleted at once, and the
    // waypoint's file is then looked for beside it by its name.
    TStringNomFitx probe;
    ASSERT_TRUE(probe.SetTempFile());
    const auto tmp = std::filesystem::path(probe.c_str()).parent_path();
    std::filesystem::remove(probe.c_str());
    EXPECT_FALSE(std::filesystem::exists(tmp / "wpt_abc.wpt"));
}

// ---- Attachments --------------------------------------------------------------------------------------------

TEST(AttachmentNames, PeerNamesAreConfinedToOneFileName) {
    struct Case {
        std::string in, out;
    };
    // 10004 characters, far beyond the limit. The cut must come out of the stem so that the
    // extension, which decides how the file is opened, survives at the end.
    const std::string longName = std::string(10000, 'x') + ".gpx";
    const Case cases[] = {
        {"track.gpx", "track.gpx"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\windows\\win.ini", "win.ini"},
        {"..", ""},
        {"/", ""},
        {"", ""},
        {"a\x01\x1b[31mb\n.txt", "a[31mb.txt"},
        {"what?:*<>|\".kml", "what.kml"},
        {"name. . .", "name"},
        // A stem of continuation bytes too long to keep is cut to nothing: the extension left is no dot file.
        {std::string(130, '\x80') + ".bashrc", "bashrc"},
    };
    // The expected names show the rules together: the last part after either kind of slash is
    // kept, control and reserved characters are removed, and dots at the start and spaces or dots
    // at the end go. An empty result means nothing usable was left.
    for (const Case& c : cases)
        EXPECT_STREQ(NombreAdjuntoSeguro(c.in.c_str()).c_str(), c.out.c_str()) << c.in;
    const DString cut = NombreAdjuntoSeguro(longName.c_str());
    EXPECT_EQ(cut.strlen(), kMaxNombreAdjunto);
    EXPECT_EQ(std::string(cut.c_str()).substr(cut.strlen() - 4), ".gpx");
    // A null name is accepted and gives an empty text, just as an empty name does.
    EXPECT_EQ(NombreAdjuntoSeguro(nullptr).strlen(), 0);
}

class Attachments : public FriendsCommands {
protected:
    // A received message from ana whose attachment the loopback server holds under "/files".
    TFrMessage* Received(const std::string& peerName, const std::string& path) {
        TFriends& list = List();
        AddFriend(5, "Ana");
        auto* m = new TFrMessage(&list, 4);
        // This matches the id of the friend added above, so the message has a known sender. The
        // peer's file name and the URL are set separately, which lets a test give a hostile name
        // to a harmless path.
        m->from = 5;
        m->fileName = peerName.c_str();
        m->fileUrl = server.server.Url(path).c_str();
        list.messages.Inserta(m);
        return m;
    }
    void Serve(const std::string& path, const std::string& body) {
        // The body is captured by value because the handler is called when a request arrives,
        // after this function has returned and its arguments are gone.
        server.server.SetHandler(path, [body](const test_support::LoopbackHttpServer::Request&) {
            test_support::LoopbackHttpServer::Answer a;
            a.body = body;
            return a;
        });
    }
};

TEST_F(Attachments, APeerNamedFileLandsInTheDownloadFolderWithoutExecuteBitsAndOpensAfterYes) {
    const struct {
        const char* peer;
        const char* stored;
    } cases[] = {{"../../.bashrc", "bashrc"}, {"/etc/passwd", "passwd"}, {"notes\x07.odt", "notes.odt"}};
    for (const auto& c : cases) {
        asked.clear();
        service.opened.clear();
        Serve("/files/x", "#!/bin/sh\necho hi\n");
        TFrMessage* m = Received(c.peer, "/files/x");
        buttons = {6};
        service.Click_Command_Friends_DownloadAtach(m);
        // The names are stored without their folders and leading dots, so "../../.bashrc" ends as
        // bashrc directly inside the download folder.
        const std::string expected = folder.Path("downloads") + "/" + c.stored;
        ASSERT_TRUE(std::filesystem::exists(expected)) << c.peer;
        struct stat st {};
        ASSERT_EQ(::stat(expected.c_str(), &st), 0);
        // The mask 0111 covers the execute bits of owner, group and others. The served body is a
        // shell script, so any of these bits would let it be run.
        EXPECT_EQ(st.st_mode & 0111, 0u);
        // Walks the whole temporary tree and requires each entry to begin with the download
        // folder's path, so a file written one level up would be noticed.
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Path("")))
            EXPECT_EQ(e.path().string().rfind(folder.Path("downloads"), 0), 0u) << e.path();
        ASSERT_EQ(Of("box").size(), 1u);
        EXPECT_EQ(Of("box")[0].prompt, "Do you want to open " + expected + " ?");
        EXPECT_EQ(service.opened, std::vector<std::string>{expected});
    }
}

TEST_F(Attachments, AFileTheProgramOpensIsNamedWithoutItsFolderAndOpenedAsData) {
    // A track format the program reads itself takes another route: the question shows the bare
    // name, and after Yes the file is loaded by the program and not given to the shell.
    Serve("/files/t", "<gpx version=\"1.1\" creator=\"test\"></gpx>");
    TFrMessage* m = Received("../walk.gpx", "/files/t");
    buttons = {6};
    service.Click_Command_Friends_DownloadAtach(m);
    ASSERT_EQ(Of("box").size(), 1u);
    EXPECT_EQ(Of("box")[0].prompt, "Do you want to open walk.gpx ?");
    EXPECT_TRUE(service.opened.empty()); // not handed to the shell
}

TEST_F(Attachments, NoOpensNothingAndANameWithNothingUsableIsRefused) {
    Serve("/files/y", "data");
    TFrMessage* m = Received("notes.odt", "/files/y");
    buttons = {7};
    service.Click_Command_Friends_DownloadAtach(m);
    EXPECT_TRUE(service.opened.empty());

    // Both the peer's name and the last part of the URL are "..", so neither source yields a
    // usable name. Exactly one error is expected and nothing is opened.
    TFrMessage* bad = Received("..", "/files/..");
    visor.errors.clear();
    service.Click_Command_Friends_DownloadAtach(bad);
    ASSERT_EQ(visor.errors.size(), 1u);
    EXPECT_TRUE(service.opened.empty());
}

// ---- Friend notifications -------------------------------------------------------------------------------

// The viewer's friend notifications answered by the service's list, as the online start-up registers them.
class FriendNotifications : public FriendsCommands {
protected:
    // The registration is static and holds the address of this fixture's answers. The destructor's
    // body clears it before the members are destroyed, so no later notification can reach a
    // deleted object.
    FriendNotifications() : answers(service) { TVisor_Orvandal_Comun::SetAmigosNotificacion(&answers); }
    ~FriendNotifications() override { TVisor_Orvandal_Comun::SetAmigosNotificacion(nullptr); }
    size_t Waits() const { return service.waits.size(); }
    TNotificacionesAmigos answers;
};

TEST_F(FriendNotifications, AChatNotificationOpensTheFriendsChatUnlessItIsAlreadyOpen) {
    TFriend* ann = AddFriend(7, "Ann");
    List().connected = true;
    // The letter selects the kind of notification, the number up to the comma is the friend's id,
    // and the text follows. B with 7 therefore opens Ann's chat, and no wait is needed as she is
    // already in the list.
    visor.Notificacion_Amigo("B7,hello");
    auto lists = Of("list");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].options, TServicioAmigos::kModoListaChat);
    ASSERT_NE(ann->Chat(), nullptr);
    EXPECT_EQ(lists[0].root, ann->Chat());
    EXPECT_EQ(Waits(), 0u);

    // The chat of friend 7 is already open, so the count of opened lists must stay at one.
    visor.Notificacion_Amigo("B7,again");
    EXPECT_EQ(Of("list").size(), 1u);
}

TEST_F(FriendNotifications, AFriendNotInTheListIsWaitedForThenNamedAsMissing) {
    struct Case {
        bool connected;
        size_t waits; // steps of 100 ms: up to 400 for the list, then 10 more for the friend
    };
    // An unconnected list is waited for first, 400 steps, and then the friend, 10 steps, which
    // makes 410. A connected list skips the first part. On the fake clock the 41 seconds pass at
    // once.
    for (const Case& c : {Case{false, 410}, Case{true, 10}}) {
        asked.clear();
        service.waits.clear();
        List().connected = c.connected;
        visor.Notificacion_Amigo("D9");
        EXPECT_EQ(Waits(), c.waits) << c.connected;
        const auto boxes = Of("box");
        ASSERT_EQ(boxes.size(), 1u) << c.connected;
        EXPECT_EQ(boxes[0].prompt, "Friend id=9");
    }
}

TEST_F(FriendNotifications, ACancelledWaitEndsAtOnceWithoutAnAnswer) {
    List();
    TMonitorProc monitor;
    monitor.Cancelar();
    // The stop is set before the wait begins, so the call must return false without a single step,
    // even though the list is not connected.
    EXPECT_FALSE(answers.EsperaAmigo(9, &monitor));
    EXPECT_EQ(Waits(), 0u);
}

TEST_F(FriendNotifications, WithoutAFriendsListTheServicePreparesItWithoutAPage) {
    Config().GPRS_Sending_Email = "+34600112233";
    Config().GPRS_Sending_Config_Ok = true;
    // Makes sure that neither the fixture nor this test has created the list, since the point is
    // that the notification makes the service do it.
    ASSERT_EQ(datos.Friends(), nullptr);
    visor.Notificacion_Amigo("B5");
    EXPECT_EQ(service.starts, 1);
    EXPECT_NE(datos.Friends(), nullptr);
    // The preparation must stay invisible. Friend 5 is not found afterwards either, so the only
    // thing shown is the box naming the id.
    EXPECT_TRUE(Of("list").empty()) << "no friends page, and no chat of an unknown friend";
    const auto boxes = Of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Friend id=5");
}

TEST_F(FriendsCommands, PublishingMakesTheViewersWebAccountOnceAndRefusesWhatIsNoTrack) {
    // The web account is not made with the viewer but on the first publication, and it is made
    // even when the element is then refused as no track.
    EXPECT_FALSE(visor.cuenta_web);
    TElementoGPS sin_track(OBJ_NINGUNO, nullptr);
    EXPECT_FALSE(service.PublicaElemento(&sin_track, "/provider=abc"));
    ASSERT_TRUE(visor.cuenta_web);
    const MySarvikClient* cuenta = visor.cuenta_web.get();
    // Command 780 reaches the service through the viewer and keeps the same client.
    EXPECT_TRUE(visor.Ejecuta_Comanda(780, &sin_track, "/provider=abc"));
    // The same address as before shows that the second call reused the client, so whatever state
    // it holds is kept between publications.
    EXPECT_EQ(visor.cuenta_web.get(), cuenta);
    EXPECT_TRUE(visor.errors.empty());
}

} // namespace
