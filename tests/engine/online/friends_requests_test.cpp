// Tests of the friends service's operations and of the merges of its answers into the friends list, against
// the loopback friends service (tests/test_support/friends_service.h), which records every "tx" document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "base/xml.h"
#include "graphics/image_format.h"
#include "model/fields/sound_queue.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_list.h"
#include "online/friends_requests_direct.h"
#include "platform/system_services.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/friends_service.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/track_point.h"

namespace {

using test_support::FriendsService;

// Gives the current UTC time in seconds on the same 1970-based scale that Ago() hands to
// SetSegs1970, so the two can be subtracted freely.
double Now() {
    TTemps64_UTC t;
    t.Set_Ahora();
    return t.segs;
}

// An ISO 8601 text of a time some seconds ago.
std::string Ago(double seconds) {
    TTempsUTC t;
    // Times are taken relative to the running clock because merges judge how recent a friend is; a
    // fixed date in the test would turn into an old one as time passes.
    t.SetSegs1970(Now() - seconds);
    DString s;
    t.A_str_ISO8601(s);
    return s.c_str();
}

// Collects the warnings raised while it lives.
class Warnings {
public:
    // The receiver is a single process-wide slot, so the earlier one is kept and put back by the
    // destructor. The object's own address is registered with it, so it must stay in place while
    // it lives.
    Warnings() : previous(Warning_Orvandal_GetReceiver()) { Warning_Orvandal_SetReceiver(&Receive, this); }
    ~Warnings() { Warning_Orvandal_SetReceiver(previous, nullptr); }
    std::vector<int> codes;

private:
    // Static because the slot takes a plain function pointer; the instance comes back as the first
    // argument, the one given when the receiver was set.
    static void Receive(void* self, int code, const char*, int) { static_cast<Warnings*>(self)->codes.push_back(code); }
    TFuncWarningOrvandal previous;
};

// Records what the friend hands its mobile.
class RecordingMobile : public TMovilAmigo {
public:
    bool AppendTrackLog(const char* texto) override {
        // Stored as a std::string, so the record stays valid after the caller's buffer is gone.
        logs.push_back(texto);
        return true;
    }
    TElementoGPS* TrackMovil() override { return nullptr; }
    std::vector<std::string> logs;
};

// A session with the loopback service: the client (sid 42, own id 1), the list and the direct runner.
struct Session {
    // The runner is built before the list, in member order, so its constructor may bind the
    // reference but must not use the list yet. The body runs once all members exist.
    Session() : runner(client, list) {
        // The host is a global setting, read from the loopback server's own address. The
        // destructor has to undo it, or later tests would talk to a server that is gone.
        Config().GPRS_Friends_Sending_Host__ = service.server.Url("").c_str();
        // Gives the list its route to the client. Requests that start from the list's own objects,
        // such as a friend's GetChat() or the activity feed, pass through it.
        list.SetProtocolo(&runner);
        client.sid = 42;
        // The own id lets the merges tell own messages from those of others: with id 1, a message
        // with from="1" does not count as new, while one with from="5" does.
        TZPosMyData own;
        own.mid = 1;
        client.SetMyData(own);
    }
    // Restores the setting's default value, not whatever was set before the session.
    ~Session() { Config().GPRS_Friends_Sending_Host__ = Config().GPRS_Friends_Sending_Host__.Defecto(); }

    // The one recorded request of that name, parsed.
    std::unique_ptr<TItemXML> Sent(const std::string& name, size_t which = 0) {
        size_t seen = 0;
        for (const FriendsService::Exchange& e : service.Exchanges()) {
            // The short circuit makes seen count only the requests of that name. With which = 1
            // the first match compares 0 with 1 and is skipped, and the second compares 1 with 1
            // and is returned.
            if (e.name != name || seen++ != which) continue;
            auto tx = std::make_unique<TItemXML>();
            TParserXML p;
            // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning
            // void.
            EXPECT_TRUE(p.Lee_String(e.text.c_str(), *tx, nullptr));
            return tx;
        }
        // A missing request marks the test as failed but still gives back an empty document, so
        // the caller's Busca_Item call has an object to work on instead of a null pointer.
        ADD_FAILURE() << "no request " << name;
        return std::make_unique<TItemXML>();
    }
    // Stores a friends answer and merges it.
    void Merge(const std::string& friends, bool counter = false) {
        // Follows the two steps of a real answer: ParseCommonAnswer takes in the document, then
        // ParseFriends merges what the client holds into the list. The order matters, as
        // ParseFriends gets no document of its own. The counter flag decides whether track logs
        // are handed to the mobiles.
        TItemXML rx;
        TParserXML p;
        ASSERT_TRUE(p.Lee_String(("<rx>" + friends + "</rx>").c_str(), rx, nullptr));
        client.ParseCommonAnswer(rx);
        client.ParseFriends(list, counter);
    }
    // Here the root is the Messages element itself, without the rx wrapper that Merge() adds. An
    // ASSERT failing in here leaves only this helper, and the test goes on.
    void MergeMessages(const std::string& messages) {
        TItemXML m;
        TParserXML p;
        ASSERT_TRUE(p.Lee_String(messages.c_str(), m, nullptr));
        client.ParseMessages(list, m, nullptr);
    }

    // Members are destroyed in reverse order: the list first, then the runner and the client that
    // served it, and the service last, so the server outlasts its users.
    FriendsService service;
    TZPosClient client;
    TPeticionesZPosDirectas runner; // holds the list by reference only; outlives it
    TFriends list{nullptr};
};

// ---- Requests ----

TNewFriend* NewFriend(const char* tel) {
    // The tests hand this pointer to a VectorP and do not delete it themselves.
    auto* n = new TNewFriend;
    n->tel = tel;
    return n;
}

TEST(FriendsRequests, PositionReportWritesThePositionOrOnlyTheUpdate) {
    Session s;
    TPuntVol fix;
    // Longitude comes first, then latitude, and the pos attribute keeps that order.
    fix.punto.De_Doubles(7.4246, 43.7384);
    fix.punto.altitude = 55.25f;
    fix.tiempo = Now();
    DString error;
    ASSERT_TRUE(s.client.MyPosition(&fix, error, nullptr, false)) << error.c_str();
    auto tx = s.Sent("MyPosition");
    TItemXML* mp = tx->Busca_Item("MyPosition");
    ASSERT_NE(mp, nullptr);
    char expected[96];
    // The zero padding to eight characters has no effect here: %f writes six decimals, so 7.4246
    // becomes "7.424600", already eight long. The height 55.25 is exact in binary, so its float
    // copy prints the same digits.
    std::snprintf(expected, sizeof expected, "%08f,%08f,%01f", fix.punto.Longitud(), fix.punto.Latitud(), 55.25);
    EXPECT_STREQ(mp->Atributo("pos").c_str(), expected);
    // Pins the literal text too; the check above alone would still pass if the point's accessors
    // and the request were wrong in the same way.
    EXPECT_STREQ(expected, "7.424600,43.738400,55.250000");
    EXPECT_FALSE(mp->Atributo("time").IsEmpty());

    ASSERT_TRUE(s.client.MyPosition(nullptr, error, nullptr, false)) << error.c_str();
    // Taken as the last exchange rather than by item name, because without a fix the document
    // holds no MyPosition item.
    const auto last = s.service.Exchanges().back();
    TItemXML only;
    TParserXML p;
    ASSERT_TRUE(p.Lee_String(last.text.c_str(), only, nullptr));
    std::vector<std::string> names;
    for (int i = 0; i < only.Numero_Items(); ++i)
        names.push_back(only.Item(i).nom.c_str());
    // Compares the full list in order, so an extra item or a changed sequence also fails.
    EXPECT_EQ(names, (std::vector<std::string>{"sid", "FriendsUpdate"}));
}

TEST(FriendsRequests, CommitWithNothingModifiedSendsNothing) {
    Session s;
    auto* f = new TFriend(&s.list);
    f->mid = 5;
    s.list.friends.Inserta(f);
    DString error;
    // With no friend marked as modified the commit still reports success, and no exchange takes
    // place.
    EXPECT_TRUE(s.client.CommitFriendsChanges(s.list, error, nullptr));
    EXPECT_TRUE(s.service.Exchanges().empty());
    f->favorite = true;
    // The field is changed first and the friend then marked. The next commit sends one Friend
    // item, with its mid as the key and the new favorite value.
    f->TeModifique(static_cast<TeModifiqueParam>(0));
    EXPECT_TRUE(s.client.CommitFriendsChanges(s.list, error, nullptr));
    auto tx = s.Sent("FriendsCommit");
    TItemXML* sent = tx->Busca_Item("Friend");
    ASSERT_NE(sent, nullptr);
    EXPECT_STREQ(sent->Atributo("mid").c_str(), "5");
    EXPECT_STREQ(sent->Atributo("favorite").c_str(), "1");
}

TEST(FriendsRequests, NewFriendsAskForVersionOneOrTwoAndMatchResultsByTel) {
    Session s;
    // The first answer carries no tel, so a lone result has to be accepted for the only friend
    // asked for. The second lists its results in the opposite order to the request, which exposes
    // any matching by position.
    s.service.Answer("FriendsCommit", {"<rx><NewFriend mid=\"7\"/></rx>",
                                       "<rx error=\"partly\"><NewFriend tel=\"+3461\" telModif=\"+34610\" mid=\"8\"/>"
                                       "<NewFriend tel=\"bob@x.org\" nerror=\"3\" strErr=\"unknown\"/></rx>"});
    VectorP<TNewFriend> one;
    one.Inserta(NewFriend("+3460"));
    DString error;
    ASSERT_TRUE(s.client.CreateNewFriend(one, error, nullptr)) << error.c_str();
    EXPECT_EQ(one[0]->mid, 7);
    // The document returned by Sent() lives until the end of the full expression, which keeps the
    // chained items valid for the comparison.
    EXPECT_STREQ(s.Sent("FriendsCommit")->Busca_Item("NewFriend")->Atributo("v").c_str(), "1");

    VectorP<TNewFriend> two;
    two.Inserta(NewFriend("bob@x.org"));
    two.Inserta(NewFriend("+3461"));
    // The call succeeds although the answer has error="partly": the outcome is read per friend.
    // Bob gets nerror 3 and its text, while +3461 gets mid 8.
    ASSERT_TRUE(s.client.CreateNewFriend(two, error, nullptr));
    EXPECT_STREQ(s.Sent("FriendsCommit", 1)->Busca_Item("NewFriend")->Atributo("v").c_str(), "2");
    EXPECT_EQ(two[0]->nerror, 3);
    EXPECT_STREQ(two[0]->error.c_str(), "unknown");
    EXPECT_EQ(two[1]->mid, 8);
    // The service's telModif replaces the number that was typed, so +3461 is now +34610; matching
    // has to use the old number before this happens.
    EXPECT_STREQ(two[1]->tel.c_str(), "+34610");
}

TEST(FriendsRequests, WrongIdmsg0FailsTheMessageWithBothNumbers) {
    Session s;
    // The answers are used in order. Message 3 gets back idmsg0 7, a mismatch, and message 4 gets
    // its own number.
    s.service.Answer("Messages", {"<rx><Messages><SendMessageRx idmsg=\"900\" idmsg0=\"7\"/></Messages></rx>",
                                  "<rx><Messages><SendMessageRx idmsg=\"901\" idmsg0=\"4\"/></Messages></rx>"});
    TFrMessage* m = s.list.FindOrCreateMessage(3, "hi", 1, 5);
    DString error;
    // A wrong echo means the answer cannot be tied to this message, so the id 900 must not be
    // taken as its own. The message is left with status 65 and keeps the same text that the caller
    // receives.
    EXPECT_FALSE(s.client.SendMessage(*m, error, &s.list, nullptr));
    EXPECT_STREQ(error.c_str(), "Server responds with a wrong idmsg0 7!=3");
    EXPECT_EQ(m->status, 65);
    EXPECT_STREQ(m->sendError.c_str(), error.c_str());
    TFrMessage* good = s.list.FindOrCreateMessage(4, "hello", 1, 5);
    EXPECT_TRUE(s.client.SendMessage(*good, error, &s.list, nullptr)) << error.c_str();
    // Once the echo matches, the message takes the service's id, by which later status changes
    // find it.
    EXPECT_EQ(good->idmsg, 901);
    auto tx = s.Sent("Messages", 1);
    TItemXML* sm = tx->Busca_Item("SendMessage");
    ASSERT_NE(sm, nullptr);
    EXPECT_STREQ(sm->Atributo("idmsg0").c_str(), "4");
    EXPECT_STREQ(sm->Atributo("msg").c_str(), "hello");
    // Sending a message also asks for the friends' news in the same exchange.
    EXPECT_NE(tx->Busca_Item("FriendsUpdate"), nullptr);
}

TEST(FriendsRequests, SharedFileCarriesPathSizeAndUpperCaseCrc) {
    Session s;
    test_support::TempFolder dir;
    const std::string path = dir.Path("hello.txt");
    // The temporary stream closes at the end of the statement, so the five bytes are on disk
    // before ShareFile reads them for the size and the CRC.
    std::ofstream(path) << "hello";
    DString error;
    ASSERT_TRUE(s.client.ShareFile(TStringNomFitx(path.c_str()), 1, error, nullptr)) << error.c_str();
    auto tx = s.Sent("SharedFiles");
    TItemXML* add = tx->Busca_Item("Add");
    ASSERT_NE(add, nullptr);
    EXPECT_STREQ(add->Atributo("name").c_str(), path.c_str());
    EXPECT_STREQ(add->Atributo("Size").c_str(), "5");
    EXPECT_STREQ(add->Atributo("crc").c_str(), "3610A686"); // zlib's CRC-32 of "hello"
    EXPECT_STREQ(add->Atributo("type").c_str(), "1");
    EXPECT_EQ(s.service.Exchanges().back().method, "POST"); // the file goes with the request

    // Type 2 changes the own icon and needs a MyData item in the answer. No such answer is queued
    // here, so the call fails, whereas type 1 above succeeded without one.
    EXPECT_FALSE(s.client.ShareFile(TStringNomFitx(path.c_str()), 2, error, nullptr));
    EXPECT_STREQ(error.c_str(), "Error: no MyData tag after changing my Icon");
}

TEST(FriendsRequests, SmallPictureGoesUnchangedAndALargerOneIsReducedFromACopy) {
    Session s;
    s.service.Answer("SharedFiles", {"<rx><MyData mid=\"1\" icon=\"http://x.org/me.jpg\"/></rx>"});
    test_support::TempFolder dir;
    const std::string exact = dir.Path("exact.jpg");
    // Exactly 400000 bytes and not a picture at all: arriving with its full size shows that no
    // reduction was tried at this size.
    std::ofstream(exact, std::ios::binary) << std::string(400000, 'x');
    DString error;
    ASSERT_TRUE(s.client.CommitMyIcon(TStringNomFitx(exact.c_str()), error, nullptr)) << error.c_str();
    EXPECT_STREQ(s.Sent("SharedFiles")->Busca_Item("Add")->Atributo("Size").c_str(), "400000");

    // The large source lives in the temporary folder, where the reduced copy is made.
    TStringNomFitx temp;
    ASSERT_TRUE(temp.SetTempFile());
    // The extension makes this a second file beside the one SetTempFile named, so both are removed
    // at the end of the test.
    const std::string source = std::string(temp.c_str()) + ".jpg";
    std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/friends/kodak-dc210-x4.jpg", source);
    const auto before = std::filesystem::file_size(source);
    ASSERT_TRUE(s.client.CommitMyIcon(TStringNomFitx(source.c_str()), error, nullptr)) << error.c_str();
    auto tx = s.Sent("SharedFiles", 1);
    TItemXML* add = tx->Busca_Item("Add");
    ASSERT_NE(add, nullptr);
    const std::string sentName = add->Atributo("name").c_str();
    // Another name shows that the upload came from a copy. The size limit below is the one the
    // untouched file above just met.
    EXPECT_NE(sentName, source);
    EXPECT_LT(std::stoll(add->Atributo("Size").c_str()), 400000);
    EXPECT_FALSE(std::filesystem::exists(sentName)); // the copy is gone
    ASSERT_TRUE(std::filesystem::exists(source));    // the source is untouched
    EXPECT_EQ(std::filesystem::file_size(source), before);
    // What was uploaded is a JPEG of at most 1000 pixels a side: the file part of the multipart body.
    const std::string body = s.service.Exchanges().back().body;
    // A JPEG starts with the bytes FF D8 FF, which cannot occur in the text headers before it. The
    // end is searched from the back, since the picture's own bytes may happen to contain a line
    // break and two dashes.
    const size_t start = body.find("\xFF\xD8\xFF");
    const size_t end = body.rfind("\r\n--");
    // Both positions are checked before the cut, because substr throws when its start lies past
    // the end.
    ASSERT_NE(start, std::string::npos);
    ASSERT_TRUE(end != std::string::npos && end > start);
    const std::string sentCopy = dir.Path("sent.jpg");
    std::ofstream(sentCopy, std::ios::binary) << body.substr(start, end - start);
    // One halving gives 1280 x 960, still above 1000 pixels on the long side, so a second one is
    // needed to reach 640 x 480.
    int width = 0, height = 0, bits = 0;
    ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File(TStringNomFitx(sentCopy.c_str()), width, height, bits));
    EXPECT_EQ(width, 640);            // 2560 x 1920 halved twice
    EXPECT_EQ(std::abs(height), 480); // negative: rows top-down
    std::filesystem::remove(source);
    TFitxUtils::Delete_File(temp);
}

TEST(FriendsRequests, ReadMarksCollectOnlyMessagesSeenOnScreen) {
    Session s;
    auto* f = new TFriend(&s.list);
    f->mid = 5;
    s.list.friends.Inserta(f);
    // Builds messages 100, 101 and 102 from friend 5, all with status 80; only the middle one has
    // not been seen on screen.
    for (int i = 0; i < 3; ++i) {
        TFrMessage* m = s.list.FindOrCreateMessage(10 + i, "x", 0, 1);
        m->from = 5;
        m->idmsg = 100 + i;
        m->status = 80;
        m->seenOnScreen = i != 1;
    }
    // Marks the first messages as already requested, so GetChat() sends no request of its own and
    // the first recorded "Messages" exchange is the status change.
    f->msgsRequested = TFriend::kPrimerosMensajes;
    ASSERT_NE(f->GetChat(), nullptr);
    DString error;
    ASSERT_TRUE(s.client.SetMessagesStatusB(*f, 100, error, nullptr)) << error.c_str();
    auto tx = s.Sent("Messages");
    TItemXML* set = tx->Busca_Item("SetMessageStatus");
    ASSERT_NE(set, nullptr);
    // Message 101 is left out, and each id is followed by a comma, the last one too.
    EXPECT_STREQ(set->Atributo("idmsgs").c_str(), "100,102,");
    EXPECT_STREQ(set->Atributo("status").c_str(), "100");
    // The local status follows the request: 100 moves up to the new value, while the unseen 101
    // stays at 80 and can still be marked later.
    EXPECT_EQ(s.list.FindMessage(100)->status, 100);
    EXPECT_EQ(s.list.FindMessage(101)->status, 80);
    // Nothing left to mark: no exchange.
    const size_t n = s.service.Exchanges().size();
    // Message 101 is still unseen and the other two already have status 100, so the call succeeds
    // with an empty set.
    ASSERT_TRUE(s.client.SetMessagesStatusB(*f, 100, error, nullptr));
    EXPECT_EQ(s.service.Exchanges().size(), n);
}

TEST(FriendsRequests, ChatOnDemandAsksForTheLatestHundredOnceAndShowsThemWhenHandedOver) {
    Session s;
    // Of the three messages, 7 is plain text from Ana, 8 has type 5 and carries an amount in xtra,
    // and 9 comes from Bob and must not show up in Ana's chat.
    s.service.Answer("Messages", {"<rx><Messages msgCounter=\"12\">"
                                  "<Message idmsg=\"7\" status=\"80\" from=\"5\" to=\"1\" text=\"hi\"/>"
                                  "<Message idmsg=\"8\" type=\"5\" status=\"80\" from=\"5\" to=\"1\" xtra=\"val:20\"/>"
                                  "<Message idmsg=\"9\" status=\"80\" from=\"6\" to=\"1\" text=\"other\"/>"
                                  "</Messages></rx>"});
    s.Merge("<Friends><Friend mid=\"5\" name=\"Ana\"/><Friend mid=\"6\" name=\"Bob\"/></Friends>");
    TFriend* ana = s.list.FindFriend(5);
    // Read before GetChat(), which both asks for the messages and merges them.
    const int32_t version = s.list.versionMensajes;
    TFriendChat* chat = ana->GetChat();
    ASSERT_NE(chat, nullptr);
    auto tx = s.Sent("Messages");
    TItemXML* get = tx->Busca_Item("GetMessages");
    ASSERT_NE(get, nullptr);
    EXPECT_STREQ(get->Atributo("mid").c_str(), "5");
    EXPECT_STREQ(get->Atributo("nmax").c_str(), "100");
    EXPECT_STREQ(get->Atributo("status").c_str(), "70");
    EXPECT_STREQ(get->Atributo("status2").c_str(), "0");
    // The direct runner has finished the exchange by the time GetChat() returns, so the chat is
    // already filled and no longer loading.
    EXPECT_FALSE(chat->IsLoadingMessages());
    // The argument chooses one of the chat's lists: 0 holds the text message and 1 the type 5 one.
    ASSERT_EQ(chat->getNumMessages(0), 1);
    EXPECT_STREQ(chat->getMessage(0, 0)->text.c_str(), "hi");
    EXPECT_EQ(chat->getNumMessages(1), 1);
    // The sign follows the direction: val:20 in a message from the friend to the own id reads as
    // -20.
    EXPECT_FLOAT_EQ(chat->getMessage(1, 0)->SignedAmount(), -20.0f);
    // The version rises once per merged answer, not once per message, although three arrived.
    EXPECT_EQ(s.list.versionMensajes, version + 1);
    EXPECT_EQ(s.list.lastMsgCounter, 12);
    const size_t n = s.service.Exchanges().size();
    // A second call gives the same chat object and, the messages having been requested, sends
    // nothing.
    EXPECT_EQ(ana->GetChat(), chat);
    EXPECT_EQ(s.service.Exchanges().size(), n);
}

TEST(FriendsRequests, FeedListsNewestFirstAndAsksAgainAfterAFailure) {
    Session s;
    // The first answer is a failure. The second has three ac items and one of another name, which
    // must not be listed.
    s.service.Answer("Activity",
                     {"<rx error=\"down\"/>", "<rx><News><ac text=\"A\" val=\"1\" mid=\"5\"/><ac text=\"B\" val=\"2\"/>"
                                              "<ac text=\"C\" val=\"3\"/><other/></News></rx>"});
    TFriendsActivity* feed = s.list.GetActivity();
    feed->pausaMs = 0;
    Warnings w;
    TVectorElementosGPS children;
    // A failed request gives no children and raises one warning, but the feed still reports that
    // it can be expanded, which lets the next call ask again.
    EXPECT_EQ(feed->ObtenHijos_Adv(children, nullptr), 0);
    EXPECT_EQ(w.codes, std::vector<int>{79001});
    EXPECT_TRUE(feed->CanDoObtenHijos_Adv_Delayed());
    ASSERT_EQ(feed->ObtenHijos_Adv(children, nullptr), 3);
    // The service lists A, B, C and the feed turns the order round. Each name joins text and val
    // with three spaces.
    EXPECT_STREQ(children[0]->Nombre().c_str(), "C   3");
    EXPECT_STREQ(children[2]->Nombre().c_str(), "A   1");
    EXPECT_FALSE(feed->CanDoObtenHijos_Adv_Delayed());
    EXPECT_EQ(s.service.Exchanges().size(), 2u);
}

// ---- Merges ----

TEST(FriendsMerges, GroupIsCreatedWithMembersAndAbsentFriendsAreMissingUntilListedAgain) {
    Session s;
    s.Merge("<Friends><Friend mid=\"5\" name=\"Ana\"/><Friend mid=\"9\" type=\"1\" name=\"Hikers\">"
            "<Members><Memb mid=\"5\" name=\"Ana\"/><Memb mid=\"6\" name=\"Bob\"/></Members></Friend></Friends>");
    // Bob is known only as a member of the group, so he adds no entry to the list: Ana and the
    // group make two.
    ASSERT_EQ(s.list.friends.Count(), 2);
    auto* group = dynamic_cast<TFriendGroup*>(s.list.FindFriend(9));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->members[1].mid, 6);
    EXPECT_STREQ(group->members[1].name.c_str(), "Bob");
    EXPECT_TRUE(s.list.IsConnected());
    const int32_t changes = s.list.ContadorCambios();

    // An answer is taken as the full list. Friend 5 is absent and becomes missing but stays in the
    // list, and the change counter rises so that views can notice.
    s.Merge("<Friends><Friend mid=\"9\"/></Friends>");
    EXPECT_TRUE(s.list.FindFriend(5)->missing);
    EXPECT_FALSE(s.list.FindFriend(9)->missing);
    EXPECT_GT(s.list.ContadorCambios(), changes);
    s.Merge("<Friends><Friend mid=\"5\"/><Friend mid=\"9\"/></Friends>");
    EXPECT_FALSE(s.list.FindFriend(5)->missing);
    // Being listed again clears the mark on the same entry instead of adding a second one.
    EXPECT_EQ(s.list.friends.Count(), 2);
}

// The sounds the engine's sound thread played (files as they reached the player).
struct SoundsPlayed {
    // The handler is a plain function without an instance, so its state is static. A
    // function-local static is created on first use, and C++ makes that creation thread-safe.
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::u16string>& Files() {
        static std::vector<std::u16string> files;
        return files;
    }
    static bool Record(const std::u16string& file, uint32_t) {
        // Runs on the sound thread while the test polls Played(), so both take the lock around the
        // shared list.
        std::lock_guard<std::mutex> g(Lock());
        Files().push_back(file);
        return true;
    }
    // Whether a played file's name ends with name.
    static bool Played(const std::u16string& name) {
        std::lock_guard<std::mutex> g(Lock());
        // The length test must come first: the sizes are unsigned, so subtracting a longer name
        // would wrap to a huge position.
        for (const std::u16string& file : Files())
            if (file.size() >= name.size() && file.compare(file.size() - name.size(), name.size(), name) == 0)
                return true;
        return false;
    }
    SoundsPlayed() { orvan_platform::SetPlaySoundHandler(&Record); }
    ~SoundsPlayed() { orvan_platform::SetPlaySoundHandler(nullptr); }
};

TEST(FriendsMerges, FriendComingBackFillsTheMovedSlotAndPlaysTheSoundOnce) {
    Session s;
    SoundsPlayed played;
    // The request counter belongs to the whole process, so the test compares differences and not
    // absolute values.
    const int before = Pitidos().Peticiones();
    s.Merge("<Friends><Friend mid=\"5\" time=\"" + Ago(3600) + "\"/></Friends>");
    TFriend* f = s.list.FindFriend(5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Pitidos().Peticiones(), before);
    // Cleared so that the check below can only be met by the second merge.
    s.client.movedFriend = nullptr;
    // The last sign of life jumps from an hour ago to a minute ago, which counts as coming back.
    // The later step from 60 to 30 seconds does not, since the friend was already recent.
    s.Merge("<Friends><Friend mid=\"5\" time=\"" + Ago(60) + "\"/></Friends>");
    EXPECT_EQ(s.client.movedFriend.load(), f);
    EXPECT_EQ(Pitidos().Peticiones(), before + 1);
    // The request is counted at once, but the file is played on another thread, so this check has
    // to wait.
    EXPECT_TRUE(test_support::WaitUntil([] { return SoundsPlayed::Played(u"soundNewFriendOn.wav"); }));
    s.Merge("<Friends><Friend mid=\"5\" time=\"" + Ago(30) + "\"/></Friends>");
    EXPECT_EQ(Pitidos().Peticiones(), before + 1);
}

TEST(FriendsMerges, PositionsTrackLogsAndIcons) {
    Session s;
    s.Merge("<Friends><Friend mid=\"5\" icon=\"a.png\"/></Friends>");
    TFriend* f = s.list.FindFriend(5);
    auto* mobile = new RecordingMobile;
    // The friend uses the mobile from here on; the test keeps its own pointer to read the log.
    f->SetMovil(mobile);
    struct Case {
        const char* pos;
        bool set;
        double lon, lat, alt;
    } cases[] = {
        {"7.5", false, 0, 0, 0},
        {"7.5,43.7", true, 7.5, 43.7, 0},
        {"7.6,43.8,120", true, 7.6, 43.8, 120},
        {"nan,43.7", false, 7.6, 43.8, 120},
        {"1000,43.7", false, 7.6, 43.8, 120},
        {"7,95", false, 7.6, 43.8, 120},
        {"inf,1", false, 7.6, 43.8, 120},
        {"x,y", false, 7.6, 43.8, 120},
    };
    // The cases build on each other: a rejected text must leave the last good position, 7.6, 43.8,
    // 120, in place. "nan" and "inf" matter because C's number parsing accepts them, and "7,95"
    // because a latitude ends at 90. The lone "7.5" has to stay first, while no position is set
    // yet.
    for (const Case& c : cases) {
        s.Merge(std::string("<Friends><Friend mid=\"5\" icon=\"a.png\" pos=\"") + c.pos + "\"/></Friends>");
        EXPECT_EQ(f->pos.Rellenado(), std::string(c.pos) != "7.5") << c.pos;
        // Without a position there are no coordinates to compare.
        if (!f->pos.Rellenado()) continue;
        EXPECT_NEAR(f->pos.Longitud(), c.lon, 1e-6) << c.pos;
        EXPECT_NEAR(f->pos.Latitud(), c.lat, 1e-6) << c.pos;
        EXPECT_NEAR(f->pos.altitude, c.alt, 1e-3) << c.pos;
    }
    s.Merge("<Friends><Friend mid=\"5\" icon=\"a.png\" tracklog=\"43.7,7.5;43.8,7.6\"/></Friends>", false);
    EXPECT_TRUE(mobile->logs.empty()); // the track log travels with the counter only
    s.Merge("<Friends><Friend mid=\"5\" icon=\"a.png\" tracklog=\"43.7,7.5;43.8,7.6\"/></Friends>", true);
    EXPECT_EQ(mobile->logs, std::vector<std::string>{"43.7,7.5;43.8,7.6"});

    // Stands in for a loaded icon. The earlier merges all repeated icon="a.png", so the friend's
    // icon name is still that one.
    f->picture = new TDibIG();
    f->pictureOwned = true;
    f->pictureState = 3;
    // The same icon name keeps the loaded picture; a new name drops it and sets the state back
    // from 3 to 0, so that the new icon can be loaded.
    s.Merge("<Friends><Friend mid=\"5\" icon=\"a.png\"/></Friends>");
    EXPECT_NE(f->picture, nullptr);
    s.Merge("<Friends><Friend mid=\"5\" icon=\"b.png\"/></Friends>");
    EXPECT_EQ(f->picture, nullptr);
    EXPECT_EQ(f->pictureState, 0);
}

TEST(FriendsMerges, MessagesAreOrderedByServerTimeAndFillTheReportSlots) {
    Session s;
    // The messages arrive as c, a, b with ages of 100, 300 and 200 seconds, so neither arrival
    // order nor a plain append gives the expected a, b, c.
    s.MergeMessages("<Messages>"
                    "<Message idmsg=\"3\" status=\"80\" from=\"5\" to=\"1\" t_serv=\"" +
                    Ago(100) +
                    "\" text=\"c\"/>"
                    "<Message idmsg=\"1\" status=\"110\" from=\"1\" to=\"5\" t_serv=\"" +
                    Ago(300) +
                    "\" text=\"a\"/>"
                    "<Message idmsg=\"2\" status=\"80\" from=\"1\" to=\"5\" t_serv=\"" +
                    Ago(200) +
                    "\" text=\"b\"/>"
                    "</Messages>");
    ASSERT_EQ(s.list.messages.Count(), 3);
    EXPECT_STREQ(s.list.messages[0]->text.c_str(), "a");
    EXPECT_STREQ(s.list.messages[1]->text.c_str(), "b");
    EXPECT_STREQ(s.list.messages[2]->text.c_str(), "c");
    // Only the message from someone else is new.
    EXPECT_EQ(s.client.newMessage.load(), s.list.FindMessage(3));
    // No message arrived with status 100, so there is nothing to acknowledge.
    EXPECT_TRUE(s.service.Exchanges().empty());

    // Message 2 moves from 80 to 100 and message 4 arrives with 100 already. Both are acknowledged
    // in one request that sets 110; message 1 came with 110 and is left out.
    s.MergeMessages("<Messages><Message idmsg=\"2\" status=\"100\" from=\"1\" to=\"5\" t_serv=\"" + Ago(200) +
                    "\"/><Message idmsg=\"4\" status=\"100\" from=\"5\" to=\"1\" t_serv=\"" + Ago(50) +
                    "\"><File name=\"p.jpg\" url=\"http://x.org/p.jpg\" size=\"12\"/></Message></Messages>");
    EXPECT_EQ(s.client.readMessage.load(), s.list.FindMessage(4));
    auto tx = s.Sent("Messages");
    TItemXML* ack = tx->Busca_Item("SetMessageStatus");
    ASSERT_NE(ack, nullptr);
    EXPECT_STREQ(ack->Atributo("idmsgs").c_str(), "2,4,");
    EXPECT_STREQ(ack->Atributo("status").c_str(), "110");
    EXPECT_STREQ(s.list.FindMessage(4)->fileUrl.c_str(), "http://x.org/p.jpg");
    EXPECT_EQ(s.list.FindMessage(4)->fileSize, 12);
}

TEST(FriendsMerges, BadInputLeavesTheListConsistent) {
    Session s;
    // The first text yields no friend: no mid, one that is not a number, and one beyond 32 bits.
    // The others add 5, 6 and 7, and friends absent from a later text stay in the list, hence
    // three in all.
    const std::string friends[] = {
        "<Friends><Friend/><Friend mid=\"x\"/><Friend mid=\"99999999999\"/></Friends>",
        "<Friends><Friend mid=\"5\" name=\"A\"/><Friend mid=\"5\" name=\"B\"/></Friends>",
        "<Friends><Friend mid=\"6\" time=\"yesterday\" timeC=\"2020-13-45T99:99:99Z\" pos=\"nan,nan,nan\"/></Friends>",
        "<Friends><Friend mid=\"7\" nmsgC=\"lots\" saldo=\"nan\" dist=\"-\"/></Friends>",
    };
    for (const std::string& f : friends)
        s.Merge(f);
    EXPECT_EQ(s.list.friends.Count(), 3);
    // For a mid repeated within one answer, the first entry wins.
    EXPECT_STREQ(s.list.FindFriend(5)->Nombre().c_str(), "A");
    EXPECT_FALSE(s.list.FindFriend(6)->pos.Rellenado());
    // A time that cannot be read becomes zero instead of rejecting the friend.
    EXPECT_EQ(s.list.FindFriend(6)->time, 0.0);
    EXPECT_EQ(s.list.FindFriend(7)->nmsgC, 0);

    // Only 10 and 11 survive; the others lack a usable idmsg or status. A bad t_serv does not
    // reject message 10, and its repeat with status 100 is ignored, so 80 remains.
    std::string messages = "<Messages><Message/><Message idmsg=\"x\" status=\"80\"/><Message idmsg=\"8\"/>"
                           "<Message idmsg=\"9\" status=\"many\"/><Message idmsg=\"10\" status=\"80\" t_serv=\"bad\"/>"
                           "<Message idmsg=\"10\" status=\"100\"/><Message idmsg=\"11\" status=\"80\" xtra=\"";
    // Makes an xtra text of 400000 characters with one key repeated, to exercise the parameter
    // parser on long input.
    for (int i = 0; i < 100000; ++i)
        messages += "k:v|";
    messages += "\"/></Messages>";
    s.MergeMessages(messages);
    ASSERT_EQ(s.list.messages.Count(), 2);
    EXPECT_EQ(s.list.FindMessage(10)->status, 80);
    EXPECT_STREQ(s.list.FindMessage(11)->Param("k").c_str(), "v");

    // An item of another name than ac is skipped, so a well-formed answer can still give an empty
    // feed.
    s.service.Answer("Activity", {"<rx><News><item text=\"no\"/></News></rx>"});
    TFriendsActivity* feed = s.list.GetActivity();
    feed->pausaMs = 0;
    TVectorElementosGPS children;
    EXPECT_EQ(feed->ObtenHijos_Adv(children, nullptr), 0);
}

} // namespace
