// The chat page's work on its rows: measuring 1000 chat rows of word-wrapped text of mixed length (the
// layout pass), painting one screen of rows at 800x480, and a friend's list icon answered from its cache.
// No peer draws these rows: the times are reported per row against the aims (50 ms for the layout of the
// 1000 rows, 16 ms for a screen, 1 microsecond for a cached icon). The icon is composed over the status
// strip of the data folder (ORVAN_DATA_DIR, which tools/bench.sh sets): its "icon" counter is 0 when the
// strip was not found and only the empty answer was timed.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/color.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"

namespace {

constexpr int kRows = 1000;
constexpr int kWidth = 800;
constexpr int kHeight = 480;

// A list whose user has the id 1 and a friend 5 with a chat of kRows messages of mixed length, some with
// a link or an attachment.
struct ChatRows {
    ChatRows() : list(nullptr) {
        list.ownId = 1;
        ana = new TFriend(&list);
        ana->mid = 5;
        ana->SetNombre(TStringNomFitx("Ana"));
        ana->msgsRequested = TFriend::kPrimerosMensajes;
        list.friends.Inserta(ana);
        chat = ana->GetChat();
        const std::string words = "on my way to the refuge the path is wet and the wind is strong near the top ";
        for (int i = 0; i < kRows; i++) {
            auto* m = new TFrMessage(&list, 0);
            m->mine = i % 3 == 0;
            m->from = m->mine ? 1 : 5;
            m->to = m->mine ? 5 : 1;
            std::string text;
            const int length = 8 + (i * 37) % 400; // 8 to 407 characters
            while (int(text.size()) < length)
                text += words;
            text.resize(size_t(length));
            if (i % 10 == 0) text += " see www.example.org/route";
            m->text = text.c_str();
            if (i % 25 == 0) {
                m->fileName = "ridge.gpx";
                m->fileSize = 1536;
            }
            m->idmsg = i + 1;
            m->tCreat.SetSegs1970(1600000000.0 + i * 60.0);
            list.messages.Inserta(m);
            chat->AddMessage(m);
        }
        canvas.Crea(kWidth, kHeight);
    }
    TFriends list;
    TFriend* ana;
    TFriendChat* chat;
    TDibIGrasterizable canvas;
};

ChatRows& Rows() {
    static ChatRows* r = new ChatRows;
    return *r;
}

void BM_ChatRows_Measure1000(benchmark::State& state) {
    ChatRows& r = Rows();
    IDC dc;
    dc.BeginPaint(r.canvas);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int i = 0; i < r.list.messages.Count(); i++)
            total += r.list.messages[i]->PintaGloboChat(dc, TRectIG(0, 0, kWidth, 10), false, true);
        benchmark::DoNotOptimize(total);
    }
    dc.EndPaint();
    state.counters["rows"] = kRows;
    state.counters["layout_px"] = double(total);
    state.counters["per_row_us"] =
        benchmark::Counter(double(kRows) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_ChatRows_PaintScreen(benchmark::State& state) {
    ChatRows& r = Rows();
    IDC dc;
    dc.BeginPaint(r.canvas);
    int painted = 0;
    for (auto _ : state) {
        r.canvas.GetRasterizer()->Clear(TColorIG(0xFFFFFFu));
        int y = 0;
        painted = 0;
        for (int i = 0; i < r.list.messages.Count() && y < kHeight; i++, painted++)
            y += r.list.messages[i]->PintaGloboChat(dc, TRectIG(0, y, kWidth, y + 10), false, false);
        benchmark::DoNotOptimize(y);
    }
    dc.EndPaint();
    state.counters["rows"] = painted;
}

void BM_FriendListIcon_Cached(benchmark::State& state) {
    ChatRows& r = Rows();
    int indice = 0;
    TStringNomFitx fichero;
    const bool composed = r.ana->GetIcon(indice, fichero) != nullptr; // composed once
    for (auto _ : state) {
        indice = 0;
        benchmark::DoNotOptimize(r.ana->GetIcon(indice, fichero));
    }
    state.counters["icon"] = composed ? 1 : 0; // 0: the status strip was not found
}

BENCHMARK(BM_ChatRows_Measure1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatRows_PaintScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FriendListIcon_Cached)->Unit(benchmark::kNanosecond);

} // namespace
