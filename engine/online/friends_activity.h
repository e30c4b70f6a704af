// The friends activity feed (TFriendsActivity) and its entries (TItemActv): what happened among the
// user's friends, loaded once from the service the first time the data tree lists it. Kept by the friends
// list (friends_list.h); the client's ActuActivity (friends_requests.cpp) creates the entries.
#pragma once

#include <cstdint>

#include "base/vectors.h"
#include "model/elements/element.h"

class TItemXML;

// One entry: its name is the text shown. Owned by the feed.
class TItemActv : public TElementoGPS {
public:
    explicit TItemActv(TElementoGPS* padre);

    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    // Reads "text", "val" and "mid"; false when the resulting name is one character or shorter.
    bool LeeXML(const TItemXML& nodo);

    int32_t mid = 0;
};

// The feed. Owned by the friends list; listed on the data tree's loading thread.
class TFriendsActivity : public TElementoGPS {
public:
    // Raised when the feed cannot be loaded.
    static constexpr int kAvisoFallo = 79001;
    // The pause before the request, in ms (the data tree shows its placeholder meanwhile).
    static constexpr int kPausaMs = 1000;

    explicit TFriendsActivity(TElementoGPS* padre);

    bool CanDoObtenHijos_Adv_Delayed() override { return !loaded; }
    // Loads once, then lists the entries newest first.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return 1; }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override { return elemento == this; }

    VectorP<TItemActv> items{20, 20, true};
    bool loaded = false;
    int pausaMs = kPausaMs; // tests shorten it
};
