// Tests of the friend model, chats and the friends list with its groups, over a protocol object that
// records the requests the list makes and answers as told.
#include "online/friends_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "graphics/dib.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "online/friend_chat.h"
#include "online/friends_client.h"
#include "online/mail_sending.h"
#include "settings/config.h"

namespace {

// Friend fields by number, as the server and the property pages know them.
constexpr TEnumCampo C(int n) {
    return static_cast<TEnumCampo>(n);
}

// The tests age a friend by subtracting seconds from this value, so it has to use the same clock
// and unit as the model's `time` fields.
double Now() {
    TTemps64_UTC t;
    t.Set_Ahora();
    return t.segs;
}

// Records every request; answers each with `ok` and the invitation it was given.
class RecordingRequests : public TPeticionesAmigos {
public:
    // Hands out the embedded client itself, not a copy, so a test can set or read
    // `requests.client` directly and work on the same state as the list.
    TZPosClient* Cliente() override { return &client; }
    // Counts from 1, because the counter starts at 0 and is raised before it is returned. The
    // local message numbers expected further down depend on this.
    int32_t NuevoNumeroMensaje() override { return ++counter; }
    bool RemoveFriend(TFriend*, DString& e) override { return Note("RemoveFriend", e); }
    bool CreateNewFriend(VectorP<TNewFriend>&, DString& e) override { return Note("CreateNewFriend", e); }
    bool CommitFriendsChanges(DString& e) override { return Note("CommitFriendsChanges", e); }
    bool CommitMyData(DString& e) override { return Note("CommitMyData", e); }
    bool Unregister(int, DString& e) override { return Note("Unregister", e); }
    // Fills in the kind and both texts before the answer is decided, so they are set even when the
    // request is refused.
    bool CreateInvitation(const DString&, int& tipo, DString& t1, DString& t2, DString&, DString& e) override {
        tipo = invitationKind;
        t1 = "the body";
        t2 = "the subject";
        return Note("CreateInvitation", e);
    }
    bool ShareFile(const TStringNomFitx&, DString& e) override { return Note("ShareFile", e); }
    bool ShareFileDelete(const DString&, DString& e) override { return Note("ShareFileDelete", e); }
    bool CommitMyIcon(const TStringNomFitx& f, DString& e) override {
        iconFile = f.c_str();
        return Note("CommitMyIcon", e);
    }
    bool DeleteMessages(int32_t, DString& e) override { return Note("DeleteMessages", e); }
    bool DeleteMessage(int32_t, DString& e) override { return Note("DeleteMessage", e); }
    bool CreateNewGroup(TFriendGroup*, DString& e) override { return Note("CreateNewGroup", e); }
    bool ActuActivity(TFriendsActivity*, DString& e) override { return Note("ActuActivity", e); }
    // Notes the upload flag whatever the answer, so `uploads` gets one entry per send, in call
    // order, refused sends included.
    bool SendMessage(TFrMessage*, bool subir, DString& e) override {
        uploads.push_back(subir);
        return Note("SendMessage", e);
    }
    bool GetMessages(int32_t, int, DString& e) override { return Note("GetMessages", e); }
    bool GetSharedFilesList(int32_t, TItemXML&, DString& e) override { return Note("GetSharedFilesList", e); }
    // This request has no error parameter, so the refusal text goes into a local string and only
    // the boolean reaches the caller.
    bool SetMessagesStatusB(TFriend*, int, int) override {
        DString e;
        return Note("SetMessagesStatusB", e);
    }
    void RefreshFriends() override { calls.push_back("RefreshFriends"); }
    void Desconecta() override { calls.push_back("Desconecta"); }
    DString StatusText() override { return DString("off"); }

    // Common end of the requests that can be refused. The name is recorded before `ok` is looked
    // at, so a refused request still counts as made. On success `error` is left as it was, so a
    // string reused between steps may still hold an earlier refusal.
    bool Note(const char* name, DString& error) {
        calls.push_back(name);
        if (!ok) error = "refused";
        return ok;
    }

    TZPosClient client;
    int32_t counter = 0;
    bool ok = true;
    // With 2 the invitation is expected to be mailed; with 1 its text is handed back to the caller
    // instead.
    int invitationKind = 2;
    std::string iconFile;
    std::vector<std::string> calls;
    std::vector<bool> uploads;
};

// A list with its recording protocol; the user's own id is 1.
struct ListFixture {
    // Sets the own id to 1 before a test adds anything, so messages from or to 1 count as the
    // user's own.
    ListFixture() : list(nullptr, &requests) {
        TZPosMyData own;
        own.mid = 1;
        own.name = "Me";
        requests.client.SetMyData(own);
    }
    // Returns the same object that was put in the list, so a test can go on changing its fields
    // afterwards. Nothing here looks for a repeated `mid`; give each friend its own, and not 1,
    // which is the user.
    TFriend* Add(int32_t mid, const char* name) {
        auto* f = new TFriend(&list);
        f->mid = mid;
        f->SetNombre(TStringNomFitx(name));
        list.friends.Inserta(f);
        return f;
    }
    // Must stay declared before `list`: members are built in this order and destroyed in reverse,
    // so the protocol object exists for as long as the list that holds its address.
    RecordingRequests requests;
    TFriends list;
};

// At age 0 the score is 1000; two unread messages bring it down to 700, and being a favourite
// brings it to -1000. The tolerance of 1 leaves room for the clock moving on between setting the
// time and asking for the score.
TEST(FriendModel, RelevanceScoresAgeUnreadAndFavourite) {
    struct Case {
        double age;
        int unread;
        bool favourite;
        float score;
    } cases[] = {{0, 0, false, 1000}, {0, 2, false, 700}, {2000, 1, false, 999}, {0, 0, true, -1000}};
    for (const Case& c : cases) {
        TFriend f(nullptr);
        f.time = Now() - c.age;
        f.nmsgC = c.unread;
        f.favorite = c.favourite;
        EXPECT_NEAR(f.Relevance(), c.score, 1.0f) << c.age << " " << c.unread << " " << c.favourite;
    }
}

TEST(FriendModel, PositionShowsWithModeTwoUntil9600HoursAndConnectionEndsAt296Seconds) {
    TFriend f(nullptr);
    f.pos.De_Doubles(7.42, 43.73);
    f.modeH = 2;
    // One hour inside the limit: 9599 × 3600 = 34,556,400 seconds. The next step uses the full
    // 9600 hours, and since the clock has moved on slightly by the time of the check, the age is
    // then at or just past the limit.
    f.time = Now() - 9599.0 * 3600.0;
    EXPECT_TRUE(f.IsPositionVisible());
    f.time = Now() - 9600.0 * 3600.0;
    EXPECT_FALSE(f.IsPositionVisible());
    TPuntoCoord centre;
    float scale = 0, angle = 0, d = 0;
    bool b = false;
    EPreferedPosView where{};
    // With the position hidden there is no view to go to, so the call must answer false instead of
    // giving a centre.
    EXPECT_FALSE(f.GetCoordsView(0, centre, scale, b, angle, where, 0, d));
    f.time = Now();
    // The time is fresh here, so only the mode can hide the position.
    f.modeH = 1;
    EXPECT_FALSE(f.IsPositionVisible());
    f.modeH = 2;
    ASSERT_TRUE(f.GetCoordsView(0, centre, scale, b, angle, where, 0, d));
    EXPECT_EQ(centre, f.pos);
    EXPECT_EQ(int(where), 2);

    // The two ages lie one second either side of 296. Exactly 296 is not tried, because the result
    // would depend on how long the test takes to reach the check.
    f.time = Now() - 295;
    EXPECT_TRUE(f.IsConnected());
    f.time = Now() - 297;
    EXPECT_FALSE(f.IsConnected());
    f.timeC = Now() - 10; // any of the three times counts
    EXPECT_TRUE(f.IsConnected());
}

TEST(FriendModel, DisplayNameFallsBackToTelAndTakesAnAliasOfTwoCharactersOrMore) {
    struct Case {
        const char* name;
        const char* alias;
        // In the second case a one-character alias is passed over even though there is no name, so
        // the telephone is shown. "Bo" has two characters and wins over the name "Ana".
        const char* shown;
    } cases[] = {{"", "", "+3460"}, {"", "X", "+3460"}, {"Ana", "X", "Ana"}, {"Ana", "Bo", "Bo"}};
    for (const Case& c : cases) {
        TFriend f(nullptr);
        f.SetNombre(TStringNomFitx(c.name));
        f.tel = "+3460";
        f.alias = c.alias;
        EXPECT_STREQ(f.GetDisplayName().c_str(), c.shown);
    }
}

TEST(FriendModel, NoBalanceBelowAThousandthAndNoDistanceWithoutOne) {
    TFriend f(nullptr);
    TValCampo v;
    // Half a thousandth counts as no balance, so the field gives no value. The limit applies to
    // the size and not the sign: -2.5 below is a debt and must still be returned.
    f.saldo = 0.0005f;
    EXPECT_FALSE(f.Retorna_Val_Campo_Global2(C(3213), v, TParamsRetValCampo()));
    f.saldo = -2.5f;
    ASSERT_TRUE(f.Retorna_Val_Campo_Global2(C(3213), v, TParamsRetValCampo()));
    EXPECT_FLOAT_EQ(float(v.valor), -2.5f);

    // The friend has a recent time but was never given a position, so field 713 must answer false
    // and leave the text empty.
    f.time = Now() - 120;
    EXPECT_FALSE(f.Retorna_Val_Campo_Global2(C(713), v, TParamsRetValCampo()));
    EXPECT_TRUE(v.texto.IsEmpty());
    f.descr = "hiking";
    DString line;
    f.Retorna_Descripcion_Listas(line, false);
    // `rfind` with start 0 can only match at the very beginning, so this checks that the line
    // starts with the age: 120 seconds give "2min".
    EXPECT_EQ(std::string(line.c_str()).rfind("2min", 0), 0u) << line.c_str();
    EXPECT_NE(std::string(line.c_str()).find("hiking"), std::string::npos);
}

TEST(FriendModel, NotificationBitWhoseCommitFailsIsPutBack) {
    ListFixture l;
    TFriend* f = l.Add(5, "Ana");
    // Starts with the master bit alone, so the mask after a refused edit can be compared with a
    // value other than zero.
    f->maskNotify = TFriend::kAvisosActivos;
    DString error;
    TValCampo on(1, "", nullptr);
    l.requests.ok = false;
    EXPECT_FALSE(f->Modifica_Campo_Global2(C(3221), on, error));
    // The edit may change the mask before it commits, but after a refusal the mask must equal its
    // old value, or the friend would show a setting the server never took.
    EXPECT_EQ(f->maskNotify, TFriend::kAvisosActivos);
    EXPECT_STREQ(error.c_str(), "refused");
    l.requests.ok = true;
    EXPECT_TRUE(f->Modifica_Campo_Global2(C(3221), on, error));
    EXPECT_EQ(f->maskNotify, TFriend::kAvisosActivos | 2);
    TValCampo v;
    // Reads the bit back through the same field number; it shows as 1 because the master bit is
    // set as well.
    ASSERT_TRUE(f->Retorna_Val_Campo_Global2(C(3221), v, TParamsRetValCampo()));
    EXPECT_EQ(v.AsInteger(), 1);
    // A mode edit that fails is put back too.
    l.requests.ok = false;
    // The value asked for is 2, and the mode has to be back at its initial 0 after the refusal.
    EXPECT_FALSE(f->Modifica_Campo_Global2(C(3204), TValCampo(2, "", nullptr), error));
    EXPECT_EQ(f->modeM, 0);
}

// Gives the command numbers in menu order, so comparing the vectors checks the order of the
// entries as well as their presence. Pass `answer` only when the return value of `SetMenuPopup`
// matters.
std::vector<int> Commands(TElementoGPS& e, int flags, bool* answer = nullptr) {
    TVectorComandas c;
    const bool a = e.SetMenuPopup(c, static_cast<EFlagsContextMenuElemGPS>(flags), 0);
    if (answer) *answer = a;
    std::vector<int> out;
    for (int i = 0; i < c.Count(); ++i)
        out.push_back(c[i].command);
    return out;
}

TEST(FriendModel, MenusFollowFlagsForFriendsAndTheOwnEntry) {
    ListFixture l;
    TFriend* f = l.Add(5, "Ana");
    // A fresh time, a position and mode 2 make the friend's position visible. The command lists in
    // the table are expected for this state together with the server flags set below.
    f->time = Now();
    f->pos.De_Doubles(7.4, 43.7);
    f->modeH = 2;
    l.list.serverFlags = 1;
    struct Case {
        TElementoGPS* element;
        int flags;
        std::vector<int> commands;
    } cases[] = {
        {f, 0x400, {151}},
        {f, 0x80, {157, 3211, 3225, 3226}},
        {f, 0x40, {3204, 3201, 151, 3211, 123}},
        {f, 0, {151, 3225, 3226, 3211, 3205, 123, 154, 3223, -1}},
        {&l.list.Myself(), 0x400, {151}},
        {&l.list.Myself(), 0x80, {}},
        {&l.list.Myself(), 0x40, {3204, 3201, 151}},
        {&l.list.Myself(), 0, {151, 3209, 3214, 3212, 3235}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Commands(*c.element, c.flags), c.commands) << c.flags;
    // Under flag 0x400 the single command follows what is unread: 151 with nothing waiting, 3226
    // once `nmsgG` is set. `nmsgG` is still 1 when `nmsgC` is raised next, so the change to 3211
    // shows that `nmsgC` goes first.
    f->nmsgG = 1;
    EXPECT_EQ(Commands(*f, 0x400), std::vector<int>{3226});
    f->nmsgC = 1;
    EXPECT_EQ(Commands(*f, 0x400), std::vector<int>{3211});
    // Preset to true so that the false checked below can only have come from the call.
    bool answer = true;
    Commands(l.list.Myself(), 0x200, &answer);
    EXPECT_FALSE(answer);
}

TEST(FriendModel, SharedFilesAreListedFromTheServiceUntilARequestFails) {
    ListFixture l;
    TFriend* f = l.Add(5, "Ana");
    TVectorElementosGPS children;
    EXPECT_EQ(f->ObtenHijos_Adv(children, nullptr), 0);
    EXPECT_EQ(f->TieneHijos(), 0);
    // Two files still give one child: the friend lists a manager element, and that element asks
    // the service for the files.
    f->nFiles = 2;
    EXPECT_NE(f->TieneHijos(), 0);
    ASSERT_EQ(f->ObtenHijos_Adv(children, nullptr), 1);
    auto* files = dynamic_cast<TManagerFilesFriend*>(children[0]);
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->CanDoObtenHijos_Adv_Delayed());
    EXPECT_TRUE(f->Busca_Elemento_GPS(files));

    std::vector<int> warnings;
    // The receiver is a plain function with a `self` pointer, so the vector's address travels in
    // `self` instead of a capture.
    struct Receiver {
        static void Receive(void* self, int code, const char*, int) {
            static_cast<std::vector<int>*>(self)->push_back(code);
        }
    };
    const TFuncWarningOrvandal previous = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver(&Receiver::Receive, &warnings);
    l.requests.ok = false;
    TVectorElementosGPS listed;
    // The first listing makes the request, is refused and warns once. The second must give nothing
    // without asking again, so one warning and one recorded request are expected after two calls.
    EXPECT_EQ(files->ObtenHijos_Adv(listed, nullptr), 0);
    EXPECT_EQ(files->ObtenHijos_Adv(listed, nullptr), 0);
    // Put back before `warnings` goes out of scope, since the receiver writes through its address.
    Warning_Orvandal_SetReceiver(previous, nullptr);
    EXPECT_EQ(warnings, std::vector<int>{53003});
    EXPECT_EQ(std::count(l.requests.calls.begin(), l.requests.calls.end(), "GetSharedFilesList"), 1);
    EXPECT_FALSE(files->CanDoObtenHijos_Adv_Delayed());
}

// ---- Chats ----

// The chat with Ana (5): a message from her, one to her and an expense from her, linked from the list;
// the first two rows laid out at 0-49 and 60-99 (with a link rectangle).
struct ChatFixture {
    // Message 0 goes from 5 to 1, message 1 from 1 to 5, and message 2 again from 5 to 1 as an
    // expense. `rows` keeps them in that order, so `rows[1]` is the user's own.
    ChatFixture() : l(), friendA(l.Add(5, "Ana")) {
        for (int i = 0; i < 3; ++i) {
            auto* m = TFrMessage::Crea(&l.list, i == 2 ? TFrMessage::kTipoGasto : 0);
            m->from = i == 1 ? 1 : 5;
            m->to = i == 1 ? 5 : 1;
            l.list.messages.Inserta(m);
            rows.push_back(m);
        }
        friendA->msgsRequested = TFriend::kPrimerosMensajes; // no request: the list links at once
        // Builds the chat that `Chat()` dereferences later, so it has to run before a test uses
        // the fixture.
        TFriendChat* c = friendA->GetChat();
        EXPECT_NE(c, nullptr);
        // Positions are set by hand because nothing is drawn here. The gap from 50 to 59 is left
        // so that a point between two rows can be tried.
        rows[0]->yTop = 0;
        rows[0]->yBottom = 49;
        rows[1]->yTop = 60;
        rows[1]->yBottom = 99;
        rows[1]->linkRects[0] = TRectIG(10, 70, 50, 80);
    }
    TFriendChat& Chat() { return *friendA->Chat(); }
    // Has to come before `friendA`, whose initialiser adds Ana to this list.
    ListFixture l;
    TFriend* friendA;
    std::vector<TFrMessage*> rows;
};

TEST(Chats, HitTestGivesRowsLinksAndNothingBetweenOrAfterReset) {
    ChatFixture c;
    struct Case {
        // Part 1 is the row, 2 its link and -1 nothing. The link covers x 10 to 49 and y 70 to 79:
        // (20,75) hits it, while (50,75) and (20,80) lie on its right and bottom edges and count
        // as the plain row.
        int x, y, index, part;
    } cases[] = {{5, 20, 0, 1}, {5, 55, -1, -1}, {20, 75, 1, 2}, {50, 75, 1, 1}, {20, 80, 1, 1}, {5, 200, -1, -1}};
    for (const Case& k : cases) {
        // Starting from 9 shows that the call writes both results on a miss too, instead of
        // leaving them alone.
        int index = 9, part = 9;
        c.Chat().GetMsgAt(k.x, k.y, index, part);
        EXPECT_EQ(index, k.index) << k.x << "," << k.y;
        EXPECT_EQ(part, k.part) << k.x << "," << k.y;
    }
    // Afterwards the point (5,20), which hit row 0 above, must find nothing until the rows are
    // laid out again.
    c.Chat().Reset_y_Items();
    int index = 9, part = 9;
    c.Chat().GetMsgAt(5, 20, index, part);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(part, -1);
}

TEST(Chats, FirstLinkIsUnderlinedInBlueAndPlainTextStaysPlain) {
    TFrMessage m(nullptr, 0);
    m.text = "see www.x.org now";
    m.PreparaTexto();
    EXPECT_EQ(m.textKind, 2);
    EXPECT_STREQ(m.link.c_str(), "www.x.org");
    // The link sits between the underline and colour codes and the codes that end them, so the
    // words on either side keep their normal look.
    EXPECT_STREQ(m.textShown.c_str(), "\\rorarazudodir;see \\u;\\color:#0000FF;www.x.org\\-u;\\color:reset; now");
    TFrMessage plain(nullptr, 0);
    plain.text = "no address here";
    plain.PreparaTexto();
    EXPECT_EQ(plain.textKind, 1);
    EXPECT_TRUE(plain.link.IsEmpty());
}

TEST(Chats, APeersMarkupAroundALinkIsShownAsTypedNotObeyed) {
    // Codes of the peer's own before, inside and after the link, and a false underline that would move the
    // link's boxes: every backslash becomes the code of a backslash.
    TFrMessage m(nullptr, 0);
    m.text = "\\image:x.png|40|30;\\u;see www.x.org/a\\b now\\color:#FF0000;";
    m.PreparaTexto();
    EXPECT_EQ(m.textKind, 2);
    // The link keeps the single backslash as typed, because it is the address to open; only the
    // text for display has it turned into a code.
    EXPECT_STREQ(m.link.c_str(), "www.x.org/a\\b");
    EXPECT_STREQ(m.textShown.c_str(),
                 "\\rorarazudodir;\\\\;image:x.png|40|30;\\\\;u;see "
                 "\\u;\\color:#0000FF;www.x.org/a\\\\;b\\-u;\\color:reset; now\\\\;color:#FF0000;");
    // The only underline code left is the link's own.
    const std::string shown = m.textShown.c_str();
    EXPECT_EQ(shown.find("\\u;"), shown.find("\\u;\\color:#0000FF;www."));
}

TEST(Chats, ExpensesAreCountedApartAndThePlaceholderStaysOnTopUntilHandedOver) {
    ChatFixture c;
    // Kind 1 counts expenses and kind 0 the other messages, so the three rows split into one and
    // two.
    EXPECT_EQ(c.Chat().getNumMessages(1), 1);
    EXPECT_EQ(c.Chat().getNumMessages(0), 2);
    EXPECT_TRUE(c.rows[1]->mine);
    c.Chat().StartLoading();
    // The placeholder counts as a message of kind 0: two real ones plus itself make three.
    EXPECT_EQ(c.Chat().getNumMessages(0), 3);
    EXPECT_EQ(c.Chat().getMessage(0, 0), c.Chat().LoadingItem());
    // Rebuilding the chat from the list keeps the placeholder first.
    c.l.list.LinkChatMessages(c.friendA);
    // Stops the test if the rebuilt chat is empty, before item 0 is asked for.
    ASSERT_GT(c.Chat().getNumMessages(0), 0);
    EXPECT_EQ(c.Chat().getMessage(0, 0), c.Chat().LoadingItem());
    c.Chat().EndLoading();
    EXPECT_EQ(c.Chat().LoadingItem(), nullptr);
    // A null `LoadingItem` only shows that the chat no longer points to the placeholder; the loop
    // checks that it has left the rows too.
    for (int i = 0; i < c.Chat().getNumMessages(0); ++i)
        EXPECT_EQ(dynamic_cast<TFrMessageLoading*>(c.Chat().getMessage(0, i)), nullptr);
    EXPECT_TRUE(c.Chat().expenses.selectLast);
}

TEST(Chats, LinkingAGroupChatMarksOnlyItsOwnMessagesAsGroupMessages) {
    ListFixture l;
    TFriend* ana = l.Add(5, "Ana");
    ana->msgsRequested = TFriend::kPrimerosMensajes;
    auto* group = new TFriendGroup(&l.list);
    group->mid = 900;
    group->msgsRequested = TFriend::kPrimerosMensajes;
    l.list.friends.Inserta(group);
    // Inserts a message of kind 0 that belongs to no chat yet; linking sorts it by its `from` and
    // `to`.
    auto message = [&](int32_t from, int32_t to) {
        auto* m = new TFrMessage(&l.list, 0);
        m->from = from;
        m->to = to;
        l.list.messages.Inserta(m);
        return m;
    };
    // Both messages come from Ana and differ only in the receiver: 1 is the user, 900 the group.
    // The receiver alone has to tell them apart.
    TFrMessage* pair = message(5, 1);
    TFrMessage* inGroup = message(5, 900);
    ASSERT_NE(ana->GetChat(), nullptr);
    ASSERT_NE(group->GetChat(), nullptr);
    l.list.LinkChatMessages(ana);
    // The group is linked last, so a marking that reached beyond its own messages would show on
    // `pair`.
    l.list.LinkChatMessages(group);
    EXPECT_FALSE(pair->inGroup) << "a two-person message shows no sender name";
    EXPECT_TRUE(inGroup->inGroup);
    EXPECT_EQ(pair->Partner(), ana);
}

TEST(Chats, UnsentTextLivesInTheFriend) {
    ChatFixture c;
    c.Chat().SetEditTextNotSent("half a sentence");
    EXPECT_STREQ(c.friendA->unsentText.c_str(), "half a sentence");
    // A chat without a friend has nowhere to keep the text: it is dropped and reads back empty.
    TFriendChat orphan(nullptr);
    orphan.SetEditTextNotSent("lost");
    EXPECT_TRUE(orphan.GetEditTextNotSent().IsEmpty());
}

// ---- List and groups ----

TEST(FriendsList, ListsOnlyThePlaceholderUntilConnectedThenTheOwnEntryFirst) {
    ListFixture l;
    l.Add(5, "Ana");
    TVectorElementosGPS children;
    // Not connected and with no placeholder made yet, the list has no children, even though Ana is
    // already in it.
    EXPECT_EQ(l.list.ObtenHijos_Adv(children, nullptr), 0);
    l.list.ResetLoading();
    EXPECT_EQ(l.list.ObtenHijos_Adv(children, nullptr), 1);
    EXPECT_EQ(children[0], l.list.Loading());
    // Emptied so that the count and positions checked next belong to the second listing alone.
    children.Vacia(false);
    l.list.connected = true;
    ASSERT_EQ(l.list.ObtenHijos_Adv(children, nullptr), 2);
    EXPECT_EQ(children[0], &l.list.Myself());
    EXPECT_EQ(children[1], l.list.friends[0]);
    // The own entry is found by id although it is not one of `friends`.
    EXPECT_EQ(l.list.FindFriend(1), &l.list.Myself());
}

TEST(FriendsList, GroupRegistersMemberFieldsOnDemandAndValidates) {
    TFriendGroup g(nullptr);
    // Asking for index 3 has to register the fields before it as well, which gives four in all.
    const TEnumCampo third = g.CampoWho(3);
    ASSERT_EQ(g.who.size(), 4u);
    EXPECT_EQ(g.who[3], third);
    for (int k = 0; k < 4; ++k) {
        // The registered name counts from 0 and the caption from 1: for k = 0 they are
        // "CFriendsGrup::Who0" and "Quien? (1)".
        EXPECT_STREQ(Nombre_Campo_Registrado(g.who[size_t(k)]), ("CFriendsGrup::Who" + std::to_string(k)).c_str());
        DString caption;
        Nombre_Campo(g.who[size_t(k)], caption);
        EXPECT_STREQ(caption.c_str(), ("Quien? (" + std::to_string(k + 1) + ")").c_str());
    }
    DString error;
    // With one member and no name both rules are broken, and the message about members shows that
    // their number is checked first. The second member lets validation get as far as the name.
    g.members.push_back({5, DString("Ana")});
    EXPECT_FALSE(g.Valida(error));
    EXPECT_STREQ(error.c_str(), "At least 2 menbers are required");
    EXPECT_FALSE(g.PropiedadDeleteable(g.CampoWho(0)));
    g.members.push_back({6, DString("Bob")});
    EXPECT_FALSE(g.Valida(error));
    EXPECT_STREQ(error.c_str(), "Error: no group name");
    EXPECT_TRUE(g.PropiedadDeleteable(g.CampoWho(0)));
    g.SetNombre(TStringNomFitx("Hikers"));
    EXPECT_TRUE(g.Valida(error));
}

TEST(FriendsList, StatusIconIsTheStripsFirstSquare) {
    ListFixture l;
    // Needs the data folder at run time, because the strip is read from a picture file there.
    TDibIG* strip = l.list.GetStatusStrip();
    ASSERT_NE(strip, nullptr) << "symbols/internal/FriendsStatus.png of the data folder";
    // The strip is ten squares side by side. `abs` is needed because a DIB's height carries a sign
    // that tells the order of its rows.
    EXPECT_EQ(strip->Width(), 10 * std::abs(strip->Height()));
    TDibIG* icon = l.list.GetStatusIcon();
    ASSERT_NE(icon, nullptr);
    // A second call must give the same object, so the icon is cut from the strip once and then
    // kept.
    EXPECT_EQ(icon, l.list.GetStatusIcon());
    EXPECT_EQ(icon->Width(), std::abs(strip->Height()));
    EXPECT_EQ(std::abs(icon->Height()), std::abs(strip->Height()));
    EXPECT_STREQ(icon->nombre.c_str(), "dibStatus0");
    // A friend without a picture shows it.
    TFriend* f = l.Add(5, "Ana");
    EXPECT_EQ(f->GetIcon(false), icon);
}

TEST(FriendsList, SendingIntervalIsKeptBetweenTwoAndSixtySeconds) {
    ListFixture l;
    DString error;
    struct Case {
        int given, stored;
    } cases[] = {{1, 2}, {100, 60}, {15, 15}};
    for (const Case& c : cases) {
        // A value out of range is accepted and moved to the nearest limit, not refused: 1 is
        // stored as 2 and 100 as 60.
        EXPECT_TRUE(l.list.Modifica_Campo_Global2(C(3229), TValCampo(c.given, "", nullptr), error));
        EXPECT_EQ(int(Config().GPRS_Sending_Timing), c.stored);
    }
    // The configuration is shared by the whole program, so the default is put back for the tests
    // that follow.
    Config().GPRS_Sending_Timing = Config().GPRS_Sending_Timing.Defecto();
}

TEST(FriendsList, EmptyPictureCommitsTheOwnDataAndALocalFileIsUploaded) {
    ListFixture l;
    DString error;
    TValCampo empty(0, "", nullptr);
    EXPECT_TRUE(l.list.Modifica_Campo_Global2(C(3209), empty, error));
    EXPECT_EQ(l.requests.calls, std::vector<std::string>{"CommitMyData"});
    l.requests.calls.clear();
    // A path to a local file has to travel as a picture, so the request changes to `CommitMyIcon`.
    // The web address further down is only text, kept in the own data and sent with it.
    TValCampo file(0, "/data/me.jpg", nullptr);
    EXPECT_TRUE(l.list.Modifica_Campo_Global2(C(3209), file, error));
    EXPECT_EQ(l.requests.calls, std::vector<std::string>{"CommitMyIcon"});
    EXPECT_EQ(l.requests.iconFile, "/data/me.jpg");
    l.requests.calls.clear();
    TValCampo url(0, "http://x.org/me.jpg", nullptr);
    EXPECT_TRUE(l.list.Modifica_Campo_Global2(C(3209), url, error));
    EXPECT_EQ(l.requests.calls, std::vector<std::string>{"CommitMyData"});
    EXPECT_STREQ(l.requests.client.MyData().icon.c_str(), "http://x.org/me.jpg");
}

TEST(FriendsList, OwnNotificationMaskIsPutBackWhenItsCommitFails) {
    ListFixture l;
    // Starts without the master bit, so a stored bit and a shown bit can be told apart.
    l.requests.client.maskNotify = 0;
    DString error;
    EXPECT_TRUE(l.list.Modifica_Campo_Global2(C(3221), TValCampo(1, "", nullptr), error));
    TValCampo v;
    ASSERT_TRUE(l.list.Retorna_Val_Campo_Global2(C(3221), v, TParamsRetValCampo()));
    EXPECT_EQ(v.AsInteger(), 0); // stored, but shown only with the master bit
    l.requests.ok = false;
    EXPECT_FALSE(l.list.Modifica_Campo_Global2(C(3225), TValCampo(1, "", nullptr), error));
    // The 2 is the bit from the first, accepted edit. The refused one must restore the mask as it
    // stood just before, not clear it.
    EXPECT_EQ(int(l.requests.client.maskNotify), 2);
}

TEST(FriendsList, LoginErrorFiveNamesThePlaceholderAndAsksAgain) {
    ListFixture l;
    l.list.ResetLoading();
    // Set to true first, so the false checked below must come from the login error.
    Config().GPRS_Sending_Config_Ok = true;
    DString retry;
    l.list.OnLoginError(DString("Unknown user"), 5, retry);
    EXPECT_STREQ(retry.c_str(), "FriendsRetry 5");
    EXPECT_STREQ(l.list.Loading()->Nombre().c_str(), "Unknown user");
    EXPECT_TRUE(l.list.Loading()->IsLoadError());
    EXPECT_FALSE(bool(Config().GPRS_Sending_Config_Ok));
    DString other;
    // Error 2 leaves the retry text empty; of the two codes tried, only 5 asks again.
    l.list.OnLoginError(DString("busy"), 2, other);
    EXPECT_TRUE(other.IsEmpty());
}

TEST(FriendsList, InvitationOfKindTwoIsMailedWithSubjectAndBody) {
    ListFixture l;
    std::vector<TMapiMessage> sent;
    TMapiBackend b;
    b.logon = [](uint32_t, uintptr_t& s) {
        s = 1;
        return SUCCESS_SUCCESS;
    };
    // Stands in for the mail program by keeping each message. It holds a reference to `sent`,
    // which is why the backend is replaced before the test ends.
    b.sendMail = [&sent](uintptr_t, const TMapiMessage& m, uint32_t) {
        sent.push_back(m);
        return SUCCESS_SUCCESS;
    };
    b.logoff = [](uintptr_t) { return SUCCESS_SUCCESS; };
    SetMapiBackend(b);
    DString error, message;
    EXPECT_TRUE(l.list.CreateInvitation(DString("ana@x.org"), error, message)) << error.c_str();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].subject.c_str(), "the subject");
    EXPECT_STREQ(sent[0].noteText.c_str(), "the body");
    ASSERT_EQ(sent[0].recips.size(), 1u);
    EXPECT_STREQ(sent[0].recips[0].address.c_str(), "ana@x.org");
    EXPECT_TRUE(sent[0].files.empty());
    // Kind 1 mails nothing: the call still succeeds, and the body comes back in `error` behind a
    // heading and an empty line. `error` can therefore hold text after a success.
    l.requests.invitationKind = 1;
    EXPECT_TRUE(l.list.CreateInvitation(DString("ana@x.org"), error, message));
    EXPECT_STREQ(error.c_str(), "{H841}\r\n\r\nthe body");
    EXPECT_EQ(sent.size(), 1u);
    SetMapiBackend(TMapiBackend{});
}

TEST(FriendsList, MessageToTheServiceGoesAsAnUpload) {
    ListFixture l;
    DString error;
    // The receiver decides the upload flag: true for the service's id, false for a friend.
    TFrMessage* toService = l.list.SendMessage(TFriends::kIdServicio, "help", 1, nullptr, error);
    TFrMessage* toFriend = l.list.SendMessage(5, "hi", 1, nullptr, error);
    ASSERT_NE(toService, nullptr);
    ASSERT_NE(toFriend, nullptr);
    EXPECT_EQ(l.requests.uploads, (std::vector<bool>{true, false}));
    EXPECT_EQ(toService->localId, 1);
    EXPECT_EQ(toFriend->localId, 2);
    EXPECT_EQ(toService->from, 1);
    // A failed send leaves the message in the list.
    l.requests.ok = false;
    // A null result means the send failed, not that nothing was added: the refused message joins
    // the two sent ones and the count is 3.
    EXPECT_EQ(l.list.SendMessage(5, "again", 1, nullptr, error), nullptr);
    EXPECT_EQ(l.list.messages.Count(), 3);
}

TEST(FriendsList, ReportSlotsForgetWhatIsDeleted) {
    ListFixture l;
    TFriend* f = l.Add(5, "Ana");
    auto* m = TFrMessage::Crea(&l.list, 0);
    m->idmsg = 9;
    m->from = 5;
    m->to = 1;
    l.list.messages.Inserta(m);
    // These slots hold bare pointers to objects of the list, so deleting a message or friend has
    // to clear them, or they would point to something gone.
    l.requests.client.newMessage = m;
    l.requests.client.readMessage = m;
    l.requests.client.movedFriend = f;
    DString error;
    ASSERT_TRUE(l.list.DeleteMessage(m, error));
    EXPECT_EQ(l.requests.client.newMessage.load(), nullptr);
    EXPECT_EQ(l.requests.client.readMessage.load(), nullptr);
    // Only marks the friend; `PurgeRemovedFriends` then takes it off the list and clears the slot
    // that names it.
    f->missing = true;
    l.list.PurgeRemovedFriends();
    EXPECT_EQ(l.requests.client.movedFriend.load(), nullptr);
    EXPECT_EQ(l.list.friends.Count(), 0);
}

} // namespace
