// The online pages at their pace, on the program's own skin at 800 x 480, pinned to two cores
// (taskset -c 0,1): a 3000 x 2000 photo attachment from ShowAttachment to the viewer page showing it loaded,
// reduced to 2048 pixels on its longer side and fitted, against ImageMagick's
// `convert -resize 2048x2048` of the same file (same size first; aim under 100 ms); and a chat of 1,000
// messages from ShowLists to its painted page (aim under 50 ms; no peer draws this page, its time is
// reported alone). The photo is made here (convert's plasma, fixed seed, quality 90), a picture with the
// detail of a photograph rather than flat colour.
//
// Needs ImageMagick's convert.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/application/user_control_factory.h"
#include "app/navpages/navpages_registration.h"
#include "app/pages/files/page_attachment_viewer.h"
#include "app/pages/online/page_chat.h"
#include "app/elements/zoomable_image_box.h"
#include "base/known_folders.h"
#include "bench_pairs.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "skin_page_scene.h"

namespace {

constexpr int kChatMessages = 1000;
constexpr int kLongerSide = 2048;
// ShowAttachment's kind of a picture, and the chat's list flag for ShowLists.
constexpr int kPicture = 2;
constexpr uint32_t kListChat = 0x40;

const TServiciosAdjuntos& Adjuntos() {
    static const TServiciosAdjuntos s{[](TSarvikApp&, const char*) {},
                                      [](TSarvikApp&, const char*, DString&) { return false; }};
    return s;
}

const TServiciosChat& Chat() {
    static const TServiciosChat s{[](TSarvikApp&, const TElementoGPS*) { return true; },
                                  [](TSarvikApp&, TElementoGPS*, const char*) {},
                                  [](TSarvikApp&, TElementoGPS*, int) { return 0; },
                                  [](TSarvikApp&, TElementoGPS*, TFuncEvent*) {},
                                  [](TSarvikApp&, TCommandOrvandaladv&) {},
                                  [](TSarvikApp&, TFriendChat*) { return uint32_t(0); },
                                  [](TSarvikApp&, TElementoGPS*) {}};
    return s;
}

struct Scene : orvan_bench::SkinPageScene {
    Scene() {
        RegisterNavPages();
        InstalaFactoriaUserControls(app, engine);
        SetServiciosAdjuntos(&Adjuntos());
        SetServiciosChat(&Chat());
    }
    ~Scene() {
        DropAll();
        SetServiciosAdjuntos(nullptr);
        SetServiciosChat(nullptr);
    }
    template <class T> T* Top() { return engine.pages.Count() ? dynamic_cast<T*>(engine.TopPage()) : nullptr; }
};

Scene& TheScene() {
    // The scene ends among the program's statics, and its engine's end empties the process-wide stores
    // the pages filled (the symbol cache, the known folders): emptied here, still empty, they are made
    // before the scene and so end after it. Made later, by the first page that used them, they ended
    // first and the engine's end wrote into freed memory.
    static const bool kStoresFirst = [] {
        CacheBMP::DeleteGlobals();
        TCarpetasConocidas::DeleteGlobals();
        return true;
    }();
    static Scene scene;
    (void)kStoresFirst;
    return scene;
}

// The 3000 x 2000 photo, made once.
const std::string& Photo() {
    static const std::string photo = [] {
        const std::string path = orvan_bench::TempFile("photo3000.jpg");
        const std::string command =
            "convert -seed 7 -size 3000x2000 plasma:fractal -quality 90 '" + path + "' > /dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }();
    return photo;
}

// A small picture the viewer takes (above the banner's 64 pixels): opened and closed between runs, it
// brings the viewer's skin pictures back into the cache the photo's run emptied.
const std::string& SmallPicture() {
    static const std::string small = [] {
        const std::string path = orvan_bench::TempFile("small.png");
        const std::string command = "convert -size 100x100 xc:gray '" + path + "' > /dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? path : std::string();
    }();
    return small;
}

// The viewer showing the file; null when it did not open.
TPageAttachmentViewer* ShowPhoto(Scene& s, const std::string& file) {
    s.app.ShowAttachment(reinterpret_cast<TElementoGPS*>(intptr_t(1)), file.c_str(), "photo", kPicture);
    return s.Top<TPageAttachmentViewer>();
}

// The picture the viewer shows, "width x height", or what went wrong.
std::string ShownSize(TPageAttachmentViewer* v) {
    if (!v || !v->imgImage || !v->imgImage->imageBitmap) return "(nothing shown)";
    return std::to_string(v->imgImage->imageBitmap->Width()) + "x" +
           std::to_string(std::abs(v->imgImage->imageBitmap->Height()));
}

void BM_AttachmentPhoto_Ours(benchmark::State& state) {
    Scene& s = TheScene();
    if (Photo().empty() || SmallPicture().empty()) {
        state.SkipWithError("the pictures could not be made (convert)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The engine's picture cache keeps a file once read: emptied, so that every run reads the photo,
        // then the skin's pictures read again through a small picture's viewer.
        s.DropAll();
        s.engine.resources.Clear();
        ShowPhoto(s, SmallPicture());
        s.DropAll();
        state.ResumeTiming();
        TPageAttachmentViewer* v = ShowPhoto(s, Photo());
        if (!v || !v->imgImage || !v->imgImage->imageBitmap || v->imgImage->imageBitmap->Width() != kLongerSide) {
            state.SkipWithError("the photo was not shown reduced");
            return;
        }
        benchmark::DoNotOptimize(v->imgImage->zoom);
    }
    s.DropAll();
}
BENCHMARK(BM_AttachmentPhoto_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AttachmentPhoto_Convert(benchmark::State& state) {
    if (Photo().empty()) {
        state.SkipWithError("the photo could not be made (convert)");
        return;
    }
    const std::string command = "convert '" + Photo() + "' -resize 2048x2048 null: > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_AttachmentPhoto_Convert)->Unit(benchmark::kMillisecond)->UseRealTime();

orvan_bench::Verdict SamePhotoSize() {
    if (Photo().empty()) return {false, "the photo could not be made (convert)"};
    Scene& s = TheScene();
    const std::string ours = ShownSize(ShowPhoto(s, Photo()));
    s.DropAll();
    std::string peer;
    if (!orvan_bench::CommandOutput("convert '" + Photo() + "' -resize 2048x2048 -format %wx%h info:", peer))
        peer = "(convert failed)";
    return orvan_bench::SameBytes("reduced size", ours, peer);
}

const bool kPair = orvan_bench::Pair("3000 x 2000 photo attachment reduced to 2048", "BM_AttachmentPhoto_Ours",
                                     "BM_AttachmentPhoto_Convert", "convert -resize", SamePhotoSize);

// A friend's chat of kChatMessages messages of mixed length.
struct LongChat {
    LongChat() : chat(&friendOf) {
        const std::string words = "on my way, the road along the coast is closed after the tunnel so we take the "
                                  "upper one and meet you at the harbour ";
        for (int i = 0; i < kChatMessages; ++i) {
            messages.emplace_back(TFrMessage::Crea(nullptr, 0));
            const size_t length = 8 + size_t(i * 37) % (words.size() - 8);
            messages.back()->text = (std::to_string(i) + ": " + words.substr(0, length)).c_str();
            chat.AddMessage(messages.back().get());
        }
    }
    // The messages leave the chat before they are freed, as the friends list takes them out: the chat's
    // end visits the messages it still holds.
    ~LongChat() {
        for (const auto& m : messages)
            chat.RemoveMessage(m.get());
    }
    LongChat(const LongChat&) = delete;
    LongChat& operator=(const LongChat&) = delete;
    TFriend friendOf{nullptr};
    TFriendChat chat;
    std::vector<std::unique_ptr<TFrMessage>> messages;
};

void BM_ChatPage_Painted(benchmark::State& state) {
    Scene& s = TheScene();
    static LongChat chat;
    for (auto _ : state) {
        s.app.ShowLists(&chat.chat, kListChat, nullptr, 0, "Ana", nullptr);
        if (!dynamic_cast<TPageChat*>(s.app.chatPage)) {
            state.SkipWithError("the chat page did not open");
            return;
        }
        s.PaintTop();
        state.PauseTiming();
        s.DropAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChatPage_Painted)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
