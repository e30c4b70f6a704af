// Tests of a friend's picture (download from the loopback server, symbols), the composed list icon and the
// balance header.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "online/file_download.h"
#include "online/friend.h"
#include "online/friends_client.h"
#include "online/friends_list.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "download_thread_end.h"
#include "test_support/loopback_http_server.h"
#include "test_support/wait_until.h"

namespace {

// The present time on the scale of the friend's time field, for friends that should look recently
// seen.
double Now() {
    TTemps64_UTC t;
    t.Set_Ahora();
    return t.segs;
}

// A file that cannot be opened gives an empty string and no error, so a missing fixture shows up
// in the checks that use it.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Photo() {
    return Slurp(std::string(ORVAN_TEST_DATA) + "/friends/kodak-dc210-x4.jpg");
}

// Warnings raised while a test runs (from any thread).
std::mutex g_lock;
// Guarded by g_lock, since the download thread may raise a warning while the test reads.
std::vector<std::pair<int, std::string>> g_warnings;

// The receiver is one for the whole process, so just one of these should live at a time. The tests
// declare it first, which makes it go last, after the server and the list whose downloads may
// still warn.
struct WarningsCaught {
    WarningsCaught() {
        std::lock_guard<std::mutex> l(g_lock);
        g_warnings.clear();
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char* text, int) {
                std::lock_guard<std::mutex> l(g_lock);
                g_warnings.emplace_back(code, text ? text : "");
            },
            nullptr);
    }
    ~WarningsCaught() { Warning_Orvandal_SetReceiver(nullptr, nullptr); }
    // Returns a copy, so the caller can look through it without the lock while further warnings
    // arrive.
    std::vector<std::pair<int, std::string>> Get() const {
        std::lock_guard<std::mutex> l(g_lock);
        return g_warnings;
    }
};

// Counts the data-modified notices that reach the list's parent.
class NoticeCounter : public TElementoGPS {
public:
    NoticeCounter() : TElementoGPS(OBJ_NINGUNO, nullptr) {}
    // Called from the download thread when a picture has been read, hence the lock. The notice
    // ends here and is not passed on.
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados) override {
        std::lock_guard<std::mutex> l(lock);
        posted.push_back(elemento);
    }
    size_t Count() {
        std::lock_guard<std::mutex> l(lock);
        return posted.size();
    }
    std::mutex lock;
    std::vector<TElementoGPS*> posted;
};

// A connected friends list (the current one) under a notice counter; the user's own id is 1.
struct Friends {
    // The flag is set by hand; no client logs in for these tests.
    Friends() : list(&parent) { list.connected = true; }
    // The friend is handed over to the list, and no test deletes it.
    TFriend* Add(int32_t mid, const char* name) {
        auto* f = new TFriend(&list);
        f->mid = mid;
        f->SetNombre(TStringNomFitx(name));
        list.friends.Inserta(f);
        return f;
    }
    // Must stay before the list: members are built in this order and destroyed in reverse, so the
    // parent exists for as long as the list points to it.
    NoticeCounter parent;
    TFriends list;
};

TDibIG* ListIcon(TFriend& f) {
    // Any value but kSoloIndice would do; that one asks for the number without a bitmap.
    int index = 0;
    TStringNomFitx name;
    return f.GetIcon(index, name);
}

// The icon's pixels as RGB565.
std::vector<uint16_t> Pixels(TDibIG* d) {
    // A null icon gives an empty list. The 565 form drops the low bits of each channel, so tiny
    // colour differences do not count.
    std::vector<uint16_t> p;
    if (!d) return p;
    for (int y = 0; y < d->AHeight(); ++y)
        for (int x = 0; x < d->Width(); ++x)
            p.push_back(d->GetPixel(x, y).Col16bits_565());
    return p;
}

// The path is compared together with its query, so "/u/get" and "/u/get?id=7" count apart.
size_t RequestsTo(const test_support::LoopbackHttpServer& server, const std::string& path) {
    size_t n = 0;
    for (const std::string& p : server.Paths())
        n += p == path;
    return n;
}

TEST(FriendPicture, AddressPictureIsDownloadedReadAndTakenOver) {
    test_support::LoopbackHttpServer server({{"/u/photo", Photo()}});
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    f->icon = server.Url("/u/photo").c_str();
    // The first request for the icon is what starts the download, and it answers at once with the
    // substitute.
    EXPECT_EQ(f->GetIcon(false), l.list.GetStatusIcon()) << "the status icon while the picture comes";
    EXPECT_EQ(f->pictureState, TFriend::kFotoPedida);
    // The name is the friend's id, a dash and the last part of the address; ".jpg" is added
    // because "photo" has no extension.
    EXPECT_STREQ(f->pictureFile.nom_fitx_ext(), "42-photo.jpg");
    EXPECT_EQ(std::string(f->pictureFile.npath().c_str()), std::string(TCarpetasConocidas::Ret_Path_Temp().c_str()));
    // The notice follows the reading, so once it is counted the state below is settled.
    ASSERT_TRUE(test_support::WaitUntil([&] { return l.parent.Count() > 0; }));
    EXPECT_EQ(l.parent.posted[0], f) << "the friend posts the notice on itself";
    EXPECT_EQ(f->pictureState, TFriend::kFotoLeida);
    EXPECT_EQ(f->picture, nullptr) << "taken over on the user-interface thread only";
    // The second call moves the loaded picture into use, and from then on the friend owns it. It
    // must not start another download, as the request count below shows.
    TDibIG* photo = f->GetIcon(false);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(f->pictureState, TFriend::kFotoEnUso);
    EXPECT_TRUE(f->pictureOwned);
    EXPECT_EQ(photo->Width(), 2560) << "the fixture's width";
    EXPECT_EQ(RequestsTo(server, "/u/photo"), 1u);
}

TEST(FriendPicture, FileNamesDropQueryMarksAndGraphAddressesAskForTheirSize) {
    struct Case {
        // Path in the address, expected file name and path the server should see. From "get?id=7"
        // the marks "?" and "=" go, which leaves "getid7"; "me.jpeg" keeps its own extension.
        const char* path;
        const char* file;
        const char* asked;
    } cases[] = {
        {"/u/photo", "42-photo.jpg", "/u/photo"},
        {"/u/get?id=7", "42-getid7.jpg", "/u/get?id=7"},
        {"/u/me.jpeg", "42-me.jpeg", "/u/me.jpeg"},
        {"/graph/77/picture", "42-picture.jpg", "/graph/77/picture?width=150&height=150"},
    };
    for (const Case& c : cases) {
        test_support::LoopbackHttpServer server({{c.path, Photo()}});
        // Makes this server's "/graph" the picture host, so the fourth address alone starts with
        // it and gets the width and height appended.
        Config().Social_Picture_Host = (server.Base() + "/graph").c_str();
        Friends l;
        TFriend* f = l.Add(42, "Ana");
        f->icon = server.Url(c.path).c_str();
        f->ProgresaFoto();
        EXPECT_STREQ(f->pictureFile.nom_fitx_ext(), c.file) << c.path;
        EXPECT_TRUE(test_support::WaitUntil([&] { return l.parent.Count() > 0; })) << c.path;
        EXPECT_EQ(RequestsTo(server, c.asked), 1u) << c.path;
    }
    // The configuration is shared by the whole process, so the default is put back for the tests
    // that follow.
    Config().Social_Picture_Host = Config().Social_Picture_Host.Defecto();
}

TEST(FriendPicture, FailedDownloadWarnsOnceAndWaitsUntilThePictureIsDropped) {
    WarningsCaught warnings;
    // A server with no documents, so any path asked of it fails.
    test_support::LoopbackHttpServer server(std::map<std::string, std::string>{});
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    const std::string url = server.Url("/u/missing");
    f->icon = url.c_str();
    f->ProgresaFoto();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !warnings.Get().empty(); }));
    const auto w = warnings.Get();
    EXPECT_EQ(w[0].first, TFriend::kAvisoDescargaFoto);
    EXPECT_NE(w[0].second.find(" " + url), std::string::npos) << w[0].second;
    // A position above 0 means that something stands before the address; the text has the form
    // "error address".
    EXPECT_GT(w[0].second.find(url), 0u) << "the error text comes first";
    // Each call is a chance to start the download again. The state stays at kFotoPedida after a
    // failure, and that is what holds back a new attempt.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ListIcon(*f) != nullptr, true);
    EXPECT_EQ(f->pictureState, TFriend::kFotoPedida);
    EXPECT_EQ(RequestsTo(server, "/u/missing"), 1u) << "no new attempt";
    // Dropping the picture clears that state, so the next step asks the server a second time.
    f->DropPicture();
    f->ProgresaFoto();
    EXPECT_TRUE(test_support::WaitUntil([&] { return RequestsTo(server, "/u/missing") == 2u; }));
    // The second warning shows that the second download has ended too, before the list and the
    // server go.
    EXPECT_TRUE(test_support::WaitUntil([&] { return warnings.Get().size() == 2u; }));
}

TEST(FriendPicture, FilesThatAreNoPictureAreWarnedAndDiscarded) {
    const std::string photo = Photo();
    struct Case {
        const char* name;
        // "cut" holds the first 300 bytes of a real photo: it begins like a picture but breaks
        // off, so the failure comes later than with plain text.
        std::string body;
    } cases[] = {{"text", "this is no picture"}, {"cut", photo.substr(0, 300)}};
    for (const Case& c : cases) {
        WarningsCaught warnings;
        test_support::LoopbackHttpServer server({{"/p", c.body}});
        Friends l;
        TFriend* f = l.Add(42, "Ana");
        f->icon = server.Url("/p").c_str();
        f->ProgresaFoto();
        ASSERT_TRUE(test_support::WaitUntil([&] { return !warnings.Get().empty(); })) << c.name;
        EXPECT_EQ(warnings.Get()[0].first, TFriend::kAvisoLeeFoto) << c.name;
        // The state is the same as after a failed download, so the bad file is not fetched over
        // and over.
        EXPECT_EQ(f->pictureState, TFriend::kFotoPedida) << c.name;
        EXPECT_EQ(f->pictureLoaded, nullptr) << c.name;
        EXPECT_EQ(l.parent.Count(), 0u) << c.name;
        EXPECT_EQ(f->GetIcon(false), l.list.GetStatusIcon()) << c.name;
    }
}

TEST(FriendPicture, SymbolNameTakesTheCachePictureAndStaysAtStateZero) {
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    // A word that is no address is looked up as a symbol. That needs no download, so the state
    // does not move.
    f->icon = "flag";
    TDibIG* symbol = f->GetIcon(false);
    ASSERT_NE(symbol, nullptr);
    EXPECT_NE(symbol, l.list.GetStatusIcon());
    EXPECT_EQ(f->pictureState, TFriend::kFotoNada);
    // The picture belongs to the cache, and the friend must not free it.
    EXPECT_FALSE(f->pictureOwned);
    f->icon = "no such symbol";
    // Needed for the new name to be looked up; the friend would otherwise go on with the symbol it
    // already holds.
    f->DropPicture();
    EXPECT_EQ(f->GetIcon(false), l.list.GetStatusIcon());
    EXPECT_EQ(f->pictureState, TFriend::kFotoNada);
}

TEST(FriendListIcon, NumberIsAlwaysThirtyFiveAndTheIndexRequestGetsNoBitmap) {
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    int index = TFriend::kSoloIndice;
    // Starts with a text to show that the call empties it.
    TStringNomFitx name("x");
    EXPECT_EQ(f->GetIcon(index, name), nullptr);
    EXPECT_EQ(index, 35);
    EXPECT_EQ(f->listIcon, nullptr) << "nothing is composed";
    index = 0;
    TDibIG* icon = f->GetIcon(index, name);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(index, 35);
    EXPECT_STREQ(name.c_str(), "");
    TDibIG* strip = l.list.GetStatusStrip();
    // The strip holds ten cells side by side, and the icon has the size of one.
    EXPECT_EQ(icon->Width(), strip->Width() / 10);
    EXPECT_EQ(icon->AHeight(), strip->AHeight());
    TFriend lonely(nullptr);
    EXPECT_EQ(ListIcon(lonely), nullptr) << "no list, no icon";
}

TEST(FriendListIcon, UnchangedStateAnswersTheSameBitmapAndANewMessageRecomposes) {
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    TDibIG* icon = ListIcon(*f);
    ASSERT_NE(icon, nullptr);
    const TColorIG mark(1, 2, 3);
    // The marked pixel is a probe: it survives as long as the bitmap is merely returned and
    // disappears once it is painted again.
    icon->SetPixel(0, 0, mark, 255);
    EXPECT_EQ(ListIcon(*f), icon);
    EXPECT_EQ(icon->GetPixel(0, 0).Col16bits_565(), mark.Col16bits_565()) << "not painted again";
    // A changed message count calls for a new composition, but the bitmap object is reused, so
    // pointers to it stay good.
    f->nmsgC = 1;
    EXPECT_EQ(ListIcon(*f), icon) << "the same list icon, composed again";
    EXPECT_NE(icon->GetPixel(0, 0).Col16bits_565(), mark.Col16bits_565());
}

TEST(FriendListIcon, ReloadedPictureAtTheSameAddressStillRecomposes) {
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    f->icon = "flag";
    TDibIG* icon = ListIcon(*f);
    ASSERT_NE(icon, nullptr);
    TDibIG* picture = f->picture;
    ASSERT_NE(picture, nullptr);
    const TColorIG mark(1, 2, 3);
    icon->SetPixel(0, 0, mark, 255);
    // The address and the picture's pointer are the same afterwards, so comparing those two alone
    // would miss the change. The drop itself has to force the repaint.
    f->DropPicture();
    ListIcon(*f);
    EXPECT_EQ(f->picture, picture) << "the cache gives the same picture again";
    EXPECT_NE(icon->GetPixel(0, 0).Col16bits_565(), mark.Col16bits_565()) << "composed again";
}

TEST(FriendListIcon, CellsFollowPictureGroupAndMarks) {
    Friends l;
    TFriend* plain = l.Add(42, "Ana");
    auto* group = new TFriendGroup(&l.list);
    group->mid = 900;
    l.list.friends.Inserta(group);
    const std::vector<uint16_t> person = Pixels(ListIcon(*plain));
    const std::vector<uint16_t> groupIcon = Pixels(ListIcon(*group));
    EXPECT_NE(person, groupIcon) << "cell 0 against cell 7";
    // Cell 0 at scale 1 is the strip's first square over white.
    TDibIG* strip = l.list.GetStatusStrip();
    // Cells are as wide as the strip is high, so the first one covers x from 0 to side.
    const int side = strip->AHeight();
    TDibIGrasterizable expected;
    ASSERT_TRUE(expected.Crea(side, side));
    expected.GetRasterizer()->Clear(TColorIG(0xFFFFFFu));
    {
        IDC dc;
        dc.BeginPaint(expected);
        // Source and target have the same size, so the copy involves no scaling and the pixels can
        // be compared exactly.
        dc.StretchDIBits(TRectIG(0, 0, side, side), TRectIG(0, 0, side, side), *strip, IDC::kRopCopia);
        dc.EndPaint();
    }
    EXPECT_EQ(person, Pixels(&expected));

    // Values that would bring up marks on a friend; the group must ignore them and keep its
    // earlier pixels.
    group->modeM = 2;
    group->modeH = 2;
    group->regSt = 5;
    group->time = Now();
    EXPECT_EQ(Pixels(ListIcon(*group)), groupIcon) << "a group shows none of cells 1 to 8";
    plain->modeM = 2;
    EXPECT_NE(Pixels(ListIcon(*plain)), person) << "a friend shows them";
}

TEST(FriendListIcon, BadgeCountsChatAndExpenseMessagesTogether) {
    Friends l;
    TFriend* a = l.Add(42, "Ana");
    TFriend* b = l.Add(43, "Bo");
    TFriend* c = l.Add(44, "Cy");
    // 3 chat and 2 expense messages make 5, which must look like b's 5 chat messages. The 4 of c
    // has to look different, which proves that the number is really drawn.
    a->nmsgC = 3;
    a->nmsgG = 2;
    b->nmsgC = 5;
    c->nmsgC = 4;
    const std::vector<uint16_t> five = Pixels(ListIcon(*a));
    EXPECT_EQ(five, Pixels(ListIcon(*b)));
    EXPECT_NE(five, Pixels(ListIcon(*c)));
}

TEST(FriendListIcon, GoldenFriendWithPictureMarksAndBadgeAndAGroup) {
    test_support::LoopbackHttpServer server({{"/u/photo", Photo()}});
    Friends l;
    TFriend* f = l.Add(42, "Ana");
    f->icon = server.Url("/u/photo").c_str();
    f->ProgresaFoto();
    // The picture must be read before the icon is composed, or the image compared would show the
    // substitute.
    ASSERT_TRUE(test_support::WaitUntil([&] { return l.parent.Count() > 0; }));
    f->modeM = 2;
    f->modeH = 2;
    f->favorite = true;
    f->time = Now();
    f->nmsgC = 3;
    f->nmsgG = 2;
    auto* group = new TFriendGroup(&l.list);
    group->mid = 900;
    group->favorite = true;
    l.list.friends.Inserta(group);
    // Gives the comparison the width, height and pixel access it asks for, with colours as RGB565.
    struct Icon {
        TDibIG* d;
        int w, h;
        uint16_t at(int x, int y) const { return d->GetPixel(x, y).Col16bits_565(); }
    };
    for (auto [who, name] :
         {std::pair<TFriend*, const char*>{f, "friend_icon_picture_marks_badge"}, {group, "friend_icon_group"}}) {
        TDibIG* d = ListIcon(*who);
        ASSERT_NE(d, nullptr);
        goldenimage::CompruebaDorada(name, Icon{d, d->Width(), d->AHeight()});
    }
}

struct HeaderCase {
    // The sign picks the words and the size picks the fill: 0.0005 is positive, so "te Debe", but
    // too small for a colour and stays white. Exactly 0 reads "Le Debes".
    float balance;
    uint32_t fill;
    const char* words;
};

// Records the texts drawn through the font renderer.
std::vector<std::string> g_texts;
bool RecordText(void*, IDC&, TColorIG, const TColorIG*, DString& text, TRectIG&, int, int, int, int, const char*,
                bool) {
    // Keeps the text and draws nothing, so the pixel checked later shows the fill alone.
    g_texts.push_back(text.c_str());
    return true;
}
// Fixed sizes, 8 for each character and 14 high, keep the layout independent of the machine's
// fonts.
TSizeIG MeasureText(void*, const char*, int length, int, int, bool) {
    return TSizeIG(length * 8, 14);
}

TEST(FriendBalanceHeader, FillAndWordsFollowTheBalance) {
    const HeaderCase cases[] = {{0.0005f, 0xFFFFFF, "te Debe"},
                                {0.0f, 0xFFFFFF, "Le Debes"},
                                {10.0f, 0x9BBB00, "te Debe"},
                                {-10.0f, 0x586CF7, "Le Debes"}};
    // The callbacks hold for every IDC, so they are taken off again at the end of the test.
    IDC::SetFontFunctionCallbacks(RecordText, MeasureText, nullptr, nullptr, nullptr);
    for (const HeaderCase& c : cases) {
        TFriend f(nullptr);
        f.saldo = c.balance;
        TDibIGrasterizable canvas;
        ASSERT_TRUE(canvas.Crea(200, 40));
        IDC dc;
        dc.BeginPaint(canvas);
        dc.UseFontCallbacks(true);
        g_texts.clear();
        f.Pinta_Cabecera(dc);
        dc.EndPaint();
        // The bottom right corner of the 200 by 40 canvas, so the fill has to reach the far edge.
        EXPECT_EQ(canvas.GetPixel(199, 39).Col16bits_565(), TColorIG(c.fill).Col16bits_565()) << c.balance;
        ASSERT_EQ(g_texts.size(), 2u);
        EXPECT_EQ(g_texts[0], c.words) << c.balance;
        // stod reads the leading number and ignores what follows it. The tolerance lets 0.0005 be
        // written as 0.00, while a lost minus sign on -10 would fail.
        EXPECT_NEAR(std::stod(g_texts[1]), double(c.balance), 0.001) << g_texts[1];
    }
    IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace
