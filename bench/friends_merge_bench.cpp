// Merging a generated friends-service answer of 1000 friends and one of 10,000 chat messages into a
// friends list that already holds them (the polling thread's work on every answer), against libexpat's
// parse of the same documents counting their elements: the floor of any reader of them. Both sides must
// count the same friends and messages before anything is timed.
//
// Needs libexpat (Debian libexpat1-dev).
#include <benchmark/benchmark.h>

#include <expat.h>

#include <cstdio>
#include <string>

#include "base/time_values.h"
#include "base/xml.h"
#include "bench_pairs.h"
#include "online/friend_chat.h"
#include "online/friends_client.h"
#include "online/friends_list.h"

namespace {

constexpr int kFriends = 1000;
constexpr int kMessages = 10000;

std::string Ago(double seconds) {
    TTemps64_UTC ahora;
    ahora.Set_Ahora();
    TTempsUTC t;
    t.SetSegs1970(ahora.segs - seconds);
    DString s;
    t.A_str_ISO8601(s);
    return s.c_str();
}

// Friends 2..1001 with a name, a last-seen time and a position; the own entry is id 1.
const std::string& FriendsAnswer() {
    static const std::string text = [] {
        const std::string cuando = Ago(120);
        std::string s = "<rx><Friends>";
        char item[400];
        for (int i = 0; i < kFriends; i++) {
            std::snprintf(item, sizeof item,
                          "<Friend mid=\"%d\" name=\"Friend %d\" tel=\"+3460000%04d\" time=\"%s\" "
                          "pos=\"%.6f,%.6f,%d\" descr=\"walking\"/>",
                          i + 2, i, i, cuando.c_str(), 7.4 + i * 1e-4, 43.7 + i * 1e-4, i % 300);
            s += item;
        }
        s += "</Friends></rx>";
        return s;
    }();
    return text;
}

// Messages between the own entry and the friends, read (110) or delivered (71), older ones first.
const std::string& MessagesAnswer() {
    static const std::string text = [] {
        std::string s = "<Messages>";
        char item[400];
        for (int i = 0; i < kMessages; i++) {
            const int amigo = 2 + i % kFriends;
            const bool propio = i % 2 == 0;
            std::snprintf(item, sizeof item,
                          "<Message idmsg=\"%d\" status=\"%d\" from=\"%d\" to=\"%d\" t_serv=\"%s\" "
                          "text=\"Message number %d, with a few words of chat.\"/>",
                          i + 1, propio ? 71 : 110, propio ? 1 : amigo, propio ? amigo : 1,
                          Ago(double(kMessages - i) * 30.0).c_str(), i);
            s += item;
        }
        s += "</Messages>";
        return s;
    }();
    return text;
}

// A client and a list that already hold the friends and the messages of the answers.
struct Merged {
    Merged() {
        TZPosMyData own;
        own.mid = 1;
        client.SetMyData(own);
        MergeFriends();
        MergeMessages();
    }
    bool MergeFriends() {
        TItemXML rx;
        TParserXML p;
        if (!p.Lee_String(FriendsAnswer().c_str(), rx, nullptr)) return false;
        client.ParseCommonAnswer(rx);
        client.ParseFriends(list, false);
        return true;
    }
    bool MergeMessages() {
        TItemXML m;
        TParserXML p;
        if (!p.Lee_String(MessagesAnswer().c_str(), m, nullptr)) return false;
        client.ParseMessages(list, m, nullptr);
        return true;
    }
    TZPosClient client;
    TFriends list{nullptr};
};

Merged& Shared() {
    static Merged m;
    return m;
}

// The elements of a name in a document, counted by libexpat.
int64_t ExpatCount(const std::string& text, const char* name) {
    struct Cuenta {
        const char* name;
        int64_t n = 0;
    } cuenta{name};
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &cuenta);
    XML_SetStartElementHandler(parser, [](void* user, const XML_Char* el, const XML_Char**) {
        auto* c = static_cast<Cuenta*>(user);
        if (std::string_view(el) == c->name) ++c->n;
    });
    const bool ok = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok ? cuenta.n : -1;
}

int64_t FriendsHeld() {
    Merged& m = Shared();
    int64_t n = 0;
    for (int i = 0; i < m.list.friends.Count(); i++)
        if (m.list.friends.Existe(i) && m.list.friends[i]->mid >= 2) ++n;
    return n;
}

void BM_FriendsMerge_Ours(benchmark::State& state) {
    Merged& m = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.MergeFriends());
    state.counters["friends"] = double(FriendsHeld());
}
void BM_FriendsMerge_ExpatFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpatCount(FriendsAnswer(), "Friend"));
}
void BM_MessagesMerge_Ours(benchmark::State& state) {
    Merged& m = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.MergeMessages());
    state.counters["messages"] = double(m.list.messages.Count());
}
void BM_MessagesMerge_ExpatFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ExpatCount(MessagesAnswer(), "Message"));
}

BENCHMARK(BM_FriendsMerge_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FriendsMerge_ExpatFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesMerge_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesMerge_ExpatFloor)->Unit(benchmark::kMillisecond);

const bool kPairs =
    orvan_bench::Pair("Friends answer of 1000 friends merged into a list holding them", "BM_FriendsMerge_Ours",
                      "BM_FriendsMerge_ExpatFloor", "libexpat parse (floor)",
                      [] {
                          return orvan_bench::TimesOnly(orvan_bench::SameCounts(
                              {{"friends", FriendsHeld(), ExpatCount(FriendsAnswer(), "Friend")}}));
                      }) &&
    orvan_bench::Pair(
        "Messages answer of 10,000 messages merged into a list holding them", "BM_MessagesMerge_Ours",
        "BM_MessagesMerge_ExpatFloor", "libexpat parse (floor)", [] {
            return orvan_bench::TimesOnly(orvan_bench::SameCounts(
                {{"messages", int64_t(Shared().list.messages.Count()), ExpatCount(MessagesAnswer(), "Message")}}));
        });

} // namespace
