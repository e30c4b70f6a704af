// Feeds expense parameter texts ("val", "pag", "rept", "idmsgR", "idmsgN" as peers send them) to the
// version links and the settlement of a two-person chat and of a group chat, twice each. Whatever the texts,
// the settlement ends, lists every counted expense once, and its totals and balances are finite.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_list.h"

namespace {

// At most this many expenses per input: enough for chains and loops of versions.
constexpr int kMaxGastos = 16;

void Comprueba(TListaGastos& lista) {
    for (int pasada = 0; pasada < 2; ++pasada) {
        TVectorElementosGPS hijos;
        TObtenHijosParams params;
        const int n = lista.ObtenHijos_Adv(hijos, &params);
        FUZZ_CHECK(n == hijos.Count(), "the count answered is not the children's");
        std::set<TElementoGPS*> vistos;
        for (int i = 0; i < hijos.Count(); ++i)
            FUZZ_CHECK(vistos.insert(hijos[i]).second, "a child listed twice");
        for (int i = 0; i < lista.gastos.Count(); ++i) {
            TGasto* g = lista.gastos[i];
            FUZZ_CHECK(vistos.count(g) == size_t(g->counts), "an expense listed against its counting");
            FUZZ_CHECK(std::isfinite(g->SignedAmount()) && std::fabs(g->SignedAmount()) <= 1e12f,
                       "an amount beyond the bound");
            TVectorElementosGPS versiones;
            g->ObtenHijos_Adv(versiones, nullptr);
            FUZZ_CHECK(versiones.Count() <= lista.gastos.Count(), "a chain of versions longer than the list");
            g->PrimeraVersion();
        }
        for (int i = 0; i < lista.lines.Count(); ++i) {
            FUZZ_CHECK(std::isfinite(lista.lines[i]->dif), "a difference that is no number");
            const std::string texto = lista.lines[i]->Nombre().c_str();
            FUZZ_CHECK(texto.find("inf") == std::string::npos && texto.find("nan") == std::string::npos,
                       "a line that shows no number");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    TFriends lista(nullptr);
    lista.ownId = 1;
    auto* amiga = new TFriend(&lista);
    amiga->mid = 5;
    amiga->msgsRequested = TFriend::kPrimerosMensajes;
    lista.friends.Inserta(amiga);
    auto* grupo = new TFriendGroup(&lista);
    grupo->mid = 900;
    grupo->msgsRequested = TFriend::kPrimerosMensajes;
    grupo->members = {{1, DString("Me")}, {5, DString("Ana")}, {6, DString("Bob")}};
    lista.friends.Inserta(grupo);
    TFriendChat* chats[2] = {amiga->GetChat(), grupo->GetChat()};
    for (int i = 0; i < kMaxGastos && !input.Left().empty(); ++i) {
        const uint8_t selector = input.Byte();
        auto* g = new TGasto(&lista);
        g->idmsg = 10 + (selector & 7);
        g->from = (selector & 8) ? 1 : ((selector & 16) ? 77 : 5);
        g->mine = g->from == 1;
        g->xtra = input.Until('\n').c_str();
        lista.messages.Inserta(g);
        chats[(selector >> 5) & 1]->AddMessage(g);
    }
    for (TFriendChat* c : chats) {
        c->expenses.LinkVersions();
        Comprueba(c->expenses);
        FUZZ_CHECK(std::isfinite(amiga->saldo), "a balance that is no number");
    }
    return 0;
}
