// The stored credentials page, the friends chat page and the friends-service notice page: rows per service
// and the log-out command, the chat's send, unsent text, badge tools and closing when the chat goes, and the
// notice read from a loopback server (good, wrong, failed, cancelled).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "app/elements/check_box.h"
#include "app/elements/text_box.h"
#include "app/navpages/friends_controls.h"
#include "online/file_download.h"
#include "online/friend_chat.h"
#include "online_fixture.h"
#include "settings/config.h"
#include "tests/test_support/loopback_http_server.h"

namespace {

using namespace onlinetest;

// Fixture for the credentials page. The logins are global settings, so they are emptied first and
// all the services start logged out.
class CredentialsPage : public Online {
protected:
    void SetUp() override {
        Online::SetUp();
        TConfig& c = Config();
        c.DropBoxToken2 = "";
        c.DropBoxSecretToken2 = "";
        c.MySarvikPass = "";
        c.MySarvikUser = "";
        c.GPRS_Sending_Email = "";
    }
    // The rows' (service, login, log-out shown) as the page shows them.
    static std::vector<std::string> Filas(TPageCredentials* p) {
        std::vector<std::string> filas;
        auto* lista = dynamic_cast<TPDAUIEngineElementBox*>(p->boxListCredentials);
        for (int i = 0; lista && i < lista->GetChildCount(); ++i) {
            auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(lista->ChildAt(i));
            std::string t = fila->FindElementById("lblService", false)->label.c_str();
            t += "|";
            t += fila->FindElementById("lblLogin", false)->label.c_str();
            TPDAUIEngineElement* b = fila->FindElementById("btnLogout", false);
            t += b->visible ? "|" + std::string(b->onCommand.c_str()) : "|-";
            filas.push_back(t);
        }
        return filas;
    }
};

TEST_F(CredentialsPage, RowsShowEachServiceAndLogOutOnlyWhenLoggedIn) {
    auto* p = Abre<TPageCredentials>("TPageCredentials", {});
    ASSERT_NE(p, nullptr);
    // The "logged out" text is taken from the language file and not written here, so the test
    // holds in whatever language is loaded.
    const std::string fuera = Traduce(*p, "{H980}").c_str();
    EXPECT_EQ(Filas(p), (std::vector<std::string>{"Dropbox|" + fuera + "|-", "MySarvik|" + fuera + "|-",
                                                  "Zezave|" + fuera + "|-"}));
    Envia(p, "logout:MySarvik");
    // The page does not log out by itself. It queues command 3067 with the service's name as its
    // argument, and does so even though this service shows no button yet.
    EXPECT_EQ(Cola(), std::vector<std::string>{"OrvanEngCommand:3067,MySarvik"});
    // The engine's data notice rebuilds the rows.
    Config().MySarvikUser = "ana@mail.es";
    Config().MySarvikPass = "secret";
    Envia(p, "orvanEngine_datosModificados");
    // Both user and password are set by now. The second row shows the user as login and offers its
    // log-out command, and the number of rows stays at three.
    EXPECT_EQ(Filas(p)[1], "MySarvik|ana@mail.es|logout:MySarvik");
    EXPECT_EQ(Filas(p).size(), 3u);
    Envia(p, "ok");
    EXPECT_TRUE(p->closing);
}

// Fixture for the chat page. The chat is given plain pointers to its friend and messages, which
// the fixture owns.
class ChatPage : public Online {
protected:
    void SetUp() override {
        Online::SetUp();
        // The unsent text is kept with the chat's friend.
        amigo = std::make_unique<TFriend>(nullptr);
        chat = std::make_unique<TFriendChat>(amigo.get());
        for (int i = 0; i < 3; ++i) {
            mensajes.emplace_back(TFrMessage::Crea(nullptr, 0));
            mensajes.back()->text = ("Message " + std::to_string(i)).c_str();
            // The chat receives the bare pointer while the vector keeps the ownership, so the
            // messages have to outlive the chat.
            chat->AddMessage(mensajes.back().get());
        }
    }
    void TearDown() override {
        // The base goes first, so that the pages are gone before what they point to. Then the chat
        // is freed before its messages and its friend.
        Online::TearDown();
        chat.reset();
        mensajes.clear();
        amigo.reset();
    }
    // The chat page is reached through the general list request; the value 0x40 selects it. The
    // opened page is read back from App().chatPage, which is null once the page has left.
    TPageChat* AbreChat(TElementoGPS* e, const TFuncEvent* reply = nullptr) {
        App().ShowLists(e, 0x40, nullptr, 0, "Ana", const_cast<TFuncEvent*>(reply));
        return dynamic_cast<TPageChat*>(App().chatPage);
    }
    static TPDAUIEngineElementTextBox* Texto(TPageChat* p) {
        return dynamic_cast<TPDAUIEngineElementTextBox*>(p->textBox);
    }
    // A tool is recognised by the command it sends, as its label changes with the language.
    static bool TieneHerramienta(TPageChat* p, const char* name) {
        auto* bar = dynamic_cast<TPDAUIEngineElementBox*>(p->usercontrolBottomBar);
        for (int i = 0; bar && i < bar->GetChildCount(); ++i)
            if (bar->ChildAt(i)->onCommand == name) return true;
        return false;
    }
    std::unique_ptr<TFriend> amigo;
    std::unique_ptr<TFriendChat> chat;
    std::vector<std::unique_ptr<TFrMessage>> mensajes;
};

TEST_F(ChatPage, EnterSendsAKindOneMessageAndEmptiesTheLine) {
    TPageChat* p = AbreChat(chat.get());
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->lblTitle->label.c_str(), "Ana");
    EXPECT_EQ(p->usercontrolFriendChat->messages.size(), 3u);
    Texto(p)->SetValue(DString("hello"), int(std::strlen("hello")), false);
    bool handled = false, suppressed = false;
    // 13 is the Enter key. The message is recorded and the line emptied within this one call,
    // without a tick.
    p->OnKeyDown(13, handled, suppressed);
    ASSERT_EQ(Reg().mensajes.size(), 1u);
    EXPECT_EQ(Reg().mensajes[0], "hello");
    EXPECT_STREQ(Texto(p)->value.c_str(), "");
    // An empty line is handed over too.
    p->OnKeyDown(13, handled, suppressed);
    // The count rises to 2: the page does not hold back an empty text but leaves the decision to
    // whoever receives it.
    EXPECT_EQ(Reg().mensajes.size(), 2u);
}

TEST_F(ChatPage, UnsentTextStaysWithTheChatWhenThePageLeavesButNotOnARebuild) {
    TPageChat* p = AbreChat(chat.get());
    Texto(p)->SetValue(DString("half typed"), int(std::strlen("half typed")), false);
    // A rebuild is not a farewell: the text must not be stored with the chat, and the list request
    // must not end.
    p->Reload();
    EXPECT_STREQ(chat->GetEditTextNotSent().c_str(), "");
    EXPECT_TRUE(Reg().endListsOwners.empty());
    // Typed again, so that the second half does not depend on what the rebuild did to the line.
    Texto(p)->SetValue(DString("half typed"), int(std::strlen("half typed")), false);
    Envia(p, "cancel");
    // The unsent text is stored as the closed page leaves the stack, so it is read only after this
    // call.
    engine->CloseMarkedPages(false);
    EXPECT_STREQ(chat->GetEditTextNotSent().c_str(), "half typed");
    // The list request ends as the page leaves, and once more, without owner, as it is deleted.
    ASSERT_EQ(Reg().endListsOwners.size(), 2u);
    EXPECT_EQ(Reg().endListsOwners[0], chat.get());
    EXPECT_EQ(Reg().endListsOwners[1], nullptr);
    EXPECT_EQ(App().chatPage, nullptr);
    // A new page shows the kept text.
    TPageChat* q = AbreChat(chat.get());
    EXPECT_STREQ(Texto(q)->value.c_str(), "half typed");
}

TEST_F(ChatPage, BadgeToolsOnlyWithTheExpensesOption) {
    TPageChat* p = AbreChat(chat.get());
    EXPECT_FALSE(TieneHerramienta(p, "gastos"));
    EXPECT_TRUE(TieneHerramienta(p, "send"));
    // The option is read when a page opens, so a new page is needed to see the tool. Opening it
    // also replaces the earlier page, which the count of one confirms.
    Reg().opciones = 1;
    TPageChat* q = AbreChat(chat.get());
    EXPECT_EQ(Cuantas<TPageChat>(), 1);
    EXPECT_TRUE(TieneHerramienta(q, "gastos"));
    EXPECT_FALSE(TieneHerramienta(q, "chat"));
    // The kind of object handed over decides the mode: a chat gives the chat page, this list the
    // expenses page. In each mode the bar offers the way to the other and leaves out its own.
    TListaGastos gastos(chat.get());
    TPageChat* g = AbreChat(&gastos);
    EXPECT_EQ(g->mode, TPageChat::kGastos);
    EXPECT_TRUE(TieneHerramienta(g, "chat"));
    EXPECT_FALSE(TieneHerramienta(g, "gastos"));
    // The badge tool's label is the language's, not a fixed word.
    Envia(g, "cancel");
    // The expenses list is a local of this test, so its page has to be gone before the test ends.
    engine->CloseMarkedPages(false);
}

TEST_F(ChatPage, ChatGoneClosesThePageOnce) {
    TPageChat* p = AbreChat(chat.get());
    // Makes the chat count as gone, although the object is still there for the checks. At the next
    // data notice the page lets go of its pointer and closes.
    Reg().existe = false;
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->chat, nullptr);
    // The broadcast reached this page again: it does not close twice or touch the chat.
    Envia(p, "orvanEngine_datosModificados");
    engine->CloseMarkedPages(false);
    EXPECT_EQ(Cuantas<TPageChat>(), 0);
    // The page did not write its unsent text into a chat it had been told was gone.
    EXPECT_STREQ(chat->GetEditTextNotSent().c_str(), "");
}

TEST_F(ChatPage, NewChatRequestReplacesThePage) {
    TPageChat* p = AbreChat(chat.get());
    TFriendChat otro(nullptr);
    TPageChat* q = AbreChat(&otro);
    // Both pages exist for a moment, which is why their addresses differ; the first has left by
    // the time the request returns.
    EXPECT_NE(p, q);
    EXPECT_EQ(Cuantas<TPageChat>(), 1);
    EXPECT_EQ(q->chat, &otro);
}

TEST_F(ChatPage, ExpensesCommandRunsOnTheFriendAndCloses) {
    Reg().opciones = 1;
    TPageChat* p = AbreChat(chat.get());
    Envia(p, "gastos");
    // The command is run directly and not queued, so it is recorded before the page has left the
    // stack.
    EXPECT_EQ(Reg().comandas, std::vector<int>{3226});
    EXPECT_TRUE(p->closing);
}

// Fixture for the notice page, which starts a download of its address as it opens.
class FriendsNotice : public Online {
protected:
    TPageAdviceFriends* AbreAviso(const std::string& url) {
        auto* p = Abre<TPageAdviceFriends>("TPageAdviceFriends", {url});
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns nothing.
        EXPECT_NE(p, nullptr);
        return p;
    }
    // A page without that label gives an empty text, so a comparison fails plainly instead of
    // reading through null.
    std::string Etiqueta(TPageAdviceFriends* p) { return p->lblAdvice ? p->lblAdvice->label.c_str() : ""; }
};

// LeeAviso works on bytes alone, so this test needs no engine and no fixture.
TEST(FriendsNoticeAnswer, OnlyTheNoticeAfterTheStatusLine) {
    // The mark must stand at the very start. One line end after it is dropped, in either style or
    // missing altogether, so of two line ends the second stays in the text. The last case holds a
    // zero byte, which is why its length is given.
    const struct {
        std::string answer;
        bool ok;
        const char* text;
    } casos[] = {{"STATUS=OK\r\nThe notice", true, "The notice"},
                 {"STATUS=OK\nThe notice", true, "The notice"},
                 {"STATUS=OKThe notice", true, "The notice"},
                 {"STATUS=OK\r\n\r\nTwo", true, "\r\nTwo"},
                 {"x STATUS=OK", false, TAvisoAmigos::kSinCabecera},
                 {"STATUS=O", false, TAvisoAmigos::kSinCabecera},
                 {"", false, TAvisoAmigos::kSinCabecera},
                 {std::string("\0\x01\xFFSTATUS=OK", 13), false, TAvisoAmigos::kSinCabecera}};
    for (const auto& c : casos) {
        const TAvisoAmigos a = LeeAviso(c.answer.data(), int(c.answer.size()));
        EXPECT_EQ(a.ok, c.ok) << c.answer;
        EXPECT_STREQ(a.text.c_str(), c.text) << c.answer;
    }
    // Ten megabytes: cut to a page of text at a character boundary.
    std::string grande = "STATUS=OK\n";
    // Each word adds 8 bytes, since ñ and ú take two bytes each in UTF-8. The cut can therefore
    // fall inside a character.
    while (grande.size() < 10u * 1024 * 1024)
        grande += "ñandú ";
    const TAvisoAmigos a = LeeAviso(grande.data(), int(grande.size()));
    EXPECT_TRUE(a.ok);
    EXPECT_LE(a.text.strlen(), TAvisoAmigos::kMaxAviso);
    // A UTF-8 character has at most 4 bytes, so stepping back to its start gives up 3 at most. A
    // text shorter than that was cut too far.
    EXPECT_GT(a.text.strlen(), TAvisoAmigos::kMaxAviso - 4);
}

TEST_F(FriendsNotice, NoticeFromTheServerEnablesTheBoxAndOk) {
    test_support::LoopbackHttpServer server(
        std::map<std::string, std::string>{{"/notice", "STATUS=OK\r\nBe kind to your friends."}});
    ASSERT_TRUE(server.Ok());
    TPageAdviceFriends* p = AbreAviso(server.Url("/notice"));
    // The download has just begun, so the box and the button are still locked. The user cannot
    // accept a notice that has not been shown.
    EXPECT_FALSE(p->chkCheckBox->enabled);
    EXPECT_FALSE(p->okTool->enabled);
    // The answer comes in while the engine is kept running, so the test waits for the flag and not
    // for a fixed time.
    ASSERT_TRUE(Espera([&] { return p->noticeLoaded; }));
    EXPECT_EQ(Etiqueta(p), "Be kind to your friends.");
    EXPECT_TRUE(p->chkCheckBox->enabled);
    EXPECT_TRUE(p->okTool->enabled);
    // Not ticked: a message, and the page stays.
    Envia(p, "ok");
    EXPECT_FALSE(p->closing);
    // The page refuses "ok" and explains why in a message box on top of itself.
    auto* caja = Arriba<TPageMessageBox>();
    ASSERT_NE(caja, nullptr);
    EXPECT_STREQ(caja->message.c_str(), Traduce(*p, "{H837}").c_str());
    EXPECT_STRNE(caja->title.c_str(), "Un titulo");
    Envia(caja, "cancel");
    // Takes the message box off the stack, which leaves the notice page to be answered again.
    engine->CloseMarkedPages(false);
    // With the box ticked the same command is accepted, and the page closes with result 1.
    dynamic_cast<TPDAUIEngineElementCheckBox*>(p->chkCheckBox)->checked = 1;
    Envia(p, "ok");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
}

TEST_F(FriendsNotice, WrongAnswerOrServerErrorKeepsOkDisabled) {
    // Two different failures take the same path: an answer whose mark is not at the start, and a
    // server error.
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/wrong", "x STATUS=OK"}});
    ASSERT_TRUE(server.Ok());
    server.SetStatus("/fail", 500);
    const std::string fallo = Traduce(*root, "{H836}").c_str();
    for (const char* path : {"/wrong", "/fail"}) {
        TPageAdviceFriends* p = AbreAviso(server.Url(path));
        // Waits for the end of the download and not for noticeLoaded, which stands for a good
        // notice.
        ASSERT_TRUE(Espera([&] { return !p->downloading; })) << path;
        // The label must begin with the translated failure text and two spaces. The size check
        // after it asks for something more behind them, the reason.
        EXPECT_EQ(Etiqueta(p).rfind(fallo + "  ", 0), 0u) << Etiqueta(p);
        EXPECT_GT(Etiqueta(p).size(), fallo.size() + 2) << path;
        EXPECT_FALSE(p->okTool->enabled);
        EXPECT_FALSE(p->chkCheckBox->enabled);
        Envia(p, "cancel");
        engine->CloseMarkedPages(false);
    }
}

TEST_F(FriendsNotice, CancelWithdrawsTheDownloadAndNothingReachesTheDeletedPage) {
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{{"/notice", "STATUS=OK\nslow"}});
    ASSERT_TRUE(server.Ok());
    // Several rounds, because the download may be at a different point whenever the cancel
    // arrives.
    for (int i = 0; i < 5; ++i) {
        TPageAdviceFriends* p = AbreAviso(server.Url("/notice"));
        Envia(p, "cancel");
        // The cancel handler itself ends the download, before the page is deleted in the next
        // line. After that p must not be used.
        EXPECT_FALSE(p->downloading);
        engine->CloseMarkedPages(false);
    }
    // Whatever completion was due ran or was withdrawn; ticking on touches no deleted page (ASan).
    for (int i = 0; i < 20; ++i)
        Tick(50);
    EXPECT_EQ(Cuantas<TPageAdviceFriends>(), 0);
}

} // namespace
