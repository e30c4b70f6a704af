// The road routing's registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "routing/routing_hooks.h"

#include "maps/map_set.h"
#include "routing/guidance/voice_packs.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/vector_map_network.h"
#include "vectormaps/vector_map_fast.h"
#include "viewer/viewer_services.h"

// Plugs the road routing into the rest of the engine through three setters; TerminaHooksRouting
// clears the same three, so a hook added to one function needs its counterpart in the other.
void RegistraHooksRouting() {
    SetLectorRedesMapa(&LeeRedesMapaVectorial);
    RegistraCreadorRoutingMapas([](TCjtoCharts& mapas) -> TRoutingMapasBase* { return new TRouterMapas(mapas); });
    SetComprobacionVoz(&Comprueba_Voz_Actual);
}

void TerminaHooksRouting() {
    SetLectorRedesMapa(nullptr);
    RegistraCreadorRoutingMapas(nullptr);
    SetComprobacionVoz(nullptr);
}
