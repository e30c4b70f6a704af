// The friends status icon and the chat view: the status bitmap, the unread badge's place and size, the list
// of a chat's messages, their rows drawn as the chat's bubbles, and the taps on their link rectangles.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/application/sarvik_app.h"
#include "app/navpages/friends_controls.h"
#include "online/friend_chat.h"
#include "tests/app/navpages/map_controls_fixture.h"

namespace {

using mapctl::MapControls;

// These tests run the friends status icon and the chat view inside the map page. The services
// object inherited from the map fixture answers the numbered fields and records the downloads
// asked for, so a test sets numbers or builds a chat, calls Refresh, FillMessages or
// ClickAttachment, and reads the result. The chat holds plain pointers to messages that mensajes
// owns, so both must outlive their use by the view.
class FriendsControls : public MapControls {
protected:
    TUserControlFriends* Status() { return Control<TUserControlFriends>("usercontrolFriends"); }
    TUserControlFriendChat* ChatView() {
        auto* c = dynamic_cast<TUserControlFriendChat*>(
            maptest::App().CreateUserControlByName("usercontrol/usercontrolFriendChat"));
        EXPECT_NE(c, nullptr);
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(Map()->FindElementById("boxGadgetVisor2D", false));
        // The view is loaded by hand with its page and box before it joins the box.
        c->Load(engine, Map(), box);
        box->AddChild(c);
        c->SetBounds(0, 0, 300, 200);
        return c;
    }
    // A chat of n messages (owned here, as the friends list owns them in the program).
    TFriendChat* Chat(int n) {
        // The previous chat is replaced but mensajes is not emptied. After a second call the new
        // chat's messages stand behind the old ones, so mensajes[0] still belongs to the first
        // chat.
        chat = std::make_unique<TFriendChat>(nullptr);
        for (int i = 0; i < n; ++i) {
            mensajes.emplace_back(TFrMessage::Crea(nullptr, 0));
            mensajes.back()->text = ("Message " + std::to_string(i)).c_str();
            chat->AddMessage(mensajes.back().get());
        }
        return chat.get();
    }
    // The base goes first, while the chat the view points to still exists. The messages go last
    // because the chat refers to them.
    void TearDown() override {
        MapControls::TearDown();
        chat.reset();
        mensajes.clear();
    }
    std::unique_ptr<TFriendChat> chat;
    std::vector<std::unique_ptr<TFrMessage>> mensajes;
};

// Field 391 is the status and ends the bitmap's name, field 394 is the unread count. With status 0
// the icon is hidden and the new count is not taken over, so unread stays 3 although 394 is now 0.
TEST_F(FriendsControls, StatusShowsItsBitmapAndZeroHidesItKeepingTheBadge) {
    TUserControlFriends* s = Status();
    ASSERT_NE(s, nullptr);
    servicios.Numero(391, 2);
    servicios.Numero(394, 3);
    s->Refresh();
    EXPECT_TRUE(Shown(s->imlFriends));
    EXPECT_STREQ(s->imlFriends->image.c_str(), "Amigos_Status\\pagemainFriendsStatus2");
    EXPECT_NE(s->imlFriends->imageBitmap, nullptr);
    EXPECT_EQ(s->unread, 3);
    servicios.Numero(391, 0);
    servicios.Numero(394, 0);
    s->Refresh();
    EXPECT_FALSE(Shown(s->imlFriends));
    EXPECT_EQ(s->unread, 3);
}

// Each side is worked out alone: 30 x 30 halves to 15 and is raised to 18, 60 x 50 gives 30 x 25,
// and 10 x 100 gives 18 x 50, wider than the control itself.
TEST_F(FriendsControls, BadgeTakesHalfTheControlAtLeast18Pixels) {
    const struct { int w, h, bw, bh; } casos[] = {{30, 30, 18, 18}, {60, 50, 30, 25}, {10, 100, 18, 50}};
    TUserControlFriends* s = Status();
    ASSERT_NE(s, nullptr);
    for (const auto& c : casos) {
        s->SetBounds(7, 9, c.w, c.h);
        // The arguments are the origin the control's own position is added to: 100 + 7 = 107 and
        // 200 + 9 = 209.
        const TRectIG r = s->BadgeRect(100, 200);
        EXPECT_EQ(r.left, 107);
        EXPECT_EQ(r.top, 209);
        EXPECT_EQ(r.right - r.left, c.bw) << c.w << "x" << c.h;
        EXPECT_EQ(r.bottom - r.top, c.bh) << c.w << "x" << c.h;
    }
}

// There is no expectation after painting, so the test passes if Paint returns. 1e12 does not fit a
// 32-bit int and NaN has no integer value, and C++ leaves a direct conversion of either undefined.
TEST_F(FriendsControls, OddStatusValuesPaintWithoutHarm) {
    TUserControlFriends* s = Status();
    ASSERT_NE(s, nullptr);
    s->SetBounds(0, 0, 30, 30);
    widgettest::Canvas canvas(40, 40);
    for (double v : {-1.0, 1e12, std::numeric_limits<double>::quiet_NaN(), 99.0}) {
        servicios.Numero(391, v);
        servicios.Numero(394, v);
        s->Paint(canvas.device.dc, 0, 0);
    }
}

TEST_F(FriendsControls, EmptyChatGivesAnEmptyList) {
    TUserControlFriendChat* view = ChatView();
    ASSERT_NE(view->rptRepeater, nullptr);
    view->FillMessages(Chat(0), false);
    EXPECT_EQ(view->rptRepeater->GetChildCount(), 0);
    EXPECT_EQ(view->chat, chat.get());
    // A null chat is accepted and gives an empty list as well.
    view->FillMessages(nullptr, false);
    EXPECT_EQ(view->rptRepeater->GetChildCount(), 0);
}

TEST_F(FriendsControls, ChatMessagesBecomeItemsInOrder) {
    TUserControlFriendChat* view = ChatView();
    view->FillMessages(Chat(10000), false);
    ASSERT_EQ(view->rptRepeater->GetChildCount(), 10000);
    EXPECT_EQ(view->MessageOf(view->rptRepeater->ChildAt(0)), mensajes[0].get());
    EXPECT_EQ(view->MessageOf(view->rptRepeater->ChildAt(9999)), mensajes[9999].get());
    // Refilled with a shorter chat, nothing of the long one stays.
    view->FillMessages(Chat(2), false);
    EXPECT_EQ(view->rptRepeater->GetChildCount(), 2);
}

// The first argument is the message's index, and an index outside the chat does nothing. The
// rectangle includes its left and top edges but not its right and bottom ones.
TEST_F(FriendsControls, TapOpensAnAttachmentOnlyInsideALinkRectangle) {
    TUserControlFriendChat* view = ChatView();
    view->FillMessages(Chat(2), false);
    view->ClickAttachment(0, 20, 20); // no rectangle set
    EXPECT_TRUE(servicios.descargas.empty());
    mensajes[1]->linkRects[0] = TRectIG(10, 70, 50, 80);
    view->ClickAttachment(1, 50, 75); // the right edge is outside
    view->ClickAttachment(1, 30, 80); // so is the bottom edge
    view->ClickAttachment(5, 30, 75); // no such message
    view->ClickAttachment(-1, 30, 75);
    EXPECT_TRUE(servicios.descargas.empty());
    // With the rectangle from 10 to 50 across and 70 to 80 down, x = 49 is the last column inside,
    // and the message itself is handed to the services.
    view->ClickAttachment(1, 49, 75);
    ASSERT_EQ(servicios.descargas.size(), 1u);
    EXPECT_EQ(servicios.descargas[0], mensajes[1].get());
    mensajes[1]->linkRects[0] = TRectIG(0, 70, 50, 80); // a left edge of 0 is not set
    // The point lies within 0 to 50 and 70 to 80, yet the count stays at the one download from
    // before.
    view->ClickAttachment(1, 5, 75);
    EXPECT_EQ(servicios.descargas.size(), 1u);
}

TEST_F(FriendsControls, RowsAreTheChatsBubblesMeasuredAndPaintedAtTheUiScale) {
    // The drawing library's text goes through the UI engine's fonts, as in the program.
    struct TextoDelMotor {
        TPDAUIEngine* e;
        explicit TextoDelMotor(TPDAUIEngine* e) : e(e) { e->SetMapTextRenderer(true); }
        // Switching back in the destructor also covers an ASSERT that leaves the test early.
        ~TextoDelMotor() { e->SetMapTextRenderer(false); }
    } texto(engine);
    TUserControlFriendChat* view = ChatView();
    Chat(2);
    std::string largo;
    for (int i = 0; i < 60; ++i)
        largo += "words ";
    // The text is 360 characters long for a row 300 pixels wide, and it is set before FillMessages
    // makes the rows.
    mensajes[1]->text = largo.c_str();
    view->FillMessages(chat.get(), false);
    auto* corta = dynamic_cast<TPDAUIEngineElementRepeaterItem*>(view->rptRepeater->ChildAt(0));
    auto* larga = dynamic_cast<TPDAUIEngineElementRepeaterItem*>(view->rptRepeater->ChildAt(1));
    ASSERT_NE(corta, nullptr);
    ASSERT_NE(larga, nullptr);
    ASSERT_NE(corta->measureHook, nullptr);
    ASSERT_NE(corta->paintHook, nullptr);
    const float escalaContexto = engine->dc.screen_scale;
    const float escalaUI = engine->skin.scale;
    int alto = 0, altoLargo = 0, altoDoble = 0;
    // The hook is called directly with a width of 300 and returns the height through its last
    // argument.
    ASSERT_TRUE(corta->measureHook(corta->measureUserData, corta, 300, alto));
    ASSERT_TRUE(larga->measureHook(larga->measureUserData, larga, 300, altoLargo));
    EXPECT_GT(alto, 0);
    EXPECT_GT(altoLargo, alto) << "a long text wraps onto more lines";
    EXPECT_EQ(engine->dc.screen_scale, escalaContexto);
    // The row follows the UI's scale, whatever the context's own was.
    engine->skin.scale = escalaUI * 2;
    ASSERT_TRUE(corta->measureHook(corta->measureUserData, corta, 300, altoDoble));
    engine->skin.scale = escalaUI;
    EXPECT_GT(altoDoble, alto);
    EXPECT_EQ(engine->dc.screen_scale, escalaContexto);
    // Painting draws the bubble in the row and gives the context its scale back.
    widgettest::Canvas canvas(300, alto);
    // A scale of 3 is set beforehand so that a hook that left its own scale behind would show up
    // in the check after painting.
    canvas.device.dc.screen_scale = 3.0f;
    corta->paintHook(corta->paintUserData, corta, canvas.device.dc, 0, 0, 300, alto, 0);
    EXPECT_EQ(canvas.device.dc.screen_scale, 3.0f);
    // The empty rectangle excludes nothing, so ink anywhere on the canvas counts.
    EXPECT_GT(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
}

} // namespace
