// Tests of chat messages drawn as bubbles: measuring, the status cells, the bubble artwork or its plain
// stand-in, links and attachments that a tap finds, the time, and golden rows at screen scales 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/text_cursor.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"
#include "test_support/golden_image.h"
#include "test_support/regex.h"

namespace {

// A friends list whose user has the id 1, a friend 5 ("Ana") and her chat.
struct Chat {
    // The user is 1 and the friend 5, the same numbers Message() writes into from and to, so
    // direction and ids agree.
    Chat() : list(nullptr) {
        list.ownId = 1;
        ana = new TFriend(&list);
        ana->mid = 5;
        ana->SetNombre(TStringNomFitx("Ana"));
        ana->msgsRequested = TFriend::kPrimerosMensajes;
        list.friends.Inserta(ana);
        chat = ana->GetChat();
    }
    // Puts the message both in the list and in a chat, numbering them 1, 2, 3 in order of
    // creation. For a group chat it still writes 1 and 5 as the two ends, so the caller must set
    // another sender itself.
    TFrMessage* Message(bool mine, const char* text, TFriendChat* c = nullptr) {
        c = c ? c : chat;
        auto* m = new TFrMessage(&list, 0);
        m->mine = mine;
        m->from = mine ? 1 : 5;
        m->to = mine ? 5 : 1;
        m->text = text;
        m->idmsg = ++ids;
        list.messages.Inserta(m);
        c->AddMessage(m);
        return m;
    }
    TFriends list;
    TFriend* ana;
    TFriendChat* chat;
    int ids = 0;
};

// A white bitmap with painting open on it for as long as the object lives. The destructor body
// runs before the members go, so EndPaint still finds the bitmap.
struct Canvas {
    TDibIGrasterizable bmp;
    IDC dc;
    int w, h;
    Canvas(int w_, int h_, float scale = 1.0f) : w(w_), h(h_) {
        // The ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_TRUE(bmp.Crea(w, h));
        bmp.GetRasterizer()->Clear(TColorIG(0xFFFFFFu));
        dc.BeginPaint(bmp);
        dc.screen_scale = scale;
    }
    ~Canvas() { dc.EndPaint(); }
    // Colours are compared as 16-bit 5-6-5 values, so differences in the lowest bits of a channel
    // do not count.
    uint16_t at(int x, int y) const { return bmp.GetPixel(x, y).Col16bits_565(); }
    std::vector<uint16_t> Region(const TRectIG& r) const {
        std::vector<uint16_t> v;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                v.push_back(at(x, y));
        return v;
    }
};

// The width of the time column and the small font's line height, as the row measures them.
TSizeIG TimeColumn(IDC& dc, TFriendChat& chat) {
    chat.PreparaRecursos();
    dc.SetFont(chat.fontSmall);
    return dc.GetTextExtent("0000000000", -1, 0);
}

// A text renderer that draws nothing and records what it is given; when asked to report the cursor it
// walks the text as glyphs 7 pixels wide on one line, as the program's renderer reports them.
struct Recorded {
    std::string text;
    TRectIG rect;
    int flags;
};
// Filled by Record and emptied when a RecordingRenderer is built. A test that looks at several
// paintings one by one clears it in between.
std::vector<Recorded> g_drawn;
bool Record(void*, IDC&, TColorIG, const TColorIG*, DString& text, TRectIG& rect, int flags, int, int, int, const char*,
            bool) {
    // With this bit set the call only wants a size: the rectangle becomes 12 high and nothing is
    // recorded, so g_drawn holds just the texts really drawn.
    if (flags & 0x400) {
        rect.bottom = rect.top + 12;
        return true;
    }
    g_drawn.push_back({text.c_str(), rect, flags});
    if (flags & 0x1000000) {
        TCursorTTF::InitCalcCursor();
        bool on = false;
        TColorIG c;
        const int n = text.strlen();
        for (int i = 0; i <= n; ++i) {
            const TRectIG box(rect.left + 7 * i, rect.top, rect.left + 7 * i + 7, rect.top + 12);
            TCursorTTF::CalcCursor(i, i < n ? char16_t(text.c_str()[i]) : 0, box, i < n ? 7 : 0, on, c);
        }
    }
    return true;
}
// Uses the same cells of 7 by 12 as Record, so measured widths and reported boxes agree.
TSizeIG Measure(void*, const char*, int length, int, int, bool) {
    return TSizeIG(length * 7, 12);
}
// The callbacks are static in IDC and so shared by every device context; the destructor removes
// them, or later tests would draw no text. A context uses them after UseFontCallbacks(true).
struct RecordingRenderer {
    RecordingRenderer() {
        g_drawn.clear();
        IDC::SetFontFunctionCallbacks(Record, Measure, nullptr, nullptr, nullptr);
    }
    ~RecordingRenderer() { IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr); }
};

TEST(ChatBubbles, NarrowRowsAndMessagesWithoutChatMeasureNothing) {
    Chat t;
    TFrMessage* m = t.Message(true, "hello");
    Canvas c(480, 200);
    // Width 10 is the first that is measured; 9 gives 0.
    EXPECT_EQ(m->PintaGloboChat(c.dc, TRectIG(0, 0, 9, 50), false, true), 0);
    EXPECT_GT(m->PintaGloboChat(c.dc, TRectIG(0, 0, 10, 50), false, true), 0);
    // Built without AddMessage, so it belongs to the list's user but to no chat.
    TFrMessage lost(&t.list, 0);
    lost.text = "no chat";
    EXPECT_EQ(lost.PintaGloboChat(c.dc, TRectIG(0, 0, 480, 50), false, false), 0);
}

TEST(ChatBubbles, EmptyMessageIsAsHighAsTheLargestOfItsThreeMinimums) {
    for (float scale : {1.0f, 2.0f}) {
        Chat t;
        TFrMessage* m = t.Message(false, "");
        Canvas c(480, 400, scale);
        const int lh = TimeColumn(c.dc, *t.chat).cy;
        const int e = int(4 * scale);
        // Two of the three minimums: four paddings, and two lines of the small font plus 16 scaled
        // pixels. At scale 1 that is 16 against 16 plus two lines. The third is the height of the
        // row passed in, so 5 changes nothing while 300 wins.
        const int least = std::max(4 * e, int(2.0f * float(lh) + 16.0f * scale));
        EXPECT_EQ(m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 5), false, true), least) << scale;
        EXPECT_EQ(m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 300), false, true), 300) << scale;
        EXPECT_EQ(m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 5), false, false), least) << scale;
        EXPECT_EQ(m->yBottom - m->yTop, least);
    }
}

TEST(ChatBubbles, StatusPicksItsCellOnlyForOwnMessages) {
    // The values sit at the ends of the ranges: 61 and 70 share cell 1, 71 and 99 share cell 4,
    // and 100 upwards shows cell 2. 65 is an exception inside the first of these and has cell 3 to
    // itself.
    struct Case {
        int32_t status;
        int cell;
    } cases[] = {{65, 3}, {60, 0}, {10, 0}, {61, 1}, {70, 1}, {71, 4}, {99, 4}, {100, 2}, {110, 2}};
    Chat t;
    Canvas probe(10, 10);
    const int tw = TimeColumn(probe.dc, *t.chat).cx;
    TDibIG* strip = t.chat->statusIcons;
    ASSERT_NE(strip, nullptr) << "symbols/internal/chat_messages_status.png of the data folder";
    // The cells are square and lie side by side, so the height of the strip is also the width of
    // one cell.
    const int cell = strip->AHeight();
    EXPECT_EQ(strip->Width(), 5 * cell);
    const int side = int(float(cell) * 0.5f);
    const int x = tw / 2;
    // The icon is drawn at half the cell's size, centred on the middle of the time column and 8
    // pixels below the top of the row.
    const TRectIG place(x - side / 2, 8, x + side / 2, 8 + side);
    // Draws cell k alone, with the same source, target and scaling as the row should use, so the
    // two regions can be compared pixel by pixel.
    auto expected = [&](int k) {
        Canvas e(480, 100);
        e.dc.StretchDIBits(place, TRectIG(k * cell, 0, (k + 1) * cell, cell), *strip, IDC::kRopCopia);
        return e.Region(place);
    };
    for (const Case& k : cases) {
        TFrMessage* m = t.Message(true, "status");
        m->status = k.status;
        Canvas c(480, 100);
        m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, false);
        EXPECT_EQ(c.Region(place), expected(k.cell)) << k.status;
    }
    // A friend's message looks the same whatever its status.
    TFrMessage* theirs = t.Message(false, "status");
    theirs->status = 65;
    Canvas failed(480, 100);
    theirs->PintaGloboChat(failed.dc, TRectIG(0, 0, 480, 10), false, false);
    theirs->status = 100;
    Canvas read(480, 100);
    theirs->PintaGloboChat(read.dc, TRectIG(0, 0, 480, 10), false, false);
    // For an own message 65 and 100 pick different cells, so equal canvases show that no status is
    // drawn for a friend's.
    EXPECT_EQ(failed.Region(TRectIG(0, 0, 480, 100)), read.Region(TRectIG(0, 0, 480, 100)));
}

TEST(ChatBubbles, WithoutTheBubblePictureAPlainRectangleAndNoTailMargin) {
    for (bool withPicture : {true, false}) {
        Chat t;
        TFrMessage* m = t.Message(false, "hello there");
        if (!withPicture) {
            // As after a failed load: never tried again.
            t.chat->bubbleTried = true;
            t.chat->bubbleFailed = true;
        }
        // Comes after the flags are set, so that it finds the load already tried and failed.
        t.chat->PreparaRecursos();
        EXPECT_EQ(t.chat->HayBurbuja(), withPicture);
        Canvas c(480, 100);
        RecordingRenderer r;
        c.dc.UseFontCallbacks(true);
        m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, false);
        ASSERT_FALSE(g_drawn.empty());
        EXPECT_EQ(g_drawn[0].text, "hello there");
        // d is int(35.2) = 35, so the text starts at 35 + 4 + 8 = 47 with the plain rectangle and
        // at 59 with the picture, whose tail takes f = 12 more.
        const int d = int(32 * 1.1), e = 4, f = 12;
        EXPECT_EQ(g_drawn[0].rect.left, d + e + 2 * e + (withPicture ? f : 0)) << withPicture;
        const uint16_t plain = TColorIG(0xDCE6F0u).Col16bits_565();
        // The point x = 41, y = 20 is just inside the left edge of the bubble, left of the text.
        // The plain fill colour shows there only when the picture is missing.
        EXPECT_EQ(c.at(d + e + 2, 20) == plain, !withPicture) << withPicture;
    }
}

TEST(ChatBubbles, PaintingTwiceGivesTheSameHeight) {
    Chat t;
    TFrMessage* m = t.Message(true, "A longer message that wraps over more than one line of the bubble, "
                                    "with www.example.org/route in it");
    m->fileName = "route.gpx";
    m->fileSize = 1536;
    Canvas c(480, 400);
    // A painting leaves positions and link boxes in the message, so the second one starts from
    // another state than the first. Neither may change the height that was measured, or rows laid
    // out by measuring would overlap.
    const int measured = m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, true);
    EXPECT_EQ(m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, false), measured);
    EXPECT_EQ(m->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, false), measured);
}

TEST(ChatBubbles, TapOnTheLinkOrTheAttachmentGivesPartTwo) {
    Chat t;
    TFrMessage* link = t.Message(false, "see www.example.org today");
    TFrMessage* file = t.Message(true, "the track");
    file->fileName = "route.gpx";
    file->fileSize = 1536;
    Canvas c(480, 400);
    RecordingRenderer r;
    c.dc.UseFontCallbacks(true);
    int y = 0;
    t.chat->Pinta(c.dc, TRectIG(0, 0, 480, 400), 10, y);
    EXPECT_EQ(y, file->yBottom);
    // The link's boxes came from the renderer's report.
    ASSERT_GT(link->linkRects[0].left, 0);
    EXPECT_EQ(std::string(link->link.c_str()), "www.example.org");
    // This is the bit that makes Record report glyph boxes. Without it the message would have no
    // link box to tap.
    EXPECT_TRUE(g_drawn[0].flags & 0x1000000);
    int index = -1, part = -1;
    const TRectIG& l = link->linkRects[0];
    t.chat->GetMsgAt((l.left + l.right) / 2, (l.top + l.bottom) / 2, index, part);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(part, 2);
    // Left of the link and one pixel below its box the tap still hits the message, but not the
    // link, so it gives part 1.
    t.chat->GetMsgAt(l.left - 30, l.bottom + 1, index, part);
    EXPECT_EQ(part, 1);

    // The attachment line: its name then two blanks and its size; the whole line is tappable.
    std::vector<std::string> texts;
    for (const Recorded& d : g_drawn)
        texts.push_back(d.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "route.gpx"), texts.end());
    // 1536 bytes are 1536 / 1024 = 1.50 Kb.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "  1.50Kb"), texts.end());
    const TRectIG& a = file->linkRects[0];
    ASSERT_GT(a.left, 0);
    // Name and size are drawn as two texts but share one box: 17 characters of 7 pixels, 119 in
    // all.
    EXPECT_EQ(a.Width(), 7 * int(std::string("route.gpx  1.50Kb").size())) << "as wide as name and size";
    // The limit comes to 480 - 35 - 4 - 12 - 8 = 421, leaving room on the right for the same
    // margins a friend's bubble has on the left.
    EXPECT_LE(a.right, 480 - int(32 * 1.1) - 4 - 12 - 8) << "aligned to the right of an own bubble";
    t.chat->GetMsgAt(a.left + 1, a.top + 1, index, part);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(part, 2);
}

TEST(ChatBubbles, TimeIsHoursTodayAndTheDateOtherDays) {
    Chat t;
    TFrMessage* today = t.Message(false, "now");
    today->tCreat.Set_Ahora();
    TFrMessage* before = t.Message(false, "then");
    before->tCreat.SetSegs1970(1600000000.0);
    TFrMessage* never = t.Message(false, "no time");
    Canvas c(480, 400);
    RecordingRenderer r;
    c.dc.UseFontCallbacks(true);
    today->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, false);
    // Two texts for one painting, the message first and the time after it, so g_drawn[1] is the
    // time.
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_TRUE(test_support::RegexMatches(g_drawn[1].text, test_support::Regex(R"(\d\d:\d\d)"))) << g_drawn[1].text;
    EXPECT_EQ(g_drawn[1].flags, 0x15);
    g_drawn.clear();
    before->PintaGloboChat(c.dc, TRectIG(0, 100, 480, 110), false, false);
    ASSERT_EQ(g_drawn.size(), 2u);
    // The moment is 13 September 2020, 12:26:40 UTC. East of Greenwich it can already be the 14th,
    // so both days pass, and the dots accept whatever separator the date format uses.
    EXPECT_TRUE(test_support::RegexFinds(g_drawn[1].text, test_support::Regex(R"(2020.09.1[34].*\d\d:\d\d)")))
        << g_drawn[1].text;
    g_drawn.clear();
    never->PintaGloboChat(c.dc, TRectIG(0, 200, 480, 210), false, false);
    EXPECT_EQ(g_drawn.size(), 1u) << "no time without one";
}

TEST(ChatBubbles, SeenOnScreenOnlyForARowWhollyInside) {
    Chat t;
    TFrMessage* inside = t.Message(false, "inside");
    TFrMessage* cut = t.Message(false, "cut");
    Canvas c(480, 100);
    inside->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, false);
    // From 80 to the bottom of the canvas there are 20 pixels, too few for the minimum of two
    // small lines plus 16, so the row is cut off.
    cut->PintaGloboChat(c.dc, TRectIG(0, 80, 480, 90), false, false);
    EXPECT_TRUE(inside->seenOnScreen);
    EXPECT_FALSE(cut->seenOnScreen);
    // The row would fit here, so only the measuring flag keeps it from being marked as seen.
    cut->PintaGloboChat(c.dc, TRectIG(0, 0, 480, 10), false, true);
    EXPECT_FALSE(cut->seenOnScreen) << "measuring does not count";
}

TEST(ChatBubbles, GoldenRowsAtScalesOneAndTwo) {
    for (float scale : {1.0f, 2.0f}) {
        Chat t;
        TFrMessage* own = t.Message(true, "On my way, the top in an hour.");
        own->status = TFrMessage::kEstadoLeido;
        // Fixed times in the past make the rows show a date, so the picture does not depend on the
        // day the test runs.
        own->tCreat.SetSegs1970(1600000000.0);
        TFrMessage* theirs = t.Message(false, "Great! I will wait at the refuge, it is windy up here so bring a "
                                              "jacket and something warm to drink.");
        theirs->tCreat.SetSegs1970(1600000600.0);
        auto* group = new TFriendGroup(&t.list);
        group->mid = 900;
        group->msgsRequested = TFriend::kPrimerosMensajes;
        group->members = {{1, DString("Me")}, {5, DString("Ana")}, {6, DString("Bob")}};
        t.list.friends.Inserta(group);
        TFriendChat* groupChat = group->GetChat();
        TFrMessage* bob = t.Message(false, "Track of today attached.", groupChat);
        // Message() wrote 5 as the sender; 6 is the third member of the group, so that the row
        // belongs to somebody other than the friend above.
        bob->from = 6;
        bob->inGroup = true;
        bob->fileName = "ridge.gpx";
        bob->fileSize = 1536;
        bob->tCreat.SetSegs1970(1600001200.0);
        const int w = int(480 * scale);
        Canvas c(w, int(300 * scale), scale);
        int y = 0;
        // Each row starts where the last one ended. The 10 pixels passed in are below the minimum
        // height, so every row takes the height it needs.
        for (TFrMessage* m : {own, theirs, bob})
            y += m->PintaGloboChat(c.dc, TRectIG(0, y, w, y + 10), false, false);
        // Rows running past the bottom would be missing from the golden picture without any sign
        // of it.
        ASSERT_LE(y, c.h);
        goldenimage::CompruebaDorada(scale == 1.0f ? "chat_rows_scale1" : "chat_rows_scale2", c);
    }
}

} // namespace
