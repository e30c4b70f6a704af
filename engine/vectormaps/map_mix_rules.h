// The map combination rules (TReglasMezclaMapas) of "MixMapRules.xml" in the program folder: for pairs
// of maps shown together, the vector map layers of each to hide while both are visible. The set of
// loaded maps (maps/map_set.h) owns one rule set, made through the maker vectormaps_hooks.cpp registers,
// and applies it on the user-interface thread whenever its maps or their visibility change.
//
// | element        | parent         | attributes           | meaning                                        |
// |----------------|----------------|----------------------|------------------------------------------------|
// | MapRules       | root           |                      | any other root name loads nothing              |
// | MapCombination | MapRules       |                      | one rule; other children are ignored           |
// | map1, map2     | MapCombination | "id" int, "type" ext | a side's map identifier and file extension     |
// | layer1, layer2 | MapCombination | "id", "visible" int  | visible 0 or absent: hide layer id on that side |
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "maps/map_set.h"

class TItemXML;
class TMapa;

// One rule: two sides, each naming maps by identifier or file extension, with the layers to hide.
class TMapCombination {
public:
    struct TLado {
        int32_t id = 0; // 0 none
        DString tipo;   // a file extension; empty none
        std::vector<int32_t> capas;
        bool Valido() const { return id != 0 || !tipo.IsEmpty(); }
    };

    // Reads a MapCombination element; true when both sides are valid.
    bool Lee(const TItemXML& elemento);
    // Whether the map matches side 0 or 1.
    bool Coincide(int lado, TElementoGPS* mapa) const;
    // Hides the side's layers in the map's vector map.
    void Oculta_Capas(int lado, TElementoGPS* mapa) const;

    TLado lados[2];
};

class TReglasMezclaMapas : public TReglasMezcla {
public:
    static constexpr const char* kFichero = "MixMapRules.xml";
    static constexpr const char* kRaiz = "MapRules";
    // States of the rule set.
    static constexpr int kSinCargar = 0;
    static constexpr int kCargadas = 1;
    static constexpr int kIlegible = 2;

    // Reads the rules file (the program folder's, or the given one).
    void Carga();
    void Carga(const TStringNomFitx& fichero);
    void Aplica(const std::vector<TElementoGPS*>& mapas) override;

    int estado = kSinCargar;
    std::vector<std::unique_ptr<TMapCombination>> reglas;
    // The file read; empty for the program folder's.
    TStringNomFitx fichero;
};
