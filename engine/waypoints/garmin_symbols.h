// The Garmin symbol table: a waypoint symbol between the program's own names and the Garmin numbers, the
// small Garmin set, the names GPX files of other programs write, OziExplorer numbers, MLR characters and
// Magellan codes. Read by the waypoint files, the exchange formats and the GPS protocols; the rows are
// constants, so any thread may look up.
#pragma once

#include <cstdint>

#include "base/dstring.h"

// One row of the table; -1 (or null) where the row has no such code.
struct TGarminIcon {
    int32_t garmin;
    const char* nombre; // the program's name
    const char* gpx;    // null: the program's name
    int32_t ozi;
    int32_t pequenyo; // the small Garmin set
    int32_t mlr;
    const char* magellan;

    const char* NombreGpx() const { return gpx ? gpx : nombre; }
};

// Lookups scan the rows in their fixed order and the first match answers; names are compared without
// regard to case, Magellan codes exactly.
class GarminSymbolTable {
public:
    // The first row with the name answers (-1 for the rows of MLR or Magellan codes only); 18 when unknown.
    static int NumberByName(const char* nombre);
    static int SmallSetByName(const char* nombre); // 0 when unknown or the row has none
    static DString NameByNumber(int numero);       // "_garminID" + number when unknown
    static DString NameBySmallSet(int numero);     // empty when unknown
    static DString NameByOzi(int numero);          // empty when unknown
    static DString NameByGpxName(const char* gpx); // the key itself when unknown
    // The first row with the name that has an MLR code; 53 when none has.
    static int MlrByName(const char* nombre);
    static DString NameByMlr(int codigo);              // the character itself when unknown
    static DString MagellanByName(const char* nombre); // "ai" when unknown
    static DString NameByMagellan(const char* codigo); // empty when unknown

    static int Count();
    static const TGarminIcon& Row(int i);
};
