// The chooser lists of the option pages that come from the symbol cache: the icons of a symbol pack
// (waypoint, moving-map and track icons) and the line styles, as field values (number, text,
// picture). Each appends to the given list and answers a count; the pictures belong to the cache.
#pragma once

#include "base/vectors.h"
#include "model/fields/field_values.h"

class TListasSimbolos {
public:
    // Language texts (section "Balizas") of the first choices.
    static constexpr int kTextoSinIcono = 40;
    static constexpr int kTextoSinEstilo = 41;

    // The entries of the pack's file in the symbols folder, sorted by name (letter case ignored, equal
    // names in their order), numbered from 1; text = the entry's full path when fullNames, else its
    // name without extension. Returns the number of entries.
    static int FillIconList(const char* pack, VectorP<TValCampo>& lista, bool fullNames);
    // The value 0 "no icon", then the icons of the waypoint pack; returns their count plus one.
    static int FillWaypointIconList(VectorP<TValCampo>& lista, bool fullNames);
    // The icons of the moving-map pack; returns their count.
    static int FillMovingMapIconList(VectorP<TValCampo>& lista, bool fullNames);
    // The value 0 "no icon", then the icons of the track pack; returns the count of the icons alone.
    static int FillTrackIconList(VectorP<TValCampo>& lista, bool fullNames);
    // Empties the list; with withNone the value -1 "no line style"; then every line style that has a
    // name with its pattern. Returns the list's count.
    static int FillLineStyleList(VectorP<TValCampo>& lista, bool withNone);
};
