// The map combination rules (map_mix_rules.h): reading "MixMapRules.xml" and applying it to the maps in
// use of the set of loaded maps.
#include "vectormaps/map_mix_rules.h"

#include "base/known_folders.h"
#include "base/xml.h"
#include "maps/map.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace {

// Hides layers of vector maps shown together, following pair rules read from XML. Loading turns
// each valid combination element into a rule whose two sides describe a map, by identifier or file
// extension, and list the layers to hide. Applying loads the rules if that is still pending, turns
// the maps' layers back on, then hides a rule's layers when visible maps are found for both sides.
// The load state links the two steps and decides whether the file is read again.
constexpr const char* kCombinacion = "MapCombination";
constexpr const char* kMapa[2] = {"map1", "map2"};
constexpr const char* kCapa[2] = {"layer1", "layer2"};

// Null for a null element, one that is not a map, or a map without a vector part of this class.
// The pointer stays owned by the map.
TMapaVectorialFast* Vectorial(TElementoGPS* e) {
    auto* m = dynamic_cast<TMapa*>(e);
    return m ? dynamic_cast<TMapaVectorialFast*>(m->vectorial.get()) : nullptr;
}

// The map's identifier, 0 without one.
int32_t Identidad(TElementoGPS* e) {
    const TMapaVectorialFast* v = Vectorial(e);
    int32_t id = 0;
    DString codigo;
    return v != nullptr && v->GetIdentidad(id, codigo) ? id : 0;
}

} // namespace

bool TMapCombination::Lee(const TItemXML& elemento) {
    for (int i = 0; i < elemento.Numero_Items(); ++i) {
        const TItemXML& h = elemento.Item(i);
        if (h.de_atributo) continue;
        for (int lado = 0; lado < 2; ++lado) {
            if (h.nom == kMapa[lado]) {
                lados[lado].id = DString(h.Atributo("id")).atoi();
                lados[lado].tipo = DString(h.Atributo("type"));
            } else if (h.nom == kCapa[lado]) {
                // A layer is listed for hiding when "visible" is missing or reads as 0;
                // visible="1" leaves it out.
                const bool oculta = h.Cuenta_Items("visible") == 0 || DString(h.Atributo("visible")).atoi() == 0;
                if (oculta) lados[lado].capas.push_back(DString(h.Atributo("id")).atoi());
            }
        }
    }
    return lados[0].Valido() && lados[1].Valido();
}

bool TMapCombination::Coincide(int lado, TElementoGPS* mapa) const {
    const TLado& l = lados[lado];
    const int32_t id = Identidad(mapa);
    // Identifiers 0 and 1 never match here, so a map without one cannot pair with a side whose id
    // is 0. Such maps can still match by extension below.
    if (l.id == id && id > 1) return true;
    if (!l.tipo.IsEmpty()) return mapa->Nombre().es_extension(l.tipo.c_str());
    return false;
}

void TMapCombination::Oculta_Capas(int lado, TElementoGPS* mapa) const {
    TMapaVectorialFast* v = Vectorial(mapa);
    if (v == nullptr || v->capas == nullptr) return;
    for (int32_t id : lados[lado].capas)
        if (TCapaPolilineas* c = v->capas->Busca_Capa(id)) c->habilitada = 0;
}

void TReglasMezclaMapas::Carga() {
    TStringNomFitx f(fichero);
    if (f.strlen() == 0) {
        f = kFichero;
        TCarpetasConocidas::Set_Path_Exe(f);
    }
    Carga(f);
}

void TReglasMezclaMapas::Carga(const TStringNomFitx& ruta) {
    TItemXML raiz;
    TParserXML lector;
    DString error;
    if (!lector.Lee_Fichero(ruta, raiz, &error)) {
        // This state stops Aplica from trying the file again; rules from an earlier load are kept.
        estado = kIlegible;
        return;
    }
    // Any other root leaves the rules unloaded: the file is read again at the next application.
    if (raiz.nom != kRaiz) return;
    reglas.clear();
    for (int i = 0; i < raiz.Numero_Items(); ++i) {
        const TItemXML& h = raiz.Item(i);
        if (h.de_atributo || h.nom != kCombinacion) continue;
        auto regla = std::make_unique<TMapCombination>();
        if (regla->Lee(h)) reglas.push_back(std::move(regla));
    }
    estado = kCargadas;
}

void TReglasMezclaMapas::Aplica(const std::vector<TElementoGPS*>& mapas) {
    if (estado == kSinCargar) Carga();
    // Rules only switch layers off, so everything is enabled first; otherwise layers hidden by an
    // earlier application would stay hidden after their partner map is gone.
    for (TElementoGPS* e : mapas)
        if (TMapaVectorialFast* v = Vectorial(e); v && v->capas) v->capas->Habilita_Todas();
    for (const auto& regla : reglas) {
        TElementoGPS* a = nullptr;
        TElementoGPS* b = nullptr;
        for (TElementoGPS* e : mapas) {
            if (!e->IsVisible()) continue;
            // A map fitting both sides counts for the first only, so one map cannot complete a
            // pair alone. If several fit a side, the last one wins.
            if (regla->Coincide(0, e))
                a = e;
            else if (regla->Coincide(1, e))
                b = e;
        }
        if (a != nullptr && b != nullptr) {
            regla->Oculta_Capas(0, a);
            regla->Oculta_Capas(1, b);
        }
    }
}
