// Tests of the settlement of a chat's shared expenses, the expense rows and the settlement lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "model/commands/commands.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"
#include "test_support/golden_image.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

// The unit's name comes from the program's own table, so the expected texts follow it instead of
// fixing a spelling here.
std::string Euro() {
    return Unidades().Nombre_Unidad(UNI_EURO);
}

// A friends list without service whose user has the id 1, and a friend 5 ("Ana") with her chat.
struct Chat {
    Chat() : list(nullptr) {
        list.ownId = 1;
        ana = Add(5, "Ana");
        chat = ana->GetChat();
    }
    TFriend* Add(int32_t mid, const char* name) {
        auto* f = new TFriend(&list);
        f->mid = mid;
        f->SetNombre(TStringNomFitx(name));
        f->msgsRequested = TFriend::kPrimerosMensajes; // no message request
        list.friends.Inserta(f);
        return f;
    }
    // An expense from `from` in the chat `c` with its parameter text.
    TGasto* Expense(TFriendChat* c, int32_t idmsg, int32_t from, const char* xtra) {
        auto* g = new TGasto(&list);
        g->idmsg = idmsg;
        g->from = from;
        // The user's own expenses go to the other side of the chat, a friend or a group such as
        // 900; those of anybody else go to the user, id 1. The mine mark follows the same test and
        // must agree with it.
        g->to = from == 1 ? c->GetParentFriend()->mid : 1;
        g->mine = from == 1;
        g->xtra = xtra;
        g->text = "dinner";
        // Each id lies one day after the one before, so versions of an expense have different
        // dates: id 10 gives 1700000000 + 864000 = 1700864000 seconds.
        g->tCreat.SetSegs1970(1700000000.0 + idmsg * 86400.0);
        list.messages.Inserta(g);
        c->AddMessage(g);
        return g;
    }
    TGasto* Expense(int32_t idmsg, int32_t from, const char* xtra) { return Expense(chat, idmsg, from, xtra); }
    std::vector<TElementoGPS*> Children(TObtenHijosParams* params = nullptr) {
        return Children(chat->expenses, params);
    }
    static std::vector<TElementoGPS*> Children(TListaGastos& l, TObtenHijosParams* params = nullptr) {
        TVectorElementosGPS hijos;
        const int n = l.ObtenHijos_Adv(hijos, params);
        std::vector<TElementoGPS*> v;
        for (int i = 0; i < hijos.Count(); ++i)
            v.push_back(hijos[i]);
        // The vector starts empty, so the returned count must equal the number of elements added.
        EXPECT_EQ(n, int(v.size()));
        return v;
    }
    static std::string Name(const TElementoGPS* e) { return e->Nombre().c_str(); }

    TFriends list;
    TFriend* ana;
    TFriendChat* chat;
};

TEST(Expenses, TwoPersonBalanceTextsColoursAndTheFriendsBalance) {
    // The balance is seen from the user: positive means that Ana owes. With rept:1 the amount is
    // halved, so 20 paid by the user gives 10; with rept:2 the other side owes it whole. In the
    // third expense the user is the sender but pag:5 makes Ana the payer, hence -20. An amount of
    // 0.0001 leaves 0.00005, which is shown as settled although the balance is not exactly zero.
    struct Case {
        const char* name;
        int32_t from;
        const char* xtra;
        std::string total;
        std::string line;
        uint32_t colour;
        float balance;
    } cases[] = {
        {"none", 0, nullptr, "TOTAL     0.00", "EN PACES!  0.00", 0, 0.0f},
        {"I paid 20 to split", 1, "val:20|rept:1", "TOTAL     20.00", "Te debe:  10.00", 0x00FF00, 10.0f},
        {"she lent me 20", 5, "val:20|rept:2", "TOTAL     20.00", "Le debes: 20.00", 0x0000FF, -20.0f},
        {"she paid for me", 1, "val:20|rept:2|pag:5", "TOTAL     20.00", "Le debes: 20.00", 0x0000FF, -20.0f},
        {"a hair's breadth", 1, "val:0.0001|rept:1", "TOTAL     0.00", "EN PACES!  0.00", 0, 0.00005f},
    };
    for (const Case& c : cases) {
        Chat t;
        // A value that no case expects shows that listing the children writes the balance, even in
        // a chat without expenses.
        t.ana->saldo = 99.0f;
        if (c.xtra) t.Expense(10, c.from, c.xtra);
        const auto v = t.Children();
        // The total and the balance line are present even with no expenses, and any expense rows
        // come before them; the checks therefore count from the end.
        ASSERT_EQ(v.size(), c.xtra ? 3u : 2u) << c.name;
        EXPECT_EQ(Chat::Name(v[v.size() - 2]), c.total + Euro()) << c.name;
        auto* line = dynamic_cast<TLiqGastos*>(v.back());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Chat::Name(line), c.line + Euro()) << c.name;
        EXPECT_EQ(line->colour, c.colour) << c.name;
        EXPECT_EQ(line->group, nullptr);
        EXPECT_FLOAT_EQ(t.ana->saldo, c.balance) << c.name;
    }
}

// An expense drops out in two ways: a later one names it with idmsgR, as 11 does with 10, or it
// names its own successor with idmsgN. Message 13 is not in the chat, and 12 is still left out. Of
// 20, 30 and 50 only the 30 is counted.
TEST(Expenses, ReplacedVersionsAreNeitherListedNorCounted) {
    Chat t;
    TGasto* first = t.Expense(10, 1, "val:20|rept:1");
    TGasto* second = t.Expense(11, 1, "val:30|rept:1|idmsgR:10");
    TGasto* superseded = t.Expense(12, 5, "val:50|rept:1|idmsgN:13");
    t.chat->expenses.LinkVersions();
    const auto v = t.Children();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], second);
    EXPECT_EQ(Chat::Name(v[1]), "TOTAL     30.00" + Euro());
    EXPECT_FALSE(first->counts);
    EXPECT_FALSE(superseded->counts);
    EXPECT_EQ(second->answerTo, first);
    EXPECT_EQ(second->PrimeraVersion(), first);
    TVectorElementosGPS chain;
    // The children of an expense are its earlier versions, here just the first.
    EXPECT_EQ(second->ObtenHijos_Adv(chain, nullptr), 1);
}

// The three replace each other in a ring: 10 names 12, 12 names 11 and 11 names 10. A walk from 10
// meets 12 and 11 and must stop on coming back to 10, which gives two children. Without that stop
// it would not end.
TEST(Expenses, VersionsNamingEachOtherEndAtTheMessageSeenBefore) {
    Chat t;
    TGasto* a = t.Expense(10, 1, "val:5|idmsgR:12");
    TGasto* b = t.Expense(11, 1, "val:7|idmsgR:10");
    TGasto* c = t.Expense(12, 5, "val:9|idmsgR:11");
    t.chat->expenses.LinkVersions();
    for (TGasto* g : {a, b, c}) {
        TVectorElementosGPS chain;
        EXPECT_EQ(g->ObtenHijos_Adv(chain, nullptr), 2) << g->idmsg;
        EXPECT_NE(g->PrimeraVersion(), g);
    }
    const auto v = t.Children();
    ASSERT_EQ(v.size(), 2u) << "every one is replaced by another";
    EXPECT_EQ(Chat::Name(v[0]), "TOTAL     0.00" + Euro());
}

// In a group, dif is the share less what was paid, so its sign is the reverse of the two-person
// balance: positive means owing. Ana's 30 over three members is 10 each; she gets 10 - 30 = -20,
// the others 10.
TEST(Expenses, GroupLinesAreEachMembersShareLessWhatTheyPaid) {
    Chat t;
    auto* group = new TFriendGroup(&t.list);
    group->mid = 900;
    group->SetNombre(TStringNomFitx("Hikers"));
    group->msgsRequested = TFriend::kPrimerosMensajes;
    group->members = {{1, DString("Me")}, {5, DString("Ana")}, {6, DString("Bob")}};
    t.list.friends.Inserta(group);
    TFriendChat* chat = group->GetChat();
    ASSERT_NE(chat, nullptr);
    t.Expense(chat, 10, 5, "val:30|rept:1");
    auto v = Chat::Children(chat->expenses);
    // One expense, the total and three member lines, so the lines begin at index 2 and follow the
    // order of the members.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(Chat::Name(v[1]), "TOTAL     30.00" + Euro());
    struct Want {
        int32_t key;
        float dif;
        uint32_t colour;
        std::string name;
    } want[] = {{1, 10, 0x0000FF, t.list.Myself().GetDisplayName().c_str()},
                {5, -20, 0x00FF00, "Ana"},
                {6, 10, 0x0000FF, "Bob"}};
    for (size_t i = 0; i < 3; ++i) {
        auto* line = dynamic_cast<TLiqGastos*>(v[2 + i]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->key, want[i].key);
        EXPECT_FLOAT_EQ(line->dif, want[i].dif);
        EXPECT_EQ(line->colour, want[i].colour);
        EXPECT_EQ(line->group, group);
        EXPECT_EQ(std::string(line->memberName.c_str()), want[i].name);
    }
    EXPECT_EQ(Chat::Name(v[3]), "Ana  dif = -20.00" + Euro());
    // The line's member is looked up among the user's friends. Bob is known only from the group's
    // member list, which supplies his name while the pointer stays null; code that uses member
    // must allow for that.
    EXPECT_EQ(dynamic_cast<TLiqGastos*>(v[3])->member, t.ana);
    EXPECT_EQ(dynamic_cast<TLiqGastos*>(v[4])->member, nullptr) << "Bob is no friend of the user";

    // Someone outside the members gets a line of his own; expenses go to their sender's line.
    t.Expense(chat, 11, 77, "val:6|rept:1");
    v = Chat::Children(chat->expenses);
    // Two expenses, the total and four lines.
    ASSERT_EQ(v.size(), 7u);
    auto* outsider = dynamic_cast<TLiqGastos*>(v.back());
    ASSERT_NE(outsider, nullptr);
    EXPECT_EQ(outsider->key, 77);
    EXPECT_FLOAT_EQ(outsider->paid, 6.0f);
    // The total is now 36 and the share 12, as it is still divided by the three members and not by
    // the four lines.
    EXPECT_FLOAT_EQ(outsider->dif, 12.0f - 6.0f);
}

// While loading, the placeholder stands in for expenses and totals alike. The query made then
// passes no params, so the first one after loading that does still receives the index of the last
// child; the next keeps -1.
TEST(Expenses, LoadingShowsOnlyThePlaceholderAndTheLastChildIsSelectedOnce) {
    Chat t;
    t.Expense(10, 1, "val:20|rept:1");
    t.chat->StartLoading();
    auto v = t.Children();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], t.chat->LoadingItem());
    t.chat->EndLoading();
    TObtenHijosParams params;
    v = t.Children(&params);
    EXPECT_EQ(params.ultima, int(v.size()) - 1);
    TObtenHijosParams again;
    t.Children(&again);
    EXPECT_EQ(again.ultima, -1) << "only once";
}

TEST(Expenses, AmountsThatAreNoNumbersCountAsNothing) {
    // The logged column separates bad input from absent input. Text that is no number, a value
    // that is not finite and one beyond the limit count as zero and leave a log entry; an empty or
    // absent val is zero without one. 1e12 is still accepted, while -1e13 is not. An unreadable
    // payer does not spoil a good amount.
    struct Case {
        const char* xtra;
        float total;
        bool logged;
    } cases[] = {
        {"val:nan|rept:1", 0, true},        {"val:1e400|rept:1", 0, true}, {"val:-1e13|rept:1", 0, true},
        {"val:abc|rept:1", 0, true},        {"val:|rept:1", 0, false},     {"rept:1", 0, false},
        {"val:12.5|pag:xyz", 12.5f, false}, {"val:1e12", 1e12f, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own log, so an entry from an earlier case cannot satisfy a later one.
        // The folder is declared first because locals are destroyed in reverse order, and the log
        // must go before the folder that holds its file.
        test_support::TempFolder folder;
        test_support::CapturedProgramLog log(folder.Path("log.txt"));
        Chat t;
        TGasto* g = t.Expense(10, 1, c.xtra);
        const auto v = t.Children();
        ASSERT_EQ(v.size(), 3u) << c.xtra;
        // A single NaN would turn the whole sum into NaN, so the friend's balance is checked as
        // well as the expense.
        EXPECT_TRUE(std::isfinite(t.ana->saldo)) << c.xtra;
        // The sign depends on who paid; the table holds sizes only.
        EXPECT_FLOAT_EQ(std::fabs(g->SignedAmount()), c.total) << c.xtra;
        EXPECT_EQ(log.Text().find("Expense 10") != std::string::npos, c.logged) << c.xtra << "\n" << log.Text();
    }
}

// The menus depend on the flag bits: 0x40 gives the list two commands, and adding the lowest bit
// takes both away. A settlement line has one command for 2 and none for 1.
TEST(Expenses, MenusOfTheListAndTheLines) {
    Chat t;
    TVectorComandas list;
    t.chat->expenses.SetMenuPopup(list, static_cast<EFlagsContextMenuElemGPS>(0x40), 0);
    EXPECT_EQ(list.Count(), 2);
    TVectorComandas none;
    t.chat->expenses.SetMenuPopup(none, static_cast<EFlagsContextMenuElemGPS>(0x41), 0);
    EXPECT_EQ(none.Count(), 0);
    TLiqGastos line(&t.chat->expenses);
    TVectorComandas settle;
    line.SetMenuPopup(settle, static_cast<EFlagsContextMenuElemGPS>(2), 0);
    EXPECT_EQ(settle.Count(), 1);
    TVectorComandas nothing;
    line.SetMenuPopup(nothing, static_cast<EFlagsContextMenuElemGPS>(1), 0);
    EXPECT_EQ(nothing.Count(), 0);
}

// Records the texts drawn through the font renderer.
std::vector<std::string> g_texts;
bool RecordText(void*, IDC&, TColorIG, const TColorIG*, DString& text, TRectIG&, int, int, int, int, const char*,
                bool) {
    g_texts.push_back(text.c_str());
    return true;
}
// Fixed sizes keep the layout independent of the installed fonts: "dinner", six characters,
// measures 42 by 12.
TSizeIG MeasureText(void*, const char*, int length, int, int, bool) {
    return TSizeIG(length * 7, 12);
}

// The chain runs from 12 over 11 to 10, so the date in parentheses must come from 10, two steps
// back, and not from the version just before. With rept:2 the row shows the full 40.00 as the
// share and marks the text as a loan.
TEST(Expenses, RowOfANewerVersionShowsTheFirstDateInParentheses) {
    Chat t;
    TGasto* first = t.Expense(10, 1, "val:20|rept:1");
    t.Expense(11, 1, "val:30|rept:1|idmsgR:10");
    TGasto* latest = t.Expense(12, 1, "val:40|rept:2|idmsgR:11");
    t.chat->expenses.LinkVersions();
    DString date;
    // The program formats the expected date itself, so the check does not depend on the local time
    // zone or date format.
    first->DateText(date);
    IDC::SetFontFunctionCallbacks(RecordText, MeasureText, nullptr, nullptr, nullptr);
    g_texts.clear();
    TDibIGrasterizable canvas;
    ASSERT_TRUE(canvas.Crea(400, 60));
    IDC dc;
    dc.BeginPaint(canvas);
    dc.UseFontCallbacks(true);
    EXPECT_TRUE(latest->Pinta_Item_Lista(dc, TRectIG(0, 0, 400, 60), nullptr));
    // A plain message declines to draw itself as a row and must add no text, which keeps the count
    // below at the five texts of the expense.
    TFrMessage plain(&t.list, 0);
    EXPECT_FALSE(plain.Pinta_Item_Lista(dc, TRectIG(0, 0, 400, 60), nullptr));
    dc.EndPaint();
    // The callbacks are static and outlive this test. They are removed before the next assertion,
    // because a failing ASSERT leaves the function at once and later tests would draw into the
    // recorder.
    IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    // The payer's name, the date, the first version's date, the text, the share.
    ASSERT_EQ(g_texts.size(), 5u);
    const std::string total = "  tot: 40.00" + Euro();
    EXPECT_EQ(g_texts[0].substr(g_texts[0].size() - total.size()), total) << g_texts[0];
    EXPECT_EQ(g_texts[2], "(" + std::string(date.c_str()) + ")");
    EXPECT_EQ(g_texts[3], "Prestamo! dinner");
    EXPECT_EQ(g_texts[4], "40.00" + Euro());
    EXPECT_TRUE(latest->seenOnScreen);
}

// A white drawing surface whose painting lasts as long as the object. The bitmap is declared
// before the device context so that it is destroyed after it.
struct Canvas {
    TDibIGrasterizable bmp;
    IDC dc;
    int w, h;
    Canvas(int w_, int h_) : w(w_), h(h_) {
        // An ASSERT needs a function returning void and cannot stand in a constructor, so a failed
        // creation is only recorded here.
        EXPECT_TRUE(bmp.Crea(w, h));
        bmp.GetRasterizer()->Clear(TColorIG(0xFFFFFFu));
        dc.BeginPaint(bmp);
    }
    ~Canvas() { dc.EndPaint(); }
    // Pixels are reduced to 5, 6 and 5 bits per channel, so colours that differ only in the lowest
    // bits compare as equal.
    uint16_t at(int x, int y) const { return bmp.GetPixel(x, y).Col16bits_565(); }
};

TEST(Expenses, GoldenExpenseRowsAndSettlementLines) {
    Chat t;
    auto* group = new TFriendGroup(&t.list);
    group->mid = 900;
    group->msgsRequested = TFriend::kPrimerosMensajes;
    group->members = {{1, DString("Me")}, {5, DString("Ana")}, {6, DString("Bob")}};
    t.list.friends.Inserta(group);
    TFriendChat* chat = group->GetChat();
    TGasto* mine = t.Expense(10, 1, "val:20|rept:1");
    mine->status = TFrMessage::kEstadoLeido;
    TGasto* hers = t.Expense(11, 5, "val:12.5|rept:2");
    t.Expense(chat, 12, 5, "val:30|rept:1");
    const auto pair = Chat::Children(t.chat->expenses);
    const auto lines = Chat::Children(chat->expenses);
    TFontIG font;
    font.Create("Arial", 16, 1.0f, false, 1.0f, false);
    constexpr int kRow = 44;
    // Seven rows of 44 make a height of 308: two expenses, two rows from the pair and three member
    // lines. A row added below needs a larger factor here.
    Canvas c(480, kRow * 7);
    int y = 0;
    mine->Pinta_Item_Lista(c.dc, TRectIG(0, y, 480, y + kRow), &font);
    y += kRow;
    hers->Pinta_Item_Lista(c.dc, TRectIG(0, y, 480, y + kRow), &font);
    y += kRow;
    // The pair's children are two expenses, the total and the balance, so pair[2] is the total
    // row, which must itself be a TLiqGastos for the cast to succeed. Its balance is 10 - 12.5 =
    // -2.5, a debt of the user. The group has one expense and its total before the members, hence
    // indices 2 to 4.
    for (TElementoGPS* e : {pair[2], pair[3], lines[2], lines[3], lines[4]}) {
        auto* line = dynamic_cast<TLiqGastos*>(e);
        ASSERT_NE(line, nullptr);
        line->Pinta_Item_Lista(c.dc, TRectIG(0, y, 480, y + kRow), &font);
        y += kRow;
    }
    goldenimage::CompruebaDorada("expense_rows_and_lines", c);
}

} // namespace
